// Figure sources: a posed figure drawn into fixed palette indexes (the game recolours the rider's
// parts by index), frames placed on the board's centre, mirrored frames, and source mistakes
// reported with their line.

#include "tools/art/FigureArt.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/SpriteWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tools;

namespace {

constexpr const char* kColours = R"(
colour 0 EB995E jacket
colour 1 EB6A6A board-top
colour 2 9C4646 board-mid
colour 3 4D2222 board-base
transparent 4
colour 5 1C2030 outline
colour 6 C9EB6A glove
colour 7 A2BD55 glove-far
colour 8 8BEB5E goggle-glint
colour 9 6CB649 goggle-lens
colour 10 4C8134 goggle-frame
colour 11 2D4D1F goggle-strap
colour 12 C3AF44 trousers
colour 13 9C8B36 trousers-far
colour 14 746829 trousers-shade
colour 15 6AEBAD stripe
colour 16 52EB61 helmet-light
colour 17 40B64B helmet
colour 18 F2C9A0 skin
colour 19 2B2B33 boot
colour 20 123456
)";

std::optional<sprite::Sprite> build(const std::string& body, Issues& issues)
{
    const std::string source = "canvas 120 120\norigin 60 90\nview -30 24\nsupersample 3\npalettes 2\n" + std::string(kColours) + body;
    return buildFigureArt(source, "test.figure", issues);
}

}

TEST(FigureArt, EveryPixelIsAPaletteIndexOfTheBodyPartDrawnInIt)
{
    Issues issues;
    auto s = build("pose ride crouch=0.35\nframe 0 ride\nframe 1 ride mirror=1\nframe 2 ride yaw=180\nanim 0 2 0 1\n", issues);
    ASSERT_TRUE(s) << issues[0].format();
    ASSERT_EQ(s->frames.size(), 3u);
    ASSERT_EQ(s->anims.size(), 1u);
    ASSERT_EQ(s->palettes.size(), 2u);
    // The palette is the source's, index by index; the transparent colour sits where it was put.
    ASSERT_EQ(s->palettes[0].size(), 21u);
    EXPECT_EQ(s->palettes[0][0], 0xFFEB995Eu);
    EXPECT_EQ(s->palettes[0][4], sprite::kTransparent);
    EXPECT_EQ(s->palettes[0][20], 0xFF123456u) << "a colour no part draws is kept for recolouring";
    EXPECT_EQ(s->palettes[1], s->palettes[0]);
    // The straight pose shows the jacket, the board, the trousers, the helmet and the outline,
    // and never an index that is not a drawing colour.
    const sprite::Module& m = s->modules[static_cast<size_t>(s->frames[0].parts[0].module)];
    std::set<int> used(m.pixels.begin(), m.pixels.end());
    for (int index : { 0, 1, 4, 5, 12, 17 })
        EXPECT_TRUE(used.count(index)) << "index " << index;
    EXPECT_FALSE(used.count(20));
    // The board lies on the origin: the frame reaches just below it and is centred near it.
    const auto r = sprite::measureFrame(*s, s->frames[0]);
    EXPECT_GT(r[3], 0);
    EXPECT_LT(r[3], 20);
    EXPECT_LT(r[0], -10);
    EXPECT_GT(r[2], 10);
    EXPECT_LT(r[1], -55) << "a standing rider is taller than 55 pixels";
    // Frame 1 is frame 0 mirrored about the origin.
    const sprite::Picture a = sprite::renderFrame(*s, 0, 0), b = sprite::renderFrame(*s, 1, 0);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    EXPECT_EQ(a.top, b.top);
    EXPECT_NEAR(a.left, -(b.left + b.width), 1);
    int32_t differ = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            differ += a.argb[static_cast<size_t>(y * a.width + x)] != b.argb[static_cast<size_t>(y * a.width + a.width - 1 - x)];
    EXPECT_LT(differ, a.width * a.height / 50) << "mirroring moves pixels only across the origin";
    // Turned half round the rider shows its other side: a different picture.
    EXPECT_NE(s->modules[static_cast<size_t>(s->frames[2].parts[0].module)].pixels, m.pixels);
    EXPECT_NO_THROW(sprite::writeSprite(*s));
}

TEST(FigureArt, StepsValuesEvenlyOverARangeOfFrames)
{
    Issues issues;
    auto s = build("pose ride\nframes 0..2 ride yaw=0:180\nframe 3 ride yaw=90\nanim 0 1 0..3\n", issues);
    ASSERT_TRUE(s) << issues[0].format();
    ASSERT_EQ(s->frames.size(), 4u);
    auto pixels = [&](size_t f) { return s->modules[static_cast<size_t>(s->frames[f].parts[0].module)].pixels; };
    EXPECT_EQ(pixels(1), pixels(3)) << "the middle of 0..180 is 90";
    EXPECT_EQ(s->frames[1].parts[0].module, s->frames[3].parts[0].module) << "equal pictures share a module";
}

TEST(FigureArt, AShadowIsOneColourFlatOnTheSnow)
{
    Issues issues;
    auto s = buildFigureArt("canvas 100 60\norigin 50 30\nview -30 24\nstyle shadow\ntransparent 0\ncolour 1 202838 shadow\n"
                            "pose ride\nframe 0 ride\nframe 1 ride size=0.5\n",
                            "shadow.figure", issues);
    ASSERT_TRUE(s) << issues[0].format();
    ASSERT_EQ(s->palettes[0].size(), 2u);
    const auto big = sprite::measureFrame(*s, s->frames[0]), small = sprite::measureFrame(*s, s->frames[1]);
    EXPECT_LT(big[1], 0);
    EXPECT_GT(big[3], 0);
    EXPECT_LT(big[3] - big[1], 40) << "flat: far less high than the rider";
    EXPECT_LT(small[2] - small[0], (big[2] - big[0]) * 2 / 3);
}

TEST(FigureArt, MistakesAreReportedWithTheirLine)
{
    // Lines count from the first line of the body, after 6 header lines and the colour block.
    const int first = 6 + 22;
    const std::pair<const char*, int> cases[] = {
        { "pose ride crouch=soft\n", first },            // not a number
        { "pose ride bounce=1\n", first },               // no such key
        { "pose ride front=1,2\n", first },              // a hand needs x,y,z or a board point
        { "frame 0 nothing\n", first },                  // no such pose
        { "pose a\nframe 1 a\n", first + 1 },            // frames are numbered from 0
        { "pose a\nframe 0 a\nanim 1 2 0\n", first + 2 }, // animations too
        { "pose a\nframe 0 a\nanim 0 0 0\n", first + 2 }, // no time
        { "pose a\nframe 0 a\nanim 0 2 5\n", first + 2 }, // no frame 5
        { "pose a\nframes 3..1 a\n", first + 1 },        // an empty range
        { "colour 30 FFFFFF\n", 0 },                     // indexes 21..29 have no colour
        { "colour 20 000000\n", first },                 // index 20 already has one
        { "colour 21 FFFFFF boot\n", first },            // a name given twice
    };
    for (const auto& [body, line] : cases) {
        Issues issues;
        EXPECT_FALSE(build(body, issues)) << body;
        ASSERT_FALSE(issues.empty()) << body;
        EXPECT_EQ(issues[0].line, line) << body << issues[0].format();
    }
}
