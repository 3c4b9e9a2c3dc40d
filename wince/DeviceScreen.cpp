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

void DeviceScreen::update(Painter paint, bool everyPixel)
{
    std::lock_guard lock(m_mutex);
    // The shown buffer is only read meanwhile (by the showing thread, and here).
    if (m_stale && !everyPixel)
        std::copy(m_shown.begin(), m_shown.end(), m_pixels.begin());
    m_stale = false;
    paint(m_pixels.data(), m_width);
    ++m_generation;
}

void DeviceScreen::present(const uint16_t* pixels, int width, int height, int pitchBytes)
{
    const bool everyPixel = pixels && width >= m_width && height >= m_height;
    update([&](uint16_t* screen, int pitch) {
        int w = std::clamp(width, 0, m_width);
        int h = std::clamp(height, 0, m_height);
        auto* src = reinterpret_cast<const uint8_t*>(pixels);
        for (int y = 0; y < h; ++y)
            std::memcpy(screen + static_cast<ptrdiff_t>(y) * pitch, src + static_cast<ptrdiff_t>(y) * pitchBytes, sizeof(uint16_t) * w);
    }, everyPixel);
}

bool DeviceScreen::copyIfNewer(uint64_t& generation, std::vector<uint16_t>& out) const
{
    std::lock_guard lock(m_mutex);
    if (generation == m_generation)
        return false;
    out = current();
    generation = m_generation;
    return true;
}

bool DeviceScreen::takeIfNewer(uint64_t& generation)
{
    std::lock_guard lock(m_mutex);
    if (generation == m_generation)
        return false;
    // A new generation means a paint since the last take, so the painters' buffer holds the
    // present picture. The first take copies it, so that both buffers have the screen's size.
    if (m_shown.size() == m_pixels.size()) {
        m_shown.swap(m_pixels);
        m_stale = true;
    } else {
        m_shown = m_pixels;
    }
    generation = m_generation;
    return true;
}

uint64_t DeviceScreen::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

}
