// Palettes, the per-module pixel records and their decoder, and the palette operations.

#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteBlocks.h"
#include "game/sprites/SpriteCursor.h"

#include "runtime/Log.h"

#include <algorithm>
#include <climits>

namespace {

// Converts one stored colour; sets the alpha flags the format defines.
int32_t convertColour(int32_t format, SpriteCursor& in, bool& transparency, bool& translucency)
{
    // Each case reads only its own width from the cursor: 32 bits for 8888, 16 bits for the other
    // three, and nothing for an unknown format. The flags are only ever set here, never cleared,
    // so they collect over every colour of every palette.
    switch (format) {
    case ASprite::kPalette8888: {
        const uint32_t c = static_cast<uint32_t>(in.s32());
        // Only an alpha of 0xFF counts as opaque. Alpha 0x80 sets both flags, while alpha 0 sets
        // only transparency.
        const uint32_t a = c >> 24;
        if (a != 0xFF) {
            transparency = true;
            if (a != 0)
                translucency = true;
        }
        return static_cast<int32_t>(c);
    }
    case ASprite::kPalette4444: {
        const uint32_t c = static_cast<uint32_t>(in.u16());
        const uint32_t a = (c >> 12) & 15;
        if (a < 15) {
            transparency = true;
            if (a != 0)
                translucency = true;
        }
        // Each 4-bit channel times 17 fills its byte (0xF → 0xFF, 0x8 → 0x88). For example, 0xF80C
        // gives alpha 0xFF, red 0x88, green 0x00 and blue 0xCC, that is 0xFF8800CC.
        return static_cast<int32_t>(a * 17 << 24 | ((c >> 8) & 15) * 17 << 16 | ((c >> 4) & 15) * 17 << 8 | (c & 15) * 17);
    }
    case ASprite::kPalette5515: {
        const uint32_t c = static_cast<uint32_t>(in.u16());
        if (!(c & 0x8000))
            transparency = true;
        // Bit 15 alone decides alpha: fully opaque or fully clear, never translucent. Each 5-bit
        // channel lands in the top of its byte, so 31 becomes 0xF8 and the low three bits stay 0.
        uint32_t argb = (c & 0x8000 ? 0xFF000000u : 0u) | ((c >> 10) & 31) << 19 | ((c >> 5) & 31) << 11 | (c & 31) << 3;
        // Only this exact value (bit 15 clear, red and blue full, green zero) becomes the key.
        // Other colours with bit 15 clear keep their RGB with alpha 0.
        if (argb == 0x00F800F8)
            argb = ASprite::kTransparentKey;
        return static_cast<int32_t>(argb);
    }
    // Every colour is opaque except the one 16-bit key value. Green has 6 bits and is shifted to
    // the top of its byte like the 5-bit channels.
    case ASprite::kPalette6505: {
        const uint32_t c = static_cast<uint32_t>(in.u16());
        if (c == 0xF81F) {
            transparency = true;
            return ASprite::kTransparentKey;
        }
        return static_cast<int32_t>(0xFF000000u | ((c >> 11) & 31) << 19 | ((c >> 5) & 63) << 10 | (c & 31) << 3);
    }
    default:
        return 0; // an unsupported format consumes nothing and gives colour 0
    }
}

// Lists the same four formats that convertColour handles. The loader uses it only to decide
// whether to log.
bool formatSupported(int32_t format)
{
    return format == ASprite::kPalette8888 || format == ASprite::kPalette4444 || format == ASprite::kPalette5515
        || format == ASprite::kPalette6505;
}

// Short takes precedence over BadIndex: a record that ends early reports Short even if it also
// held a bad index.
enum class Decode { Ok, Short, BadIndex, Unsupported };

// Decodes n pixels from record[0..size) into out[0..n) (out null: only checks the record).
// Stops writing at n whatever a run or packed byte holds. A colour index at or past `colours`
// is a bad index: with out it becomes a transparent pixel, and the result says so. When the
// record ends first (Short), the pixels it did not reach are transparent.
Decode decodeRecord(int32_t encoding, const int8_t* record, int32_t size, int32_t n, const int32_t* palette, int32_t colours,
                    int32_t runBits, int32_t runMask, int32_t* out)
{
    int32_t at = 0; // in the record
    int32_t p = 0;  // pixels written
    bool badIndex = false;
    // Bounds every read by size, not by anything the record says. Bytes are read unsigned, 0 to
    // 255.
    auto byte = [&](int32_t& value) {
        if (at >= size)
            return false;
        value = static_cast<uint8_t>(record[at++]);
        return true;
    };
    // A run of `count` pixels of one colour, cut at n.
    auto put = [&](int32_t index, int32_t count) {
        // A bad index, or a null out, leaves colour at 0. The run still advances p by its count,
        // so later pixels stay in their places.
        int32_t colour = 0;
        if (index >= colours)
            badIndex = true;
        else if (out)
            colour = palette[index];
        // Clips the run to the pixels still owed. With n=10, p=8 and count=5, k is 2. A count of 0
        // writes nothing, but its bytes were still consumed.
        const int32_t k = std::min(count, n - p);
        if (k <= 0)
            return;
        if (out)
            std::fill_n(out + p, k, colour);
        p += k;
    };
    // A byte above 127 starts a literal of b-128 indices, one pixel each; otherwise the next
    // byte's index is repeated b times. For example, 0x83 a b c gives three pixels and 0x05 0x02
    // gives five pixels of index 2.
    auto runOrLiteral = [&] {
        while (p < n) {
            int32_t b = 0, v = 0;
            if (!byte(b))
                return false;
            if (b > 127) {
                for (int32_t k = 0; k < b - 128; ++k) {
                    if (!byte(v))
                        return false;
                    put(v, 1);
                }
            } else {
                if (!byte(v))
                    return false;
                put(v, b);
            }
        }
        // Reached once n pixels are written. Any bytes left in the record are ignored.
        return true;
    };
    bool complete = true;
    switch (encoding) {
    // The low runBits bits, masked by runMask, are the index and the rest is the count minus one.
    // With runBits 4 and mask 15, byte 0x37 gives four pixels of index 7.
    case ASprite::kRunNibble:
        while (p < n && complete) {
            int32_t b = 0;
            complete = byte(b);
            if (complete)
                put(b & runMask, (b >> runBits) + 1);
        }
        break;
    // A byte below 128 is itself a single pixel's index, so single pixels can only use indices 0
    // to 127. Larger indices need the two-byte run form.
    case ASprite::kRunOrSingle:
        while (p < n && complete) {
            int32_t b = 0, v = 0;
            complete = byte(b);
            if (!complete)
                break;
            if (b < 128) {
                put(b, 1);
            } else {
                complete = byte(v);
                if (complete)
                    put(v, b - 128);
            }
        }
        break;
    case ASprite::kRunOrLiteral:
        complete = runOrLiteral();
        break;
    case ASprite::kPacked4:
    case ASprite::kPacked2:
    case ASprite::kPacked1: {
        // Indices are taken from the high bits down. With kPacked2, byte 0b11100100 gives indices
        // 3, 2, 1, 0. The inner loop stops mid-byte once n pixels are written.
        const int32_t bits = encoding == ASprite::kPacked4 ? 4 : encoding == ASprite::kPacked2 ? 2 : 1;
        const int32_t mask = (1 << bits) - 1;
        while (p < n && complete) {
            int32_t b = 0;
            complete = byte(b);
            for (int32_t shift = 8 - bits; complete && shift >= 0 && p < n; shift -= bits)
                put((b >> shift) & mask, 1);
        }
        break;
    }
    // Each pixel is an alpha byte followed by an index byte. The alpha replaces the top byte of
    // the palette colour, but only for a valid index, since a bad index left the pixel 0.
    case ASprite::kAlphaIndex:
        while (p < n && complete) {
            int32_t a = 0, v = 0;
            complete = byte(a) && byte(v);
            if (!complete)
                break;
            // put advances p, so the pixel's slot is saved first in order to write its alpha.
            const int32_t before = p;
            put(v, 1);
            if (out && v < colours)
                out[before] = (out[before] & 0xFFFFFF) | a << 24;
        }
        break;
    // First a whole colour plane in the run-or-literal form, then an alpha plane over the same n
    // pixels with its own position q. In the alpha plane a byte is one pixel's alpha, except 254,
    // which is followed by a count and an alpha; for example, 254 6 0x40 sets six pixels to alpha
    // 0x40.
    case ASprite::kRunLiteralAlpha: {
        complete = runOrLiteral();
        int32_t q = 0;
        while (complete && q < n) {
            int32_t b = 0;
            complete = byte(b);
            if (!complete)
                break;
            int32_t count = 1, a = b;
            if (b == 254) {
                complete = byte(count) && byte(a);
                if (!complete)
                    break;
            }
            for (int32_t k = 0; k < count && q < n; ++k, ++q) {
                if (out)
                    out[q] = (out[q] & 0xFFFFFF) | a << 24;
            }
        }
        break;
    }
    default:
        // Encodings this decoder does not read: the module stays empty (transparent).
        if (out) {
            for (int32_t i = 0; i < n; ++i)
                out[i] = 0;
        }
        return Decode::Unsupported;
    }
    // Pixels the record did not reach are set to 0. Earlier pixels keep what was decoded.
    if (!complete) {
        if (out)
            std::fill(out + std::min(p, n), out + n, 0);
        return Decode::Short;
    }
    return badIndex ? Decode::BadIndex : Decode::Ok;
}

}

