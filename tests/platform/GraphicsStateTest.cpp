// Colour, clip and translation state of Graphics, and the simplest fills.

#include "tests/platform/LcduiFixture.h"

#include "platform/lcdui/Font.h"
#include "platform/lcdui/PixelFormat.h"
#include "platform/lcdui/RectFill.h"

#include <climits>
#include <string>
#include <vector>

namespace {

using Graphics = javax_microedition_lcdui_Graphics;

// No state is added to LcduiTest; the tests build a GuardedTarget each time.
class GraphicsStateTest : public LcduiTest { };

// getColor must return the value with 0xFF000000 OR'ed in, so alpha bits from the caller are
// replaced. For example, 0xDC000000 reads back as 0xFF000000 with all components 0, and -1 reads
// back as 0xFFFFFFFF with 255 in each.
TEST_F(GraphicsStateTest, SetColorAlwaysStoresAnOpaqueColour)
{
    GuardedTarget t(4, 4);
    for (int32_t rgb : { 0, 0x123456, static_cast<int32_t>(0xDC000000), -1, 0x00FF00FF }) {
        t.graphics->setColor(rgb);
        EXPECT_EQ(static_cast<uint32_t>(t.graphics->getColor()), static_cast<uint32_t>(rgb) | 0xFF000000u) << rgb;
        EXPECT_EQ(t.graphics->getRedComponent(), (rgb >> 16) & 0xFF);
        EXPECT_EQ(t.graphics->getGreenComponent(), (rgb >> 8) & 0xFF);
        EXPECT_EQ(t.graphics->getBlueComponent(), rgb & 0xFF);
    }
}

// Each component outside 0 to 255 logs its own message and keeps only its low 8 bits: 256 gives 0,
// -1 gives 0xFF, and 0x1FF gives 0xFF.
TEST_F(GraphicsStateTest, SetColorComponentsLogOutOfRangeOnesAndKeepTheirBits)
{
    struct Case {
        int32_t r, g, b;
        uint32_t stored;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        { 1, 2, 3, 0xFF010203u, {} },
        { 255, 255, 255, 0xFFFFFFFFu, {} },
        { 256, 0, 0, 0xFF000000u, { "setColor r" } },
        { -1, 0, 0, 0xFFFF0000u, { "setColor r" } },
        { 0, 0x1FF, 0, 0xFF01FF00u, { "setColor g" } },
        { 0, 0, 0x100, 0xFF000100u, { "setColor b" } },
        { -1, -1, -1, 0xFFFFFFFFu, { "setColor r", "setColor g", "setColor b" } },
    };
    GuardedTarget t(4, 4);
    for (const Case& c : cases) {
        // A new capture for each case keeps one case's messages from satisfying the next case's
        // checks.
        tolv::LogCapture log;
        t.graphics->setColor(c.r, c.g, c.b);
        EXPECT_EQ(static_cast<uint32_t>(t.graphics->getColor()), c.stored) << c.r << "," << c.g << "," << c.b;
        // The check runs both ways: a message must appear for each component that is out of range
        // and be absent for each one that is in range.
        for (const char* text : { "setColor r", "setColor g", "setColor b" }) {
            bool expected = std::find(c.logged.begin(), c.logged.end(), text) != c.logged.end();
            EXPECT_EQ(log.contains(text), expected) << text << " for " << c.r << "," << c.g << "," << c.b;
        }
    }
}

// getClip* answers relative to the translation. For example, in case three, translate (3, 4) and
// setClip(0, 0, 100, 100) reach (3, 4)-(103, 104) in target terms, which is clamped to the 16 x 12
// target and read back as (0, 0, 13, 8).
TEST_F(GraphicsStateTest, ClipIsKeptAbsoluteAndClampedToTheTarget)
{
    struct Case {
        int32_t tx, ty;
        bool intersect;
        int32_t x, y, w, h;
        int32_t clipX, clipY, clipW, clipH;
    };
    // Target 16 x 12; each case starts from a fresh Graphics (clip = whole target).
    const Case cases[] = {
        { 0, 0, false, 2, 3, 5, 4, 2, 3, 5, 4 },
        { 0, 0, false, -5, -5, 10, 10, 0, 0, 5, 5 },
        { 3, 4, false, 0, 0, 100, 100, -3 + 3, -4 + 4, 13, 8 },
        { 3, 4, false, -3, -4, 16, 12, -3, -4, 16, 12 },
        { 0, 0, true, 4, 4, 100, 2, 4, 4, 12, 2 },
        { 2, 0, true, -10, 1, 11, 1, -2, 1, 3, 1 },
        { 0, 0, false, INT_MAX - 1, 0, INT_MAX, 5, INT_MAX - 1, 0, 16 - (INT_MAX - 1), 5 },
        { 0, 0, false, 0, 0, INT_MAX, INT_MAX, 0, 0, 16, 12 },
        { 0, 0, false, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, -1, -1 }, // right = INT_MIN + INT_MAX, before the clamp
    };
    for (const Case& c : cases) {
        // Builds a new target and Graphics for every case, so translations and clips do not add up
        // from one case to the next.
        GuardedTarget t(16, 12);
        Graphics* g = t.graphics;
        g->translate(c.tx, c.ty);
        if (c.intersect)
            g->clipRect(c.x, c.y, c.w, c.h);
        else
            g->setClip(c.x, c.y, c.w, c.h);
        EXPECT_EQ(g->getTranslateX(), c.tx);
        EXPECT_EQ(g->getTranslateY(), c.ty);
        EXPECT_EQ(g->getClipX(), c.clipX) << c.x << "," << c.y << "," << c.w << "," << c.h;
        EXPECT_EQ(g->getClipY(), c.clipY);
        EXPECT_EQ(g->getClipWidth(), c.clipW);
        EXPECT_EQ(g->getClipHeight(), c.clipH);
    }
}

// The clip stays at target (2, 2)-(6, 6) after translate(5, 1) and is read back as (-3, 1). The
// large fill therefore colours only that 4 x 4 square, with 0xFFFF as white in RGB565.
TEST_F(GraphicsStateTest, TranslateDoesNotMoveTheClip)
{
    GuardedTarget t(16, 12);
    t.graphics->setClip(2, 2, 4, 4);
    t.graphics->translate(5, 1);
    EXPECT_EQ(t.graphics->getClipX(), 2 - 5);
    EXPECT_EQ(t.graphics->getClipY(), 2 - 1);
    t.graphics->setColor(0xFFFFFF);
    t.graphics->fillRect(-100, -100, 200, 200);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(t.at(x, y), (x >= 2 && x < 6 && y >= 2 && y < 6) ? 0xFFFF : 0) << x << "," << y;
}

// Font, stroke style and gray scale must leave colour, clip and translation as they were. The clip
// (1, 1, 5, 5) reads back as (0, -1) only because of translate(1, 2). The all-zero snapshot shows
// that none of these calls drew anything.
TEST_F(GraphicsStateTest, FontStrokeAndGrayScaleMembersChangeNothing)
{
    GuardedTarget t(8, 8);
    t.graphics->setColor(0x123456);
    t.graphics->setClip(1, 1, 5, 5);
    t.graphics->translate(1, 2);
    t.graphics->setFont(javax_microedition_lcdui_Font::getDefaultFont());
    t.graphics->setStrokeStyle(1);
    t.graphics->setGrayScale(200);
    EXPECT_EQ(t.graphics->getStrokeStyle(), 0);
    EXPECT_EQ(t.graphics->getGrayScale(), 0);
    EXPECT_EQ(static_cast<uint32_t>(t.graphics->getColor()), 0xFF123456u) << "the gray scale is not a colour";
    EXPECT_EQ(t.graphics->getClipX(), 0);
    EXPECT_EQ(t.graphics->getClipY(), -1);
    EXPECT_EQ(t.graphics->getClipWidth(), 5);
    EXPECT_EQ(t.graphics->getTranslateX(), 1);
    EXPECT_EQ(t.graphics->getTranslateY(), 2);
    for (uint16_t p : t.snapshot())
        EXPECT_EQ(p, 0);
}

// The target starts as 0x1234, so any drawing before setColor would change a pixel.
TEST_F(GraphicsStateTest, AFreshGraphicsDrawsNothingUntilSetColor)
{
    GuardedTarget t(8, 8, javax_microedition_lcdui_Image::kRgb565, 0x1234);
    t.graphics->fillRect(0, 0, 8, 8);
    t.graphics->drawLine(0, 0, 7, 7);
    t.graphics->drawRect(1, 1, 3, 3);
    for (uint16_t p : t.snapshot())
        EXPECT_EQ(p, 0x1234);
    t.graphics->setColor(0);
    t.graphics->fillRect(0, 0, 8, 8);
    for (uint16_t p : t.snapshot())
        EXPECT_EQ(p, 0x0000);
}

// Two examples: (11, 5, 10, 1) spans x 11 to 20, and only column 11 is inside the clip, giving 1
// pixel. (-5, -5, INT_MAX, INT_MAX) covers the whole 8 x 8 clip, giving 64.
TEST_F(GraphicsStateTest, FillRectClipsAtTheEdges)
{
    struct Case {
        int32_t x, y, w, h;
        int32_t drawn;
    };
    // Clip (4, 4)-(12, 12) of a 16 x 16 target.
    const Case cases[] = {
        { 5, 5, 0, 3, 0 },
        { 5, 5, 3, 0, 0 },
        { 5, 5, -2, 3, 0 },
        { 0, 5, 4, 1, 0 },    // ends exactly at the clip's left edge
        { 0, 5, 5, 1, 1 },    // one column inside
        { 5, 0, 1, 4, 0 },
        { 5, 0, 1, 5, 1 },
        { 11, 5, 10, 1, 1 },  // cut at the right edge
        { 0, 0, 100, 100, 64 },
        { INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0 },
        { -5, -5, INT_MAX, INT_MAX, 64 },
    };
    for (const Case& c : cases) {
        GuardedTarget t(16, 16);
        t.graphics->setClip(4, 4, 8, 8);
        t.graphics->setColor(0xFFFFFF);
        t.graphics->fillRect(c.x, c.y, c.w, c.h);
        int32_t drawn = 0;
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                if (t.at(x, y) == 0xFFFF) {
                    ++drawn;
                    EXPECT_TRUE(x >= 4 && x < 12 && y >= 4 && y < 12);
                }
            }
        }
        EXPECT_EQ(drawn, c.drawn) << c.x << "," << c.y << "," << c.w << "," << c.h;
        // The guards are checked after every case, including the INT_MIN and INT_MAX ones, where
        // the edge arithmetic is most likely to go astray.
        EXPECT_TRUE(t.guardsIntact());
    }
}

