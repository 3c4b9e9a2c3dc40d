// Keys through the window procedure with the device key profile: the MIDP codes the game
// receives, the keys the shell keeps, and the volume keys.

#include "AppTestSupport.h"

#include "wince/VirtualKeys.h"
#include "wince/WaveOut.h"
#include "wince/Window.h"

using namespace app_test;
using namespace wince;

namespace {

// TearDown sets the volume back to 0xFFFFFFFF, full on both channels, because the volume test
// changes it.
class WndProcKeys : public PlatformSession {
protected:
    void TearDown() override
    {
        waveOutSetVolume(nullptr, 0xFFFFFFFF);
        PlatformSession::TearDown();
    }

    // Press and release; what reached the game.
    std::vector<std::string> pressAndRelease(PcKey key)
    {
        // The first take() throws away older events, so only this press and release are returned.
        EventLog::take();
        inject(HostEvent::keyDown(key));
        inject(HostEvent::keyUp(key));
        return EventLog::take();
    }

    static std::vector<std::string> keyEventsOf(const std::vector<std::string>& events)
    {
        std::vector<std::string> keys;
        for (const auto& e : events) {
            // rfind at position 0 tests whether the entry starts with "key", which filters out log
            // lines that are not key events.
            if (e.rfind("key", 0) == 0)
                keys.push_back(e);
        }
        return keys;
    }
};

struct KeyCase {
    PcKey key;
    int32_t code;
};

PcKey nth(PcKey first, int n)
{
    // Adds n to the key's underlying value: nth(PcKey::Digit0, 3) is the key three places after
    // Digit0.
    return static_cast<PcKey>(static_cast<int>(first) + n);
}

}

TEST_F(WndProcKeys, KeysArriveAsTheirMidpCodesOnPressAndRelease)
{
    // Return and the arrows give the codes -5 and -1..-4, F1 and F2 give the soft keys -6 and -7,
    // letters give their uppercase character codes, and F5 gives 116. F8, F9 and the digits all
    // give -999 in this profile.
    std::vector<KeyCase> cases {
        { PcKey::Return, -5 }, { PcKey::Up, -1 }, { PcKey::Down, -2 }, { PcKey::Left, -3 }, { PcKey::Right, -4 },
        { PcKey::F1, -6 },     { PcKey::F2, -7 }, { PcKey::F8, -999 }, { PcKey::F9, -999 }, { PcKey::A, 65 },
        { PcKey::Z, 90 },      { PcKey::F5, 116 },
    };
    for (int digit = 0; digit <= 9; ++digit)
        cases.push_back({ nth(PcKey::Digit0, digit), -999 });
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        std::string code = std::to_string(c.code);
        EXPECT_EQ(pressAndRelease(c.key), (std::vector<std::string> { "keyPressed " + code, "keyReleased " + code }));
    }
}

TEST_F(WndProcKeys, EveryKeyDownOfAHeldKeyReachesTheGameAsAPress)
{
    // The host's auto-repeat, as the device's: each key-down is one more keyPressed, then one
    // keyReleased at the end. A held soft key among them.
    for (auto [key, code] : { std::pair { PcKey::F1, -6 }, std::pair { PcKey::Left, -3 } }) {
        SCOPED_TRACE(code);
        EventLog::take();
        inject(HostEvent::keyDown(key));
        for (int i = 0; i < 3; ++i)
            inject(HostEvent::keyDown(key, true));
        inject(HostEvent::keyUp(key));
        std::string pressed = "keyPressed " + std::to_string(code);
        EXPECT_EQ(keyEventsOf(EventLog::take()),
                  (std::vector<std::string> { pressed, pressed, pressed, pressed, "keyReleased " + std::to_string(code) }));
    }
}

// With g_keypadDigits set, the digit keys send '0'..'9' (48..57), and Return and the arrows become
// '5', '2', '8', '4' and '6'. Soft keys and letters are unchanged.
TEST_F(WndProcKeys, TheKeypadOptionSendsDigitsAndTurnsArrowsAndReturnIntoTheKeypadsMiddle)
{
    g_keypadDigits = true;
    std::vector<KeyCase> cases {
        { PcKey::Return, '5' }, { PcKey::Up, '2' }, { PcKey::Down, '8' }, { PcKey::Left, '4' }, { PcKey::Right, '6' },
        { PcKey::F1, -6 },      { PcKey::F2, -7 },  { PcKey::F8, -999 },  { PcKey::A, 65 },
    };
    for (int digit = 0; digit <= 9; ++digit)
        cases.push_back({ nth(PcKey::Digit0, digit), '0' + digit });
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        std::string code = std::to_string(c.code);
        EXPECT_EQ(pressAndRelease(c.key), (std::vector<std::string> { "keyPressed " + code, "keyReleased " + code }));
    }
    // EXPECT does not leave the test early, so this reset always runs and the global does not
    // carry into other tests.
    g_keypadDigits = false;
}

