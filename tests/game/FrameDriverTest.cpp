// The frame: the quarter-turn blit, the frame step, the idle timer, the state-entry flag.

#include "game/machine/FrameDriver.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/StateMachine.h"
#include "game/base/GameState.h"
#include "game/machine/InputEvents.h"
#include "tests/runtime/RuntimeFixture.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"

using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

// Fixture that drives FrameDriver::runFrame with a controlled clock; each test starts with empty
// key arrays, a running game and a handler-less state, so only the frame's own bookkeeping acts.
class FrameDriverTest : public RuntimeTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 1 << 20;
        c.movableHeapSize = 4 << 20;
        return c;
    }
    void SetUp() override
    {
        RuntimeTest::SetUp();
        GameTables::backBufferImage = Image::createImage(640, 480);
        GameTables::backBufferGraphics = GameTables::backBufferImage->getGraphics();
        // The screen is portrait (480 x 640) while the back buffer is landscape (640 x 480);
        // blitBackBuffer has to turn one into the other.
        m_screen = Image::createImage(480, 640);
        m_screenGraphics = Graphics::create(m_screen);
        KeyInput::keyState = ByteArray::create(KeyInput::kKeyArrayLength);
        KeyInput::keySnapshot = ByteArray::create(KeyInput::kKeyArrayLength);
        LifecycleStatics::running = 1;
        // A state without a handler: only the machine's prologue and epilogue run.
        GameState::gameState = GameState::kStateUnused;
        // Starting the frame clock at the current tick makes the first frameAfter(ms) see exactly
        // ms elapsed.
        FrameDriver::previousFrameTime = m_clock.tickMs();
    }
    void TearDown() override
    {
        RuntimeTest::TearDown();
    }

    // Reads the raw surface value; white written as 0xFFFFFF reads back as 0xFFFF, as the
    // marked-pixel check expects.
    static uint16_t pixel(Image* image, int x, int y) { return *image->surface().at(x, y); }
    void frameAfter(uint32_t ms)
    {
        m_clock.advance(ms);
        FrameDriver::runFrame(m_screenGraphics);
    }

    Image* m_screen = nullptr;
    Graphics* m_screenGraphics = nullptr;
};

TEST_F(FrameDriverTest, TheBlitTurnsTheLandscapePictureAQuarterClockwise)
{
    Graphics* g = GameTables::backBufferGraphics;
    // Every 80 x 80 tile in its own colour, and one marked pixel.
    for (int ty = 0; ty < 6; ++ty) {
        for (int tx = 0; tx < 8; ++tx) {
            g->setColor(((tx * 30) << 16) | ((ty * 40) << 8) | 0x80);
            g->fillRect(tx * 80, ty * 80, 80, 80);
        }
    }
    g->setColor(0xFFFFFF);
    g->fillRect(5, 7, 1, 1);
    FrameDriver::blitBackBuffer(m_screenGraphics);

    Image* back = GameTables::backBufferImage;
    // Back-buffer point (x, y) lands at screen (479 - y, x): the marked pixel (5, 7) is read at
    // (472, 5).
    EXPECT_EQ(pixel(m_screen, 479 - 7, 5), 0xFFFF);
    // The landscape's top-left tile lands at the screen's top-right corner, its bottom-left
    // tile at the top-left corner.
    EXPECT_EQ(pixel(m_screen, 400, 0), pixel(back, 0, 79));
    EXPECT_EQ(pixel(m_screen, 479, 79), pixel(back, 79, 0));
    EXPECT_EQ(pixel(m_screen, 0, 0), pixel(back, 0, 479));
    EXPECT_EQ(pixel(m_screen, 79, 79), pixel(back, 79, 400));
    EXPECT_EQ(pixel(m_screen, 0, 639), pixel(back, 639, 479));
    // Strides of 37 and 41 sample a sparse grid that still reaches every tile row and column.
    for (int sy = 0; sy < 480; sy += 37) {
        for (int sx = 0; sx < 640; sx += 41)
            ASSERT_EQ(pixel(m_screen, 479 - sy, sx), pixel(back, sx, sy)) << sx << "," << sy;
    }
}

