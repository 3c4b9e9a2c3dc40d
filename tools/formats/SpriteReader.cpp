/*
 * Turns sprite bytes into a Sprite, draws its frames into ARGB pictures and writes those as PNG
 * files. readSprite checks the version and reads the flags word. It picks the section reader from
 * layoutOf: column-ordered, or plain, which also collects module positions. When pixel data
 * follows, it is read as raw ARGB records, as an embedded indexed PNG, or as palettes plus encoded
 * module records that decodePixels expands. moduleArgb maps a module's indexes through one
 * palette. renderFrame sizes its picture with measureFrame, then draws each frame module through
 * blend and line, and writePng stores the result.
 */
#include "tools/formats/SpriteReader.h"

#include "tools/formats/ByteReader.h"
#include "tools/formats/FormatError.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tools::sprite {

namespace {

// Every fault found in the data ends here as a FormatError with the "sprite: " prefix; writePng
// throws its own FormatErrors that name the path instead.
[[noreturn]] void damaged(const std::string& message) { throw FormatError("sprite: " + message); }

// The bytes of one frame: its record, then its rectangle unless the rectangles are computed.
int32_t frameRecordBytes(uint32_t flags)
{
    // The result is a minimum size for sectionCount. With 0x400 and neither 0x1000 nor 0x8000 it
    // is 3 + 0 + 4 × 2 = 11; with no flags it is 7; with 0x1000 alone it is 3. The plain layout
    // stores the rectangles after all frame records, but they still count per frame here.
    const int32_t valueBytes = (flags & kFlagWideOffsets) ? 2 : 1;
    return 3 + ((flags & kFlagPooledRects) ? 1 : 0) + ((flags & kFlagComputedRects) ? 0 : 4 * valueBytes);
}

// A section's count; damage when its records, of at least bytesEach bytes each, cannot come
// from the bytes left, so no table is made for more records than the data holds.
int32_t sectionCount(ByteReader& in, int32_t bytesEach, const char* records)
{
    int16_t n = static_cast<int16_t>(in.u16le());
    if (n <= 0)
        return 0; // 0x8000 and above read as an empty section
    // The product is taken in size_t, and n is at most 32767, so it cannot overflow. For example,
    // 10 records of at least 3 bytes with 20 bytes left give 30 > 20, which damages.
    if (static_cast<size_t>(n) * static_cast<size_t>(bytesEach) > in.remaining())
        damaged(std::to_string(n) + " " + records + " of at least " + std::to_string(bytesEach) + " bytes each cannot come from the "
                + std::to_string(in.remaining()) + " bytes left");
    return n;
}

// Expands one stored palette entry to 0xAARRGGBB. Any format other than the four known ones
// damages.
uint32_t colourOf(uint16_t format, ByteReader& in)
{
    switch (format) {
    case kPalette8888:
        return in.u32le();
    case kPalette4444: {
        uint32_t c = in.u16le();
        // Each nibble is multiplied by 17, so 0xF becomes 0xFF. For example, 0xF0A5 gives
        // 0xFF00AA55.
        return ((c >> 12) & 15) * 17u << 24 | ((c >> 8) & 15) * 17u << 16 | ((c >> 4) & 15) * 17u << 8 | (c & 15) * 17u;
    }
    case kPalette5515: {
        uint32_t c = in.u16le();
        // Bit 15 is all-or-nothing alpha, and each 5-bit channel moves up 3 bits (31 becomes 248).
        // The transparent-looking magenta 0x00F800F8 is mapped to kTransparent, so it compares
        // equal to the other formats' key.
        uint32_t argb = (c & 0x8000 ? 0xFF000000u : 0u) | ((c >> 10) & 31) << 19 | ((c >> 5) & 31) << 11 | (c & 31) << 3;
        return argb == 0x00F800F8 ? kTransparent : argb;
    }
    case kPalette6505: {
        uint32_t c = in.u16le();
        // Only the exact word 0xF81F is transparent. Other words are opaque 5-6-5 colours; for
        // example, 0xFFFF gives 0xFFF8FCF8.
        if (c == 0xF81F)
            return kTransparent;
        return 0xFF000000u | ((c >> 11) & 31) << 19 | ((c >> 5) & 63) << 10 | (c & 31) << 3;
    }
    default:
        damaged("palette format 0x" + std::to_string(format) + " is not one the game reads");
    }
}

// Decodes n pixels of one module record into indexes (and alpha); throws when the record ends
// before n pixels.
void decodePixels(uint16_t encoding, int32_t colours, std::span<const uint8_t> record, size_t n, Module& m)
{
    // Bytes left in the record after n pixels are never read. Only a record that runs out before n
    // pixels throws.
    ByteReader in(record, "module pixel data");
    m.pixels.clear();
    m.alpha.clear();
    // Clamps every run at n pixels, so a last run that is longer than the pixels left is cut
    // without damage.
    auto put = [&](uint8_t index, size_t count) {
        for (size_t k = 0; k < count && m.pixels.size() < n; ++k)
            m.pixels.push_back(index);
    };
    // A byte above 127 is followed by b - 128 literal index bytes; any other byte is a count for
    // the single index after it. For example, 0x83 1 2 3 gives the pixels 1 2 3, and 0x05 7 gives
    // five 7s. A count of 0 still consumes its index byte.
    auto runOrLiteral = [&] {
        while (m.pixels.size() < n) {
            uint8_t b = in.u8();
            if (b > 127) {
                for (int k = 0; k < b - 128; ++k)
                    put(in.u8(), 1);
            } else {
                put(in.u8(), b);
            }
        }
    };
    switch (encoding) {
    case kRunNibble: {
        // bits is the width needed for colours - 1. With 16 colours, v goes 15, 7, 3, 1, which
        // gives 4. With 1 colour it is 0, so every index is 0 and the whole byte plus one is the
        // count.
        int32_t bits = 0;
        for (int32_t v = colours - 1; v > 0; v >>= 1)
            ++bits;
        while (m.pixels.size() < n) {
            // With 16 colours, the byte 0x3A gives index 0xA for 3 + 1 = 4 pixels.
            uint8_t b = in.u8();
            put(static_cast<uint8_t>(b & ((1 << bits) - 1)), static_cast<size_t>((b >> bits) + 1));
        }
        break;
    }
    case kRunOrSingle:
        while (m.pixels.size() < n) {
            // For example, 0x05 is one pixel of index 5, and 0x85 0x02 is five pixels of index 2.
            uint8_t b = in.u8();
            if (b < 128)
                put(b, 1);
            else
                put(in.u8(), b - 128u);
        }
        break;
    case kRunOrLiteral:
        runOrLiteral();
        break;
    case kPacked4:
    case kPacked2:
    case kPacked1: {
        // Pixels are taken from the highest bits of each byte first. With 2 bits, 0xE4 gives 3, 2,
        // 1, 0. Padding bits in the last byte fall past n and are dropped by put.
        const int bits = encoding == kPacked4 ? 4 : encoding == kPacked2 ? 2 : 1;
        while (m.pixels.size() < n) {
            uint8_t b = in.u8();
            for (int k = 8 / bits - 1; k >= 0; --k)
                put(static_cast<uint8_t>((b >> (k * bits)) & ((1 << bits) - 1)), 1);
        }
        break;
    }
    case kAlphaIndex:
        // Each pixel is two bytes: its alpha first, then its index.
        while (m.pixels.size() < n) {
            m.alpha.push_back(in.u8());
            put(in.u8(), 1);
        }
        break;
    case kRunLiteralAlpha:
        // All indexes come first, as in 0x56F2, then a separate alpha pass. The byte 254 starts a
        // run of count and alpha, so 254 3 0x80 gives three pixels of alpha 0x80. An alpha of 254
        // itself must therefore be stored as a run such as 254 1 254.
        runOrLiteral();
        while (m.alpha.size() < n) {
            uint8_t b = in.u8();
            if (b != 254) {
                m.alpha.push_back(b);
                continue;
            }
            uint8_t count = in.u8();
            uint8_t a = in.u8();
            for (int k = 0; k < count && m.alpha.size() < n; ++k)
                m.alpha.push_back(a);
        }
        break;
    default:
        damaged("pixel encoding 0x" + std::to_string(encoding) + " is not decoded");
    }
    // Runs only after decoding, so any index at or past the palette damages. For example, index 16
    // with a 16-colour palette damages.
    for (uint8_t index : m.pixels)
        if (index >= colours)
            damaged("colour index " + std::to_string(index) + " past the palette of " + std::to_string(colours));
}

}

