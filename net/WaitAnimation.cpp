/*
 * Runs the wait animation on its own thread. Each pass of run hands the screen overlay a paint
 * callback for the next frame, then waits kFrameMs on the injected clock or until stop clears
 * m_running. start always stops any earlier thread first, and stop wakes the thread, joins it and
 * clears the overlay, so one instance never has two painting threads.
 */
#include "net/WaitAnimation.h"

#include "wince/Clock.h"
#include "wince/ScreenOverlay.h"

#include <array>
#include <exception>

namespace {

constexpr std::array<std::u16string_view, WaitAnimation::kFrameCount> kFrames {
    u"    . . . . . . .    ",
    u"          .          ",
    u"        . . .        ",
    u"      . . . . .      ",
    u"    . . . . . . .    ",
};

// A full stop: a 2 x 2 square on the baseline of its cell.
constexpr int kDotLeft = 3;
constexpr int kDotTop = 11;
constexpr int kDotSize = 2;

}

WaitAnimation::~WaitAnimation()
{
    stop();
}

std::u16string_view WaitAnimation::frameText(int frame)
{
    // The frame index wraps with %, so frame 7 gives frame 2's text.
    return kFrames[static_cast<size_t>(frame) % kFrames.size()];
}

void WaitAnimation::paintText(uint16_t* pixels, int pitch, int width, int height, std::u16string_view text, int x, int y,
                              uint16_t colour)
{
    for (size_t i = 0; i < text.size(); ++i) {
        // Only '.' is drawn; every other character just moves on by one cell.
        if (text[i] != u'.')
            continue;
        // Example: the dot at index 4 with x 75 starts at column 75 + 4 * 8 + 3 = 110.
        int left = x + static_cast<int>(i) * kCellWidth + kDotLeft;
        int top = y + kDotTop;
        for (int py = top; py < top + kDotSize; ++py) {
            for (int px = left; px < left + kDotSize; ++px) {
                // Pixels off the screen are skipped one by one, so a frame that is partly
                // off-screen still paints the rest.
                if (px >= 0 && px < width && py >= 0 && py < height)
                    pixels[static_cast<size_t>(py) * pitch + px] = colour;
            }
        }
    }
}

void WaitAnimation::start(int x, int y)
{
    stop();
    std::lock_guard lock(m_mutex);
    // Set under the lock before the thread exists, so run never sees the false left by the earlier
    // stop.
    m_running = true;
    try {
        m_thread = std::thread([this, x, y] { run(x, y); });
    } catch (const std::exception&) {
        // No thread (none left, or no memory for one): the request goes on without an
        // animation.
        m_running = false;
    }
}

void WaitAnimation::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
    }
    m_wake.notify_all();
    // The overlay is cleared only when a thread ran, and only after it has ended, so the thread's
    // last set cannot land after the clear.
    if (m_thread.joinable()) {
        m_thread.join();
        wince::screenOverlay().clear();
    }
}

void WaitAnimation::run(int x, int y)
{
    for (uint32_t counter = 0;; ++counter) {
        int frame = static_cast<int>(counter % kFrameCount);
        wince::screenOverlay().set([frame, x, y](uint16_t* pixels, int pitch, int width, int height) {
            paintText(pixels, pitch, width, height, frameText(frame), x, y, frameColour(frame));
        });
        // The lock is let go between frames, so stop() always gets in.
        std::unique_lock lock(m_mutex);
        // The predicate is checked under m_mutex, so a stop issued just before the wait is not
        // missed; a timeout moves on to the next frame.
        if (wince::clock().waitFor(lock, m_wake, kFrameMs, [this] { return !m_running; }))
            return;
    }
}