// drawRect(x, y, w, h) covers columns x to x + w and rows y to y + h. So (0, 0, 0, 0) sets a
// single pixel, and (1, 2, 3, 2) outlines x 1 to 4 by y 2 to 4.
TEST_F(GraphicsStateTest, DrawRectOutlinesWPlusOneByHPlusOne)
{
    GuardedTarget t(8, 8);
    t.graphics->setColor(0xFFFFFF);
    t.graphics->drawRect(0, 0, 0, 0);
    int32_t drawn = 0;
    for (uint16_t p : t.snapshot())
        drawn += p == 0xFFFF;
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(t.at(0, 0), 0xFFFF);

    t.fill(0);
    t.graphics->drawRect(1, 2, 3, 2);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            bool inBox = x >= 1 && x <= 4 && y >= 2 && y <= 4;
            bool onEdge = inBox && (x == 1 || x == 4 || y == 2 || y == 4);
            EXPECT_EQ(t.at(x, y), onEdge ? 0xFFFF : 0) << x << "," << y;
        }
    }
}

TEST_F(GraphicsStateTest, FillRect16LogsAnEmptyHeight)
{
    uint16_t pixels[4] = { 1, 2, 3, 4 };
    tolv::LogCapture log;
    // The arguments are pixels, stride 2, width 2, height 0. A zero height must log the check and
    // leave the first pixel at 1.
    lcdui::FillRect16(pixels, 2, 2, 0, 0xFFFF);
    EXPECT_TRUE(log.contains("FillRect16 h > 0"));
    EXPECT_EQ(pixels[0], 1);
}

