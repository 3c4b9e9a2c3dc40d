// Cached frames: flattening (turned modules and module indexes from 256 up included), frames
// the descriptor cannot hold; scaled drawing at 1:1, mirrored and cut at the screen edge, too
// large to draw; a mirrored draw against the unmirrored one flipped, at several scales and cuts;
// the one-scale form; alpha on a slot; timed animations.

#include "game/sprites/CachedFrames.h"
#include "game/sprites/ASprite.h"
#include "tests/game/SpriteFixture.h"
#include "runtime/Log.h"

#include <cstdio>
#include <functional>
#include <string>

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
    // Frames 3 to 5 for the descriptor's limits: 255 wide, 256 wide, and a left edge at -129.
    d.frames.push_back({ { { 257, -5, -3, 0 }, { 257, 246, -3, 0 } }, {} });
    d.frames.push_back({ { { 257, -5, -3, 0 }, { 257, 247, -3, 0 } }, {} });
    d.frames.push_back({ { { 257, -129, 0, 0 } }, {} });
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

    // "" when the pictures are the same; else how many pixels differ and the first of them.
    static std::string difference(const std::vector<int32_t>& got, const std::vector<int32_t>& want)
    {
        size_t count = 0, first = 0;
        for (size_t i = got.size(); i-- > 0;)
            if (got[i] != want[i]) {
                ++count;
                first = i;
            }
        if (count == 0)
            return "";
        char text[128];
        std::snprintf(text, sizeof text, "%zu pixels differ, the first at (%zu, %zu): %08x for %08x", count, first % 640, first / 640,
                      uint32_t(got[first]), uint32_t(want[first]));
        return text;
    }

    ASprite* sprite = nullptr;
};

}

TEST_F(CachedFramesTest, FlattenedFrameDrawsLikeThePainter)
{
    CachedFrames::flattenSpriteFrame(3, sprite, 0, IntArray::fillVarargs({ 0 }));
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
    // A frame the sprite does not have leaves its slot empty.
    CachedFrames::flattenSpriteFrame(5, sprite, 7, nullptr);
    tolv::clearPendingException();
    EXPECT_EQ(CachedFrames::textureTiles->get(5), nullptr);
}

