/*
 * Turns a Sprite description into the bytes of the sprite format, and also builds font character
 * maps. writeSprite first checks counts, indexes, offsets and colours against the widths of the
 * fields that will hold them, and throws FormatError naming the place that does not fit. It then
 * encodes each image module's pixels and derives the flags (wide sizes, wide offsets, wide data
 * sizes, layout) from what it measured. Next it writes modules, frame modules, frames, animation
 * frames and animations, either record by record or, for the column layout, field by field. The
 * pixel payload comes last: an indexed palette section, raw colours per palette, or one embedded
 * indexed PNG.
 */
#include "tools/formats/SpriteWriter.h"

#include "tools/formats/ByteWriter.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/SerialisedArray.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

namespace tools::sprite {

uint8_t typeByte(ModuleKind kind)
{
    // Indexed by the kind's numeric value; the & 7 keeps any value inside the eight entries, so
    // each kind 0..7 maps to one distinct type byte.
    static constexpr uint8_t kTypes[] = { 0x00, 0xFF, 0xFE, 0xFC, 0xFB, 0xFD, 0xFA, 0xF9 };
    return kTypes[static_cast<int>(kind) & 7];
}

int32_t kindOfTypeByte(uint8_t type)
{
    // Reverse lookup through typeByte, so both directions share one table; a byte that no kind
    // produces gives -1.
    for (int32_t kind = 0; kind < 8; ++kind)
        if (typeByte(static_cast<ModuleKind>(kind)) == type)
            return kind;
    return -1;
}

Layout layoutOf(uint32_t flags)
{
    // When several layout flags are set, the first match wins: columns, then raw ARGB, then
    // embedded PNG.
    if (flags & kFlagColumns)
        return Layout::Columns;
    if (flags & kFlagRawArgb)
        return Layout::RawArgb;
    if (flags & kFlagEmbeddedPng)
        return Layout::EmbeddedPng;
    return Layout::Plain;
}

const char* layoutName(Layout layout)
{
    switch (layout) {
    case Layout::Plain: return "plain";
    case Layout::Columns: return "column-ordered";
    case Layout::RawArgb: return "raw ARGB";
    case Layout::EmbeddedPng: return "embedded PNG";
    }
    // Reached only for a value outside the named enumerators.
    return "plain";
}

std::array<int32_t, 4> measureFrame(const Sprite& sprite, const Frame& frame)
{
    // Starts inverted so the first part sets every edge; with no usable part the sentinels come
    // back unchanged, which is why writeSprite substitutes zeros for empty frames.
    int32_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const FrameModule& part : frame.parts) {
        // Parts that reference a module that does not exist are left out of the rectangle instead
        // of failing.
        if (part.module < 0 || part.module >= static_cast<int32_t>(sprite.modules.size()))
            continue;
        const Module& m = sprite.modules[part.module];
        int32_t w = m.width, h = m.height;
        // With flag bit 4 the part is measured with width and height swapped. Example: a 10x20
        // module at (-5, 3) with that bit gives the box left -5, top 3, right 15, bottom 13.
        if (part.flags & 4)
            std::swap(w, h);
        left = std::min(left, part.x);
        top = std::min(top, part.y);
        // Right and bottom are exclusive: one past the last covered column or row.
        right = std::max(right, part.x + w);
        bottom = std::max(bottom, part.y + h);
    }
    return { left, top, right, bottom };
}

namespace {

[[noreturn]] void refuse(const std::string& message) { throw FormatError("sprite: " + message); }

// Kinds numbered 0..5 carry a width and height; higher kinds store none.
bool hasSize(ModuleKind kind) { return static_cast<int>(kind) <= 5; }
bool hasColour(ModuleKind kind) { return kind != ModuleKind::Image && kind != ModuleKind::Marker; }
// How many signed 16-bit shape values follow a module of this kind in the file.
int shapeValues(ModuleKind kind)
{
    switch (kind) {
    case ModuleKind::Arc:
    case ModuleKind::FillArc:
        return 2;
    case ModuleKind::Triangle:
    case ModuleKind::FillTriangle:
        return 4;
    default:
        return 0;
    }
}

// Bits needed for colours - 1 (the run encoding's index width).
int32_t runIndexBits(int32_t colours)
{
    // Counts the significant bits of colours - 1. Example: 16 colours gives v = 15, 7, 3, 1, so 4
    // bits; 17 colours needs 5; a single colour needs 0.
    int32_t bits = 0;
    for (int32_t v = colours - 1; v > 0; v >>= 1)
        ++bits;
    return bits;
}

void checkIndexes(std::span<const uint8_t> indexes, int32_t limit, const char* what)
{
    // Any index at or above limit aborts the whole encoding with the offending value in the
    // message.
    for (uint8_t i : indexes)
        if (i >= limit)
            refuse("colour index " + std::to_string(i) + " does not fit " + what + " (limit " + std::to_string(limit) + ")");
}

// Output is a sequence of blocks. A header below 128 is a run length (3..127) followed by one
// index; a header above 128 is 128 + n followed by n literal indexes (n is 1..127). Example:
// {1,1,1,1,2,3} gives 0x04 0x01, then 0x82 0x02 0x03.
void runOrLiteral(ByteWriter& out, std::span<const uint8_t> px)
{
    size_t i = 0;
    std::vector<uint8_t> literals;
    auto flush = [&] {
        // Long stretches of literals are split into blocks of at most 127, because the header has
        // only 7 bits for the count.
        for (size_t at = 0; at < literals.size(); at += 127) {
            size_t n = std::min<size_t>(127, literals.size() - at);
            out.u8(static_cast<uint8_t>(128 + n));
            out.bytes(std::span(literals).subspan(at, n));
        }
        literals.clear();
    };
    while (i < px.size()) {
        size_t run = 1;
        while (i + run < px.size() && px[i + run] == px[i] && run < 127)
            ++run;
        // Runs shorter than 3 cost no less as a run block than as literals, so they join the
        // pending literal block.
        if (run >= 3) {
            // Pending literals must go out before the run, or the decoded order would change.
            flush();
            out.u8(static_cast<uint8_t>(run));
            out.u8(px[i]);
        } else {
            literals.insert(literals.end(), px.begin() + static_cast<ptrdiff_t>(i), px.begin() + static_cast<ptrdiff_t>(i + run));
        }
        i += run;
    }
    flush();
}

}

