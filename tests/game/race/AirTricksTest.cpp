// Air tricks from recorded key combinations, their phases, and the spray and balance refill at
// the end of the player step.

#include "game/base/GameTables.h"
#include "game/base/CoreMaths.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "game/race/TrickScoring.h"
#include "game/render/Particles.h"
#include "game/render/SceneLayerStatics.h"
#include "game/race/Spray.h"
#include "tests/game/race/RaceFixture.h"

#include <initializer_list>

using race_test::kFrame;

class AirTricksTest : public RaceTest {
protected:
    static constexpr int64_t kEffectsSeed = 7;

    void SetUp() override
    {
        RaceTest::SetUp();
        track() = race_test::TrackBuilder(96, 0, 400);
        buildTrack();
        TrickScoring::comboRecording = 1;
        TrickScoring::comboTimeout = 100000;
        CoreMaths::effectsRandom = java_util_Random::create(kEffectsSeed);
        Spray::initSprayArrays();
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

    // The combination buffer holding these keys, oldest first.
    static void setCombo(std::initializer_list<int32_t> keys)
    {
        IntArray* buffer = GameTables::comboKeys;
        for (int32_t i = 0; i < buffer->count(); ++i)
            buffer->set(i, 0);
        int32_t n = 0;
        for (int32_t k : keys)
            buffer->set(n++, k);
        TrickScoring::comboCount = n;
    }
    static bool comboEmpty()
    {
        IntArray* buffer = GameTables::comboKeys;
        for (int32_t i = 0; i < buffer->count(); ++i) {
            if (buffer->get(i) != 0)
                return false;
        }
        return true;
    }


    // The particles thrown since the effects generator was seeded: each draws its life and its
    // speed from it.
    static int32_t sprayParticles()
    {
        int32_t next = CoreMaths::effectsRandom->nextInt();
        java_util_Random* reference = java_util_Random::create(kEffectsSeed);
        for (int32_t draws = 0; draws < 4000; ++draws) {
            if (reference->nextInt() == next)
                return draws / 2;
        }
        return -1;
    }
    // The life of particle n (counted from 0) of a throw, big or small, as the effects
    // generator gives it.
    static int32_t particleLife(int32_t n, bool big)
    {
        java_util_Random* reference = java_util_Random::create(kEffectsSeed);
        for (int32_t draws = 0; draws < 2 * n; ++draws)
            reference->nextInt();
        int64_t r = reference->nextInt();
        r = r < 0 ? -r : r;
        int32_t life = big ? 4 + static_cast<int32_t>(r % 7) : 4 + static_cast<int32_t>(r % 3);
        return big && RaceStatics::sprayLong ? life + 2 : life;
    }
};

TEST_F(AirTricksTest, ComboInputStartsTheTrick)
{
    cEntity* p = airborneRider();
    setCombo({ 4, 5 });
    clearKeys();
    p->airControl(kFrame);
    EXPECT_TRUE(p->trickPending);
    EXPECT_EQ(p->trickId, 0);
    EXPECT_EQ(p->trickPhase, 0);
    EXPECT_TRUE(p->facingNext); // trick 0 turns the rider around
    EXPECT_TRUE(comboEmpty());
    // Trick 0 is scored as trick 85 for 700 points: a combination begins with it.
    EXPECT_EQ(TrickScoring::trickInProgress, 1);
    EXPECT_EQ(TrickScoring::trickIndex, 0);
    EXPECT_EQ(comboEntry(0), (std::pair<int32_t, int32_t> { 85, 1 }));
    EXPECT_EQ(entryPoints(0), 700);
    // Facing left, the same keys are trick 2's pattern.
    cEntity* q = airborneRider();
    q->facingLeft = true;
    setCombo({ 4, 5 });
    q->airControl(kFrame);
    EXPECT_EQ(q->trickId, 2);
}

TEST_F(AirTricksTest, NoTrickAtOrBelowHeightOne)
{
    cEntity* p = airborneRider();
    p->height = 1;
    setCombo({ 4, 5 });
    p->airControl(kFrame);
    EXPECT_FALSE(p->trickPending);
    EXPECT_EQ(TrickScoring::trickInProgress, 0);
    EXPECT_EQ(TrickScoring::comboCount, 2); // the keys stay for a later match
}

TEST_F(AirTricksTest, DisagreeingAxesStartNothing)
{
    // The combination so far went the other way on the second axis than trick 0 does.
    TrickScoring::trickAxis2 = -1;
    cEntity* p = airborneRider();
    setCombo({ 4, 5 });
    p->airControl(kFrame);
    EXPECT_FALSE(p->trickPending);
    EXPECT_EQ(TrickScoring::trickInProgress, 0);
    EXPECT_TRUE(comboEmpty()); // consumed all the same
}

TEST_F(AirTricksTest, StartPhaseRepeatsWhileTheHoldKeyIsHeldAndEndsOnRelease)
{
    cEntity* p = airborneRider();
    setCombo({ 4, 5 });
    p->airControl(kFrame);
    ASSERT_EQ(p->trickPhase, 0);
    // The start animation has ended; the hold key (5, the pattern's last) is held: repeat.
    p->animDone = true;
    key(5, 3);
    p->airControl(kFrame);
    EXPECT_EQ(p->trickRepeat, 1);
    EXPECT_EQ(p->anim, 46);
    // Awarded again: the same entry counts it twice and holds both awards' points.
    EXPECT_EQ(TrickScoring::trickIndex, 0);
    EXPECT_EQ(comboEntry(0), (std::pair<int32_t, int32_t> { 85, 2 }));
    EXPECT_EQ(entryPoints(0), 2 * 700);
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
    setCombo({ 1280 });
    p->airControl(kFrame);
    ASSERT_EQ(p->trickId, 12);
    EXPECT_EQ(p->trickPhase, 0);
    EXPECT_EQ(comboEntry(0), (std::pair<int32_t, int32_t> { 77, 1 }));
    // Its start animation finished short of the near end: the hold phase.
    p->animDone = true;
    p->airControl(kFrame);
    EXPECT_EQ(p->trickPhase, 1);
    key(5, 4);
    p->airControl(kFrame);
    EXPECT_EQ(p->trickTime, kFrame);
    // Held for one frame: 300 points a second, 204 x 300 >> 12.
    constexpr int32_t kHeldPoints = (kFrame * 300) >> 12;
    EXPECT_EQ(TrickScoring::trickBasePoints, kHeldPoints);
    // A recorded key 10 switches to trick 4, scored as trick 84 for 800 points on top of the
    // held points.
    setCombo({ 10 });
    p->airControl(kFrame);
    EXPECT_EQ(p->trickId, 4);
    EXPECT_EQ(p->trickPhase, 0);
    EXPECT_EQ(TrickScoring::trickIndex, 1);
    EXPECT_EQ(comboEntry(1), (std::pair<int32_t, int32_t> { 84, 1 }));
    EXPECT_EQ(entryPoints(1), kHeldPoints + 800);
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
        int32_t particles;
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
        CoreMaths::effectsRandom = java_util_Random::create(kEffectsSeed);
        Spray::initSprayArrays();
        c.setUp(p);
        p->throwSpray(kFrame);
        // The puff shows the last particle thrown, with the life of its size.
        EXPECT_EQ(Spray::sprayActive->get(0) != 0, c.particles > 0) << c.name;
        if (c.particles > 0) {
            EXPECT_EQ(Spray::sprayLife->get(0), particleLife(c.particles - 1, c.big)) << c.name;
        }
        EXPECT_EQ(sprayParticles(), c.particles) << c.name;
    }
}

TEST_F(AirTricksTest, SprayDrawsAreRepeatable)
{
    // The particles' positions and drift come from the simulation's generator, their life and
    // speed from the effects generator: the same seeds throw the same spray.
    std::vector<std::vector<int32_t>> runs;
    for (int32_t run = 0; run < 2; ++run) {
        CoreMaths::random = java_util_Random::create(42);
        CoreMaths::effectsRandom = java_util_Random::create(kEffectsSeed);
        Spray::initSprayArrays();
        cEntity* p = makePlayer(10);
        p->lean = -3;
        p->height = 10;
        p->throwSpray(kFrame);
        runs.push_back({ Spray::sprayX->get(0), Spray::sprayY->get(0), Spray::sprayA->get(0),
                         Spray::sprayB->get(0), Spray::sprayLife->get(0), Spray::spraySpeed->get(0),
                         CoreMaths::random->nextInt(), sprayParticles() });
    }
    EXPECT_EQ(runs[0].back(), 60);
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
