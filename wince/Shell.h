#pragma once
// Shell and input-method calls of the device. The device's task bar, input panel and key grab
// have no counterpart on a desktop: those calls succeed and change nothing.

#include "wince/WinTypes.h"

namespace wince {

constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
constexpr DWORD SHFS_HIDESTARTICON = 0x0020;

BOOL SHFullScreen(HWND window, DWORD state);
BOOL AllKeys(BOOL all);
// Hands a key event back to the shell; the back-end records it (headless) or ignores it.
void keybd_event(BYTE vk, BYTE scan, DWORD flags, uintptr_t extra);
// No input method produces VK_PROCESSKEY here: 0, "no key behind the message".
UINT ImmGetVirtualKey(HWND window);

// Opens `url` in the user's browser when it passes isLaunchableUrl. FALSE with
// ERROR_INVALID_PARAMETER for a refused link, or with the launcher's errno when it could not
// start.
BOOL LaunchBrowser(LPCWSTR url);

}
