#pragma once
// Runs the game deterministically on one thread: each step is one pass of the platform's main
// thread (host events, window messages, the frame limit) followed by one pass of the game's
// frame loop, on the calling thread. With a virtual clock in auto-advance mode the loop's own
// sleep is what moves time on, so a run with the same data, save folder and input script
// repeats frame for frame. Tests drive it step by step; the program uses it for scripted
// headless runs (--headless --script), so a scripted run can be replayed from the command line.
//
// Install the driver before the platform starts: cGame::start then makes no thread.

#include <cstdint>
#include <string>
#include <vector>

class GameLoopDriver {
public:
    GameLoopDriver();
    ~GameLoopDriver();
    GameLoopDriver(const GameLoopDriver&) = delete;
    GameLoopDriver& operator=(const GameLoopDriver&) = delete;

    // One step. False once the game's loop has ended and the platform stopped running.
    bool step();
    // Steps until step() is false or `limit` steps were made; returns the steps made.
    int64_t run(int64_t limit);
    // Steps until `done` holds (tested before each step) or `limit` steps were made; true when
    // it holds.
    template<typename Predicate>
    bool runUntil(Predicate done, int64_t limit)
    {
        for (int64_t i = 0; i < limit; ++i) {
            if (done())
                return true;
            if (!step())
                return done();
        }
        return done();
    }

    bool loopEnded() const { return m_ended; }
    int64_t steps() const { return m_steps; }

private:
    bool m_begun = false;
    bool m_ended = false;
    int64_t m_steps = 0;
};

// The game's state changes, in order, while a log is attached.
struct StateTransition {
    int64_t frame;
    int32_t from;
    int32_t to;
    int32_t returnState;
};

class StateLog {
public:
    // Attaches to the state machine; detaches when destroyed.
    StateLog();
    ~StateLog();
    StateLog(const StateLog&) = delete;
    StateLog& operator=(const StateLog&) = delete;

    const std::vector<StateTransition>& transitions() const { return m_transitions; }
    // The states entered, in order.
    std::vector<int32_t> path() const;
    // "frame F: A -> B (return R)" per line.
    std::string text() const;

private:
    std::vector<StateTransition> m_transitions;
};