// Returns the offset unchanged when the sprite has no pixel data, -1 on damaged or short data or a
// failed allocation, and otherwise the position after the last module record.
int32_t ASprite::loadPaletteData(ByteArray* data, int32_t offset, int32_t)
{
    if (!(flags & kFlagPixelData) || !data || offset >= data->count())
        return offset;
    SpriteCursor in(data, offset);
    // The header is a 16-bit colour format, a palette count byte and a colours-per-palette byte,
    // where 0 stands for 256.
    const int32_t format = in.u16();
    paletteCount = in.u8();
    coloursPerPalette = in.u8();
    if (coloursPerPalette == 0)
        coloursPerPalette = 256;
    if (!in.ok())
        return -1;
    // For an unsupported format convertColour reads nothing and returns 0, so every colour is 0
    // and the cursor stays at the encoding field.
    if (!formatSupported(format))
        tolv::log("ASprite::loadPaletteData(): palette format 0x%04X is not supported; its colours are 0\n", format);
    // The table has 16 slots; a sprite of more palettes gets a table that holds them all.
    if (paletteCount > kMaxPalettes)
        tolv::log("ASprite::loadPaletteData(): %d palettes; the table grows past its %d slots\n", paletteCount, kMaxPalettes);
    // The table only grows, to at least kMaxPalettes slots. Existing entries are copied over, so
    // palettes stored earlier survive a reload with more palettes.
    if (!palettes || palettes->count() < paletteCount) {
        ObjectArray* table = ObjectArray::create(std::max(kMaxPalettes, paletteCount));
        if (!table)
            return -1;
        if (palettes)
            java_lang_System::arraycopy(palettes, 0, table, 0, palettes->count());
        palettes = table;
    }
    // Starts from the current flags, so loading can only set them.
    bool transparency = hasTransparency, translucency = hasTranslucency;
    for (int32_t p = 0; p < paletteCount; ++p) {
        IntArray* colours = IntArray::create(coloursPerPalette);
        if (!colours)
            return -1;
        palettes->set(p, colours);
        // Conversion stops once the cursor fails; the ok check after the encoding then returns -1.
        for (int32_t c = 0; c < coloursPerPalette && in.ok(); ++c)
            colours->set(c, convertColour(format, in, transparency, translucency));
    }
    hasTransparency = transparency;
    hasTranslucency = translucency;

    pixelEncoding = static_cast<int16_t>(in.u16());
    // Both alpha encodings carry per-pixel alpha, whatever the palette holds, so both flags are
    // forced.
    if (pixelEncoding == kAlphaIndex || pixelEncoding == kRunLiteralAlpha) {
        hasTransparency = true;
        hasTranslucency = true;
    }
    // Counts the bits of coloursPerPalette-1, with at least one bit. For 16 colours, v=15 gives
    // bits 4 and mask 15; 17 colours give 5 bits and mask 31; 2 colours give 1 bit. A single
    // colour gives 0 bits and mask 0, so every byte is a run of index 0.
    if (pixelEncoding == kRunNibble || pixelEncoding == kRunNibbleAlpha) {
        int32_t mask = 1, bits = 0;
        if (coloursPerPalette != 1) {
            int32_t v = coloursPerPalette - 1;
            do {
                v >>= 1;
                mask *= 2;
                ++bits;
            } while (v != 0);
        }
        runIndexMask = mask - 1;
        runIndexBits = bits;
    }
    if (!in.ok())
        return -1;

    moduleDataOffset = IntArray::create(moduleCount);
    if (!moduleDataOffset)
        return -1;
    // First pass: the sizes and offsets; second: the copy.
    const int32_t start = in.position();
    // Offsets are relative to the start of modulePixelData, where the records are stored back to
    // back in module order.
    int32_t total = 0;
    for (int32_t m = 0; m < moduleCount && in.ok(); ++m) {
        const int32_t size = (flags & kFlagWideDataSizes) ? in.s32() : in.s16();
        if (size < 0) {
            in.fail("module %d has the negative data size %d", m, size);
            break;
        }
        moduleDataOffset->set(m, total);
        in.skip(size);
        total += size;
    }
    if (!in.ok())
        return -1;
    modulePixelData = ByteArray::create(total);
    if (!modulePixelData)
        return -1;
    // The second pass re-reads the same sizes, so each copy lands at its recorded offset and all
    // copies together fill exactly total bytes.
    in.seek(start);
    for (int32_t m = 0; m < moduleCount; ++m) {
        const int32_t size = (flags & kFlagWideDataSizes) ? in.s32() : in.s16();
        java_lang_System::arraycopy(data, in.position(), modulePixelData, moduleDataOffset->get(m), size);
        in.skip(size);
    }
    // Runs only after every record is copied, because each check reads on to the end of
    // modulePixelData.
    for (int32_t m = 0; m < moduleCount; ++m)
        noteModuleData(m);
    return in.position();
}

