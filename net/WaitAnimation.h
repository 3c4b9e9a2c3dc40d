#pragma once
// The dotted wait animation shown while an HTTP request runs: five frames of 21 characters,
// one every 300 ms of the injected clock, the first white and the others red, at a point of the
// device screen. The animation's own thread only chooses the frame; the main thread paints it
// over the last frame through the screen overlay, since only the main thread presents.
//
// stop() returns once the thread has ended and the overlay is cleared, so nothing of the
// animation is painted after it. One animation per request; it touches no managed object.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

class WaitAnimation {
public:
    static constexpr int kX = 75;
    static constexpr int kY = 240;
    static constexpr uint32_t kFrameMs = 300;
    static constexpr int kFrameCount = 5;
    // The cell each character takes on the screen, and the square a dot fills in it.
    static constexpr int kCellWidth = 8;
    static constexpr int kCellHeight = 16;
    static constexpr uint16_t kRed = 0xF800;
    static constexpr uint16_t kWhite = 0xFFFF;

    WaitAnimation() = default;
    ~WaitAnimation();
    WaitAnimation(const WaitAnimation&) = delete;
    WaitAnimation& operator=(const WaitAnimation&) = delete;

    // When the system gives no thread, there is no animation; nothing is thrown.
    void start(int x = kX, int y = kY);
    void stop();

    static std::u16string_view frameText(int frame);
    static uint16_t frameColour(int frame) { return frame == 0 ? kWhite : kRed; }
    // Paints the dots of text with their top-left cell at (x, y), clipped to the screen.
    static void paintText(uint16_t* pixels, int pitch, int width, int height, std::u16string_view text, int x, int y,
                          uint16_t colour);

private:
    void run(int x, int y);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    std::thread m_thread;
};
