#pragma once
// Something the main thread paints over the last frame while it is set: a thread that may not
// draw itself (the game thread waiting on the network, or a helper of it) sets a painter, and
// the back-end shows the last frame with the painter's picture on top at its next service().
// Clearing the overlay takes effect at once: once clear() returns, no service() paints it.

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace wince {

class ScreenOverlay {
public:
    // Paints on the device screen's pixels (width x height, pitch in pixels), main thread.
    using Painter = std::function<void(uint16_t* pixels, int pitch, int width, int height)>;

    void set(Painter painter);
    void clear();
    bool active() const;
    // Changes with every set and clear.
    uint64_t generation() const;

    // Main thread: `composed` becomes `frame` with the painter's picture on top. Returns whether
    // an overlay was painted.
    bool compose(const std::vector<uint16_t>& frame, int width, int height, std::vector<uint16_t>& composed) const;

private:
    mutable std::mutex m_mutex;
    Painter m_painter;
    uint64_t m_generation = 0;
};

ScreenOverlay& screenOverlay();

}
