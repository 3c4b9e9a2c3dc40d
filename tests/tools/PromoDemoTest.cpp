// The demo promotion file's font: glyph cells tall enough for the face's size, so a large face
// is neither cut at the baseline nor drawn in lines that run into each other.

#include "tests/tools/IssueText.h"
#include "tools/builder/PromoDemo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace tools;

TEST(PromoDemo, GlyphCellsHoldTheWholeFaceAtEverySize)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "QmPromoDemo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    std::filesystem::copy(std::filesystem::path(QM_CONTENT_DIR) / "promo", folder);
    std::ifstream in(folder / "promo.txt");
    std::stringstream definition;
    definition << in.rdbuf();
    in.close();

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
