// Font sources: the metrics frame a font is built with, with and without a trim of the line's top
// (the game reads the top offset and the height from it: ASprite::initFontMetrics), and the trims
// the builder refuses.

#include "tools/art/FontArt.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tools;

namespace {

class FontArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("qm-font-art-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                                                             + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        std::ofstream(m_folder / "charset.txt") << "\\s ? _ A C a g\n";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path write(const std::string& extra, int32_t size = 18)
    {
        const std::filesystem::path path = m_folder / "menu.font";
        std::ofstream(path) << "charset charset.txt\nface DejaVuSans-Bold\nsize " << size << "\nstyle outline\n" << extra << "palette FFFFFF 13284F\n";
        return path;
    }

    // The game's metrics of frame 0: {top offset, height, line spacing}.
    static std::array<int32_t, 3> metrics(const sprite::Sprite& font)
    {
        const auto& p = font.frames.at(0).parts;
        return { -p.at(0).y, -p.at(0).y + p.at(1).y, p.at(2).y - p.at(1).y };
    }

    std::filesystem::path m_folder;
};

}

TEST_F(FontArtTest, TrimRaisesTheLineAndShortensItsBoxByAsMuch)
{
    Issues issues;
    const auto plain = buildFont(write(""), issues);
    const auto trimmed = buildFont(write("trim 3\n"), issues);
    ASSERT_TRUE(issues.empty()) << issues.front().message;
    ASSERT_TRUE(plain && trimmed);
    const auto [top, height, spacing] = metrics(*plain);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(metrics(*trimmed), (std::array<int32_t, 3> { -3, height - 3, spacing }));
    // The glyphs are the same: only where the line's box starts moves.
    ASSERT_EQ(plain->frames.size(), trimmed->frames.size());
    for (size_t f = 1; f < plain->frames.size(); ++f) {
        ASSERT_EQ(plain->frames[f].parts.size(), trimmed->frames[f].parts.size()) << f;
        for (size_t i = 0; i < plain->frames[f].parts.size(); ++i) {
            EXPECT_EQ(plain->frames[f].parts[i].x, trimmed->frames[f].parts[i].x) << f;
            EXPECT_EQ(plain->frames[f].parts[i].y, trimmed->frames[f].parts[i].y) << f;
        }
    }
}

TEST_F(FontArtTest, TrimThatLeavesNoLineOrIsNoCountIsRefused)
{
    for (const char* line : { "trim 40\n", "trim -1\n", "trim two\n", "trim 2 3\n" }) {
        Issues issues;
        EXPECT_FALSE(buildFont(write(line), issues)) << line;
        EXPECT_FALSE(issues.empty()) << line;
    }
    // An 8-pixel font's line is shorter than a trim of 16.
    Issues issues;
    EXPECT_FALSE(buildFont(write("trim 16\n", 8), issues));
    ASSERT_FALSE(issues.empty());
    EXPECT_NE(issues.front().message.find("leaves no line"), std::string::npos) << issues.front().message;
}
