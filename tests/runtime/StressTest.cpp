#include "ThreadTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

using namespace testing_support;

namespace {

// Four runtime threads allocate, synchronise, wait and sleep while the main thread collects and
// compacts every 10 ms. Each thread keeps a ring of arrays and texts reachable from its Thread's
// target and checks their contents against checksums it keeps outside the heap.
class Stress : public RuntimeTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 4 << 20;
        c.movableHeapSize = 4 << 20;
        return c;
    }

    static double seconds()
    {
        const char* value = std::getenv("QM_STRESS_SECONDS");
        double parsed = value ? std::atof(value) : 0;
        return parsed > 0 ? parsed : 5;
    }
};

constexpr int kWorkers = 4;
constexpr int32_t kRing = 48;

struct WorkerResult {
    int64_t iterations = 0;
    int64_t increments = 0;
    int64_t checks = 0;
    int64_t damaged = 0;
    int64_t failedAllocations = 0;
    int64_t moved = 0;
};

// Moves the workers have seen so far: on a loaded machine (two cores, the sanitizers, other work
// beside) the set time may pass before a compaction has moved a body a worker kept between two of
// its checks, so the test runs on until one has, within the watchdog's margin.
std::atomic<int64_t> g_movesSeen { 0 };

uint32_t checksumOf(Object* object)
{
    uint32_t sum = 2166136261u;
    auto mix = [&](uint32_t value) { sum = (sum ^ value) * 16777619u; };
    if (!object)
        return 0;
    if (object->classId == IntArray::kClassId) {
        auto* array = static_cast<IntArray*>(object);
        mix(static_cast<uint32_t>(array->count()));
        for (int32_t i = 0; i < array->count(); ++i)
            mix(static_cast<uint32_t>(array->get(i)));
    } else if (object->classId == String::kClassId) {
        for (char16_t unit : static_cast<String*>(object)->toU16String())
            mix(unit);
    } else {
        mix(0xBAD);
    }
    return sum;
}

// One worker's loop. References live in locals, in the ring (reachable through the target's
// `held` field) and nowhere else; no raw body pointer is kept across an allocation.
void work(int index, std::atomic<bool>& stop, Object* shared, IntArray* counter, WorkerResult& result)
{
    std::mt19937 random(1234u + static_cast<uint32_t>(index));
    auto* task = static_cast<TestTask*>(java_lang_Thread::currentThread()->target);
    ObjectArray* ring = ObjectArray::create(kRing);
    if (!ring) {
        ++result.failedAllocations;
        return;
    }
    task->held = ring;
    std::vector<uint32_t> expected(kRing, 0);
    // Where each slot's body was at the last check: a compaction shows as a change.
    std::vector<std::pair<Object*, const void*>> bodies(kRing, { nullptr, nullptr });

    auto bodyOf = [](Object* object) -> const void* {
        if (object && object->classId == IntArray::kClassId)
            return static_cast<IntArray*>(object)->data;
        if (object && object->classId == String::kClassId)
            return static_cast<String*>(object)->units();
        return nullptr;
    };
    auto verifyAll = [&] {
        ObjectArray* kept = static_cast<ObjectArray*>(task->held);
        for (int32_t k = 0; k < kRing; ++k) {
            ++result.checks;
            Object* element = kept->get(k);
            if (checksumOf(element) != expected[static_cast<size_t>(k)])
                ++result.damaged;
            auto& [object, body] = bodies[static_cast<size_t>(k)];
            if (object == element && body != bodyOf(element)) {
                ++result.moved;
                g_movesSeen.fetch_add(1, std::memory_order_relaxed);
            }
            object = element;
            body = bodyOf(element);
        }
    };

    while (!stop.load(std::memory_order_relaxed)) {
        ++result.iterations;
        int32_t slot = static_cast<int32_t>(random() % kRing);
        Object* fresh;
        if (random() % 3 == 0) {
            std::u16string text;
            size_t length = 1 + random() % 40;
            for (size_t i = 0; i < length; ++i)
                text += static_cast<char16_t>(u'a' + (random() % 26));
            fresh = tolv::newString(std::u16string_view(text));
        } else {
            int32_t length = 1 + static_cast<int32_t>(random() % 96);
            IntArray* array = IntArray::create(length);
            if (array) {
                int32_t seed = static_cast<int32_t>(random());
                for (int32_t i = 0; i < length; ++i)
                    array->set(i, seed + i * index);
            }
            fresh = array;
        }
        if (!fresh) {
            ++result.failedAllocations;
            continue;
        }
        // Lock the new object now and then, so monitors come and go with the objects.
        if (random() % 4 == 0) {
            tolv::Synchronized lock(fresh);
        }
        static_cast<ObjectArray*>(task->held)->set(slot, fresh);
        expected[static_cast<size_t>(slot)] = checksumOf(fresh);

        {
            tolv::Synchronized lock(shared);
            counter->set(0, counter->get(0) + 1);
            ++result.increments;
            switch (random() % 16) {
            case 0:
                Object::wait(shared, 1);
                break;
            case 1:
                Object::notifyAll(shared);
                break;
            default:
                break;
            }
        }
        switch (random() % 32) {
        case 0:
            java_lang_Thread::sleep(1);
            break;
        case 1:
            java_lang_Thread::yield();
            break;
        case 2:
            verifyAll();
            break;
        default:
            break;
        }
    }
    verifyAll();
}

}