// The descriptor holds a width and height up to 255 and offsets -128..127 in its bytes: a frame
// beyond them would be drawn with a cut row length at a wrapped place, so it is not flattened.
TEST_F(CachedFramesTest, AFrameTheDescriptorCannotHoldIsNotFlattened)
{
    const struct {
        int32_t frame;
        std::vector<uint8_t> descriptor; // empty: refused
    } cases[] = {
        { 3, { 255, 4, uint8_t(-5), uint8_t(-3) } },
        { 4, {} },
        { 5, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        tolv::LogCapture log;
        CachedFrames::flattenSpriteFrame(6, sprite, c.frame, nullptr);
        auto* size = static_cast<ByteArray*>(CachedFrames::textureSizes->get(6));
        if (c.descriptor.empty()) {
            EXPECT_EQ(size, nullptr);
            EXPECT_EQ(CachedFrames::textureTiles->get(6), nullptr);
            EXPECT_TRUE(log.contains("does not fit a cached frame")) << log.text();
        } else {
            ASSERT_NE(size, nullptr);
            EXPECT_EQ(game_test::bytesOf(size), c.descriptor);
            EXPECT_EQ(static_cast<IntArray*>(CachedFrames::textureTiles->get(6))->count(), 255 * 4);
        }
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
}

TEST_F(CachedFramesTest, AMirroredDrawIsTheUnmirroredDrawFlippedInItsRectangle)
{
    // Frame 0 (7 x 7 at offset (-5, -3)) differs in every direction, so a mirror that repeats
    // an edge column or row, or samples the wrong end, shows.
    CachedFrames::flattenSpriteFrame(0, sprite, 0, nullptr);
    auto* size = static_cast<ByteArray*>(CachedFrames::textureSizes->get(0));
    ASSERT_NE(size, nullptr);
    const int32_t w = size->get(0), h = size->get(1), ox = size->get(2), oy = size->get(3);
    const auto blank = picture([](auto*) {});
    // Where a frame drawn at (x, y) lands: from x + offsetX x scale, scale x width wide (rounded).
    auto scaled = [](int32_t v, int32_t scale) { return (v * scale + 2048) >> 12; };
    constexpr int32_t X = 300, Y = 200;
    const struct {
        int32_t scaleX, scaleY;
    } scales[] = { { 4096, 4096 }, { 8192, 8192 }, { 12288, 5000 }, { 2900, 9000 }, { 6100, 6100 }, { 19000, 27000 } };
    for (const auto& s : scales) {
        const int32_t left = X + scaled(ox, s.scaleX), top = Y + scaled(oy, s.scaleY);
        const int32_t sw = scaled(w, s.scaleX), sh = scaled(h, s.scaleY);
        const auto plain = picture([&](auto* g) { CachedFrames::drawScaledFrame(g, 0, s.scaleX, s.scaleY, X, Y, 0); });
        ASSERT_NE(plain, blank) << s.scaleX << " x " << s.scaleY;
        // Moved by (dx, dy): whole, cut at the left, top, right and bottom edges and at a corner.
        const int32_t moves[][2] = { { 0, 0 }, { -left - sw / 2, 0 }, { 0, -top - sh / 3 }, { 640 - left - sw / 3, 0 },
                                     { 0, 480 - top - sh / 2 }, { -left - 1, -top - sh + 2 } };
        for (int32_t flags = 1; flags <= 3; ++flags) {
            // The unmirrored picture with the frame's rectangle flipped as flags ask.
            std::vector<int32_t> flipped = plain;
            for (int32_t py = top; py < top + sh; ++py)
                for (int32_t px = left; px < left + sw; ++px) {
                    const int32_t fx = (flags & 1) ? 2 * left + sw - 1 - px : px, fy = (flags & 2) ? 2 * top + sh - 1 - py : py;
                    flipped[py * 640 + px] = plain[fy * 640 + fx];
                }
            for (const auto& m : moves) {
                const auto drawn
                    = picture([&](auto* g) { CachedFrames::drawScaledFrame(g, 0, s.scaleX, s.scaleY, X + m[0], Y + m[1], flags); });
                std::vector<int32_t> expected = blank;
                for (int32_t py = 0; py < 480; ++py)
                    for (int32_t px = 0; px < 640; ++px) {
                        const int32_t qx = px - m[0], qy = py - m[1];
                        if (qx >= 0 && qx < 640 && qy >= 0 && qy < 480)
                            expected[py * 640 + px] = flipped[qy * 640 + qx];
                    }
                EXPECT_EQ(difference(drawn, expected), "")
                    << "scale " << s.scaleX << " x " << s.scaleY << ", flags " << flags << ", moved " << m[0] << ", " << m[1];
            }
        }
    }
}

TEST_F(CachedFramesTest, TheOneScaleFormScalesBothAxes)
{
    CachedFrames::flattenSpriteFrame(0, sprite, 0, nullptr);
    for (int32_t flags = 0; flags <= 3; ++flags) {
        const auto both = picture([&](auto* g) { CachedFrames::drawScaledFrame(g, 0, 9000, 9000, 300, 200, flags); });
        ASSERT_NE(both, picture([](auto*) {}));
        EXPECT_EQ(difference(picture([&](auto* g) { CachedFrames::drawScaledFrameUniform(g, 0, 9000, 300, 200, flags); }), both), "")
            << "flags " << flags;
    }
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
    // Once: at the duration and at any later time the last frame stays; before it, the frame of
    // that time.
    for (int64_t t : { 5, 6, 100 })
        EXPECT_EQ(picture([&](auto* g) { CachedFrames::paintAnimOnce(g, sprite, 0, t, 10, 10); }), frame(2)) << "time " << t;
    EXPECT_EQ(picture([&](auto* g) { CachedFrames::paintAnimOnce(g, sprite, 0, 2, 10, 10); }), frame(1));
    // An animation that lasts no time shows its first frame instead of dividing by zero.
    sprite->aframeTime->set(0, 0);
    sprite->aframeTime->set(1, 0);
    sprite->aframeTime->set(2, 0);
    EXPECT_EQ(picture([&](auto* g) { CachedFrames::paintAnim(g, sprite, 0, 5, 10, 10); }), frame(0));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}
