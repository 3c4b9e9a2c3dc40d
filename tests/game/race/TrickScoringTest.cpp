// Tricks and scoring: the key-combination buffer, the repetition penalty, combinations and their
// end, the trick lines, the landing records.

#include "game/core/Career.h"
#include "game/core/GameTables.h"
#include "tests/game/race/RaceProgressFixture.h"

#include <string>

class TrickScoringTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        TrackTables::trackSegmentCount = 64;
        makePlayer(4, 0, 1);
        installTexts();
        cGame::comboRecording = 1;
        cGame::clearComboKeys();
        cGame::resetTrickState();
        Career::trickScore = 0;
        cGame::grabPointsTotal = 0;
        for (int32_t i = 0; i < GameTables::trickCountsA->count(); ++i) {
            GameTables::trickCountsA->set(i, 0);
            GameTables::trickCountsB->set(i, 0);
        }
    }
    std::vector<int32_t> keys()
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < 10; ++i)
            out.push_back(GameTables::comboKeys->get(i));
        return out;
    }
    static int32_t recordOf(int32_t id) { return cGame::trickRecordOf(id); }
    static std::string line(int32_t i)
    {
        String* s = static_cast<String*>(static_cast<ObjectArray*>(cGame::trickNames)->get(i));
        if (!s)
            return "(null)";
        std::string out;
        for (int32_t k = 0; k < s->length(); ++k)
            out.push_back(static_cast<char>(s->charAt(k)));
        return out;
    }
};

TEST_F(TrickScoringTest, ComboBufferRecordsAndMerges)
{
    cGame::lastPressedKey = 3;
    cGame::frameTime = 10000;
    cGame::lastKeyPressTime = 9500;
    cGame::recordComboKey(4);
    cGame::recordComboKey(3);
    cGame::recordComboKey(3); // the same key pressed again within 1000 ms: a double press
    EXPECT_EQ(cGame::comboCount, 2);
    EXPECT_EQ(keys()[1], 3 << 8);
    cGame::recordComboKey(3); // the merge needs the last entry to be exactly the key
    EXPECT_EQ(cGame::comboCount, 3);
    EXPECT_EQ(keys()[2], 3);
    cGame::lastKeyPressTime = 9000; // 1000 ms ago: no longer a double press
    cGame::recordComboKey(3);
    EXPECT_EQ(cGame::comboCount, 4);
    // Not recording clears the buffer.
    cGame::comboRecording = 0;
    cGame::recordComboKey(5);
    EXPECT_EQ(cGame::comboCount, 0);
    EXPECT_EQ(TrickScoring::comboTimeout, 3000);
}

TEST_F(TrickScoringTest, EleventhKeyStartsAFreshBuffer)
{
    cGame::lastPressedKey = 0;
    for (int32_t k = 1; k <= 10; ++k)
        cGame::recordComboKey(k);
    EXPECT_EQ(cGame::comboCount, 10);
    cGame::recordComboKey(11);
    EXPECT_EQ(cGame::comboCount, 1);
    EXPECT_EQ(keys()[0], 11);
    EXPECT_EQ(keys()[1], 0);
}

TEST_F(TrickScoringTest, MatchComboLooksAtStartsZeroToNineMinusN)
{
    cGame::lastPressedKey = 0;
    for (int32_t k : { 1, 2, 4, 5 })
        cGame::recordComboKey(k);
    EXPECT_FALSE(cGame::matchCombo(intArray({ 5, 4 })));
    EXPECT_TRUE(cGame::matchCombo(intArray({ 4, 5 })));
    EXPECT_EQ(keys(), std::vector<int32_t>(10, 0)); // a match zeroes every entry
    EXPECT_EQ(cGame::comboCount, 4);                 // and leaves the count
    // A pattern in the last n entries of a full buffer is not found.
    cGame::clearComboKeys();
    for (int32_t k = 1; k <= 10; ++k)
        cGame::recordComboKey(k);
    EXPECT_FALSE(cGame::matchCombo(intArray({ 9, 10 })));
    EXPECT_TRUE(cGame::matchCombo(intArray({ 8, 9 })));
    EXPECT_FALSE(cGame::matchCombo(intArray({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 })));
}

TEST_F(TrickScoringTest, RepetitionPenalty)
{
    int32_t k = recordOf(85);
    ASSERT_GE(k, 0);
    struct Case {
        int32_t now, before, points, expected;
    } cases[] = {
        { 0, 0, 700, 700 }, { 1, 0, 700, 700 }, { 1, 1, 700, 560 }, { 2, 1, 700, 350 }, { 2, 2, 700, 210 },
        { 5, 5, 700, 210 }, { 3, 3, 0, 0 }, { 3, 3, -50, -50 },
    };
    for (const Case& c : cases) {
        GameTables::trickCountsA->set(k, c.now);
        GameTables::trickCountsB->set(k, c.before);
        EXPECT_EQ(cGame::applyRepeatPenalty(k, c.points), c.expected) << c.now << "+" << c.before;
    }
    EXPECT_EQ(cGame::applyRepeatPenalty(-1, 700), 700); // no record (rails and objects)
}

