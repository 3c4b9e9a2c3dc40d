#pragma once
// The window procedure of the main window: keys and stylus events for the current Displayable,
// activation and focus (pausing and resuming the MIDlet, the orientation, the power queue), the
// volume keys and the close request.

#include "wince/Messages.h"

wince::LRESULT WndProc(wince::HWND window, wince::UINT message, wince::WPARAM wParam, wince::LPARAM lParam);
