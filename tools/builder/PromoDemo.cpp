/*
 * Builds the promotion entry of the demo archive from a line-based definition. readPromoDefinition
 * reads the definition line by line and renders each named SVG to a PNG. It cuts the fourteen
 * interface elements down to the box each one paints, and renders DejaVu faces with FreeType into
 * a paletted PNG glyph sheet. It then checks the counts. addPromoEntry serialises the result with
 * writePromoFile and adds it to the build. Findings carry the definition's line number, and any
 * finding means no entry is added.
 */
#include "tools/builder/PromoDemo.h"

#include "tools/formats/FormatError.h"
#include "tools/formats/SourceText.h"
#include "tools/art/SvgRender.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tools {

namespace {

// Each face is read as this folder plus its name plus ".ttf".
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
// The glyph cell height of the smallest face (11 px); a larger face gets cells as tall as its
// ascent plus descent, so its glyphs are not cut and its lines do not overlap.
constexpr int32_t kGlyphHeight = 13;
// Glyph cells are packed left to right and wrap to a new row at this width.
constexpr int32_t kSheetWidth = 240;

// Reads the whole file. Returns nothing when it cannot be opened.
std::optional<std::vector<uint8_t>> readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes pictureFrom(const RasterImage& image)
{
    return encodeArgbPng(image.width, image.height, image.argb);
}

// How the glyphs stand out from what lies under them: a plate fills every cell behind the glyph
// (a line of text is drawn on a plate of its own); an outline rings each glyph one pixel wide, as
// the game's own outline fonts do, in a cell one pixel wider on either side.
struct GlyphBacking {
    enum class Kind { None, Plate, Outline } kind = Kind::None;
    uint32_t colour = 0;
};

// The glyphs 32..126 of a DejaVu face, one colour (palette entry 1, which the screen recolours),
// in rows of cells as tall as the face needs; a plate or an outline in palette entry 2.
bool renderFont(const std::string& face, int32_t size, GlyphBacking backing, PromoFileSource& out, std::string& problem)
{
    const bool plate = backing.kind == GlyphBacking::Kind::Plate;
    // Only an outline widens the cell: one pixel on each side, so the ring around the glyph has
    // room.
    const int32_t pad = backing.kind == GlyphBacking::Kind::Outline ? 1 : 0;
    FT_Library library = nullptr;
    FT_Face ft = nullptr;
    std::string path = std::string(kFontFolder) + face + ".ttf";
    if (FT_Init_FreeType(&library) != 0) {
        problem = "FreeType does not start";
        return false;
    }
    // When the face cannot be opened or sized, the library is shut down before returning, so
    // nothing is left open.
    if (FT_New_Face(library, path.c_str(), 0, &ft) != 0 || FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(size)) != 0) {
        FT_Done_FreeType(library);
        problem = "cannot open " + path;
        return false;
    }
    int32_t ascent = static_cast<int32_t>(ft->size->metrics.ascender >> 6);
    // FreeType metrics are 26.6 fixed point, and the descender is negative. For example, an
    // ascender of 672 (10.5 px) and a descender of -192 give (864 + 63) >> 6 = 14, taller than the
    // 13 px minimum.
    const int32_t cellHeight = std::max<int32_t>(kGlyphHeight, static_cast<int32_t>((ft->size->metrics.ascender - ft->size->metrics.descender + 63) >> 6));
    struct Cell {
        int32_t x, y, w;
        std::vector<uint8_t> px;
    };
    std::vector<Cell> cells;
    int32_t x = 0, y = 0;
    for (char32_t c = 32; c <= 126; ++c) {
        // A character that fails to load gets neither a cell nor a glyph record.
        if (FT_Load_Char(ft, c, FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot g = ft->glyph;
        // The cell is as wide as the glyph's advance. Bitmap pixels that fall outside the cell are
        // clipped below.
        int32_t w = static_cast<int32_t>(g->advance.x >> 6) + 2 * pad;
        if (x + w > kSheetWidth) {
            x = 0;
            y += cellHeight;
        }
        // A plate fills the cell with index 2 before the glyph is drawn; otherwise the cell starts
        // as background 0.
        Cell cell { x, y, w, std::vector<uint8_t>(static_cast<size_t>(w) * cellHeight, plate ? 2 : 0) };
        for (int32_t row = 0; row < static_cast<int32_t>(g->bitmap.rows); ++row) {
            for (int32_t col = 0; col < static_cast<int32_t>(g->bitmap.width); ++col) {
                int32_t px = g->bitmap_left + col + pad;
                // The baseline sits ascent rows from the top of the cell. bitmap_top is the height
                // of the bitmap's top row above the baseline.
                int32_t py = ascent - g->bitmap_top + row;
                if (px < 0 || px >= w || py < 0 || py >= cellHeight)
                    continue;
                uint8_t cover = g->bitmap.buffer[row * g->bitmap.pitch + col];
                // Coverage at or above 96 of 255 counts as ink. Lighter anti-aliased edge pixels
                // are dropped, so each glyph stays two-coloured.
                if (cover >= 96)
                    cell.px[static_cast<size_t>(py) * w + px] = 1;
            }
        }
        if (pad) {
            // Every empty pixel beside a glyph pixel (of the eight around it) becomes the outline.
            const std::vector<uint8_t> body = cell.px;
            for (int32_t py = 0; py < cellHeight; ++py) {
                for (int32_t px = 0; px < w; ++px) {
                    if (body[static_cast<size_t>(py) * w + px] != 0)
                        continue;
                    bool edge = false;
                    for (int32_t dy = -1; dy <= 1 && !edge; ++dy) {
                        for (int32_t dx = -1; dx <= 1 && !edge; ++dx) {
                            const int32_t nx = px + dx, ny = py + dy;
                            edge = nx >= 0 && nx < w && ny >= 0 && ny < cellHeight && body[static_cast<size_t>(ny) * w + nx] == 1;
                        }
                    }
                    if (edge)
                        cell.px[static_cast<size_t>(py) * w + px] = 2;
                }
            }
        }
        // Width and height are stored as single bytes.
        out.glyphs.push_back({ static_cast<uint16_t>(c), static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint8_t>(w),
                               static_cast<uint8_t>(cellHeight) });
        cells.push_back(std::move(cell));
        x += w;
    }
    FT_Done_Face(ft);
    FT_Done_FreeType(library);
    // The sheet is as tall as the last row of cells. With no glyph loaded it is still one cell
    // tall.
    int32_t height = y + cellHeight;
    std::vector<uint8_t> sheet(static_cast<size_t>(kSheetWidth) * height, 0);
    for (const auto& cell : cells) {
        for (int32_t r = 0; r < cellHeight; ++r) {
            for (int32_t c = 0; c < cell.w; ++c)
                sheet[static_cast<size_t>(cell.y + r) * kSheetWidth + cell.x + c] = cell.px[static_cast<size_t>(r) * cell.w + c];
        }
    }
    out.highestCode = 126;
    // Entry 1 is the text colour the screen recolours; the stored colour (its first font) is white.
    std::vector<uint32_t> palette { 0x000000, 0xFFFFFF };
    if (backing.kind != GlyphBacking::Kind::None)
        palette.push_back(backing.colour);
    out.fontPng = encodePalettePng(kSheetWidth, height, sheet, palette);
    return true;
}

}

std::optional<PromoFileSource> readPromoDefinition(const std::filesystem::path& path, Issues& issues)
{
    const std::string name = path.string();
    auto text = readBytes(path);
    if (!text) {
        issues.push_back({ name, 0, "cannot read the promotion definition" });
        return std::nullopt;
    }
    PromoFileSource out;
    out.headerText = "promotion";
    const std::filesystem::path folder = path.parent_path();
    std::istringstream lines(std::string(text->begin(), text->end()));
    std::string line;
    int32_t number = 0;
    size_t before = issues.size();
    std::vector<std::string> contextTexts;
    // Any failure adds a finding at the current line and gives back an empty picture, so the
    // caller always gets a value.
    auto picture = [&](const std::string& file) -> Bytes {
        auto svg = readBytes(folder / file);
        if (!svg) {
            issues.push_back({ name, number, "cannot read " + file });
            return {};
        }
        try {
            return pictureFrom(SvgDocument(*svg, file).render());
        } catch (const FormatError& e) {
            issues.push_back({ name, number, e.what() });
            return {};
        }
    };
    while (std::getline(lines, line)) {
        ++number;
        // Only a '#' in the first column makes a comment line.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string key, a, b;
        // Missing words stay empty, so later checks see "" rather than failing the read.
        words >> key >> a;
        words >> b;
        if (key == "context") {
            out.contextNames.push_back(a);
        } else if (key == "version") {
            out.dataVersion = a;
        } else if (key == "game") {
            out.entryNames.push_back(a);
            // A name and a picture are added together, even when the picture failed, so the two
            // lists keep the same length.
            out.entryImages.push_back(picture(b));
        } else if (key == "list-a" || key == "list-b") {
            auto& names = key == "list-a" ? out.listNamesA : out.listNamesB;
            auto& images = key == "list-a" ? out.listImagesA : out.listImagesB;
            names.push_back(a);
            // A list entry may have no picture, so the image list can be shorter than the name
            // list.
            if (!b.empty())
                images.push_back(picture(b));
        } else if (key == "featured") {
            out.featuredImage = picture(a);
        } else if (key == "context-picture") {
            out.contextImages.push_back(picture(a));
        } else if (key == "catalogue") {
            out.catalogueImage = picture(a);
        } else if (key == "ui") {
            auto svg = readBytes(folder / a);
            if (!svg) {
                issues.push_back({ name, number, "cannot read " + a });
                continue;
            }
            try {
                SvgDocument document(*svg, a);
                // Elements "ui0" to "ui13" are each rendered onto the whole canvas and then cut
                // down.
                for (int32_t i = 0; i < 14; ++i) {
                    RasterImage full = document.renderElement("ui" + std::to_string(i));
                    // Cut the element's own box out of the canvas: the rows and columns it paints.
                    int32_t x0 = full.width, y0 = full.height, x1 = -1, y1 = -1;
                    for (int32_t y = 0; y < full.height; ++y)
                        for (int32_t x = 0; x < full.width; ++x)
                            if (full.argb[static_cast<size_t>(y) * full.width + x] >> 24) {
                                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                            }
                    RasterImage cut;
                    // An element that paints nothing becomes a 1x1 transparent picture, and the
                    // copy loop below is skipped.
                    cut.width = x1 >= x0 ? x1 - x0 + 1 : 1;
                    cut.height = y1 >= y0 ? y1 - y0 + 1 : 1;
                    cut.argb.assign(static_cast<size_t>(cut.width) * cut.height, 0);
                    for (int32_t y = 0; x1 >= x0 && y < cut.height; ++y)
                        for (int32_t x = 0; x < cut.width; ++x)
                            cut.argb[static_cast<size_t>(y) * cut.width + x] = full.argb[static_cast<size_t>(y + y0) * full.width + x + x0];
                    out.uiImages.push_back(pictureFrom(cut));
                }
            } catch (const FormatError& e) {
                issues.push_back({ name, number, e.what() });
            }
        } else if (key == "font") {
            std::string problem;
            std::string plateText;
            // The word after face and size is either "outline" followed by a colour, a plate
            // colour alone, or nothing.
            words >> plateText;
            GlyphBacking backing;
            if (plateText == "outline") {
                backing.kind = GlyphBacking::Kind::Outline;
                plateText.clear();
                words >> plateText;
                if (plateText.empty()) {
                    issues.push_back({ name, number, "the outline's colour \"\" is not #RRGGBB" });
                    continue;
                }
            } else if (!plateText.empty()) {
                backing.kind = GlyphBacking::Kind::Plate;
            }
            if (!plateText.empty()) {
                char* end = nullptr;
                // The '#' is skipped before parsing; the checks below still require exactly seven
                // characters, a leading '#' and hex to the end. For example, "#FF8000" gives
                // 0xFF8000.
                unsigned long value = std::strtoul(plateText.c_str() + (plateText[0] == '#' ? 1 : 0), &end, 16);
                if (plateText.size() != 7 || plateText[0] != '#' || *end != '\0') {
                    issues.push_back({ name, number, "the colour \"" + plateText + "\" is not #RRGGBB" });
                    continue;
                }
                backing.colour = static_cast<uint32_t>(value);
            }
            if (!renderFont(a, std::atoi(b.c_str()), backing, out, problem))
                issues.push_back({ name, number, problem });
        } else if (key == "text") {
            // The text is everything after the keyword, with leading blanks and tabs dropped. A
            // lone "-" stands for an empty text, so "text   -" adds "".
            std::string rest = line.substr(line.find("text") + 4);
            rest = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \t")));
            contextTexts.push_back(rest == "-" ? std::string() : rest);
        } else {
            issues.push_back({ name, number, "unknown line \"" + key + "\"" });
        }
    }
    // Every context gets its own copy of the same list of texts.
    for (size_t c = 0; c < out.contextNames.size(); ++c)
        out.texts.push_back(contextTexts);
    // Exactly fourteen are required, so a second "ui" line (28 pictures) is also refused.
    if (out.uiImages.size() != 14)
        issues.push_back({ name, 0, "the interface pictures must be 14" });
    if (out.contextImages.size() != out.contextNames.size())
        issues.push_back({ name, 0, "one context picture per context" });
    // Any finding made while reading this definition means the source is dropped.
    if (issues.size() != before)
        return std::nullopt;
    return out;
}

void addPromoEntry(DemoBuild& build, const DemoEntry& entry)
{
    // Reading findings go straight into the build's issues, and there is then no entry to add.
    auto source = readPromoDefinition(entry.sourcePath, build.issues);
    if (!source)
        return;
    try {
        build.add(entry.manifest, entry.stored, writePromoFile(*source));
    } catch (const FormatError& e) {
        // A FormatError from writing the file is reported against this manifest entry.
        build.report(entry.manifest, e.what());
    }
}

}