// Dry-runs the decoder on one image module without output, only to log a record that ends early or
// holds a bad index. Non-image modules and modules with an empty size are skipped.
void ASprite::noteModuleData(int32_t m)
{
    if ((moduleType->get(m) != kImage))
        return;
    // Sizes are taken as unsigned 16-bit, so a stored short of -1 reads as 65535.
    const int32_t w = moduleWidth->get(m) & 0xFFFF, h = moduleHeight->get(m) & 0xFFFF;
    if (w < 1 || h < 1)
        return;
    // A module's pixels are read on from its record to the end of the pixel data, as the
    // decoder reads them.
    const int32_t start = moduleDataOffset->get(m);
    // The product goes through 64 bits and is capped at INT_MAX, since 65535 × 65535 would
    // overflow an int. With out null the decoder never reads the palette, so null is passed for
    // it.
    const Decode result = decodeRecord(pixelEncoding, modulePixelData->elements() + start, modulePixelData->count() - start,
                                       static_cast<int32_t>(std::min<int64_t>(int64_t(w) * h, INT_MAX)), nullptr, coloursPerPalette,
                                       runIndexBits, runIndexMask, nullptr);
    if (result == Decode::Short)
        tolv::log("ASprite::loadPaletteData(): module %d: the pixel data ends before its %d x %d pixels; the rest of it is transparent\n", m,
                  w, h);
    else if (result == Decode::BadIndex)
        tolv::log("ASprite::loadPaletteData(): module %d: a colour index is past the palette of %d colours; that pixel is transparent\n", m,
                  coloursPerPalette);
}

