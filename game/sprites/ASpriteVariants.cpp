// The variants of the sprite format beside the plain one the game's loader reads: the five
// sections stored column by column, raw ARGB module pixels, and an embedded indexed PNG with
// per-palette colour chunks. Layouts: tools/formats/SpriteData.h. Every read is bounded; damage
// makes the reader return -1 and `loadAs` refuses the sprite as `load` does.

#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteCursor.h"

#include "platform/lcdui/Image.h"
#include "platform/lcdui/PixelSurface.h"
#include "platform/lcdui/PngDecoder.h"
#include "runtime/Exceptions.h"
#include "runtime/Throwable.h"
#include "runtime/Log.h"
#include "runtime/System.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// The kind of a module type byte, -1 for none.
int32_t kindOf(int32_t type)
{
    // Maps a module type byte to a kind constant. Any other byte gives -1, which makes
    // loadModulesColumns fail the load.
    switch (type) {
    case 0x00: return ASprite::kImage;
    case 0xFF: return ASprite::kRect;
    case 0xFE: return ASprite::kFillRect;
    case 0xFC: return ASprite::kArc;
    case 0xFB: return ASprite::kFillArc;
    case 0xFD: return ASprite::kMarker;
    case 0xFA: return ASprite::kTriangle;
    case 0xF9: return ASprite::kFillTriangle;
    }
    return -1;
}

// Arcs take 2 shape values and any kind at or above kTriangle takes 4; every other kind takes
// none.
int32_t shapeValuesOf(int32_t kind) { return kind == ASprite::kArc || kind == ASprite::kFillArc ? 2 : kind >= ASprite::kTriangle ? 4 : 0; }

// PNG layout the embedded variant relies on: the signature, IHDR, then PLTE and tRNS.
constexpr int32_t kPltePayload = 41;
constexpr int32_t kTrnsPayloadBase = 53; // + 3 x colours

}

// Copies count values of valueBytes bytes each from data into dst at dstStart, dstStart+stride,
// and so on. It returns the position after the run, or -1. The caller must pass a ByteArray for
// 1-byte values and a ShortArray for 2-byte values, because dst is cast on that basis.
int32_t ASprite::copyRunStrided(ByteArray* data, int32_t offset, Array* dst, int32_t dstStart, int32_t stride, int32_t count, int32_t valueBytes)
{
    SpriteCursor in(data, offset);
    if (!dst || count < 0 || stride < 1 || dstStart < 0 || (valueBytes != 1 && valueBytes != 2))
        return -1;
    // Checks only the last slot. For example, dstStart 2, stride 4 and count 3 write slots 2, 6
    // and 10, so dst needs at least 11 elements; a count of 0 skips the check and reads nothing.
    if (count > 0 && int64_t(dstStart) + int64_t(count - 1) * stride >= dst->count())
        return -1;
    auto* bytes = valueBytes == 1 ? static_cast<ByteArray*>(dst) : nullptr;
    auto* shorts = valueBytes == 2 ? static_cast<ShortArray*>(dst) : nullptr;
    for (int32_t i = 0; i < count && in.ok(); ++i) {
        const int32_t at = dstStart + i * stride;
        if (bytes)
            bytes->set(at, static_cast<int8_t>(in.s8()));
        else
            shorts->set(at, static_cast<int16_t>(in.s16()));
    }
    return in.ok() ? in.position() : -1;
}

