#pragma once
// ASprite: one picture of the game (riders, track objects, menus, HUD pieces, font glyphs), loaded
// from one sprite pack entry. A sprite is a small hierarchy:
//
//   module        one drawable piece: an image (pixels through a palette), a rectangle, an arc,
//                 a triangle, or an invisible marker (a named point)
//   frame module  one module placed at an offset inside a frame, optionally mirrored or turned
//   frame         consecutive frame modules, with a bounding rectangle
//   anim frame    one frame shown for a number of 66 ms ticks at an offset, mirrored or turned
//   animation     consecutive animation frames (played by ASpriteInstance)
//
// The byte format is documented in tools/formats/SpriteData.h; tools/formats/SpriteWriter.h writes it.
//
// Loading checks every byte it reads. A sprite whose data ends inside a section, holds a module
// type outside the table (nothing after it has a known layout) or a negative pixel data size is
// refused as a whole with one log line naming the data (`setLoadSource`), the section and the
// reason: the sprite then has no modules, frames or animations and paints nothing, and the
// game's loader puts a stand-in in its place (game/sprites/SpriteStandIn.h). Everything else is
// read as it stands, and only what would reach outside the sprite is passed over where it is
// used (a log line at load tells of it):
//   - a frame module, frame or animation frame that names a module, frame module or frame the
//     sprite does not have draws and measures nothing (a sprite without modules keeps its
//     frames and animations, and paints nothing);
//   - a module's pixels are decoded from its record on to the end of the pixel data; pixels past
//     that end, or of a colour index past the palette, are transparent;
//   - more than 16 palettes grow the palette table.
//
// Using a sprite:
//   - `load` once, then `buildModuleImages(p, 0, -1, -1)` for every palette p the game shows
//     (optionally after `setCacheMode(sprite, true)` for pixel blocks instead of Images), then
//     `freeSourceData` to drop the encoded pixels and palettes.
//   - `paintFrame`, `paintAnimFrame`, `paintModule` draw at a point of a Graphics with the
//     transform bits 1 (mirror x), 2 (mirror y), 4 (turn 90 degrees clockwise), applied in that
//     order; `getFrameBounds` and `getFrameRect` measure exactly what painting covers;
//     `getFrameMarkers` reads a frame's marker points.
//   - `setPalette` selects the palette decoding and painting use.
//
// Indexes given to the accessors and painters are checked: a bad one raises
// ArrayIndexOutOfBoundsException as the pending exception (painters draw nothing then). What the
// sprite's own tables lead to is not the caller's: an entry the data names and the tables do not
// hold gives 0 (or -1 for a frame module's module) without a word.
//
// Pixels are 32-bit ARGB; 0x00FF00FF is the transparent key of the palettes. All sprite code runs
// on the game thread: the decode buffer, the spare buffer and the bounds pass are shared statics.

#include "runtime/Arrays.h"
#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdarg>
#include <cstdint>
#include <string>

class javax_microedition_lcdui_Graphics;
class String;

class ASprite : public Object {
public:
    static constexpr int32_t kClassId = 116;

    // Module kinds.
    enum ModuleKind : int32_t {
        kImage = 0,
        kRect = 1,
        kFillRect = 2,
        kArc = 3,
        kFillArc = 4,
        kMarker = 5,
        kTriangle = 6,
        kFillTriangle = 7,
    };

    // Transform bits of frame modules, animation frames and the paint calls.
    enum Transform : int32_t {
        kMirrorX = 1,
        kMirrorY = 2,
        kTurn = 4,
        kNoMarker = 0x10, // frame-module flag: left out of marker queries
    };

    // Sprite flags.
    enum Flag : int32_t {
        kFlagWideSizes = 0x10,
        kFlagModulePositions = 0x20,
        kFlagWideDataSizes = 0x80,
        kFlagWideOffsets = 0x400,
        kFlagComputedRects = 0x1000,
        kFlagPooledRects = 0x8000,
        kFlagPixelData = 0x1000000,
        kFlagLegacyPixelData = 0x8, // unsupported, but also opens image building and painting
        kFlagEmbeddedPng = 0x20000000,
        kFlagPaletteCountByte = 0x40000000,
    };

