// BuildDef, Util and PlayerColor: what their static initialisers leave after the start-up order,
// and their small functions.

#include "game/base/BuildDef.h"
#include "game/base/PlayerColor.h"
#include "game/base/Util.h"
#include "runtime/StringConstants.h"
#include "tests/game/GameDataFixture.h"

#include <algorithm>

using game_test::bytes;
using game_test::bytesOf;
using game_test::byteArray;
using game_test::takePending;

using CoreStaticsTest = RuntimeTest;

// Reads what the static initialisers left, with no setup of its own. Several values show the
// truncation of fixed-point fractions: 0.2 × 4096 = 819.2 gives 819, 0.6 × 4096 gives 2457, and
// 0.8 × 4096 gives 3276.
TEST_F(CoreStaticsTest, InitialisersRunInTheStartUpOrder)
{
    // Each value depends on the step it is computed in: BuildDef's limit before its own shift,
    // Util's durations after the shift, its derived constants after its fixed-point ones.
    struct Case {
        const char* name;
        int32_t value;
        int32_t expected;
    };
    const Case table[] = {
        { "BuildDef::frameStepLimit (shift still 0)", BuildDef::frameStepLimit, 0 },
        { "BuildDef::fixedShift", BuildDef::fixedShift, 12 },
        { "BuildDef::visibleRows", BuildDef::visibleRows, 14 },
        { "Util::fixedOne", Util::fixedOne, 4096 },
        { "Util::fixedHalf", Util::fixedHalf, 2048 },
        { "Util::fixedEighth", Util::fixedEighth, 512 },
        { "Util::threeEighthsTurn", Util::threeEighthsTurn, 768 },
        { "Util::fixedFourFifths", Util::fixedFourFifths, 3276 },
        { "Util::angleShift", Util::angleShift, 11 },
        { "Util::anglesPerTurn", Util::anglesPerTurn, 2048 },
        { "Util::time200ms", Util::time200ms, 819 },
        { "Util::time500ms", Util::time500ms, 2048 },
        { "Util::time600ms", Util::time600ms, 2457 },
        { "Util::time1s", Util::time1s, 4096 },
        { "Util::time1500ms", Util::time1500ms, 6144 },
        { "Util::time2s", Util::time2s, 8192 },
        { "Util::time4s", Util::time4s, 16384 },
        { "Util::time10s", Util::time10s, 40960 },
        { "Util::soundChannelCount", Util::soundChannelCount, 2 },
        { "Util::saveObjectivesEnd", Util::saveObjectivesEnd, 288 },
        { "Util::saveCountOffset", Util::saveCountOffset, 299 },
        { "Util::saveEventStatesOffset", Util::saveEventStatesOffset, 303 },
        { "Util::saveChoicesOffset", Util::saveChoicesOffset, 351 },
        { "Util::saveItemsOffset", Util::saveItemsOffset, 358 },
        { "Util::saveScoresOffset", Util::saveScoresOffset, 394 },
        { "Util::saveNamesOffset", Util::saveNamesOffset, 874 },
        { "Util::saveLastNameOffset", Util::saveLastNameOffset, 1234 },
        { "Util::saveLength", Util::saveLength, 1237 },
    };
    for (const Case& c : table)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST_F(CoreStaticsTest, SaveLayoutMovesWithTheEventCount)
{
    // Only the objective area depends on the number of events; every field behind it keeps its
    // size.
    Util::initSaveLayout(10);
    // Ten events move the end of the objective area from 288 to 120.
    EXPECT_EQ(Util::saveObjectivesEnd, 120);
    // The gaps 11 and 949 are the start-up layout's 299 - 288 and 1237 - 288, so every later
    // offset shifts by the same amount as the area's end.
    EXPECT_EQ(Util::saveCountOffset - Util::saveObjectivesEnd, 11);
    EXPECT_EQ(Util::saveLength - Util::saveObjectivesEnd, 949);
}

TEST_F(CoreStaticsTest, ColourTablesGiveEveryPartItsOwnPaletteRange)
{
    // These three tables are built by the static initialisers; the test only reads them.
    IntArray* counts = Util::colourCount;
    IntArray* firsts = Util::colourFirstIndex;
    ObjectArray* options = Util::colourOptions;
    ASSERT_NE(counts, nullptr);
    ASSERT_NE(firsts, nullptr);
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->count(), Util::kColourParts);

    // Every choice of a part holds exactly the part's count of colours, all opaque.
    std::vector<int32_t> owner(32, -1);
    for (int32_t part = 0; part < Util::kColourParts; ++part) {
        auto* choices = static_cast<ObjectArray*>(options->get(part));
        ASSERT_NE(choices, nullptr);
        ASSERT_EQ(choices->count(), Util::kColourChoices) << "part " << part;
        for (int32_t choice = 0; choice < Util::kColourChoices; ++choice) {
            auto* colours = static_cast<IntArray*>(choices->get(choice));
            ASSERT_NE(colours, nullptr);
            EXPECT_EQ(colours->count(), counts->get(part)) << "part " << part << " choice " << choice;
            for (int32_t k = 0; k < colours->count(); ++k)
                EXPECT_EQ(static_cast<uint32_t>(colours->get(k)) >> 24, 0xFFu) << "part " << part << " choice " << choice;
        }
        // The parts' palette ranges must not overlap, or one part's colours would replace another's.
        for (int32_t k = 0; k < counts->get(part); ++k) {
            const int32_t index = firsts->get(part) + k;
            ASSERT_LT(index, 32);
            EXPECT_EQ(owner[static_cast<size_t>(index)], -1) << "palette entry " << index << " of parts "
                                                             << owner[static_cast<size_t>(index)] << " and " << part;
            owner[static_cast<size_t>(index)] = part;
        }
    }

    // Spot-checks one choice's exact colours, in order.
    auto* part4 = static_cast<ObjectArray*>(options->get(4));
    auto* choice5 = static_cast<IntArray*>(part4->get(5));
    const uint32_t expected[] = { 0xFFA46FB9, 0xFF6E4B8E, 0xFF55366E, 0xFF2A2132 };
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(static_cast<uint32_t>(choice5->get(k)), expected[k]);
}

