/*
 * Turns a font source file and its character list into a 2-bit sprite font, drawing each glyph
 * through FreeType. parseFont reads the source lines into a FontSource and readCharset reads the
 * character list; any issue stops buildFont before FreeType is started. buildFont then adds the
 * metrics frame, the '?' fallback frame and one frame per listed character, each glyph having one
 * module of Pixel values that index the four palette entries built from each BODY EDGE pair.
 * buildCharMapEntry numbers the same list from 2, so glyph numbers match frame numbers, and
 * buildFontBytes serialises the finished sprite.
 */
#include "tools/art/FontArt.h"

#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/SourceText.h"
#include "tools/formats/SpriteWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace tools {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
// Bucket count passed to sprite::encodeCharMap for the character map.
constexpr int32_t kBuckets = 64;

// Coverage (0..255) from which a pixel is body, and from which it is a soft edge.
constexpr int32_t kBody = 128;
constexpr int32_t kEdge = 48;

// Values double as palette indexes: buildFont fills each palette in this order (transparent, body,
// outline or shadow colour, soft edge).
enum Pixel : uint8_t { kClear = 0, kFill = 1, kLine = 2, kSoft = 3 };

// Filled field by field from the source lines; size 0, an empty string or no palette means the
// keyword was missing, and parseFont reports that after the last line.
struct FontSource {
    std::string charset;
    std::string face;
    int32_t size = 0;
    std::string style;
    int32_t trim = 0;
    std::vector<std::pair<uint32_t, uint32_t>> palettes;
};

bool parseColour(const std::string& text, uint32_t& out)
{
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    // Colours from a source are forced fully opaque, e.g. "1a2b3c" gives 0xFF1A2B3C.
    out = 0xFF000000u | static_cast<uint32_t>(std::stoul(text, nullptr, 16));
    return true;
}

FontSource parseFont(std::string_view text, const std::string& name, Issues& issues)
{
    FontSource font;
    source::forEachLine(text, [&](int line, std::string_view raw) {
        auto report = [&](const std::string& message) { issues.push_back({ name, line, message }); };
        auto w = source::words(raw);
        if (w.empty())
            return;
        // Any failed condition, such as a path that source::safeRelativePath rejects or a face
        // name with characters other than letters and '-', falls through to the generic message
        // below.
        if (w[0] == "charset" && w.size() == 2 && source::safeRelativePath(w[1])) {
            font.charset = w[1];
        } else if (w[0] == "face" && w.size() == 2 && w[1].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-")
                                                           == std::string::npos) {
            font.face = w[1];
        } else if (w[0] == "size" && w.size() == 2) {
            // Values below 8 are rejected here as well.
            if (!source::parseNumber(w[1], 64, font.size) || font.size < 8)
                report("size is a pixel size 8..64");
        } else if (w[0] == "style" && w.size() == 2 && (w[1] == "plain" || w[1] == "outline" || w[1] == "shadow")) {
            font.style = w[1];
        } else if (w[0] == "trim" && w.size() == 2) {
            if (!source::parseNumber(w[1], 16, font.trim))
                report("trim is a pixel count 0..16");
        } else if (w[0] == "palette" && w.size() == 3) {
            uint32_t body = 0, edge = 0;
            if (!parseColour(w[1], body) || !parseColour(w[2], edge))
                report("expected \"palette BODY EDGE\" as RRGGBB colours");
            font.palettes.push_back({ body, edge });
        } else {
            report("expected charset, face, size, style, trim or palette with their values, got \"" + std::string(raw) + "\"");
        }
    });
    // trim is the only optional keyword; it stays 0 when absent.
    if (font.charset.empty() || font.face.empty() || font.size == 0 || font.style.empty() || font.palettes.empty())
        issues.push_back({ name, 0, "a font needs charset, face, size, style and at least one palette" });
    if (font.palettes.size() > static_cast<size_t>(sprite::kMaxPalettes))
        issues.push_back({ name, 0, "at most 16 palettes" });
    return font;
}

// Opaque per-channel mean of two colours, halves rounded up: channels 0x10 and 0x21 give (16 + 33
// + 1) / 2 = 25, i.e. 0x19.
uint32_t mix(uint32_t a, uint32_t b)
{
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2) << shift;
    return out;
}

}

