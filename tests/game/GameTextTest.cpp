// The game's text helpers (GameText::drawTextFont and the rest) on the fixture font: pages split at
// '^', wrapped paragraphs drawn a few lines at a time, slanted texts and titles, gauge numbers
// and icon lists, each checked glyph by glyph.

#include "game/machine/FrameDriver.h"
#include "game/base/LifecycleStatics.h"
#include "game/sprites/GameText.h"
#include "platform/lcdui/Graphics.h"
#include "game/base/TextPack.h"
#include "game/base/GameState.h"
#include "tests/game/FontFixture.h"

using namespace font_test;

namespace {

class GameTextTest : public FontTest {
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        LifecycleStatics::fonts = ObjectArray::create(7);
        LifecycleStatics::fonts->set(1, font);
        LifecycleStatics::fonts->set(2, font);
        LifecycleStatics::sprites = ObjectArray::create(37);
        StaticClass::pool()->set(26, str(u""));
        StaticClass::pool()->set(71, str(u"\n"));
        StaticClass::pool()->set(292, str(u","));
    }
    void TearDown() override
    {
        TextPack::textCache = nullptr;
        TextPack::textCount = 0;
        LifecycleStatics::fonts = nullptr;
        LifecycleStatics::sprites = nullptr;
        GameState::currentGraphics = nullptr;
        FontTest::TearDown();
    }

    // The glyphs that painting on the game's Graphics draws.
    std::vector<Dot> gameDraws(const std::function<void()>& paint, int32_t w = 120, int32_t h = 60)
    {
        return draws(
            [&](javax_microedition_lcdui_Graphics* g) {
                GameState::currentGraphics = g;
                paint();
            },
            w, h);
    }

    // The one text of a text pack held in its cache.
    void setText(std::u16string_view text)
    {
        TextPack::textCount = 1;
        TextPack::textCache = ObjectArray::create(1);
        TextPack::textCache->set(0, str(text));
    }

    static CharArray* chars(std::u16string_view text)
    {
        CharArray* out = CharArray::create(static_cast<int32_t>(text.size()));
        for (size_t i = 0; i < text.size(); ++i)
            out->set(static_cast<int32_t>(i), text[i]);
        return out;
    }
    static std::u16string units(CharArray* chars)
    {
        std::u16string out;
        for (int32_t i = 0; chars && i < chars->count(); ++i)
            out.push_back(chars->get(i));
        return out;
    }
    static std::vector<Dot> sorted(std::vector<Dot> dots)
    {
        std::sort(dots.begin(), dots.end());
        return dots;
    }
};

}

TEST_F(GameTextTest, PagesAndParagraphs)
{
    // Both separators end a line.
    EXPECT_EQ(GameText::countLines(chars(u"A^B\nC")), 3);
    EXPECT_EQ(GameText::countLines(chars(u"")), 1);
    EXPECT_EQ(sorted(gameDraws([&] { GameText::drawWrappedText(str(u"A^B"), 1, 20, 10, 0); })),
              sorted({ { 20, 10, 4, 0 }, { 20, 22, 5, 0 } }));

    // "AB " fits 20 pixels, "AB A" does not: five lines of "AB".
    CharArray* paragraph = chars(u"AB AB AB AB AB");
    EXPECT_EQ(units(GameText::wrapForFont(paragraph, 1, 20)), u"AB \nAB \nAB \nAB \nAB");
    int32_t lines = 0;
    auto all = gameDraws([&] { lines = GameText::drawTextWrapped(paragraph, 1, 20, 0, 20, 0); });
    EXPECT_EQ(lines, 5);
    EXPECT_EQ(all.size(), 10u);

    // Two of five lines: the rest comes back with its separators.
    CharArray* rest = nullptr;
    auto two = gameDraws([&] { rest = GameText::wrapTextLines(paragraph, 1, 20, 10, 2, 20, 0); });
    EXPECT_EQ(units(rest), u"AB \nAB \nAB");
    EXPECT_EQ(sorted(two), sorted({ { 20, 10, 4, 0 }, { 26, 10, 5, 0 }, { 20, 22, 4, 0 }, { 26, 22, 5, 0 } }));
    // Enough lines: everything is drawn and nothing comes back.
    auto five = gameDraws([&] { rest = GameText::wrapTextLines(paragraph, 1, 20, 0, 5, 20, 0); });
    EXPECT_EQ(rest, nullptr);
    EXPECT_EQ(five.size(), 10u);
    // No lines: nothing drawn, the whole wrapped text back.
    auto none = gameDraws([&] { rest = GameText::wrapTextLines(paragraph, 1, 20, 0, 0, 20, 0); });
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(units(rest), u"AB \nAB \nAB \nAB \nAB");

    // A font that is not loaded draws nothing.
    EXPECT_TRUE(gameDraws([&] { GameText::drawTextFont(str(u"AB"), 5, 20, 10, 0); }).empty());
    EXPECT_TRUE(gameDraws([&] { GameText::drawTextFont(str(u"AB"), 9, 20, 10, 0); }).empty());
}

