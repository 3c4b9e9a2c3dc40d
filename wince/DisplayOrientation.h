#pragma once
// The display orientation, simulated: a desktop screen never turns, so the value changes only
// when the program sets it or a test turns the device. A turn by the user is announced to every
// window with WM_SETTINGCHANGE; a change the program makes itself is not, so the program's own
// request never comes back to it as if the user had turned the device.

#include "wince/WinTypes.h"

#include <atomic>

namespace wince {

constexpr DWORD DMDO_0 = 0;
constexpr DWORD DMDO_90 = 1;
constexpr DWORD DMDO_180 = 2;
constexpr DWORD DMDO_270 = 4;

constexpr DWORD DM_DISPLAYORIENTATION = 0x00800000;
constexpr DWORD CDS_TEST = 0x00000002;
constexpr DWORD CDS_RESET = 0x40000000;

constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr LONG DISP_CHANGE_BADPARAM = -5;

// Only the fields the orientation calls use.
struct DEVMODEW {
    WORD dmSize;
    DWORD dmFields;
    DWORD dmDisplayOrientation;
};

class DisplayOrientation {
public:
    static DisplayOrientation& instance();
    static bool valid(DWORD orientation);

    DWORD get() const { return m_orientation.load(); }
    // False for a value that is not one of DMDO_0/90/180/270.
    bool set(DWORD orientation);
    // The user turns the device: the orientation changes and every window hears of it.
    bool turnByUser(DWORD orientation);

private:
    std::atomic<DWORD> m_orientation { DMDO_0 };
};

// CDS_TEST reads the current orientation into mode->dmDisplayOrientation; otherwise the
// orientation in `mode` is set.
LONG ChangeDisplaySettingsEx(LPCWSTR device, DEVMODEW* mode, HWND window, DWORD flags, void* param);

}
