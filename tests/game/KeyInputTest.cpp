// Game keys: the code table, hold counters, the release rules, the soft keys' auto-release; and
// keys held on the headless host, whose repeated key-downs reach the game as the device's did.

#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "game/machine/InputEvents.h"
#include "classlib/lang/Integer.h"
#include "platform/app/PlatformGlobals.h"
#include "tests/game/GameSessionFixture.h"
#include "tests/runtime/RuntimeFixture.h"

#include <string>
#include <vector>

class KeyInputTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        KeyInput::keyState = ByteArray::create(KeyInput::kKeyArrayLength);
        KeyInput::keySnapshot = ByteArray::create(KeyInput::kKeyArrayLength);
        KeyInput::lastKeyCode = KeyInput::kNoKeyCode;
    }

    // The end of a frame; returns the snapshot the next frame reads.
    std::vector<int> frame()
    {
        InputEvents::updateKeyHold();
        std::vector<int> snapshot;
        for (int32_t k = 0; k < KeyInput::kGameKeys; ++k)
            snapshot.push_back(KeyInput::snapshotOf(k));
        return snapshot;
    }
};

TEST_F(KeyInputTest, KeyCodesMapToGameKeys)
{
    struct Case {
        int32_t code;
        int32_t key;
    };
    const Case table[] = {
        { -1, 0 }, { -2, 0 }, { -3, 0 }, { -4, 0 }, { -5, 0 }, // arrows and Enter: key 0 like any unlisted code
        { 1, 1 }, { '2', 1 }, { 6, 2 }, { '8', 2 }, { 2, 3 }, { '4', 3 }, { 5, 4 }, { '6', 4 },
        { '5', 5 }, { '0', 6 }, { '1', 7 }, { '3', 8 }, { '7', 9 }, { '9', 10 }, { '*', 11 }, { '#', 12 },
        { -6, 13 }, { -7, 14 }, { -11, 14 },
        { 'a', 0 }, { -999, 0 }, { 8, 0 }, // FIRE is not a game key of its own
    };
    for (const Case& c : table)
        EXPECT_EQ(KeyInput::mapKeyCode(c.code), c.key) << c.code;
}

TEST_F(KeyInputTest, HoldCountersAndReleaseRules)
{
    // Pressing '2' while '4' is held releases '4'.
    InputEvents::onKeyPressed('4');
    EXPECT_EQ(frame()[3], 1);
    InputEvents::onKeyPressed('2');
    std::vector<int> s = frame();
    EXPECT_EQ(s[3], -2);
    EXPECT_EQ(s[1], 1);
    EXPECT_EQ(frame()[3], 0);
    KeyInput::releaseAllKeys();

    // '5' stays held while another key is pressed.
    InputEvents::onKeyPressed('5');
    frame();
    InputEvents::onKeyPressed('2');
    s = frame();
    EXPECT_EQ(s[5], 2);
    EXPECT_EQ(s[1], 1);
    KeyInput::releaseAllKeys();

    // A key held for 200 frames stops at 126; its release is seen once, negated.
    InputEvents::onKeyPressed('8');
    for (int i = 0; i < 200; ++i)
        s = frame();
    EXPECT_EQ(s[2], 126);
    InputEvents::onKeyPressed('8');
    EXPECT_EQ(frame()[2], 126) << "a second press of a held key changes nothing";
    KeyInput::onKeyReleased('8');
    EXPECT_EQ(frame()[2], -126);
    EXPECT_EQ(frame()[2], 0);

    // A press and a release within one frame: a release of a key held one frame.
    InputEvents::onKeyPressed('6');
    KeyInput::onKeyReleased('6');
    EXPECT_EQ(frame()[4], -1);
    EXPECT_EQ(KeyInput::lastReleasedKeyCode, '6');
}

