// The palette building the sprite generators share: median-cut quantisation, pixels mapped to
// indexes with the transparent index kept for what is not drawn, variants that keep every index
// in its place, and a colour moved to another index without changing the picture.

#include "tools/art/PaletteBuild.h"

#include <gtest/gtest.h>

using namespace tools;

TEST(PaletteBuild, MedianCutKeepsDistinctColoursAndMergesNearOnes)
{
    // Few colours: all kept. Two clusters into two: each becomes its rounded mean.
    EXPECT_EQ(palette::quantise({ 0xFF000000, 0xFFFFFFFF }, 4), (std::vector<uint32_t> { 0xFF000000, 0xFFFFFFFF }));
    EXPECT_EQ(palette::quantise({ 0xFF000000, 0xFF020202, 0xFFFE0000, 0xFFFA0000 }, 2), (std::vector<uint32_t> { 0xFF010101, 0xFFFC0000 }));
    EXPECT_TRUE(palette::quantise({}, 4).empty());
}

TEST(PaletteBuild, QuantisingAcrossDrawingsKeepsPartsApartThatDifferInOneDrawing)
{
    // Two parts alike in drawing 0 (red) but not in drawing 1 (green, blue): two groups, and each
    // drawing takes its own means.
    std::map<std::vector<uint32_t>, uint64_t> counts { { { 0xFF0000, 0x00FF00 }, 3 }, { { 0xFF0000, 0x0000FF }, 1 } };
    const auto groups = palette::quantiseAcross(counts, 2);
    ASSERT_EQ(groups.size(), 2u);
    for (const auto& group : groups) {
        ASSERT_EQ(group.keys.size(), 1u);
        EXPECT_EQ(group.mean(0), 0xFF0000u);
        EXPECT_EQ(group.mean(1), (*group.keys[0])[1]);
    }
    // One group: the pixel-weighted mean of each drawing.
    const auto one = palette::quantiseAcross(counts, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].mean(0), 0xFF0000u);
    EXPECT_EQ(one[0].mean(1), 0x00BF40u);
}

TEST(PaletteBuild, PixelsNotDrawnTakeTheTransparentIndexWhereverItIs)
{
    // The transparent colour at index 1 (as a figure may place it), between red and blue.
    const std::vector<uint32_t> colours { 0xFFFF0000, sprite::kTransparent, 0xFF0000FF, 0xFF0000FF };
    auto indexer = palette::PaletteIndexer::forPalette(colours, 1);
    const struct {
        uint32_t argb;
        uint8_t index;
    } cases[] = {
        { 0x00000000, 1 },            // nothing drawn
        { 0x7FFF0000, 1 },            // below half alpha
        { 0x80FF0000, 0 },            // half alpha is drawn
        { 0xFFFF00FF, 0 },            // the transparent key's own colour, drawn: never index 1
        { 0xFF1010F0, 2 },            // nearest blue, the first of two equal entries
        { 0xFFE00010, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(indexer.indexOf(c.argb), c.index) << std::hex << c.argb;
    // The nearest visible entry of a palette skips the transparent one wherever it sits.
    EXPECT_EQ(palette::nearestVisible(colours, 0xFFFF00FF), 0u);
    EXPECT_EQ(palette::nearestVisible(colours, 0xFF0000F0), 2u);
    EXPECT_EQ(palette::nearestVisible({ sprite::kTransparent }, 0xFFFF00FF), 1u);
}

TEST(PaletteBuild, VariantsAndMovedIndexesKeepThePicture)
{
    sprite::Sprite s;
    s.palettes = { { sprite::kTransparent, 0xFF102030, 0xFFF800F8, 0xFFFFFFFF } };
    const uint32_t magenta = palette::offKey(0xFFF800F8);
    EXPECT_NE(magenta & 0xF8FCF8, 0xF800F8u) << "an opaque colour moves off the transparent key";
    EXPECT_EQ(palette::offKey(0xFFF804F8), 0xFFF804F8u);

    // A variant recolours every visible colour and leaves the transparent one at its index.
    s.palettes.push_back(palette::variant(s.palettes[0], [](uint32_t c) { return palette::mix(c, 0xFF000000, 50); }));
    EXPECT_EQ(s.palettes[1], (std::vector<uint32_t> { sprite::kTransparent, 0xFF081018, 0xFF7C007C, 0xFF808080 }));

    // Moving colour 3 to index 1 swaps the two in every palette and in the pixels.
    sprite::Module m;
    m.width = 4;
    m.height = 1;
    m.pixels = { 0, 1, 2, 3 };
    s.modules = { m };
    std::vector<std::vector<uint32_t>> before;
    for (const auto& p : s.palettes) {
        before.emplace_back();
        for (uint8_t i : m.pixels)
            before.back().push_back(p[i]);
    }
    palette::swapIndexes(s, 3, 1);
    EXPECT_EQ(s.modules[0].pixels, (std::vector<uint8_t> { 0, 3, 2, 1 }));
    EXPECT_EQ(s.palettes[0][1], 0xFFFFFFFFu);
    for (size_t v = 0; v < s.palettes.size(); ++v)
        for (size_t x = 0; x < 4; ++x)
            EXPECT_EQ(s.palettes[v][s.modules[0].pixels[x]], before[v][x]) << v << " " << x;
}
