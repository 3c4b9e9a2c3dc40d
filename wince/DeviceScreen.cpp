#include "wince/DeviceScreen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace wince {

DeviceScreen::DeviceScreen(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_pixels(static_cast<size_t>(width) * height, 0)
{
}

void DeviceScreen::update(Painter paint)
{
    std::lock_guard lock(m_mutex);
    paint(m_pixels.data(), m_width);
    ++m_generation;
}

void DeviceScreen::present(const uint16_t* pixels, int width, int height, int pitchBytes)
{
    update([&](uint16_t* screen, int pitch) {
        int w = std::clamp(width, 0, m_width);
        int h = std::clamp(height, 0, m_height);
        auto* src = reinterpret_cast<const uint8_t*>(pixels);
        for (int y = 0; y < h; ++y)
            std::memcpy(screen + static_cast<ptrdiff_t>(y) * pitch, src + static_cast<ptrdiff_t>(y) * pitchBytes, sizeof(uint16_t) * w);
    });
}

bool DeviceScreen::copyIfNewer(uint64_t& generation, std::vector<uint16_t>& out) const
{
    std::lock_guard lock(m_mutex);
    if (generation == m_generation)
        return false;
    out = m_pixels;
    generation = m_generation;
    return true;
}

uint64_t DeviceScreen::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

}
