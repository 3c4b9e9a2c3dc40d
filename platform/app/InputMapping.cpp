/*
 * Maps device input to what the game is given, reading the shared g_keypadDigits, g_stylusScaleX
 * and g_stylusScaleY settings on each call.
 */
#include "platform/app/InputMapping.h"

#include "platform/app/PlatformGlobals.h"

#include "wince/VirtualKeys.h"

#include <cmath>

using namespace wince;

int32_t mapVirtualKey(UINT virtualKey)
{
    // Codes outside the Return-to-F9 span skip both tables.
    if (virtualKey < VK_RETURN || virtualKey > VK_F9)
        return static_cast<int32_t>(virtualKey);
    // Keypad mode is checked first, so it wins over the MIDP codes for the digits, the arrows and
    // Return; F1, F2, F8 and F9 still fall through to the codes below.
    if (g_keypadDigits) {
        if (virtualKey >= VK_0 && virtualKey <= VK_0 + 9)
            return static_cast<int32_t>('0' + (virtualKey - VK_0));
        switch (virtualKey) {
        case VK_RETURN: return '5';
        case VK_UP: return '2';
        case VK_DOWN: return '8';
        case VK_LEFT: return '4';
        case VK_RIGHT: return '6';
        default: break;
        }
    }
    switch (virtualKey) {
    case VK_RETURN: return kKeyFire;
    case VK_UP: return kKeyUp;
    case VK_DOWN: return kKeyDown;
    case VK_LEFT: return kKeyLeft;
    case VK_RIGHT: return kKeyRight;
    case VK_F1: return kKeySoftLeft;
    case VK_F2: return kKeySoftRight;
    case VK_F8:
    case VK_F9: return kKeyNumber;
    default: break;
    }
    if (virtualKey >= VK_0 && virtualKey <= VK_0 + 9)
        return kKeyNumber;
    return static_cast<int32_t>(virtualKey);
}

namespace {

// For value 3 and scale 0.5, 1.5 + 0.5 = 2.0 gives 2; for -3, -1.5 + 0.5 = -1.0 gives -1, so
// halves round toward positive infinity.
int32_t scaleAxis(int32_t value, float scale)
{
    // The product in single precision, the half added in double, the sum back in single.
    float product = static_cast<float>(value) * scale;
    float sum = static_cast<float>(static_cast<double>(product) + 0.5);
    return static_cast<int32_t>(std::floor(sum));
}

}

void scaleStylusPoint(int32_t& x, int32_t& y)
{
    if (g_stylusScaleX != 1.0f)
        x = scaleAxis(x, g_stylusScaleX);
    if (g_stylusScaleY != 1.0f)
        y = scaleAxis(y, g_stylusScaleY);
}
