// The art pipeline: an SVG drawn for the test, rendered with librsvg, cut into modules and
// quantised; its mistakes reported with the line that makes them.

#include "tools/art/SpriteArt.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/SpriteWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tools;

namespace {

// Two red blocks of 64 x 10 side by side (an identical pair of tiles once cut at 64) and a wide
// blue bar of 100 x 6 (two tiles: 64 and 36 wide).
constexpr const char* kSpriteSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="160" height="60">
  <g id="squares"><rect x="0" y="0" width="64" height="10" fill="#ff0000"/><rect x="64" y="0" width="64" height="10" fill="#ff0000"/></g>
  <g id="bar"><rect x="20" y="40" width="100" height="6" fill="#0000ff"/></g>
  <g id="glass"><rect x="0" y="50" width="4" height="4" fill="#ff0000" fill-opacity="0.5"/></g>
</svg>)";

class SpriteArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "QmSpriteArt-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::ofstream(m_folder / "pic.svg") << kSpriteSvg;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::optional<sprite::Sprite> build(const std::string& source, Issues& issues)
    {
        return buildSpriteArt(source, m_folder / "pic.sprite", issues);
    }

    std::filesystem::path m_folder;
};

}

TEST_F(SpriteArtTest, PiecesBecomeTilesFramesAndAnimations)
{
    Issues issues;
    auto s = build("svg pic.svg\norigin 0 0\ncolours 4\npiece sq squares\npiece bar bar\n"
                   "frame 0 sq\nframe 1 sq bar@5,-2\nanim 0 2 0..1 1*2\n",
                   issues);
    ASSERT_TRUE(s) << (issues.empty() ? "" : issues[0].format());
    // The blocks are cut at 64 pixels: their two tiles are the same picture, one module.
    ASSERT_EQ(s->modules.size(), 3u);
    EXPECT_EQ(s->modules[0].width, 64);
    EXPECT_EQ(s->modules[1].width, 64);
    EXPECT_EQ(s->modules[2].width, 36);
    ASSERT_EQ(s->frames.size(), 2u);
    ASSERT_EQ(s->frames[0].parts.size(), 2u);
    EXPECT_EQ(s->frames[0].parts[1].module, 0);
    EXPECT_EQ(s->frames[0].parts[1].x, 64);
    EXPECT_EQ(s->frames[1].parts[2].x, 25);
    EXPECT_EQ(s->frames[1].parts[2].y, 38);
    ASSERT_EQ(s->anims.size(), 1u);
    ASSERT_EQ(s->anims[0].frames.size(), 4u);
    EXPECT_EQ(s->anims[0].frames[3].frame, 1);
    EXPECT_EQ(s->anims[0].frames[3].ticks, 2);
    // The transparent colour first, then the two colours of the picture.
    EXPECT_EQ(s->palettes[0], (std::vector<uint32_t> { sprite::kTransparent, 0xFF0000FF, 0xFFFF0000 }));
    // Written and read back: the block's pixels are all red.
    auto back = sprite::readSprite(sprite::writeSprite(*s));
    EXPECT_EQ(sprite::moduleArgb(back, 0, 0), std::vector<uint32_t>(640, 0xFFFF0000));
}

TEST_F(SpriteArtTest, MistakesAreReportedWithTheirLines)
{
    struct Case {
        std::string source;
        int line;
    };
    const Case cases[] = {
        { "svg pic.svg\ncolours 4\npiece a nosuch\n", 0 },         // no such element
        { "svg pic.svg\ncolours 4\nframe 0 ghost\n", 3 },          // no such piece
        { "svg pic.svg\ncolours 4\nframe 1\n", 3 },                // frames out of order
        { "svg pic.svg\ncolours 1\n", 2 },                         // too few colours
        { "svg ../pic.svg\ncolours 4\n", 1 },                      // outside the content folder
        { "svg pic.svg\ncolours 4\npiece a bar\nframe 0 a\nanim 0 1 3\n", 5 }, // no frame 3
        { "svg missing.svg\ncolours 4\n", 0 },
        { "svg pic.svg\ncolours 4\nshape s star FF0000 0 0 4 4\n", 3 },           // no such kind
        { "svg pic.svg\ncolours 4\nshape s fillarc FF0000 0 0 4 4 0\n", 3 },      // no angle
        { "svg pic.svg\ncolours 4\nshape s fillarc FF0000 0 0 4 4 0 0\n", 3 },    // an empty arc
        { "svg pic.svg\ncolours 4\nshape s fillarc FF0000 0 0 4 4 0 400\n", 3 },  // past a turn
        { "svg pic.svg\ncolours 4\nshape s fillrect FF0000 0 0 0 4\n", 3 },       // no width
        { "svg pic.svg\ncolours 4\nshape s fillrect FF0000 0 0 300 4\n", 3 },     // wider than a byte
        { "svg pic.svg\ncolours 4\nshape s filltriangle red 0 0 4 4 0 4\n", 3 },  // not a colour
        { "svg pic.svg\ncolours 4\nshape s triangle FF0000 0 0 4 4\n", 3 },       // one corner short
        { "svg pic.svg\ncolours 4\npiece s bar\nshape s fillrect FF0000 0 0 4 4\n", 4 }, // a piece's name
        { "svg pic.svg\ncolours 4\nshape s rect FF0000 0 0 4 4\nshape s rect FF0000 0 0 4 4\n", 4 },
        { "svg pic.svg\ncolours 4\nshape s fillrect FF0000 0 0 4 4 alpha 0\n", 3 },     // drawn opaque by the game
        { "svg pic.svg\ncolours 4\nshape s fillrect FF0000 0 0 4 4 alpha 256\n", 3 },   // more than a byte
        { "svg pic.svg\ncolours 4\nshape s fillrect FF0000 0 0 4 4 beta 80\n", 3 },     // not an alpha
        { "svg pic.svg\ncolours 4\nshape s fillarc FF0000 0 0 4 4 0 90 alpha 80\n", 3 }, // only rectangles blend
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Issues issues;
        EXPECT_FALSE(build(c.source, issues));
        ASSERT_FALSE(issues.empty());
        EXPECT_EQ(issues[0].line, c.line) << issues[0].format();
    }
}

