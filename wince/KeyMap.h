#pragma once
// PC keys and the device keys they stand for. The host back-ends fold their own key codes into
// PcKey (keypad digits and keypad Enter become the main keys); virtualKeyFor gives the device's
// virtual key.

#include "wince/WinTypes.h"

#include <cstdint>

namespace wince {

enum class PcKey : uint8_t {
    None,
    Return,
    Up,
    Down,
    Left,
    Right,
    Escape,
    Home,
    LeftGui,
    RightGui,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// The device handed Escape, Home, F3, F4 and the Windows keys back to its shell and minimised
// the game; on a desktop that would hide the window under the player's hands. The desktop
// profile never passes those keys on; the device profile passes every key the device had.
enum class KeyProfile : uint8_t {
    Device,
    Desktop,
};

// The virtual key for `key` under `profile`, or 0 when the key is not passed on.
UINT virtualKeyFor(PcKey key, KeyProfile profile);

}