std::optional<std::u16string> readCharset(const std::filesystem::path& path, Issues& issues)
{
    auto bytes = source::readFile(path);
    if (!bytes) {
        issues.push_back({ path.string(), 0, "cannot read the character list" });
        return std::nullopt;
    }
    std::u16string chars;
    try {
        // Lines starting with '#' are skipped, but a '#' anywhere else is an item of the list.
        source::forEachLine(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), [&](int, std::string_view line) {
            if (!line.empty() && line[0] == '#')
                return;
            // Not source::words: '#' is a character of the list here, not a comment.
            std::vector<std::string> items;
            for (size_t pos = 0; pos < line.size();) {
                const size_t start = line.find_first_not_of(" \t", pos);
                if (start == std::string_view::npos)
                    break;
                // find_first_of returns npos at the line's end, which min clamps to the line's
                // size.
                const size_t end = std::min(line.find_first_of(" \t", start), line.size());
                items.emplace_back(line.substr(start, end - start));
                pos = end;
            }
            for (const std::string& word : items) {
                // Blanks separate items, so the space itself can only be listed as the two
                // characters "\s".
                if (word == "\\s") {
                    chars.push_back(u' ');
                    continue;
                }
                chars += utf8ToUtf16(word);
            }
        });
    } catch (const FormatError& error) {
        issues.push_back({ path.string(), 0, error.what() });
        return std::nullopt;
    }
    for (size_t i = 0; i < chars.size(); ++i) {
        // find returns the first occurrence, so a position other than i means the character is
        // listed earlier as well.
        if (chars[i] >= 0x8000 || chars[i] < 32 || chars.find(chars[i]) != i) {
            issues.push_back({ path.string(), 0, "character " + std::to_string(chars[i]) + " is a control character, above 0x7FFF or listed twice" });
            return std::nullopt;
        }
    }
    // This issue still returns the characters, so callers compare the issue count before and after
    // to catch it.
    if (chars.find(u' ') == std::u16string::npos || chars.find(u'_') == std::u16string::npos || chars.find(u'?') == std::u16string::npos)
        issues.push_back({ path.string(), 0, "the list must hold the space, '_' and '?' (the font code draws them)" });
    return chars;
}

std::optional<std::vector<uint8_t>> buildCharMapEntry(const std::filesystem::path& charsetPath, Issues& issues)
{
    const size_t before = issues.size();
    auto chars = readCharset(charsetPath, issues);
    if (!chars || issues.size() != before)
        return std::nullopt;
    std::vector<sprite::CharMapping> mappings;
    for (size_t i = 0; i < chars->size(); ++i)
        mappings.push_back({ (*chars)[i], static_cast<int32_t>(2 + i) });
    try {
        return sprite::encodeCharMap(kBuckets, mappings);
    } catch (const FormatError& error) {
        issues.push_back({ charsetPath.string(), 0, error.what() });
        return std::nullopt;
    }
}