    // Palette formats and pixel encodings (see tools/formats/SpriteData.h).
    enum PaletteFormat : int32_t { kPalette8888 = 0x8888, kPalette4444 = 0x4444, kPalette5515 = 0x5515, kPalette6505 = 0x6505 };
    enum PixelEncoding : int32_t {
        kRunNibble = 0x64F0,
        kRunOrSingle = 0x27F1,
        kRunOrLiteral = 0x56F2,
        kPacked4 = 0x1600,
        kPacked2 = 0x0400,
        kPacked1 = 0x0200,
        kAlphaIndex = static_cast<int16_t>(0xA562),
        kRunLiteralAlpha = static_cast<int16_t>(0xA256),
        kRunNibbleAlpha = static_cast<int16_t>(0xA640), // recognised, not decoded
    };

    // The version of the sprite format the loader reads.
    static constexpr int32_t kFormatVersion = 0x05DF;
    static constexpr int32_t kTransparentKey = 0x00FF00FF;
    static constexpr int32_t kMaxPalettes = 16;
    static constexpr int32_t kOwnDecodeBufferSize = 40000;
    static constexpr int32_t kLargeDecodeBufferSize = 65025; // 255 x 255: the game's scratch block
    static constexpr int32_t kSpareBufferSize = 8000;

    static void listRefs(tolv::RefList& refs);

    // new ASprite(): every field 0, false or null.
    static ASprite* create();
    // The object as a sprite: the game's sprite and font slots hold sprites or nothing. Null,
    // logged as a failed null check or cast, for an empty slot or another class's object.
    static ASprite* fromSlot(Object* object);

