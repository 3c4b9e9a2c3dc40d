/*
 * Maps a PcKey to a device virtual key in two steps. First a switch handles the named keys and
 * ranges handle digits, letters and F1 to F9. Then the profile filter drops the shell keys on the
 * desktop, with 0 meaning the key is not passed on.
 */
#include "wince/KeyMap.h"

#include "wince/VirtualKeys.h"

namespace wince {

namespace {

bool between(PcKey key, PcKey first, PcKey last)
{
    return key >= first && key <= last;
}

UINT offset(PcKey key, PcKey first)
{
    // Relies on each range's members being declared in order, so Digit3 gives offset 3 from
    // Digit0.
    return static_cast<UINT>(key) - static_cast<UINT>(first);
}

UINT deviceKey(PcKey key)
{
    switch (key) {
    case PcKey::Return: return VK_RETURN;
    case PcKey::Up: return VK_UP;
    case PcKey::Down: return VK_DOWN;
    case PcKey::Left: return VK_LEFT;
    case PcKey::Right: return VK_RIGHT;
    case PcKey::Escape: return VK_ESCAPE;
    case PcKey::Home: return VK_HOME;
    case PcKey::LeftGui: return VK_LWIN;
    case PcKey::RightGui: return VK_RWIN;
    default: break;
    }
    if (between(key, PcKey::Digit0, PcKey::Digit9))
        return VK_0 + offset(key, PcKey::Digit0);
    if (between(key, PcKey::A, PcKey::Z))
        return VK_A + offset(key, PcKey::A);
    // The device had no keys beyond F9.
    if (between(key, PcKey::F1, PcKey::F9))
        return VK_F1 + offset(key, PcKey::F1);
    // None, F10, F11 and F12 fall through to here.
    return 0;
}

bool handedToShell(UINT vk)
{
    return vk == VK_ESCAPE || vk == VK_HOME || vk == VK_F3 || vk == VK_F4 || vk == VK_LWIN || vk == VK_RWIN;
}

}

UINT virtualKeyFor(PcKey key, KeyProfile profile)
{
    UINT vk = deviceKey(key);
    // A key with no device key is already 0 and passes through as 0 under either profile.
    if (profile == KeyProfile::Desktop && handedToShell(vk))
        return 0;
    return vk;
}

}