std::optional<sprite::Sprite> buildFont(const std::filesystem::path& sourcePath, Issues& issues)
{
    const std::string name = sourcePath.string();
    const size_t before = issues.size();
    auto text = source::readFile(sourcePath);
    if (!text) {
        issues.push_back({ name, 0, "cannot read the font source" });
        return std::nullopt;
    }
    FontSource font = parseFont(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), name, issues);
    // Comparing counts catches every problem parseFont found, since it returns a FontSource either
    // way.
    if (issues.size() != before)
        return std::nullopt;
    auto chars = readCharset(sourcePath.parent_path() / font.charset, issues);
    if (!chars || issues.size() != before)
        return std::nullopt;

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face name holds only letters and '-', so it cannot leave the font folder.
    const std::string fontPath = std::string(kFontFolder) + font.face + ".ttf";
    if (FT_Init_FreeType(&library) != 0) {
        issues.push_back({ name, 0, "FreeType does not start" });
        return std::nullopt;
    }
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.size)) != 0) {
        FT_Done_FreeType(library);
        issues.push_back({ name, 0, "cannot open " + fontPath + " (the dependency script installs fonts-dejavu-core)" });
        return std::nullopt;
    }
    // FreeType metrics are 26.6 fixed point, so >> 6 gives whole pixels; the descender is negative
    // below the baseline, hence the negation.
    const int32_t ascent = static_cast<int32_t>(face->size->metrics.ascender >> 6);
    const int32_t descent = static_cast<int32_t>(-(face->size->metrics.descender >> 6));
    const bool outline = font.style == "outline", shadow = font.style == "shadow";
    // One pixel of padding around each glyph leaves room for the outline ring or the shadow
    // offset.
    const int32_t pad = outline || shadow ? 1 : 0;

    sprite::Sprite s;
    s.encoding = sprite::kPacked2;
    for (const auto& [body, edge] : font.palettes) {
        // A plain font has no outline colour, so its soft edge is the body colour at half alpha
        // rather than a body and edge mix.
        const uint32_t soft = font.style == "plain" ? ((body & 0xFFFFFF) | 0x80000000u) : mix(body, edge);
        s.palettes.push_back({ sprite::kTransparent, body, font.style == "plain" ? sprite::kTransparent : edge, soft });
    }
    // Module 0 is the marker that each glyph frame's first part refers to.
    sprite::Module marker { sprite::ModuleKind::Marker, 0, 0, 0, {}, {}, {} };
    s.modules.push_back(marker);
    // Frame 0: the metrics: the top (the trim: the line's box starts that many pixels below the
    // glyphs' top line, so that only the accents of capitals reach above it), the line's bottom,
    // then one more pixel before the next line.
    const int32_t lineHeight = ascent + descent + 2 * pad;
    // e.g. ascent 15, descent 4 and an outline give a line height of 21, so trim may be at most
    // 20.
    if (font.trim >= lineHeight) {
        issues.push_back({ name, 0, "trim " + std::to_string(font.trim) + " leaves no line of the " + std::to_string(lineHeight) + " pixels" });
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return std::nullopt;
    }
    // The three parts carry the metrics in their third field: with trim 2 and a line height of 21
    // they read 2, 21 and 22.
    s.frames.push_back({ { { 0, 0, font.trim, 0 }, { 0, 0, lineHeight, 0 }, { 0, 0, lineHeight + 1, 0 } }, {} });

    auto glyphFrame = [&](char16_t c) -> std::optional<sprite::Frame> {
        // FT_LOAD_RENDER fills g->bitmap with 8-bit coverage that coverage() reads below.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) {
            issues.push_back({ name, 0, "the face has no glyph for character " + std::to_string(c) });
            return std::nullopt;
        }
        const FT_GlyphSlot g = face->glyph;
        // advance.x is 26.6 fixed point: 640 becomes 10 pixels, plus the padding.
        const int32_t advance = static_cast<int32_t>(g->advance.x >> 6) + pad;
        sprite::Frame frame;
        frame.parts.push_back({ 0, advance, 0, 0 });
        const int32_t bw = static_cast<int32_t>(g->bitmap.width), bh = static_cast<int32_t>(g->bitmap.rows);
        // A glyph with no ink, such as the space, keeps only its advance marker.
        if (bw == 0 || bh == 0)
            return frame;
        const int32_t w = bw + 2 * pad, h = bh + 2 * pad;
        std::vector<uint8_t> px(static_cast<size_t>(w) * h, kClear);
        // Maps padded module coordinates back to bitmap ones; anything outside the bitmap counts
        // as no coverage, so the outline and shadow tests need no bounds checks.
        auto coverage = [&](int32_t x, int32_t y) -> int32_t {
            x -= pad;
            y -= pad;
            if (x < 0 || y < 0 || x >= bw || y >= bh)
                return 0;
            // Rows are stepped by pitch, which can exceed the width.
            return g->bitmap.buffer[static_cast<size_t>(y) * static_cast<size_t>(g->bitmap.pitch) + static_cast<size_t>(x)];
        };
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const int32_t v = coverage(x, y);
                // Coverage 200 gives a body pixel, 100 a soft edge, 20 a clear one.
                uint8_t p = v >= kBody ? kFill : v >= kEdge ? kSoft : kClear;
                // Outline: a clear pixel becomes outline when it or any of its eight neighbours
                // has at least edge coverage.
                if (p == kClear && outline) {
                    for (int32_t dy = -1; dy <= 1 && p == kClear; ++dy)
                        for (int32_t dx = -1; dx <= 1 && p == kClear; ++dx)
                            if (coverage(x + dx, y + dy) >= kEdge)
                                p = kLine;
                }
                // Shadow: a clear pixel becomes shadow when the pixel up and to the left has
                // coverage, so the shadow falls one pixel down and right.
                if (p == kClear && shadow && coverage(x - 1, y - 1) >= kEdge)
                    p = kLine;
                px[static_cast<size_t>(y) * w + x] = p;
            }
        }
        sprite::Module module;
        module.width = w;
        module.height = h;
        module.pixels = std::move(px);
        // The padded module's left edge goes at bitmap_left and its top at ascent - bitmap_top,
        // since the two pads cancel: ascent 12 and bitmap_top 9 place it at y 3.
        frame.parts.push_back({ static_cast<int32_t>(s.modules.size()), g->bitmap_left, ascent + pad - g->bitmap_top - pad, 0 });
        s.modules.push_back(std::move(module));
        return frame;
    };
    bool ok = true;
    // '?' is drawn first as frame 1; it is also in the list, so it appears again at its own frame.
    if (auto fallback = glyphFrame(u'?'))
        s.frames.push_back(*fallback);
    else
        ok = false;
    for (char16_t c : *chars) {
        auto frame = glyphFrame(c);
        if (!frame) {
            ok = false;
            // The first glyph the face lacks ends the loop; the face and library are still
            // released below.
            break;
        }
        s.frames.push_back(*frame);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok)
        return std::nullopt;
    return s;
}

std::optional<std::vector<uint8_t>> buildFontBytes(const std::filesystem::path& sourcePath, Issues& issues)
{
    auto font = buildFont(sourcePath, issues);
    if (!font)
        return std::nullopt;
    try {
        // writeSprite may throw FormatError; it becomes an issue under the source's name, like
        // every other failure here.
        return sprite::writeSprite(*font);
    } catch (const FormatError& error) {
        issues.push_back({ sourcePath.string(), 0, error.what() });
        return std::nullopt;
    }
}

}
