#pragma once
// The hand-over of input and lifecycle events from the main thread to the game thread. The
// canvas's event methods run on the main thread; they only post an event here. The game thread
// takes the events at the start of each frame and applies them in order, so every static the
// input touches is written by the game thread alone.
//
// A frame takes at most one pointer transition (a press or a release): events from a second
// one on wait for the next frame, so a tap whose press and release arrive between two frames is
// seen as a press in one frame and a release in the next. Drags, keys and lifecycle events
// between them are taken in order with it.
//
// The queue holds plain values (no managed references) in a ring of fixed size under a mutex;
// posting never blocks for long and allocates nothing.

#include <cstddef>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

struct InputEvent {
    enum class Kind : uint8_t {
        KeyPressed,
        KeyReleased,
        PointerPressed,
        PointerDragged,
        PointerReleased,
        // startApp's resume steps (time = the moment of the resume).
        Resume,
        // hideNotify's work after it set the paused flag.
        Hide,
        // showNotify's work before it cleared the paused flag (time = the moment of the resume).
        Show,
    };
    Kind kind;
    int32_t a = 0;
    int32_t b = 0;
    int64_t time = 0;

    bool isPointerTransition() const { return kind == Kind::PointerPressed || kind == Kind::PointerReleased; }
};

class InputQueue {
public:
    // Far more than a person can produce between two frames; beyond it events are dropped
    // with a log line rather than growing without bound while the game thread stalls.
    static constexpr size_t kCapacity = 1024;

    // The queue between the platform's main thread and cGame's frame loop.
    static InputQueue& game();

    // Main thread (or any thread). False when the queue was full and the event dropped.
    bool post(const InputEvent& event);
    // Game thread: the events of one frame, oldest first, up to (not including) a second
    // pointer transition.
    void takeForFrame(std::vector<InputEvent>& out);
    void clear();
    size_t size() const;

private:
    mutable std::mutex m_mutex;
    std::array<InputEvent, kCapacity> m_events {};
    size_t m_head = 0;
    size_t m_count = 0;
    bool m_reportedFull = false;
};
