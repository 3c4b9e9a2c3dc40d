#include "net/ConnectorNatives.h"

#include "classlib/io/Connector.h"
#include "net/HttpConnectionImpl.h"
#include "net/SocketConnectionImpl.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/String.h"
#include "wince/NetworkReport.h"
#include "wince/User.h"

namespace net {

Object* openConnection(String* url, int32_t mode, bool timeouts)
{
    if (!tolv::nullCheck(url))
        return nullptr;
    std::u16string text = url->toU16String();
    // Case-sensitive prefixes: "https" URLs are served by the HTTP connection, over TLS.
    if (text.starts_with(u"http"))
        return HttpConnectionImpl::create(url, mode, timeouts);
    if (text.starts_with(u"socket"))
        return SocketConnectionImpl::create(url, mode, timeouts);
    return nullptr;
}

void installConnector()
{
    javax_microedition_io_Connector::setNativeOpen(&openConnection);
    // The clients' error notices (only while their show-errors switch is on) are logged and
    // shown in a message box with the error icon, as the device showed them. The box is modal:
    // every client call that can report runs parked (a safe region), so a collection on
    // another thread is never held up by it.
    wince::setNetworkReporter([](const std::string& caption, const std::string& text) {
        tolv::log("%s%s%s", caption.c_str(), text.empty() ? "" : ": ", text.c_str());
        std::u16string boxText(text.begin(), text.end());
        std::u16string boxCaption(caption.begin(), caption.end());
        wince::MessageBoxW(nullptr, boxText.c_str(), boxCaption.c_str(), wince::MB_ICONERROR);
    });
}

namespace {

const bool s_installed = (installConnector(), true);

}

}
