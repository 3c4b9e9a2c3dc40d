// Text: the one system font's metrics, and drawn text that is exactly the colour on untouched
// pixels.

#include "tests/platform/LcduiFixture.h"

#include "platform/lcdui/Font.h"
#include "platform/lcdui/PixelFormat.h"
#include "platform/lcdui/TextRenderer.h"

#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>

#include <set>

namespace {

using Font = javax_microedition_lcdui_Font;
using Graphics = javax_microedition_lcdui_Graphics;

// Each test stops before it starts when the renderer has no font, and the message names the font
// package; otherwise every check below would fail for that one reason.
class TextTest : public LcduiTest {
protected:
    void SetUp() override
    {
        LcduiTest::SetUp();
        ASSERT_TRUE(lcdui::TextRenderer::shared().isAvailable()) << "the system font (fonts-dejavu-core) is missing";
    }

    // Pixels that differ from the background the target was filled with.
    static int32_t inked(GuardedTarget& t, uint16_t background)
    {
        // Counts pixels that differ from the background, over every pixel snapshot returns,
        // including the glyphs' own.
        int32_t n = 0;
        for (uint16_t p : t.snapshot())
            n += p != background;
        return n;
    }
};

// The rows and columns a glyph inks, relative to the pen on the baseline (y grows downwards,
// so a row above the baseline is negative; the row just above it is -1).
struct InkBox {
    // The box starts inverted (top above bottom), so empty() is true until the first add, which
    // sets all four bounds to that point.
    int32_t top = INT_MAX, bottom = INT_MIN, left = INT_MAX, right = INT_MIN;
    bool empty() const { return top > bottom; }
    void add(int32_t x, int32_t y)
    {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
    }
    // Defaulted equality compares all four bounds, so EXPECT_EQ can set the drawn box against
    // FreeType's.
    bool operator==(const InkBox&) const = default;
};

// Lets googletest print a mismatched InkBox by its rows and columns.
std::ostream& operator<<(std::ostream& out, const InkBox& box)
{
    return out << "rows " << box.top << ".." << box.bottom << ", columns " << box.left << ".." << box.right;
}

// The glyph's ink as FreeType itself places it, from a face of its own: the drawing code's
// glyph cache and line layout play no part.
InkBox freeTypeInk(char16_t c)
{
    // The box stays empty if the library, face, size or glyph fails to load. Callers assert that
    // it is not empty, so a missing font becomes a test failure.
    InkBox box;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return box;
    for (const char* path : { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf" }) {
        if (FT_New_Face(library, path, 0, &face) == 0)
            break;
        // Cleared so that after the loop face is non-null only when one of the paths opened.
        face = nullptr;
    }
    // The renderer's own pixel size and a monochrome render are used: each pixel is either inked
    // or not, which matches text drawn in one exact colour.
    if (face && FT_Set_Pixel_Sizes(face, 0, lcdui::TextRenderer::kPixelSize) == 0
        && FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (int32_t row = 0; row < static_cast<int32_t>(bitmap.rows); ++row) {
            // pitch is the byte length of one bitmap row, so this is the start of the given row.
            const uint8_t* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (int32_t column = 0; column < static_cast<int32_t>(bitmap.width); ++column) {
                // Monochrome rows pack eight pixels per byte, leftmost in the high bit. Column 10
                // is byte 1, bit 7 - 2 = 5. bitmap_top counts rows above the baseline, so with
                // bitmap_top 10, row 0 maps to -10 and row 9 to -1.
                if ((bits[column >> 3] >> (7 - (column & 7))) & 1)
                    box.add(slot->bitmap_left + column, row - slot->bitmap_top);
            }
        }
    }
    // The face is released before the library that owns it.
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return box;
}

// Thirty-six face, style and size combinations must all share the default font's height and
// baseline, while each getter still returns the value it was asked for.
TEST_F(TextTest, EveryFontHasTheSameMetrics)
{
    Font* base = Font::getDefaultFont();
    ASSERT_NE(base, nullptr);
    EXPECT_GT(base->getHeight(), 0);
    EXPECT_GT(base->getBaselinePosition(), 0);
    // The baseline lies strictly inside the line: some rows are above it and some below.
    EXPECT_LT(base->getBaselinePosition(), base->getHeight());
    for (int32_t face : { 0, 32, 64 }) {
        for (int32_t style : { 0, 1, 2, 4 }) {
            for (int32_t size : { 0, 8, 16 }) {
                Font* font = Font::getFont(face, style, size);
                EXPECT_EQ(font->getHeight(), base->getHeight());
                EXPECT_EQ(font->getBaselinePosition(), base->getBaselinePosition());
                EXPECT_EQ(font->getFace(), face);
                EXPECT_EQ(font->getStyle(), style);
                EXPECT_EQ(font->getSize(), size);
            }
        }
    }
}

TEST_F(TextTest, WidthsAreSumsOfCharacterWidths)
{
    Font* font = Font::getDefaultFont();
    EXPECT_EQ(font->stringWidth(tolv::newString(u"")), 0);
    int32_t sum = 0;
    for (char16_t c : std::u16string(u"Wiö¿"))
        sum += font->charWidth(c);
    EXPECT_GT(sum, 0);
    EXPECT_EQ(font->stringWidth(tolv::newString(u"Wiö¿")), sum);
    // An x pads each end, so offset 1 and length 4 select exactly "Wiö¿".
    CharArray* chars = CharArray::create(6);
    const char16_t text[] = u"xWiö¿x";
    for (int32_t i = 0; i < 6; ++i)
        chars->set(i, text[i]);
    EXPECT_EQ(font->charsWidth(chars, 1, 4), sum);
    EXPECT_EQ(font->charsWidth(chars, 2, 0), 0);
    // Offset 4 plus length 3 runs past the six chars. The width is 0 and an
    // ArrayIndexOutOfBoundsException is left pending, which must be cleared so later code does not
    // see it.
    EXPECT_EQ(font->charsWidth(chars, 4, 3), 0);
    ASSERT_NE(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(tolv::exceptionPending()->classId, tolv::exc::ArrayIndexOutOfBoundsException);
    tolv::clearPendingException();
}

// A rendered picture holds only two values: the key background and the colour with its top byte
// cleared, so 0x12345678 becomes 0x00345678. Its width matches TextWidth and its height matches
// the renderer's line height.
TEST_F(TextTest, TextPicturesHoldOnlyTheKeyAndTheColour)
{
    lcdui::TextPicture picture = lcdui::RenderText(u"Hallo ÄÖÜ ¿à", 0x12345678);
    ASSERT_GT(picture.width, 0);
    EXPECT_EQ(picture.width, lcdui::TextWidth(u"Hallo ÄÖÜ ¿à"));
    EXPECT_EQ(picture.height, lcdui::TextRenderer::shared().height());
    std::set<uint32_t> values(picture.pixels.begin(), picture.pixels.end());
    EXPECT_EQ(values, (std::set<uint32_t> { lcdui::kTextBackground, 0x00345678u }));
}

TEST_F(TextTest, DrawnGlyphPixelsAreExactlyTheColourAndTheBackgroundNeverShows)
{
    const uint16_t background = 0x1234;
    // Every pixel must be either the untouched background 0x1234 or exactly the RGB565 form of the
    // colour, with no blending and no box behind the glyphs.
    for (int32_t colour : { 0xFFFFFF, 0x000000, 0x00F800, 0x123456, 0x00F81E }) {
        GuardedTarget t(120, 30, 0, background);
        t.graphics->setColor(colour);
        t.graphics->drawString(tolv::newString(u"Wg ÿ¿ö"), 2, 2, 0);
        uint16_t ink = lcdui::toRgb565(static_cast<uint32_t>(colour));
        int32_t drawn = 0;
        for (uint16_t p : t.snapshot()) {
            EXPECT_TRUE(p == background || p == ink) << std::hex << p << " for colour " << colour;
            drawn += p == ink;
        }
        // More than 20 inked pixels shows that the string was really drawn, not skipped.
        EXPECT_GT(drawn, 20) << colour;
        EXPECT_TRUE(t.guardsIntact());
    }
}

TEST_F(TextTest, TextInTheKeyColourIsSkippedLikeBackground)
{
    // (0, 0xF8, 0x1F) renders as the 32-bit value 0x0000F81F, the picture's background.
    GuardedTarget t(60, 30, 0, 0x4321);
    t.graphics->setColor(0x00F81F);
    t.graphics->drawString(tolv::newString(u"Key"), 0, 0, 0);
    // The picture treats pixels equal to its key as background, so text in that colour changes
    // nothing.
    EXPECT_EQ(inked(t, 0x4321), 0);
}

TEST_F(TextTest, LatinOneLettersDraw)
{
    // Each Latin-1 letter must ink more than three pixels and have a positive width, so none of
    // them falls back to an empty glyph.
    for (char16_t c : { u'ö', u'à', u'¿', u'ß', u'É', u'ñ' }) {
        GuardedTarget t(30, 30);
        t.graphics->setColor(0xFFFFFF);
        t.graphics->drawChar(c, 5, 5, Graphics::TOP | Graphics::LEFT);
        EXPECT_GT(inked(t, 0), 3) << static_cast<int>(c);
        EXPECT_GT(lcdui::TextWidth(std::u16string(1, c)), 0);
    }
}

TEST_F(TextTest, AnchorsPlaceThePicture)
{
    const std::u16string text = u"Mm";
    const int32_t w = lcdui::TextWidth(text);
    const int32_t h = lcdui::TextRenderer::shared().height();
    const int32_t baseline = lcdui::TextRenderer::shared().ascent();
    struct Case {
        int32_t anchor;
        int32_t left, top;
    };
    // Drawn at (40, 30); bits apply in the order LEFT, TOP, RIGHT, BOTTOM, HCENTER, BASELINE.
    const Case cases[] = {
        { 0, 40, 30 },
        { Graphics::TOP | Graphics::LEFT, 40, 30 },
        { Graphics::TOP | Graphics::RIGHT, 40 - w, 30 },
        { Graphics::BOTTOM | Graphics::LEFT, 40, 30 - h },
        { Graphics::TOP | Graphics::HCENTER, 40 - (w >> 1), 30 },
        { Graphics::BASELINE | Graphics::LEFT, 40, 30 - baseline },
        { Graphics::BOTTOM | Graphics::HCENTER, 40 - (w >> 1), 30 - h },
        { Graphics::LEFT | Graphics::RIGHT | Graphics::TOP, 40 - w, 30 },
        { Graphics::LEFT, 40, 0 },                     // no vertical bit: top stays 0
        { Graphics::TOP | Graphics::VCENTER, 0, 30 },  // VCENTER is no text anchor, nor horizontal
    };
    // The picture is rendered once. The expected ink at target pixel (x, y) is the picture pixel
    // at (x - 3 - left, y + 2 - top), which undoes the translation and the anchor shift.
    lcdui::TextPicture picture = lcdui::RenderText(text, 0xFFFFFF);
    for (const Case& c : cases) {
        GuardedTarget t(100, 80);
        // translate(3, -2) moves the drawing 3 columns right and 2 rows up.
        t.graphics->translate(3, -2);
        t.graphics->setColor(0xFFFFFF);
        // The anchor cases above fix left and top. w >> 1 rounds down: a width of 25 moves the
        // left edge back 12.
        t.graphics->drawString(tolv::newString(text), 40, 30, c.anchor);
        for (int32_t y = 0; y < 80; ++y) {
            for (int32_t x = 0; x < 100; ++x) {
                int32_t px = x - 3 - c.left, py = y + 2 - c.top;
                bool ink = px >= 0 && px < picture.width && py >= 0 && py < picture.height && picture.pixels[py * picture.width + px] != lcdui::kTextBackground;
                // Each pixel must be white exactly where the picture has ink, so an offset of one
                // pixel in any case fails.
                ASSERT_EQ(t.at(x, y) == 0xFFFF, ink) << "anchor " << c.anchor << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(TextTest, GlyphInkSitsWhereTheFontPutsItAgainstTheBaseline)
{
    // The other text tests compare the drawing with the renderer's own picture, so a glyph
    // drawn a row off inside that picture passes them; here the place comes from the font.
    Font* font = Font::getDefaultFont();
    const int32_t baseline = font->getBaselinePosition();
    const int32_t height = font->getHeight();
    const int32_t x = 10, y = 30;
    // H stands on the baseline, p hangs below it, É reaches up to the accent.
    for (char16_t c : { u'H', u'p', u'É' }) {
        // The glyph box is measured from the pen on the baseline, in the same frame the drawn
        // pixels are brought into below.
        const InkBox glyph = freeTypeInk(c);
        ASSERT_FALSE(glyph.empty()) << static_cast<int>(c);
        if (c == u'H') {
            // A bottom of -1 means H's lowest ink sits on the row just above the baseline row.
            EXPECT_EQ(glyph.bottom, -1) << "H's ink ends on the row above the baseline";
        }
        for (int32_t anchor : { Graphics::TOP | Graphics::LEFT, Graphics::BASELINE | Graphics::LEFT }) {
            SCOPED_TRACE(testing::Message() << "char " << static_cast<int>(c) << ", anchor " << anchor);
            // With BASELINE, y names the baseline, so the line starts baseline rows higher; with
            // TOP, y is the line's top.
            const int32_t lineTop = anchor & Graphics::BASELINE ? y - baseline : y;
            // For TOP at y = 30 the baseline row is 30 + baseline; for BASELINE it is 30 itself.
            const int32_t baselineRow = lineTop + baseline;
            GuardedTarget t(40, 70);
            t.graphics->setColor(0xFFFFFF);
            t.graphics->drawChar(c, x, y, anchor);
            InkBox drawn;
            for (int32_t py = 0; py < 70; ++py)
                for (int32_t px = 0; px < 40; ++px)
                    if (t.at(px, py))
                        drawn.add(px - x, py - baselineRow);
            // Comparing all four bounds catches a glyph drawn one row or one column off.
            EXPECT_EQ(drawn, glyph);
            // The whole glyph stays inside the line the Font's height gives.
            EXPECT_GE(drawn.top + baselineRow, lineTop);
            EXPECT_LT(drawn.bottom + baselineRow, lineTop + height);
        }
    }
}

TEST_F(TextTest, BadSubstringsAndNullTextsDrawNothing)
{
    GuardedTarget t(60, 30);
    t.graphics->setColor(0xFFFFFF);
    String* text = tolv::newString(u"Hello");
    // The calls that must draw nothing: a null string, negative offset or length, a substring past
    // the end (3 + 3 > 5), INT_MAX offset and length, an empty string and a null char array.
    t.graphics->drawString(nullptr, 0, 0, 0);
    t.graphics->drawSubstring(text, -1, 2, 0, 0, 0);
    t.graphics->drawSubstring(text, 2, -1, 0, 0, 0);
    t.graphics->drawSubstring(text, 3, 3, 0, 0, 0);
    t.graphics->drawSubstring(text, INT_MAX, INT_MAX, 0, 0, 0);
    t.graphics->drawString(tolv::newString(u""), 0, 0, 0);
    t.graphics->drawChars(nullptr, 0, 1, 0, 0, 0);
    EXPECT_EQ(inked(t, 0), 0);
    // A valid substring ("el") does draw, which shows the target and colour were able to ink all
    // along.
    t.graphics->drawSubstring(text, 1, 2, 0, 0, 0);
    EXPECT_GT(inked(t, 0), 0);
}

TEST_F(TextTest, TextIsClippedToTheClip)
{
    GuardedTarget t(80, 30);
    t.graphics->setColor(0xFFFFFF);
    // The clip covers columns 10..21 and rows 5..12; any ink outside that box is a failure.
    t.graphics->setClip(10, 5, 12, 8);
    t.graphics->drawString(tolv::newString(u"WWWWWWWW"), 0, 0, 0);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 80; ++x)
            if (t.at(x, y)) {
                EXPECT_TRUE(x >= 10 && x < 22 && y >= 5 && y < 13) << x << "," << y;
            }
    // Some ink inside the clip proves that clipping did not simply drop the whole string.
    EXPECT_GT(inked(t, 0), 0);
}

}
