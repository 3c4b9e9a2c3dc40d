#include "RuntimeFixture.h"

#include "runtime/Class.h"
#include "runtime/Interfaces.h"
#include "runtime/ObjectManager.h"
#include "runtime/Statics.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<int> g_releases { 0 };

// A node with one reference field that counts its releases.
class Node final : public Object, public java_lang_Runnable {
public:
    static constexpr int32_t kClassId = 120;
    void release() override
    {
        ++releaseCount;
        ++g_releases;
        Object::release();
    }
    void* castInterface(int32_t id) override
    {
        return id == java_lang_Runnable::kInterfaceId ? static_cast<java_lang_Runnable*>(this) : nullptr;
    }
    void run() override { }
    static void listRefs(tolv::RefList& refs) { refs.add<Node>(&Node::next); }

    Object* next;
    int32_t releaseCount;
    int32_t payload[8];
};

}

TOLV_REGISTER_CLASS(Node, 120);

namespace {

tolv::Static<Object*> s_root;

class Collector : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        g_releases = 0;
    }

    // Runs f on a runtime thread of its own, so no stale copy of a pointer it handled can stay
    // on this thread's stack (the collector scans stacks conservatively).
    template<typename F>
    void onOtherThread(F f)
    {
        std::thread other([&] {
            m_runtime->threads().attachCurrentThread();
            f();
            m_runtime->threads().detachCurrentThread();
        });
        // Joining blocks: it is a safe region, so the other thread can collect meanwhile.
        m_runtime->threads().safeRegion([&] { other.join(); });
    }
};

}

TEST_F(Collector, RootlessCycleIsFreedWithOneReleaseEach)
{
    size_t before = objects().objectCount();
    onOtherThread([] {
        Node* a = tolv::allocObject<Node>();
        Node* b = tolv::allocObject<Node>();
        a->next = b;
        b->next = a;
    });
    objects().gc(GcFlags::Force);
    EXPECT_EQ(g_releases.load(), 2);
    EXPECT_EQ(objects().objectCount(), before);
}

TEST_F(Collector, StaticsAndTheirGraphSurvive)
{
    onOtherThread([] {
        Node* head = tolv::allocObject<Node>();
        s_root = head;
        head->next = tolv::allocObject<Node>();
    });
    objects().gc(GcFlags::Force);
    EXPECT_EQ(g_releases.load(), 0);
    bool intact = false;
    onOtherThread([&] {
        auto* head = static_cast<Node*>(s_root.get());
        intact = head && head->next && objects().isRegistered(head->next);
        s_root = nullptr;
    });
    EXPECT_TRUE(intact);
    objects().gc(GcFlags::Force);
    EXPECT_EQ(g_releases.load(), 2);
}

TEST_F(Collector, UnreachableObjectIsFreed)
{
    onOtherThread([] { tolv::allocObject<Node>(); });
    objects().gc(GcFlags::Force);
    EXPECT_EQ(g_releases.load(), 1);
}

[[gnu::noinline]] static void collectWithRegisterHeldNode(ObjectManager& objects, int& releasedDuring)
{
    // The node is only in a local that the optimiser keeps in a callee-saved register across
    // the call; the collector spills its registers before it scans.
    Node* node = tolv::allocObject<Node>();
    node->payload[0] = 42;
    int before = g_releases.load();
    objects.gc(GcFlags::Force);
    releasedDuring = g_releases.load() - before;
    asm volatile("" : : "r"(node));
    EXPECT_EQ(node->payload[0], 42);
}

TEST_F(Collector, ObjectHeldInARegisterSurvives)
{
    int releasedDuring = -1;
    collectWithRegisterHeldNode(objects(), releasedDuring);
    EXPECT_EQ(releasedDuring, 0);
}

TEST_F(Collector, ObjectHeldOnlyThroughItsInterfaceWordSurvives)
{
    java_lang_Runnable* volatile runnable = tolv::asInterface<java_lang_Runnable>(tolv::allocObject<Node>());
    objects().gc(GcFlags::Force);
    EXPECT_EQ(g_releases.load(), 0);
    EXPECT_TRUE(objects().isRegistered(tolv::objectOf(runnable)));
}

TEST_F(Collector, NewestObjectIsKeptAfterASweepReordersTheList)
{
    // Garbage first, then a rooted object, then the newest object, which nothing references.
    // Its address stays hidden from the conservative scan, and is only looked at on threads
    // that end before the next collection. Freeing the garbage moves other entries of the
    // object list; the newest object must still be the one kept.
    uintptr_t hiddenNewest = 0;
    onOtherThread([&] {
        tolv::allocObject<Node>();
        s_root = tolv::allocObject<Node>();
        hiddenNewest = ~reinterpret_cast<uintptr_t>(tolv::allocObject<Node>());
    });
    auto newestRegistered = [&] {
        bool registered = false;
        onOtherThread([&] { registered = objects().isRegistered(reinterpret_cast<Object*>(~hiddenNewest)); });
        return registered;
    };
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        objects().gc(ObjectManager::kFlagForce | ObjectManager::kFlagMarkNewest);
        EXPECT_TRUE(newestRegistered());
    }
    EXPECT_TRUE(objects().listIsConsistent());
    // A collection without the flag keeps no object for being the newest.
    s_root = nullptr;
    objects().gc(ObjectManager::kFlagForce);
    EXPECT_FALSE(newestRegistered());
}

