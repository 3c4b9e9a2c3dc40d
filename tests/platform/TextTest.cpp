// Text: the one system font's metrics, and drawn text that is exactly the colour on untouched
// pixels.

#include "tests/platform/LcduiFixture.h"

#include "platform/lcdui/Font.h"
#include "platform/lcdui/PixelFormat.h"
#include "platform/lcdui/TextRenderer.h"

#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <climits>

#include <set>

namespace {

using Font = javax_microedition_lcdui_Font;
using Graphics = javax_microedition_lcdui_Graphics;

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
        int32_t n = 0;
        for (uint16_t p : t.snapshot())
            n += p != background;
        return n;
    }
};

TEST_F(TextTest, EveryFontHasTheSameMetrics)
{
    Font* base = Font::getDefaultFont();
    ASSERT_NE(base, nullptr);
    EXPECT_GT(base->getHeight(), 0);
    EXPECT_GT(base->getBaselinePosition(), 0);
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
    CharArray* chars = CharArray::create(6);
    const char16_t text[] = u"xWiö¿x";
    for (int32_t i = 0; i < 6; ++i)
        chars->set(i, text[i]);
    EXPECT_EQ(font->charsWidth(chars, 1, 4), sum);
    EXPECT_EQ(font->charsWidth(chars, 2, 0), 0);
    EXPECT_EQ(font->charsWidth(chars, 4, 3), 0);
    ASSERT_NE(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(tolv::exceptionPending()->classId, tolv::exc::ArrayIndexOutOfBoundsException);
    tolv::clearPendingException();
}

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
    EXPECT_EQ(inked(t, 0x4321), 0);
}

TEST_F(TextTest, LatinOneLettersDraw)
{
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
    lcdui::TextPicture picture = lcdui::RenderText(text, 0xFFFFFF);
    for (const Case& c : cases) {
        GuardedTarget t(100, 80);
        t.graphics->translate(3, -2);
        t.graphics->setColor(0xFFFFFF);
        t.graphics->drawString(tolv::newString(text), 40, 30, c.anchor);
        for (int32_t y = 0; y < 80; ++y) {
            for (int32_t x = 0; x < 100; ++x) {
                int32_t px = x - 3 - c.left, py = y + 2 - c.top;
                bool ink = px >= 0 && px < picture.width && py >= 0 && py < picture.height && picture.pixels[py * picture.width + px] != lcdui::kTextBackground;
                ASSERT_EQ(t.at(x, y) == 0xFFFF, ink) << "anchor " << c.anchor << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(TextTest, BadSubstringsAndNullTextsDrawNothing)
{
    GuardedTarget t(60, 30);
    t.graphics->setColor(0xFFFFFF);
    String* text = tolv::newString(u"Hello");
    t.graphics->drawString(nullptr, 0, 0, 0);
    t.graphics->drawSubstring(text, -1, 2, 0, 0, 0);
    t.graphics->drawSubstring(text, 2, -1, 0, 0, 0);
    t.graphics->drawSubstring(text, 3, 3, 0, 0, 0);
    t.graphics->drawSubstring(text, INT_MAX, INT_MAX, 0, 0, 0);
    t.graphics->drawString(tolv::newString(u""), 0, 0, 0);
    t.graphics->drawChars(nullptr, 0, 1, 0, 0, 0);
    EXPECT_EQ(inked(t, 0), 0);
    t.graphics->drawSubstring(text, 1, 2, 0, 0, 0);
    EXPECT_GT(inked(t, 0), 0);
}

TEST_F(TextTest, TextIsClippedToTheClip)
{
    GuardedTarget t(80, 30);
    t.graphics->setColor(0xFFFFFF);
    t.graphics->setClip(10, 5, 12, 8);
    t.graphics->drawString(tolv::newString(u"WWWWWWWW"), 0, 0, 0);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 80; ++x)
            if (t.at(x, y)) {
                EXPECT_TRUE(x >= 10 && x < 22 && y >= 5 && y < 13) << x << "," << y;
            }
    EXPECT_GT(inked(t, 0), 0);
}

}
