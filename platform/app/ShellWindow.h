#pragma once
// Bringing the game's window to the front with the device's shell hidden, as the start-up and a
// reactivation both do.

#include "wince/Shell.h"
#include "wince/User.h"

#include <cstdint>

namespace app {

// The shell's taskbar, input-panel button and start icon.
inline constexpr wince::DWORD kHideShell = wince::SHFS_HIDETASKBAR | wince::SHFS_HIDESIPBUTTON | wince::SHFS_HIDESTARTICON;

// The window handle with the low bit set: SetForegroundWindow then brings the window's owned
// windows forward with it.
inline wince::HWND withOwnedWindows(wince::HWND window)
{
    return reinterpret_cast<wince::HWND>(reinterpret_cast<uintptr_t>(window) | 1);
}

}
