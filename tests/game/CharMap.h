#pragma once
// The character map of a test font: glyph k (from `first` on) draws chars[k]. Chars are bucketed
// by char mod 4: the first char of a bucket stands in the table, the rest in its extension block.

#include "runtime/Arrays.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace game_test {

inline ShortArray* bucketCharMap(const char16_t* chars, int32_t first, int32_t count)
{
    std::vector<int32_t> map { 4 };
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> buckets;
    for (int32_t k = first; k < count; ++k)
        buckets[chars[k] % 4].push_back({ chars[k], k });
    for (int32_t b = 0; b < 4; ++b) {
        map.push_back(buckets[b].empty() ? -1 : buckets[b][0].first);
        map.push_back(buckets[b].empty() ? 1 : buckets[b][0].second);
    }
    for (int32_t b = 0; b < 4; ++b) {
        if (buckets[b].size() < 2)
            continue;
        map.push_back(b);
        map.push_back(static_cast<int32_t>(buckets[b].size() - 1));
        for (size_t i = 1; i < buckets[b].size(); ++i) {
            map.push_back(buckets[b][i].first);
            map.push_back(buckets[b][i].second);
        }
    }
    ShortArray* shorts = ShortArray::create(static_cast<int32_t>(map.size()));
    for (size_t i = 0; i < map.size(); ++i)
        shorts->set(static_cast<int32_t>(i), static_cast<int16_t>(map[i]));
    return shorts;
}

}
