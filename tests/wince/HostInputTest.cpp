/*
 * Tests how the headless back-end turns host events into messages for the fixture's window:
 * scheduled and injected keys, mouse strokes, resizes, focus changes, close, minimise and restore.
 * Each test compares what pumped() returns, in order and with wParam and lParam, against an
 * expected list. Keys scheduled on the virtual clock arrive only when the clock reaches their
 * time. Fixtures derived from HeadlessFixture choose another back-end configuration by overriding
 * config(), as the device-key and small-screen tests do.
 */
#include "HeadlessFixture.h"

#include "wince/Kernel.h"
#include "wince/PowerManager.h"
#include "wince/Shell.h"
#include "wince/VirtualKeys.h"
#include "wince/Window.h"

namespace wince::test {

namespace {

// A first press: the repeat count of 1 in the low word, with bits 30 and 31 clear.
constexpr LPARAM pressFlags = 1;
// A key-down of a key that was down already: bit 30, the previous key state, is set.
constexpr LPARAM repeatFlags = static_cast<LPARAM>(0x40000001u);
// A release: bit 31, the transition state, and bit 30, the previous state, are both set, with a
// repeat count of 1.
constexpr LPARAM releaseFlags = static_cast<LPARAM>(0xC0000001u);

}

using HostInputTest = HeadlessFixture;

TEST_F(HostInputTest, ScriptedKeysArriveAtTheirVirtualTimes)
{
    // Events scheduled for the same time come out in the order they were scheduled.
    m_backend->schedule(10, HostEvent::keyDown(PcKey::Return));
    m_backend->schedule(10, HostEvent::keyDown(PcKey::Return, true));
    m_backend->schedule(30, HostEvent::keyUp(PcKey::Return));
    EXPECT_TRUE(pumped().empty());
    m_clock.advance(10);
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_KEYDOWN, VK_RETURN, pressFlags }, { WM_KEYDOWN, VK_RETURN, repeatFlags } }))
        << "the host's repeat is one more key-down";
    // After 29 ms of the 30 the release is still waiting; one more millisecond delivers it.
    m_clock.advance(19);
    EXPECT_TRUE(pumped().empty());
    m_clock.advance(1);
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_KEYUP, VK_RETURN, releaseFlags } }));
    // Nothing scheduled is left over once the release has arrived.
    EXPECT_EQ(m_backend->pendingEvents(), 0u);
}

TEST_F(HostInputTest, AHeldKeyRepeatsItsKeyDownUntilItIsReleased)
{
    // Auto-repeats, and a second key-down without a release between (a host that does not mark
    // its repeats, or a second PC key for the same device key), each send a key-down that says
    // the key was down already, as the device's auto-repeat did.
    m_backend->inject(HostEvent::keyDown(PcKey::F1));
    for (int i = 0; i < 3; ++i)
        m_backend->inject(HostEvent::keyDown(PcKey::F1, true));
    m_backend->inject(HostEvent::keyDown(PcKey::F1));
    m_backend->inject(HostEvent::keyDown(PcKey::F2));
    m_backend->inject(HostEvent::keyUp(PcKey::F1));
    // After F1's release the back-end no longer counts it as held, so this is a new press with
    // pressFlags.
    m_backend->inject(HostEvent::keyDown(PcKey::F1));
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_KEYDOWN, VK_F1, pressFlags },
                                                 { WM_KEYDOWN, VK_F1, repeatFlags },
                                                 { WM_KEYDOWN, VK_F1, repeatFlags },
                                                 { WM_KEYDOWN, VK_F1, repeatFlags },
                                                 { WM_KEYDOWN, VK_F1, repeatFlags },
                                                 { WM_KEYDOWN, VK_F2, pressFlags },
                                                 { WM_KEYUP, VK_F1, releaseFlags },
                                                 { WM_KEYDOWN, VK_F1, pressFlags } }));

    // What was held is forgotten with the focus: a key-down after it came back is a new press,
    // unless the host marks it as its repeat.
    m_backend->inject(HostEvent::of(HostEvent::Type::FocusLost));
    m_backend->inject(HostEvent::of(HostEvent::Type::FocusGained));
    // Discards the activation and focus messages, so the next check sees only the keys.
    pumped();
    m_backend->inject(HostEvent::keyDown(PcKey::F2));
    m_backend->inject(HostEvent::keyDown(PcKey::F1, true));
    // F2 was still held when the focus went, yet it comes back as a new press; F1 carries repeat
    // flags only because the host marked it as a repeat.
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_KEYDOWN, VK_F2, pressFlags }, { WM_KEYDOWN, VK_F1, repeatFlags } }));
}

