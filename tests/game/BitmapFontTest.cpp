// The bitmap font class the game offers and never uses: one hand-packed 2-bit glyph, widths,
// unknown characters, drawing it as a block and pixel by pixel, and cached drawing with and
// without a cache.

#include "game/sprites/BitmapFont.h"
#include "tests/game/SpriteFixture.h"

TEST_F(SpriteTest, BitmapFontGlyphs)
{
    BitmapFont* font = BitmapFont::create();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->id, BitmapFont::counter);
    // Glyph 'A', 3 x 2, two bits per pixel, four pixels a byte: values 1 2 0 / 3 1 0; glyph 'C',
    // 3 x 2: 1 1 1 / 0 0 0.
    font->charset = tolv::newString(std::u16string_view(u"AC"));
    font->widths = ByteArray::fillVarargs({ 3, 3 });
    font->data = ByteArray::fillVarargs({ int8_t(1 | 2 << 2 | 3 << 6), 1, int8_t(1 | 1 << 2 | 1 << 4), 0 });
    font->glyphStart = IntArray::fillVarargs({ 0, 2 });
    font->height = 2;
    font->byteShift = 2;
    font->pixelMask = 3;
    font->bitShift = 1;
    font->valueMask = 3;
    font->spaceWidth = 4;
    font->setColor(0x102030);
    IntArray* out = IntArray::create(6);
    font->decodeGlyph(0, out);
    EXPECT_EQ(ints(out), (std::vector<int32_t> { int32_t(0xFF102030), 0, 0, 0, int32_t(0xFF102030), 0 }));
    font->setShadeColor(0xFFFFFF);
    font->decodeGlyph(0, out);
    EXPECT_EQ(ints(out), (std::vector<int32_t> { int32_t(0xFF102030), -1, 0, -1, int32_t(0xFF102030), 0 }));

    EXPECT_EQ(font->charWidth(u'A'), 3);
    EXPECT_EQ(font->charWidth(u' '), 4);
    EXPECT_EQ(font->charWidth(u'|'), 0);
    EXPECT_EQ(font->charWidth(u'B'), 0);

    javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(8, 4);
    javax_microedition_lcdui_Graphics* g = target->getGraphics();
    EXPECT_EQ(font->drawChar(g, u'A', 0, 0), 0); // not loaded yet
    font->loaded = true;
    EXPECT_EQ(font->drawChar(g, u'B', 0, 0), 0);
    EXPECT_EQ(font->drawCharOrSpace(g, u' ', 0, 0), 4);
    EXPECT_EQ(font->drawCharOrSpace(g, u'|', 0, 0), 0);
    EXPECT_EQ(pixelsOf(target), std::vector<int32_t>(32, int32_t(0xFF000000)));
    EXPECT_EQ(font->drawChar(g, u'A', 1, 1), 3);
    const auto direct = pixelsOf(target);
    EXPECT_EQ(direct[9], screen(0xFF102030));
    EXPECT_EQ(direct[10], screen(0xFFFFFFFF));

    // Plotted pixel by pixel: the same picture as the blocks, and the Graphics keeps the colour
    // it had. An unknown character plots nothing; without the shade, values 2 and up are not
    // plotted.
    javax_microedition_lcdui_Image* blocks = javax_microedition_lcdui_Image::createImage(8, 4);
    font->drawChar(blocks->getGraphics(), u'A', 1, 1);
    font->drawChar(blocks->getGraphics(), u'C', 4, 1);
    javax_microedition_lcdui_Image* plotted = javax_microedition_lcdui_Image::createImage(8, 4);
    javax_microedition_lcdui_Graphics* pg = plotted->getGraphics();
    pg->setColor(0x123456);
    const int32_t colourBefore = pg->getColor();
    EXPECT_EQ(font->drawCharPixels(pg, u'A', 1, 1), 3);
    EXPECT_EQ(font->drawCharPixels(pg, u'C', 4, 1), 3);
    EXPECT_EQ(font->drawCharPixels(pg, u'B', 1, 1), 0);
    EXPECT_EQ(pixelsOf(plotted), pixelsOf(blocks));
    EXPECT_EQ(pg->getColor(), colourBefore);
    font->shadeEnabled = false;
    javax_microedition_lcdui_Image* unshaded = javax_microedition_lcdui_Image::createImage(8, 4);
    EXPECT_EQ(font->drawCharPixels(unshaded->getGraphics(), u'A', 1, 1), 3);
    std::vector<int32_t> colourOnly(32, int32_t(0xFF000000));
    colourOnly[9] = colourOnly[18] = screen(0xFF102030);
    EXPECT_EQ(pixelsOf(unshaded), colourOnly);
    font->shadeEnabled = true;

    // Without a cache the cached form draws the same; with one, the second draw reuses the Image.
    for (int32_t capacity : { 0, 2 }) {
        BitmapFont::cacheCapacity = capacity;
        if (capacity) {
            BitmapFont::cacheImages = ObjectArray::create(capacity);
            BitmapFont::cacheChars = CharArray::create(capacity);
            BitmapFont::cacheKeys = IntArray::create(capacity);
        }
        javax_microedition_lcdui_Image* cached = javax_microedition_lcdui_Image::createImage(8, 4);
        EXPECT_EQ(font->drawCharCached(cached->getGraphics(), u'A', 1, 1), 3);
        EXPECT_EQ(pixelsOf(cached), direct);
        if (capacity) {
            Object* image = BitmapFont::cacheImages->get(BitmapFont::cacheLast);
            ASSERT_NE(image, nullptr);
            font->drawCharCached(cached->getGraphics(), u'A', 1, 1);
            EXPECT_EQ(BitmapFont::cacheImages->get(BitmapFont::cacheLast), image);
        }
    }

    // The cache key is the variant and the font's serial number: another variant of the font, or
    // another font of the same variant, draws its own image of the character, and each finds its
    // own again. Each draw here gives the glyph a colour of its own, so a shared image shows.
    BitmapFont* other = BitmapFont::create();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->id, font->id + 1);
    other->charset = font->charset;
    other->widths = font->widths;
    other->data = font->data;
    other->glyphStart = font->glyphStart;
    other->height = font->height;
    other->byteShift = font->byteShift;
    other->pixelMask = font->pixelMask;
    other->bitShift = font->bitShift;
    other->valueMask = font->valueMask;
    other->loaded = true;
    BitmapFont::cacheCapacity = 4;
    BitmapFont::cacheImages = ObjectArray::create(4);
    BitmapFont::cacheChars = CharArray::create(4);
    BitmapFont::cacheKeys = IntArray::create(4);
    BitmapFont::cacheLast = 0;
    struct Draw {
        BitmapFont* font;
        int32_t variant;
        int32_t colour; // the glyph's colour when this draw decodes it
        int32_t shown;  // the colour the draw shows
    };
    const Draw draws[] = {
        { font, 1, 0x0000FF, 0x0000FF },  { font, 2, 0x00FF00, 0x00FF00 },  { other, 1, 0xFF0000, 0xFF0000 },
        { font, 1, 0x808080, 0x0000FF },  { font, 2, 0x808080, 0x00FF00 },  { other, 1, 0x808080, 0xFF0000 },
    };
    for (const Draw& d : draws) {
        SCOPED_TRACE("font " + std::to_string(d.font->id) + ", variant " + std::to_string(d.variant));
        d.font->setVariant(d.variant);
        d.font->setColor(d.colour);
        javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(8, 4);
        EXPECT_EQ(d.font->drawCharCached(target->getGraphics(), u'C', 1, 1), 3);
        EXPECT_EQ(pixelsOf(target)[9], screen(0xFF000000 | d.shown));
    }
    EXPECT_EQ(ints(BitmapFont::cacheKeys), (std::vector<int32_t> { 0, 1 | font->id << 8, 2 | font->id << 8, 1 | other->id << 8 }));
    BitmapFont::cacheCapacity = 0;
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}
