#pragma once
// The character map every font of the font pack shares (entry kCharMapEntry of SpriteSlotNeeds.h,
// a short[]) and what a font needs of it: the one description the game reads it by
// (ASprite::setCharMap) and `bargen --check` checks it by (tools/builder/ArchiveCheck.h).
//
// The layout: short 0 is the bucket count n (at least 1); then n pairs (character, frame), the
// first pair of each bucket; then, to the end of the map, blocks "bucket b, pair count k, k
// pairs". A later block of a bucket replaces the pairs of an earlier one; the first pair stays.
// Character c is looked up in bucket c % n.
//
// A font takes the map only when every frame the map gives it is one of its glyphs: a frame
// within its frames that has a frame module (the first gives the advance). Otherwise the font has
// no map and draws every character as its fallback glyph (frame 1).
//
// Plain code over any array of shorts, with no dependence on the rest of the game, so that the
// tools include it too.

#include <cstdint>
#include <string>
#include <vector>

struct CharMapLayout {
    int32_t buckets = 0;
    // Per bucket: where the pairs of its last block start, and how many (0 for a bucket without
    // a block).
    std::vector<int32_t> blockAt;
    std::vector<int32_t> blockPairs;
    // Why the map does not hold together; empty when it does.
    std::string fault;
};

// The layout of a map of `length` shorts, short i read as at(i).
template<typename At>
CharMapLayout readCharMapLayout(int32_t length, At at)
{
    CharMapLayout layout;
    const int32_t n = length > 0 ? at(0) : 0;
    if (n < 1 || 1 + 2 * static_cast<int64_t>(n) > length) {
        layout.fault = "a map of " + std::to_string(length) + " shorts cannot hold " + std::to_string(n) + " buckets";
        return layout;
    }
    layout.buckets = n;
    layout.blockAt.assign(static_cast<size_t>(n), 0);
    layout.blockPairs.assign(static_cast<size_t>(n), 0);
    for (int32_t where = 1 + 2 * n; where < length;) {
        const int32_t b = at(where);
        const int32_t k = where + 1 < length ? at(where + 1) : -1;
        if (b < 0 || b >= n || k < 0 || where + 2 + 2 * static_cast<int64_t>(k) > length) {
            layout.fault = "the block at short " + std::to_string(where) + " names bucket " + std::to_string(b) + " of "
                + std::to_string(n) + " with " + std::to_string(k) + " pairs, beyond the map's " + std::to_string(length) + " shorts";
            return layout;
        }
        layout.blockAt[static_cast<size_t>(b)] = where + 2;
        layout.blockPairs[static_cast<size_t>(b)] = k;
        where += 2 + 2 * k;
    }
    return layout;
}

// Why a font of `frameCount` frames, whose glyph frames isGlyph(frame) tells, cannot take a map
// that holds together: the first character whose frame is no glyph. Empty when it can.
template<typename At, typename IsGlyph>
std::string charMapGlyphFault(const CharMapLayout& layout, At at, int32_t frameCount, IsGlyph isGlyph)
{
    auto check = [&](int32_t pair) -> std::string {
        const int32_t frame = at(pair + 1);
        if (isGlyph(frame))
            return {};
        return "the map gives character " + std::to_string(at(pair)) + " frame " + std::to_string(frame) + ", which is no glyph of the font's "
            + std::to_string(frameCount) + " frames";
    };
    for (int32_t b = 0; b < layout.buckets; ++b) {
        std::string fault = check(1 + 2 * b);
        for (int32_t i = 0; fault.empty() && i < layout.blockPairs[static_cast<size_t>(b)]; ++i)
            fault = check(layout.blockAt[static_cast<size_t>(b)] + 2 * i);
        if (!fault.empty())
            return fault;
    }
    return {};
}
