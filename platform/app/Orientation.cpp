/*
 * Reads and sets the display orientation through ChangeDisplaySettingsEx, each time with a zeroed
 * DEVMODEW whose dmFields names only the orientation.
 */
#include "platform/app/Orientation.h"

#include "wince/DisplayOrientation.h"

using namespace wince;

namespace {

DEVMODEW orientationMode()
{
    DEVMODEW mode {};
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmFields = DM_DISPLAYORIENTATION;
    return mode;
}

}

bool getOrientation(DWORD& orientation)
{
    DEVMODEW mode = orientationMode();
    // CDS_TEST leaves the display unchanged; on success the call fills dmDisplayOrientation with
    // the current value.
    if (ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr) != DISP_CHANGE_SUCCESSFUL)
        return false;
    orientation = mode.dmDisplayOrientation;
    return true;
}

bool setOrientation(DWORD orientation)
{
    DEVMODEW mode = orientationMode();
    mode.dmDisplayOrientation = orientation;
    return ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_RESET, nullptr) == DISP_CHANGE_SUCCESSFUL;
}