std::vector<uint8_t> encodePixels(uint16_t encoding, int32_t colours, std::span<const uint8_t> px, std::span<const uint8_t> alpha)
{
    ByteWriter out;
    switch (encoding) {
    case kRunNibble: {
        // Each byte packs run - 1 in the high bits and the index in the low bits. Example: 16
        // colours gives bits = 4 and maxRun = 16; a run of 5 of index 9 becomes 0x49. With one
        // colour bits = 0, so a byte holds a run of up to 256.
        const int32_t bits = runIndexBits(colours);
        const int32_t maxRun = (255 >> bits) + 1;
        // Checked before packing, because an index wider than bits would spill into the run field.
        checkIndexes(px, 1 << bits, "the run encoding's index bits");
        for (size_t i = 0; i < px.size();) {
            size_t run = 1;
            while (i + run < px.size() && px[i + run] == px[i] && static_cast<int32_t>(run) < maxRun)
                ++run;
            out.u8(static_cast<uint8_t>(((run - 1) << bits) | px[i]));
            i += run;
        }
        break;
    }
    case kRunOrSingle:
        for (size_t i = 0; i < px.size();) {
            size_t run = 1;
            while (i + run < px.size() && px[i + run] == px[i] && run < 127)
                ++run;
            // Indexes below 128 that stand alone take one byte. Anything else is written as 128 +
            // run followed by the index. Example: a single 200 gives 0x81 200; a run of 127 gives
            // 0xFF.
            if (run == 1 && px[i] < 128) {
                out.u8(px[i]);
            } else {
                out.u8(static_cast<uint8_t>(128 + run));
                out.u8(px[i]);
            }
            i += run;
        }
        break;
    case kRunOrLiteral:
        runOrLiteral(out, px);
        break;
    case kPacked4:
    case kPacked2:
    case kPacked1: {
        // Pixels are packed most significant first. Example: 4 bits, pixels {3, 5} give 0x35. A
        // trailing odd pixel is padded with index 0.
        const int32_t bits = encoding == kPacked4 ? 4 : encoding == kPacked2 ? 2 : 1;
        checkIndexes(px, 1 << bits, "the packed pixel width");
        const int32_t perByte = 8 / bits;
        for (size_t i = 0; i < px.size(); i += perByte) {
            uint8_t b = 0;
            for (int32_t k = 0; k < perByte; ++k) {
                uint8_t v = i + k < px.size() ? px[i + k] : 0;
                b |= static_cast<uint8_t>(v << (8 - bits * (k + 1)));
            }
            out.u8(b);
        }
        break;
    }
    case kAlphaIndex:
        // Stores an (alpha, index) pair per pixel, so both arrays must have the same length.
        if (alpha.size() != px.size())
            refuse("encoding 0xA562 needs one alpha value per pixel");
        for (size_t i = 0; i < px.size(); ++i) {
            out.u8(alpha[i]);
            out.u8(px[i]);
        }
        break;
    case kRunLiteralAlpha:
        if (alpha.size() != px.size())
            refuse("encoding 0xA256 needs one alpha value per pixel");
        // The indexes go first in the run-or-literal form, followed by the alpha values in their
        // own run form.
        runOrLiteral(out, px);
        for (size_t i = 0; i < alpha.size();) {
            size_t run = 1;
            while (i + run < alpha.size() && alpha[i + run] == alpha[i] && run < 255)
                ++run;
            // 254 marks a run (254, length, value). A lone 254 must also use that form, or the
            // reader would take it for a marker. Shorter runs of other values are written as they
            // stand.
            if (run >= 3 || alpha[i] == 254) {
                out.u8(254);
                out.u8(static_cast<uint8_t>(run));
                out.u8(alpha[i]);
            } else {
                for (size_t k = 0; k < run; ++k)
                    out.u8(alpha[i]);
            }
            i += run;
        }
        break;
    default:
        refuse("pixel encoding 0x" + std::to_string(encoding) + " cannot be written");
    }
    // Applies to every encoding: no pixel may name a colour beyond the palette, even when the
    // encoding's own width would allow it.
    checkIndexes(px, colours, "the palette");
    return out.take();
}

