#pragma once
// From device input to what the game receives: virtual keys become MIDP key codes, stylus
// points in device pixels become points of the 480x640 logical screen.

#include "wince/WinTypes.h"

#include <cstdint>

// MIDP key codes of the device keys.
constexpr int32_t kKeyUp = -1;
constexpr int32_t kKeyDown = -2;
constexpr int32_t kKeyLeft = -3;
constexpr int32_t kKeyRight = -4;
constexpr int32_t kKeyFire = -5;
constexpr int32_t kKeySoftLeft = -6;
constexpr int32_t kKeySoftRight = -7;
// The digit keys and F8/F9 all arrive as this one code: the game never sees digits.
constexpr int32_t kKeyNumber = -999;

// Codes below 13 and above 120 pass unchanged, as do the letters and every code of 13..120
// without a MIDP meaning. With g_keypadDigits the digit keys give '0'..'9' and the arrows and
// Return give '2', '8', '4', '6' and '5', so the game can be played from a keyboard.
int32_t mapVirtualKey(wince::UINT virtualKey);

// For each axis whose scale factor (g_stylusScaleX, g_stylusScaleY) is not exactly 1.0:
// floor(value x scale + 0.5), with the device's mix of single and double precision.
void scaleStylusPoint(int32_t& x, int32_t& y);
