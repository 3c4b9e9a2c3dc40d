// Tricks and scoring: the key-combination buffer, the repetition penalty, combinations and their
// end, the trick lines, the landing records.

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/GameState.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/data/TrackTables.h"
#include "game/machine/RaceStates.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceView.h"
#include "game/data/LoadStatics.h"
#include "game/sprites/ASpriteInstance.h"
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
        TrickScoring::comboRecording = 1;
        TrickScoring::clearComboKeys();
        TrickScoring::resetTrickState();
        Career::score = 0;
        TrickScoring::grabPointsTotal = 0;
        for (int32_t i = 0; i < GameTables::trickUses->count(); ++i) {
            GameTables::trickUses->set(i, 0);
            GameTables::trickUsesBefore->set(i, 0);
        }
    }
    std::vector<int32_t> keys()
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < 10; ++i)
            out.push_back(GameTables::comboKeys->get(i));
        return out;
    }
    static int32_t recordOf(int32_t id) { return TrickScoring::trickRecordOf(id); }
    static std::string line(int32_t i)
    {
        String* s = static_cast<String*>(static_cast<ObjectArray*>(TrickScoring::trickNames)->get(i));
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
    KeyInput::lastPressedKey = 3;
    LifecycleStatics::frameTime = 10000;
    KeyInput::lastKeyPressTime = 9500;
    TrickScoring::recordComboKey(4);
    TrickScoring::recordComboKey(3);
    TrickScoring::recordComboKey(3); // the same key pressed again within 1000 ms: a double press
    EXPECT_EQ(TrickScoring::comboCount, 2);
    EXPECT_EQ(keys()[1], 3 << 8);
    TrickScoring::recordComboKey(3); // the merge needs the last entry to be exactly the key
    EXPECT_EQ(TrickScoring::comboCount, 3);
    EXPECT_EQ(keys()[2], 3);
    KeyInput::lastKeyPressTime = 9000; // 1000 ms ago: no longer a double press
    TrickScoring::recordComboKey(3);
    EXPECT_EQ(TrickScoring::comboCount, 4);
    // Not recording clears the buffer.
    TrickScoring::comboRecording = 0;
    TrickScoring::recordComboKey(5);
    EXPECT_EQ(TrickScoring::comboCount, 0);
    EXPECT_EQ(TrickScoring::comboTimeout, 3000);
}

TEST_F(TrickScoringTest, EleventhKeyStartsAFreshBuffer)
{
    KeyInput::lastPressedKey = 0;
    for (int32_t k = 1; k <= 10; ++k)
        TrickScoring::recordComboKey(k);
    EXPECT_EQ(TrickScoring::comboCount, 10);
    TrickScoring::recordComboKey(11);
    EXPECT_EQ(TrickScoring::comboCount, 1);
    EXPECT_EQ(keys()[0], 11);
    EXPECT_EQ(keys()[1], 0);
}

TEST_F(TrickScoringTest, MatchComboLooksAtStartsZeroToNineMinusN)
{
    KeyInput::lastPressedKey = 0;
    for (int32_t k : { 1, 2, 4, 5 })
        TrickScoring::recordComboKey(k);
    EXPECT_FALSE(TrickScoring::matchCombo(intArray({ 5, 4 })));
    EXPECT_TRUE(TrickScoring::matchCombo(intArray({ 4, 5 })));
    EXPECT_EQ(keys(), std::vector<int32_t>(10, 0)); // a match zeroes every entry
    EXPECT_EQ(TrickScoring::comboCount, 4);                 // and leaves the count
    // A pattern in the last n entries of a full buffer is not found.
    TrickScoring::clearComboKeys();
    for (int32_t k = 1; k <= 10; ++k)
        TrickScoring::recordComboKey(k);
    EXPECT_FALSE(TrickScoring::matchCombo(intArray({ 9, 10 })));
    EXPECT_TRUE(TrickScoring::matchCombo(intArray({ 8, 9 })));
    EXPECT_FALSE(TrickScoring::matchCombo(intArray({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 })));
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
        GameTables::trickUses->set(k, c.now);
        GameTables::trickUsesBefore->set(k, c.before);
        EXPECT_EQ(TrickScoring::applyRepeatPenalty(k, c.points), c.expected) << c.now << "+" << c.before;
    }
    EXPECT_EQ(TrickScoring::applyRepeatPenalty(-1, 700), 700); // no record (rails and objects)
}

TEST_F(TrickScoringTest, ThreeTricksScoreTheirSumTimesThree)
{
    // Distinct tricks with records, each used once.
    TrickScoring::awardTrick(85, 100);
    TrickScoring::awardTrick(84, 200);
    TrickScoring::awardTrick(79, 300);
    EXPECT_EQ(TrickScoring::trickIndex, 2);
    EXPECT_EQ(TrickScoring::comboPoints, 600);
    TrickScoring::updateTricks();
    EXPECT_EQ(Career::score, 3 * 600);
    EXPECT_EQ(TrickScoring::trickPoints, 600);
    EXPECT_FALSE(TrickScoring::trickInProgress);
    EXPECT_EQ(TrickScoring::lastComboLength, 3);
    EXPECT_EQ(TrickScoring::displayedScore, 0);
    // Spins and grabs count into the statistics: each landed once, 180 degrees apiece.
    EXPECT_EQ(Career::raceStats->get(4), 3 * 180);
    EXPECT_EQ(Career::raceStats->get(10), 3);
}