namespace {

// The colour as the palette format stores it; refused when the format cannot give it back exactly.
uint32_t storedColour(uint16_t format, uint32_t argb)
{
    // Splits the colour into channels, then builds both the stored form and the ARGB it decodes
    // back to, so any loss shows up as a mismatch below.
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    uint32_t stored = 0, back = 0;
    switch (format) {
    case kPalette8888:
        return argb;
    case kPalette4444:
        // Keeps the top nibble of each channel; reading back multiplies by 17. Example: 0xFF336699
        // stores 0xF369 and returns unchanged, while 0xFF346699 would return 0x33 for red and is
        // refused.
        stored = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
        back = ((stored >> 12) & 15) * 17u << 24 | ((stored >> 8) & 15) * 17u << 16 | ((stored >> 4) & 15) * 17u << 8 | (stored & 15) * 17u;
        break;
    case kPalette5515:
        if (argb == kTransparent)
            return 0x7C1F;
        // Only fully opaque colours get bit 0x8000. Any other alpha reads back as 0, so a partly
        // transparent colour fails the comparison.
        stored = (a == 0xFF ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        back = (a == 0xFF ? 0xFF000000u : 0u) | (r & 0xF8) << 16 | (g & 0xF8) << 8 | (b & 0xF8);
        // A non-opaque colour whose top five bits are magenta reads back as the key, so the
        // comparison expects kTransparent for it.
        if (back == 0x00F800F8)
            back = kTransparent;
        break;
    case kPalette6505:
        if (argb == kTransparent)
            return 0xF81F;
        // No alpha is stored: every colour other than the key reads back opaque.
        stored = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        back = 0xFF000000u | (r & 0xF8) << 16 | (g & 0xFC) << 8 | (b & 0xF8);
        // That code is reserved for the key, so the red 0xF8..0xFF, green 0x00..0x03, blue
        // 0xF8..0xFF range cannot be stored opaque.
        if (stored == 0xF81F)
            refuse("an opaque colour stored as 0xF81F would read back transparent");
        break;
    default:
        refuse("palette format " + std::to_string(format) + " cannot be written");
    }
    if (back != argb) {
        char text[64];
        snprintf(text, sizeof text, "colour 0x%08X does not fit palette format 0x%04X", argb, format);
        refuse(text);
    }
    return stored;
}

void requireRange(int64_t value, int64_t low, int64_t high, const std::string& what)
{
    // Both ends are inclusive; the message carries the value and the allowed range.
    if (value < low || value > high)
        refuse(what + " " + std::to_string(value) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
}

}

namespace {

void writePaletteSection(ByteWriter& out, const Sprite& s, int32_t colours, const std::vector<std::vector<uint8_t>>& encoded, bool wideDataSizes)
{
    // Without palettes the section is left out entirely, matching the pixel-data flag that
    // writeSprite leaves clear.
    if (s.palettes.empty())
        return;
    out.u16le(s.paletteFormat);
    out.u8(static_cast<uint8_t>(s.palettes.size()));
    // Only the low byte is stored, so 256 colours are written as 0.
    out.u8(static_cast<uint8_t>(colours & 0xFF));
    for (const auto& palette : s.palettes) {
        for (uint32_t colour : palette) {
            uint32_t stored = storedColour(s.paletteFormat, colour);
            if (s.paletteFormat == kPalette8888)
                out.u32le(stored);
            else
                out.u16le(static_cast<uint16_t>(stored));
        }
    }
    out.u16le(s.encoding);
    // Holds one entry per module. Non-image modules have an empty entry and are written with size
    // 0, so the reader can index sizes by module number.
    for (const auto& data : encoded) {
        if (wideDataSizes)
            out.u32le(static_cast<uint32_t>(data.size()));
        else
            out.u16le(static_cast<uint16_t>(data.size()));
        out.bytes(data);
    }
}

// The five sections, each field one run of values (SpriteData.h).
void writeColumns(ByteWriter& out, const Sprite& s, bool wideSizes, bool wideOffsets, const std::vector<std::array<int32_t, 4>>& rects)
{
    // Each field is written for all modules before the next field starts.
    out.u16le(static_cast<uint16_t>(s.modules.size()));
    for (const Module& m : s.modules)
        out.u8(typeByte(m.kind));
    for (const Module& m : s.modules)
        out.u32le(hasColour(m.kind) ? m.colour : 0);
    // Pass 0 writes all widths, pass 1 all heights; kinds without a size still take a zero slot,
    // so every run has one value per module.
    for (int side = 0; side < 2; ++side) {
        for (const Module& m : s.modules) {
            const int32_t v = hasSize(m.kind) ? (side == 0 ? m.width : m.height) : 0;
            if (wideSizes)
                out.u16le(static_cast<uint16_t>(v));
            else
                out.u8(static_cast<uint8_t>(v));
        }
    }
    // Shape values are the exception: only kinds that have them write any, so this run's length
    // varies with the kinds.
    for (const Module& m : s.modules)
        for (int k = 0; k < shapeValues(m.kind); ++k)
            out.i16le(m.shape[k]);

    // Parts of all frames are flattened in frame order; each frame then refers to its parts by
    // first index and count.
    std::vector<FrameModule> parts;
    for (const Frame& frame : s.frames)
        parts.insert(parts.end(), frame.parts.begin(), frame.parts.end());
    auto offset = [&](int32_t v) {
        if (wideOffsets)
            out.i16le(static_cast<int16_t>(v));
        else
            out.i8(static_cast<int8_t>(v));
    };
    out.u16le(static_cast<uint16_t>(parts.size()));
    for (const FrameModule& part : parts)
        out.u8(static_cast<uint8_t>(part.module & 0xFF));
    for (const FrameModule& part : parts)
        offset(part.x);
    for (const FrameModule& part : parts)
        offset(part.y);
    for (const FrameModule& part : parts)
        out.u8(static_cast<uint8_t>(part.flags | ((part.module >> 8) & 3) << 6));

    out.u16le(static_cast<uint16_t>(s.frames.size()));
    for (const Frame& frame : s.frames)
        out.u8(static_cast<uint8_t>(frame.parts.size()));
    // Running start of each frame in the flattened list. Example: frames with 2 and 3 parts get
    // first indexes 0 and 2.
    int32_t first = 0;
    for (const Frame& frame : s.frames) {
        out.u16le(static_cast<uint16_t>(first));
        first += static_cast<int32_t>(frame.parts.size());
    }
    // Rectangles are written as four runs, all lefts, then tops, widths and heights; with no
    // rectangles nothing is written.
    for (int k = 0; k < 4 && !rects.empty(); ++k) {
        for (const auto& rect : rects) {
            if (wideOffsets)
                out.u16le(static_cast<uint16_t>(rect[k]));
            else
                out.u8(static_cast<uint8_t>(rect[k]));
        }
    }

    std::vector<AnimFrame> aframes;
    for (const Anim& anim : s.anims)
        aframes.insert(aframes.end(), anim.frames.begin(), anim.frames.end());
    out.u16le(static_cast<uint16_t>(aframes.size()));
    for (const AnimFrame& af : aframes)
        out.u8(static_cast<uint8_t>(af.frame & 0xFF));
    for (const AnimFrame& af : aframes)
        out.u8(static_cast<uint8_t>(af.ticks));
    for (const AnimFrame& af : aframes)
        out.i8(static_cast<int8_t>(af.x));
    for (const AnimFrame& af : aframes)
        out.i8(static_cast<int8_t>(af.y));
    for (const AnimFrame& af : aframes)
        out.u8(static_cast<uint8_t>(af.flags | ((af.frame >> 8) & 3) << 6));

    out.u16le(static_cast<uint16_t>(s.anims.size()));
    for (const Anim& anim : s.anims)
        out.u8(static_cast<uint8_t>(anim.frames.size()));
    first = 0;
    for (const Anim& anim : s.anims) {
        out.u16le(static_cast<uint16_t>(first));
        first += static_cast<int32_t>(anim.frames.size());
    }
}

// A colour of the raw layout as its big-endian bytes; refused when the format cannot hold it.
void rawPixel(ByteWriter& out, uint16_t format, uint32_t c, const std::string& where)
{
    const bool key = (c & 0xFFFFFF) == 0xFF00FF;
    // Written big-endian as A, R, G, B.
    if (format == 0x8888) {
        // The reader makes every magenta the transparent key: only the key itself survives.
        if (key && c != kTransparent)
            refuse(where + ": magenta with an alpha other than 0 reads back as the key");
        out.u32be(c);
    } else if (format == 0x8808) {
        // Only three colour bytes are stored, so a colour must be opaque unless it is the key,
        // whose magenta bytes the reader turns back into the key.
        if ((c >> 24) != 0xFF && c != kTransparent)
            refuse(where + ": format 0x8808 holds opaque colours and the key only");
        out.u8(static_cast<uint8_t>(c >> 16));
        out.u8(static_cast<uint8_t>(c >> 8));
        out.u8(static_cast<uint8_t>(c));
    } else {
        uint16_t v = 0;
        // Builds the 16-bit value one nibble per channel, alpha first. A channel must be a
        // multiple of 17 (0x00, 0x11 .. 0xFF) to come back exactly. Example: 0xFF3366CC gives
        // 0xF36C.
        for (int shift = 24; shift >= 0; shift -= 8) {
            const uint32_t channel = (c >> shift) & 0xFF;
            if (channel % 17 != 0 && !(key && c == kTransparent))
                refuse(where + ": format 0x4444 cannot hold the colour exactly");
            v = static_cast<uint16_t>(v << 4 | channel / 17);
        }
        if (c == kTransparent)
            v = 0x0F0F; // magenta with alpha 0: the reader makes it the key
        out.u16be(v);
    }
}

void writeRawArgb(ByteWriter& out, const Sprite& s)
{
    // Bytes per pixel of the raw format, used to size each module's block.
    const int32_t bytesPerPixel = s.rawFormat == 0x8888 ? 4 : s.rawFormat == 0x8808 ? 3 : 2;
    out.u16le(s.rawFormat);
    out.u16le(0);
    out.u8(static_cast<uint8_t>(s.palettes.size()));
    // Every palette repeats the whole module list, so a sprite with P palettes stores each image P
    // times in ready colours.
    for (size_t p = 0; p < s.palettes.size(); ++p) {
        for (size_t i = 0; i < s.modules.size(); ++i) {
            const Module& m = s.modules[i];
            if (m.kind != ModuleKind::Image) {
                // Non-image modules keep their slot with a zero byte count.
                out.u32le(0);
                continue;
            }
            out.u32le(static_cast<uint32_t>(m.pixels.size() * bytesPerPixel));
            for (size_t k = 0; k < m.pixels.size(); ++k) {
                // Indexes were already checked against the palette size by encodePixels, which
                // writeSprite runs for every image module whenever palettes exist.
                uint32_t c = s.palettes[p].at(m.pixels[k]);
                // A module's own alpha replaces the palette colour's alpha.
                if (!m.alpha.empty())
                    c = (c & 0xFFFFFF) | uint32_t(m.alpha[k]) << 24;
                rawPixel(out, s.rawFormat, c, "palette " + std::to_string(p) + " module " + std::to_string(i));
            }
        }
    }
}

uint32_t crc32(std::span<const uint8_t> bytes)
{
    // Bitwise CRC-32 with the reflected polynomial 0xEDB88320, as PNG chunks use. 0u - (crc & 1)
    // is all ones when the low bit is set, so the polynomial is applied without a branch.
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// A chunk's payload followed by its CRC (over the type and the payload).
void chunkPayload(ByteWriter& out, const char* type, const std::vector<uint8_t>& payload)
{
    // Only the payload and the CRC are written, but the CRC still covers the four type bytes, as a
    // PNG chunk's does.
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), payload.begin(), payload.end());
    out.bytes(payload);
    out.u32be(crc32(typed));
}

std::vector<uint8_t> plteOf(const std::vector<uint32_t>& palette)
{
    std::vector<uint8_t> out;
    for (uint32_t c : palette) {
        // RGB triplets only; the alpha of each colour goes to trnsOf.
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

std::vector<uint8_t> trnsOf(const std::vector<uint32_t>& palette)
{
    std::vector<uint8_t> out;
    for (uint32_t c : palette)
        out.push_back(static_cast<uint8_t>(c >> 24));
    return out;
}

void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the byte vector handed to png_set_write_fn, so the encoded PNG builds up
    // in memory.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// One indexed PNG of the sheet's rows. Everything with a destructor is made before setjmp, so the
// jump back from a libpng error skips no C++ object's end.
std::vector<uint8_t> encodeIndexedPng(const std::vector<uint8_t>& sheet, const int32_t width, const int32_t height,
    const std::vector<png_color>& colours, const std::vector<uint8_t>& alpha)
{
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp returns non-zero when libpng reports an error later in this function; control resumes
    // here, releases the structs and throws.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        refuse("the embedded PNG could not be written");
    }
    png_set_write_fn(png, &bytes, appendToVector, nullptr);
    // 8-bit palette image, one byte per pixel, so each row is width bytes of the sheet.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, sheet.data() + static_cast<size_t>(y) * width);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The image modules side by side in one indexed PNG with palette 0; positions gets each module's
// place (image modules only; others (0, 0)).
std::vector<uint8_t> embeddedPng(const Sprite& s, std::vector<std::array<int32_t, 2>>& positions)
{
    int32_t width = 0, height = 0;
    for (const Module& m : s.modules) {
        // Image modules are placed left to right at the running width; all sit on row 0. Example:
        // an 8x4 image, a marker and a 6x10 image give positions (0,0), (0,0), (8,0) and a 14x10
        // sheet.
        positions.push_back({ m.kind == ModuleKind::Image ? width : 0, 0 });
        if (m.kind != ModuleKind::Image)
            continue;
        width += m.width;
        height = std::max(height, m.height);
    }
    // Needs at least one image module with a non-zero size; both sides must fit a signed 16-bit
    // position.
    requireRange(width, 1, 32767, "the embedded PNG's width");
    requireRange(height, 1, 32767, "the embedded PNG's height");
    // Area that no module covers stays at index 0.
    std::vector<uint8_t> sheet(static_cast<size_t>(width) * height, 0);
    for (size_t i = 0; i < s.modules.size(); ++i) {
        const Module& m = s.modules[i];
        if (m.kind != ModuleKind::Image)
            continue;
        for (int32_t y = 0; y < m.height; ++y)
            for (int32_t x = 0; x < m.width; ++x)
                sheet[static_cast<size_t>(y) * width + positions[i][0] + x] = m.pixels[static_cast<size_t>(y) * m.width + x];
    }
    // Only palette 0 goes into the PNG itself; the others follow it as bare chunk payloads.
    const auto& palette = s.palettes[0];
    std::vector<png_color> colours;
    for (uint32_t c : palette)
        colours.push_back({ static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c) });
    return encodeIndexedPng(sheet, width, height, colours, trnsOf(palette));
}

void writeEmbeddedPng(ByteWriter& out, const Sprite& s, const std::vector<uint8_t>& png, int32_t colours, bool wideSize)
{
    if (wideSize)
        out.u32le(static_cast<uint32_t>(png.size()));
    else
        out.u16le(static_cast<uint16_t>(png.size()));
    out.bytes(png);
    out.u8(static_cast<uint8_t>(s.palettes.size()));
    // Low byte only, as in the palette section.
    out.u8(static_cast<uint8_t>(colours & 0xFF));
    for (size_t p = 1; p < s.palettes.size(); ++p) {
        chunkPayload(out, "PLTE", plteOf(s.palettes[p]));
        chunkPayload(out, "tRNS", trnsOf(s.palettes[p]));
    }
}

}

std::vector<uint8_t> writeSprite(const Sprite& s)
{
    const int32_t moduleCount = static_cast<int32_t>(s.modules.size());
    const int32_t frameCount = static_cast<int32_t>(s.frames.size());
    // kMaxIndex + 1 is allowed because a count is one more than the largest index.
    requireRange(moduleCount, 0, kMaxIndex + 1, "module count");
    requireRange(frameCount, 0, kMaxIndex + 1, "frame count");
    requireRange(static_cast<int64_t>(s.anims.size()), 0, 32767, "animation count");

    const int32_t colours = s.palettes.empty() ? 0 : static_cast<int32_t>(s.palettes[0].size());
    bool anyImage = false;
    bool wideSizes = false;
    for (int32_t i = 0; i < moduleCount; ++i) {
        const Module& m = s.modules[i];
        const std::string name = "module " + std::to_string(i);
        // Sizes may go up to 65535; above 255 the whole file switches to 16-bit sizes for every
        // module.
        requireRange(m.width, 0, 65535, name + " width");
        requireRange(m.height, 0, 65535, name + " height");
        if (m.width > 255 || m.height > 255)
            wideSizes = true;
        if (m.kind == ModuleKind::Image) {
            anyImage = true;
            // Caps the pixel count before the exact-size check, so oversized modules are reported
            // by area.
            if (static_cast<int64_t>(m.width) * m.height > kMaxModulePixels)
                refuse(name + " has " + std::to_string(int64_t(m.width) * m.height) + " pixels; the decode buffer holds "
                       + std::to_string(kMaxModulePixels));
            if (m.pixels.size() != static_cast<size_t>(m.width) * m.height)
                refuse(name + " needs " + std::to_string(int64_t(m.width) * m.height) + " pixel indexes, has "
                       + std::to_string(m.pixels.size()));
        }
    }
    if (anyImage && s.palettes.empty())
        refuse("image modules need a palette");
    // Palette count is a single byte in every layout.
    requireRange(static_cast<int64_t>(s.palettes.size()), 0, kMaxPalettes, "palette count");
    if (!s.palettes.empty())
        requireRange(colours, 1, 256, "colours per palette");
    // All palettes must match palette 0 in size, since the file stores one colour count for all of
    // them.
    for (size_t p = 0; p < s.palettes.size(); ++p)
        if (static_cast<int32_t>(s.palettes[p].size()) != colours)
            refuse("palette " + std::to_string(p) + " has " + std::to_string(s.palettes[p].size()) + " colours, palette 0 has "
                   + std::to_string(colours));

    // Frame modules, in frame order, and whether they need 16-bit offsets.
    bool wideOffsets = false;
    int32_t fmoduleCount = 0;
    for (int32_t f = 0; f < frameCount; ++f) {
        const Frame& frame = s.frames[f];
        // A frame's part count is stored in one byte.
        requireRange(static_cast<int64_t>(frame.parts.size()), 0, 255, "frame " + std::to_string(f) + " frame-module count");
        for (const FrameModule& part : frame.parts) {
            const std::string name = "frame " + std::to_string(f) + " module reference";
            requireRange(part.module, 0, moduleCount - 1, name);
            requireRange(part.x, -32768, 32767, name + " x");
            requireRange(part.y, -32768, 32767, name + " y");
            if (part.flags & 0xC0 || part.flags & ~0x1F)
                refuse(name + ": flags 0x" + std::to_string(part.flags) + " are not transform or marker bits");
            // Any offset outside the signed 8-bit range widens the offsets of every frame module
            // and rectangle.
            if (part.x < -128 || part.x > 127 || part.y < -128 || part.y > 127)
                wideOffsets = true;
        }
        fmoduleCount += static_cast<int32_t>(frame.parts.size());
    }
    requireRange(fmoduleCount, 0, 32767, "frame-module total");
    std::vector<std::array<int32_t, 4>> rects;
    if (s.storeFrameRects) {
        for (const Frame& frame : s.frames) {
            auto r = measureFrame(s, frame);
            // An empty frame has no extent, so a zero rectangle stands in for measureFrame's
            // sentinels. Otherwise right and bottom become width and height.
            std::array<int32_t, 4> rect = frame.parts.empty() ? std::array<int32_t, 4> { 0, 0, 0, 0 }
                                                              : std::array<int32_t, 4> { r[0], r[1], r[2] - r[0], r[3] - r[1] };
            // Rectangles share the offset width with the frame modules, so a large one also widens
            // the offsets.
            if (rect[0] < -128 || rect[0] > 127 || rect[1] < -128 || rect[1] > 127 || rect[2] > 255 || rect[3] > 255)
                wideOffsets = true;
            requireRange(rect[0], -32768, 32767, "frame rectangle x");
            requireRange(rect[1], -32768, 32767, "frame rectangle y");
            requireRange(rect[2], 0, 65535, "frame rectangle width");
            requireRange(rect[3], 0, 65535, "frame rectangle height");
            rects.push_back(rect);
        }
    }
    int32_t aframeCount = 0;
    for (size_t a = 0; a < s.anims.size(); ++a) {
        const Anim& anim = s.anims[a];
        const std::string name = "animation " + std::to_string(a);
        // Each animation needs 1..255 frames because its count is one byte.
        requireRange(static_cast<int64_t>(anim.frames.size()), 1, 255, name + " frame count");
        int32_t total = 0;
        for (const AnimFrame& af : anim.frames) {
            requireRange(af.frame, 0, frameCount - 1, name + " frame index");
            requireRange(af.ticks, 0, 255, name + " ticks");
            requireRange(af.x, -128, 127, name + " x offset");
            requireRange(af.y, -128, 127, name + " y offset");
            if (af.flags & 0xC0 || af.flags & ~0x0F)
                refuse(name + ": flags 0x" + std::to_string(af.flags) + " are not transform bits");
            total += af.ticks;
        }
        // The ticks of an animation must add up to more than zero.
        if (total == 0)
            refuse(name + " lasts no time: a looping player would never leave it");
        aframeCount += static_cast<int32_t>(anim.frames.size());
    }
    requireRange(aframeCount, 0, 32767, "animation-frame total");

    // Encoded pixels first: their sizes decide flag 0x80.
    std::vector<std::vector<uint8_t>> encoded(moduleCount);
    bool wideDataSizes = false;
    if (!s.palettes.empty()) {
        for (int32_t i = 0; i < moduleCount; ++i) {
            const Module& m = s.modules[i];
            if (m.kind != ModuleKind::Image)
                continue;
            // Errors from the encoder are rethrown with the module number in front.
            try {
                encoded[i] = encodePixels(s.encoding, colours, m.pixels, m.alpha);
            } catch (const FormatError& error) {
                refuse("module " + std::to_string(i) + ": " + error.what());
            }
            // Data sizes above 32767 switch every data size field to 32 bits.
            if (encoded[i].size() > 32767)
                wideDataSizes = true;
        }
    }

    uint32_t flags = 0;
    if (wideSizes)
        flags |= kFlagWideSizes;
    if (wideDataSizes)
        flags |= kFlagWideDataSizes;
    if (wideOffsets)
        flags |= kFlagWideOffsets;
    if (!s.storeFrameRects)
        flags |= kFlagComputedRects;
    if (!s.palettes.empty())
        flags |= kFlagPixelData;
    std::vector<uint8_t> png;
    std::vector<std::array<int32_t, 2>> positions;
    // Every non-plain layout needs palettes to draw its colours from.
    if (s.layout != Layout::Plain && s.palettes.empty())
        refuse(std::string("the ") + layoutName(s.layout) + " layout needs palettes");
    if (s.layout == Layout::Columns)
        flags |= kFlagColumns;
    if (s.layout == Layout::RawArgb) {
        if (s.rawFormat != 0x8888 && s.rawFormat != 0x8808 && s.rawFormat != 0x4444)
            refuse("raw pixel format 0x" + std::to_string(s.rawFormat) + " is not 0x8888, 0x8808 or 0x4444");
        flags |= kFlagRawArgb;
    }
    if (s.layout == Layout::EmbeddedPng) {
        // The sheet holds indexes only, so per-pixel alpha would be lost and is refused instead.
        if (std::any_of(s.modules.begin(), s.modules.end(), [](const Module& m) { return !m.alpha.empty(); }))
            refuse("the embedded PNG holds palette indexes only: no per-pixel alpha");
        png = embeddedPng(s, positions);
        flags |= kFlagEmbeddedPng | kFlagModulePositions;
        // The PNG's size uses the same wide data sizes flag as the encoded pixel data.
        if (png.size() > 32767)
            flags |= kFlagWideDataSizes;
    }

    ByteWriter out;
    out.u16le(kVersion);
    out.u32le(flags);
    // The column layout ends with the indexed palette section; raw and PNG payloads are written
    // only in the record layout below.
    if (s.layout == Layout::Columns) {
        writeColumns(out, s, wideSizes, wideOffsets, rects);
        writePaletteSection(out, s, colours, encoded, wideDataSizes);
        return out.take();
    }

    out.u16le(static_cast<uint16_t>(moduleCount));
    for (const Module& m : s.modules) {
        out.u8(typeByte(m.kind));
        if (hasColour(m.kind))
            out.u32le(m.colour);
        // Positions are written only for image modules and only when the embedded PNG layout set
        // the positions flag.
        if (m.kind == ModuleKind::Image && (flags & kFlagModulePositions)) {
            // The module's index comes from its address in the vector, since positions runs
            // parallel to the modules.
            const auto& at = positions[static_cast<size_t>(&m - s.modules.data())];
            out.i16le(static_cast<int16_t>(at[0]));
            out.i16le(static_cast<int16_t>(at[1]));
        }
        if (hasSize(m.kind)) {
            if (wideSizes) {
                out.u16le(static_cast<uint16_t>(m.width));
                out.u16le(static_cast<uint16_t>(m.height));
            } else {
                out.u8(static_cast<uint8_t>(m.width));
                out.u8(static_cast<uint8_t>(m.height));
            }
        }
        for (int k = 0; k < shapeValues(m.kind); ++k)
            out.i16le(m.shape[k]);
    }

    out.u16le(static_cast<uint16_t>(fmoduleCount));
    for (const Frame& frame : s.frames) {
        for (const FrameModule& part : frame.parts) {
            out.u8(static_cast<uint8_t>(part.module & 0xFF));
            if (wideOffsets) {
                out.i16le(static_cast<int16_t>(part.x));
                out.i16le(static_cast<int16_t>(part.y));
            } else {
                out.i8(static_cast<int8_t>(part.x));
                out.i8(static_cast<int8_t>(part.y));
            }
            out.u8(static_cast<uint8_t>(part.flags | ((part.module >> 8) & 3) << 6));
        }
    }

    out.u16le(static_cast<uint16_t>(frameCount));
    int32_t first = 0;
    for (const Frame& frame : s.frames) {
        // Per frame, the part count and first index are interleaved, unlike the separate runs of
        // the column layout.
        out.u8(static_cast<uint8_t>(frame.parts.size()));
        out.u16le(static_cast<uint16_t>(first));
        first += static_cast<int32_t>(frame.parts.size());
    }
    // Each rectangle is written whole as left, top, width, height; negative values wrap into the
    // unsigned field.
    for (const auto& rect : rects) {
        for (int32_t v : rect) {
            if (wideOffsets)
                out.u16le(static_cast<uint16_t>(v));
            else
                out.u8(static_cast<uint8_t>(v));
        }
    }

    out.u16le(static_cast<uint16_t>(aframeCount));
    for (const Anim& anim : s.anims) {
        for (const AnimFrame& af : anim.frames) {
            out.u8(static_cast<uint8_t>(af.frame & 0xFF));
            out.u8(static_cast<uint8_t>(af.ticks));
            out.i8(static_cast<int8_t>(af.x));
            out.i8(static_cast<int8_t>(af.y));
            out.u8(static_cast<uint8_t>(af.flags | ((af.frame >> 8) & 3) << 6));
        }
    }

    out.u16le(static_cast<uint16_t>(s.anims.size()));
    first = 0;
    for (const Anim& anim : s.anims) {
        out.u8(static_cast<uint8_t>(anim.frames.size()));
        out.u16le(static_cast<uint16_t>(first));
        first += static_cast<int32_t>(anim.frames.size());
    }

    // The payload follows the layout; the plain layout uses the indexed palette section.
    if (s.layout == Layout::RawArgb) {
        writeRawArgb(out, s);
    } else if (s.layout == Layout::EmbeddedPng) {
        writeEmbeddedPng(out, s, png, colours, flags & kFlagWideDataSizes);
    } else {
        writePaletteSection(out, s, colours, encoded, wideDataSizes);
    }
    return out.take();
}

// Lays out a hash map of characters to frames as a flat list of integers. The list starts with the
// bucket count, then gives one (ch, frame) pair per bucket, using (-1, 1) for empty buckets, then
// for each bucket with more entries: the bucket index, the extra count and those pairs. Example: 4
// buckets with 65→3, 69→7 and 66→1 gives 4, -1,1, 65,3, 66,1, -1,1, then 1,1,69,7.
std::vector<int32_t> buildCharMap(int32_t buckets, std::span<const CharMapping> mappings)
{
    requireRange(buckets, 1, 32767, "bucket count");
    std::vector<std::vector<CharMapping>> table(buckets);
    for (const CharMapping& m : mappings) {
        if (m.ch >= 0x8000)
            refuse("character " + std::to_string(m.ch) + " is not below 0x8000");
        requireRange(m.frame, 0, 32767, "character frame");
        // Buckets are chosen by ch % buckets; the first mapping in a bucket sits in the main
        // table, and later ones go to the overflow part.
        auto& bucket = table[m.ch % buckets];
        for (const CharMapping& other : bucket)
            if (other.ch == m.ch)
                refuse("character " + std::to_string(m.ch) + " is mapped twice");
        bucket.push_back(m);
    }
    std::vector<int32_t> out { buckets };
    for (const auto& bucket : table) {
        if (bucket.empty()) {
            out.push_back(-1);
            out.push_back(1);
        } else {
            out.push_back(bucket[0].ch);
            out.push_back(bucket[0].frame);
        }
    }
    for (int32_t b = 0; b < buckets; ++b) {
        const auto& bucket = table[b];
        if (bucket.size() < 2)
            continue;
        out.push_back(b);
        out.push_back(static_cast<int32_t>(bucket.size() - 1));
        for (size_t i = 1; i < bucket.size(); ++i) {
            out.push_back(bucket[i].ch);
            out.push_back(bucket[i].frame);
        }
    }
    // Every value must fit a signed 16-bit element, since encodeCharMap stores them as shorts.
    for (int32_t v : out)
        requireRange(v, -32768, 32767, "character map value");
    return out;
}

std::vector<uint8_t> encodeCharMap(int32_t buckets, std::span<const CharMapping> mappings)
{
    ArrayLayout layout;
    layout.width = 1; // 16-bit elements, as the font loader's maps are written
    // The checked list goes straight into the serialised array format as shorts.
    return encodeArray(SerialisedArray::shorts(buildCharMap(buckets, mappings)), layout);
}

}