TEST_F(SpriteArtTest, ShapesBecomeShapeModulesPlacedFromTheOrigin)
{
    Issues issues;
    auto s = build("svg pic.svg\norigin 10 20\ncolours 4\npiece bar bar\n"
                   "shape ring fillarc 20C040 30 40 16 12 90 -270\nshape wedge filltriangle 102030 50 60 -4 8 4 8\n"
                   "shape box rect FFFFFF 0 0 8 6\nshape glass fillrect 0A1428 2 4 200 30 alpha 96\n"
                   "frame 0 bar ring wedge@1,2\nframe 1 box ring glass\n",
                   issues);
    ASSERT_TRUE(s) << (issues.empty() ? "" : issues[0].format());
    // The bar's two tiles, then one module per shape in the order they are declared.
    ASSERT_EQ(s->modules.size(), 6u);
    const sprite::Module& ring = s->modules[2];
    EXPECT_EQ(ring.kind, sprite::ModuleKind::FillArc);
    EXPECT_EQ(ring.colour, 0xFF20C040u);
    EXPECT_EQ(ring.width, 16);
    EXPECT_EQ(ring.height, 12);
    EXPECT_EQ(ring.shape[0], 90);
    EXPECT_EQ(ring.shape[1], -270);
    const sprite::Module& wedge = s->modules[3];
    EXPECT_EQ(wedge.kind, sprite::ModuleKind::FillTriangle);
    EXPECT_EQ(wedge.shape, (std::array<int16_t, 4> { -4, 8, 4, 8 }));
    EXPECT_EQ(s->modules[4].kind, sprite::ModuleKind::Rect);
    EXPECT_EQ(s->modules[4].colour, 0xFFFFFFFFu);
    // A see-through rectangle keeps its alpha in the colour's top byte.
    EXPECT_EQ(s->modules[5].kind, sprite::ModuleKind::FillRect);
    EXPECT_EQ(s->modules[5].colour, 0x600A1428u);
    EXPECT_EQ(s->modules[5].width, 200);

    // Frames place a shape at its picture point less the origin, moved like a piece.
    ASSERT_EQ(s->frames.size(), 2u);
    ASSERT_EQ(s->frames[0].parts.size(), 4u);
    EXPECT_EQ(s->frames[0].parts[2].module, 2);
    EXPECT_EQ(s->frames[0].parts[2].x, 20);
    EXPECT_EQ(s->frames[0].parts[2].y, 20);
    EXPECT_EQ(s->frames[0].parts[3].module, 3);
    EXPECT_EQ(s->frames[0].parts[3].x, 41);
    EXPECT_EQ(s->frames[0].parts[3].y, 42);
    ASSERT_EQ(s->frames[1].parts.size(), 3u);
    EXPECT_EQ(s->frames[1].parts[0].module, 4);
    EXPECT_EQ(s->frames[1].parts[0].x, -10);
    EXPECT_EQ(s->frames[1].parts[2].module, 5);
    EXPECT_EQ(s->frames[1].parts[2].y, -16);

    // The shapes survive the sprite's bytes.
    auto back = sprite::readSprite(sprite::writeSprite(*s));
    ASSERT_EQ(back.modules.size(), 6u);
    EXPECT_EQ(back.modules[2].kind, sprite::ModuleKind::FillArc);
    EXPECT_EQ(back.modules[2].shape[1], -270);
    EXPECT_EQ(back.modules[3].shape, wedge.shape);
    EXPECT_EQ(back.modules[3].colour, 0xFF102030u);
    EXPECT_EQ(back.modules[5].kind, sprite::ModuleKind::FillRect);
    EXPECT_EQ(back.modules[5].colour, 0x600A1428u);
    EXPECT_EQ(back.modules[5].height, 30);
}

TEST_F(SpriteArtTest, MatteBlendsEdgesIntoTheBackground)
{
    // Half-transparent red: kept as red without a matte (alpha from half up counts as opaque),
    // blended to pink over a white matte.
    Issues issues;
    auto plain = build("svg pic.svg\ncolours 4\npiece g glass\nframe 0 g\n", issues);
    auto matte = build("svg pic.svg\ncolours 4\nmatte FFFFFF\npiece g glass\nframe 0 g\n", issues);
    ASSERT_TRUE(plain && matte);
    EXPECT_EQ(plain->palettes[0], (std::vector<uint32_t> { sprite::kTransparent, 0xFFFF0000 }));
    ASSERT_EQ(matte->palettes[0].size(), 2u);
    const uint32_t pink = matte->palettes[0][1];
    EXPECT_EQ(pink & 0xFFFF0000, 0xFFFF0000);
    EXPECT_NEAR(int((pink >> 8) & 0xFF), 0x80, 1);
    EXPECT_EQ((pink >> 8) & 0xFF, pink & 0xFF);
}