// Reads the module section column by column: the count, then runs of types, colours, the optional
// X and Y, widths, heights and shape values. It fills the same tables the plain layout fills and
// returns the position after it, or -1.
int32_t ASprite::loadModulesColumns(ByteArray* data, int32_t offset)
{
    SpriteCursor in(data, offset);
    const int32_t n = in.count();
    // moduleCount is set even when the count is 0 or the read fails.
    moduleCount = n;
    if (!in.ok() || n <= 0)
        return in.ok() ? in.position() : -1;
    const bool positions = flags & kFlagModulePositions;
    const int32_t sizeBytes = (flags & kFlagWideSizes) ? 2 : 1;
    // Every module has a type, a colour, a size and, with the flag, a position in its runs.
    if (!in.holds(n, 1 + 4 + 2 * sizeBytes + (positions ? 4 : 0), "modules"))
        return -1;
    moduleType = ByteArray::create(n);
    moduleColour = IntArray::create(n);
    moduleWidth = ShortArray::create(n);
    moduleHeight = ShortArray::create(n);
    if (positions) {
        moduleX = ShortArray::create(n);
        moduleY = ShortArray::create(n);
    }
    if (!moduleType || !moduleColour || !moduleWidth || !moduleHeight || (positions && (!moduleX || !moduleY)))
        return -1;
    // For example, one arc and one triangle give shapeCount 6 and shapeModules 2.
    int32_t shapeCount = 0, shapeModules = 0;
    for (int32_t m = 0; m < n && in.ok(); ++m) {
        const int32_t type = in.u8();
        const int32_t kind = kindOf(type);
        if (kind < 0) {
            in.fail("module %d has the unknown type 0x%02X", m, type);
            break;
        }
        moduleType->set(m, static_cast<int8_t>(kind));
        shapeCount += shapeValuesOf(kind);
        shapeModules += shapeValuesOf(kind) > 0;
    }
    for (int32_t m = 0; m < n && in.ok(); ++m)
        moduleColour->set(m, in.s32());
    if (positions) {
        // Each run's end becomes the next read position; a failed run's -1 is passed on to the
        // cursor.
        in.seek(copyRunStrided(data, in.position(), moduleX, 0, 1, n, 2));
        in.seek(copyRunStrided(data, in.position(), moduleY, 0, 1, n, 2));
    }
    // The whole width run comes before the whole height run, each in bytes or 16-bit values by the
    // flag.
    for (ShortArray* sizes : { moduleWidth, moduleHeight }) {
        for (int32_t m = 0; m < n && in.ok(); ++m)
            sizes->set(m, static_cast<int16_t>(sizeBytes == 2 ? in.u16() : in.u8()));
    }
    if (!in.ok())
        return -1;
    // Every module has a place in every run; the kinds the plain layout gives no colour, size or
    // position keep 0 there, as the plain reader leaves them, whatever their run holds.
    for (int32_t m = 0; m < n; ++m) {
        const int32_t kind = moduleType->get(m);
        if (kind == kImage || kind == kMarker)
            moduleColour->set(m, 0);
        if (kind >= kTriangle) {
            moduleWidth->set(m, 0);
            moduleHeight->set(m, 0);
        }
        if (positions && kind != kImage) {
            moduleX->set(m, 0);
            moduleY->set(m, 0);
        }
    }
    // shapeIndex holds a (module, first value) pair for each shape module. An arc at module 3 and
    // a triangle at module 5 give the pairs (3,0) and (5,2).
    shapeValues = ShortArray::create(shapeCount);
    shapeIndex = ShortArray::create(shapeModules * 2);
    if (!shapeValues || !shapeIndex)
        return -1;
    in.seek(copyRunStrided(data, in.position(), shapeValues, 0, 1, shapeCount, 2));
    int32_t pair = 0, value = 0;
    for (int32_t m = 0; m < n; ++m) {
        const int32_t values = shapeValuesOf(moduleType->get(m));
        if (values == 0)
            continue;
        shapeIndex->set(pair++, static_cast<int16_t>(m));
        shapeIndex->set(pair++, static_cast<int16_t>(value));
        value += values;
    }
    return in.ok() ? in.position() : -1;
}

// Reads the frame-module section as runs: module index bytes, X, then Y (shorts when wide, else
// signed bytes), then flag bytes. Each run starts where the previous one ended.
int32_t ASprite::loadFModulesColumns(ByteArray* data, int32_t offset)
{
    SpriteCursor in(data, offset);
    const int32_t n = in.count();
    if (!in.ok() || n <= 0)
        return in.ok() ? in.position() : -1;
    const bool wide = flags & kFlagWideOffsets;
    // Each entry is one module byte, one flag byte and two offsets of one or two bytes, so 4 or 6
    // bytes.
    if (!in.holds(n, wide ? 6 : 4, "frame modules"))
        return -1;
    fmoduleModule = ByteArray::create(n);
    fmoduleX = ShortArray::create(n);
    fmoduleY = ShortArray::create(n);
    fmoduleFlags = ByteArray::create(n);
    if (!fmoduleModule || !fmoduleX || !fmoduleY || !fmoduleFlags)
        return -1;
    int32_t at = copyRunStrided(data, in.position(), fmoduleModule, 0, 1, n, 1);
    for (ShortArray* offsets : { fmoduleX, fmoduleY }) {
        if (wide) {
            at = copyRunStrided(data, at, offsets, 0, 1, n, 2);
        } else {
            // Signed bytes widened to the short table.
            SpriteCursor run(data, at);
            for (int32_t i = 0; i < n && run.ok(); ++i)
                offsets->set(i, static_cast<int16_t>(run.s8()));
            at = run.ok() ? run.position() : -1;
        }
    }
    return copyRunStrided(data, at, fmoduleFlags, 0, 1, n, 1);
}