TEST_F(TrickScoringTest, ThreeTricksScoreTheirSumTimesThree)
{
    // Distinct tricks with records, each used once.
    cGame::awardTrick(85, 100);
    cGame::awardTrick(84, 200);
    cGame::awardTrick(79, 300);
    EXPECT_EQ(cGame::trickIndex, 2);
    EXPECT_EQ(TrickScoring::comboPoints, 600);
    cGame::updateTricks();
    EXPECT_EQ(Career::trickScore, 3 * 600);
    EXPECT_EQ(cGame::trickPoints, 600);
    EXPECT_FALSE(cGame::trickInProgress);
    EXPECT_EQ(TrickScoring::lastComboLength, 3);
    EXPECT_EQ(cGame::displayedScore, 0);
    // Spins and flips count into the statistics.
    EXPECT_EQ(cGame::raceStats->get(4), 3);
    EXPECT_EQ(cGame::raceStats->get(10), 3);
}

TEST_F(TrickScoringTest, SameTrickTwiceStaysOneEntry)
{
    cGame::awardTrick(84, 800);
    cGame::awardTrick(84, 800);
    cGame::awardTrick(84, 800);
    EXPECT_EQ(cGame::trickIndex, 0);
    IntArray* entry = static_cast<IntArray*>(static_cast<ObjectArray*>(GameTables::trickHistory)->get(0));
    EXPECT_EQ(entry->get(0), 84);
    EXPECT_EQ(entry->get(1), 3);
    // The spin's line shows its degrees: the name (text 84) and 3 x 180.
    EXPECT_EQ(line(0), "T84540");
}

TEST_F(TrickScoringTest, RepeatedTrickLineShowsTheCount)
{
    cGame::awardTrick(79, 100);
    cGame::awardTrick(79, 100);
    // The name, string constant 303 (the test pool holds "c303" there) and the count.
    EXPECT_EQ(line(0), "T79c3032");
}

TEST_F(TrickScoringTest, GrabWithoutARecordIsSafe)
{
    ASSERT_LT(recordOf(78), 0);
    cGame::awardTrick(78, 0);
    cGame::awardTrick(78, 0);
    cGame::scoreTrickWithRepeats(400);
    EXPECT_EQ(TrickScoring::trickBasePoints, 400);
    cGame::updateTricks();
    EXPECT_EQ(cGame::grabPointsTotal, 400);
    EXPECT_EQ(cGame::raceStats->get(5), 1);
}

TEST_F(TrickScoringTest, ThirtyOneEntriesStayInBounds)
{
    cEntity* p = cGame::player;
    p->trickPending = true;
    p->trickPhase = 2; // chained: every award opens a new entry
    for (int32_t i = 0; i < 31; ++i)
        cGame::awardTrick(79 + (i % 2), 10);
    EXPECT_EQ(cGame::trickIndex, 29);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    cGame::updateTricks();
    EXPECT_EQ(TrickScoring::lastComboLength, 30);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(TrickScoringTest, TrickLinesScrollFromTheFifth)
{
    cEntity* p = cGame::player;
    p->trickPending = true;
    p->trickPhase = -1;
    for (int32_t id : { 76, 77, 79, 80, 81 })
        cGame::awardTrick(id, 10);
    EXPECT_EQ(line(0), "T77");
    EXPECT_EQ(line(1), "T79");
    EXPECT_EQ(line(2), "T80");
    EXPECT_EQ(line(3), "T81");
}

TEST_F(TrickScoringTest, ResetCountsADroppedCombination)
{
    cGame::awardTrick(85, 100);
    cGame::resetTrickState();
    EXPECT_EQ(cGame::raceStats->get(12), 1);
    EXPECT_FALSE(cGame::trickInProgress);
    EXPECT_EQ(cGame::trickNamePalette, 1);
    cGame::resetTrickState();
    EXPECT_EQ(cGame::raceStats->get(12), 1);
}

TEST_F(TrickScoringTest, LandingRecords)
{
    cEntity* p = cGame::player;
    cGame::takeOffPosition = 4 * 256;
    cGame::takeOffMarker = -1;
    cGame::takeOffTime = 1000;
    cGame::raceTimeMs = 2500;
    p->segment = 6;
    p->subPosition = 10;
    Career::scoreCount = 0;
    Career::scoreValueSum = 0;
    Career::scoreTimeSum = 0;
    cGame::landingScore = 0;
    cGame::trickAnimSeen = 1;
    cGame::trickAnimEnd = 100;
    cGame::frameCount = 110;
    p->scoreLanding();
    EXPECT_EQ(Career::scoreCount, 1);
    EXPECT_EQ(Career::scoreValueSum, 2 * 256 + 10);
    EXPECT_EQ(Career::scoreTimeSum, 1500);
    EXPECT_EQ(cGame::landingScore, 1000);
    EXPECT_EQ(cGame::trickAnimEnd, -1);
    // A fall costs 1000 whatever the tricks were.
    p->fallen = true;
    cGame::trickAnimSeen = 1;
    p->scoreLanding();
    EXPECT_EQ(cGame::landingScore, 0);
    EXPECT_EQ(cGame::lastLandingBonus, -1000);
    EXPECT_FALSE(cGame::trickAnimSeen);
}

TEST_F(TrickScoringTest, LandingBonusTable)
{
    struct Case {
        int32_t frames, bonus;
    } cases[] = { { 0, 0 }, { 1, -200 }, { 4, -200 }, { 5, 1000 }, { 14, 1000 }, { 15, 0 }, { 16, 500 }, { 300, 500 } };
    for (const Case& c : cases)
        EXPECT_EQ(cGame::landingBonusFor(c.frames), c.bonus) << c.frames;
}
