#pragma once
// The device's screen memory: deviceWidth x deviceHeight RGB565 pixels that keep their content
// between updates. Any thread paints into it under its lock (that is the hand-over of a
// finished frame); the main thread copies out whatever is newer than what it presented last.

#include "wince/FunctionRef.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace wince {

class DeviceScreen {
public:
    DeviceScreen(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    using Painter = FunctionRef<void(uint16_t* pixels, int pitch)>;
    // Paints with the screen locked; the pitch is in pixels. Counts as a new frame.
    void update(Painter paint);
    // Copies `height` rows of `width` pixels (clipped to the screen) from `pixels`.
    void present(const uint16_t* pixels, int width, int height, int pitchBytes);

    // Copies the screen into `out` when it changed since `generation`, which is updated.
    bool copyIfNewer(uint64_t& generation, std::vector<uint16_t>& out) const;
    uint64_t generation() const;

private:
    int m_width;
    int m_height;
    mutable std::mutex m_mutex;
    std::vector<uint16_t> m_pixels;
    uint64_t m_generation = 0;
};

}