// Reads the plain records in byte order into s.modules, s.frames and s.anims. It appends one
// position per module to positions, and only image modules with flag 0x20 store a non-zero one;
// readEmbeddedPng relies on these later. Frame modules and animation frames are first read into
// flat tables. Each frame or animation then copies its run of count entries from first, so runs
// shared by several frames become separate copies.
void readPlainSections(ByteReader& in, Sprite& s, std::vector<std::array<int32_t, 2>>& positions)
{
    const bool wideSizes = s.flags & kFlagWideSizes;
    const bool wideOffsets = s.flags & kFlagWideOffsets;

    // The shortest module: a type byte and a size (an image or a marker without a position).
    const int32_t moduleCount = sectionCount(in, 1 + 2 * (wideSizes ? 2 : 1), "modules");
    for (int32_t i = 0; i < moduleCount; ++i) {
        Module m;
        // Kinds are compared by their enum numbers. 0 (image) and 5 (marker) carry no colour, 3
        // and 4 (arcs) have 2 shape values, and 6 and 7 (triangles) have 4 shape values and no
        // size.
        const int32_t kind = kindOfTypeByte(in.u8());
        if (kind < 0)
            damaged("module " + std::to_string(i) + " has an unknown type");
        m.kind = static_cast<ModuleKind>(kind);
        if (kind != 0 && kind != 5)
            m.colour = in.u32le();
        positions.push_back({ 0, 0 });
        if (kind == 0 && (s.flags & kFlagModulePositions)) {
            positions.back()[0] = static_cast<int16_t>(in.u16le());
            positions.back()[1] = static_cast<int16_t>(in.u16le());
        }
        // Triangles store no size and keep width and height at 0.
        if (kind <= 5) {
            m.width = wideSizes ? in.u16le() : in.u8();
            m.height = wideSizes ? in.u16le() : in.u8();
        }
        const int values = kind == 3 || kind == 4 ? 2 : kind >= 6 ? 4 : 0;
        for (int k = 0; k < values; ++k)
            m.shape[k] = static_cast<int16_t>(in.u16le());
        s.modules.push_back(std::move(m));
    }

    // A frame module is a module byte, x, y and a flags byte, which makes 4 bytes, or 6 with
    // 16-bit offsets.
    std::vector<FrameModule> parts(sectionCount(in, wideOffsets ? 6 : 4, "frame modules"));
    for (FrameModule& part : parts) {
        part.module = in.u8();
        part.x = wideOffsets ? static_cast<int16_t>(in.u16le()) : static_cast<int8_t>(in.u8());
        part.y = wideOffsets ? static_cast<int16_t>(in.u16le()) : static_cast<int8_t>(in.u8());
        part.flags = in.u8();
        // Flag bits 6..7 become index bits 8..9. For example, flags 0x40 with module byte 0x05
        // name module 0x105 = 261, and the kept flags are only the low 6 bits. Modules are read
        // first, so every index can be checked against their count.
        part.module |= (part.flags & 0xC0) << 2;
        part.flags &= 0x3F;
        if (part.module >= moduleCount)
            damaged("a frame module names module " + std::to_string(part.module) + " of " + std::to_string(moduleCount));
    }

    // Pooled rectangles are skipped, not kept: a count, then that many groups of 4 values. Each
    // frame record then carries one more byte, which is read and dropped below.
    if (s.flags & kFlagPooledRects) {
        int32_t pooled = sectionCount(in, 4 * (wideOffsets ? 2 : 1), "pooled rectangles");
        in.bytes(static_cast<size_t>(pooled) * 4 * (wideOffsets ? 2 : 1), "pooled rectangles");
    }
    const int32_t frameCount = sectionCount(in, frameRecordBytes(s.flags), "frames");
    for (int32_t f = 0; f < frameCount; ++f) {
        int32_t count = in.u8();
        // first is read as signed 16 bits, so a value above 0x7FFF becomes negative and damages
        // whenever count > 0. A frame with count 0 ignores first.
        int32_t first = static_cast<int16_t>(in.u16le());
        if (s.flags & kFlagPooledRects)
            in.u8();
        if (count > 0 && (first < 0 || first + count > static_cast<int32_t>(parts.size())))
            damaged("frame " + std::to_string(f) + " names frame modules past the table");
        Frame frame;
        for (int32_t k = 0; k < count; ++k)
            frame.parts.push_back(parts[first + k]);
        s.frames.push_back(std::move(frame));
    }
    // Stored rectangles follow all frame records as four values per frame: x and y signed, width
    // and height unsigned. Computed ones are measured from the modules, and measureFrame's left,
    // top, right and bottom become x, y, width and height.
    if (!(s.flags & kFlagComputedRects)) {
        s.storeFrameRects = true;
        for (Frame& frame : s.frames) {
            for (int k = 0; k < 4; ++k) {
                if (wideOffsets)
                    frame.rect[k] = k < 2 ? static_cast<int16_t>(in.u16le()) : in.u16le();
                else
                    frame.rect[k] = k < 2 ? static_cast<int8_t>(in.u8()) : in.u8();
            }
        }
    } else {
        for (Frame& frame : s.frames) {
            auto r = measureFrame(s, frame);
            frame.rect = { r[0], r[1], r[2] - r[0], r[3] - r[1] };
        }
    }

    // Each animation frame is frame, ticks, x, y and flags, one byte each. The frame index gets
    // bits 8..9 from the flags, as frame modules do, and is checked against the frames already
    // read.
    std::vector<AnimFrame> aframes(sectionCount(in, 5, "animation frames"));
    for (AnimFrame& af : aframes) {
        af.frame = in.u8();
        af.ticks = in.u8();
        af.x = static_cast<int8_t>(in.u8());
        af.y = static_cast<int8_t>(in.u8());
        af.flags = in.u8();
        af.frame |= (af.flags & 0xC0) << 2;
        af.flags &= 0x3F;
        if (af.frame >= frameCount)
            damaged("an animation frame names frame " + std::to_string(af.frame) + " of " + std::to_string(frameCount));
    }
    // Each animation is a count byte and a signed 16-bit first animation frame, checked like the
    // frame runs.
    const int32_t animCount = sectionCount(in, 3, "animations");
    for (int32_t a = 0; a < animCount; ++a) {
        int32_t count = in.u8();
        int32_t first = static_cast<int16_t>(in.u16le());
        if (count > 0 && (first < 0 || first + count > static_cast<int32_t>(aframes.size())))
            damaged("animation " + std::to_string(a) + " names animation frames past the table");
        Anim anim;
        for (int32_t k = 0; k < count; ++k)
            anim.frames.push_back(aframes[first + k]);
        s.anims.push_back(std::move(anim));
    }

}

