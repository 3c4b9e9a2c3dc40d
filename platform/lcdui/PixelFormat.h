#pragma once
// The 16-bit pixel layouts Images store and Graphics reads and writes: RGB565 (with 0xF81F as
// the colour key of keyed images) and ARGB4444, and their conversions to and from 32-bit ARGB.

#include <array>
#include <cstdint>

namespace lcdui {

// Magenta in RGB565: the transparent pixel of keyed images.
constexpr uint16_t kColourKey = 0xF81F;
// The background of a text picture: a 32-bit element of this value is never drawn.
constexpr uint32_t kTextBackground = 0x0000F81F;

// The top 5, 6 and 5 bits of red, green and blue.
constexpr uint16_t toRgb565(uint32_t argb)
{
    return static_cast<uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

// The top four bits of alpha, red, green and blue.
constexpr uint16_t toArgb4444(uint32_t argb)
{
    return static_cast<uint16_t>(((argb >> 16) & 0xF000) | ((argb >> 12) & 0x0F00) | ((argb >> 8) & 0x00F0) | ((argb >> 4) & 0x000F));
}

namespace detail {

template<int Bits>
constexpr std::array<uint8_t, (1 << Bits)> makeExpansion()
{
    std::array<uint8_t, (1 << Bits)> table {};
    constexpr int max = (1 << Bits) - 1;
    for (int n = 0; n <= max; ++n)
        table[n] = static_cast<uint8_t>(255 * n / max);
    return table;
}

inline constexpr auto kExpand5 = makeExpansion<5>();
inline constexpr auto kExpand6 = makeExpansion<6>();

}

// A channel of n bits read back as 8 bits: 4 bits become 17n, 5 and 6 bits floor(255n / max).
constexpr uint32_t expand4(uint32_t n) { return 17 * n; }
constexpr uint32_t expand5(uint32_t n) { return detail::kExpand5[n]; }
constexpr uint32_t expand6(uint32_t n) { return detail::kExpand6[n]; }

// An opaque RGB565 pixel as ARGB.
constexpr uint32_t argbFromRgb565(uint16_t p)
{
    return 0xFF000000u | expand5(p >> 11) << 16 | expand6((p >> 5) & 0x3F) << 8 | expand5(p & 0x1F);
}

constexpr uint32_t argbFromArgb4444(uint16_t p)
{
    return expand4(p >> 12) << 24 | expand4((p >> 8) & 0xF) << 16 | expand4((p >> 4) & 0xF) << 8 | expand4(p & 0xF);
}

}