TEST_F(HostInputTest, DesktopProfileNeverPassesTheKeysTheDeviceGaveToItsShell)
{
    // None of these six keys reaches the window, whether pressed or released; the F6 press after
    // them shows that delivery still works, so the empty result is not a stalled queue.
    for (PcKey key : { PcKey::Escape, PcKey::Home, PcKey::F3, PcKey::F4, PcKey::LeftGui, PcKey::F12 }) {
        m_backend->inject(HostEvent::keyDown(key));
        m_backend->inject(HostEvent::keyUp(key));
    }
    m_backend->inject(HostEvent::keyDown(PcKey::F6));
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_KEYDOWN, VK_F6, pressFlags } }));
}

TEST_F(HostInputTest, MouseMotionWithoutTheButtonDoesNothing)
{
    // Hovering with no button down gives nothing, and a release with no stroke started gives
    // nothing either.
    m_backend->inject(HostEvent::pointerMove(100, 100));
    m_backend->inject(HostEvent::pointerMove(200, 100));
    m_backend->inject(HostEvent::buttonUp(200, 100));
    EXPECT_TRUE(pumped().empty());
}

TEST_F(HostInputTest, AStrokeBecomesStylusDownDragAndUpInDevicePixels)
{
    // Window 640x480 at scale 1: window (x, y) is device (479 - y, x).
    m_backend->inject(HostEvent::buttonDown(10, 20));
    m_backend->inject(HostEvent::pointerMove(11, 22));
    m_backend->inject(HostEvent::pointerMove(700, 22)); // off the picture: dropped
    m_backend->inject(HostEvent::buttonUp(700, -5));    // off the picture: still ends the stroke
    m_backend->inject(HostEvent::pointerMove(12, 23));  // after the release: hover
    // Traced: the press (10, 20) becomes (479 - 20, 10) = (459, 10), and the move (11, 22) becomes
    // (457, 11). The release (700, -5) is clamped to the picture, x to 639 and y to 0, which gives
    // (479, 639). The release carries no button flag.
    EXPECT_EQ(pumped(), (std::vector<Recorded> {
                            { WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(459, 10) },
                            { WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(457, 11) },
                            { WM_LBUTTONUP, 0, MAKELPARAM(479, 639) },
                        }));
}

TEST_F(HostInputTest, APressOnTheBarsStartsNoStroke)
{
    m_backend->inject(HostEvent::resized(1000, 800)); // picture at (180, 160), scale 1
    // x 100 is left of the picture's edge at 180, so no stroke starts, and the move and release
    // that follow are dropped with it.
    m_backend->inject(HostEvent::buttonDown(100, 300));
    m_backend->inject(HostEvent::pointerMove(200, 300));
    m_backend->inject(HostEvent::buttonUp(200, 300));
    EXPECT_TRUE(pumped().empty());
    // The window point (180, 160) is the picture's corner (0, 0), which is device (479 - 0, 0) =
    // (479, 0).
    m_backend->inject(HostEvent::buttonDown(180, 160));
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(479, 0) } }));
}

TEST_F(HostInputTest, FocusChangesActivateAndFocusOnceEach)
{
    m_backend->inject(HostEvent::of(HostEvent::Type::FocusLost));
    // A second FocusLost adds nothing; one loss gives WM_ACTIVATE, then WM_KILLFOCUS, and clears
    // the foreground window.
    m_backend->inject(HostEvent::of(HostEvent::Type::FocusLost));
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_ACTIVATE, WA_INACTIVE, 0 }, { WM_KILLFOCUS, 0, 0 } }));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    m_backend->inject(HostEvent::of(HostEvent::Type::FocusGained));
    m_backend->inject(HostEvent::of(HostEvent::Type::FocusGained));
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_ACTIVATE, WA_ACTIVE, 0 }, { WM_SETFOCUS, 0, 0 } }));
    EXPECT_EQ(GetForegroundWindow(), m_window);
}

TEST_F(HostInputTest, ClosingTheWindowAsksTheProcedure)
{
    m_backend->inject(HostEvent::of(HostEvent::Type::Close));
    EXPECT_EQ(pumped(), (std::vector<Recorded> { { WM_CLOSE, 0, 0 } }));
}