// Builds the same Sprite as readPlainSections, but reads each field as one run over all records,
// so a field can only be set after the earlier runs of its section. Module positions and pooled
// rectangles damage here, and no positions are collected.
void readColumnSections(ByteReader& in, Sprite& s)
{
    const bool wideSizes = s.flags & kFlagWideSizes;
    const bool wideOffsets = s.flags & kFlagWideOffsets;
    if (s.flags & (kFlagPooledRects | kFlagModulePositions))
        damaged("the column-ordered layout is read without module positions and pooled rectangles");
    // Column by column every module has a type, a colour and a size.
    const int32_t moduleCount = sectionCount(in, 1 + 4 + 2 * (wideSizes ? 2 : 1), "modules");
    s.modules.resize(static_cast<size_t>(moduleCount));
    for (int32_t i = 0; i < moduleCount; ++i) {
        const int32_t kind = kindOfTypeByte(in.u8());
        if (kind < 0)
            damaged("module " + std::to_string(i) + " has an unknown type");
        s.modules[i].kind = static_cast<ModuleKind>(kind);
    }
    for (Module& m : s.modules) {
        m.colour = in.u32le();
        const int kind = static_cast<int>(m.kind);
        // Every module has a colour slot, and images and markers must hold 0 there.
        if ((kind == 0 || kind == 5) && m.colour != 0)
            damaged("an image or marker module has a colour");
    }
    // The first pass fills all widths and the second all heights. Triangles must store 0 in both.
    for (int side = 0; side < 2; ++side) {
        for (Module& m : s.modules) {
            const int32_t v = wideSizes ? in.u16le() : in.u8();
            if (static_cast<int>(m.kind) > 5 && v != 0)
                damaged("a triangle module has a size");
            (side == 0 ? m.width : m.height) = v;
        }
    }
    // Only arcs (2 values) and triangles (4 values) have shape values, taken in module order.
    for (Module& m : s.modules) {
        const int kind = static_cast<int>(m.kind);
        const int values = kind == 3 || kind == 4 ? 2 : kind >= 6 ? 4 : 0;
        for (int k = 0; k < values; ++k)
            m.shape[k] = static_cast<int16_t>(in.u16le());
    }

    std::vector<FrameModule> parts(sectionCount(in, wideOffsets ? 6 : 4, "frame modules"));
    for (FrameModule& part : parts)
        part.module = in.u8();
    for (FrameModule& part : parts)
        part.x = wideOffsets ? static_cast<int16_t>(in.u16le()) : static_cast<int8_t>(in.u8());
    for (FrameModule& part : parts)
        part.y = wideOffsets ? static_cast<int16_t>(in.u16le()) : static_cast<int8_t>(in.u8());
    // The module index's high bits live in the flags run, which comes last, so the index check has
    // to wait for this loop.
    for (FrameModule& part : parts) {
        part.flags = in.u8();
        part.module |= (part.flags & 0xC0) << 2;
        part.flags &= 0x3F;
        if (part.module >= moduleCount)
            damaged("a frame module names module " + std::to_string(part.module) + " of " + std::to_string(moduleCount));
    }

    // The count run comes first and the first-frame-module run second, so all counts are kept
    // before any frame can be built.
    const int32_t frameCount = sectionCount(in, frameRecordBytes(s.flags), "frames");
    std::vector<int32_t> counts(static_cast<size_t>(frameCount));
    for (int32_t& count : counts)
        count = in.u8();
    for (int32_t f = 0; f < frameCount; ++f) {
        const int32_t count = counts[f];
        const int32_t first = static_cast<int16_t>(in.u16le());
        if (count > 0 && (first < 0 || first + count > static_cast<int32_t>(parts.size())))
            damaged("frame " + std::to_string(f) + " names frame modules past the table");
        Frame frame;
        for (int32_t k = 0; k < count; ++k)
            frame.parts.push_back(parts[first + k]);
        s.frames.push_back(std::move(frame));
    }
    if (!(s.flags & kFlagComputedRects)) {
        s.storeFrameRects = true;
        // With k as the outer loop, the rectangles are read as four runs: all x, then all y, all
        // widths and all heights.
        for (int k = 0; k < 4; ++k) {
            for (Frame& frame : s.frames) {
                if (wideOffsets)
                    frame.rect[k] = k < 2 ? static_cast<int16_t>(in.u16le()) : in.u16le();
                else
                    frame.rect[k] = k < 2 ? static_cast<int8_t>(in.u8()) : in.u8();
            }
        }
    } else {
        for (Frame& frame : s.frames) {
            auto r = measureFrame(s, frame);
            frame.rect = { r[0], r[1], r[2] - r[0], r[3] - r[1] };
        }
    }

    // Five runs of n bytes each. The frame index check waits for the flags run, as for frame
    // modules.
    std::vector<AnimFrame> aframes(sectionCount(in, 5, "animation frames"));
    for (AnimFrame& af : aframes)
        af.frame = in.u8();
    for (AnimFrame& af : aframes)
        af.ticks = in.u8();
    for (AnimFrame& af : aframes)
        af.x = static_cast<int8_t>(in.u8());
    for (AnimFrame& af : aframes)
        af.y = static_cast<int8_t>(in.u8());
    for (AnimFrame& af : aframes) {
        af.flags = in.u8();
        af.frame |= (af.flags & 0xC0) << 2;
        af.flags &= 0x3F;
        if (af.frame >= frameCount)
            damaged("an animation frame names frame " + std::to_string(af.frame) + " of " + std::to_string(frameCount));
    }
    // A run of counts, then a run of signed 16-bit first animation frames.
    const int32_t animCount = sectionCount(in, 3, "animations");
    std::vector<int32_t> animCounts(static_cast<size_t>(animCount));
    for (int32_t& count : animCounts)
        count = in.u8();
    for (int32_t a = 0; a < animCount; ++a) {
        const int32_t count = animCounts[a];
        const int32_t first = static_cast<int16_t>(in.u16le());
        if (count > 0 && (first < 0 || first + count > static_cast<int32_t>(aframes.size())))
            damaged("animation " + std::to_string(a) + " names animation frames past the table");
        Anim anim;
        for (int32_t k = 0; k < count; ++k)
            anim.frames.push_back(aframes[first + k]);
        s.anims.push_back(std::move(anim));
    }
}