TEST_F(KeyInputTest, SoftKeysReleaseThemselvesOneFrameAfterThePress)
{
    InputEvents::onKeyPressed(-6);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back(frame()[KeyInput::kLeftSoftKey]);
    EXPECT_EQ(seen, (std::vector<int> { 1, -2, 0, 0 }));
    KeyInput::onKeyReleased(-6);
    EXPECT_EQ(frame()[KeyInput::kLeftSoftKey], 0);

    // -11 is ignored when pressed but releases the right soft key.
    int32_t lastCode = KeyInput::lastKeyCode;
    InputEvents::onKeyPressed(-11);
    EXPECT_EQ(frame()[KeyInput::kRightSoftKey], 0);
    EXPECT_EQ(KeyInput::lastKeyCode, lastCode);
    InputEvents::onKeyPressed(-7);
    KeyInput::onKeyReleased(-11);
    EXPECT_EQ(frame()[KeyInput::kRightSoftKey], -1);
}

TEST_F(KeyInputTest, OtherCodesDriveKeyZeroAndReleaseAllSeesNoRelease)
{
    InputEvents::onKeyPressed('q');
    std::vector<int> s = frame();
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(KeyInput::newKey, 0);
    EXPECT_EQ(KeyInput::lastPressedKey, 0);
    InputEvents::onKeyPressed(-3);
    EXPECT_EQ(frame()[0], 2) << "an arrow is the same key 0, already held";

    KeyInput::releaseAllKeys();
    for (int i = 0; i < 2; ++i) {
        s = frame();
        EXPECT_EQ(s[0], 0);
    }
    EXPECT_EQ(KeyInput::heldKey, -1);
}

TEST_F(KeyInputTest, TheKeyTablesAreBuiltAsTheCanvasMapsThem)
{
    KeyInput::initKeyTables();
    KeyInput::mapKey(0, '2', 8);
    java_util_Hashtable* table = KeyInput::keyTable;
    java_util_Hashtable* actions = KeyInput::actionKeyTable;
    ASSERT_NE(table, nullptr);
    ASSERT_NE(actions, nullptr);
    auto lookup = [](java_util_Hashtable* t, int32_t code) {
        auto* value = static_cast<java_lang_Integer*>(t->get(java_lang_Integer::create(code)));
        return value ? value->intValue() : -1;
    };
    EXPECT_EQ(lookup(table, '2'), 8) << "the canvas's mapping replaces the first table's";
    EXPECT_EQ(lookup(table, '#'), 17);
    EXPECT_EQ(lookup(table, -7), 19);
    EXPECT_EQ(lookup(actions, -5), 5);
    EXPECT_EQ(lookup(actions, '2'), -1);
}

TEST_F(KeyInputTest, TrickKeysAreRecordedOnlyWhileThePlayerIsInTheAirOrOnASurface)
{
    struct Case {
        const char* name;
        bool player;
        bool airborne;
        bool onSurface;
        bool recorded;
    };
    const Case cases[] = {
        { "no player", false, false, false, false },
        { "on the ground", true, false, false, false },
        { "in the air", true, true, false, true },
        { "on a surface", true, false, true, true },
    };
    GameTables::comboKeys = IntArray::create(TrickScoring::kComboKeyCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceStatics::player = c.player ? cEntity::create(cEntity::kPlayer) : nullptr;
        if (cEntity* p = RaceStatics::player) {
            p->airborne = c.airborne;
            p->onSurface = c.onSurface;
        }
        TrickScoring::clearComboKeys();
        InputEvents::onKeyPressed('6');
        EXPECT_EQ(TrickScoring::comboRecording, c.recorded ? 1 : 0);
        frame();
        ASSERT_EQ(TrickScoring::comboCount, c.recorded ? 1 : 0);
        if (c.recorded) {
            EXPECT_EQ(GameTables::comboKeys->get(0), 4) << "game key 4";
        }
        KeyInput::onKeyReleased('6');
        frame();
    }
}

TEST_F(KeyInputTest, AReleaseClearsTheComboKeysOnlyWhileThePlayersResetFlagIsSet)
{
    GameTables::comboKeys = IntArray::create(TrickScoring::kComboKeyCount);
    cEntity* player = cEntity::create(cEntity::kPlayer);
    RaceStatics::player = player;
    player->airborne = true;
    for (const bool reset : { false, true }) {
        SCOPED_TRACE(reset);
        player->trickKeyReset = reset;
        TrickScoring::clearComboKeys();
        InputEvents::onKeyPressed('6');
        frame();
        ASSERT_EQ(TrickScoring::comboCount, 1);
        InputEvents::onKeyReleased('6');
        EXPECT_EQ(TrickScoring::comboCount, reset ? 0 : 1);
        EXPECT_EQ(GameTables::comboKeys->get(0), reset ? 0 : 4);
        frame();
    }
}

