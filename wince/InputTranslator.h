#pragma once
// Turns host events into the window messages the device would have sent: keys into
// WM_KEYDOWN/WM_KEYUP with device virtual keys, the left mouse button into stylus messages in
// device screen pixels, focus and minimising into activation, focus and power changes.
//
// A held key repeats as the device's keys did: every key-down of a key that is already down (the
// host's auto-repeat, or a second host key standing for the same device key) is one more
// WM_KEYDOWN, its lParam saying the key was down before. What is held is forgotten when the
// window loses focus, since the host may keep the release from us then.

#include "wince/HostEvent.h"
#include "wince/Messages.h"

#include <bitset>

namespace wince {

class Presentation;

class InputTranslator {
public:
    InputTranslator(KeyProfile profile, Presentation& presentation);

    // Where the messages go; nullptr drops them.
    void setWindow(Window* window);
    KeyProfile profile() const { return m_profile; }
    void handle(const HostEvent& event);

private:
    void key(UINT message, const HostEvent& event);
    void buttonDown(int x, int y);
    void pointerMove(int x, int y);
    void buttonUp(int x, int y);
    void focus(bool gained);
    void minimize(bool minimized);
    void post(UINT message, WPARAM wParam, LPARAM lParam);

    KeyProfile m_profile;
    Presentation& m_presentation;
    Window* m_window = nullptr;
    // A stylus has no hover: motion counts only between a press on the picture and its release.
    bool m_buttonHeld = false;
    // The device keys pressed and not yet released: a key-down of one of them is a repeat.
    std::bitset<256> m_keysDown;
};

}