// Reads the raw ARGB section: the pixel format, two spare bytes and 1 to 16 palettes. Each palette
// then has one record per module, in module order. Every record's u32 size must equal exactly
// pixels × bytes per pixel, so non-image modules must store 0. For example, an 8 x 8 image at
// 0x8808 needs 192 bytes.
void readRawArgb(ByteReader& in, Sprite& s)
{
    s.rawFormat = in.u16le();
    in.u16le();
    const int32_t bytesPerPixel = s.rawFormat == 0x8888 ? 4 : s.rawFormat == 0x8808 ? 3 : s.rawFormat == 0x4444 ? 2 : 0;
    if (bytesPerPixel == 0)
        damaged("raw pixel format " + std::to_string(s.rawFormat) + " is not 0x8888, 0x8808 or 0x4444");
    const int32_t palettes = in.u8();
    if (palettes < 1 || palettes > kMaxPalettes)
        damaged(std::to_string(palettes) + " raw palettes; 1 to 16");
    for (int32_t p = 0; p < palettes; ++p) {
        s.rawArgb.emplace_back();
        for (size_t i = 0; i < s.modules.size(); ++i) {
            Module& m = s.modules[i];
            const int64_t pixels = m.kind == ModuleKind::Image ? int64_t(m.width) * m.height : 0;
            const uint32_t size = in.u32le();
            if (size != pixels * bytesPerPixel)
                damaged("palette " + std::to_string(p) + " module " + std::to_string(i) + ": " + std::to_string(size) + " bytes for "
                        + std::to_string(pixels) + " pixels");
            ByteReader px(in.bytes(size, "raw pixels"), "raw pixels");
            std::vector<uint32_t> argb;
            for (int64_t k = 0; k < pixels; ++k) {
                uint32_t c = 0;
                if (bytesPerPixel == 4) {
                    // Pixels are stored big-endian, so the four bytes A R G B read directly as
                    // 0xAARRGGBB.
                    c = px.u32be();
                } else if (bytesPerPixel == 3) {
                    c = 0xFF000000u | uint32_t(px.u8()) << 16 | uint32_t(px.u8()) << 8 | px.u8();
                } else {
                    const uint16_t v = px.u16be();
                    // The nibbles A, R, G, B are shifted in from the top, each multiplied by 17.
                    // For example, 0x8C40 gives 0x88CC4400.
                    for (int shift = 12; shift >= 0; shift -= 4)
                        c = c << 8 | ((v >> shift) & 0xFu) * 17;
                }
                // Any pixel whose RGB is 0xFF00FF becomes kTransparent whatever its alpha. For
                // example, 4444 0xFF0F gives 0xFFFF00FF, which is replaced.
                if ((c & 0xFFFFFF) == 0xFF00FF)
                    c = kTransparent;
                argb.push_back(c);
            }
            s.rawArgb.back().push_back(std::move(argb));
        }
    }
}

