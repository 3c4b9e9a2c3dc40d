/*
 * Builds and applies palettes for sprite images: median-cut quantisation of one drawing's pixels,
 * a weighted median cut across several drawings of one picture keyed by each pixel's colours in
 * all of them, and nearest-colour mapping of pixels to palette indexes. Each cut sorts stably and
 * breaks ties toward the first candidate, so the same input always gives the same palette.
 * PaletteIndexer caches the index chosen for each colour, and swapIndexes renumbers one colour
 * consistently in every palette and every module's pixels. Colour maths works on packed 0xAARRGGBB
 * values through channelOf.
 */
#include "tools/art/PaletteBuild.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace tools::palette {

namespace {

// Channel c of an RGB value: 0 red, 1 green, 2 blue.
int32_t channelOf(uint32_t rgb, size_t c) { return static_cast<int32_t>((rgb >> (16 - 8 * c)) & 0xFF); }

// The RGB of rounded channel means, from channel sums over `count` pixels.
uint32_t roundedMean(const uint64_t (&sum)[3], uint64_t count)
{
    uint32_t out = 0;
    for (size_t c = 0; c < 3; ++c)
        out |= static_cast<uint32_t>((sum[c] + count / 2) / count) << (16 - 8 * c);
    return out;
}

// The position in colours of the colour nearest rgb (the first of equals); colours not empty.
size_t nearest(const std::vector<uint32_t>& colours, uint32_t rgb)
{
    size_t best = 0;
    for (size_t i = 1; i < colours.size(); ++i)
        if (distance(colours[i], rgb) < distance(colours[best], rgb))
            best = i;
    return best;
}

// A box of colours for the median cut of one drawing (every pixel's colour, repeats kept).
struct Box {
    // Repeats are kept so that the median and the mean weigh each colour by its pixel count.
    std::vector<uint32_t> colours;
    size_t channel = 0;
    int32_t range = 0;

    void measure()
    {
        // Starting at -1 makes the first channel win even when every range is 0; later channels
        // need a strictly larger range, so ties go to red, then green.
        range = -1;
        for (size_t c = 0; c < 3; ++c) {
            int32_t lo = 255, hi = 0;
            for (uint32_t v : colours) {
                lo = std::min(lo, channelOf(v, c));
                hi = std::max(hi, channelOf(v, c));
            }
            if (hi - lo > range) {
                range = hi - lo;
                channel = c;
            }
        }
    }
};

// Channel c of a key across drawings: drawing c / 3, colour channel c % 3.
int32_t keyChannel(const std::vector<uint32_t>& key, size_t c) { return channelOf(key[c / 3], c % 3); }

// The widest channel of a key group, and its range.
std::pair<size_t, int32_t> widest(const KeyGroup& group)
{
    // Only called on groups with at least two keys, so front() exists; each key holds one colour
    // per drawing, three channels each.
    const size_t channels = group.keys.front()->size() * 3;
    std::pair<size_t, int32_t> best { 0, -1 };
    for (size_t c = 0; c < channels; ++c) {
        int32_t lo = 255, hi = 0;
        for (const auto* k : group.keys)
            lo = std::min(lo, keyChannel(*k, c)), hi = std::max(hi, keyChannel(*k, c));
        if (hi - lo > best.second)
            best = { c, hi - lo };
    }
    return best;
}

}

bool parseRgb(std::string_view text, uint32_t& rgb)
{
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return false;
    rgb = static_cast<uint32_t>(std::stoul(std::string(text), nullptr, 16));
    return true;
}

int32_t distance(uint32_t a, uint32_t b)
{
    int32_t d = 0;
    for (size_t c = 0; c < 3; ++c) {
        const int32_t x = channelOf(a, c) - channelOf(b, c);
        d += x * x;
    }
    return d;
}

size_t nearestVisible(const std::vector<uint32_t>& palette, uint32_t rgb)
{
    size_t best = palette.size();
    for (size_t i = 0; i < palette.size(); ++i)
        if (isVisible(palette[i]) && (best == palette.size() || distance(palette[i], rgb) < distance(palette[best], rgb)))
            best = i;
    return best;
}

uint32_t mix(uint32_t colour, uint32_t toward, int32_t percent)
{
    uint32_t out = colour & 0xFF000000u;
    for (size_t c = 0; c < 3; ++c) {
        const int32_t a = channelOf(colour, c), b = channelOf(toward, c);
        // Integer division truncates: 200 toward 100 at 50 percent gives 150, at 33 percent 200 -
        // 33 = 167.
        out |= static_cast<uint32_t>(a + (b - a) * percent / 100) << (16 - 8 * c);
    }
    return out;
}