TEST_F(TrickScoringTest, StyleTricksCountTheirTurnInDegrees)
{
    // The style statistic adds 180 degrees for every repeat of a spin, grab or stall, the same
    // figure a spin's line shows; other tricks leave it alone.
    struct Case {
        int32_t id, repeats, degrees;
    } cases[] = {
        { 79, 1, 180 }, { 80, 2, 360 }, { 82, 1, 180 }, { 83, 3, 540 }, { 84, 2, 360 }, { 85, 1, 180 },
        { 86, 4, 720 }, { 89, 1, 180 }, { 90, 2, 360 }, { 76, 2, 0 }, { 77, 1, 0 }, { 78, 1, 0 },
        { 81, 3, 0 }, { 87, 1, 0 }, { 88, 2, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Career::raceStats->set(4, 0);
        for (int32_t r = 0; r < c.repeats; ++r)
            TrickScoring::awardTrick(c.id, 100);
        if (c.id >= 82 && c.id <= 86) {
            EXPECT_EQ(line(0), "T" + std::to_string(c.id) + std::to_string(c.degrees));
        }
        TrickScoring::updateTricks();
        EXPECT_EQ(Career::raceStats->get(4), c.degrees);
    }
}

TEST_F(TrickScoringTest, SameTrickTwiceStaysOneEntry)
{
    TrickScoring::awardTrick(84, 800);
    TrickScoring::awardTrick(84, 800);
    TrickScoring::awardTrick(84, 800);
    EXPECT_EQ(TrickScoring::trickIndex, 0);
    IntArray* entry = static_cast<IntArray*>(static_cast<ObjectArray*>(GameTables::comboTricks)->get(0));
    EXPECT_EQ(entry->get(0), 84);
    EXPECT_EQ(entry->get(1), 3);
    // The spin's line shows its degrees: the name (text 84) and 3 x 180.
    EXPECT_EQ(line(0), "T84540");
}

TEST_F(TrickScoringTest, RepeatedTrickLineShowsTheCount)
{
    TrickScoring::awardTrick(79, 100);
    TrickScoring::awardTrick(79, 100);
    // The name, string constant 303 (the test pool holds "c303" there) and the count.
    EXPECT_EQ(line(0), "T79c3032");
}

TEST_F(TrickScoringTest, GrabWithoutARecordIsSafe)
{
    ASSERT_LT(recordOf(78), 0);
    TrickScoring::awardTrick(78, 0);
    TrickScoring::awardTrick(78, 0);
    TrickScoring::scoreTrickWithRepeats(400);
    EXPECT_EQ(TrickScoring::trickBasePoints, 400);
    TrickScoring::updateTricks();
    EXPECT_EQ(TrickScoring::grabPointsTotal, 400);
    EXPECT_EQ(Career::raceStats->get(5), 1);
}

TEST_F(TrickScoringTest, EveryFinishedCombinationMovesTheScoreBurst)
{
    // The score burst (sprite 21, animations 0 and 1) half-way through an earlier burst.
    ASpriteInstance* burst = ASpriteInstance::create();
    burst->sprite = animSprite({ 2, 2 }, 2);
    LoadStatics::anim21 = burst;
    RaceView::hudBanner = nullptr;
    RaceView::hudBannerText = nullptr;
    struct Case {
        const char* name;
        int32_t points;
        int32_t anim;
    };
    for (const Case& c : { Case { "no points keep the animation", 0, 1 }, Case { "points start animation 0", 300, 0 } }) {
        SCOPED_TRACE(c.name);
        burst->setAnim(1);
        burst->time = 150;
        burst->x = -1;
        burst->y = -1;
        TrickScoring::awardTrick(78, 0);
        TrickScoring::scoreTrickWithRepeats(c.points);
        TrickScoring::updateTricks();
        EXPECT_EQ(TrickScoring::trickPoints, c.points);
        EXPECT_EQ(burst->time, 0);
        EXPECT_GE(burst->x, 100);
        EXPECT_LE(burst->x, 540);
        EXPECT_GE(burst->y, 110);
        EXPECT_LE(burst->y, 240);
        EXPECT_EQ(burst->anim, c.anim);
        EXPECT_EQ(RaceView::hudBanner.get(), burst) << "with no banner showing the burst is the banner";
        RaceView::hudBanner = nullptr;
    }
    LoadStatics::anim21 = nullptr;
}

TEST_F(TrickScoringTest, ThirtyOneEntriesStayInBounds)
{
    cEntity* p = RaceStatics::player;
    p->trickPending = true;
    p->trickPhase = 2; // chained: every award opens a new entry
    for (int32_t i = 0; i < 31; ++i)
        TrickScoring::awardTrick(79 + (i % 2), 10);
    EXPECT_EQ(TrickScoring::trickIndex, 29);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    TrickScoring::updateTricks();
    EXPECT_EQ(TrickScoring::lastComboLength, 30);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(TrickScoringTest, TrickLinesScrollFromTheFifth)
{
    cEntity* p = RaceStatics::player;
    p->trickPending = true;
    p->trickPhase = -1;
    for (int32_t id : { 76, 77, 79, 80, 81 })
        TrickScoring::awardTrick(id, 10);
    EXPECT_EQ(line(0), "T77");
    EXPECT_EQ(line(1), "T79");
    EXPECT_EQ(line(2), "T80");
    EXPECT_EQ(line(3), "T81");
}

TEST_F(TrickScoringTest, ResetCountsADroppedCombination)
{
    TrickScoring::awardTrick(85, 100);
    TrickScoring::resetTrickState();
    EXPECT_EQ(Career::raceStats->get(12), 1);
    EXPECT_FALSE(TrickScoring::trickInProgress);
    EXPECT_EQ(TrickScoring::trickNamePalette, 1);
    TrickScoring::resetTrickState();
    EXPECT_EQ(Career::raceStats->get(12), 1);
}

TEST_F(TrickScoringTest, LandingRecords)
{
    cEntity* p = RaceStatics::player;
    RaceStatics::takeOffPosition = 4 * 256;
    RaceStatics::takeOffMarker = -1;
    RaceStatics::takeOffTime = 1000;
    RaceTiming::raceTimeMs = 2500;
    p->segment = 6;
    p->subPosition = 10;
    Career::jumpCount = 0;
    Career::totalJumpLength = 0;
    Career::totalAirTime = 0;
    TrickScoring::landingScore = 0;
    TrickScoring::trickAnimSeen = 1;
    TrickScoring::trickAnimEnd = 100;
    GameState::frameCount = 110;
    p->scoreLanding();
    EXPECT_EQ(Career::jumpCount, 1);
    EXPECT_EQ(Career::totalJumpLength, 2 * 256 + 10);
    EXPECT_EQ(Career::totalAirTime, 1500);
    EXPECT_EQ(TrickScoring::landingScore, 1000);
    EXPECT_EQ(TrickScoring::trickAnimEnd, -1);
    // A fall costs 1000 whatever the tricks were.
    p->fallen = true;
    TrickScoring::trickAnimSeen = 1;
    p->scoreLanding();
    EXPECT_EQ(TrickScoring::landingScore, 0);
    EXPECT_EQ(TrickScoring::lastLandingBonus, -1000);
    EXPECT_FALSE(TrickScoring::trickAnimSeen);
}

TEST_F(TrickScoringTest, OnlyALandingAfterATakeOffIsAJump)
{
    // A jump from segment 4 landed on segment 6; a second jump from segment 10 that ends in a
    // fall; then a rail met at snow level further on, which also lands the rider. Only the first
    // is a jump: the fall counts as none, and the rail has no take-off of its own and must not be
    // measured from an old one.
    cEntity* p = RaceStatics::player;
    Career::jumpCount = 0;
    Career::totalJumpLength = 0;
    Career::totalAirTime = 0;
    struct Step {
        const char* what;
        int32_t takeOffSegment; // -1: no take-off before the landing
        int32_t landingSegment;
        bool fallen;
    };
    const Step steps[] = {
        { "a jump", 4, 6, false },
        { "a jump that ends in a fall", 10, 12, true },
        { "a rail met at snow level", -1, 30, false },
    };
    int64_t clock = 1000;
    for (const Step& step : steps) {
        p->fallen = false;
        if (step.takeOffSegment >= 0) {
            RaceTiming::raceTimeMs = clock;
            p->segment = step.takeOffSegment;
            p->subPosition = 0;
            p->recordTakeOff();
        }
        clock += 1500;
        RaceTiming::raceTimeMs = clock;
        p->segment = step.landingSegment;
        p->fallen = step.fallen;
        p->scoreLanding();
        clock += 9000;
        EXPECT_EQ(Career::jumpCount, 1) << step.what;
        EXPECT_EQ(Career::totalJumpLength, 2 * 256) << step.what;
        EXPECT_EQ(Career::totalAirTime, 1500) << step.what;
    }

    // The next take-off is measured from where it happens.
    p->fallen = false;
    RaceTiming::raceTimeMs = 30000;
    p->segment = 50;
    p->recordTakeOff();
    RaceTiming::raceTimeMs = 31200;
    p->segment = 51;
    p->scoreLanding();
    EXPECT_EQ(Career::jumpCount, 2);
    EXPECT_EQ(Career::totalJumpLength, 2 * 256 + 256);
    EXPECT_EQ(Career::totalAirTime, 1500 + 1200);
}

TEST_F(TrickScoringTest, LandingBonusTable)
{
    struct Case {
        int32_t frames, bonus;
    } cases[] = { { 0, 0 }, { 1, -200 }, { 4, -200 }, { 5, 1000 }, { 14, 1000 }, { 15, 0 }, { 16, 500 }, { 300, 500 } };
    for (const Case& c : cases)
        EXPECT_EQ(TrickScoring::landingBonusFor(c.frames), c.bonus) << c.frames;
}
