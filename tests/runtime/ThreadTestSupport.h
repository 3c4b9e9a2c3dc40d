#pragma once
// Helpers for tests with several runtime threads: a Runnable whose run calls a test's function,
// a gate that runtime threads wait at parked, polling with a time limit, and a watchdog that
// turns a deadlock into a failed test run instead of a hang.

#include "RuntimeFixture.h"

#include "runtime/Class.h"
#include "runtime/Interfaces.h"
#include "runtime/Monitor.h"
#include "runtime/Runtime.h"
#include "runtime/Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace testing_support {

// A Runnable target whose run calls a C++ function owned by the test (which outlives the thread).
// Its class id is one no test program binds to anything else: the game's own MIDlet takes 125,
// and two bindings of one id leave the collector with the wrong reference map for one of them.
class TestTask final : public Object, public java_lang_Runnable {
public:
    static constexpr int32_t kClassId = 127;

    static TestTask* create(std::function<void()>* body)
    {
        TestTask* task = tolv::allocObject<TestTask>();
        if (task)
            task->body = body;
        return task;
    }

    void* castInterface(int32_t id) override
    {
        return id == java_lang_Runnable::kInterfaceId ? static_cast<java_lang_Runnable*>(this) : nullptr;
    }
    void run() override
    {
        if (body)
            (*body)();
    }
    static void listRefs(tolv::RefList& refs) { refs.add<TestTask>(&TestTask::held); }

    std::function<void()>* body;
    Object* held;
};

// A started Thread running `body` (null when the heap is exhausted).
inline java_lang_Thread* startThread(std::function<void()>& body)
{
    TestTask* task = TestTask::create(&body);
    java_lang_Thread* thread = java_lang_Thread::create(task);
    if (thread)
        thread->start();
    return thread;
}

inline tolv::ThreadTable& threads()
{
    return tolv::Runtime::current()->threads();
}

// Waits, parked, for `done` or about `seconds` of real time. The real clock is right here: the
// limit only bounds a test that has already failed.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 10)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        threads().safeRegion([] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
    }
    return true;
}

// A one-shot gate. Runtime threads wait at it inside a safe region, as at any blocking call.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        auto block = [this] {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            --m_waiting;
        };
        if (tolv::Runtime::current() && threads().current())
            threads().safeRegion(block);
        else
            block();
    }
    int waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waiting = 0;
};

// Ends the process with a message when the scope is not left in time: a regression of a
// deadlock shows as a failed run rather than a hung one.
class Watchdog {
public:
    explicit Watchdog(const char* what, int seconds = 60)
        : m_what(what)
        , m_thread([this, seconds] {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; })) {
                std::fprintf(stderr, "Watchdog: %s did not finish in %d s (deadlock?)\n", m_what, seconds);
                std::fflush(stderr);
                std::_Exit(3);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    const char* m_what;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

// A forced collection that then compacts the movable heap until most of its free space is one
// block, so bodies move: the collection that a failed allocation of that size makes.
inline void collectForAllocation(size_t needed)
{
    tolv::Runtime* runtime = tolv::Runtime::current();
    runtime->objects().collectAfterFailure(runtime->movableHeap(), needed);
}

// Compacts while the other runtime threads do not allocate (it reads the heap's use).
inline void collectAndCompactAll()
{
    MemoryManager& movable = tolv::Runtime::current()->movableHeap();
    size_t free = movable.heapSize() - movable.heapUsed();
    collectForAllocation(free > 1024 ? free - 1024 : 0);
}

// Compacts while others allocate: asks for seven eighths of the heap in one block, which moves
// bodies whenever less than an eighth is in use after the sweep and the free space is split.
inline void collectAndCompact()
{
    MemoryManager& movable = tolv::Runtime::current()->movableHeap();
    collectForAllocation(movable.heapSize() - movable.heapSize() / 8);
}

// Joins a started Thread (the runtime's polling join) under a watchdog.
inline void joinThread(java_lang_Thread* thread)
{
    Watchdog watchdog("joining a runtime thread");
    java_lang_Thread::join(thread);
}

}

// Each test file that includes this header registers the same binding.
static const auto s_testTaskBinding = ::tolv::ClassRegistrar::forClass<testing_support::TestTask>({ testing_support::TestTask::kClassId });
