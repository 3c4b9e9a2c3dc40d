// The painter: one fixture frame (an image module, a translucent rectangle, an outline, a filled
// arc, a filled triangle and a marker) painted with each of the 8 transforms and compared with
// committed PNGs; the placement and composition rules; markers; clipping; translucent fills.
//
// QM_UPDATE_GOLDEN=1 rewrites the PNGs in tests/game/golden/ (look at them before committing).

#include "game/sprites/ASprite.h"
#include "tests/game/SpriteFixture.h"
#include "tools/formats/SpriteReader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tools::sprite;

namespace {

constexpr uint32_t kBackground = 0xFFC0C0C0;

Sprite fixtureSprite()
{
    Sprite d;
    Module flag; // a pole on the left, a red pennant at its top, a blue dot bottom right
    flag.width = 12;
    flag.height = 8;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
            uint8_t i = 0;
            if (x < 2)
                i = 1;
            else if (y < 5 && x - 2 < (5 - y) * 2)
                i = 2;
            else if (x >= 10 && y >= 6)
                i = 3;
            flag.pixels.push_back(i);
        }
    }
    Module glass { ModuleKind::FillRect, 20, 10, 0x800000FF, {}, {}, {} };
    Module outline { ModuleKind::Rect, 24, 14, 0xFF000000, {}, {}, {} };
    Module pie { ModuleKind::FillArc, 16, 16, 0xFF00A000, { 0, 90 }, {}, {} };
    Module wedge { ModuleKind::FillTriangle, 0, 0, 0xFFFFA000, { 10, 0, 0, 8 }, {}, {} };
    Module marker { ModuleKind::Marker, 0, 0, 0, {}, {}, {} };
    d.modules = { flag, glass, outline, pie, wedge, marker };
    d.frames.push_back({ { { 2, -26, -20, 0 }, { 0, -20, -16, 0 }, { 1, -8, -2, 0 }, { 3, 4, -18, 0 }, { 4, -18, 6, 0 }, { 5, 12, 12, 0 } }, {} });
    d.palettes = { { 0x00FF00FF, 0xFF402010, 0xFFE02020, 0xFF2040E0 } };
    d.encoding = kPacked2;
    return d;
}

std::filesystem::path goldenPath(int32_t t)
{
    return std::filesystem::path(QM_CONTENT_DIR).parent_path() / "tests" / "game" / "golden" / ("sprite-frame-t" + std::to_string(t) + ".png");
}

std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}

TEST_F(SpriteTest, GoldenFrameWithEveryTransform)
{
    ASprite* s = load(fixtureSprite());
    ASSERT_TRUE(s->isLoaded());
    s->buildModuleImages(0, 0, -1, -1);
    const bool update = std::getenv("QM_UPDATE_GOLDEN") != nullptr;
    for (int32_t t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(64, 64);
        javax_microedition_lcdui_Graphics* g = target->getGraphics();
        g->setColor(int32_t(kBackground));
        g->fillRect(0, 0, 64, 64);
        s->paintFrame(g, 0, 32, 32, t, 0, 0);
        std::vector<int32_t> painted = pixelsOf(target);
        if (update) {
            Picture p;
            p.width = p.height = 64;
            p.argb.assign(painted.begin(), painted.end());
            writePng(p, goldenPath(t).c_str());
        }
        std::vector<uint8_t> png = readFile(goldenPath(t));
        ASSERT_FALSE(png.empty()) << goldenPath(t);
        ByteArray* bytes = game_test::byteArray(png);
        javax_microedition_lcdui_Image* golden = javax_microedition_lcdui_Image::createImage(bytes, 0, bytes->count());
        ASSERT_NE(golden, nullptr);
        EXPECT_EQ(pixelsOf(golden), painted);
    }
}

