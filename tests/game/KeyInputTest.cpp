// Game keys: the code table, hold counters, the release rules, the soft keys' auto-release.

#include "game/core/cGame.h"
#include "classlib/lang/Integer.h"
#include "tests/runtime/RuntimeFixture.h"

#include <string>
#include <vector>

class KeyInputTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        cGame::keyState = ByteArray::create(cGame::kKeyArrayLength);
        cGame::keySnapshot = ByteArray::create(cGame::kKeyArrayLength);
        cGame::lastKeyCode = cGame::kNoKeyCode;
    }

    // The end of a frame; returns the snapshot the next frame reads.
    std::vector<int> frame()
    {
        cGame::updateKeyHold();
        std::vector<int> snapshot;
        for (int32_t k = 0; k < cGame::kGameKeys; ++k)
            snapshot.push_back(cGame::snapshotOf(k));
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
        EXPECT_EQ(cGame::mapKeyCode(c.code), c.key) << c.code;
}

TEST_F(KeyInputTest, HoldCountersAndReleaseRules)
{
    // Pressing '2' while '4' is held releases '4'.
    cGame::onKeyPressed('4');
    EXPECT_EQ(frame()[3], 1);
    cGame::onKeyPressed('2');
    std::vector<int> s = frame();
    EXPECT_EQ(s[3], -2);
    EXPECT_EQ(s[1], 1);
    EXPECT_EQ(frame()[3], 0);
    cGame::releaseAllKeys();

    // '5' stays held while another key is pressed.
    cGame::onKeyPressed('5');
    frame();
    cGame::onKeyPressed('2');
    s = frame();
    EXPECT_EQ(s[5], 2);
    EXPECT_EQ(s[1], 1);
    cGame::releaseAllKeys();

    // A key held for 200 frames stops at 126; its release is seen once, negated.
    cGame::onKeyPressed('8');
    for (int i = 0; i < 200; ++i)
        s = frame();
    EXPECT_EQ(s[2], 126);
    cGame::onKeyPressed('8');
    EXPECT_EQ(frame()[2], 126) << "a second press of a held key changes nothing";
    cGame::onKeyReleased('8');
    EXPECT_EQ(frame()[2], -126);
    EXPECT_EQ(frame()[2], 0);

    // A press and a release within one frame: a release of a key held one frame.
    cGame::onKeyPressed('6');
    cGame::onKeyReleased('6');
    EXPECT_EQ(frame()[4], -1);
    EXPECT_EQ(cGame::lastReleasedKeyCode, '6');
}

TEST_F(KeyInputTest, SoftKeysReleaseThemselvesOneFrameAfterThePress)
{
    cGame::onKeyPressed(-6);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back(frame()[cGame::kLeftSoftKey]);
    EXPECT_EQ(seen, (std::vector<int> { 1, -2, 0, 0 }));
    cGame::onKeyReleased(-6);
    EXPECT_EQ(frame()[cGame::kLeftSoftKey], 0);

    // -11 is ignored when pressed but releases the right soft key.
    int32_t lastCode = cGame::lastKeyCode;
    cGame::onKeyPressed(-11);
    EXPECT_EQ(frame()[cGame::kRightSoftKey], 0);
    EXPECT_EQ(cGame::lastKeyCode, lastCode);
    cGame::onKeyPressed(-7);
    cGame::onKeyReleased(-11);
    EXPECT_EQ(frame()[cGame::kRightSoftKey], -1);
}

TEST_F(KeyInputTest, OtherCodesDriveKeyZeroAndReleaseAllSeesNoRelease)
{
    cGame::onKeyPressed('q');
    std::vector<int> s = frame();
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(cGame::newKey, 0);
    EXPECT_EQ(cGame::lastPressedKey, 0);
    cGame::onKeyPressed(-3);
    EXPECT_EQ(frame()[0], 2) << "an arrow is the same key 0, already held";

    cGame::releaseAllKeys();
    for (int i = 0; i < 2; ++i) {
        s = frame();
        EXPECT_EQ(s[0], 0);
    }
    EXPECT_EQ(cGame::heldKey, -1);
}

TEST_F(KeyInputTest, TheKeyTablesAreBuiltAsTheCanvasMapsThem)
{
    cGame::initKeyTables();
    cGame::mapKey(0, '2', 8);
    java_util_Hashtable* table = cGame::keyTable;
    java_util_Hashtable* actions = cGame::actionKeyTable;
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
    GameTables::comboKeys = IntArray::create(cGame::kComboKeyCount);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cGame::player = c.player ? cEntity::create(cEntity::kPlayer) : nullptr;
        if (cEntity* p = cGame::player) {
            p->airborne = c.airborne;
            p->onSurface = c.onSurface;
        }
        cGame::clearComboKeys();
        cGame::onKeyPressed('6');
        EXPECT_EQ(cGame::comboRecording, c.recorded ? 1 : 0);
        frame();
        ASSERT_EQ(cGame::comboCount, c.recorded ? 1 : 0);
        if (c.recorded)
            EXPECT_EQ(GameTables::comboKeys->get(0), 4) << "game key 4";
        cGame::onKeyReleased('6');
        frame();
    }
}
