/*
 * Holds one painter and a generation counter under a mutex. Set and clear both bump the counter.
 * Compose copies the frame and paints on the copy while holding the same mutex.
 */
#include "wince/ScreenOverlay.h"

namespace wince {

void ScreenOverlay::set(Painter painter)
{
    std::lock_guard lock(m_mutex);
    m_painter = std::move(painter);
    ++m_generation;
}

void ScreenOverlay::clear()
{
    std::lock_guard lock(m_mutex);
    m_painter = nullptr;
    ++m_generation;
}

bool ScreenOverlay::active() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_painter);
}

uint64_t ScreenOverlay::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

bool ScreenOverlay::compose(const std::vector<uint16_t>& frame, int width, int height, std::vector<uint16_t>& composed) const
{
    // Held while painting, so a clear() waits for a picture in progress and none starts after.
    std::lock_guard lock(m_mutex);
    // A frame whose size differs from width × height is refused, as is an unset painter.
    if (!m_painter || width <= 0 || height <= 0 || frame.size() != static_cast<size_t>(width) * height)
        return false;
    composed = frame;
    // The pitch equals the width because the copy is tightly packed.
    m_painter(composed.data(), width, width, height);
    return true;
}

ScreenOverlay& screenOverlay()
{
    static ScreenOverlay overlay;
    return overlay;
}

}