TEST_F(SpriteTest, PlacementAndComposition)
{
    // A 10 x 4 module at (2, 3) in frame 0; animation frame at (5, -2) showing it.
    Sprite d;
    Module m;
    m.width = 10;
    m.height = 4;
    m.pixels.assign(40, 1);
    d.modules = { m };
    d.frames.push_back({ { { 0, 2, 3, 0 } }, {} });
    d.anims.push_back({ { { 0, 1, 5, -2, 0 } } });
    d.palettes = { { 0xFF000000, 0xFFFFFFFF } };
    d.encoding = kPacked1;
    ASprite* s = load(d);
    ASSERT_TRUE(s->isLoaded());
    IntArray* rect = IntArray::create(4);
    struct Case {
        int32_t flags;
        std::vector<int32_t> bounds; // left, top, right, bottom of the module as painted at (0, 0)
    };
    const Case cases[] = {
        { 0, { 2, 3, 12, 7 } },
        { 1, { -12, 3, -2, 7 } },  // at (-12, 3)
        { 2, { 2, -7, 12, -3 } },
        { 4, { -7, 2, -3, 12 } },  // at (-7, 2), drawn 4 x 10
        { 5, { -7, -12, -3, -2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        s->getFModuleBounds(rect, 0, 0, 0, 0, c.flags);
        EXPECT_EQ(ints(rect), c.bounds);
    }
    // The animation frame's offset (5, -2) turned with the frame is (2, 5).
    ASprite::boundsMode = 1;
    ASprite::boundsMinX = ASprite::boundsMinY = INT32_MAX;
    ASprite::boundsMaxX = ASprite::boundsMaxY = INT32_MIN;
    s->paintAnimFrame(nullptr, 0, 0, 0, 0, 4, 0, 0);
    ASprite::boundsMode = 0;
    EXPECT_EQ(ASprite::boundsMinX + 7, 2);
    EXPECT_EQ(ASprite::boundsMinY - 2, 5);
    // Composition keeps the bits above the transform: mirroring twice is no mirror.
    EXPECT_EQ(ASprite::compose(ASprite::composeFlipX, 1), 0);
    EXPECT_EQ(ASprite::compose(ASprite::composeFlipX, 0x11), 0x10);
    EXPECT_EQ(ASprite::compose(ASprite::composeRotate, 4), 3);
    EXPECT_EQ(ints(ASprite::transformToMidp), (std::vector<int32_t> { 0, 2, 1, 3, 5, 7, 4, 6 }));
    // Each table is a composition: applying the mirror (or four turns) returns every transform.
    for (int32_t t = 0; t < 8; ++t) {
        EXPECT_EQ(ASprite::compose(ASprite::composeFlipY, ASprite::compose(ASprite::composeFlipY, t)), t);
        int32_t r = t;
        for (int k = 0; k < 4; ++k)
            r = ASprite::compose(ASprite::composeRotate, r);
        EXPECT_EQ(r, t);
    }
}

TEST_F(SpriteTest, FrameMarkers)
{
    Sprite d;
    Module marker { ModuleKind::Marker, 0, 0, 0, {}, {}, {} };
    Module other { ModuleKind::Marker, 2, 2, 0, {}, {}, {} };
    Module box { ModuleKind::FillRect, 4, 4, 0xFF000000, {}, {}, {} };
    d.modules = { marker, other, box };
    d.frames.push_back({ { { 0, 1, 2, 0 }, { 2, 0, 0, 0 }, { 1, 3, 4, 0 }, { 0, 5, 6, 0x10 }, { 0, 7, 8, 1 } }, {} });
    d.frames.push_back({ { { 2, 0, 0, 0 } }, {} });
    ASprite* s = load(d);
    ASSERT_TRUE(s->isLoaded());
    EXPECT_EQ(s->countFrameMarkers(0, -1), 3); // the one with flag 0x10 is left out
    EXPECT_EQ(ints(ASprite::getFrameMarkers(s, 0, nullptr, 0, -1)), (std::vector<int32_t> { 1, 2, 3, 4, 7, 8 }));
    EXPECT_EQ(ints(ASprite::getFrameMarkers(s, 0, nullptr, 1, 0)), (std::vector<int32_t> { 1, 2, 0, 0, 7, 8, 0, 4 }));
    EXPECT_EQ(ints(ASprite::getFrameMarkers(s, 0, nullptr, 2, -1)), (std::vector<int32_t> { 3, 1, 2, 3, 4, 7, 8 }));
    EXPECT_EQ(ints(ASprite::getFrameMarkers(s, 0, nullptr, 3, 1)), (std::vector<int32_t> { 1, 3, 4, 1, 2 }));
    EXPECT_EQ(ASprite::getFrameMarkers(s, 1, nullptr, 2, -1), nullptr);
    // A long enough array is reused.
    IntArray* out = IntArray::create(10);
    EXPECT_EQ(ASprite::getFrameMarkers(s, 0, out, 0, -1), out);
    // The frame rectangle leaves markers out, except the first frame module.
    IntArray* rect = IntArray::create(4);
    ASprite::getFrameRect(s, rect, 0, 0, 0, 0);
    EXPECT_EQ(ints(rect), (std::vector<int32_t> { 0, 0, 4, 4 }));
    ASprite::getFrameRect(s, rect, 0, 100, 50, 1);
    EXPECT_EQ(ints(rect), (std::vector<int32_t> { 96, 50, 100, 54 }));
}

TEST_F(SpriteTest, ClipRejectionAndTranslucentFills)
{
    Sprite d;
    Module glass { ModuleKind::FillRect, 17, 17, 0x80FF0000, {}, {}, {} };
    Module small { ModuleKind::FillRect, 15, 15, 0x80FF0000, {}, {}, {} };
    Module zeroAlpha { ModuleKind::FillRect, 3, 3, 0x00FF0000, {}, {}, {} };
    d.modules = { glass, small, zeroAlpha };
    ASprite* s = load(d);
    javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(40, 40);
    javax_microedition_lcdui_Graphics* g = target->getGraphics();
    g->setColor(0xFFFFFF);
    g->fillRect(0, 0, 40, 40);
    g->setClip(1, 1, 30, 30);
    s->paintModule(g, 0, 2, 2, 0);  // four tiles, the last row and column clipped to the rectangle
    s->paintModule(g, 1, 22, 22, 0); // one block, cut by the clip
    s->paintModule(g, 2, 35, 0, 0);  // outside the clip
    s->paintModule(g, 2, -2, 10, 0); // ends before the clip's left edge
    EXPECT_EQ(g->getClipWidth(), 30); // the translucent fills put the caller's clip back
    std::vector<int32_t> px = pixelsOf(target);
    const int32_t blended = px[2 * 40 + 2];
    EXPECT_NE(blended, int32_t(0xFFFFFFFF));
    EXPECT_NE(blended, screen(0xFFFF0000));
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const bool inGlass = x >= 2 && x < 19 && y >= 2 && y < 19;
            const bool inSmall = x >= 22 && x < 31 && y >= 22 && y < 31;
            ASSERT_EQ(px[y * 40 + x], inGlass || inSmall ? blended : int32_t(0xFFFFFFFF)) << x << "," << y;
        }
    }
    // A fill with alpha 0 is drawn opaque.
    g->setClip(0, 0, 40, 40);
    s->paintModule(g, 2, 35, 0, 0);
    EXPECT_EQ(pixelsOf(target)[36], screen(0xFFFF0000));
}