TEST_F(WndProcKeys, TheShellsKeysNeverReachTheGameAndAreHandedBackOnRelease)
{
    struct ShellCase {
        PcKey key;
        std::vector<HeadlessBackend::KeyHandBack> handBack;
    };
    // No shell key may produce a key event. Each one minimizes the window and hands its key-up
    // back to the shell; F3 is handed back as a key-down followed by a key-up.
    const std::vector<ShellCase> cases {
        { PcKey::Home, { { VK_HOME, KEYEVENTF_KEYUP } } },
        { PcKey::Escape, { { VK_ESCAPE, KEYEVENTF_KEYUP } } },
        { PcKey::F4, { { VK_F4, KEYEVENTF_KEYUP } } },
        { PcKey::LeftGui, { { VK_LWIN, KEYEVENTF_KEYUP } } },
        { PcKey::RightGui, { { VK_RWIN, KEYEVENTF_KEYUP } } },
        // F3 is given to the shell as a whole key press.
        { PcKey::F3, { { VK_F3, 0 }, { VK_F3, KEYEVENTF_KEYUP } } },
    };
    // keyHandBacks grows across the cases, so only the entries added by this case are compared.
    size_t handedBefore = 0;
    for (const ShellCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_TRUE(keyEventsOf(pressAndRelease(c.key)).empty());
        EXPECT_TRUE(m_backend->hostWindow()->minimized()) << "the game is put away for the shell";
        std::vector<HeadlessBackend::KeyHandBack> handed = m_backend->keyHandBacks();
        ASSERT_EQ(handed.size(), handedBefore + c.handBack.size());
        for (size_t i = 0; i < c.handBack.size(); ++i) {
            EXPECT_EQ(handed[handedBefore + i].vk, c.handBack[i].vk);
            EXPECT_EQ(handed[handedBefore + i].flags, c.handBack[i].flags);
        }
        handedBefore = handed.size();
        // Restoring and refocusing the window makes each case start from an active window.
        inject(HostEvent::of(HostEvent::Type::Restored));
        inject(HostEvent::of(HostEvent::Type::FocusGained));
    }
}

TEST_F(WndProcKeys, VolumeKeysStepBothChannelsAndReachNoCanvas)
{
    struct VolumeCase {
        PcKey key;
        DWORD before;
        DWORD after;
    };
    // Left channel in the low half, right in the high half.
    const std::vector<VolumeCase> cases {
        { PcKey::F6, 0x00000000, 0x19991999 },
        { PcKey::F6, (58981u << 16) | 58980u, (65535u << 16) | 65533u },
        { PcKey::F6, 0xFFFFFFFF, 0xFFFFFFFF },
        { PcKey::F7, (6553u << 16) | 6554u, (0u << 16) | 1u },
        { PcKey::F7, 0x19991999, 0x00000000 },
        { PcKey::F7, 0x00000000, 0x00000000 },
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.key)) + " from " + std::to_string(c.before));
        // The starting level is set directly on the device before each press.
        waveOutSetVolume(nullptr, c.before);
        EXPECT_TRUE(keyEventsOf(pressAndRelease(c.key)).empty());
        DWORD volume = 0;
        waveOutGetVolume(nullptr, &volume);
        EXPECT_EQ(volume, c.after);
    }
}

TEST_F(WndProcKeys, KeysWithoutACurrentDisplayableGoNowhere)
{
    // With no current displayable the key has nowhere to go, so nothing reaches the event log.
    application()->setCurrentDisplayable(nullptr);
    EXPECT_TRUE(pressAndRelease(PcKey::Return).empty());
}

TEST_F(WndProcKeys, AnExceptionLeftByAKeyHandlerIsLoggedAndDroppedBeforeTheNextEvent)
{
    // Nothing above the window procedure could catch it: left pending, it would surface at the
    // next tested call of whatever this thread runs next.
    TestCanvas::raiseOnKey = -5;
    std::vector<std::string> events = pressAndRelease(PcKey::Return);
    TestCanvas::raiseOnKey = 0;
    EXPECT_EQ(keyEventsOf(events), (std::vector<std::string> { "keyPressed -5", "keyReleased -5" }));
    EXPECT_TRUE(m_log->contains("Application: an exception escaped keyPressed")) << m_log->text();
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    // A second key works normally and leaves no exception pending, so the first exception really
    // was cleared.
    EXPECT_EQ(keyEventsOf(pressAndRelease(PcKey::Up)), (std::vector<std::string> { "keyPressed -1", "keyReleased -1" }));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}
