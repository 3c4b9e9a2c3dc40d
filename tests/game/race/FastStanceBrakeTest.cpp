// Braking in the fast stance, ridden through the player step on level ground: the brake pull
// grows every frame, the target speed falls by it below the stance's own speed, the rider
// slows, and the stance is left once the speed is down to its exit speed.

#include "game/base/CoreMaths.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceStatics.h"
#include "game/race/RidingModes.h"
#include "game/race/cEntity.h"
#include "tests/game/race/RaceFixture.h"

using race_test::kFrame;
using race_test::kmh;

class FastStanceBrakeTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        RaceStatics::initRaceStatics();
        track() = race_test::TrackBuilder(96, 0, 400);
        buildTrack();
    }

    void frameWith(cEntity* p, std::initializer_list<std::pair<int32_t, int32_t>> keys)
    {
        clearKeys();
        for (auto [k, state] : keys)
            key(k, state);
        p->updatePlayer(kFrame);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
    }
};

TEST_F(FastStanceBrakeTest, BrakingInTheFastStancePullsTheTargetDownUntilTheStanceIsLeft)
{
    cEntity* p = makePlayer(10);
    p->speed = kmh(70);
    p->targetSpeed = p->speed;
    // Tucking (the up key, 1) at 70 km/h, above the entry at 40 + 22 km/h: the fast stance.
    frameWith(p, { { 1, 1 } });
    ASSERT_EQ(RaceStatics::ridingMode, 1);
    // The keys let go: cruising, which clears the tuck boost; the stance stays.
    frameWith(p, {});
    ASSERT_EQ(RaceStatics::ridingMode, 1);
    ASSERT_EQ(RidingModes::tuckBoost, 0);

    // The stance's own speed riding straight: 40 + 26 km/h. On level ground the brake pull grows
    // by 6 km/h + (8 - 6) km/h x 30 / 60 a frame: 7 km/h.
    const int32_t stanceSpeed = kmh(40) + kmh(26);
    const int32_t pull = kmh(6) + CoreMaths::divFixed(CoreMaths::mulFixed(kmh(8) - kmh(6), 30 << 12), 60 << 12);
    ASSERT_EQ(pull, kmh(7));
    const int32_t exitSpeed = kmh(28) + kmh(26);
    int32_t before = p->speed;
    for (int32_t held = 1; held <= 40; ++held) {
        SCOPED_TRACE(held);
        before = p->speed;
        frameWith(p, { { 2, held } }); // the brake key
        ASSERT_EQ(p->gear, 0);
        if (RaceStatics::ridingMode == 0)
            break;
        EXPECT_GT(before, exitSpeed) << "the stance is not left above its exit speed";
        EXPECT_EQ(RidingModes::tuckBoost, held * pull);
        EXPECT_EQ(p->targetSpeed, stanceSpeed - held * pull);
        EXPECT_LT(p->speed, before) << "braking slows the rider";
    }
    // Left at or below the exit speed, 28 + 26 km/h.
    EXPECT_EQ(RaceStatics::ridingMode, 0);
    EXPECT_LE(before, exitSpeed);
}
