// Air tricks from recorded key combinations, their phases, and the spray and balance refill at
// the end of the player step.

#include "game/race/TrickScoring.h"
#include "tests/game/race/RaceFixture.h"

#include <deque>

using race_test::kFrame;

class AirTricksTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        track() = race_test::TrackBuilder(96, 0, 400);
        buildTrack();
        // A stand-in combination buffer: a pattern matches the newest keys and empties it.
        RaceLinks::hooks().matchCombo = [this](IntArray* pattern) {
            int32_t n = pattern->count();
            if (n == 0 || static_cast<int32_t>(combo.size()) < n)
                return false;
            for (int32_t i = 0; i < n; ++i) {
                if (combo[combo.size() - static_cast<size_t>(n) + static_cast<size_t>(i)] != pattern->get(i))
                    return false;
            }
            combo.clear();
            return true;
        };
        RaceLinks::hooks().accumulateTrickAxes = [](int32_t, bool) {};
        RaceLinks::hooks().atAnimNearEnd = [](cEntity*) { return false; };
        RaceLinks::hooks().setAnim = [](cEntity* e, int32_t a) { e->anim = a; e->animDone = false; };
        TrickScoring::comboTimeout = 100000;
    }

    cEntity* airborneRider()
    {
        cEntity* p = makePlayer(10);
        p->speed = 20000;
        p->airborne = true;
        p->height = 200;
        p->verticalSpeed = 4096;
        p->trickPhase = -1; // as every ground step leaves it
        return p;
    }

    std::deque<int32_t> combo;
};

TEST_F(AirTricksTest, ComboInputStartsTheTrick)
{
    cEntity* p = airborneRider();
    combo = { 4, 5 };
    clearKeys();
    p->airControl(kFrame);
    EXPECT_TRUE(p->trickPending);
    EXPECT_EQ(p->trickId, 0);
    EXPECT_EQ(p->trickPhase, 0);
    EXPECT_TRUE(p->facingNext); // trick 0 turns the rider around
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_EQ(awards[0], (std::pair<int32_t, int32_t> { 85, 700 }));
    // Facing left, the same keys are trick 2's pattern.
    cEntity* q = airborneRider();
    q->facingLeft = true;
    combo = { 4, 5 };
    q->airControl(kFrame);
    EXPECT_EQ(q->trickId, 2);
}

TEST_F(AirTricksTest, NoTrickAtOrBelowHeightOne)
{
    cEntity* p = airborneRider();
    p->height = 1;
    combo = { 4, 5 };
    p->airControl(kFrame);
    EXPECT_FALSE(p->trickPending);
    EXPECT_TRUE(awards.empty());
}

TEST_F(AirTricksTest, DisagreeingAxesStartNothing)
{
    RaceLinks::hooks().trickAxesAgree = [](int32_t, bool) { return false; };
    cEntity* p = airborneRider();
    combo = { 4, 5 };
    p->airControl(kFrame);
    EXPECT_FALSE(p->trickPending);
    EXPECT_TRUE(combo.empty()); // consumed all the same
}

TEST_F(AirTricksTest, StartPhaseRepeatsWhileTheHoldKeyIsHeldAndEndsOnRelease)
{
    cEntity* p = airborneRider();
    combo = { 4, 5 };
    p->airControl(kFrame);
    ASSERT_EQ(p->trickPhase, 0);
    // The start animation has ended; the hold key (5, the pattern's last) is held: repeat.
    p->animDone = true;
    key(5, 3);
    p->airControl(kFrame);
    EXPECT_EQ(p->trickRepeat, 1);
    EXPECT_EQ(p->anim, 46);
    EXPECT_EQ(awards.size(), 2u);
    // Released: the trick ends and the rider faces the other way.
    p->animDone = true;
    key(5, 0);
    p->airControl(kFrame);
    EXPECT_EQ(p->trickPhase, -1);
    EXPECT_TRUE(p->facingLeft);
}