// The bytes libpng reads from, with the read cursor that readFromSpan advances.
struct PngSource {
    std::span<const uint8_t> data;
    size_t at = 0;
};

// libpng calls this for every read. Running past the span raises png_error, which jumps back to
// the setjmp in pngIndexes.
void readFromSpan(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->at + length > source->data.size())
        png_error(png, "the PNG ends early");
    std::copy_n(source->data.data() + source->at, length, out);
    source->at += length;
}

// The PNG's indexes, row by row; width and height out.
std::vector<uint8_t> pngIndexes(std::span<const uint8_t> bytes, uint32_t& width, uint32_t& height)
{
    PngSource source { bytes };
    std::vector<uint8_t> indexes;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        damaged("the embedded PNG does not decode");
    }
    png_set_read_fn(png, &source, readFromSpan);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8 || width > 32767 || height > 32767) {
        png_destroy_read_struct(&png, &info, nullptr);
        damaged("the embedded PNG is not an 8-bit indexed picture");
    }
    indexes.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        png_read_row(png, indexes.data() + size_t(y) * width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return indexes;
}

// Colour c takes its alpha from trns[c] and its RGB from plte[3c..3c+2]. The 4 CRC bytes that
// follow the payloads for palettes 1 on are passed in but not read.
std::vector<uint32_t> paletteFromChunks(std::span<const uint8_t> plte, std::span<const uint8_t> trns, int32_t colours)
{
    std::vector<uint32_t> palette;
    for (int32_t c = 0; c < colours; ++c)
        palette.push_back(uint32_t(trns[c]) << 24 | uint32_t(plte[3 * c]) << 16 | uint32_t(plte[3 * c + 1]) << 8 | plte[3 * c + 2]);
    return palette;
}

// A big-endian u32 at an offset, used for the length and type words of PNG chunks.
uint32_t be32At(std::span<const uint8_t> b, size_t at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; }

