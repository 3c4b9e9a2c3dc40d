#pragma once
// Small helpers shared by the tools tests and the game's pack reader tests.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace tools::test {

inline std::vector<uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

inline std::vector<uint8_t> ascii(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A pack's base file assembled by hand: E, S, F[..], offsets[..] (little-endian), then the body.
inline std::vector<uint8_t> rawPack(int entryCount, int fileCount, std::vector<int> first, std::vector<uint32_t> offsets,
                                    std::vector<uint8_t> body = {})
{
    std::vector<uint8_t> out;
    auto u16 = [&out](uint32_t v) {
        for (int k = 0; k < 2; ++k)
            out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    auto u32 = [&out](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    u16(static_cast<uint16_t>(entryCount));
    u16(static_cast<uint16_t>(fileCount));
    for (int f : first)
        u16(static_cast<uint16_t>(f));
    for (uint32_t offset : offsets)
        u32(offset);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// head, then `zeros` bytes 0.
inline std::vector<uint8_t> withZeros(std::vector<uint8_t> head, size_t zeros)
{
    head.resize(head.size() + zeros, 0);
    return head;
}

}