// Reads the optional pooled collision rectangles, then the frames: their counts, first frame
// modules, optional pooled rectangle counts and, unless they are computed, their bounding
// rectangles.
int32_t ASprite::loadFramesColumns(ByteArray* data, int32_t offset)
{
    SpriteCursor in(data, offset);
    const bool wide = flags & kFlagWideOffsets;
    const int32_t valueBytes = wide ? 2 : 1;
    auto newRects = [wide](int32_t count) -> Array* { return wide ? static_cast<Array*>(ShortArray::create(count)) : static_cast<Array*>(ByteArray::create(count)); };
    if (flags & kFlagPooledRects) {
        const int32_t c = in.count();
        if (c > 0 && in.ok()) {
            if (!in.holds(c, 4 * valueBytes, "pooled rectangles"))
                return -1;
            collisionRects = newRects(c * 4);
            if (!collisionRects)
                return -1;
            // x, y, width and height each one run, copied into every fourth element.
            for (int32_t k = 0; k < 4; ++k)
                in.seek(copyRunStrided(data, in.position(), collisionRects, k, 4, c, valueBytes));
        }
    }
    const int32_t n = in.count();
    if (!in.ok() || n <= 0)
        return in.ok() ? in.position() : -1;
    // Per frame: a count byte, a 16-bit first index, a pooled-count byte if pooled, and four
    // rectangle values unless computed. Wide, pooled and not computed gives 3+1+8=12 bytes.
    const int32_t frameBytes = 3 + ((flags & kFlagPooledRects) ? 1 : 0) + ((flags & kFlagComputedRects) ? 0 : 4 * valueBytes);
    if (!in.holds(n, frameBytes, "frames"))
        return -1;
    frameFModuleCount = ByteArray::create(n);
    frameFirstFModule = ShortArray::create(n);
    if (flags & kFlagPooledRects)
        frameFirstCollisionRect = ShortArray::create(n + 1);
    if (!frameFModuleCount || !frameFirstFModule || ((flags & kFlagPooledRects) && !frameFirstCollisionRect))
        return -1;
    in.seek(copyRunStrided(data, in.position(), frameFModuleCount, 0, 1, n, 1));
    in.seek(copyRunStrided(data, in.position(), frameFirstFModule, 0, 1, n, 2));
    // Turns per-frame counts into start indices plus a closing total. Counts 2, 0, 3 give 0, 2, 2
    // and then 5 at index n, so frame i owns the rectangles from entry i up to entry i+1.
    if (frameFirstCollisionRect) {
        int32_t pooled = 0;
        for (int32_t i = 0; i < n && in.ok(); ++i) {
            frameFirstCollisionRect->set(i, static_cast<int16_t>(pooled));
            pooled += in.s8();
        }
        frameFirstCollisionRect->set(n, static_cast<int16_t>(pooled));
    }
    if (!(flags & kFlagComputedRects) && in.ok()) {
        frameRects = newRects(n * 4);
        if (!frameRects)
            return -1;
        // Same four-run interleaving as the pooled rectangles: element 4i+k holds value k of frame
        // i.
        for (int32_t k = 0; k < 4; ++k)
            in.seek(copyRunStrided(data, in.position(), frameRects, k, 4, n, valueBytes));
    }
    return in.ok() ? in.position() : -1;
}

// Reads five byte runs (frame, time, X, Y, flags), one value per animation frame in each.
int32_t ASprite::loadAFramesColumns(ByteArray* data, int32_t offset)
{
    SpriteCursor in(data, offset);
    const int32_t n = in.count();
    if (!in.ok() || n <= 0)
        return in.ok() ? in.position() : -1;
    if (!in.holds(n, 5, "animation frames"))
        return -1;
    aframeFrame = ByteArray::create(n);
    aframeTime = ByteArray::create(n);
    aframeX = ByteArray::create(n);
    aframeY = ByteArray::create(n);
    aframeFlags = ByteArray::create(n);
    if (!aframeFrame || !aframeTime || !aframeX || !aframeY || !aframeFlags)
        return -1;
    int32_t at = in.position();
    for (ByteArray* run : { aframeFrame, aframeTime, aframeX, aframeY, aframeFlags })
        at = copyRunStrided(data, at, run, 0, 1, n, 1);
    return at;
}

