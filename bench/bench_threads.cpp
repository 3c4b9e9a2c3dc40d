// Monitors and the cooperative stop: the uncontended enter and exit that every synchronized
// library call pays, and stopping and resuming a full thread table.

#include "runtime/Arrays.h"
#include "runtime/Monitor.h"
#include "runtime/Runtime.h"
#include "runtime/ThreadTable.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One runtime for the benchmark's thread, created on first use.
tolv::Runtime& runtime()
{
    static tolv::Runtime* instance = [] {
        tolv::RuntimeConfig config;
        config.objectsHeapSize = 1 << 20;
        config.movableHeapSize = 1 << 20;
        config.torture = false;
        return tolv::Runtime::create(config);
    }();
    return *instance;
}

void monitorEnterExitUncontended(benchmark::State& state)
{
    runtime();
    Object* object = ObjectArray::create(1);
    for (auto _ : state) {
        tolv::monitorEnter(object);
        tolv::monitorExit(object);
    }
}
BENCHMARK(monitorEnterExitUncontended);

void monitorEnterExitNested(benchmark::State& state)
{
    runtime();
    Object* object = ObjectArray::create(1);
    tolv::monitorEnter(object);
    for (auto _ : state) {
        tolv::monitorEnter(object);
        tolv::monitorExit(object);
    }
    tolv::monitorExit(object);
}
BENCHMARK(monitorEnterExitNested);

// The other seven entries of the table: threads that are either parked in a blocking call the
// whole time, or running a loop that reaches a safe point on every pass (as allocation does).
class OtherThreads {
public:
    OtherThreads(bool running, int count)
        : m_running(running)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { body(); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ready == static_cast<int>(m_threads.size()); });
    }

    ~OtherThreads()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_stopFlag = true;
        runtime().threads().safeRegion([&] {
            for (auto& thread : m_threads)
                thread.join();
        });
    }

private:
    void body()
    {
        tolv::ThreadTable& threads = runtime().threads();
        threads.attachCurrentThread();
        {
            std::lock_guard lock(m_mutex);
            ++m_ready;
        }
        m_changed.notify_all();
        if (m_running) {
            while (!m_stopFlag.load(std::memory_order_relaxed))
                threads.pollSafepoint();
        } else {
            threads.safeRegion([&] {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop; });
            });
        }
        threads.detachCurrentThread();
    }

    bool m_running;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ready = 0;
    bool m_stop = false;
    std::atomic<bool> m_stopFlag { false };
};

void stopAndResumeEightThreads(benchmark::State& state)
{
    tolv::ThreadTable& threads = runtime().threads();
    OtherThreads others(state.range(0) != 0, tolv::ThreadTable::kMaxThreads - 1);
    for (auto _ : state) {
        threads.suspendAllThreads();
        threads.resumeAllThreads();
    }
    state.SetLabel(state.range(0) ? "7 others polling" : "7 others parked");
}
BENCHMARK(stopAndResumeEightThreads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}

BENCHMARK_MAIN();