// The row is 100 pixels of 0x1111, so a pixel written before start or past start + w shows up at
// once. Starts 0 to 8 with these widths move the fill across block boundaries.
TEST_F(GraphicsStateTest, FillRect16StoresEveryPixelWhateverTheAlignment)
{
    // Widths and start columns around the 32-pixel store blocks.
    for (int32_t start = 0; start < 9; ++start) {
        for (int32_t w : { 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 64, 65 }) {
            std::vector<uint16_t> row(100, 0x1111);
            lcdui::FillRect16(row.data() + start, 100, w, 1, 0xBEEF);
            for (int32_t i = 0; i < 100; ++i)
                ASSERT_EQ(row[i], (i >= start && i < start + w) ? 0xBEEF : 0x1111) << start << " " << w << " " << i;
        }
    }
}

TEST_F(GraphicsStateTest, BlendedFillFollowsTheFieldFormula)
{
    // Only a colour whose alpha is not 0xFF blends: set the field directly, as a Graphics that
    // never saw setColor holds alpha 0.
    for (uint32_t alpha : { 0u, 1u, 64u, 128u, 200u, 255u }) {
        // 0x8410 in RGB565 is red 0x10, green 0x20 and blue 0x10, the destination each channel
        // blends from.
        GuardedTarget t(4, 1, javax_microedition_lcdui_Image::kRgb565, 0x8410);
        uint32_t argb = alpha << 24 | 0x00C08040u;
        t.graphics->colour = static_cast<int32_t>(argb);
        // Alpha 255 is skipped: an opaque colour does not blend.
        if (alpha == 255)
            continue;
        t.graphics->fillRect(0, 0, 4, 1);
        // Each channel is dst * (256 - a) >> 8 plus the source reduced to 5 or 6 bits times a >>
        // 8. At a = 128: red is 8 + 12 = 0x14, green is 16 + 16 = 0x20, blue is 8 + 4 = 0x0C.
        uint32_t r = (0x10 * (256 - alpha) >> 8) + ((0xC0 * alpha) >> 11);
        uint32_t g = (0x20 * (256 - alpha) >> 8) + ((0x80 * alpha) >> 10);
        uint32_t b = (0x10 * (256 - alpha) >> 8) + ((0x40 * alpha) >> 11);
        // At alpha 0 the background must stay exactly as it was.
        uint16_t expected = alpha == 0 ? 0x8410 : static_cast<uint16_t>(r << 11 | g << 5 | b);
        EXPECT_EQ(t.at(2, 0), expected) << alpha;
    }
}

}