TEST_F(AirTricksTest, HoldTrickScoresAndSwitches)
{
    cEntity* p = airborneRider();
    combo = { 1280 };
    p->airControl(kFrame);
    ASSERT_EQ(p->trickId, 12);
    EXPECT_EQ(p->trickPhase, 0);
    // Its start animation finished short of the near end: the hold phase.
    p->animDone = true;
    p->airControl(kFrame);
    EXPECT_EQ(p->trickPhase, 1);
    key(5, 4);
    p->airControl(kFrame);
    EXPECT_EQ(p->trickTime, kFrame);
    EXPECT_GE(calls["scoreTrickWithRepeats"], 1);
    // A recorded key 10 switches to trick 4.
    combo = { 10 };
    p->airControl(kFrame);
    EXPECT_EQ(p->trickId, 4);
    EXPECT_EQ(p->trickPhase, 0);
    EXPECT_EQ(awards.back(), (std::pair<int32_t, int32_t> { 84, 800 }));
}

TEST_F(AirTricksTest, AirSteeringIsAQuarterAndLeftWins)
{
    cEntity* p = airborneRider();
    key(3, 1);
    key(4, 1);
    EXPECT_EQ(p->airControl(kFrame), -1000);
    clearKeys();
    key(8, 1);
    EXPECT_EQ(p->airControl(kFrame), 1000);
}

TEST_F(AirTricksTest, SprayCounts)
{
    struct Case {
        const char* name;
        std::function<void(cEntity*)> setUp;
        size_t particles;
        bool big;
    };
    const Case cases[] = {
        { "lean 1 on the ground", [](cEntity* e) { e->lean = 1; }, 0, false },
        { "lean 3 on the ground", [](cEntity* e) { e->lean = 3; }, 60, false },
        { "take-off 13.0", [](cEntity* e) { e->airborne = true; e->height = 60; e->verticalSpeed = 13 * 4096; }, 4, true },
        { "long take-off 13.0", [](cEntity* e) { e->airborne = true; e->height = 60; e->verticalSpeed = 13 * 4096; RaceStatics::sprayLong = true; }, 5, true },
        { "off a rail", [](cEntity* e) { e->airborne = true; e->height = 60; e->verticalSpeed = 13 * 4096; RaceStatics::sprayJump = true; }, 0, false },
        { "landing at -10.0", [](cEntity* e) { e->landed = true; e->landingSpeed = -10 * 4096; }, 1, false },
        { "landing after a high jump", [](cEntity* e) { e->landed = true; e->landingSpeed = -20 * 4096; e->lastJumpPeak = 400; }, 3, true },
    };
    for (const Case& c : cases) {
        cEntity* p = makePlayer(10);
        RaceStatics::sprayDone = false;
        RaceStatics::sprayLong = false;
        RaceStatics::sprayJump = false;
        sprays.clear();
        c.setUp(p);
        p->throwSpray(kFrame);
        EXPECT_EQ(sprays.size(), c.particles) << c.name;
        if (!sprays.empty()) {
            EXPECT_EQ(sprays[0], c.big) << c.name;
        }
    }
}

TEST_F(AirTricksTest, SprayDrawsAreRepeatable)
{
    std::vector<std::vector<int32_t>> runs;
    for (int32_t run = 0; run < 2; ++run) {
        CoreMaths::random = java_util_Random::create(42);
        std::vector<int32_t> values;
        RaceLinks::hooks().spawnSpray = [&](int32_t x, int32_t y, int32_t a, int32_t b, bool) {
            values.insert(values.end(), { x, y, a, b });
        };
        cEntity* p = makePlayer(10);
        p->lean = -3;
        p->height = 10;
        p->throwSpray(kFrame);
        runs.push_back(values);
    }
    EXPECT_EQ(runs[0].size(), 240u);
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(AirTricksTest, BalanceRefillsATenthPerSecond)
{
    cEntity* p = makePlayer(10);
    p->balanceMax = 200;
    p->balance = 0;
    for (int32_t i = 0; i < 20; ++i)
        p->throwSpray(kFrame);
    // 200 x 204 / 40960 = 0 per frame: the small integer step rounds it away.
    EXPECT_EQ(p->balance, 0);
    p->balanceMax = 40960;
    p->balance = 0;
    p->throwSpray(4096);
    EXPECT_EQ(p->balance, 4096);
}