TEST_F(Stress, ThreadsAllocateSynchroniseAndSleepWhileTheHeapIsCompacted)
{
    Watchdog watchdog("the stress test", static_cast<int>(seconds()) + 120);
    Object* shared = TestTask::create(nullptr);
    IntArray* counter = IntArray::create(1);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(counter, nullptr);

    std::atomic<bool> stop { false };
    WorkerResult results[kWorkers];
    std::vector<std::function<void()>> bodies;
    for (int i = 0; i < kWorkers; ++i)
        bodies.push_back([&, i] { work(i, stop, shared, counter, results[i]); });
    ObjectArray* workers = ObjectArray::create(kWorkers);
    ASSERT_NE(workers, nullptr);
    for (int i = 0; i < kWorkers; ++i) {
        java_lang_Thread* thread = startThread(bodies[static_cast<size_t>(i)]);
        ASSERT_NE(thread, nullptr);
        workers->set(i, thread);
    }

    uint32_t collectionsBefore = objects().collections();
    int compactions = 0;
    g_movesSeen = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds());
    const auto latest = until + std::chrono::seconds(60);
    auto goOn = [&] {
        const auto now = std::chrono::steady_clock::now();
        return now < until || (g_movesSeen.load(std::memory_order_relaxed) == 0 && now < latest);
    };
    while (goOn()) {
        threads().safeRegion([] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
        collectAndCompact();
        ++compactions;
    }
    stop = true;
    for (int i = 0; i < kWorkers; ++i)
        joinThread(static_cast<java_lang_Thread*>(workers->get(i)));

    int64_t increments = 0;
    int64_t moved = 0;
    for (int i = 0; i < kWorkers; ++i) {
        SCOPED_TRACE(i);
        const WorkerResult& result = results[i];
        EXPECT_GT(result.iterations, 0);
        EXPECT_GT(result.checks, 0);
        EXPECT_EQ(result.damaged, 0);
        EXPECT_EQ(result.failedAllocations, 0);
        increments += result.increments;
        moved += result.moved;
    }
    EXPECT_GT(moved, 0) << "bodies the threads kept were moved by compactions";
    EXPECT_EQ(counter->get(0), increments) << "no increment under the shared monitor was lost";
    EXPECT_GE(objects().collections() - collectionsBefore, static_cast<uint32_t>(compactions));
    EXPECT_EQ(m_runtime->movableHeap().verify(), "");
    EXPECT_EQ(m_runtime->objectsHeap().verify(), "");
    EXPECT_TRUE(objects().listIsConsistent());
}
