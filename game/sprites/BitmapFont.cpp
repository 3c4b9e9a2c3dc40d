/*
 * Decodes and draws single glyphs of a packed-pixel font. indexOfChar finds a glyph's index in
 * charset. drawableIndex then checks that the font is loaded and grows the font's glyphPixels
 * scratch block. decodeGlyph unpacks the glyph into that block as ARGB values, which the draw
 * methods blit whole, plot pixel by pixel, or turn into Images kept in a shared round-robin cache.
 * The cache is keyed by character, font id and variant.
 */
#include "game/sprites/BitmapFont.h"

#include "game/sprites/SpriteBlocks.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/Class.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"

#include <algorithm>

// Source of font ids: create pre-increments it, so the first font created gets id 1.
tolv::Static<int32_t> BitmapFont::counter;
tolv::Static<int32_t> BitmapFont::cacheCapacity;
tolv::Static<int32_t> BitmapFont::cacheLast;
tolv::Static<ObjectArray*> BitmapFont::cacheImages;
tolv::Static<CharArray*> BitmapFont::cacheChars;
tolv::Static<IntArray*> BitmapFont::cacheKeys;

void BitmapFont::listRefs(tolv::RefList& refs)
{
    refs.add<BitmapFont>(&BitmapFont::charset, &BitmapFont::glyphPixels, &BitmapFont::widths, &BitmapFont::data, &BitmapFont::glyphStart);
}

BitmapFont* BitmapFont::create()
{
    BitmapFont* font = tolv::allocObject<BitmapFont>();
    if (font)
        font->id = ++counter;
    return font;
}

int32_t BitmapFont::indexOfChar(char16_t c) { return charset ? charset->indexOf(c, 0) : -1; }

int32_t BitmapFont::charWidth(char16_t c)
{
    // A space and '|' have widths that need no charset entry: spaceWidth and 0.
    if (c == u' ')
        return spaceWidth;
    if (c == u'|')
        return 0;
    const int32_t index = indexOfChar(c);
    // A character missing from charset, or a font without widths, measures 0.
    return index >= 0 && widths ? widths->get(index) : 0;
}

void BitmapFont::decodeGlyph(int32_t index, IntArray* out)
{
    if (!tolv::nullCheck(widths) || !tolv::nullCheck(data) || !tolv::nullCheck(glyphStart) || !tolv::nullCheck(out))
        return;
    const int32_t w = widths->get(index);
    const int32_t start = glyphStart->get(index);
    // The walk runs from the last pixel down and stops once an exception is pending. With
    // byteShift 2, pixelMask 3, bitShift 1 and valueMask 3 (four 2-bit pixels per byte), pixel 5
    // reads byte start+1 shifted right by (5&3)<<1 = 2.
    for (int32_t p = w * height - 1; p >= 0 && !tolv::exceptionPending(); --p) {
        const int32_t b = data->get(start + (p >> (byteShift & 31)));
        const int32_t v = (b >> (((p & pixelMask) << (bitShift & 31)) & 31)) & valueMask;
        // Value 0 is left transparent (0), and so are values of 2 or more while no shade colour
        // has been set.
        out->set(p, v == 1 ? colour : (v >= 2 && shadeEnabled) ? shadeColour : 0);
    }
}

int32_t BitmapFont::drawableIndex(char16_t c)
{
    if (!loaded)
        return -1;
    const int32_t index = indexOfChar(c);
    if (index < 0 || !widths)
        return -1;
    const int32_t n = widths->get(index) * height;
    // The scratch block only ever grows and is at least one element long. It is shared by every
    // draw on this font, so a decoded glyph is valid only until the next decode.
    if (!glyphPixels || glyphPixels->count() < n)
        glyphPixels = IntArray::create(n > 0 ? n : 1);
    return glyphPixels ? index : -1;
}

int32_t BitmapFont::drawChar(javax_microedition_lcdui_Graphics* g, char16_t c, int32_t x, int32_t y)
{
    const int32_t index = drawableIndex(c);
    if (index < 0)
        return 0;
    const int32_t w = widths->get(index);
    decodeGlyph(index, glyphPixels);
    SpriteBlocks::drawRGBTransformed(g, glyphPixels, 0, w, x, y, w, height, true, true, 0);
    return w;
}

int32_t BitmapFont::drawCharOrSpace(javax_microedition_lcdui_Graphics* g, char16_t c, int32_t x, int32_t y)
{
    if (c == u' ')
        return spaceWidth;
    if (c == u'|')
        return 0;
    return drawChar(g, c, x, y);
}

int32_t BitmapFont::drawCharPixels(javax_microedition_lcdui_Graphics* g, char16_t c, int32_t x, int32_t y)
{
    const int32_t index = drawableIndex(c);
    if (index < 0 || !tolv::nullCheck(g))
        return 0;
    const int32_t w = widths->get(index);
    decodeGlyph(index, glyphPixels);
    // Each opaque pixel is plotted as a one-point line in its own colour, and the caller's colour
    // is restored afterwards.
    const int32_t saved = g->getColor();
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t col = 0; col < w; ++col) {
            const int32_t p = glyphPixels->get(row * w + col);
            if (p == 0)
                continue;
            g->setColor(p);
            g->drawLine(x + col, y + row, x + col, y + row);
        }
    }
    g->setColor(saved);
    return w;
}

int32_t BitmapFont::drawCharCached(javax_microedition_lcdui_Graphics* g, char16_t c, int32_t x, int32_t y)
{
    // Without a cache (its capacity is 0 until a caller sizes it) the glyph is drawn uncached.
    if (cacheCapacity <= 0 || !cacheImages || !cacheChars || !cacheKeys)
        return drawChar(g, c, x, y);
    const int32_t index = drawableIndex(c);
    if (index < 0 || !tolv::nullCheck(g))
        return 0;
    const int32_t w = widths->get(index);
    // Images depend on the font's colours, so the key mixes the font id (shifted past 8 bits) with
    // the variant. For example, font id 3 with variant 1 gives 0x301.
    const int32_t key = variant | id << 8;
    // The usable slot count is the smallest of the capacity and the three parallel arrays, so a
    // short array limits the cache rather than being indexed past its end.
    const int32_t slots = std::min({ cacheCapacity.get(), cacheImages->count(), cacheChars->count(), cacheKeys->count() });
    for (int32_t i = 0; i < slots; ++i) {
        if (cacheChars->get(i) == c && cacheKeys->get(i) == key) {
            // A matching entry whose image is null does not count as a hit; the glyph is decoded
            // again into a new slot.
            if (auto* image = static_cast<javax_microedition_lcdui_Image*>(cacheImages->get(i))) {
                g->drawImage(image, x, y, 0);
                return w;
            }
        }
    }
    if (slots <= 0)
        return drawChar(g, c, x, y);
    // Slots are replaced in turn regardless of use. With 4 slots and cacheLast at 3, the next
    // glyph goes to slot 0.
    cacheLast = (cacheLast + 1) % slots;
    const int32_t slot = cacheLast;
    decodeGlyph(index, glyphPixels);
    // A glyph of zero width or height stores a null image and draws nothing, yet still returns its
    // width.
    javax_microedition_lcdui_Image* image = w > 0 && height > 0 ? javax_microedition_lcdui_Image::createRGBImage(glyphPixels, w, height, true) : nullptr;
    cacheChars->set(slot, c);
    cacheKeys->set(slot, key);
    cacheImages->set(slot, image);
    if (image)
        g->drawImage(image, x, y, 0);
    return w;
}