TEST_F(SpriteTest, TransformsMoveArcAnglesAndLeaveTriangleCorners)
{
    // An arc's start angle goes to 90 - start under a horizontal mirror, a vertical mirror
    // negates both angles, a turn takes 90 off the start; a triangle's corners stay as stored.
    // Graphics draws arcs by whole quadrants and nothing for negative angles.
    Sprite d;
    Module quarter { ModuleKind::FillArc, 20, 20, 0xFF0000FF, { 0, 90 }, {}, {} };
    Module leftHalf { ModuleKind::FillArc, 20, 20, 0xFF0000FF, { 90, 180 }, {}, {} };
    Module wedge { ModuleKind::FillTriangle, 0, 0, 0xFF0000FF, { 8, 0, 0, 4 }, {}, {} };
    d.modules = { quarter, leftHalf, wedge };
    ASprite* s = load(d);
    auto paint = [&](auto draw) {
        javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(24, 24);
        javax_microedition_lcdui_Graphics* g = target->getGraphics();
        draw(g);
        return pixelsOf(target);
    };
    auto direct = [&](int32_t start, int32_t arc) {
        return paint([&](auto* g) {
            g->setColor(0x0000FF);
            g->fillArc(2, 2, 20, 20, start, arc);
        });
    };
    struct Case {
        int32_t module, flags, start, arc;
    };
    const Case cases[] = {
        { 0, 1, 90, 90 },   // the upper right quarter mirrored: the upper left one
        { 1, 1, 0, 180 },   // the left half mirrored starts at 0: the upper half
        { 1, 4, 0, 180 },   // the left half turned: the upper half
        { 0, 2, 0, -90 },   // negative angles: nothing
        { 0, 4, -90, 90 },  // nothing
        { 1, 5, -90, 180 }, // nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "module " << c.module << " flags " << c.flags);
        EXPECT_EQ(paint([&](auto* g) { s->paintModule(g, c.module, 2, 2, c.flags); }), direct(c.start, c.arc));
    }
    EXPECT_NE(direct(90, 90), direct(0, 90));
    EXPECT_NE(direct(0, 180), direct(180, 180));
    const auto blank = paint([](auto*) {});
    EXPECT_NE(direct(90, 90), blank);
    EXPECT_EQ(direct(0, -90), blank);

    const auto stored = paint([&](auto* g) {
        g->setColor(0x0000FF);
        g->fillTriangle(12, 2, 20, 2, 12, 6);
    });
    for (int32_t flags = 0; flags < 8; ++flags)
        EXPECT_EQ(paint([&](auto* g) { s->paintModule(g, 2, 12, 2, flags); }), stored) << "flags " << flags;
}
