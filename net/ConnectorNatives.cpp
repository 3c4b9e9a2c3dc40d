#include "net/ConnectorNatives.h"

#include "classlib/io/Connector.h"
#include "net/HttpConnectionImpl.h"
#include "net/SocketConnectionImpl.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/String.h"
#include "wince/NetworkReport.h"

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
    wince::setNetworkReporter([](const std::string& caption, const std::string& text) {
        tolv::log("%s%s%s", caption.c_str(), text.empty() ? "" : ": ", text.c_str());
    });
}

namespace {

const bool s_installed = (installConnector(), true);

}

}
