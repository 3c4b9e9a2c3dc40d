#pragma once
// The MIDlet's platform services: the application descriptor, its properties, handing a link to
// the browser after asking the user, and ending the application.

#include <string>

class String;
class javax_microedition_midlet_MIDlet;

class MIDletNatives {
public:
    // The text of the resource "app.jad", its bytes widened one to one; null when it cannot be
    // read, and then `why` (when given) says what happened to it, for the start-up message.
    static String* readAppDescriptor(std::string* why = nullptr);
    // The property's value, or "PROPERTY VALUE EMPTY" when app.jad does not define it (never
    // null unless the heap is exhausted).
    static String* getAppProperty(javax_microedition_midlet_MIDlet* midlet, String* key);
    // Asks the user (localized message 8) and, on yes, opens the link in the browser. Only
    // http and https links of at most 2,048 plain characters are handed over; any other is
    // refused, logged and never asked about. True only when the browser was started, so the
    // game quits only then; when it could not be started that is logged and the game's window
    // comes back.
    static bool platformRequest(javax_microedition_midlet_MIDlet* midlet, String* url);
    // Ends the run loop; the shutdown that follows calls destroyApp(true).
    static void notifyDestroyed(javax_microedition_midlet_MIDlet* midlet);

    static constexpr const char16_t* kPropertyValueEmpty = u"PROPERTY VALUE EMPTY";
};

// Starts the browser on a link that passed the link rules; false (GetLastError tells why) when
// it could not be started.
bool g_CallBrowser(const std::u16string& url);
