#pragma once
// A thread of the platform: optionally created held before its entry runs, so that its creator
// can register it first (the device's CREATE_SUSPENDED followed by ResumeThread), joinable with
// a time-out on the injected clock, with a stored priority.

#include "wince/WinTypes.h"

#include <functional>
#include <memory>

namespace wince {

// Priorities of the device: 0 is the highest, 7 idle, 3 normal.
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 0;
constexpr int THREAD_PRIORITY_NORMAL = 3;
constexpr int THREAD_PRIORITY_IDLE = 7;

class Thread {
public:
    using Entry = std::function<void()>;

    explicit Thread(Entry entry, bool suspended = false);
    // Joins the thread. A thread that was never resumed ends without running its entry. After a
    // join that timed out, the thread is left to finish on its own instead.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Lets a suspended thread run its entry; does nothing otherwise.
    void resume();
    // Waits for the entry to return. True when it did (the thread is then joined); false when
    // `timeoutMs` of the injected clock passed first.
    bool join(DWORD timeoutMs = INFINITE);
    bool finished() const;

    // The kernel's id of the thread (as GetCurrentThreadId inside it).
    DWORD id() const;

    // Stored only: the host scheduler does not rank threads, but the runtime reads the value
    // back (a Java priority is derived from it).
    int priority() const;
    void setPriority(int priority);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The Thread of the calling thread, or nullptr when it was not made by Thread; nullptr stands
// for "the calling thread" in the two functions below.
Thread* GetCurrentThread();
int GetThreadPriority(Thread* thread);
// FALSE (ERROR_INVALID_PARAMETER) for a priority outside 0..7.
BOOL SetThreadPriority(Thread* thread, int priority);

}