    // --- Loading (ASpriteLoad.cpp) ---------------------------------------------------------
    // Reads one sprite from data at offset. The two trailing values are not read. A damaged
    // sprite is refused (logged) and left empty.
    void load(ByteArray* data, int32_t offset, int32_t, int32_t);
    void load(ByteArray* data, int32_t offset) { load(data, offset, 0xFFFFFF, 1); }
    // The variants of the format the class also reads (the game's loader reads only the plain
    // one; tools/formats/SpriteData.h has the layouts): the five sections stored column by
    // column, module pixels as raw ARGB blocks per palette instead of palettes and encoded
    // pixels, or one whole indexed PNG with per-palette PLTE and tRNS chunks. Damage is refused
    // as in `load`.
    enum Layout : int32_t { kLayoutPlain, kLayoutColumns, kLayoutRawArgb, kLayoutEmbeddedPng };
    void loadAs(ByteArray* data, int32_t offset, Layout layout);
    // What the next `load` reads ("entry 7 of /s.pk"), for its refusal line; used once.
    static void setLoadSource(std::string source);
    // Keeps the reason the sprite being loaded is refused, for the refusal line.
    static void noteRefusal(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void noteRefusalV(const char* format, va_list args);
    // Whether the last load succeeded.
    bool isLoaded() { return loaded; }

    // Drops the module, frame and animation tables, the module maps, the palettes and the caches.
    void unload();
    // Drops the palettes and the encoded pixels once the module images are built; runs the
    // collector when gcAfterLoad is set. Painting goes on from the caches.
    void freeSourceData();

    // --- Accessors ---------------------------------------------------------------------------
    int32_t getModuleCount() { return moduleCount; }
    int32_t getModuleWidth(int32_t module);
    int32_t getModuleHeight(int32_t module);
    int32_t getModuleKind(int32_t module);
    int32_t getFrameModuleX(int32_t frame, int32_t i);
    int32_t getFrameModuleY(int32_t frame, int32_t i);
    int32_t getFrameFModuleCount(int32_t frame);
    // The module index frame module i of frame names (which the sprite may not have: a sprite's
    // data may name modules, frames and animation frames it lacks, and painting passes over
    // them); -1 when the frame-module table does not hold the frame module.
    int32_t getFModuleModule(int32_t frame, int32_t i);
    // Whether the sprite has module m.
    bool hasModule(int32_t m) { return m >= 0 && m < moduleCount; }
    int32_t getFModuleFlags(int32_t frame, int32_t i);
    int32_t getAnimCount();
    int32_t getAFrameCount(int32_t anim);
    int32_t getAFrameTime(int32_t anim, int32_t aframe);
    int32_t getAFrameFrame(int32_t anim, int32_t aframe);
    int32_t getFrameCount();
    // The frame's rectangle; all 0 on a sprite that has none (rectangles to be computed, and no
    // modules to compute them from).
    int32_t getFrameX(int32_t frame);
    int32_t getFrameY(int32_t frame);
    int32_t getFrameWidth(int32_t frame);
    int32_t getFrameHeight(int32_t frame);
    IntArray* getPalette(int32_t p);
    bool hasModuleData() { return modulePixelData && moduleDataOffset; }
    ByteArray* getModuleData() { return modulePixelData; }
    int32_t getModuleDataOffset(int32_t module);
    // The index in shapeValues of the module's first shape value, or -1.
    int32_t getShapeStart(int32_t module);
    int32_t getCurrentPalette() { return currentPalette; }
    int32_t getFontHeight() { return fontHeight; }
    int32_t getLineSpacing() { return lineSpacing; }
    int32_t getCharSpacing() { return charSpacing; }
    int32_t getSpaceAdvance() { return spaceAdvance; }
    void clearCharSpacing() { charSpacing = 0; }
    // The x of the frame's first frame module (the frame-module table's entry at the frame's
    // first index): a glyph's advance; 0 for a frame the sprite does not have or an index the
    // table does not hold.
    int32_t getCharAdvance(int32_t frame);
    // Whether the sprite has the frame.
    bool hasFrame(int32_t frame);
    void setModuleMap(int32_t i) { moduleMapIndex = i; }
    int32_t getModuleMap() { return moduleMapIndex; }
    bool expect(int32_t, bool ok) { return ok; }
    // out[0] := from - 1, then the position of every ch in text[from, to), then to; returns the
    // number of pieces. Positions that do not fit out are not stored (the count is still right).
    static int32_t splitAt(String* text, int32_t from, int32_t to, char16_t ch, IntArray* out);

    // --- Palettes and decoding (ASpritePalettes.cpp) ------------------------------------------
    // Slot 6: selects palette p when 0 <= p < paletteCount.
    virtual void setPalette(int32_t p);
    // palettes[p] := colours (the array itself).
    void replacePalette(int32_t p, IntArray* colours);
    // Alpha of every colour of palette p: scaled ((old x alpha) >> 8), or set on every colour,
    // or (onlyVisible) set on the colours that are neither the key nor fully transparent.
    void setPaletteAlpha(int32_t p, int32_t alpha, bool onlyVisible, bool scale);
    void setPaletteAlphaAuto(int32_t p, int32_t alpha) { setPaletteAlpha(p, alpha, hasTransparency, hasTranslucency); }
    // Alpha of the visible colours of palette p := the red channel of the same colour of alphaPalette.
    void applyAlphaPalette(int32_t p, int32_t alphaPalette);
    void applyLastAlphaPalette(int32_t p) { applyAlphaPalette(p, paletteCount - 1); }
    // Decodes w x h pixels at data[offset] with the current palette into decodeBuffer, reading on
    // to the end of data (pixels past it are transparent). False when there is no current
    // palette or the module does not fit the buffer.
    bool decodeModuleImage(ByteArray* data, int32_t offset, int32_t w, int32_t h);
    // The module's pixels in decodeBuffer (valid until the next decode or transform), or null
    // when the source data was freed or decoding failed.
    IntArray* getModulePixels(int32_t module);
    // The same for a caller that holds the sprite and the module; null for no sprite.
    static IntArray* getModulePixels(ASprite* sprite, int32_t module);
    // decodeBuffer, or spareBuffer when avoid is decodeBuffer; each made on first use.
    static IntArray* tempBuffer(IntArray* avoid);
    // Second name of tempBuffer.
    static IntArray* sharedBuffer(IntArray* avoid);
    // decodeBuffer := new int[65025], also the game's scratch block.
    static void useLargeDecodeBuffer();

    // --- Module image caches (ASpriteCaches.cpp) -----------------------------------------------
    static void setCacheMode(ASprite* sprite, bool on);
    // Builds (sourcePalette -1) or shares (sourcePalette >= 0) the images of modules
    // firstModule..lastModule (-1: the last) for palette.
    void buildModuleImages(int32_t palette, int32_t firstModule, int32_t lastModule, int32_t sourcePalette);
    void ensureModuleCache(int32_t palette);
    void storeModuleImage(IntArray* pixels, int32_t w, int32_t h, int32_t palette, int32_t module);
    // The Image of module for palette, or null.
    Object* getModuleCache(int32_t module, int32_t palette);
    void freeModuleCaches();
    // Adds a palette slot to the cache of the current form; its index, or -1.
    int32_t addPaletteSlot();
    // Installs (or with null removes) the module effect: while it is installed, every build of a
    // palette also adds a palette slot holding copies of the effect's module range with its
    // alpha gradient. The table is {first, last, mode, alphaA, alphaB, marginA, marginB}.
    void setModuleEffects(IntArray* effects) { moduleEffects = effects; }
    // Whether frameImageCache or framePixelCache holds frame for palette.
    bool hasFrameImage(int32_t frame, int32_t palette);
    // Paints frame from those caches for the current palette at (x, y) plus the frame
    // rectangle's offset, mirrored and turned by flags; false when neither cache holds it.
    bool paintFrameImage(javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t x, int32_t y, int32_t flags);

    // --- Painting and geometry (ASpritePaint.cpp) ---------------------------------------------
    void paintAnimFrame(javax_microedition_lcdui_Graphics* g, int32_t anim, int32_t aframe, int32_t x, int32_t y, int32_t flags, int32_t, int32_t);
    void paintFrame(javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t x, int32_t y, int32_t flags, int32_t, int32_t);
    void paintFrameModule(javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t i, int32_t x, int32_t y, int32_t flags);
    void paintModule(javax_microedition_lcdui_Graphics* g, int32_t module, int32_t x, int32_t y, int32_t flags);
    // rect := {left, top, right, bottom} of the frame (or frame module) as painted at (x, y).
    void getFrameBounds(IntArray* rect, int32_t frame, int32_t x, int32_t y, int32_t flags);
    void getFModuleBounds(IntArray* rect, int32_t frame, int32_t i, int32_t x, int32_t y, int32_t flags);
    // The frame's rectangle without its marker frame modules (the first one always counts),
    // placed at (x, y), mirrored by flags bits 0 and 1.
    static void getFrameRect(ASprite* sprite, IntArray* rect, int32_t frame, int32_t x, int32_t y, int32_t flags);
    void getModuleRect(IntArray* rect, int32_t module, int32_t x, int32_t y, int32_t flags);
    // Marker frame modules of frame (flag 0x10 clear) that use module (or any with -1).
    int32_t countFrameMarkers(int32_t frame, int32_t module);
    // mode bit 0: 4 values per marker (x, y, module, index), else 2 (x, y); mode >= 2: the count
    // first. Reuses out when it is long enough; null when the frame has no markers.
    static IntArray* getFrameMarkers(ASprite* sprite, int32_t frame, IntArray* out, int32_t mode, int32_t module);

    // --- Sprite fonts (ASpriteFont.cpp) --------------------------------------------------------
    // A font is a sprite whose frame 0 gives the line metrics (the y of its first three frame
    // modules: top, baseline of the glyphs' height, next line), frame 1 is the glyph of every
    // character the map lacks, and every glyph frame's first frame module has the glyph's advance
    // as its x. Text markup: "\\_" underline, "\\^" bold, "\\<digit>" palette, '$' a 23-pixel
    // indent, code 1 + p palette p (255: the saved one), code 2 + f frame f as a glyph, line feeds.
    //
    // The character map (laid out as CharMapLayout.h describes): map[0] = N buckets, N pairs
    // (char, frame), then blocks "bucket, k, k pairs" that replace a bucket by its first pair and
    // these. Every font takes the map whatever frames it names; a character whose frame the font
    // does not have draws nothing and measures 0 (one log line counts them). Only the parts of a
    // map that cannot be read are left out, each with a log line: N < 1 gives no map (every
    // character draws frame 1); first pairs past the map's end leave their buckets empty; a block
    // naming a bucket outside 0..N-1 is passed over; a negative pair count ends the blocks; a
    // block running past the map keeps the pairs it holds. No map (null) is no map, without a
    // line. `name` names the font in the lines.
    //
    // The metrics and advances are read from the frame-module table as they stand: frame 0's
    // modules 1 and 2 may be the next frame's; a value the table does not hold reads 0.
    void setCharMap(ShortArray* map, const std::string& name = "the font");
    void initFontMetrics();
    void initLineSpacing();
    void initFontHeight();
    void initSpaceAdvance();
    int32_t mapChar(char16_t c);
    // Measures s (or chars when s is null) over textStart..textEnd into textWidth and textHeight.
    void measureText(String* s, CharArray* chars);
    void drawText(javax_microedition_lcdui_Graphics* g, String* s, CharArray* chars, int32_t x, int32_t y, int32_t anchor, bool restorePalette);
    void drawText(javax_microedition_lcdui_Graphics* g, String* s, int32_t x, int32_t y, int32_t anchor, bool restorePalette)
    {
        drawText(g, s, nullptr, x, y, anchor, restorePalette);
    }
    // The characters first..end-1 of s as lines separated by line feeds, each anchored on its own.
    void drawTextPage(javax_microedition_lcdui_Graphics* g, String* s, int32_t x, int32_t y, int32_t anchor, int32_t first, int32_t end);
    // The line breaks of text for width: lineBreaks[0] = n lines, then per line (end, width,
    // style word: palette | 0x1000 bold | 0x2000 underline). The table grows past its first 33
    // lines instead of running over.
    ShortArray* wrapText(String* text, int32_t width);
    // The text with a line feed (string constant 71) at every break that is not one already.
    static String* wrapTextToString(ASprite* font, String* text, int32_t width);

    static tolv::Static<int32_t> textWidth;
    static tolv::Static<int32_t> textHeight;
    static tolv::Static<int32_t> textStart;
    static tolv::Static<int32_t> textEnd;
    static tolv::Static<int32_t> savedPalette;
    static tolv::Static<ShortArray*> lineBreaks;

    // --- Pixel blocks (ASpriteBlocks.cpp) ------------------------------------------------------
    // The W x H result of transform t of src (source H x W for t & 4) in decodeBuffer, or in
    // spareBuffer when src is decodeBuffer; src itself for t & 7 == 0. Null (logged) when the
    // block does not fit the target.
    static IntArray* transformPixels(IntArray* src, int32_t w, int32_t h, int32_t t);
    // Operations nothing in the game calls (one table test covers them).
    static int32_t greyFromRed(int32_t c);
    static IntArray* setBlockAlpha(IntArray* src, IntArray* dst, int32_t n, int32_t alpha, bool skipKey, bool scale);
    static IntArray* greyscaleBlock(IntArray* src, IntArray* dst, int32_t n, int32_t amount, int32_t alpha, bool skipKey, bool keepAlpha);
    static void applyAlphaGradient(IntArray* pixels, int32_t w, int32_t h, int32_t mode, int32_t alphaA, int32_t alphaB, int32_t marginA, int32_t marginB);
    // Walk rows rowStart, rowStart + rowStep, ... before rowEnd, lastColumn + 1 columns each,
    // writing dst from index 0 on; the source index starts at srcBase + srcOffset and moves by
    // srcColumnStep per column and srcRowStep per row. blendAdd: each of R, G, B := d + s, at
    // most 255; blendBrighten: d + (s x d) >> 6, at most 255. The result is opaque. A step
    // outside either block stops with ArrayIndexOutOfBoundsException pending.
    static void blendAdd(IntArray* src, int32_t srcBase, int32_t srcOffset, int32_t srcRowStep, IntArray* dst, int32_t rowStart, int32_t rowStep,
                         int32_t rowEnd, int32_t lastColumn, int32_t srcColumnStep);
    static void blendBrighten(IntArray* src, int32_t srcBase, int32_t srcOffset, int32_t srcRowStep, IntArray* dst, int32_t rowStart,
                              int32_t rowStep, int32_t rowEnd, int32_t lastColumn, int32_t srcColumnStep);

    // Drawing into a pixel block dst of dstW x dstH, clipped to the block and to the clip
    // rectangle of setBlockClip. Modes: copy every pixel, copy the pixels whose alpha is not 0,
    // or composite over the target (straight alpha, the target's alpha kept in the result).
    enum BlockMode : int32_t { kBlockCopy = 0, kBlockOpaque = 1, kBlockComposite = 2 };
    static tolv::Static<int32_t> blockClipX;
    static tolv::Static<int32_t> blockClipY;
    static tolv::Static<int32_t> blockClipW;
    static tolv::Static<int32_t> blockClipH;
    static void setBlockClip(int32_t x, int32_t y, int32_t w, int32_t h);
    // The srcW x srcH block at (x, y) with transform t (1 mirror x, 2 mirror y, 4 turn clockwise:
    // the drawn size swaps).
    static void drawBlock(IntArray* dst, int32_t dstW, int32_t dstH, IntArray* src, int32_t srcW, int32_t srcH, int32_t x, int32_t y, int32_t t,
                          int32_t mode);
    static void fillBlockRect(IntArray* dst, int32_t dstW, int32_t dstH, int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb, int32_t mode);
    // Copies a w x h rectangle between blocks; nothing (logged) when it does not fit either.
    static void copyBlockRect(IntArray* src, int32_t srcW, int32_t srcX, int32_t srcY, int32_t w, int32_t h, IntArray* dst, int32_t dstW,
                              int32_t dstX, int32_t dstY);
    static void drawBlockLine(IntArray* dst, int32_t dstW, int32_t dstH, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t argb, int32_t mode);
    // The outline of (x, y, w, h) as four lines, right and bottom edges at x + w and y + h.
    static void drawBlockRect(IntArray* dst, int32_t dstW, int32_t dstH, int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb, int32_t mode);

    // --- Statics ------------------------------------------------------------------------------
    static tolv::Static<bool> gcAfterLoad;
    static tolv::Static<IntArray*> rectScratch;
    static tolv::Static<IntArray*> decodeBuffer;
    // The decoder works in `buffer` from now on (SpriteBlocks::shareScratchBuffer).
    static void useDecodeBuffer(IntArray* buffer) { decodeBuffer = buffer; }
    static tolv::Static<IntArray*> spareBuffer;
    static tolv::Static<int32_t> boundsMode;
    static tolv::Static<int32_t> boundsMinX;
    static tolv::Static<int32_t> boundsMinY;
    static tolv::Static<int32_t> boundsMaxX;
    static tolv::Static<int32_t> boundsMaxY;
    static tolv::Static<IntArray*> transformToMidp;
    static tolv::Static<IntArray*> composeFlipX;
    static tolv::Static<IntArray*> composeFlipY;
    static tolv::Static<IntArray*> composeRotate;
    // The static initialiser: the flag, the scratch rectangle, the spare buffer and the tables.
    static void staticInit();
    // t' = table[t & 7] | (t & ~7).
    static int32_t compose(IntArray* table, int32_t t);

    // --- Fields, in declaration order ---------------------------------------------------------
    int32_t fontHeight;
    int32_t lineSpacing;
    int32_t charSpacing;
    int32_t spaceAdvance;
    int32_t topOffset;
    bool underline;
    bool bold;
    ObjectArray* charMapBuckets;
    int16_t charMapBucketCount;
    int32_t moduleCount;
    ShortArray* moduleX;
    ShortArray* moduleY;
    ShortArray* moduleWidth;
    ShortArray* moduleHeight;
    ShortArray* shapeValues;
    ShortArray* shapeIndex;
    ByteArray* frameFModuleCount;
    ShortArray* frameFirstFModule;
    Array* frameRects; // ByteArray, or ShortArray with flag 0x400
    Array* collisionRects;
    ShortArray* frameFirstCollisionRect;
    ByteArray* fmoduleModule;
    ByteArray* fmoduleFlags;
    ShortArray* fmoduleX;
    ShortArray* fmoduleY;
    ByteArray* animAFrameCount;
    ShortArray* animFirstAFrame;
    ByteArray* aframeFrame;
    ByteArray* aframeTime;
    ByteArray* aframeX;
    ByteArray* aframeY;
    ByteArray* aframeFlags;
    ObjectArray* moduleMaps;
    int32_t moduleMapIndex;
    ByteArray* modulePixelData;
    IntArray* moduleDataOffset;
    int32_t flags;
    ObjectArray* palettes;
    int32_t paletteCount;
    int32_t coloursPerPalette;
    int32_t currentPalette;
    bool hasTransparency;
    bool hasTranslucency;
    int32_t cacheMode;
    int32_t pixelEncoding;
    int32_t runIndexMask;
    int32_t runIndexBits;
    ObjectArray* pixelCache;
    ObjectArray* imageCache;
    ByteArray* moduleType;
    IntArray* moduleColour;
    // Per palette, per frame: pre-rendered frame Images and frame pixel blocks (hasFrameImage,
    // paintFrameImage). The loader fills neither.
    ObjectArray* frameImageCache;
    ObjectArray* framePixelCache;
    // The module effect of the build, or null: {first module, last module, gradient mode,
    // alphaA, alphaB, marginA, marginB} (applyAlphaGradient).
    IntArray* moduleEffects;
    // Of the embedded-PNG variant: per palette a byte[] of its PLTE and tRNS payloads with
    // their CRCs, the bytes the PNG is given to decode with that palette.
    ObjectArray* pngPaletteChunks;
    // Per palette, per module: ARGB pixel blocks read by loadRawArgb.
    ObjectArray* rawPixelCache;
    bool loaded;

    // Section readers, each (data, offset) -> the offset after its section, or -1 when the data
    // ends early or is damaged (`load` then refuses the sprite).
    int32_t loadModules(ByteArray* data, int32_t offset);
    int32_t loadFModules(ByteArray* data, int32_t offset);
    int32_t loadFrames(ByteArray* data, int32_t offset);
    int32_t loadAFrames(ByteArray* data, int32_t offset);
    int32_t loadAnims(ByteArray* data, int32_t offset);
    int32_t loadPaletteData(ByteArray* data, int32_t offset, int32_t);
    // The column-ordered sections: each field of a record is one run of count values, in the
    // record's field order (ASpriteVariants.cpp).
    int32_t loadModulesColumns(ByteArray* data, int32_t offset);
    int32_t loadFModulesColumns(ByteArray* data, int32_t offset);
    int32_t loadFramesColumns(ByteArray* data, int32_t offset);
    int32_t loadAFramesColumns(ByteArray* data, int32_t offset);
    int32_t loadAnimsColumns(ByteArray* data, int32_t offset);
    // count values of valueBytes bytes each (1 signed, 2 little-endian signed) into dst (a
    // ByteArray for 1, a ShortArray for 2) at dstStart, dstStart + stride, ... The offset after
    // them, or -1 when the data ends first or dst cannot hold them.
    static int32_t copyRunStrided(ByteArray* data, int32_t offset, Array* dst, int32_t dstStart, int32_t stride, int32_t count, int32_t valueBytes);
    // The source pixel (sx, sy) that pixel (col, row) of a w x h drawing of a block under
    // transform t (bits 1 mirror, 2 flip, 4 turn; a turned block is drawn with its sides swapped)
    // shows.
    static void transformedSource(int32_t t, int32_t col, int32_t row, int32_t w, int32_t h, int32_t& sx, int32_t& sy)
    {
        sx = col;
        sy = row;
        switch (t & 7) {
        case 1: sx = w - 1 - col; break;
        case 2: sy = h - 1 - row; break;
        case 3: sx = w - 1 - col; sy = h - 1 - row; break;
        case 4: sx = row; sy = w - 1 - col; break;
        case 5: sx = h - 1 - row; sy = w - 1 - col; break;
        case 6: sx = row; sy = col; break;
        case 7: sx = h - 1 - row; sy = col; break;
        }
    }
    // In place of the palette section: a u16 pixel format (0x8888 ARGB, 0x8808 RGB, 0x4444), two
    // spare bytes, with flag 0x40000000 a palette count byte (else one palette), then per
    // palette and module a u32 size and that many bytes of big-endian pixels, into rawPixelCache.
    int32_t loadRawArgb(ByteArray* data, int32_t offset);
    // In place of the palette section (flag 0x20000000): a PNG file (u32 size with flag 0x80,
    // else u16) kept as modulePixelData, a palette count, a colour count (0 = 256), then the
    // PLTE and tRNS payloads with their CRCs of palettes 1 on (palette 0's are the PNG's own).
    int32_t loadEmbeddedPng(ByteArray* data, int32_t offset);
    // count values into dst from dstOffset: signed bytes (byteMode) or little-endian shorts.
    // The offset after them, or -1 when the data ends first.
    static int32_t readShorts(ByteArray* data, int32_t offset, ShortArray* dst, int32_t dstOffset, int32_t count, bool byteMode);

private:
    // Drops every table the loader made (a refused sprite paints nothing).
    void clearTables();
    // Logs (one line) the frame modules, frames, animation frames and animations that name
    // something the sprite does not have: they are kept, and draw nothing.
    void noteDanglingReferences(const std::string& source);
    // A copy of the module's pixels with the module effect's gradient, stored in palette slot.
    void storeGradedCopy(IntArray* pixels, int32_t w, int32_t h, int32_t slot, int32_t module);
    static bool blockClipContains(IntArray* dst, int32_t dstW, int32_t dstH, int32_t x, int32_t y);
    static void putBlockPixel(IntArray* dst, int32_t dstW, int32_t dstH, int32_t x, int32_t y, int32_t argb, int32_t mode);
    // Whether the sprite has module pixels to build or paint (flag bit 24 or 3).
    bool hasPixelFlag() { return (flags & (kFlagPixelData | kFlagLegacyPixelData)) != 0; }
    // The module index after the selected module map, or -1 (pending exception) when invalid.
    int32_t mapModule(int32_t module);
    void paintShape(javax_microedition_lcdui_Graphics* g, int32_t m, int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h, int32_t flags);
    void paintImageModule(javax_microedition_lcdui_Graphics* g, int32_t m, int32_t x, int32_t y, int32_t flags);
    // The table index of frame module i of frame, or of animation frame aframe of anim: a bad
    // frame, anim or i (the caller's) raises; an index the table does not hold (the data's)
    // gives -1 without a word.
    int32_t frameModuleIndex(int32_t frame, int32_t i);
    int32_t animFrameIndex(int32_t anim, int32_t aframe);
    // The module index frame-module table entry j names, or -1 when there is no entry j.
    int32_t frameModuleModule(int32_t j);
    int32_t frameRectValue(int32_t frame, int32_t k, bool isSize);
    // The frame-module table's index of frame module i of frame (its first index + i, whatever
    // the frame's count), or -1 when the sprite has no such frame or the table no such entry.
    int32_t fmoduleAt(int32_t frame, int32_t i);
    // The y of frame module i of frame 0 as fmoduleAt finds it; 0 when there is none.
    int32_t metricY(int32_t i);
    // Computes the frame rectangles with the bounds pass (flag 0x1000).
    void computeFrameRects();
    // The module's pixels decoded from the embedded PNG with the current palette's chunks; null
    // when it does not decode or the module lies outside the picture.
    IntArray* getPngModulePixels(int32_t module);
    // Whether the embedded picture, width x height, holds the whole module.
    bool pngHoldsModule(int32_t module, int32_t width, int32_t height);
    // Logs (once, at load) an image module whose pixels run past the pixel data or name a colour
    // past the palette: those pixels are transparent.
    void noteModuleData(int32_t module);
};
