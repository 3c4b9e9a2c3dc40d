/*
 * Maps the device's shell calls onto the host: the task-bar, key-grab and input-method calls
 * report success and change nothing, key events go to the back-end, and links reach the launcher
 * only after the URL policy accepts them.
 */
#include "wince/Shell.h"

#include "wince/Backend.h"
#include "wince/Kernel.h"
#include "wince/Launcher.h"
#include "wince/UrlPolicy.h"
#include "wince/Utf16.h"

namespace wince {

BOOL SHFullScreen(HWND, DWORD)
{
    return TRUE;
}

BOOL AllKeys(BOOL)
{
    return TRUE;
}

void keybd_event(BYTE vk, BYTE, DWORD flags, uintptr_t)
{
    backend().keyboardEvent(vk, flags);
}

UINT ImmGetVirtualKey(HWND)
{
    return 0;
}

BOOL LaunchBrowser(LPCWSTR url)
{
    if (!url || !isLaunchableUrl(url)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int error = 0;
    if (!launcher().open(toUtf8(url), error)) {
        SetLastError(static_cast<DWORD>(error));
        return FALSE;
    }
    return TRUE;
}

}
