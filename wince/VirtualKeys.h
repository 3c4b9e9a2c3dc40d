#pragma once
// Virtual-key codes of the keys the window procedure maps or swallows.

#include "wince/WinTypes.h"

namespace wince {

constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_0 = 0x30; // '0'..'9' are 0x30..0x39
constexpr UINT VK_A = 0x41; // 'A'..'Z' are 0x41..0x5A
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_F1 = 0x70; // F1..F9 are 0x70..0x78
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_PROCESSKEY = 0xE5;

// keybd_event flags.
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

}