TEST_F(CoreStaticsTest, PlayerColorSelectsPairs)
{
    struct Case {
        int32_t kind;
        int32_t index;
        uint32_t primary;
        uint32_t secondary;
        bool logged;
    };
    // Only kinds 1 and 2 with an index outside their tables log. Kinds 0 and 7, and kind 3 even
    // with index 99, take their pair silently.
    const Case table[] = {
        { 1, 0, 0xFF000000, 0xFFA0B0C0, false },
        { 1, 2, 0xFFFF009C, 0xFF4A172C, false },
        { 2, 4, 0xFFFF8D13, 0xFF50202F, false },
        { 2, 5, 0xFFFFFFFF, 0xFF000000, false },
        { 3, 99, 0xFFEDDA01, 0xFF000000, false },
        { 7, 0, 0xFFFFFFFF, 0xFFEDDA01, false },
        { 0, -5, 0xFFFFFFFF, 0xFFEDDA01, false },
        // An index from a font's data outside the tables takes the other kinds' colours.
        { 1, 6, 0xFFFFFFFF, 0xFFEDDA01, true },
        { 2, -1, 0xFFFFFFFF, 0xFFEDDA01, true },
    };
    for (const Case& c : table) {
        // The capture is created per case, so each case sees only its own log lines.
        tolv::LogCapture log;
        // A sentinel value, so a case that left a colour unchanged cannot pass by accident.
        PlayerColor::primary = 0x12345678;
        PlayerColor::secondary = 0x12345678;
        PlayerColor::select(c.kind, c.index);
        EXPECT_EQ(static_cast<uint32_t>(PlayerColor::primary.get()), c.primary) << c.kind << "/" << c.index;
        EXPECT_EQ(static_cast<uint32_t>(PlayerColor::secondary.get()), c.secondary) << c.kind << "/" << c.index;
        EXPECT_EQ(log.contains("PlayerColor.select"), c.logged) << c.kind << "/" << c.index;
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
}

TEST_F(CoreStaticsTest, HistoryRingWrapsAfterFiveEntries)
{
    // Pushes 1 to 5 fill slots 0 to 4. Push 6 overwrites slot 0, and the index wraps to 1, so slot
    // 1 still holds the second push.
    BuildDef::resetHistory();
    for (int32_t i = 1; i <= 6; ++i)
        BuildDef::pushHistory(i, 10 * i, 100 * i, 1000 * i);
    IntArray* a = BuildDef::historyA;
    IntArray* d = BuildDef::historyD;
    EXPECT_EQ(a->get(0), 6);
    EXPECT_EQ(d->get(0), 6000);
    EXPECT_EQ(a->get(1), 2);
    EXPECT_EQ(a->get(4), 5);
    EXPECT_EQ(BuildDef::historyIndex, 1);

    // With the arrays dropped, a push logs a NullPointer and leaves the index at 1, so the failed
    // push advances nothing.
    BuildDef::dropHistory();
    tolv::LogCapture log;
    BuildDef::pushHistory(7, 7, 7, 7);
    EXPECT_TRUE(log.contains("NullPointer"));
    EXPECT_EQ(BuildDef::historyIndex, 1);
    EXPECT_EQ(BuildDef::historyA.get(), nullptr);
}

TEST_F(CoreStaticsTest, BigEndianWordsInByteArrays)
{
    // Words are read most significant byte first: FF FF FF FE is -2, 80 00 00 00 is INT32_MIN, and
    // from offset 2 the word is FF FE 80 00.
    ByteArray* a = byteArray(bytes({ 0xFF, 0xFF, 0xFF, 0xFE, 0x80, 0, 0, 0 }));
    EXPECT_EQ(Util::getIntBE(a, 0), -2);
    EXPECT_EQ(Util::getIntBE(a, 4), INT32_MIN);
    EXPECT_EQ(Util::getIntBE(a, 2), static_cast<int32_t>(0xFFFE8000));

    // 299 is 0x12B, written as 00 00 01 2B into bytes 1 to 4. This overwrites the 0x80 that byte 4
    // held.
    Util::putIntBE(a, 1, 299);
    EXPECT_EQ(bytesOf(a), bytes({ 0xFF, 0x00, 0x00, 0x01, 0x2B, 0, 0, 0 }));
    Util::putIntBE(a, 4, -1);
    EXPECT_EQ(Util::getIntBE(a, 4), -1);

    // A word that reaches past the array raises and touches nothing.
    const std::vector<uint8_t> before = bytesOf(a);
    // Offset 5 needs bytes 5 to 8 of an 8-byte array, and 8 starts past the end. For INT32_MAX,
    // adding 3 would overflow 32 bits. Every one of these raises ArrayIndexOutOfBounds, reads 0
    // and leaves the bytes unchanged.
    for (int32_t off : { 5, -1, 8, INT32_MAX }) {
        EXPECT_EQ(Util::getIntBE(a, off), 0) << off;
        EXPECT_EQ(takePending(), tolv::exc::ArrayIndexOutOfBoundsException) << off;
        Util::putIntBE(a, off, 0x01020304);
        EXPECT_EQ(takePending(), tolv::exc::ArrayIndexOutOfBoundsException) << off;
    }
    EXPECT_EQ(bytesOf(a), before);
}

TEST_F(CoreStaticsTest, CheckThrowsOnlyWhenFailed)
{
    String* message = tolv::newString("volume out of range");
    // A false condition leaves no exception pending.
    Util::check(false, message);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    // A true condition raises an exception of the plain Exception class.
    Util::check(true, message);
    java_lang_Throwable* thrown = tolv::exceptionPending();
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->classId, tolv::exc::Exception);
    // The no-argument constructor's message: the empty constant.
    EXPECT_EQ(thrown->getMessage(), StaticClass::stringConstant(tolv::sc::kEmptyText));
    // Clears the exception so it does not stay pending into the fixture's teardown.
    tolv::clearPendingException();
}