uint32_t greyOf(uint32_t colour)
{
    // Pure red: 255 * 30 / 100 = 76, giving 0xFF4C4C4C.
    const uint32_t y = static_cast<uint32_t>(channelOf(colour, 0) * 30 + channelOf(colour, 1) * 59 + channelOf(colour, 2) * 11) / 100;
    return 0xFF000000u | y * 0x010101u;
}

// The mask keeps the bits a 16-bit pixel retains; a colour whose red and blue keep all five top
// bits and whose green keeps none would reduce to the key, so the lowest kept green bit is set:
// 0xFF00FF becomes 0xFF04FF.
uint32_t offKey(uint32_t colour) { return (colour & 0xF8FCF8) == 0xF800F8 ? colour | 0x000400 : colour; }

int32_t encodingFor(size_t paletteSize) { return paletteSize <= 16 ? sprite::kPacked4 : sprite::kRunOrLiteral; }

std::vector<uint32_t> quantise(const std::vector<uint32_t>& opaqueColours, int32_t n)
{
    if (opaqueColours.empty() || n < 1)
        return {};
    std::vector<uint32_t> distinct = opaqueColours;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // The returned colours are the originals, not means, and keep their alpha.
    if (static_cast<int32_t>(distinct.size()) <= n)
        return distinct; // every colour fits as it is
    std::vector<Box> boxes;
    boxes.push_back({ opaqueColours });
    boxes.back().measure();
    while (static_cast<int32_t>(boxes.size()) < n) {
        // Split the box with the widest channel (the first of equals).
        auto widestBox = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.range < b.range; });
        // A widest range of 0 means every box holds a single colour, so the result can have fewer
        // than n colours.
        if (widestBox->range <= 0)
            break;
        Box box = std::move(*widestBox);
        boxes.erase(widestBox);
        const size_t channel = box.channel;
        std::stable_sort(box.colours.begin(), box.colours.end(),
                         [channel](uint32_t a, uint32_t b) { return channelOf(a, channel) < channelOf(b, channel); });
        // Cut at the median, moved to where the channel's value changes, so one colour never
        // lands in both halves.
        size_t half = box.colours.size() / 2;
        auto valueAt = [&](size_t i) { return channelOf(box.colours[i], channel); };
        size_t up = half, down = half;
        // up moves forward and down moves back to where the channel's value changes. With values
        // 10, 20, 20, 20, 30, 40 and half 3, up reaches 4 and down 1; up is nearer, so the halves
        // are 10, 20, 20, 20 and 30, 40.
        while (up < box.colours.size() && valueAt(up) == valueAt(up - 1))
            ++up;
        while (down > 1 && valueAt(down) == valueAt(down - 1))
            --down;
        // The upper change wins ties and is also taken when down has run back to 1.
        half = (up < box.colours.size() && up - half <= half - down) || down <= 1 ? up : down;
        // Guards against a cut that would leave one half empty.
        if (half >= box.colours.size() || half == 0)
            half = box.colours.size() / 2;
        Box lower { std::vector<uint32_t>(box.colours.begin(), box.colours.begin() + static_cast<std::ptrdiff_t>(half)) };
        Box upper { std::vector<uint32_t>(box.colours.begin() + static_cast<std::ptrdiff_t>(half), box.colours.end()) };
        lower.measure();
        upper.measure();
        boxes.push_back(std::move(lower));
        boxes.push_back(std::move(upper));
    }
    std::vector<uint32_t> palette;
    for (const Box& box : boxes) {
        uint64_t sum[3] = {};
        for (uint32_t v : box.colours)
            for (size_t c = 0; c < 3; ++c)
                sum[c] += static_cast<uint64_t>(channelOf(v, c));
        palette.push_back(0xFF000000u | roundedMean(sum, box.colours.size()));
    }
    // Two boxes can round to the same mean, so removing repeats can shrink the palette below the
    // box count.
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    return palette;
}

uint32_t KeyGroup::mean(size_t d) const
{
    uint64_t sum[3] = {}, total = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        for (size_t c = 0; c < 3; ++c)
            sum[c] += weights[i] * static_cast<uint64_t>(keyChannel(*keys[i], d * 3 + c));
        total += weights[i];
    }
    return roundedMean(sum, total);
}

