#pragma once
// The device's screen memory: deviceWidth x deviceHeight RGB565 pixels that keep their content
// between updates. Any thread paints into it under its lock (that is the hand-over of a
// finished frame); the main thread takes whatever is newer than what it presented last.
//
// The screen has two buffers: the one painters paint into and the one the main thread shows.
// Taking a newer picture exchanges them instead of copying it, so a frame flushed whole reaches
// the main thread without a copy. The buffer painters get back holds an older picture; the next
// paint first copies the shown picture into it, unless that paint writes every pixel anyway.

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
    // Paints with the screen locked; the pitch is in pixels. Counts as a new frame. With
    // `everyPixel` the caller promises that `paint` writes every pixel of the screen, so what the
    // screen held before need not be there when it starts.
    void update(Painter paint, bool everyPixel = false);
    // Copies `height` rows of `width` pixels (clipped to the screen) from `pixels`.
    void present(const uint16_t* pixels, int width, int height, int pitchBytes);

    // Copies the screen into `out` when it changed since `generation`, which is updated.
    bool copyIfNewer(uint64_t& generation, std::vector<uint16_t>& out) const;
    uint64_t generation() const;

    // For the one thread that shows the screen (the main thread): makes the screen's present
    // picture the shown one when it changed since `generation`, which is updated.
    bool takeIfNewer(uint64_t& generation);
    // The picture last taken; empty before the first. Only the thread that takes reads it, and
    // it stays unchanged until that thread takes again.
    const std::vector<uint16_t>& shown() const { return m_shown; }

private:
    // The present picture (under the lock).
    const std::vector<uint16_t>& current() const { return m_stale ? m_shown : m_pixels; }

    int m_width;
    int m_height;
    mutable std::mutex m_mutex;
    // The painters' buffer; while m_stale it holds an older picture and the present one is
    // m_shown (nothing was painted since it was taken).
    std::vector<uint16_t> m_pixels;
    std::vector<uint16_t> m_shown;
    bool m_stale = false;
    uint64_t m_generation = 0;
};

}