TEST_F(HostInputTest, MinimisingPutsTheDeviceToSleepAndRestoringWakesIt)
{
    // Four messages of at most 536 bytes each, with read access; this matches the options
    // PowerTest uses.
    MSGQUEUEOPTIONS options { sizeof(MSGQUEUEOPTIONS), MSGQUEUE_NOPRECOMMIT, 4, 536, TRUE };
    HANDLE queue = CreateMsgQueue(nullptr, &options);
    HANDLE request = RequestPowerNotifications(queue, PBT_TRANSITION);
    m_backend->inject(HostEvent::of(HostEvent::Type::Minimized));
    m_backend->inject(HostEvent::of(HostEvent::Type::Restored));
    // Both size messages report the 480 by 640 device size, whether the window is minimised or
    // restored.
    EXPECT_EQ(pumped(), (std::vector<Recorded> {
                            { WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(480, 640) },
                            { WM_SIZE, SIZE_RESTORED, MAKELPARAM(480, 640) },
                        }));
    std::vector<DWORD> states;
    alignas(POWER_BROADCAST) uint8_t buffer[536];
    DWORD bytes = 0, flags = 0;
    // A zero timeout makes each read return at once, so the loop stops when the queue is empty;
    // minimising queues suspend and restoring queues on.
    while (ReadMsgQueue(queue, buffer, sizeof buffer, &bytes, 0, &flags))
        states.push_back(reinterpret_cast<POWER_BROADCAST*>(buffer)->Flags);
    EXPECT_EQ(states, (std::vector<DWORD> { POWER_STATE_SUSPEND, POWER_STATE_ON }));
    StopPowerNotifications(request);
    CloseMsgQueue(queue);
}

class DeviceKeysTest : public HeadlessFixture {
    // The device key profile, which keeps shell keys such as Home that the default test above
    // never sees delivered.
    BackendConfig config() const override { return { 480, 640, KeyProfile::Device }; }
};

TEST_F(DeviceKeysTest, ASwallowedKeyMinimisingTheWindowHandsTheFocusAway)
{
    // What the window procedure does with a shell key on its release.
    s_reaction = [](HWND window, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_KEYUP && wParam == VK_HOME) {
            ShowWindow(window, SW_MINIMIZE);
            Sleep(200);
            keybd_event(VK_HOME, 0, KEYEVENTF_KEYUP, 0);
        }
        return 0;
    };
    // With auto-advance on, the reaction's Sleep(200) moves the virtual clock on instead of
    // waiting.
    m_clock.setAutoAdvance(true);
    m_backend->inject(HostEvent::keyDown(PcKey::Home));
    m_backend->inject(HostEvent::keyUp(PcKey::Home));
    // Minimising deactivates the window and takes its focus before WM_SIZE arrives; the
    // handed-back key-up does not come back to the procedure.
    EXPECT_EQ(pumped(), (std::vector<Recorded> {
                            { WM_KEYDOWN, VK_HOME, pressFlags },
                            { WM_KEYUP, VK_HOME, releaseFlags },
                            { WM_ACTIVATE, WA_INACTIVE, 0 },
                            { WM_KILLFOCUS, 0, 0 },
                            { WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(480, 640) },
                        }));
    EXPECT_TRUE(m_window->minimized());
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    // The keybd_event call is recorded as exactly one hand-back that carries VK_HOME and the
    // key-up flag.
    auto handBacks = m_backend->keyHandBacks();
    ASSERT_EQ(handBacks.size(), 1u);
    EXPECT_EQ(handBacks[0].vk, VK_HOME);
    EXPECT_EQ(handBacks[0].flags, KEYEVENTF_KEYUP);
}

class SmallDeviceInputTest : public HeadlessFixture {
    // A 240 by 320 screen with the desktop key profile.
    BackendConfig config() const override { return { 240, 320, KeyProfile::Desktop }; }
};

TEST_F(SmallDeviceInputTest, StylusPointsAreInThePixelsOfTheSmallScreen)
{
    // A 640 by 480 window holds the 320 by 240 picture exactly twice, so window points are halved
    // before they are turned.
    m_backend->inject(HostEvent::resized(640, 480)); // scale 2
    m_backend->inject(HostEvent::buttonDown(0, 0));
    m_backend->inject(HostEvent::pointerMove(241, 121));
    m_backend->inject(HostEvent::buttonUp(639, 479));
    // Traced: (0, 0) halves to (0, 0) and turns to (239 - 0, 0). (241, 121) halves to (120, 60)
    // and gives (179, 120). (639, 479) halves to (319, 239) and gives (0, 319).
    EXPECT_EQ(pumped(), (std::vector<Recorded> {
                            { WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(239, 0) },
                            { WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(179, 120) },
                            { WM_LBUTTONUP, 0, MAKELPARAM(0, 319) },
                        }));
}

}
