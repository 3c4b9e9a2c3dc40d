// Cached frames: flattening (turned modules and module indexes from 256 up included), scaled
// drawing at 1:1, mirrored and cut at the screen edge, too large to draw; alpha on a slot; timed
// animations.

#include "game/sprites/CachedFrames.h"
#include "game/sprites/ASprite.h"
#include "tests/game/SpriteFixture.h"

#include <functional>

using namespace tools::sprite;

namespace {

// 256 markers, then module 256: an asymmetric 3 x 2 image, and module 257: a 4 x 4 image. Frame 0:
// module 257 at (-5, -3) and module 256 turned at (0, -2), mirrored at (-2, 2). Animation 0:
// frames of 2, 1 and 3 ticks; animation 1 lasts no time (built by hand below).
Sprite flatSprite()
{
    Sprite d;
    for (int i = 0; i < 256; ++i)
        d.modules.push_back({ ModuleKind::Marker, 0, 0, 0, {}, {}, {} });
    Module odd;
    odd.width = 3;
    odd.height = 2;
    odd.pixels = { 1, 2, 3, 0, 4, 5 };
    Module square;
    square.width = square.height = 4;
    square.pixels = { 6, 6, 6, 6, 6, 0, 0, 6, 6, 0, 0, 6, 6, 6, 6, 7 };
    d.modules.push_back(odd);
    d.modules.push_back(square);
    d.frames.push_back({ { { 257, -5, -3, 0 }, { 256, 0, -2, 4 }, { 256, -2, 2, 1 } }, {} });
    d.frames.push_back({ { { 257, 0, 0, 0 } }, {} });
    d.frames.push_back({ { { 257, 1, 1, 0 } }, {} });
    d.anims.push_back({ { { 0, 2, 0, 0, 0 }, { 1, 1, 0, 0, 0 }, { 2, 3, 0, 0, 0 } } });
    d.palettes = { { 0x00FF00FF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFFFFFF, 0xFF808080 } };
    d.encoding = kPacked4;
    return d;
}

class CachedFramesTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        CachedFrames::textureTiles = ObjectArray::create(8);
        CachedFrames::textureSizes = ObjectArray::create(8);
        sprite = load(flatSprite());
        ASSERT_TRUE(sprite->isLoaded());
        sprite->buildModuleImages(0, 0, -1, -1);
    }

    std::vector<int32_t> picture(const std::function<void(javax_microedition_lcdui_Graphics*)>& draw)
    {
        javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(640, 480);
        draw(target->getGraphics());
        return pixelsOf(target);
    }

    ASprite* sprite = nullptr;
};

}

TEST_F(CachedFramesTest, FlattenedFrameDrawsLikeThePainter)
{
    CachedFrames::flattenSpriteFrame(3, sprite, 0, IntArray::fill({ 0 }));
    auto* size = static_cast<ByteArray*>(CachedFrames::textureSizes->get(3));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(game_test::bytesOf(size), (std::vector<uint8_t> { 7, 7, uint8_t(-5), uint8_t(-3) }));
    const auto painted = picture([&](auto* g) { sprite->paintFrame(g, 0, 100, 50, 0, 0, 0); });
    const auto cached = picture([&](auto* g) { CachedFrames::drawScaledFrame(g, 3, 4096, 4096, 100, 50, 0); });
    EXPECT_EQ(cached, painted);
    // The same from the module Images once the source data is gone.
    sprite->freeSourceData();
    CachedFrames::flattenSpriteFrame(4, sprite, 0, nullptr);
    EXPECT_EQ(picture([&](auto* g) { CachedFrames::drawScaledFrame(g, 4, 4096, 4096, 100, 50, 0); }), painted);
}

TEST_F(CachedFramesTest, ScaledDrawingCutsAndRefuses)
{
    CachedFrames::flattenSpriteFrame(0, sprite, 0, nullptr);
    // Mirrored and cut at the left edge: the visible columns are those of an uncut mirrored draw.
    const auto whole = picture([&](auto* g) { CachedFrames::drawScaledFrame(g, 0, 8192, 8192, 100, 50, 1); });
    const auto cut = picture([&](auto* g) { CachedFrames::drawScaledFrame(g, 0, 8192, 8192, 4, 50, 1); });
    for (int32_t y = 40; y < 60; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(cut[y * 640 + x], whole[y * 640 + x + 96]) << x << "," << y;
    EXPECT_NE(cut, picture([](auto*) {}));
    // 7 x 7 at 37 times: more than the 65,025 pixels of the scratch block would be visible.
    EXPECT_EQ(picture([&](auto* g) { CachedFrames::drawScaledFrame(g, 0, 37 * 4096, 37 * 4096, 320, 240, 0); }), picture([](auto*) {}));
    // An empty frame, or one too large for the descriptor, leaves its slot empty.
    CachedFrames::flattenSpriteFrame(5, sprite, 7, nullptr);
    tolv::clearPendingException();
    EXPECT_EQ(CachedFrames::textureTiles->get(5), nullptr);
}

TEST_F(CachedFramesTest, AlphaReplacesTheAlphaOfVisiblePixels)
{
    CachedFrames::flattenSpriteFrame(1, sprite, 1, nullptr);
    CachedFrames::setCachedFrameAlpha(1, 128);
    auto* block = static_cast<IntArray*>(CachedFrames::textureTiles->get(1));
    EXPECT_EQ(ints(block, 6), (std::vector<int32_t> { int32_t(0x80FFFFFF), int32_t(0x80FFFFFF), int32_t(0x80FFFFFF), int32_t(0x80FFFFFF),
                                                      int32_t(0x80FFFFFF), 0 }));
    EXPECT_EQ(block->get(15), int32_t(0x80808080));
}

TEST_F(CachedFramesTest, TimedAnimations)
{
    EXPECT_EQ(CachedFrames::animDuration(sprite, 0), 6);
    const int32_t frameAt[] = { 0, 0, 1, 2, 2, 2, 3 };
    for (int32_t t = 0; t < 7; ++t)
        EXPECT_EQ(CachedFrames::animFrameAt(sprite, 0, t), frameAt[t]) << t;
    // Looping: time = duration shows frame 0 again; once: any later time shows the last frame.
    auto frame = [&](int32_t f) { return picture([&](auto* g) { sprite->paintFrame(g, f, 10, 10, 0, 0, 0); }); };
    EXPECT_EQ(picture([&](auto* g) { CachedFrames::paintAnim(g, sprite, 0, 6, 10, 10); }), frame(0));
    EXPECT_EQ(picture([&](auto* g) { CachedFrames::paintAnim(g, sprite, 0, 2, 10, 10); }), frame(1));
    EXPECT_EQ(picture([&](auto* g) { CachedFrames::paintAnimOnce(g, sprite, 0, 100, 10, 10); }), frame(2));
    // An animation that lasts no time shows its first frame instead of dividing by zero.
    sprite->aframeTime->set(0, 0);
    sprite->aframeTime->set(1, 0);
    sprite->aframeTime->set(2, 0);
    EXPECT_EQ(picture([&](auto* g) { CachedFrames::paintAnim(g, sprite, 0, 5, 10, 10); }), frame(0));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}
