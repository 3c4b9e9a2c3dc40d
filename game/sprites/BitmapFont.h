#pragma once
// BitmapFont: glyphs stored as packed pixel values of a few bits, drawn in one colour (value 1)
// and a shade colour (values 2 and up, when enabled). The game never creates one (its screens use
// sprite fonts); the class offers these operations. Glyph data is whatever a caller puts in the
// fields: pixel p of glyph i is (data[glyphStart[i] + (p >> byteShift)] >> ((p & pixelMask) <<
// bitShift)) & valueMask, row-major, widths[i] per row, `height` rows.
//
// A shared cache of glyph Images (capacity 0 until a caller sizes it) serves drawCharCached;
// without a cache it draws uncached.

#include "runtime/Arrays.h"
#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>

class String;
class javax_microedition_lcdui_Graphics;

class BitmapFont : public Object {
public:
    static constexpr int32_t kClassId = 118;

    static void listRefs(tolv::RefList& refs);
    // new BitmapFont(): every field 0 or null; id := the next serial number.
    static BitmapFont* create();

    void setColor(int32_t rgb) { colour = rgb | static_cast<int32_t>(0xFF000000); }
    void setShadeColor(int32_t rgb)
    {
        shadeColour = rgb | static_cast<int32_t>(0xFF000000);
        shadeEnabled = true;
    }
    void setVariant(int32_t v) { variant = v; }
    int32_t getHeight() { return height; }
    int32_t indexOfChar(char16_t c);
    int32_t charWidth(char16_t c);
    void decodeGlyph(int32_t index, IntArray* out);
    int32_t drawChar(javax_microedition_lcdui_Graphics* g, char16_t c, int32_t x, int32_t y);
    int32_t drawCharOrSpace(javax_microedition_lcdui_Graphics* g, char16_t c, int32_t x, int32_t y);
    int32_t drawCharPixels(javax_microedition_lcdui_Graphics* g, char16_t c, int32_t x, int32_t y);
    int32_t drawCharCached(javax_microedition_lcdui_Graphics* g, char16_t c, int32_t x, int32_t y);

    static tolv::Static<int32_t> counter;
    static tolv::Static<int32_t> cacheCapacity;
    static tolv::Static<int32_t> cacheLast;
    static tolv::Static<ObjectArray*> cacheImages;
    static tolv::Static<CharArray*> cacheChars;
    static tolv::Static<IntArray*> cacheKeys;

    int32_t id;
    int32_t height;
    int32_t colour;
    int32_t shadeColour;
    int32_t spaceWidth;
    bool shadeEnabled;
    String* charset;
    IntArray* glyphPixels;
    ByteArray* widths;
    ByteArray* data;
    IntArray* glyphStart;
    int32_t byteShift;
    int32_t pixelMask;
    int32_t valueMask;
    int32_t bitShift;
    bool loaded;
    int32_t variant;

private:
    // The glyph's index when it can be drawn (loaded, known, its scratch block large enough).
    int32_t drawableIndex(char16_t c);
};
