#pragma once
// Text drawn straight onto a device context, as the platform's DrawTextW with DT_CENTER does:
// each line centred across the rectangle, the first at its top, in the system font, with a
// transparent background. Used for the messages the platform shows itself.

#include "wince/WinTypes.h"

#include <string_view>

// False when there is no font or the context cannot be painted.
bool drawTextCentered(wince::HDC dc, const wince::RECT& rect, std::u16string_view text, wince::COLORREF colour);