namespace {

// The whole game on the headless host with the keypad option, held in the start-up logo, which
// reads no keys: what the frames make of the host's key-downs is all that changes the key state.
class HeldKeysOnTheHost : public GameSession {
protected:
    void SetUp() override
    {
        GameSession::SetUp();
        if (HasFatalFailure())
            return;
        g_keypadDigits = true;
        ASSERT_TRUE(runUntilState(GameState::kStateLogo)) << m_states->text();
    }

    // Host events in the --script format, taken by the next frame; returns that frame's
    // snapshot of game key `key`.
    int32_t frameWith(const std::string& events, int32_t key)
    {
        script(events);
        step();
        EXPECT_EQ(GameState::gameState, GameState::kStateLogo) << "the keys must meet a state that reads none";
        return KeyInput::snapshotOf(key);
    }
};

// Keypad keys: Up is '2' (game key 1), Down '8' (game key 2), Return '5' (game key 5).
constexpr int32_t kUpKey = 1;
constexpr int32_t kFiveKey = KeyInput::kKeyFive;

}

TEST_F(HeldKeysOnTheHost, AHeldDirectionThatAnotherPressReleasedComesBackWithItsNextRepeat)
{
    EXPECT_EQ(frameWith("0 key-down Up\n", kUpKey), 1);
    EXPECT_EQ(frameWith("", kUpKey), 2);
    // Tapping 5 releases every other key; Up stays down on the host.
    EXPECT_EQ(frameWith("0 key-down Return\n", kUpKey), -3);
    EXPECT_EQ(frameWith("0 key-up Return\n", kUpKey), 0);
    EXPECT_EQ(KeyInput::snapshotOf(kFiveKey), -2);
    // The host's next repeat of Up presses it again, as the device's did.
    EXPECT_EQ(frameWith("0 key-down Up\n", kUpKey), 1);
    EXPECT_EQ(frameWith("0 key-down Up\n", kUpKey), 2) << "a repeat of a held key keeps its count";
    EXPECT_EQ(frameWith("0 key-up Up\n", kUpKey), -3);
    EXPECT_FALSE(m_log->contains("NullPointer")) << m_log->text();
}

TEST_F(HeldKeysOnTheHost, ARepeatOfAHeldKeyKeepsItsCountAndBecomesTheLastKeyCode)
{
    // 5 held, then Up pressed beside it: both stay held.
    EXPECT_EQ(frameWith("0 key-down Return\n", kFiveKey), 1);
    EXPECT_EQ(frameWith("0 key-down Up\n", kFiveKey), 2);
    EXPECT_EQ(KeyInput::snapshotOf(kUpKey), 1);
    EXPECT_EQ(KeyInput::lastKeyCode, '2');
    // 5's repeat: its count goes on, Up is not released, and 5 is the last key code again.
    EXPECT_EQ(frameWith("0 key-down Return\n", kFiveKey), 3);
    EXPECT_EQ(KeyInput::snapshotOf(kUpKey), 2);
    EXPECT_EQ(KeyInput::lastKeyCode, '5');
}

TEST_F(HeldKeysOnTheHost, AHeldSoftKeyReleasesItselfAndPressesAgainWithARepeat)
{
    const int32_t soft = KeyInput::kLeftSoftKey;
    std::vector<int32_t> seen;
    seen.push_back(frameWith("0 key-down F1\n", soft));
    seen.push_back(frameWith("", soft));
    seen.push_back(frameWith("", soft));
    seen.push_back(frameWith("0 key-down F1\n", soft));
    seen.push_back(frameWith("", soft));
    seen.push_back(frameWith("0 key-up F1\n", soft));
    EXPECT_EQ(seen, (std::vector<int32_t> { 1, -2, 0, 1, -2, 0 })) << "the release after the self-release changes nothing";
}