TEST_F(GameTextTest, SlantedTextsAndTitles)
{
    // Top left, rising one pixel per character.
    EXPECT_EQ(sorted(gameDraws([&] { GameText::drawSlantedText(chars(u"AB"), 1, 20, 30, 4 | 16, -1); })),
              sorted({ { 20, 30, 4, 0 }, { 26, 29, 5, 0 } }));
    // Right: the text ends at x.
    EXPECT_EQ(sorted(gameDraws([&] { GameText::drawSlantedText(chars(u"AB"), 1, 40, 30, 8 | 16, 2); })),
              sorted({ { 27, 30, 4, 0 }, { 33, 32, 5, 0 } }));
    // Centred (width 21, so x - 10): B, the middle one, starts the right half at the same y as A.
    EXPECT_EQ(sorted(gameDraws([&] { GameText::drawSlantedText(chars(u"ABC"), 1, 60, 30, 1 | 16, -1); })),
              sorted({ { 50, 30, 4, 0 }, { 56, 30, 5, 0 }, { 63, 29, 6, 0 } }));

    // A title is the slanted text in palette 3; a shift moves it back along its slope:
    // dy = 2 x -1 x 10 / 13 = -1.
    setText(u"AB");
    EXPECT_EQ(sorted(gameDraws([&] { GameText::drawSlantedTitle(0, 1, 20, 30, 4 | 16, -1, 0); })),
              sorted({ { 20, 30, 4, 3 }, { 26, 29, 5, 3 } }));
    EXPECT_EQ(font->getCurrentPalette(), 3) << "the title's palette stays selected";
    EXPECT_EQ(sorted(gameDraws([&] { GameText::drawSlantedTitle(0, 1, 20, 30, 4 | 16, -1, 10); })),
              sorted({ { 10, 31, 4, 3 }, { 16, 30, 5, 3 } }));
    // An empty title has no width to divide by: nothing drawn, nothing moved.
    setText(u"");
    EXPECT_TRUE(gameDraws([&] { GameText::drawSlantedTitle(0, 1, 20, 30, 4 | 16, -1, 10); }).empty());
}

TEST_F(GameTextTest, GaugeNumbersFillFromTheLeft)
{
    // "1,234": five glyphs of frame 1 (5 pixels each) ending at x = 100, centred on y = 30.
    struct Case {
        int32_t min, value, current;
        int32_t progressGlyphs; // how many from the left show palette 2
    };
    const Case cases[] = {
        { 0, 1234, 617, 3 },   // split at 75 + 617 x 25 / 1234 = 87
        { 0, 1234, 0, 0 },     // current = min: all palette 0
        { 0, 1234, 5000, 5 },  // past the value: all progress
        { 1234, 1234, 0, 5 },  // equal bounds: all progress, no division
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        std::vector<Dot> expected;
        for (int32_t k = 0; k < 5; ++k)
            expected.push_back({ 75 + 5 * k, 25, 1, k < c.progressGlyphs ? 2 : 0 });
        EXPECT_EQ(sorted(gameDraws([&] { GameText::drawGaugeNumber(c.min, c.value, c.current, 100, 30, 2); })), expected);
        EXPECT_EQ(font->getCurrentPalette(), 0);
    }
}

TEST_F(GameTextTest, IconListsDrawIconsAndText)
{
    // The icon sprite is the fixture font itself: frame 4 is the dot of 'A', frame 5 that of 'B';
    // frame 0 (the metrics) shows nothing.
    LifecycleStatics::sprites->set(7, font);
    // Line feeds are dropped; a trailing '^' adds no entry. Icon numbers are read as
    // Integer.parseInt reads them: leading blanks skipped, digits up to the first other
    // character, 0 without digits.
    CharArray* list = chars(u"4, 5:A\n^C^5,:B^x:C^99:A^ 4:A^5 :B^4x, 5z:C^");
    const int32_t x = 100, y = 5;
    std::vector<Dot> expected {
        { x - 30, y, 4, 0 }, { x - 90, y, 5, 0 }, { x, y, 4, 0 }, // two icons, then the text
        { x, y + 60, 6, 0 },                                      // no ':': all text
        { x - 30, y + 120, 5, 0 }, { x, y + 120, 5, 0 },          // "5,": the second number is past the head: 0
        { x, y + 180, 6, 0 },                                     // "x" reads as frame 0
        { x, y + 240, 4, 0 },                                     // frame 99 does not exist
        { x - 30, y + 300, 4, 0 }, { x, y + 300, 4, 0 },          // " 4": the blank is skipped
        { x - 30, y + 360, 5, 0 }, { x, y + 360, 5, 0 },          // "5 ": the digits before the blank
        { x - 30, y + 420, 4, 0 }, { x - 90, y + 420, 5, 0 }, { x, y + 420, 6, 0 }, // "4x, 5z"
    };
    EXPECT_EQ(sorted(gameDraws([&] { GameText::drawIconList(list, 1, x, y, 16); }, 120, 440)), sorted(expected));
    EXPECT_TRUE(gameDraws([&] { GameText::drawIconList(nullptr, 1, x, y, 16); }).empty());
}
