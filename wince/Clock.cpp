/*
 * Provides the process-wide time source: a real clock on steady_clock with a per-run tick origin,
 * and a virtual clock whose time moves only when advanced, or by itself when auto-advance is on.
 * clock() returns the installed clock or the real one. The virtual clock counts its blocked
 * sleepers and waiters so a driver can see when the program is waiting on time.
 */
#include "wince/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace wince {

namespace {

int64_t monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}

bool Clock::waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                    const std::function<bool()>& ready)
{
    return cv.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

RealClock::RealClock()
    : m_startMonotonicMs(monotonicMs())
{
    // Vary the origin per run but keep it below 2^30 ms, far from the 2^32 wrap.
    uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    seed ^= seed >> 29;
    seed *= 0x9E3779B97F4A7C15ull;
    m_origin = static_cast<uint32_t>((seed >> 20) & ((1u << 30) - 1));
}

uint32_t RealClock::tickMs()
{
    // The difference since construction is truncated to 32 bits and added with unsigned
    // wraparound.
    return m_origin + static_cast<uint32_t>(monotonicMs() - m_startMonotonicMs);
}

int64_t RealClock::wallMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void RealClock::sleepMs(uint32_t ms)
{
    if (ms == 0) {
        // A zero sleep only yields the thread.
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

VirtualClock::VirtualClock(uint32_t startTick, int64_t startWall, bool autoAdvance)
    : m_startTick(startTick)
    , m_startWall(startWall)
    , m_autoAdvance(autoAdvance)
{
}

uint32_t VirtualClock::tickMs()
{
    std::lock_guard lock(m_mutex);
    return m_startTick + static_cast<uint32_t>(m_elapsed);
}

int64_t VirtualClock::wallMs()
{
    std::lock_guard lock(m_mutex);
    return m_startWall + static_cast<int64_t>(m_elapsed);
}

void VirtualClock::sleepMs(uint32_t ms)
{
    std::unique_lock lock(m_mutex);
    if (m_autoAdvance) {
        // With auto-advance a sleep returns at once, moving time forward by its length and waking
        // sleepers.
        m_elapsed += ms;
        m_changed.notify_all();
        return;
    }
    if (ms == 0) {
        lock.unlock();
        std::this_thread::yield();
        return;
    }
    uint64_t until = m_elapsed + ms;
    ++m_sleepers;
    m_changed.notify_all();
    // Returns once advance() reaches the deadline or auto-advance is switched on.
    m_changed.wait(lock, [&] { return m_elapsed >= until || m_autoAdvance; });
    --m_sleepers;
}

bool VirtualClock::waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                           const std::function<bool()>& ready)
{
    uint64_t deadline;
    {
        std::lock_guard own(m_mutex);
        // The deadline is in virtual time: elapsed 1000 ms and ms 50 give 1050, however long the
        // wait takes in real time.
        deadline = m_elapsed + ms;
        ++m_waiters;
    }
    for (;;) {
        bool done = ready();
        {
            std::lock_guard own(m_mutex);
            bool expired = m_elapsed >= deadline;
            // With auto-advance an unmet wait jumps the clock straight to its deadline and times
            // out.
            if (!done && !expired && m_autoAdvance) {
                m_elapsed = deadline;
                m_changed.notify_all();
                expired = true;
            }
            if (done || expired) {
                --m_waiters;
                // Returns whether ready() held, so a wait that ends by deadline reports false.
                return done;
            }
        }
        // The waker notifies `cv`, but an advance of this clock does not: look again shortly.
        cv.wait_for(lock, std::chrono::milliseconds(1));
    }
}

int VirtualClock::waiters()
{
    std::lock_guard lock(m_mutex);
    return m_waiters;
}

void VirtualClock::advance(uint32_t ms)
{
    std::lock_guard lock(m_mutex);
    m_elapsed += ms;
    m_changed.notify_all();
}

void VirtualClock::setAutoAdvance(bool on)
{
    std::lock_guard lock(m_mutex);
    m_autoAdvance = on;
    m_changed.notify_all();
}

int VirtualClock::sleepers()
{
    std::lock_guard lock(m_mutex);
    return m_sleepers;
}

namespace {

RealClock& realClock()
{
    // Never destroyed: an exit() on one thread runs the static destructors while the game's
    // thread may still be asking the time.
    static RealClock* instance = new RealClock;
    return *instance;
}

std::atomic<Clock*> g_clock { nullptr };

}

Clock& clock()
{
    Clock* c = g_clock.load(std::memory_order_acquire);
    // setClock(nullptr) returns every caller to the real clock.
    return c ? *c : realClock();
}

void setClock(Clock* c)
{
    g_clock.store(c, std::memory_order_release);
}

}
