// Sprite fonts on a small fixture font whose every glyph paints one pixel of a colour that names
// the glyph and the palette, so the picture records every glyph draw: the character map, the
// metrics, the markup, anchors, pages, and the line wrapping.

#include "game/sprites/ASprite.h"
#include "tests/game/FontFixture.h"

#include "runtime/Log.h"

#include <functional>

using namespace font_test;

namespace {

class SpriteFontTest : public FontTest { };

}

TEST_F(SpriteFontTest, CharacterMapLookups)
{
    EXPECT_EQ(font->mapChar(u'A'), 4);   // first pair of its bucket
    EXPECT_EQ(font->mapChar(u'$'), 8);   // an extension
    EXPECT_EQ(font->mapChar(u'D'), 1);   // a miss
    EXPECT_EQ(font->mapChar(char16_t(0x8041)), 1); // from 0x8000 up nothing matches
    // A later block for the same bucket replaces the earlier one's pairs, keeping the first pair.
    ShortArray* map = ShortArray::fillVarargs({ 2, 32, 2, 65, 4, 0, 1, 66, 5, 0, 1, 68, 6 });
    font->setCharMap(map);
    EXPECT_EQ(font->mapChar(u' '), 2);
    EXPECT_EQ(font->mapChar(u'D'), 6);
    EXPECT_EQ(font->mapChar(u'B'), 1);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(SpriteFontTest, OnlyWhatAMapCannotHoldIsLeftOut)
{
    struct Case {
        const char* what;
        std::initializer_list<int16_t> map;
        char16_t c;
        int32_t frame;
    };
    const Case cases[] = {
        { "no bucket: no map", { 0 }, u' ', 1 },
        { "a block naming a bucket past the table is passed over", { 2, 32, 2, 65, 4, 2, 1, 66, 5, 0, 1, 68, 6 }, u'D', 6 },
        { "...and the first pairs stay", { 2, 32, 2, 65, 4, 2, 1, 66, 5 }, u' ', 2 },
        { "a block past the map's end keeps the pairs the map holds", { 2, 32, 2, 65, 4, 0, 3, 66, 5 }, u'B', 5 },
        { "first pairs past the map's end leave their buckets empty", { 3, 33, 2 }, u'!', 2 },
        { "...and the buckets past it have nothing", { 3, 33, 2 }, u' ', 1 },
        { "a negative pair count ends the blocks", { 2, 32, 2, 65, 4, 1, -1, 0, 1, 66, 5 }, u'B', 1 },
        { "a block without its count", { 2, 32, 2, 65, 4, 1 }, u'A', 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tolv::LogCapture log;
        font->setCharMap(ShortArray::fillVarargs(c.map), "the test font");
        EXPECT_EQ(font->mapChar(c.c), c.frame);
        EXPECT_TRUE(log.contains("the test font: ")) << "a line tells what is left out";
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
}

TEST_F(SpriteFontTest, ASmallerFontTakesTheSharedMapAndDrawsTheGlyphsItHas)
{
    // A font of frames 0..4 (the metrics, the fallback, ' ', '_' and 'A') with the fixture font's
    // map, which also gives 'B', 'C', '?' and '$' frames 5..8.
    Sprite d = fontSprite();
    d.frames.resize(5);
    ASprite* small = load(d);
    ASSERT_TRUE(small->isLoaded());
    small->buildModuleImages(0, 0, -1, -1);
    tolv::LogCapture log;
    small->setCharMap(game_test::bucketCharMap(kChars, 2, kGlyphs), "the small font");
    EXPECT_TRUE(log.contains("the small font: the map gives 4 characters a frame past the font's 5 frames")) << log.text();
    EXPECT_EQ(small->mapChar(u'A'), 4);
    EXPECT_EQ(small->mapChar(u'B'), 5) << "the map's frame, which this font lacks";
    EXPECT_EQ(small->spaceAdvance, 4);
    ASprite::textStart = -1;
    ASprite::textEnd = -1;
    small->measureText(str(u"A BA"), nullptr);
    EXPECT_EQ(ASprite::textWidth, 6 + 4 + 0 + 6);
    // 'B' draws nothing and takes no room.
    auto got = draws([&](auto* g) { small->drawText(g, str(u"A BA"), 20, 20, 0, true); });
    EXPECT_EQ(got, (std::vector<Dot> { { 20, 20, 4, 0 }, { 30, 20, 4, 0 } }));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(SpriteFontTest, MetricsAreReadFromTheFrameModuleTable)
{
    struct Case {
        const char* what;
        std::function<void(Sprite&)> change;
        int32_t top, height, spacing;
    };
    const Case cases[] = {
        { "frame 0's three frame modules", [](Sprite&) {}, 0, 10, 2 },
        // The third y is frame 1's first frame module, the next in the table.
        { "frame 0 of two frame modules", [](Sprite& d) {
             d.frames[0].parts.resize(2);
             d.frames[1].parts[0].y = 12;
         }, 0, 10, 2 },
        // The table ends after the first: the values it does not hold read 0.
        { "a table of one frame module", [](Sprite& d) {
             d.frames.resize(1);
             d.frames[0].parts = { { 0, 0, -3, 0 } };
         }, 3, 3, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite d = fontSprite();
        c.change(d);
        ASprite* s = load(d);
        ASSERT_TRUE(s->isLoaded());
        s->initFontMetrics();
        EXPECT_EQ((std::vector<int32_t> { s->topOffset, s->fontHeight, s->lineSpacing }), (std::vector<int32_t> { c.top, c.height, c.spacing }));
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
}

TEST_F(SpriteFontTest, Metrics)
{
    EXPECT_EQ(font->topOffset, 0);
    EXPECT_EQ(font->fontHeight, 10);
    EXPECT_EQ(font->lineSpacing, 2);
    EXPECT_EQ(font->spaceAdvance, 4);
    ASprite::textStart = -1;
    font->measureText(str(u""), nullptr);
    EXPECT_EQ(ASprite::textWidth, 0);
    EXPECT_EQ(ASprite::textHeight, 10);
    font->measureText(str(u"AB C\nA"), nullptr);
    EXPECT_EQ(ASprite::textWidth, 25);
    EXPECT_EQ(ASprite::textHeight, 22);
}

TEST_F(SpriteFontTest, MarkupDrawsEveryGlyphWhereItBelongs)
{
    struct Case {
        const char16_t* text;
        int32_t anchor;
        std::vector<Dot> dots; // relative to the anchor point (20, 20)
    };
    const Case cases[] = {
        // A plain, B underlined, the underscore centred in the space, C underlined, then off.
        { u"A\\_B C\\_", 0, { { 0, 0, 4, 0 }, { 6, 0, 5, 0 }, { 7, 0, 3, 0 }, { 12, 0, 3, 0 }, { 17, 0, 6, 0 }, { 18, 0, 3, 0 } } },
        // Bold: each glyph twice, one pixel apart; the pen moves one more pixel.
        { u"\\^AB\\^C", 0, { { 0, 0, 4, 0 }, { 1, 0, 4, 0 }, { 7, 0, 5, 0 }, { 8, 0, 5, 0 }, { 15, 0, 6, 0 } } },
        // Palette 2 by "\2"; code 1 with 1, then 255 back to the palette saved at the start.
        { u"A\\2B\x01\x01" u"C\x01\xFF" u"A", 0, { { 0, 0, 4, 0 }, { 6, 0, 5, 2 }, { 13, 0, 6, 1 }, { 21, 0, 4, 0 } } },
        // Code 2 draws a frame by number; unmapped characters draw frame 1; codes below 32 are skipped.
        { u"\x02\x05" u"D\x03\x9000", 0, { { 0, 0, 5, 0 }, { 7, 0, 1, 0 }, { 12, 0, 1, 0 } } },
        // A line feed; '$' indents by 23 and the indent carries to the next line.
        { u"A\nB$C\nA", 0, { { 0, 0, 4, 0 }, { 0, 12, 5, 0 }, { 30, 12, 6, 0 }, { 23, 24, 4, 0 } } },
        // Anchors: right and bottom put the measured box's corner on the point; centre halves it.
        { u"AB", 8 | 32, { { -13, -10, 4, 0 }, { -7, -10, 5, 0 } } },
        { u"AB", 1 | 2, { { -6, -5, 4, 0 }, { 0, -5, 5, 0 } } },
        // A markup lead-in at the very end draws nothing more.
        { u"A\\", 0, { { 0, 0, 4, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        std::vector<Dot> expected;
        for (Dot d : c.dots)
            expected.push_back({ 20 + d.x, 20 + d.y, d.glyph, d.palette });
        std::sort(expected.begin(), expected.end());
        auto got = draws([&](auto* g) { font->drawText(g, str(c.text), 20, 20, c.anchor, true); });
        EXPECT_EQ(got, expected);
        EXPECT_FALSE(font->underline);
        EXPECT_FALSE(font->bold);
        EXPECT_EQ(font->getCurrentPalette(), 0);
    }
}

TEST_F(SpriteFontTest, PagesAnchorEveryLine)
{
    // Three lines (the last one empty, after the final line feed) centred vertically on y, 12
    // pixels apart; each line is also centred by its own measure.
    auto got = draws([&](auto* g) { font->drawTextPage(g, str(u"A\nBB\n"), 40, 30, 1 | 2, 0, 5); });
    std::vector<Dot> expected { { 37, 13, 4, 0 }, { 33, 25, 5, 0 }, { 40, 25, 5, 0 } };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ASprite::textStart, -1);
    EXPECT_EQ(ASprite::textEnd, -1);
}

TEST_F(SpriteFontTest, WrappingTable)
{
    struct Case {
        const char16_t* text;
        int32_t width;
        std::vector<int32_t> breaks; // count, then (end, width, style) per line
    };
    const Case cases[] = {
        { u"AB C", 100, { 1, 4, 25, 0 } },
        // The second word does not fit: the break is after the first word's space.
        { u"AB CA", 20, { 2, 3, 13, 0, 5, 14, 0 } },
        // A word wider than the line stays whole.
        { u"ABCABC", 10, { 1, 6, 42, 0 } },
        // A run of spaces that overflows stays at the end of the first line, uncounted.
        { u"AB   C", 20, { 2, 5, 13, 0, 6, 8, 0 } },
        // The space before '?' is no break when the '?' would not fit after it.
        { u"A B ?", 12, { 2, 2, 6, 0, 5, 14, 0 } },
        // A line feed ends a line; the next one starts with it.
        { u"AB\nC", 100, { 2, 2, 13, 0, 4, 8, 0 } },
        // Bold is one pixel wider per glyph, so this wraps where plain text does not; the second
        // line starts bold.
        { u"AB C", 25, { 1, 4, 25, 0 } },
        { u"\\^AB C", 25, { 2, 5, 15, 0, 6, 9, 0x1000 } },
        // A line feed ends the break chance of the line before it: the long word after it stays
        // on its own line instead of sending the line ends backwards.
        { u"A B\nCCC", 20, { 2, 3, 17, 0, 7, 24, 0 } },
        // After a break at a space an indented text's next line starts at the indent.
        { u"$AB CA", 40, { 2, 4, 36, 0, 6, 37, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        ShortArray* table = font->wrapText(str(c.text), c.width);
        std::vector<int32_t> got;
        for (int32_t i = 0; i < 1 + 3 * table->get(0); ++i)
            got.push_back(table->get(i));
        EXPECT_EQ(got, c.breaks);
    }
    // More lines than the first table holds: it grows.
    std::u16string many;
    for (int i = 0; i < 40; ++i)
        many += u"A\n";
    ShortArray* table = font->wrapText(str(many), 100);
    EXPECT_EQ(table->get(0), 41);
    EXPECT_EQ(table->get(1 + 3 * 40), 80);
    // And so it does for lines broken at spaces: forty words, each a line of its own.
    std::u16string words = u"AB";
    for (int i = 1; i < 40; ++i)
        words += u" AB";
    table = font->wrapText(str(words), 20);
    ASSERT_EQ(table->get(0), 40);
    for (int32_t k = 0; k < 40; ++k) {
        EXPECT_EQ(table->get(1 + 3 * k), std::min(3 * (k + 1), 119)) << "line " << k;
        EXPECT_EQ(table->get(2 + 3 * k), 13) << "line " << k;
    }
    // Joined: a line feed at breaks that are not line feeds already; the space stays on its line.
    StaticClass::pool()->set(71, str(u"\n"));
    StaticClass::pool()->set(26, str(u""));
    auto joined = [&](const char16_t* text, int32_t width) {
        String* s = ASprite::wrapTextToString(font, str(text), width);
        return std::u16string(s->units(), static_cast<size_t>(s->length()));
    };
    EXPECT_EQ(joined(u"AB CA", 20), u"AB \nCA");
    EXPECT_EQ(joined(u"AB\nC", 100), u"AB\nC");
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}
