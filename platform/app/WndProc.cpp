#include "platform/app/WndProc.h"

#include "platform/app/ShellWindow.h"
#include "platform/app/Application.h"
#include "platform/app/ApplicationImpl.h"
#include "platform/app/InputMapping.h"
#include "platform/app/Orientation.h"
#include "platform/app/PlatformGlobals.h"
#include "platform/app/PowerNotifications.h"

#include "runtime/Runtime.h"
#include "wince/Gdi.h"
#include "wince/Kernel.h"
#include "wince/Shell.h"
#include "wince/User.h"
#include "wince/VirtualKeys.h"

using namespace wince;

namespace {

constexpr DWORD kShowShell = SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON;
constexpr DWORD kHandBackDelayMs = 200;

// The keys the device's shell owns: the game never sees them while it holds the keyboard.
bool isShellKey(int32_t code)
{
    if (!g_fullScreenKeys)
        return false;
    return code == static_cast<int32_t>(VK_RWIN) || code == static_cast<int32_t>(VK_LWIN) || code == static_cast<int32_t>(VK_F4)
        || code == static_cast<int32_t>(VK_ESCAPE) || code == static_cast<int32_t>(VK_HOME) || code == static_cast<int32_t>(VK_F3);
}

int32_t keyCodeOf(WPARAM wParam)
{
    UINT key = wParam == VK_PROCESSKEY ? g_imeVirtualKey : static_cast<UINT>(wParam & 0xFF);
    return mapVirtualKey(key);
}

// The main thread is a runtime thread: its waits let a collection go on meanwhile.
void sleepParked(DWORD ms)
{
    if (tolv::Runtime* runtime = tolv::Runtime::current())
        runtime->threads().safeRegion([ms] { Sleep(ms); });
    else
        Sleep(ms);
}

void onKeyDown(WPARAM wParam)
{
    int32_t code = keyCodeOf(wParam);
    if (isShellKey(code) || code == static_cast<int32_t>(VK_F6) || code == static_cast<int32_t>(VK_F7))
        return;
    if (g_application)
        g_application->keyPressed(code);
}

void onKeyUp(HWND window, WPARAM wParam)
{
    int32_t code = keyCodeOf(wParam);
    if (isShellKey(code)) {
        // The shell gets its key back, with the game put away first.
        ShowWindow(window, SW_MINIMIZE);
        sleepParked(kHandBackDelayMs);
        if (code == static_cast<int32_t>(VK_F3))
            keybd_event(static_cast<BYTE>(VK_F3), 0, 0, 0);
        keybd_event(static_cast<BYTE>(code), 0, KEYEVENTF_KEYUP, 0);
        return;
    }
    if (code == static_cast<int32_t>(VK_F6) || g_imeVirtualKey == VK_F6) {
        ApplicationImpl::instance().volumeUp();
        return;
    }
    if (code == static_cast<int32_t>(VK_F7) || g_imeVirtualKey == VK_F7) {
        ApplicationImpl::instance().volumeDown();
        return;
    }
    if (g_application)
        g_application->keyReleased(code);
}

void onStylus(UINT message, LPARAM lParam)
{
    int32_t x = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
    int32_t y = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
    if (g_stylusScaleX != 1.0f || g_stylusScaleY != 1.0f)
        scaleStylusPoint(x, y);
    if (!g_application || !g_application->currentDisplayable())
        return;
    switch (message) {
    case WM_LBUTTONDOWN:
        // A stroke begun after the focus came back is seen whole.
        g_ignoreNextStylus = false;
        g_application->pointerPressed(x, y);
        break;
    case WM_MOUSEMOVE:
        if (!g_ignoreNextStylus)
            g_application->pointerDragged(x, y);
        break;
    case WM_LBUTTONUP:
        // After a focus loss, until the next press, a release ends a stroke the game never saw
        // begin.
        if (g_ignoreNextStylus)
            g_ignoreNextStylus = false;
        else
            g_application->pointerReleased(x, y);
        break;
    default:
        break;
    }
}

void onCreate(HWND window)
{
    g_hDC = GetDC(window);
    getOrientation(g_restoreOrientation);
}

void onSetFocus(HWND window)
{
    SetForegroundWindow(app::withOwnedWindows(window));
    SHFullScreen(window, app::kHideShell);
    SHFullScreen(window, app::kHideShell);
    ShowWindow(window, SW_SHOW);
    if (g_fullScreenKeys)
        AllKeys(TRUE);
    DWORD current = g_programOrientation;
    if (getOrientation(current) && current != g_programOrientation)
        setOrientation(g_programOrientation);
    // Focus is one cause of a pause among others. A window gains the focus only on a device that
    // is on, while power notifications were off since the focus went: a power pause is over
    // too, even though its power-on was never heard. A wrong orientation stays the watchdog's.
    if (g_application)
        g_application->resume(Application::kPauseFocus | Application::kPausePower);
    g_stylusScaleX = 480.0f / static_cast<float>(GetSystemMetrics(SM_CXSCREEN));
    g_stylusScaleY = 640.0f / static_cast<float>(GetSystemMetrics(SM_CYSCREEN));
    startPowerNotifications();
}

void onKillFocus(HWND window)
{
    stopPowerNotifications();
    if (g_application)
        g_application->pause(Application::kPauseFocus);
    if (g_fullScreenKeys)
        AllKeys(FALSE);
    g_ignoreNextStylus = true;
    setOrientation(g_restoreOrientation);
    SHFullScreen(window, kShowShell);
}

void onSettingChange()
{
    if (!g_windowActive)
        return;
    DWORD current = g_programOrientation;
    if (!getOrientation(current))
        return;
    // The orientation the user chose while the program held its own is the one to restore.
    if (g_orientationForced) {
        g_orientationForced = false;
        g_restoreOrientation = current;
    }
    if (current != g_programOrientation) {
        setOrientation(g_programOrientation);
        g_orientationForced = true;
    }
}

}

LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        onCreate(window);
        return 0;
    case WM_ACTIVATE:
        g_windowActive = wParam != 0;
        ApplicationImpl::instance().setActive(wParam != 0);
        return 0;
    case WM_SETFOCUS:
        onSetFocus(window);
        return 0;
    case WM_KILLFOCUS:
        onKillFocus(window);
        return 0;
    case WM_SETTINGCHANGE:
        onSettingChange();
        return 0;
    case WM_CLOSE:
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        onKeyDown(wParam);
        return 0;
    case WM_KEYUP:
        onKeyUp(window, wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        onStylus(message, lParam);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
