#pragma once
// Reading and forcing the display orientation (DMDO_0, DMDO_90, DMDO_180, DMDO_270).

#include "wince/WinTypes.h"

// False when the orientation could not be read; `orientation` is left alone then.
bool getOrientation(wince::DWORD& orientation);
bool setOrientation(wince::DWORD orientation);
