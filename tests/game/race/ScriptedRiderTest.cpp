// A scripted ride over a feature track: cruise, steer, charge and jump, ride up a ramp and fly,
// drop onto a long rail and lose the balance, fall and get up. The per-frame trace is hashed;
// the same hash in every build (optimised, unoptimised, sanitised) shows the ride does not
// depend on the compiler.

#include "game/frontend/OptionsScreen.h"
#include "game/base/GameState.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "game/base/GameTables.h"
#include "tests/game/race/RaceFixture.h"

using race_test::kFrame;
using race_test::kmh;

namespace {

// Game keys held over a span of frames.
struct Hold {
    int32_t key;
    int32_t from;
    int32_t to; // last frame held; released the frame after
};

const Hold kScript[] = {
    { 4, 20, 34 },   // steer right
    { 3, 40, 60 },   // steer left
    { 5, 70, 80 },   // charge and jump
    { 1, 150, 152 }, // arm a jump with up
    { 5, 153, 153 },
    { 3, 230, 232 },
    { 2, 260, 270 }, // brake
};

uint64_t fnv(uint64_t h, int64_t v)
{
    for (int32_t i = 0; i < 8; ++i) {
        h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xFF;
        h *= 1099511628211ull;
    }
    return h;
}

}

class ScriptedRiderTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        track() = race_test::TrackBuilder(96, 22, 400);
        track().ramp(30, -200, 200, 0, 40);
        for (int32_t s = 32; s <= 44; ++s)
            track().rail(s, -30, 30, 60);
        track().segment(12).curve = 40;
        track().segment(13).curve = 40;
        buildTrack();
    }

    // The key states of frame f under the script.
    void applyScript(int32_t f)
    {
        clearKeys();
        for (const Hold& h : kScript) {
            if (f >= h.from && f <= h.to)
                key(h.key, f - h.from + 1);
            else if (f == h.to + 1)
                key(h.key, -(h.to - h.from + 1));
        }
    }
};

TEST_F(ScriptedRiderTest, RideTraceIsTheSameInEveryBuild)
{
    cEntity* p = makePlayer(2, 0, 1);
    RaceStatics::boostMeter = 4096 * 5;
    // The option that lets the carving angle return to straight when no key is held.
    GameTables::optionFlag3 = true;
    uint64_t h = 1469598103934665603ull;
    bool jumped = false;
    bool grinded = false;
    bool fell = false;
    bool landingAnim = false;
    for (int32_t f = 0; f < 400; ++f) {
        applyScript(f);
        p->updatePlayer(kFrame);
        p->physicsStep(kFrame);
        if (GameState::gameState == GameState::kStateRespawn) {
            // The restart phase of the state machine lets the rider go on.
            GameState::gameState = GameState::kStateRace;
        }
        jumped = jumped || p->airborne;
        grinded = grinded || p->grinding;
        fell = fell || p->fallen;
        landingAnim = landingAnim || p->chosenAnim == 13;
        for (int64_t v : { int64_t(p->lap), int64_t(p->segment), int64_t(p->subPosition), int64_t(p->lateral), int64_t(p->height),
                 int64_t(p->speed), int64_t(p->targetSpeed), int64_t(p->turnAngle), int64_t(p->lean), int64_t(p->gear),
                 int64_t(p->verticalSpeed), int64_t(p->state), int64_t(p->chosenAnim), int64_t(RaceStatics::balanceAngle.get()) })
            h = fnv(h, v);
    }
    EXPECT_TRUE(jumped);
    EXPECT_TRUE(grinded);
    EXPECT_TRUE(fell);
    EXPECT_TRUE(landingAnim) << "the high jump lands with the landing animation";
    EXPECT_EQ(h, 0x7f63b5a7da7bc935ull) << std::hex << h;
}
