// The demo promotion file's font: glyph cells tall enough for the face's size, so a large face
// is neither cut at the baseline nor drawn in lines that run into each other; cells filled with a
// plate colour when the definition names one, or glyphs ringed in an outline colour.

#include "tests/tools/IssueText.h"
#include "tools/builder/PromoDemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace tools;

namespace {

// A scratch copy of the demo's promotion content (its folder name starts with `prefix`), and the
// text of its promo.txt, for a case to rewrite and build.
void copyPromoContent(const char* prefix, std::filesystem::path& folder, std::stringstream& definition)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    std::filesystem::copy(std::filesystem::path(QM_CONTENT_DIR) / "promo", folder);
    std::ifstream in(folder / "promo.txt");
    definition << in.rdbuf();
}

}

TEST(PromoDemo, GlyphCellsHoldTheWholeFaceAtEverySize)
{
    std::filesystem::path folder;
    std::stringstream definition;
    ASSERT_NO_FATAL_FAILURE(copyPromoContent("QmPromoDemo", folder, definition));

    struct Case {
        int size;
        int atLeast; // DejaVu Sans Bold's ascent plus descent, whole pixels
    } cases[] = { { 11, 13 }, { 16, 19 }, { 24, 28 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        std::istringstream lines(definition.str());
        std::ofstream out(folder / "promo.txt");
        for (std::string line; std::getline(lines, line);)
            out << (line.rfind("font ", 0) == 0 ? "font DejaVuSans-Bold " + std::to_string(c.size) : line) << '\n';
        out.close();
        Issues issues;
        const auto promo = readPromoDefinition(folder / "promo.txt", issues);
        ASSERT_TRUE(promo) << tools::test::joined(issues);
        ASSERT_FALSE(promo->glyphs.empty());
        for (const PromoGlyph& g : promo->glyphs)
            ASSERT_GE(g.height, c.atLeast) << "glyph " << g.code;
        // Rows of the sheet lie one cell apart.
        for (const PromoGlyph& g : promo->glyphs)
            ASSERT_EQ(g.y % promo->glyphs.front().height, 0) << "glyph " << g.code;
    }
    std::filesystem::remove_all(folder);
}

namespace {

// The palette of a PNG: the colours of its PLTE chunk, as the screen's recolouring finds them.
std::vector<uint32_t> pngPalette(const std::vector<uint8_t>& png)
{
    static const uint8_t tag[] = { 'P', 'L', 'T', 'E' };
    auto at = std::search(png.begin(), png.end(), std::begin(tag), std::end(tag));
    std::vector<uint32_t> colours;
    if (at == png.end() || at - png.begin() < 4)
        return colours;
    const size_t p = static_cast<size_t>(at - png.begin());
    const uint32_t length = uint32_t(png[p - 4]) << 24 | uint32_t(png[p - 3]) << 16 | uint32_t(png[p - 2]) << 8 | png[p - 1];
    for (size_t k = 0; k + 2 < length && p + 4 + k + 2 < png.size(); k += 3)
        colours.push_back(uint32_t(png[p + 4 + k]) << 16 | uint32_t(png[p + 5 + k]) << 8 | png[p + 6 + k]);
    return colours;
}

}

TEST(PromoDemo, AFontLineWithAPlateColourGivesThePaletteAThirdEntry)
{
    std::filesystem::path folder;
    std::stringstream definition;
    ASSERT_NO_FATAL_FAILURE(copyPromoContent("QmPromoPlate", folder, definition));

    struct Case {
        const char* font;
        std::vector<uint32_t> palette; // empty: refused
    } cases[] = {
        { "font DejaVuSans-Bold 20", { 0x000000, 0xFFFFFF } },
        { "font DejaVuSans-Bold 20 #1d2b4f", { 0x000000, 0xFFFFFF, 0x1D2B4F } },
        { "font DejaVuSans-Bold 20 1d2b4f", {} },
        { "font DejaVuSans-Bold 20 #1d2b4", {} },
        { "font DejaVuSans-Bold 20 #1d2g4f", {} },
        { "font DejaVuSans-Bold 20 outline #13284f", { 0x000000, 0xFFFFFF, 0x13284F } },
        { "font DejaVuSans-Bold 20 outline", {} },
        { "font DejaVuSans-Bold 20 outline 13284f", {} },
    };
    int32_t plainWidth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        std::istringstream lines(definition.str());
        std::ofstream out(folder / "promo.txt");
        for (std::string line; std::getline(lines, line);)
            out << (line.rfind("font ", 0) == 0 ? std::string(c.font) : line) << '\n';
        out.close();
        Issues issues;
        const auto promo = readPromoDefinition(folder / "promo.txt", issues);
        if (c.palette.empty()) {
            EXPECT_FALSE(promo);
            EXPECT_TRUE(tools::test::messageMentions(issues, "is not #RRGGBB")) << tools::test::joined(issues);
            continue;
        }
        ASSERT_TRUE(promo) << tools::test::joined(issues);
        EXPECT_EQ(pngPalette(promo->fontPng), c.palette);
        // An outlined glyph's cell is one pixel wider on either side, room for its ring.
        const auto a = std::find_if(promo->glyphs.begin(), promo->glyphs.end(), [](const PromoGlyph& g) { return g.code == 'A'; });
        ASSERT_NE(a, promo->glyphs.end());
        if (std::string(c.font).find("outline") == std::string::npos)
            plainWidth = a->width;
        else
            EXPECT_EQ(a->width, plainWidth + 2);
    }
    std::filesystem::remove_all(folder);
}
