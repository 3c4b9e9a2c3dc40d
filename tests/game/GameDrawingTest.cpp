// The cGame forms of the cached frames and timed animations (sprites by slot, drawn on the game's
// Graphics), and the offered helpers: scaled pixel blocks, a magenta key, antialiased lines.

#include "game/machine/FrameDriver.h"
#include "game/base/LifecycleStatics.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/GameDrawing.h"
#include "game/base/GameState.h"
#include "platform/lcdui/Graphics.h"
#include "tests/game/SpriteFixture.h"

#include <functional>

using namespace tools::sprite;

namespace {

// Module 0: a 3 x 2 image; frame 0 puts it at (-1, -1), frame 1 at (0, 0). Animation 0: frame 0
// for 1 tick, frame 1 for 2.
Sprite smallSprite()
{
    Sprite d;
    Module m;
    m.width = 3;
    m.height = 2;
    m.pixels = { 1, 2, 3, 0, 1, 2 };
    d.modules.push_back(m);
    d.frames.push_back({ { { 0, -1, -1, 0 } }, {} });
    d.frames.push_back({ { { 0, 0, 0, 0 } }, {} });
    d.anims.push_back({ { { 0, 1, 0, 0, 0 }, { 1, 2, 0, 0, 0 } } });
    d.palettes = { { 0x00FF00FF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF } };
    d.encoding = kPacked4;
    return d;
}

class GameDrawingTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        sprite = load(smallSprite());
        ASSERT_TRUE(sprite->isLoaded());
        sprite->buildModuleImages(0, 0, -1, -1);
        LifecycleStatics::sprites = ObjectArray::create(37);
        LifecycleStatics::trackSprites = ObjectArray::create(148);
        LifecycleStatics::sprites->set(3, sprite);
        LifecycleStatics::trackSprites->set(5, sprite);
        CachedFrames::textureTiles = ObjectArray::create(8);
        CachedFrames::textureSizes = ObjectArray::create(8);
    }
    void TearDown() override
    {
        LifecycleStatics::sprites = nullptr;
        LifecycleStatics::trackSprites = nullptr;
        CachedFrames::textureTiles = nullptr;
        CachedFrames::textureSizes = nullptr;
        GameState::currentGraphics = nullptr;
        SpriteTest::TearDown();
    }

    std::vector<int32_t> picture(const std::function<void(javax_microedition_lcdui_Graphics*)>& draw, int32_t w = 32, int32_t h = 16)
    {
        javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(w, h);
        GameState::currentGraphics = target->getGraphics();
        draw(target->getGraphics());
        return pixelsOf(target);
    }

    ASprite* sprite = nullptr;
};

}

TEST_F(GameDrawingTest, SlotFormsDrawFromTheGameTables)
{
    GameDrawing::flattenFrame(1, 3, 0, nullptr, false);
    GameDrawing::flattenFrame(2, 5, 0, nullptr, true);
    GameDrawing::flattenFrame(3, 4, 0, nullptr, false); // an empty sprite slot
    ASSERT_NE(CachedFrames::textureTiles->get(1), nullptr);
    ASSERT_NE(CachedFrames::textureTiles->get(2), nullptr);
    EXPECT_EQ(CachedFrames::textureTiles->get(3), nullptr);
    EXPECT_EQ(ints(static_cast<IntArray*>(CachedFrames::textureTiles->get(1))), ints(static_cast<IntArray*>(CachedFrames::textureTiles->get(2))));

    const auto painted = picture([&](auto* g) { sprite->paintFrame(g, 0, 10, 10, 0, 0, 0); });
    EXPECT_EQ(picture([&](auto*) { GameDrawing::drawScaledFrame(2, 4096, 4096, 10, 10, 0); }), painted);

    // Looping: time 3 is frame 0 again; once: any time past the end stays on the last frame.
    const auto frame0 = picture([&](auto* g) { sprite->paintAnimFrame(g, 0, 0, 10, 10, 0, 0, 0); });
    const auto frame1 = picture([&](auto* g) { sprite->paintAnimFrame(g, 0, 1, 10, 10, 0, 0, 0); });
    ASSERT_NE(frame0, frame1);
    EXPECT_EQ(GameDrawing::animDuration(3, 0), 3);
    EXPECT_EQ(GameDrawing::animFrameAt(3, 0, 2), 1);
    EXPECT_EQ(picture([&](auto*) { GameDrawing::paintAnim(3, 0, 3, 10, 10); }), frame0);
    EXPECT_EQ(picture([&](auto*) { GameDrawing::paintAnim(3, 0, 1, 10, 10); }), frame1);
    EXPECT_EQ(picture([&](auto*) { GameDrawing::paintAnimOnce(3, 0, 100, 10, 10); }), frame1);
    const auto blank = picture([](auto*) { });
    EXPECT_EQ(picture([&](auto*) { GameDrawing::paintAnim(9, 0, 1, 10, 10); }), blank) << "no sprite in the slot";
}

