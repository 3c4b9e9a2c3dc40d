#pragma once
// The palette building the sprite generators share: reading RRGGBB colours, telling drawn pixels
// from transparent ones, mapping pixels to the nearest palette index (the transparent index kept
// for what is not drawn), median-cut quantisation, palette variants made by recolouring every
// visible colour of a base palette, and moving a colour to another index in the palettes and the
// modules together.
//
// The colours made by quantising or recolouring go through offKey: the screen draws 16-bit pixels,
// and an opaque colour that lands on the transparent key there would vanish. (Colours a source
// names itself are kept as written.)

#include "tools/formats/SpriteData.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tools::palette {

// Rendered pixels of this alpha and above are drawn; below it they are transparent.
inline constexpr uint32_t kOpaqueFrom = 128;

inline bool isDrawn(uint32_t argb) { return (argb >> 24) >= kOpaqueFrom; }

// A palette entry that shows (the transparent colour has alpha 0).
inline bool isVisible(uint32_t argb) { return (argb >> 24) != 0; }

// Six hex digits as an RGB value (no alpha); false for anything else.
bool parseRgb(std::string_view text, uint32_t& rgb);

// The squared distance of two colours' RGB (alpha ignored).
int32_t distance(uint32_t a, uint32_t b);

// The index of the visible palette entry nearest rgb (the first of equals), wherever the
// transparent colour sits; palette.size() when no entry is visible.
size_t nearestVisible(const std::vector<uint32_t>& palette, uint32_t rgb);

// colour with each RGB channel moved percent of the way toward `toward`'s (alpha kept).
uint32_t mix(uint32_t colour, uint32_t toward, int32_t percent);

// The opaque grey of colour's brightness (30% red, 59% green, 11% blue).
uint32_t greyOf(uint32_t colour);

// colour, moved off the screen's 16-bit transparent key when it would land on it.
uint32_t offKey(uint32_t colour);

// The pixel encoding a palette of this size is written in: 4 bits per pixel up to 16 colours,
// run-length above.
int32_t encodingFor(size_t paletteSize);

// Median-cut quantisation of opaque colours to at most n colours (deterministic; the result
// sorted). Each box is cut at its middle pixel, moved to the nearer change of the cut channel's
// value; a box's colour is the rounded mean of its pixels.
std::vector<uint32_t> quantise(const std::vector<uint32_t>& opaqueColours, int32_t n);

// A colour group of the quantisation across several drawings of one picture: distinct keys (a
// pixel's RGB in every drawing) with their pixel counts.
struct KeyGroup {
    std::vector<const std::vector<uint32_t>*> keys;
    std::vector<uint64_t> weights;

    // The pixel-weighted mean RGB of drawing d.
    uint32_t mean(size_t d) const;
};

// Median cut of keys to at most n groups (deterministic: keys come sorted and ties keep their
// order). Each group is cut where half its pixels lie below, moved past a run of equal values;
// every drawing then takes its own mean colour of a group, so one set of indexes serves them all.
std::vector<KeyGroup> quantiseAcross(const std::map<std::vector<uint32_t>, uint64_t>& counts, int32_t n);

// A variant of base: every visible colour replaced by recolour(colour), the transparent ones kept,
// so every index keeps its place.
template<typename Recolour>
std::vector<uint32_t> variant(const std::vector<uint32_t>& base, Recolour recolour)
{
    std::vector<uint32_t> out = base;
    for (uint32_t& c : out)
        if (isVisible(c))
            c = recolour(c);
    return out;
}

// Pixels to palette indexes: a pixel that is not drawn takes the transparent index, a drawn one
// the index of the nearest of the candidate colours (the first of equals), remembered per colour.
class PaletteIndexer {
public:
    // candidates[i] is drawn as index indexes[i]; both the same length, at least one entry.
    PaletteIndexer(std::vector<uint32_t> candidates, std::vector<uint8_t> indexes, uint8_t transparent);

    // Every visible colour of the palette a candidate at its own index.
    static PaletteIndexer forPalette(const std::vector<uint32_t>& palette, uint8_t transparent);

    uint8_t indexOf(uint32_t argb);

private:
    std::vector<uint32_t> m_candidates;
    std::vector<uint8_t> m_indexes;
    uint8_t m_transparent;
    std::unordered_map<uint32_t, uint8_t> m_nearest;
};

// Swaps palette indexes a and b in every palette and every image module's pixels, so the
// picture stays as it was and the colour at a now sits at b.
void swapIndexes(sprite::Sprite& sprite, int32_t a, int32_t b);

}
