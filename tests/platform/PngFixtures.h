/*
 * Builds PNG files in memory for the decoder tests, in two ways. encode hands a PngSpec to
 * libpng's write side, whose output callback appends to a vector. The chunk helpers work on raw
 * bytes instead: appendChunk frames data with its length and a CRC-32, ihdr builds a header
 * payload, and signature gives the eight-byte PNG signature. chunksOf splits a file into chunks
 * and drops their CRCs; assemble rebuilds a file with new CRCs, so a test can edit one chunk and
 * still get a well-framed file.
 */
#pragma once
// PNG files written in memory through libpng's write side, and the chunk surgery the damaged
// fixtures need.

#include <png.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace png_fixtures {

// The defaults describe a 1 x 1, 8-bit RGB, non-interlaced image; rows must hold height packed
// rows for encode to write.
struct PngSpec {
    uint32_t width = 1;
    uint32_t height = 1;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // Packed rows exactly as PNG stores them (bytes per row from width, channels and depth).
    std::vector<std::vector<uint8_t>> rows;
    // PLTE and tRNS are written only when these vectors are non-empty; paletteAlpha gives alpha by
    // palette index, and entries past its end get no tRNS value.
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
    // A transparent colour for grey and truecolour images.
    bool hasTransparentColour = false;
    // Read only when hasTransparentColour is set; grey images use its gray member.
    png_color_16 transparentColour {};
};

// libpng's write callback: the io pointer is the vector that encode passes to png_set_write_fn, so
// every block of output lands at its end.
inline void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered outside the vector, so there is nothing to flush.
inline void flushNothing(png_structp) { }

// Returns the whole file, or an empty vector when libpng reports an error; callers test for empty
// to catch a spec libpng refuses.
inline std::vector<uint8_t> encode(const PngSpec& spec)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp to this point, so it must be set before the first call that
    // can fail; that branch frees both structs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    if (spec.hasTransparentColour)
        png_set_tRNS(png, info, nullptr, 0, &spec.transparentColour);
    // The header chunks are written before the rows; with Adam7 set, png_write_image makes the
    // interlace passes from the same full rows.
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const auto& row : spec.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGB picture of noise, hard to compress. Its green never drops below 4, so the picture
// keeps clear of the key colour and no decoded pixel is 0: a row a decoder never delivered (left
// 0) is told from one it did.
inline PngSpec noiseRgb(uint32_t width, uint32_t height, bool interlaced)
{
    // The seed depends only on the size, so two calls with the same size give the same rows; tests
    // rebuild a spec this way to read the expected pixels.
    std::mt19937 random(width * 131 + height);
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.interlaced = interlaced;
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < width * 3; ++x)
            row.push_back(static_cast<uint8_t>(random()));
        for (uint32_t x = 0; x < width; ++x)
            row[x * 3 + 1] |= 0x04;
        spec.rows.push_back(row);
    }
    return spec;
}

// The table-driven CRC-32 that PNG chunks use; the table is built once, on the first call, and the
// register starts at and ends with a full XOR.
inline uint32_t crc32(const uint8_t* data, size_t n)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline void putBE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// One chunk with its length and CRC.
inline void appendChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    // The length counts only the data; the CRC covers the type and data but not the length, which
    // is why typeAt marks where the type begins.
    putBE32(out, static_cast<uint32_t>(data.size()));
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBE32(out, crc32(out.data() + typeAt, 4 + data.size()));
}

inline std::vector<uint8_t> signature()
{
    return { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
}

// The 13-byte IHDR payload: width and height big-endian, then depth and colour type, with
// compression, filter and interlace all 0.
inline std::vector<uint8_t> ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType)
{
    std::vector<uint8_t> data;
    putBE32(data, width);
    putBE32(data, height);
    data.insert(data.end(), { depth, colourType, 0, 0, 0 });
    return data;
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// The signature is skipped without being checked. Each chunk takes 12 bytes besides its data
// (length, type, CRC); the CRC is dropped, and the walk stops when fewer than 12 bytes remain.
inline std::vector<Chunk> chunksOf(const std::vector<uint8_t>& png)
{
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
        Chunk c;
        c.type.assign(reinterpret_cast<const char*>(&png[at + 4]), 4);
        c.data.assign(png.begin() + static_cast<ptrdiff_t>(at + 8), png.begin() + static_cast<ptrdiff_t>(at + 8 + length));
        chunks.push_back(c);
        at += 12 + length;
    }
    return chunks;
}

// Every CRC is computed again here, so a chunk whose data was changed after chunksOf still carries
// a matching CRC.
inline std::vector<uint8_t> assemble(const std::vector<Chunk>& chunks)
{
    std::vector<uint8_t> out = signature();
    for (const Chunk& c : chunks)
        appendChunk(out, c.type.c_str(), c.data);
    return out;
}

}
