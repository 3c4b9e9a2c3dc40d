#pragma once
// The MIDlet's platform services (javax_microedition_midlet_MIDlet::readAppDescriptor,
// getAppProperty, platformRequest and notifyDestroyed, declared with the MIDlet class and defined
// in MIDletNatives.cpp): the application descriptor, its properties, handing a link to the
// browser after asking the user, and ending the application.

#include <string>

// Starts the browser on a link that passed the link rules; false (GetLastError tells why) when
// it could not be started.
bool g_CallBrowser(const std::u16string& url);
