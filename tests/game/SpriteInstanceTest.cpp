// The animation player of sprite instances: frame timing with carried-over time, restarts,
// looping across more than one cycle, queues, animations that last no time, and painting
// without animating.

#include "game/sprites/ASpriteInstance.h"
#include "game/sprites/ASprite.h"
#include "tests/game/SpriteFixture.h"
#include "runtime/Log.h"

using namespace tools::sprite;

namespace {

// Frames 0..5 each a filled rectangle of width 1 + frame (so the painted width tells the frame).
// Animation 0: frames 0, 1, 2 for 2, 1 and 3 ticks; animation 1: frame 3 for 1 tick; animation
// 2: frames 4 and 5 for 1 tick each.
Sprite animSprite()
{
    Sprite d;
    for (int32_t f = 0; f < 6; ++f) {
        d.modules.push_back({ ModuleKind::FillRect, 1 + f, 1, 0xFFFFFFFF, {}, {}, {} });
        d.frames.push_back({ { { f, 0, 0, 0 } }, {} });
    }
    d.anims.push_back({ { { 0, 2, 0, 0, 0 }, { 1, 1, 0, 0, 0 }, { 2, 3, 0, 0, 0 } } });
    d.anims.push_back({ { { 3, 1, 0, 0, 0 } } });
    d.anims.push_back({ { { 4, 1, 0, 0, 0 }, { 5, 1, 0, 0, 0 } } });
    return d;
}

}

TEST_F(SpriteTest, AnimationOfTwoOneAndThreeTicks)
{
    ASpriteInstance* a = ASpriteInstance::create();
    a->sprite = load(animSprite());
    EXPECT_TRUE(a->finished);
    EXPECT_EQ(ASpriteInstance::tickLength, 270);
    a->setAnim(0);
    EXPECT_EQ(a->frameDuration, 540);
    // The frame shown after each update(270): calls 1 and 2 only add time, 3 moves to frame 1,
    // 4 to frame 2, and 7 (1620, the end of the last frame) finishes on frame 2.
    const int32_t frames[] = { 0, 0, 1, 2, 2, 2, 2 };
    const bool finished[] = { false, false, false, false, false, false, true };
    for (int call = 0; call < 7; ++call) {
        a->update(270);
        EXPECT_EQ(a->aframe, frames[call]) << "call " << call + 1;
        EXPECT_EQ(a->finished, finished[call]) << "call " << call + 1;
    }
    // Restarting: the same animation after it finished starts again at frame 0, time kept.
    const int32_t time = a->time;
    a->setAnim(0);
    EXPECT_EQ(a->aframe, 0);
    EXPECT_EQ(a->time, time);
    // A running animation is not restarted.
    a->update(270);
    a->update(270);
    ASSERT_EQ(a->aframe, 1);
    a->setAnim(0);
    EXPECT_EQ(a->aframe, 1);
}

TEST_F(SpriteTest, LoopingQueuesAndEndlessAnimations)
{
    ASpriteInstance* a = ASpriteInstance::create();
    a->sprite = load(animSprite());
    // 8 ticks on a looping animation of 6 ticks: the next update wraps through the whole loop.
    a->setAnimLoop(0, true);
    a->update(8 * 270);
    a->update(0);
    EXPECT_EQ(a->aframe, 1); // 6 ticks back to frame 0, then 2 more reach frame 1
    EXPECT_FALSE(a->finished);

    // A queue plays animation 1 after 2, then ends (a negative entry ends the queue).
    ASpriteInstance* q = ASpriteInstance::create();
    q->sprite = a->sprite;
    q->queue = IntArray::fillVarargs({ 2, 1, -1, 0 });
    q->setAnim(2);
    for (int i = 0; i < 3; ++i)
        q->update(270);
    EXPECT_EQ(q->anim, 1);
    EXPECT_EQ(q->queueIndex, 1);
    q->update(270);
    EXPECT_TRUE(q->finished);

    // Animations that last no time end instead of spinning: an animation the sprite does not
    // have, and a looping one whose frames all last 0 ticks.
    a->setAnimLoop(7, true);
    EXPECT_TRUE(a->finished);
    a->update(270);
    a->sprite->aframeTime->set(3, 0);
    a->setAnimLoop(1, true);
    a->update(270);
    a->update(270);
    EXPECT_TRUE(a->finished);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

// An instance whose sprite goes while it plays steps on with an animation of no frames: its
// time still runs, and it finishes once the current frame's time is up, a looping one too. The
// missing sprite is logged as any null receiver is.
TEST_F(SpriteTest, AnInstanceWithoutItsSpriteFinishesItsFrame)
{
    ASprite* sprite = load(animSprite());
    for (bool loop : { false, true }) {
        SCOPED_TRACE(loop ? "looping" : "played once");
        ASpriteInstance* a = ASpriteInstance::create();
        a->sprite = sprite;
        a->setAnimLoop(0, loop);
        ASSERT_EQ(a->frameDuration, 540);
        a->update(270);
        a->sprite = nullptr;

        tolv::LogCapture log;
        a->update(270);
        EXPECT_FALSE(a->finished) << "frame 0 lasts 540";
        EXPECT_EQ(a->time, 540);
        EXPECT_FALSE(log.contains("NullPointer")) << log.text();
        a->update(270);
        EXPECT_TRUE(a->finished);
        EXPECT_EQ(a->aframe, 0);
        EXPECT_EQ(a->time, 270);
        EXPECT_TRUE(log.contains("NullPointer")) << log.text();
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
}

TEST_F(SpriteTest, InstancePaintsItsFrameModuleOrAnimation)
{
    ASprite* sprite = load(animSprite());
    ASSERT_TRUE(sprite->isLoaded());
    ASpriteInstance* a = ASpriteInstance::create();
    a->sprite = sprite;
    a->x = 2;
    a->y = 1;
    auto paintedWidth = [&] {
        javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(10, 3);
        a->paint(target->getGraphics());
        std::vector<int32_t> px = pixelsOf(target);
        int32_t width = 0;
        for (int32_t x = 0; x < 10; ++x)
            width += px[10 + x] == int32_t(0xFFFFFFFF);
        return width;
    };
    a->frameDuration = -1;
    a->anim = -1;
    a->aframe = 5;
    EXPECT_EQ(paintedWidth(), 6); // frame 5
    a->anim = 3;
    EXPECT_EQ(paintedWidth(), 4); // module 3
    a->setAnim(2);
    a->update(270);
    a->update(270);
    EXPECT_EQ(paintedWidth(), 6); // animation 2, its second frame: frame 5
    // The sprite's palette is put back after painting.
    sprite->paletteCount = 2;
    sprite->setPalette(1);
    a->palette = 0;
    paintedWidth();
    EXPECT_EQ(sprite->getCurrentPalette(), 1);
}
