#pragma once
// The one source of time for the whole program: the tick count, the wall clock and sleeping.
// Production uses RealClock; tests install a VirtualClock and drive time themselves.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace wince {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary origin; wraps at 2^32 like the device's tick count.
    virtual uint32_t tickMs() = 0;
    // Milliseconds since 1970-01-01 UTC.
    virtual int64_t wallMs() = 0;
    virtual void sleepMs(uint32_t ms) = 0;
    // Waits on `cv` (with `lock` held) until `ready` holds or `ms` of this clock's time passed.
    // Returns the last value of `ready`. Used by every timed wait so tests can run them on
    // virtual time.
    virtual bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                         const std::function<bool()>& ready);
};

// Monotonic tick with a per-run origin below 2^31 ms, so the 2^32 wrap is more than 24 days away
// while the tick still differs from run to run (the game seeds its random numbers from it).
class RealClock final : public Clock {
public:
    RealClock();
    uint32_t tickMs() override;
    int64_t wallMs() override;
    void sleepMs(uint32_t ms) override;

private:
    int64_t m_startMonotonicMs;
    uint32_t m_origin;
};

// Time that moves only when told to. In auto-advance mode a sleep moves the clock forward by
// its own length and returns at once (one-threaded tests); otherwise a sleeper blocks until
// another thread has advanced the clock far enough.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint32_t startTick = 1000, int64_t startWall = 1'700'000'000'000, bool autoAdvance = false);
    uint32_t tickMs() override;
    int64_t wallMs() override;
    void sleepMs(uint32_t ms) override;
    // Notices an advance within about a millisecond of real time. In auto-advance mode a wait
    // that is not satisfied at once moves the clock to its deadline, as a sleep would.
    bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                 const std::function<bool()>& ready) override;

    void advance(uint32_t ms);
    void setAutoAdvance(bool on);
    // Number of threads currently blocked in sleepMs.
    int sleepers();
    // Number of threads currently in a timed wait (waitFor) that has fixed its deadline.
    int waiters();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_elapsed = 0;
    uint32_t m_startTick;
    int64_t m_startWall;
    bool m_autoAdvance;
    int m_sleepers = 0;
    int m_waiters = 0;
};

// The installed clock. Never null: a RealClock is installed until something else is.
Clock& clock();
// Installs a clock (nullptr restores the real one). The caller keeps ownership.
void setClock(Clock* clock);

// Installs a clock for the lifetime of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) { setClock(&c); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}
