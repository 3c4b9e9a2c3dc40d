// The front end's sprite builder: marker points appended to frames, palettes derived from the
// first, colours moved to fixed palette indexes, colours hidden in a derived palette, and its
// mistakes reported with their lines.

#include "tools/art/ScreenArt.h"
#include "tools/formats/SpriteReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace tools;

namespace {

// A red and a blue block, a grey one, and a blue disc.
constexpr const char* kScreenSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="40">
  <g id="red"><rect x="0" y="0" width="10" height="10" fill="#ff0000"/></g>
  <g id="blue"><rect x="20" y="0" width="10" height="10" fill="#0000ff"/></g>
  <g id="grey"><rect x="40" y="0" width="10" height="10" fill="#808080"/></g>
  <g id="ring"><circle cx="75" cy="20" r="9" fill="#0000ff"/></g>
</svg>)";

class ScreenArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "QmScreenArt-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::ofstream(m_folder / "pic.svg") << kScreenSvg;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::optional<sprite::Sprite> build(const std::string& source, Issues& issues)
    {
        std::ofstream(m_folder / "pic.sprite") << source;
        auto bytes = buildScreenArtBytes(m_folder / "pic.sprite", issues);
        if (!bytes)
            return std::nullopt;
        return sprite::readSprite(*bytes);
    }

    std::filesystem::path m_folder;
};

}

TEST_F(ScreenArtTest, MarkersPalettesAndFixedIndexes)
{
    Issues issues;
    auto s = build("svg pic.svg\norigin 0 0\ncolours 8\npiece red red\npiece blue blue\npiece grey grey\n"
                   "frame 0 red blue\nframe 1\n"
                   "markers 1 10,20 -5,7 300,400\n"
                   "palette 1 grey 100\npalette 2 tint FFFFFF 50\n"
                   "fixed 3 FF0000\nfixed 1 0000FF\n",
                   issues);
    ASSERT_TRUE(s) << (issues.empty() ? "" : issues[0].format());
    // Frame 1 holds only the three marker points, in order, on one marker module.
    ASSERT_EQ(s->frames[1].parts.size(), 3u);
    const int32_t marker = s->frames[1].parts[0].module;
    EXPECT_EQ(s->modules[static_cast<size_t>(marker)].kind, sprite::ModuleKind::Marker);
    EXPECT_EQ(s->frames[1].parts[1].x, -5);
    EXPECT_EQ(s->frames[1].parts[2].y, 400);
    // Red at index 3, blue at 1, in palette 0 and in the pixels.
    ASSERT_EQ(s->palettes.size(), 3u);
    EXPECT_EQ(s->palettes[0][3], 0xFFFF0000u);
    EXPECT_EQ(s->palettes[0][1], 0xFF0000FFu);
    EXPECT_EQ(sprite::moduleArgb(*s, 0, 0)[0], 0xFFFF0000u);
    // Palette 1 is grey, palette 2 halfway to white; the transparent colour stays.
    EXPECT_EQ(s->palettes[1][0], sprite::kTransparent);
    EXPECT_EQ(s->palettes[1][3], 0xFF4C4C4Cu);
    EXPECT_EQ(s->palettes[2][1], 0xFF7F7FFFu);
}

// A mark hidden in a derived palette: there the red takes the blue's derived colour, while palette
// 0 and the other derived palette keep it apart.
TEST_F(ScreenArtTest, AHiddenColourTakesTheColourUnderItInItsPalette)
{
    Issues issues;
    auto s = build("svg pic.svg\norigin 0 0\ncolours 8\npiece red red\npiece blue blue\nframe 0 red blue\n"
                   "palette 1 tint FFFFFF 50\npalette 2 grey 100\nhide 1 FF0000 under 0000FF\n",
                   issues);
    ASSERT_TRUE(s) << (issues.empty() ? "" : issues[0].format());
    const auto& first = s->palettes[0];
    const size_t red = static_cast<size_t>(std::find(first.begin(), first.end(), 0xFFFF0000u) - first.begin());
    const size_t blue = static_cast<size_t>(std::find(first.begin(), first.end(), 0xFF0000FFu) - first.begin());
    ASSERT_LT(red, first.size());
    ASSERT_LT(blue, first.size());
    EXPECT_EQ(s->palettes[1][red], 0xFF7F7FFFu);
    EXPECT_EQ(s->palettes[1][blue], 0xFF7F7FFFu);
    EXPECT_NE(s->palettes[2][red], s->palettes[2][blue]);
}

