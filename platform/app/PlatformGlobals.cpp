/*
 * Defines the platform globals with the values a fresh process starts with. resetPlatformGlobals
 * writes those same values back. A new global therefore needs the same initial value in both
 * places, or a second session in the same process would inherit the first one's state.
 */
#include "platform/app/PlatformGlobals.h"

wince::DWORD g_programOrientation = 0;
bool g_smoothScaling = false;
bool g_ignoreNextStylus = false;
bool g_logEnabled = false;
bool g_windowActive = false;
Application* g_application = nullptr;
wince::HINSTANCE g_hInstance = nullptr;
wince::HWND g_hWnd = nullptr;
wince::HDC g_hDC = nullptr;
wince::DWORD g_restoreOrientation = 0;
bool g_platformClosed = false;
bool g_orientationForced = false;
wince::HANDLE g_powerQueue = nullptr;
wince::HANDLE g_powerNotifications = nullptr;
wince::UINT g_imeVirtualKey = 0;
std::FILE* g_logFile = nullptr;
std::string g_moduleFolder;
bool g_fullScreenKeys = true;
bool g_checkOrientation = true;
float g_stylusScaleX = 1.0f;
float g_stylusScaleY = 1.0f;
bool g_keypadDigits = false;

void resetPlatformGlobals()
{
    g_programOrientation = 0;
    g_smoothScaling = false;
    g_ignoreNextStylus = false;
    g_logEnabled = false;
    g_windowActive = false;
    g_application = nullptr;
    g_hInstance = nullptr;
    g_hWnd = nullptr;
    g_hDC = nullptr;
    g_restoreOrientation = 0;
    g_platformClosed = false;
    g_orientationForced = false;
    g_powerQueue = nullptr;
    g_powerNotifications = nullptr;
    g_imeVirtualKey = 0;
    // Only the pointer is dropped here; closeLog is what restores standard output.
    g_logFile = nullptr;
    g_moduleFolder.clear();
    g_fullScreenKeys = true;
    g_checkOrientation = true;
    g_stylusScaleX = 1.0f;
    g_stylusScaleY = 1.0f;
    g_keypadDigits = false;
}