// The PNG section comes first here, and the palette count and colour count bytes follow it. Each
// image module's pixels are cut out of the decoded PNG at the position readPlainSections collected
// for it.
void readEmbeddedPng(ByteReader& in, Sprite& s, const std::vector<std::array<int32_t, 2>>& positions)
{
    const uint32_t size = (s.flags & kFlagWideDataSizes) ? in.u32le() : in.u16le();
    const auto png = in.bytes(size, "embedded PNG");
    const int32_t palettes = in.u8();
    int32_t colours = in.u8();
    if (colours == 0)
        colours = 256;
    if (palettes < 1 || palettes > kMaxPalettes)
        damaged(std::to_string(palettes) + " palettes; 1 to 16");
    // The 8-byte PNG signature and the 25-byte IHDR chunk put PLTE's length at 33, its type at 37
    // and its payload at 41. The PLTE payload and CRC take 3c + 4 bytes, so tRNS's payload starts
    // at 53 + 3c. For example, with c = 16 that is 101, and the PNG must hold at least 121 bytes.
    const size_t plte = 41, trns = 53 + size_t(3) * colours;
    if (png.size() < trns + colours + 4 || be32At(png, plte - 8) != uint32_t(3 * colours) || be32At(png, plte - 4) != 0x504C5445u
        || be32At(png, trns - 8) != uint32_t(colours) || be32At(png, trns - 4) != 0x74524E53u)
        damaged("the embedded PNG does not hold a " + std::to_string(colours) + "-colour PLTE and tRNS right after its header");
    s.palettes.push_back(paletteFromChunks(png.subspan(plte, size_t(3) * colours), png.subspan(trns, colours), colours));
    // Palette 0 is the PNG's own. Each further palette is a PLTE payload and CRC, then a tRNS
    // payload and CRC, taken from the sprite bytes after the PNG.
    for (int32_t p = 1; p < palettes; ++p) {
        const auto chunkPlte = in.bytes(size_t(3) * colours + 4, "PLTE payload");
        const auto chunkTrns = in.bytes(size_t(colours) + 4, "tRNS payload");
        s.palettes.push_back(paletteFromChunks(chunkPlte, chunkTrns, colours));
    }
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> sheet = pngIndexes(png, width, height);
    for (size_t i = 0; i < s.modules.size(); ++i) {
        Module& m = s.modules[i];
        if (m.kind != ModuleKind::Image)
            continue;
        const int32_t x = positions[i][0], y = positions[i][1];
        // The block must lie wholly inside the picture. For example, a 4 x 2 module at (8, 0) in a
        // 16-wide picture takes indexes 8..11 and 24..27.
        if (x < 0 || y < 0 || int64_t(x) + m.width > width || int64_t(y) + m.height > height)
            damaged("module " + std::to_string(i) + " lies outside the embedded picture");
        for (int32_t row = 0; row < m.height; ++row)
            for (int32_t col = 0; col < m.width; ++col) {
                const uint8_t index = sheet[size_t(y + row) * width + x + col];
                if (index >= colours)
                    damaged("module " + std::to_string(i) + " names colour " + std::to_string(index) + " of " + std::to_string(colours));
                m.pixels.push_back(index);
            }
    }
}

Sprite readSprite(std::span<const uint8_t> data)
{
    ByteReader in(data, "sprite");
    Sprite s;
    // Only version 0x05DF is read. Bytes left after the last section are never checked.
    if (uint16_t version = in.u16le(); version != kVersion)
        damaged("version " + std::to_string(version) + ", expected " + std::to_string(kVersion));
    s.flags = in.u32le();
    s.layout = layoutOf(s.flags);
    std::vector<std::array<int32_t, 2>> positions;
    if (s.layout == Layout::Columns)
        readColumnSections(in, s);
    else
        readPlainSections(in, s, positions);
    const int32_t moduleCount = static_cast<int32_t>(s.modules.size());
    // Pixel data is read only with flag 0x01000000, at least one module and bytes left. Otherwise
    // the modules keep no pixels and the palettes stay empty.
    if ((s.flags & kFlagPixelData) && moduleCount > 0 && !in.atEnd() && s.layout == Layout::RawArgb) {
        readRawArgb(in, s);
    } else if ((s.flags & kFlagPixelData) && moduleCount > 0 && !in.atEnd() && s.layout == Layout::EmbeddedPng) {
        readEmbeddedPng(in, s, positions);
    } else if ((s.flags & kFlagPixelData) && moduleCount > 0 && !in.atEnd()) {
        s.paletteFormat = in.u16le();
        // The palette count may be 0, which skips palettes but still reads the encoding and every
        // module's record.
        int32_t paletteCount = in.u8();
        int32_t colours = in.u8();
        if (colours == 0)
            colours = 256;
        if (paletteCount > kMaxPalettes)
            damaged(std::to_string(paletteCount) + " palettes; at most 16");
        for (int32_t p = 0; p < paletteCount; ++p) {
            std::vector<uint32_t> palette;
            for (int32_t c = 0; c < colours; ++c)
                palette.push_back(colourOf(s.paletteFormat, in));
            s.palettes.push_back(std::move(palette));
        }
        s.encoding = in.u16le();
        for (int32_t i = 0; i < moduleCount; ++i) {
            // Every module has a size and a record, shapes included. Without 0x80 the size is
            // signed 16 bits, so 0x8000 reads as -32768 and damages.
            int64_t size = (s.flags & kFlagWideDataSizes) ? int64_t(in.i32le()) : int64_t(static_cast<int16_t>(in.u16le()));
            if (size < 0)
                damaged("module " + std::to_string(i) + " has a negative data size");
            auto record = in.bytes(static_cast<size_t>(size), "module pixel data");
            Module& m = s.modules[i];
            // Only image modules with both sides above 0 are decoded; the records of the others
            // are skipped.
            if (m.kind == ModuleKind::Image && m.width > 0 && m.height > 0)
                decodePixels(s.encoding, colours, record, static_cast<size_t>(m.width) * m.height, m);
        }
    }
    return s;
}

