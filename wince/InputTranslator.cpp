#include "wince/InputTranslator.h"

#include "wince/PowerManager.h"
#include "wince/Presentation.h"
#include "wince/Window.h"

namespace wince {

namespace {

// lParam of a key message: repeat count 1; bit 30 the previous key state (down for a repeated
// press and for every release); bit 31 set on release.
LPARAM keyFlags(UINT message, bool wasDown)
{
    DWORD flags = 1;
    if (wasDown || message == WM_KEYUP)
        flags |= 1u << 30;
    if (message == WM_KEYUP)
        flags |= 1u << 31;
    return static_cast<LPARAM>(flags);
}

}

InputTranslator::InputTranslator(KeyProfile profile, Presentation& presentation)
    : m_profile(profile)
    , m_presentation(presentation)
{
}

void InputTranslator::setWindow(Window* window)
{
    m_window = window;
    m_buttonHeld = false;
    m_keysDown.reset();
}

void InputTranslator::handle(const HostEvent& event)
{
    using Type = HostEvent::Type;
    switch (event.type) {
    case Type::KeyDown: key(WM_KEYDOWN, event); break;
    case Type::KeyUp: key(WM_KEYUP, event); break;
    case Type::ButtonDown: buttonDown(event.x, event.y); break;
    case Type::PointerMove: pointerMove(event.x, event.y); break;
    case Type::ButtonUp: buttonUp(event.x, event.y); break;
    case Type::FocusGained: focus(true); break;
    case Type::FocusLost: focus(false); break;
    case Type::Minimized: minimize(true); break;
    case Type::Restored: minimize(false); break;
    case Type::Close: post(WM_CLOSE, 0, 0); break;
    case Type::Resized: m_presentation.setWindowSize(event.x, event.y); break;
    }
}

void InputTranslator::key(UINT message, const HostEvent& event)
{
    UINT vk = virtualKeyFor(event.key, m_profile);
    if (vk == 0 || vk >= m_keysDown.size())
        return;
    bool wasDown = (message == WM_KEYDOWN && event.repeat) || m_keysDown.test(vk);
    if (message == WM_KEYDOWN)
        m_keysDown.set(vk);
    else
        m_keysDown.reset(vk);
    post(message, vk, keyFlags(message, wasDown));
}

void InputTranslator::buttonDown(int x, int y)
{
    int dx, dy;
    if (m_buttonHeld || !m_presentation.windowToDevice(x, y, dx, dy))
        return;
    m_buttonHeld = true;
    post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(dx, dy));
}

void InputTranslator::pointerMove(int x, int y)
{
    int dx, dy;
    if (m_buttonHeld && m_presentation.windowToDevice(x, y, dx, dy))
        post(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(dx, dy));
}

void InputTranslator::buttonUp(int x, int y)
{
    if (!m_buttonHeld)
        return;
    m_buttonHeld = false;
    // A release off the picture still ends the stroke, at the nearest edge, so the game never
    // keeps a stylus that is down for ever.
    int dx, dy;
    m_presentation.windowToDeviceClamped(x, y, dx, dy);
    post(WM_LBUTTONUP, 0, MAKELPARAM(dx, dy));
}

void InputTranslator::focus(bool gained)
{
    if (!gained)
        m_keysDown.reset();
    if (!m_window || m_window->focused() == gained)
        return;
    m_window->setFocused(gained);
    post(WM_ACTIVATE, gained ? WA_ACTIVE : WA_INACTIVE, 0);
    post(gained ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

void InputTranslator::minimize(bool minimized)
{
    if (!m_window || m_window->minimized() == minimized)
        return;
    m_window->setMinimized(minimized);
    post(WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
         MAKELPARAM(m_presentation.deviceWidth(), m_presentation.deviceHeight()));
    // A game put away is a device put to sleep; brought back, the device is on again.
    PowerManager::instance().transition(minimized ? POWER_STATE_SUSPEND : POWER_STATE_ON);
}

void InputTranslator::post(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_window)
        m_window->post(message, wParam, lParam);
}

}
