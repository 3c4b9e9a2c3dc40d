/*
 * Builds the promotion file's ten sections from a PromoFileSource and joins them behind a count
 * and an offset table. Small writers handle u16 values, length-prefixed blocks, strings and name
 * lists; every length and count passes through u16, which throws FormatError above 0xFFFF, so an
 * oversized list, string or text blob stops the build. The PNG encoders share one libpng path that
 * appends the encoded stream to a byte vector.
 */
#include "tools/formats/PromoFileWriter.h"

#include "tools/formats/FormatError.h"

#include <png.h>

namespace tools {

namespace {

void u16(Bytes& out, size_t v)
{
    if (v > 0xFFFF)
        throw FormatError("a promotion-file value of " + std::to_string(v) + " does not fit 16 bits");
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void block(Bytes& out, const Bytes& bytes)
{
    u16(out, bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void string(Bytes& out, const std::string& s)
{
    // The string's bytes are copied as they are, one byte per char, with no text conversion.
    block(out, Bytes(s.begin(), s.end()));
}

void list(Bytes& out, const std::vector<std::string>& names)
{
    u16(out, names.size());
    for (const auto& n : names)
        string(out, n);
}

Bytes textBlock(const std::vector<std::string>& texts)
{
    Bytes blob;
    std::vector<size_t> ends;
    for (const auto& t : texts) {
        blob.insert(blob.end(), t.begin(), t.end());
        ends.push_back(blob.size());
    }
    Bytes out;
    u16(out, blob.size());
    out.insert(out.end(), blob.begin(), blob.end());
    u16(out, 0);
    // An empty list still records a count of 1, with no end positions after it.
    u16(out, texts.empty() ? 1 : texts.size());
    for (size_t i = 0; i + 1 < texts.size(); ++i)
        u16(out, ends[i]);
    return out;
}

void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) { }

template<typename Setup>
Bytes encode(int32_t width, int32_t height, int colourType, size_t rowBytes, const std::vector<uint8_t>& pixels, Setup setup)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // On an error libpng jumps back to this setjmp, which then returns non-zero; the structs are
    // freed before the exception leaves.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw FormatError("cannot encode a PNG");
    }
    // pngWrite appends each chunk of output to out. Nothing is buffered on this side, so the flush
    // callback does nothing.
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    setup(png, info);
    png_write_info(png, info);
    // The pixels must hold height rows of rowBytes each, and row y starts at y * rowBytes.
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}

std::vector<Bytes> promoSections(const PromoFileSource& s)
{
    // Sections with no source data stay empty but still get their own slot in the offset table.
    std::vector<Bytes> sections(10);
    Bytes& header = sections[0];
    u16(header, 0);
    string(header, s.headerText);
    list(header, s.contextNames);
    list(header, s.entryNames);
    list(header, s.listNamesA);
    list(header, s.listNamesB);
    list(header, s.listNamesC);
    u16(header, s.optionFlag0 ? 1 : 0);
    string(header, s.dataVersion);

    for (const auto& texts : s.texts)
        block(sections[1], textBlock(texts));

    Bytes& font = sections[2];
    block(font, s.fontPng);
    // record is the number of bytes after the code: x and y take 2 bytes each or 1 byte each, plus
    // 1 byte each for width and height. The total counts the code too, so three narrow glyphs give
    // 3 * 6 = 18.
    size_t record = s.wideGlyphs ? 6 : 4;
    u16(font, s.glyphs.size() * (record + 2));
    u16(font, s.highestCode);
    for (const auto& g : s.glyphs) {
        u16(font, g.code);
        if (s.wideGlyphs) {
            u16(font, g.x);
            u16(font, g.y);
        } else {
            font.push_back(static_cast<uint8_t>(g.x));
            font.push_back(static_cast<uint8_t>(g.y));
        }
        font.push_back(g.width);
        font.push_back(g.height);
    }
    for (const auto& image : s.uiImages)
        block(sections[3], image);
    for (const auto& image : s.entryImages)
        block(sections[4], image);
    // The featured image is always written first in section 5, ahead of the context images.
    block(sections[5], s.featuredImage);
    for (const auto& image : s.contextImages)
        block(sections[5], image);
    for (const auto& image : s.listImagesA)
        block(sections[6], image);
    for (const auto& image : s.listImagesB)
        block(sections[7], image);
    block(sections[8], s.catalogueImage);
    if (!s.catalogueOverlay.empty())
        block(sections[8], s.catalogueOverlay);
    // Section 9 gets a block only when the header flag written above is set.
    if (s.optionFlag0)
        block(sections[9], s.extraImage);
    return sections;
}

Bytes promoFileFromSections(const std::vector<Bytes>& sections)
{
    Bytes out;
    // There is one more offset than sections: 0, then each running end, counted from the end of
    // the table. Sections of 5, 0 and 3 bytes give count 4 and offsets 0, 5, 5, 8; the empty
    // section has equal offsets.
    u16(out, sections.size() + 1);
    uint32_t offset = 0;
    auto put32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    put32(0);
    for (const auto& s : sections) {
        offset += static_cast<uint32_t>(s.size());
        put32(offset);
    }
    for (const auto& s : sections)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

Bytes writePromoFile(const PromoFileSource& source)
{
    return promoFileFromSections(promoSections(source));
}

Bytes encodePalettePng(int32_t width, int32_t height, const std::vector<uint8_t>& indices, const std::vector<uint32_t>& paletteRgb)
{
    std::vector<png_color> palette;
    for (uint32_t c : paletteRgb)
        palette.push_back({ static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c) });
    return encode(width, height, PNG_COLOR_TYPE_PALETTE, static_cast<size_t>(width), indices, [&](png_structp png, png_infop info) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        png_byte transparent = 0;
        // A single tRNS alpha of 0 makes index 0 fully transparent; under PNG rules, palette
        // entries past the tRNS list stay opaque.
        png_set_tRNS(png, info, &transparent, 1, nullptr);
    });
}

Bytes encodeArgbPng(int32_t width, int32_t height, const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(argb.size() * 4);
    // The bytes are reordered from ARGB to PNG's RGBA order, so 0x80FF0000 becomes FF 00 00 80.
    for (uint32_t p : argb) {
        rgba.push_back(static_cast<uint8_t>(p >> 16));
        rgba.push_back(static_cast<uint8_t>(p >> 8));
        rgba.push_back(static_cast<uint8_t>(p));
        rgba.push_back(static_cast<uint8_t>(p >> 24));
    }
    return encode(width, height, PNG_COLOR_TYPE_RGBA, static_cast<size_t>(width) * 4, rgba, [](png_structp, png_infop) {});
}

}