TEST_F(Collector, ThrottleOnTheVirtualClock)
{
    m_clock.advance(5000);
    objects().gc(GcFlags::Throttled);
    uint32_t after = objects().collections();
    m_clock.advance(500);
    objects().gc(GcFlags::Throttled);
    EXPECT_EQ(objects().collections(), after) << "500 ms later: skipped";
    objects().gc(GcFlags::Force);
    objects().gc(GcFlags::Force);
    EXPECT_EQ(objects().collections(), after + 2) << "forced collections always run";
    m_clock.advance(2000);
    objects().gc(GcFlags::Throttled);
    EXPECT_EQ(objects().collections(), after + 3);
}

TEST_F(Collector, FinalSweepFreesEverythingIncludingPooledStrings)
{
    s_root = tolv::allocObject<Node>();
    ASSERT_NE(StaticClass::stringConstant(5), nullptr);
    objects().gc(GcFlags::Final);
    EXPECT_EQ(objects().objectCount(), 0u);
    EXPECT_EQ(g_releases.load(), 1);
    // The world stays stopped after the final sweep; close the runtime here.
    m_runtime->close();
    m_runtime = nullptr;
}

TEST_F(Collector, PooledStringsSurviveOrdinaryCollections)
{
    String* five = StaticClass::stringConstant(5);
    EXPECT_EQ(five, StaticClass::stringConstant(5));
    EXPECT_EQ(five->collectable, 0);
    objects().gc(GcFlags::Force);
    EXPECT_EQ(StaticClass::stringConstant(5)->toUtf8(), "c5");
}

class LargeHeapCollector : public Collector {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 8 << 20;
        c.movableHeapSize = 8 << 20;
        return c;
    }
};

TEST_F(LargeHeapCollector, DeepChainOfNestedArraysIsMarked)
{
    tolv::TortureSuspended fast;
    ObjectArray* head = ObjectArray::create(1);
    s_root = head;
    ObjectArray* current = head;
    for (int i = 0; i < 100000; ++i) {
        ObjectArray* inner = ObjectArray::create(1);
        ASSERT_NE(inner, nullptr);
        current->set(0, inner);
        current = inner;
    }
    current = nullptr;
    head = nullptr;
    size_t count = objects().objectCount();
    objects().gc(GcFlags::Force);
    EXPECT_EQ(objects().objectCount(), count) << "the whole chain is reachable";
    s_root = nullptr;
}

class SmallHeapCollector : public Collector {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 256 * 1024;
        c.movableHeapSize = 64 * 1024;
        return c;
    }
};

TEST_F(SmallHeapCollector, FragmentedMovableHeapIsCompactedForALargeBody)
{
    // The torture mode would compact before the heap ever fragments.
    tolv::TortureSuspended fragmentFirst;
    ObjectArray* keep = ObjectArray::create(400);
    s_root = keep;
    // Fill the movable heap with alternating kept and dropped bodies.
    int kept = 0;
    for (int i = 0; i < 800; ++i) {
        IntArray* array = IntArray::create(20);
        if (!array || !array->data || !tolv::Runtime::current()->movableHeap().contains(array->data))
            break;
        for (int k = 0; k < 20; ++k)
            array->set(k, i * 100 + k);
        if (i % 2 == 0)
            keep->set(kept++, array);
    }
    String* text = tolv::newString(u"a text that is long enough to need a body of its own");
    s_root = keep;
    objects().gc(GcFlags::Force);
    MemoryManager& movable = tolv::Runtime::current()->movableHeap();
    size_t largest = movable.largestFree();
    size_t request = largest + 400;
    ASSERT_LT(movable.heapUsed() + request + 64, movable.heapSize()) << "the free total would fit";

    ByteArray* big = ByteArray::create(static_cast<int32_t>(request));
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(movable.contains(big->data)) << "the body came from the compacted heap";
    for (int i = 0; i < kept; ++i) {
        auto* array = static_cast<IntArray*>(keep->get(i));
        for (int k = 0; k < 20; ++k)
            ASSERT_EQ(array->get(k), i * 2 * 100 + k);
    }
    EXPECT_EQ(text->toUtf8(), "a text that is long enough to need a body of its own");
    EXPECT_EQ(movable.verify(), "");
    s_root = nullptr;
}
