// The countdown's overlay over a race scene: the step's digit faded in and zoomed from twice its
// size with its echo copy, compared with a golden frame, and the GO overlay's timing rows.
//
// QM_UPDATE_GOLDEN=1 rewrites tests/game/render/golden/*.png (look at them before committing).

#include "game/machine/RaceStates.h"
#include "game/render/RaceScene.h"
#include "game/render/RenderStatics.h"
#include "game/sprites/CachedFrames.h"
#include "game/race/RaceView.h"
#include "tests/game/render/GoldenFrame.h"
#include "tests/game/render/RenderFixture.h"

#include "runtime/Exceptions.h"

#include <string>
#include <vector>

using render_test::TrackBuilder;

namespace {

// A 30 x 44 digit "3" of three bars and a right stroke, white with a dark edge.
std::vector<int32_t> digitThree()
{
    constexpr int32_t w = 30, h = 44;
    std::vector<int32_t> px(w * h, 0);
    auto fill = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t argb) {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                px[y * w + x] = argb;
    };
    const int32_t edge = static_cast<int32_t>(0xFF203050);
    const int32_t face = static_cast<int32_t>(0xFFFFFFFF);
    for (int32_t y : { 0, 19, 38 })
        fill(0, y, w, y + 6, edge);
    fill(22, 0, w, h, edge);
    for (int32_t y : { 1, 20, 39 })
        fill(1, y, w - 1, y + 4, face);
    fill(23, 1, w - 1, h - 1, face);
    return px;
}

}

class CountdownOverlayTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        installSnowTexture();
        RaceView::cameraPitch = -50;
        RaceView::cameraDistance = 420;
        RaceView::cameraTilt = -40;
        RaceView::horizonY = 300;
        installPlainScenery();
        setTile(RaceStates::kSlotThree, 30, 44, digitThree());
        // Centred on the point it is drawn at.
        auto* size = static_cast<ByteArray*>(CachedFrames::textureSizes->get(RaceStates::kSlotThree));
        size->set(2, -15);
        size->set(3, -22);
    }
};

TEST_F(CountdownOverlayTest, GoldenCountdownStepOverTheScene)
{
    TrackBuilder track(64);
    for (int32_t s = 0; s < 64; ++s)
        track.slope[s] = -40;
    track.install();
    makePlayer(10, 144);
    giveRidersLooks();
    paintFrameBefore();
    RaceScene::paintRaceScene();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    // 0.25 s into the step: faded in to 150, 1.5 times its size, the echo 0.05 s behind.
    RaceStates::drawOverlay(RaceStates::kSlotThree, 1024);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_TRUE(golden::matches(backBuffer, "countdown-three"));
    // The overlay's alpha was written into the cached frame; transparent pixels stay clear.
    auto* tile = static_cast<IntArray*>(CachedFrames::textureTiles->get(RaceStates::kSlotThree));
    EXPECT_EQ(static_cast<uint32_t>(tile->get(0)) >> 24, 150u);
    EXPECT_EQ(tile->get(30 * 10 + 5), 0);
}