// Reads a run of frame-count bytes followed by a run of 16-bit first-frame indices.
int32_t ASprite::loadAnimsColumns(ByteArray* data, int32_t offset)
{
    SpriteCursor in(data, offset);
    const int32_t n = in.count();
    if (!in.ok() || n <= 0)
        return in.ok() ? in.position() : -1;
    if (!in.holds(n, 3, "animations"))
        return -1;
    animAFrameCount = ByteArray::create(n);
    animFirstAFrame = ShortArray::create(n);
    if (!animAFrameCount || !animFirstAFrame)
        return -1;
    const int32_t at = copyRunStrided(data, in.position(), animAFrameCount, 0, 1, n, 1);
    return copyRunStrided(data, at, animFirstAFrame, 0, 1, n, 2);
}

// The header is a pixel format, a 16-bit field that is read and ignored, and a palette count (a
// byte with the flag, else 1). Then comes a 32-bit size and that many bytes for every palette and
// every module, converted into ARGB blocks in rawPixelCache[palette][module].
int32_t ASprite::loadRawArgb(ByteArray* data, int32_t offset)
{
    if (!data || offset >= data->count())
        return offset;
    SpriteCursor in(data, offset);
    const int32_t format = in.u16();
    in.u16();
    const int32_t count = (flags & kFlagPaletteCountByte) ? in.u8() : 1;
    if (!in.ok())
        return -1;
    // A format outside the three has no pixel layout: its records are still read, and its
    // modules get no pixels.
    const int32_t bytesPerPixel = format == kPalette8888 ? 4 : format == 0x8808 ? 3 : format == kPalette4444 ? 2 : 0;
    if (bytesPerPixel == 0)
        tolv::log("ASprite::loadRawArgb(): raw pixel format 0x%04X is not one of 0x8888, 0x8808, 0x4444; the modules have no pixels\n", format);
    ObjectArray* table = ObjectArray::create(count);
    // The table is stored before the null check, so a failed allocation leaves rawPixelCache null.
    rawPixelCache = table;
    if (!table)
        return -1;
    int32_t unfit = 0;
    for (int32_t p = 0; p < count; ++p) {
        ObjectArray* modules = ObjectArray::create(moduleCount);
        if (!modules)
            return -1;
        rawPixelCache->set(p, modules);
        for (int32_t m = 0; m < moduleCount; ++m) {
            const int32_t size = in.s32();
            if (!in.ok())
                return -1;
            // A record that runs past the data fails the whole load, not just that module.
            if (size < 0 || in.remaining() < size) {
                in.fail("palette %d, module %d: the pixels run past the data", p, m);
                return -1;
            }
            const int32_t start = in.position();
            in.skip(size);
            const bool image = moduleType->get(m) == kImage;
            // Widened: two 16-bit sizes from the data can overflow an int.
            const int64_t area = image ? int64_t(getModuleWidth(m)) * getModuleHeight(m) : 0;
            // An exact fit is area times bytes per pixel: a 4 × 2 module in 8888 needs 32 bytes.
            // Non-image modules with any bytes, and every non-empty record of an unknown format,
            // also count as unfit.
            if (area * bytesPerPixel != size)
                ++unfit;
            // A block is as large as its module, so that a module never reads past it; the
            // pixels its bytes do not hold are transparent. A module larger than the decode
            // buffer gets no block (nothing could draw it).
            if (area == 0 || bytesPerPixel == 0 || area > kLargeDecodeBufferSize)
                continue;
            const int32_t pixels = static_cast<int32_t>(area);
            // Only whole pixels the record holds are converted. An 8-pixel module with a 20-byte
            // record in 8888 gets 5.
            const int32_t held = std::min(pixels, size / bytesPerPixel);
            IntArray* block = IntArray::create(pixels);
            if (!block)
                return -1;
            modules->set(m, block);
            SpriteCursor px(data, start);
            for (int32_t i = 0; i < held; ++i) {
                uint32_t c = 0;
                if (bytesPerPixel == 4) {
                    // The first byte becomes the top (alpha) byte.
                    for (int32_t k = 0; k < 4; ++k)
                        c = c << 8 | static_cast<uint32_t>(px.u8());
                } else if (bytesPerPixel == 3) {
                    // The preset 0xFF is shifted into the top byte, so three-byte pixels are
                    // always opaque.
                    c = 0xFF;
                    for (int32_t k = 0; k < 3; ++k)
                        c = c << 8 | static_cast<uint32_t>(px.u8());
                } else {
                    // Two bytes make four nibbles, top one first, each widened by times 17. For
                    // example, 0xF00F becomes 0xFF0000FF.
                    const uint32_t v = static_cast<uint32_t>(px.u8()) << 8 | static_cast<uint32_t>(px.u8());
                    for (int32_t shift = 12; shift >= 0; shift -= 4)
                        c = c << 8 | ((v >> shift) & 0xF) * 17;
                }
                // The key RGB becomes kTransparentKey whatever its alpha was.
                if ((c & 0xFFFFFF) == 0xFF00FF)
                    c = kTransparentKey;
                block->set(i, static_cast<int32_t>(c));
            }
        }
    }
    if (unfit > 0)
        tolv::log("ASprite::loadRawArgb(): %d module records do not hold their module's pixels exactly; the pixels they lack are "
                  "transparent\n",
                  unfit);
    // paletteCount is only set once every record has been read.
    paletteCount = count;
    return in.ok() ? in.position() : -1;
}