// A colour the game recolours may take index 0 once the transparent colour has moved elsewhere:
// the pixels follow both, and every palette keeps the transparent colour at its new index.
TEST_F(ScreenArtTest, TheTransparentColourMovesSoAColourMayTakeIndexZero)
{
    Issues issues;
    auto s = build("svg pic.svg\norigin 0 0\ncolours 8\npiece red red\npiece ring ring\nframe 0 red ring\n"
                   "palette 1 grey 100\ntransparent 2\nfixed 0 0000FF\n",
                   issues);
    ASSERT_TRUE(s) << (issues.empty() ? "" : issues[0].format());
    for (const auto& colours : s->palettes) {
        EXPECT_EQ(colours[2], sprite::kTransparent);
        EXPECT_EQ(std::count(colours.begin(), colours.end(), sprite::kTransparent), 1);
    }
    EXPECT_EQ(s->palettes[0][0], 0xFF0000FFu);
    // The ring's module: blue at index 0, its corners at index 2. The red square has neither.
    ASSERT_EQ(s->frames[0].parts.size(), 2u);
    const sprite::Module& ringModule = s->modules[static_cast<size_t>(s->frames[0].parts[1].module)];
    const auto& ring = ringModule.pixels;
    EXPECT_EQ(ring.front(), 2);
    EXPECT_EQ(ring[static_cast<size_t>(ringModule.height / 2 * ringModule.width + ringModule.width / 2)], 0);
    EXPECT_TRUE(std::all_of(ring.begin(), ring.end(), [](uint8_t i) { return i == 0 || i == 2; }));
    const auto& red = s->modules[static_cast<size_t>(s->frames[0].parts[0].module)].pixels;
    EXPECT_EQ(std::count_if(red.begin(), red.end(), [](uint8_t i) { return i == 0 || i == 2; }), 0);
}

TEST_F(ScreenArtTest, MistakesAreReportedWithTheirLines)
{
    struct Case {
        const char* extra;
        int line;
    };
    const Case table[] = {
        { "markers 9 1,1\n", 7 },           // no frame 9
        { "markers 0 1;1\n", 7 },           // not X,Y
        { "palette 2 grey 50\n", 7 },       // palettes start at 1
        { "palette 1 tint 12345 50\n", 7 }, // not RRGGBB
        { "fixed 0 FF0000\n", 7 },          // index 0 is the transparent colour
        { "fixed 2 00FF00\n", 7 },          // no green in the picture
        { "fixed 40 FF0000\n", 7 },         // past the palette
        { "transparent 40\n", 7 },          // past the palette
        { "transparent 2\nfixed 2 FF0000\n", 8 }, // index 2 is the transparent colour now
        { "transparent 2\ntransparent 3\n", 8 },   // moved once
        { "hide 1 FF0000 under 0000FF\n", 7 },        // no palette 1
        { "palette 1 grey 50\nhide 1 FF0000 under 00FF00\n", 8 }, // no green under it
        { "palette 1 grey 50\nhide 1 FF0000 over 0000FF\n", 8 },  // malformed
    };
    for (const Case& c : table) {
        Issues issues;
        auto s = build(std::string("svg pic.svg\norigin 0 0\ncolours 8\npiece red red\npiece blue blue\nframe 0 red blue\n") + c.extra, issues);
        EXPECT_FALSE(s) << c.extra;
        ASSERT_FALSE(issues.empty()) << c.extra;
        EXPECT_EQ(issues[0].line, c.line) << c.extra;
    }
}
