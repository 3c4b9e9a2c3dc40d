#pragma once
// The character map every font of the font pack shares (entry kCharMapEntry of SpriteSlotNeeds.h,
// a short[]): the one description the game reads it by (ASprite::setCharMap) and `bargen --check`
// and the text-fit check read it by (tools/builder/ArchiveCheck.h, TextFit.h).
//
// The layout: short 0 is the bucket count n; then n pairs (character, frame), the first pair of
// each bucket; then, to the end of the map, blocks "bucket b, pair count k, k pairs". A later
// block of a bucket replaces the pairs of an earlier one; the first pair stays. Character c is
// looked up in bucket c % n.
//
// Every font takes the whole map, whatever frames it names: a font of fewer glyphs (a digits
// font) looks its characters up in the same map, and a pair that names a frame the font lacks
// only makes that one character draw nothing (drawing and measuring guard each glyph).
//
// Only what cannot be read is left out, and the rest is read:
//   - a bucket count below 1 gives no map (every lookup would divide by it);
//   - the first pairs of buckets that lie past the map's end are not there: those buckets are
//     empty, and no blocks follow;
//   - a block that names a bucket outside 0..n-1 is passed over (there is no bucket to replace);
//   - a block whose pair count is negative ends the blocks (the walk would never move on);
//   - a block that runs past the map's end keeps the whole pairs the map holds.
// `skipped` says what was left out, for the log line and the archive check.
//
// Plain code over any array of shorts, with no dependence on the rest of the game, so that the
// tools include it too.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct CharMapLayout {
    // The bucket count; 0 when there is no map.
    int32_t buckets = 0;
    // Buckets 0..firstPairs-1 have their first pair in the map; the others are empty.
    int32_t firstPairs = 0;
    // Per bucket: where the pairs of its last block start, and how many (0 for a bucket without
    // a block).
    std::vector<int32_t> blockAt;
    std::vector<int32_t> blockPairs;
    // Why there is no map at all; empty when there is one.
    std::string fault;
    // What of the map is not read, and why.
    std::vector<std::string> skipped;
};

// The layout of a map of `length` shorts, short i read as at(i).
template<typename At>
CharMapLayout readCharMapLayout(int32_t length, At at)
{
    CharMapLayout layout;
    const int32_t n = length > 0 ? at(0) : 0;
    if (n < 1) {
        layout.fault = length > 0 ? "a bucket count of " + std::to_string(n) + " leaves no bucket to look a character up in"
                                  : "the map is empty";
        return layout;
    }
    layout.buckets = n;
    layout.firstPairs = std::min(n, (length - 1) / 2);
    layout.blockAt.assign(static_cast<size_t>(n), 0);
    layout.blockPairs.assign(static_cast<size_t>(n), 0);
    if (layout.firstPairs < n)
        layout.skipped.push_back("the map's " + std::to_string(length) + " shorts end before the first pair of bucket "
                                 + std::to_string(layout.firstPairs) + " of " + std::to_string(n)
                                 + ": that bucket and the ones after it are empty");
    for (int64_t where = 1 + 2 * int64_t(n); where < length;) {
        const int32_t w = static_cast<int32_t>(where);
        if (w + 1 >= length) {
            layout.skipped.push_back("the block at short " + std::to_string(w) + " has no pair count");
            break;
        }
        const int32_t b = at(w);
        const int32_t k = at(w + 1);
        if (k < 0) {
            layout.skipped.push_back("the block at short " + std::to_string(w) + " has the pair count " + std::to_string(k)
                                     + ": it and the blocks after it are not read");
            break;
        }
        const int32_t held = std::min(k, (length - w - 2) / 2);
        if (b < 0 || b >= n) {
            layout.skipped.push_back("the block at short " + std::to_string(w) + " names bucket " + std::to_string(b) + " of "
                                     + std::to_string(n) + ": it is passed over");
        } else {
            layout.blockAt[static_cast<size_t>(b)] = w + 2;
            layout.blockPairs[static_cast<size_t>(b)] = held;
            if (held < k)
                layout.skipped.push_back("the block at short " + std::to_string(w) + " names " + std::to_string(k)
                                         + " pairs; the map ends after " + std::to_string(held) + " of them");
        }
        where += 2 + 2 * int64_t(k);
    }
    return layout;
}