// The layout is a PNG size (s32 or u16), the PNG bytes, a palette count byte and a colour byte (0
// means 256), then the chunks of palettes 1 and up. Palette 0's chunks are the ones inside the PNG
// itself.
int32_t ASprite::loadEmbeddedPng(ByteArray* data, int32_t offset)
{
    if (!data || offset >= data->count())
        return offset;
    SpriteCursor in(data, offset);
    const int32_t size = (flags & kFlagWideDataSizes) ? in.s32() : in.u16();
    if (!in.ok())
        return -1;
    if (size < 0 || in.remaining() < size) {
        in.fail("a PNG of %d bytes runs past the data", size);
        return -1;
    }
    const int32_t pngAt = in.position();
    in.skip(size);
    const int32_t count = in.u8();
    int32_t colours = in.u8();
    if (colours == 0)
        colours = 256;
    if (!in.ok())
        return -1;
    // Palette 0's chunks are the bytes of the PNG where IHDR's PLTE and tRNS stand, and the other
    // palettes' are written there: a PNG too short to hold them at those places has no palette
    // that could be written into it (its chunks are still read past), so its modules have no
    // pixels. Bytes there that are no PLTE or tRNS are taken as they are.
    const int32_t chunkBytes = 3 * colours + 4 + colours + 4;
    const int32_t trns = kTrnsPayloadBase + 3 * colours;
    // The tRNS copy ends at trns+colours+4, which must lie within the PNG.
    const bool holdsChunks = size >= trns + colours + 4;
    if (!holdsChunks)
        tolv::log("ASprite::loadEmbeddedPng(): a PNG of %d bytes cannot hold a %d-colour PLTE and tRNS after its header; the modules "
                  "have no pixels\n",
                  size, colours);
    // Every palette's chunks are bounds-checked and skipped before anything is allocated, so
    // damaged data fails even when the PNG is too short to use.
    for (int32_t p = 1; p < count; ++p) {
        if (in.remaining() < chunkBytes) {
            in.fail("palette %d's chunks run past the data", p);
            return -1;
        }
        in.skip(chunkBytes);
    }
    if (!holdsChunks)
        return in.position();
    modulePixelData = ByteArray::create(size);
    pngPaletteChunks = ObjectArray::create(count);
    if (!modulePixelData || !pngPaletteChunks)
        return -1;
    java_lang_System::arraycopy(data, pngAt, modulePixelData, 0, size);
    // Skips the PNG and its two bytes of count and colours to reach palette 1's chunks.
    int32_t at = pngAt + size + 2;
    for (int32_t p = 0; p < count; ++p) {
        ByteArray* chunks = ByteArray::create(chunkBytes);
        if (!chunks)
            return -1;
        pngPaletteChunks->set(p, chunks);
        if (p == 0) {
            // Palette 0's chunks are saved out of the PNG, so switching back to palette 0 writes
            // them back.
            java_lang_System::arraycopy(modulePixelData, kPltePayload, chunks, 0, 3 * colours + 4);
            java_lang_System::arraycopy(modulePixelData, trns, chunks, 3 * colours + 4, colours + 4);
            continue;
        }
        java_lang_System::arraycopy(data, at, chunks, 0, chunkBytes);
        at += chunkBytes;
    }
    paletteCount = count;
    coloursPerPalette = colours;
    // The picture is decoded once here for its size: a PNG that does not decode gives no pixels,
    // and a module that lies outside the picture gets none (getPngModulePixels).
    const std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(modulePixelData->elements()),
                                     reinterpret_cast<const uint8_t*>(modulePixelData->elements()) + size);
    lcdui::PngDecoder decoder(bytes);
    // Each side is capped at 4096, which bounds the temporary surface.
    bool decodes = decoder.readInfo() && decoder.width() <= 4096 && decoder.height() <= 4096;
    int32_t width = 0, height = 0;
    if (decodes) {
        width = static_cast<int32_t>(decoder.width());
        height = static_cast<int32_t>(decoder.height());
        // The decoded pixels are thrown away; this decode only proves that the picture decodes.
        std::vector<uint16_t> rows(static_cast<size_t>(width) * height);
        lcdui::PixelSurface surface;
        surface.pixels = rows.data();
        surface.width = width;
        surface.height = height;
        surface.pitch = width;
        decodes = decoder.decodeInto(surface, lcdui::PngDecoder::Conversion::ColourKey);
    }
    if (!decodes) {
        tolv::log("ASprite::loadEmbeddedPng(): the PNG does not decode; the modules have no pixels\n");
        // With modulePixelData cleared, getPngModulePixels returns null for every module.
        modulePixelData = nullptr;
        return in.position();
    }
    for (int32_t m = 0; m < moduleCount; ++m) {
        // Only logs: a module outside the picture is kept, and getPngModulePixels gives null for
        // it.
        if (moduleType->get(m) == kImage && !pngHoldsModule(m, width, height))
            tolv::log("ASprite::loadEmbeddedPng(): module %d lies outside the %d x %d picture; it has no pixels\n", m, width, height);
    }
    return in.position();
}

