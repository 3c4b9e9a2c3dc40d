#include "platform/app/MIDletNatives.h"

#include "platform/app/ApplicationImpl.h"
#include "platform/app/LocalizedMessages.h"
#include "platform/app/PlatformGlobals.h"
#include "platform/app/ProcessStart.h"

#include "classlib/io/ClassResources.h"
#include "classlib/io/File.h"
#include "classlib/io/InputStream.h"
#include "classlib/util/Hashtable.h"
#include "platform/lcdui/MIDlet.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/String.h"
#include "wince/Kernel.h"
#include "wince/Shell.h"
#include "wince/UrlPolicy.h"
#include "wince/User.h"

using namespace wince;

String* javax_microedition_midlet_MIDlet::readAppDescriptor(std::string* why)
{
    auto say = [&](std::string text) {
        if (why)
            *why = std::move(text);
    };
    java_io_InputStream* stream = ClassResources::getResourceAsStream(std::u16string_view(u"app.jad"));
    if (!stream) {
        tolv::clearPendingException();
        say("the resource archive holds no app.jad");
        return nullptr;
    }
    int32_t size = stream->available();
    tolv::clearPendingException();
    ByteArray* bytes = javax_microedition_io_File::readAll(stream);
    bool failed = tolv::exceptionPending() != nullptr;
    tolv::clearPendingException();
    stream->close();
    if (failed || !bytes) {
        say("app.jad (" + std::to_string(size) + " bytes by the archive's index) could not be read from the resource archive");
        return nullptr;
    }
    // Copied out before the String is allocated: that may move the array's body.
    std::u16string text;
    text.reserve(static_cast<size_t>(bytes->count()));
    for (int32_t i = 0; i < bytes->count(); ++i)
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes->elements()[i])));
    String* descriptor = tolv::newString(std::u16string_view(text));
    if (!descriptor)
        say("app.jad (" + std::to_string(size) + " bytes) does not fit in the heap");
    return descriptor;
}

String* javax_microedition_midlet_MIDlet::getAppProperty(String* key)
{
    // Without a table (the heap had no room for it) nothing is stored under any key. A lookup
    // with a key raises nothing, so an exception the caller has pending stays its own.
    Object* value = key && properties ? properties->get(key) : nullptr;
    if (value && value->classId == String::kClassId)
        return static_cast<String*>(value);
    return tolv::newString(std::u16string_view(kPropertyValueEmpty));
}

bool g_CallBrowser(const std::u16string& url)
{
    return LaunchBrowser(url.c_str()) != FALSE;
}

bool javax_microedition_midlet_MIDlet::platformRequest(String* url)
{
    if (!tolv::nullCheck(url))
        return false;
    std::u16string link = url->toU16String();
    // Links come from game data and the descriptor: anything that is not a plain web address
    // is refused before the user is asked about it.
    if (!isLaunchableUrl(link)) {
        tolv::log("javax_microedition_midlet_MIDlet::platformRequest: link of %zu characters refused: only http and https "
                  "addresses of at most %zu plain characters are opened",
                  link.size(), maxLinkLength);
        return false;
    }
    // Our own window goes down, never whichever window happens to be in front.
    ShowWindow(g_hWnd, SW_MINIMIZE);
    auto ask = [] { return MessageBoxW(g_hWnd, LocalizedMessages::get(LocalizedMessages::kConnectToInternet), u"Quellmark", MB_YESNO | MB_ICONQUESTION); };
    tolv::Runtime* runtime = tolv::Runtime::current();
    int answer = runtime ? runtime->threads().safeRegion(ask) : ask();
    if (answer != IDYES) {
        SetForegroundWindow(g_hWnd);
        hideInputPanel();
        return false;
    }
    // The launcher may wait a moment to learn whether the browser came up.
    auto launch = [&link] { return g_CallBrowser(link); };
    if (!(runtime ? runtime->threads().safeRegion(launch) : launch())) {
        tolv::log("\njavax_microedition_midlet_MIDlet::platformRequest: g_CallBrowser() Error: %d", static_cast<int>(GetLastError()));
        // No browser came up, so nothing would ever bring the minimised game back: its window
        // returns and the game goes on.
        SetForegroundWindow(g_hWnd);
        return false;
    }
    return true;
}

void javax_microedition_midlet_MIDlet::notifyDestroyed()
{
    ApplicationImpl::instance().stopRunning();
}
