#pragma once
// Process-wide state of the platform code: the window, the orientation bookkeeping, the power
// queue, the stylus scale and the build switches. They are not members of any object because the
// window procedure, the run loop and the process start all share them. Everything here is
// touched on the main thread only.

#include "wince/WinTypes.h"

#include <cstdio>
#include <string>

class Application;

extern wince::DWORD g_programOrientation;
extern bool g_smoothScaling;
extern bool g_ignoreNextStylus;
extern bool g_logEnabled;
extern bool g_windowActive;
extern Application* g_application;
extern wince::HINSTANCE g_hInstance;
extern wince::HWND g_hWnd;
extern wince::HDC g_hDC;
extern wince::DWORD g_restoreOrientation;
extern bool g_platformClosed;
extern bool g_orientationForced;
extern wince::HANDLE g_powerQueue;
extern wince::HANDLE g_powerNotifications;
extern wince::UINT g_imeVirtualKey;
extern std::FILE* g_logFile;
// The executable's folder with its trailing '/'.
extern std::string g_moduleFolder;
extern bool g_fullScreenKeys;
extern bool g_checkOrientation;
extern float g_stylusScaleX;
extern float g_stylusScaleY;
// The keypad option: the digit keys reach the game as digits, the arrows and Return as the
// keypad's 2, 8, 4, 6 and 5.
extern bool g_keypadDigits;

// The window's identity: a running instance is recognised by them.
inline constexpr const char16_t* kWindowClassName = u"CorvantaClass";
inline constexpr const char16_t* kWindowTitle = u"Corvanta - Quellmark";

// Back to the values a fresh process starts with (one process may run several sessions: tests).
void resetPlatformGlobals();