TEST_F(GameDrawingTest, OfferedHelpers)
{
    const int32_t red = screen(0xFFFF0000), magenta = screen(0xFFFF00FF), green = screen(0xFF00FF00), blue = screen(0xFF0000FF);
    const int32_t black = screen(0xFF000000);
    IntArray* block = IntArray::fillVarargs({ int32_t(0xFFFF0000), int32_t(0xFFFF00FF), int32_t(0xFF00FF00), int32_t(0xFF0000FF) });
    IntArray* buffer = IntArray::create(6); // two rows of the 3 x 3 result at a time
    // 2 x 2 at 100 percent is 3 x 3 by nearest sample; alpha -1 keeps every pixel.
    auto copied = picture([&](auto* g) { GameDrawing::drawScaledRGB(g, block, buffer, 0, 0, 2, 2, 100, -1, true, false); }, 4, 4);
    EXPECT_EQ(std::vector<int32_t>(copied.begin(), copied.begin() + 12),
              (std::vector<int32_t> { red, red, magenta, black, red, red, magenta, black, green, green, blue, black }));
    // A given alpha with the magenta key: the magenta pixels go.
    auto keyed = picture([&](auto* g) { GameDrawing::drawScaledRGB(g, block, buffer, 0, 0, 2, 2, 100, 255, true, false); }, 4, 4);
    EXPECT_EQ(keyed[2], black);
    EXPECT_EQ(keyed[0], red);

    // The magenta key on an image.
    javax_microedition_lcdui_Image* source = javax_microedition_lcdui_Image::createRGBImage(block, 2, 2, false);
    javax_microedition_lcdui_Image* keyedImage = GameDrawing::makeMagentaTransparent(source);
    ASSERT_NE(keyedImage, nullptr);
    IntArray* rgb = IntArray::create(4);
    keyedImage->getRGB(rgb, 0, 2, 0, 0, 2, 2);
    EXPECT_EQ(static_cast<uint32_t>(rgb->get(1)) >> 24, 0u);
    EXPECT_EQ(static_cast<uint32_t>(rgb->get(0)) >> 24, 0xFFu);

    // An antialiased horizontal line on a whole row: its pixels are drawn, the row below holds
    // the share of a zero fraction (nothing).
    auto line = picture([&](auto* g) { GameDrawing::drawAlphaLine(g, 4, 5, 1, 5, 0xFF0000, 255, 255); }, 8, 8);
    for (int32_t x = 0; x < 8; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(line[5 * 8 + x] != black, x >= 1 && x <= 4);
        EXPECT_EQ(line[6 * 8 + x], black);
    }
}

// A triangle's outline is its three edges, the inside left alone; a triangle wholly beyond one
// side of the 640 x 480 picture is skipped, even on a larger image where its lines would show.
TEST_F(GameDrawingTest, TriangleOutlineDrawsThreeEdgesAndSkipsTrianglesOffThePicture)
{
    const int32_t black = screen(0xFF000000);
    auto outline = picture([&](auto* g) {
        g->setColor(0xFFC0);
        CachedFrames::drawTriangleOutline(g, 2, 2, 20, 2, 2, 12);
    });
    const int32_t drawn = outline[2 * 32 + 2];
    EXPECT_NE(drawn, black);
    EXPECT_EQ(outline[2 * 32 + 10], drawn) << "edge 0-1";
    EXPECT_EQ(outline[7 * 32 + 11], drawn) << "edge 1-2";
    EXPECT_EQ(outline[7 * 32 + 2], drawn) << "edge 2-0";
    EXPECT_EQ(outline[5 * 32 + 5], black) << "the inside";

    struct Case {
        const char* what;
        int32_t x0, y0, x1, y1, x2, y2;
        bool shown;
    } cases[] = {
        { "all x beyond 640", 650, 10, 690, 10, 670, 40, false },
        { "all y beyond 480", 10, 485, 60, 490, 30, 499, false },
        { "one x at 640", 640, 10, 690, 10, 670, 40, true },
        { "one y at 480", 10, 480, 60, 490, 30, 499, true },
    };
    for (const Case& c : cases) {
        auto big = picture([&](auto* g) {
            g->setColor(0xFFC0);
            CachedFrames::drawTriangleOutline(g, c.x0, c.y0, c.x1, c.y1, c.x2, c.y2);
        }, 700, 500);
        EXPECT_EQ(big[static_cast<size_t>(c.y1) * 700 + static_cast<size_t>(c.x1)] != black, c.shown) << c.what;
    }
}