bool ASprite::pngHoldsModule(int32_t module, int32_t width, int32_t height)
{
    // Without position tables every module sits at 0,0 in the picture.
    const int32_t x = moduleX ? moduleX->get(module) : 0, y = moduleY ? moduleY->get(module) : 0;
    return x >= 0 && y >= 0 && x + getModuleWidth(module) <= width && y + getModuleHeight(module) <= height;
}

// Each call copies the whole PNG, writes the current palette's chunks into it, decodes it as an
// Image and crops the module into the shared temp buffer. That buffer is the same decodeBuffer as
// getModulePixels uses.
IntArray* ASprite::getPngModulePixels(int32_t module)
{
    ByteArray* png = modulePixelData;
    // A currentPalette past the chunk table gives null.
    auto* chunks = pngPaletteChunks && currentPalette < pngPaletteChunks->count() ? static_cast<ByteArray*>(pngPaletteChunks->get(currentPalette)) : nullptr;
    if (!png || !chunks)
        return nullptr;
    const int32_t w = getModuleWidth(module), h = getModuleHeight(module);
    IntArray* buffer = tempBuffer(nullptr);
    if (!buffer || w < 1 || h < 1 || w * h > buffer->count())
        return nullptr;
    // The PNG with this palette's PLTE and tRNS (payloads and CRCs) in place of palette 0's.
    ByteArray* patched = ByteArray::create(png->count());
    if (!patched)
        return nullptr;
    java_lang_System::arraycopy(png, 0, patched, 0, png->count());
    const int32_t colours = coloursPerPalette;
    java_lang_System::arraycopy(chunks, 0, patched, kPltePayload, 3 * colours + 4);
    java_lang_System::arraycopy(chunks, 3 * colours + 4, patched, kTrnsPayloadBase + 3 * colours, colours + 4);
    javax_microedition_lcdui_Image* image = javax_microedition_lcdui_Image::createImage(patched, 0, patched->count());
    if (tolv::exceptionPending() || !image) {
        // Any pending Exception from the decode is caught here, so a palette that fails to decode
        // gives null instead of an exception.
        tolv::catchPending({ tolv::exc::Exception });
        tolv::log("ASprite::getPngModulePixels(): palette %d does not decode\n", currentPalette);
        return nullptr;
    }
    if (!pngHoldsModule(module, image->getWidth(), image->getHeight()))
        return nullptr;
    const int32_t x = moduleX ? moduleX->get(module) : 0, y = moduleY ? moduleY->get(module) : 0;
    // A scan length of w packs the rows, so row j starts at element j × w.
    image->getRGB(buffer, 0, w, x, y, w, h);
    return buffer;
}