// Decodes into the shared decodeBuffer with the current palette. It returns false for a bad
// offset, a missing buffer or palette, or a module larger than the buffer, and true without
// decoding when the area is zero or negative.
bool ASprite::decodeModuleImage(ByteArray* data, int32_t offset, int32_t w, int32_t h)
{
    if (!data || offset < 0 || offset > data->count())
        return false;
    // The pixels are read from offset on to the end of the data: a record shorter than its
    // module reads on into the next, and only the end of the data stops the decoder.
    const int32_t end = data->count();
    if (!decodeBuffer)
        decodeBuffer = IntArray::create(kOwnDecodeBufferSize);
    IntArray* buffer = decodeBuffer;
    if (!buffer)
        return false;
    // A 64-bit product, so large or negative sizes compare correctly; a negative width or height
    // makes n negative and skips the decode.
    const int64_t n = int64_t(w) * h;
    if (n > buffer->count()) {
        tolv::log("ASprite::decodeModuleImage(): a %d x %d module does not fit the decode buffer of %d pixels\n", w, h, buffer->count());
        return false;
    }
    // The palette's own length is the bound for valid indices, so a shorter palette put in by
    // replacePalette turns more indices into bad, transparent pixels.
    IntArray* palette = getPalette(currentPalette);
    if (!palette)
        return false;
    if (n <= 0)
        return true;
    // Pixels past the end of the data are transparent (the loader noted it once).
    decodeRecord(pixelEncoding, data->elements() + offset, end - offset, static_cast<int32_t>(n), palette->elements(), palette->count(),
                 runIndexBits, runIndexMask, buffer->elements());
    return true;
}

