/*
 * Keeps one process-wide simulated orientation in a static atomic and checks each new value
 * against the four DMDO constants. ChangeDisplaySettingsEx reads or sets it. Only turnByUser posts
 * WM_SETTINGCHANGE.
 */
#include "wince/DisplayOrientation.h"

#include "wince/Messages.h"
#include "wince/Window.h"

namespace wince {

DisplayOrientation& DisplayOrientation::instance()
{
    static DisplayOrientation orientation;
    return orientation;
}

bool DisplayOrientation::valid(DWORD orientation)
{
    // DMDO_270 is 4, not 3, so each value is compared on its own rather than checked as a range.
    return orientation == DMDO_0 || orientation == DMDO_90 || orientation == DMDO_180 || orientation == DMDO_270;
}

bool DisplayOrientation::set(DWORD orientation)
{
    if (!valid(orientation))
        return false;
    m_orientation.store(orientation);
    return true;
}

bool DisplayOrientation::turnByUser(DWORD orientation)
{
    // The value is stored before any window is told, so a window handling WM_SETTINGCHANGE reads
    // the new orientation.
    if (!set(orientation))
        return false;
    std::lock_guard lock(Window::registryLock());
    for (Window* window : Window::all())
        window->post(WM_SETTINGCHANGE, 0, 0);
    return true;
}

LONG ChangeDisplaySettingsEx(LPCWSTR device, DEVMODEW* mode, HWND, DWORD flags, void*)
{
    // Only the default display (a null device name) is handled, and only when dmFields asks for
    // the orientation.
    if (device || !mode || !(mode->dmFields & DM_DISPLAYORIENTATION))
        return DISP_CHANGE_BADPARAM;
    auto& orientation = DisplayOrientation::instance();
    // Any other flag, such as CDS_RESET, is ignored.
    if (flags & CDS_TEST) {
        mode->dmDisplayOrientation = orientation.get();
        return DISP_CHANGE_SUCCESSFUL;
    }
    // An invalid value, such as 3, gives DISP_CHANGE_BADMODE and leaves the orientation as it was.
    return orientation.set(mode->dmDisplayOrientation) ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_BADMODE;
}

}