std::vector<KeyGroup> quantiseAcross(const std::map<std::vector<uint32_t>, uint64_t>& counts, int32_t n)
{
    std::vector<KeyGroup> groups(1);
    for (const auto& [key, count] : counts) {
        // Groups hold pointers to the map's keys, so counts must outlive the returned groups.
        groups[0].keys.push_back(&key);
        groups[0].weights.push_back(count);
    }
    while (static_cast<int32_t>(groups.size()) < n) {
        size_t pick = 0;
        std::pair<size_t, int32_t> split { 0, 0 };
        // Takes the group with the widest channel, the first of equals; single-key groups cannot
        // be split and are skipped.
        for (size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].keys.size() < 2)
                continue;
            const auto w = widest(groups[g]);
            if (w.second > split.second)
                pick = g, split = w;
        }
        // No group has a channel with any spread left, so further cuts could not separate
        // anything.
        if (split.second <= 0)
            break;
        KeyGroup group = std::move(groups[pick]);
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(pick));
        const size_t c = split.first;
        std::vector<size_t> order(group.keys.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return keyChannel(*group.keys[a], c) < keyChannel(*group.keys[b], c); });
        uint64_t total = 0;
        for (uint64_t w : group.weights)
            total += w;
        // Cut where half the pixels lie below, moved off a run of equal values when it can be.
        size_t cut = 0;
        // Stops once at least half the weight lies below: sorted weights 5, 1, 1, 3 (total 10)
        // stop at cut 1, since 5 * 2 is not below 10.
        for (uint64_t below = 0; cut < order.size() && below * 2 < total; ++cut)
            below += group.weights[order[cut]];
        auto valueAt = [&](size_t i) { return keyChannel(*group.keys[order[i]], c); };
        while (cut < order.size() && cut > 0 && valueAt(cut) == valueAt(cut - 1))
            ++cut;
        // No change of value lay ahead, so the cut is taken back to the last change before the end
        // instead.
        if (cut >= order.size()) {
            cut = order.size() - 1;
            while (cut > 1 && valueAt(cut) == valueAt(cut - 1))
                --cut;
        }
        // Keeps both halves non-empty, so each split leaves two groups with keys.
        cut = std::clamp<size_t>(cut, 1, order.size() - 1);
        KeyGroup lower, upper;
        for (size_t i = 0; i < order.size(); ++i) {
            KeyGroup& to = i < cut ? lower : upper;
            to.keys.push_back(group.keys[order[i]]);
            to.weights.push_back(group.weights[order[i]]);
        }
        groups.push_back(std::move(lower));
        groups.push_back(std::move(upper));
    }
    return groups;
}

PaletteIndexer::PaletteIndexer(std::vector<uint32_t> candidates, std::vector<uint8_t> indexes, uint8_t transparent)
    : m_candidates(std::move(candidates))
    , m_indexes(std::move(indexes))
    , m_transparent(transparent)
{
}

PaletteIndexer PaletteIndexer::forPalette(const std::vector<uint32_t>& palette, uint8_t transparent)
{
    std::vector<uint32_t> candidates;
    std::vector<uint8_t> indexes;
    // Indexes stop at 255 because each is stored as a uint8_t.
    for (size_t i = 0; i < palette.size() && i <= 255; ++i) {
        if (isVisible(palette[i])) {
            candidates.push_back(palette[i]);
            indexes.push_back(static_cast<uint8_t>(i));
        }
    }
    return PaletteIndexer(std::move(candidates), std::move(indexes), transparent);
}

uint8_t PaletteIndexer::indexOf(uint32_t argb)
{
    if (!isDrawn(argb))
        return m_transparent;
    // Each distinct ARGB value is searched once; later lookups reuse the stored index.
    auto [found, fresh] = m_nearest.emplace(argb, 0);
    if (fresh)
        found->second = m_indexes.at(nearest(m_candidates, argb));
    return found->second;
}

void swapIndexes(sprite::Sprite& sprite, int32_t a, int32_t b)
{
    if (a == b)
        return;
    for (auto& palette : sprite.palettes)
        std::swap(palette.at(static_cast<size_t>(a)), palette.at(static_cast<size_t>(b)));
    for (sprite::Module& module : sprite.modules) {
        for (uint8_t& p : module.pixels) {
            // Each pixel changes at most once, so a pixel holding a becomes b and is not turned
            // back.
            if (p == a)
                p = static_cast<uint8_t>(b);
            else if (p == b)
                p = static_cast<uint8_t>(a);
        }
    }
}

}