// Returns the same shared decodeBuffer on every call. Callers must finish with the pixels before
// the next decode, or ask tempBuffer for the spare buffer.
IntArray* ASprite::getModulePixels(int32_t module)
{
    if (flags & kFlagEmbeddedPng)
        return getPngModulePixels(module);
    if (!modulePixelData || !moduleDataOffset)
        return nullptr;
    const int32_t offset = moduleDataOffset->get(module);
    // Gives null if looking up the offset left an exception pending.
    if (tolv::exceptionPending())
        return nullptr;
    if (!decodeModuleImage(modulePixelData, offset, getModuleWidth(module), getModuleHeight(module)))
        return nullptr;
    return decodeBuffer;
}

IntArray* ASprite::getModulePixels(ASprite* sprite, int32_t module)
{
    // A null sprite goes through nullCheck and gives null.
    if (!tolv::nullCheck(sprite))
        return nullptr;
    return sprite->getModulePixels(module);
}

IntArray* ASprite::sharedBuffer(IntArray* avoid)
{
    return tempBuffer(avoid);
}

// Both buffers are created on first use. Passing the decode buffer as avoid returns the spare
// buffer, so a caller can hold one while filling the other.
IntArray* ASprite::tempBuffer(IntArray* avoid)
{
    if (!decodeBuffer)
        decodeBuffer = IntArray::create(kOwnDecodeBufferSize);
    if (avoid && avoid == decodeBuffer.get()) {
        if (!spareBuffer)
            spareBuffer = IntArray::create(kSpareBufferSize);
        return spareBuffer;
    }
    return decodeBuffer;
}

void ASprite::useLargeDecodeBuffer()
{
    // Only hands a new large buffer to SpriteBlocks; this sprite's own decode and spare buffers
    // are unchanged.
    SpriteBlocks::shareScratchBuffer(IntArray::create(kLargeDecodeBufferSize));
}

void ASprite::setPalette(int32_t p)
{
    // Out-of-range values are ignored and the current palette stays.
    if (p >= 0 && p < paletteCount)
        currentPalette = p;
}

void ASprite::replacePalette(int32_t p, IntArray* colours)
{
    // Any slot of the table is accepted, even past paletteCount. The array is stored as given, not
    // copied.
    if (!palettes || p < 0 || p >= palettes->count()) {
        tolv::log("ASprite::replacePalette(): no palette slot %d\n", p);
        return;
    }
    palettes->set(p, colours);
}

// With scale, alpha multiplies the old alpha over 256: an old alpha of 255 and alpha 128 give 127.
// Without scale and without onlyVisible, every entry takes alpha as its new alpha. With
// onlyVisible, entries holding the key RGB or an alpha of 0 are left alone.
void ASprite::setPaletteAlpha(int32_t p, int32_t alpha, bool onlyVisible, bool scale)
{
    IntArray* colours = palettes && p >= 0 && p < palettes->count() ? static_cast<IntArray*>(palettes->get(p)) : nullptr;
    if (!colours)
        return;
    for (int32_t i = colours->count() - 1; i >= 0; --i) {
        const int32_t c = colours->get(i);
        const int32_t old = static_cast<uint32_t>(c) >> 24;
        if (scale)
            colours->set(i, (c & 0xFFFFFF) | ((old * alpha) >> 8) << 24);
        else if (!onlyVisible)
            colours->set(i, (c & 0xFFFFFF) | alpha << 24);
        else if ((c & 0xFFFFFF) != 0xFF00FF && old != 0)
            colours->set(i, (c & 0xFFFFFF) | alpha << 24);
    }
}

void ASprite::applyAlphaPalette(int32_t p, int32_t alphaPalette)
{
    // The flags are set first, so they stay set even when a palette is missing.
    hasTransparency = true;
    hasTranslucency = true;
    IntArray* colours = getPalette(p);
    IntArray* alphas = getPalette(alphaPalette);
    if (!colours || !alphas) {
        tolv::log("ASprite::applyAlphaPalette(): no palette %d or %d\n", p, alphaPalette);
        return;
    }
    for (int32_t i = 0; i < colours->count(); ++i) {
        const int32_t c = colours->get(i);
        // Key-colour and fully clear entries keep their alpha.
        if ((c & 0xFFFFFF) == 0xFF00FF || (static_cast<uint32_t>(c) >> 24) == 0)
            continue;
        // Bits 16 to 23 of the alpha palette's entry at the same index become the new alpha.
        const int32_t a = (alphas->get(i) >> 16) & 0xFF;
        // Stops as soon as a lookup leaves an exception pending; entries before it stay changed.
        if (tolv::exceptionPending())
            return;
        colours->set(i, (c & 0xFFFFFF) | a << 24);
    }
}