TEST_F(FrameDriverTest, TheFrameStepFollowsTheElapsedTimeExceptAfterAResume)
{
    struct Case {
        uint32_t elapsed;
        bool resumed;
        int32_t tick;
    };
    // Cases run in order on one clock, each measured from the previous frame. The tick is elapsed
    // * 4096 / 1000, truncated: 50 ms gives 204.8, so 204; 1 ms gives 4. After a resume the delta
    // is 0 and the tick is 204 whatever the pause lasted.
    const Case table[] = {
        { 50, false, 204 },
        { 10'000, false, 40960 }, // a stall without a pause is not limited
        { 10'000, true, 204 },    // after a resume the pause does not count
        { 0, false, 0 },
        { 1, false, 4 },
    };
    for (const Case& c : table) {
        LifecycleStatics::resumed = c.resumed ? 1 : 0;
        frameAfter(c.elapsed);
        EXPECT_EQ(GameState::frameTick, c.tick) << c.elapsed << (c.resumed ? " resumed" : "");
        EXPECT_EQ(GameState::frameDelta, c.resumed ? 0 : static_cast<int32_t>(c.elapsed));
    }
}

TEST_F(FrameDriverTest, TheIdleTimerRestartsOnAReleaseAndWrapsPastTwoSeconds)
{
    // Forty 50 ms frames reach exactly 2000; the next frame wraps the timer to 0 instead of 2050.
    for (int i = 0; i < 40; ++i)
        frameAfter(50);
    EXPECT_EQ(FrameDriver::idleTime, 2000);
    frameAfter(50);
    EXPECT_EQ(FrameDriver::idleTime, 0);
    frameAfter(50);
    EXPECT_EQ(FrameDriver::idleTime, 50);
    // A released game key restarts it in the frame that reads the release from the snapshot;
    // key 0 does not.
    InputEvents::onKeyPressed('#');
    // Idle goes 50, 100 here; the release in the next line is read only by the frame after it, so
    // idle still reaches 150 before the reset to 0.
    frameAfter(50);
    KeyInput::onKeyReleased('#');
    frameAfter(50);
    EXPECT_EQ(FrameDriver::idleTime, 150);
    frameAfter(50);
    EXPECT_EQ(FrameDriver::idleTime, 0);
    InputEvents::onKeyPressed('a');
    // From 0 the timer runs 50, 100, 150 across these three frames, so this release never resets
    // it.
    frameAfter(50);
    KeyInput::onKeyReleased('a');
    frameAfter(50);
    frameAfter(50);
    EXPECT_EQ(FrameDriver::idleTime, 150);
}

TEST_F(FrameDriverTest, AStateSetDuringAFrameIsEnteredInTheNextOne)
{
    // Leaving the pause jumps to pauseReturnState; the frame that makes the switch records the old
    // state and sets stateEntered for the new one.
    GameState::gameState = GameState::kStateLeavePause;
    GameState::pauseReturnState = GameState::kStateUnused;
    frameAfter(50);
    EXPECT_EQ(GameState::gameState, GameState::kStateUnused);
    EXPECT_EQ(GameState::previousState, GameState::kStateLeavePause);
    EXPECT_EQ(GameState::stateEntered, 1);
    EXPECT_EQ(GameState::stateChanged, 0);
    frameAfter(50);
    EXPECT_EQ(GameState::stateEntered, 0);
}

TEST_F(FrameDriverTest, APausedOrNotYetRunningFrameOnlyCountsItself)
{
    for (bool paused : { false, true }) {
        // First case: not running and not paused; second: running but paused. Both must only bump
        // frameCounter.
        LifecycleStatics::running = paused ? 1 : 0;
        LifecycleStatics::setPaused(paused);
        int64_t counter = GameState::frameCounter;
        int32_t frames = GameState::frameCount;
        frameAfter(50);
        EXPECT_EQ(GameState::frameCounter, counter + 1);
        EXPECT_EQ(GameState::frameCount, frames);
        // A screen pixel still 0 shows nothing was blitted in these frames.
        EXPECT_EQ(pixel(m_screen, 0, 0), 0);
    }
    LifecycleStatics::setPaused(false);
}