std::vector<uint32_t> moduleArgb(const Sprite& s, int32_t module, int32_t palette)
{
    // Bad module or palette numbers throw std::out_of_range from at(). The raw layout returns its
    // stored pixels as they are.
    const Module& m = s.modules.at(module);
    if (s.layout == Layout::RawArgb)
        return s.rawArgb.at(static_cast<size_t>(palette)).at(static_cast<size_t>(module));
    const auto& colours = s.palettes.at(palette);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < m.pixels.size(); ++i) {
        uint32_t c = colours.at(m.pixels[i]);
        // A per-pixel alpha replaces the palette's. For example, entry 0xFF112233 with alpha 0x40
        // gives 0x40112233.
        if (!m.alpha.empty())
            c = (c & 0xFFFFFF) | uint32_t(m.alpha[i]) << 24;
        out.push_back(c);
    }
    return out;
}

namespace {

// Places one frame-space pixel on the picture, shifted by its left and top. Pixels outside the
// picture, with alpha 0, or with RGB 0xFF00FF are dropped. An opaque colour, or a destination
// still 0, is written as it is; otherwise the colour is laid over the destination. For example,
// 0x80FF0000 over 0xFF0000FF gives alpha 128 + 127 = 255 and the result 0xFF80007F.
void blend(Picture& p, int32_t x, int32_t y, uint32_t c)
{
    x -= p.left;
    y -= p.top;
    uint32_t a = c >> 24;
    if (x < 0 || y < 0 || x >= p.width || y >= p.height || a == 0 || (c & 0xFFFFFF) == 0xFF00FF)
        return;
    uint32_t& d = p.argb[static_cast<size_t>(y) * p.width + x];
    if (a == 255 || d == 0) {
        d = c;
        return;
    }
    uint32_t da = d >> 24;
    uint32_t oa = a + da * (255 - a) / 255;
    auto ch = [&](int shift) {
        uint32_t s = (c >> shift) & 0xFF, t = (d >> shift) & 0xFF;
        return (s * a + t * da * (255 - a) / 255) / std::max(oa, 1u);
    };
    d = oa << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
}

// Integer Bresenham line that covers both end points in any direction, blending each pixel it
// visits.
void line(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c)
{
    int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
        blend(p, x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}

// The picture spans measureFrame's rectangle, with its left and top as origin, and a frame without
// parts returns an empty Picture. Parts are drawn in order, so later ones are laid over earlier
// ones. Shape colours are forced opaque, except a FillRect whose own alpha is not 0.
Picture renderFrame(const Sprite& s, int32_t frameIndex, int32_t palette)
{
    const Frame& frame = s.frames.at(frameIndex);
    Picture p;
    auto r = measureFrame(s, frame);
    if (frame.parts.empty())
        return p;
    p.left = r[0];
    p.top = r[1];
    p.width = r[2] - r[0];
    p.height = r[3] - r[1];
    p.argb.assign(static_cast<size_t>(p.width) * p.height, 0);
    for (const FrameModule& part : frame.parts) {
        const Module& m = s.modules.at(part.module);
        const uint32_t colour = m.colour | 0xFF000000u;
        int32_t w = m.width, h = m.height;
        // Flag bits 0..2 choose the transform, and bit 2 (turn) swaps the drawn width and height.
        const int t = part.flags & 7;
        if (t & 4)
            std::swap(w, h);
        const int32_t x = part.x, y = part.y;
        switch (m.kind) {
        case ModuleKind::Image: {
            // An image is drawn only when the sprite has palettes and the module has decoded
            // indexes.
            if (s.palettes.empty() || m.pixels.empty())
                break;
            auto px = moduleArgb(s, part.module, palette);
            // Result pixel (i, j) of the drawn W x H block, from the transform table of the painter.
            for (int32_t j = 0; j < h; ++j) {
                for (int32_t i = 0; i < w; ++i) {
                    int32_t sx = i, sy = j;
                    // (sx, sy) index the unturned module, which is m.width wide. For example, with
                    // t = 4 a 3 x 2 module is drawn 2 x 3, and drawn pixel (0, 0) takes source (0,
                    // 1), its bottom-left, as a clockwise turn does.
                    switch (t) {
                    case 1: sx = w - 1 - i; break;
                    case 2: sy = h - 1 - j; break;
                    case 3: sx = w - 1 - i; sy = h - 1 - j; break;
                    case 4: sx = j; sy = w - 1 - i; break;
                    case 5: sx = h - 1 - j; sy = w - 1 - i; break;
                    case 6: sx = j; sy = i; break;
                    case 7: sx = h - 1 - j; sy = i; break;
                    }
                    blend(p, x + i, y + j, px[static_cast<size_t>(sy) * m.width + sx]);
                }
            }
            break;
        }
        case ModuleKind::Rect:
            // Four one-pixel lines on the w x h box's edges; the shared corners are blended twice.
            line(p, x, y, x + w - 1, y, colour);
            line(p, x, y + h - 1, x + w - 1, y + h - 1, colour);
            line(p, x, y, x, y + h - 1, colour);
            line(p, x + w - 1, y, x + w - 1, y + h - 1, colour);
            break;
        case ModuleKind::FillRect: {
            uint32_t c = (m.colour >> 24) == 0 ? colour : m.colour;
            for (int32_t j = 0; j < h; ++j)
                for (int32_t i = 0; i < w; ++i)
                    blend(p, x + i, y + j, c);
            break;
        }
        case ModuleKind::Arc:
        case ModuleKind::FillArc: {
            // The ellipse fills the w x h box, and pixel centres are normalised to it. A filled
            // arc keeps pixels inside it; an outline keeps pixels within 0.75 pixel of its edge,
            // scaled by half the smaller side. Angles are degrees counter-clockwise from +x,
            // because dy is flipped.
            const double cx = x + w / 2.0, cy = y + h / 2.0;
            const int32_t start = m.shape[0], arc = m.shape[1];
            for (int32_t j = 0; j < h; ++j) {
                for (int32_t i = 0; i < w; ++i) {
                    double dx = (x + i + 0.5 - cx) / (w / 2.0), dy = (cy - (y + j + 0.5)) / (h / 2.0);
                    double d = dx * dx + dy * dy;
                    bool inside = m.kind == ModuleKind::FillArc ? d <= 1.0 : std::abs(std::sqrt(d) - 1.0) * std::min(w, h) / 2.0 < 0.75;
                    double angle = std::atan2(dy, dx) * 180.0 / M_PI;
                    // A negative arc sweeps back from start, so start 90 with arc -90 covers
                    // 0..90. An arc of 360 or more draws the whole ellipse.
                    double from = arc >= 0 ? start : start + arc;
                    double rel = std::fmod(angle - from + 720.0, 360.0);
                    if (inside && (std::abs(arc) >= 360 || rel <= std::abs(arc)))
                        blend(p, x + i, y + j, colour);
                }
            }
            break;
        }
        case ModuleKind::Triangle:
            // The vertices are (x, y), (x + s0, y + s1) and (x + s2, y + s3).
            line(p, x, y, x + m.shape[0], y + m.shape[1], colour);
            line(p, x + m.shape[0], y + m.shape[1], x + m.shape[2], y + m.shape[3], colour);
            line(p, x, y, x + m.shape[2], y + m.shape[3], colour);
            break;
        case ModuleKind::FillTriangle: {
            const int32_t x1 = x + m.shape[0], y1 = y + m.shape[1], x2 = x + m.shape[2], y2 = y + m.shape[3];
            // Edge functions are taken in 64 bits. A pixel of the bounding box is filled when all
            // three have the same sign, edges included, so both vertex orders fill.
            auto edge = [](int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py) {
                return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
            };
            for (int32_t j = std::min({ y, y1, y2 }); j <= std::max({ y, y1, y2 }); ++j) {
                for (int32_t i = std::min({ x, x1, x2 }); i <= std::max({ x, x1, x2 }); ++i) {
                    int64_t e0 = edge(x, y, x1, y1, i, j), e1 = edge(x1, y1, x2, y2, i, j), e2 = edge(x2, y2, x, y, i, j);
                    if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                        blend(p, i, j, colour);
                }
            }
            break;
        }
        case ModuleKind::Marker:
            // Markers are not drawn.
            break;
        }
    }
    return p;
}

// A picture with no width or height throws before any file is made. Any libpng error jumps back to
// setjmp, which frees the structs, closes the file and throws.
void writePng(const Picture& picture, const char* path)
{
    if (picture.width < 1 || picture.height < 1)
        throw FormatError(std::string(path) + ": the frame is empty, no picture to write");
    FILE* file = std::fopen(path, "wb");
    if (!file)
        throw FormatError(std::string(path) + ": cannot create the file");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw FormatError(std::string(path) + ": writing the PNG failed");
    }
    png_init_io(png, file);
    // A picture without transparency is written without an alpha channel.
    const bool opaque = std::all_of(picture.argb.begin(), picture.argb.end(), [](uint32_t c) { return (c >> 24) == 0xFF; });
    const int channels = opaque ? 3 : 4;
    png_set_IHDR(png, info, picture.width, picture.height, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(picture.width) * channels);
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            uint32_t c = picture.argb[static_cast<size_t>(y) * picture.width + x];
            // Each row is written as 8-bit R, G, B and, when not opaque, A bytes, taken from the
            // ARGB word.
            row[x * channels] = static_cast<uint8_t>(c >> 16);
            row[x * channels + 1] = static_cast<uint8_t>(c >> 8);
            row[x * channels + 2] = static_cast<uint8_t>(c);
            if (!opaque)
                row[x * channels + 3] = static_cast<uint8_t>(c >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // A failed close is reported too, since written data may still be buffered.
    if (std::fclose(file) != 0)
        throw FormatError(std::string(path) + ": closing the file failed");
}

}
