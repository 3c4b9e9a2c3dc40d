#include "RuntimeFixture.h"

#include "runtime/Class.h"
#include "runtime/Interfaces.h"
#include "runtime/ObjectManager.h"
#include "runtime/Statics.h"

#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <random>
#include <thread>
#include <vector>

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

// Graph nodes that report their own release by id. A Pair keeps both references in its first
// words; a Wide keeps its reference far into a large object.
std::vector<char> g_released;

class Pair final : public Object {
public:
    static constexpr int32_t kClassId = 122;
    void release() override
    {
        g_released[static_cast<size_t>(id)] = 1;
        Object::release();
    }
    static void listRefs(tolv::RefList& refs) { refs.add<Pair>(&Pair::left, &Pair::bag); }

    Object* left;
    Object* bag;
    int32_t id;
};

class Wide final : public Object {
public:
    static constexpr int32_t kClassId = 123;
    void release() override
    {
        g_released[static_cast<size_t>(id)] = 1;
        Object::release();
    }
    static void listRefs(tolv::RefList& refs) { refs.add<Wide>(&Wide::bag, &Wide::left); }

    int64_t padding[80];
    Object* bag;
    Object* left;
    int32_t id;
};
static_assert(offsetof(Wide, left) > 64 * sizeof(Object*), "Wide's reference lies past the first 64 words");

}

TOLV_REGISTER_CLASS(Node, 120);
TOLV_REGISTER_CLASS(Pair, 122);
TOLV_REGISTER_CLASS(Wide, 123);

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

TEST_F(Collector, LocalRootsKeepTheirObjectsUntilPopped)
{
    // The references live in C++ heap storage, which the stack scan does not read; the objects
    // were made on another thread, so no copy of them is left on this one.
    auto first = std::make_unique<Object*>(nullptr);
    auto second = std::make_unique<Object*>(nullptr);
    onOtherThread([&] {
        *first = tolv::allocObject<Node>();
        *second = tolv::allocObject<Node>();
    });
    Object** const outer[] = { first.get() };
    Object** const inner[] = { nullptr, second.get() };
    objects().pushLocalRoots(outer, 1);
    objects().pushLocalRoots(inner, 2);
    // The checks read the references on the other thread too: a copy left in this thread's
    // stack or registers would keep an object that only its popped level should keep.
    auto registered = [&](Object** slot) {
        bool answer = false;
        onOtherThread([&] { answer = objects().isRegistered(*slot); });
        return answer;
    };
    objects().gc(GcFlags::Force);
    EXPECT_EQ(g_releases.load(), 0);
    EXPECT_TRUE(registered(first.get()));
    EXPECT_TRUE(registered(second.get()));

    objects().popLocalRoots();
    objects().gc(GcFlags::Force);
    EXPECT_EQ(g_releases.load(), 1) << "the inner level's object goes with its level";
    EXPECT_TRUE(registered(first.get()));

    objects().popLocalRoots();
    objects().gc(GcFlags::Force);
    EXPECT_EQ(g_releases.load(), 2);

    LogCapture capture;
    objects().popLocalRoots();
    EXPECT_TRUE(capture.contains("ObjectManager::popLocalRoots(): the local-root stack is empty"));
}

TEST_F(Collector, LocalRootLevelsPastTheLastAreCountedNotKept)
{
    auto box = std::make_unique<Object*>(nullptr);
    onOtherThread([&] { *box = tolv::allocObject<Node>(); });
    Object** const locals[] = { box.get() };
    objects().pushLocalRoots(locals, 1);
    LogCapture capture;
    for (int32_t i = 0; i < tolv::ThreadState::kMaxLocalRootLevels; ++i)
        objects().pushLocalRoots(nullptr, 0);
    EXPECT_TRUE(capture.contains("ObjectManager::pushLocalRoots(): more than 256 levels"));
    objects().gc(GcFlags::Force);
    EXPECT_EQ(g_releases.load(), 0);
    // Every push is undone by one pop, the uncounted ones included, before the first level goes.
    for (int32_t i = 0; i < tolv::ThreadState::kMaxLocalRootLevels; ++i)
        objects().popLocalRoots();
    objects().gc(GcFlags::Force);
    EXPECT_EQ(g_releases.load(), 0) << "the first level is still pushed";
    objects().popLocalRoots();
    objects().gc(GcFlags::Force);
    EXPECT_EQ(g_releases.load(), 1);
    EXPECT_FALSE(capture.contains("the local-root stack is empty"));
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

// Start-up counts as the last collection: the virtual clock starts long past 2000 ms, so only
// the time of start-up can make this first request too early.
TEST_F(Collector, ThrottleCountsFromStartUp)
{
    ASSERT_GE(m_clock.tickMs(), 2 * ObjectManager::kThrottleMs);
    const uint32_t atStart = objects().collections();
    m_clock.advance(ObjectManager::kThrottleMs - 1);
    objects().gc(GcFlags::Throttled);
    EXPECT_EQ(objects().collections(), atStart) << "1999 ms after start-up: skipped";
    m_clock.advance(1);
    objects().gc(GcFlags::Throttled);
    EXPECT_EQ(objects().collections(), atStart + 1) << "2000 ms after start-up: runs";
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

// Marks made outside a collection must not keep garbage alive in the next one, also for an
// object that already survived a collection.
TEST_F(Collector, MarkOutsideACollectionKeepsNothingAlive)
{
    struct Case {
        const char* name;
        void (*markIt)(ObjectManager&, Object*);
    };
    const Case cases[] = {
        { "mark", [](ObjectManager& objects, Object* object) { objects.mark(object); } },
        { "scanStack", [](ObjectManager& objects, Object* object) {
             volatile uintptr_t word = reinterpret_cast<uintptr_t>(object);
             auto from = reinterpret_cast<uintptr_t>(&word);
             objects.scanStack(from, from + sizeof word);
         } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_releases = 0;
        onOtherThread([] { s_root = tolv::allocObject<Node>(); });
        objects().gc(GcFlags::Force);
        ASSERT_EQ(g_releases.load(), 0);
        onOtherThread([&] {
            Object* node = s_root.get();
            s_root = nullptr;
            c.markIt(objects(), node);
            EXPECT_TRUE(node->isMarked());
        });
        objects().gc(GcFlags::Force);
        EXPECT_EQ(g_releases.load(), 1) << "the old, now unreachable node is freed";
    }
}

// An object that no sweep frees (uncollectable, or external to the heaps) is reachable in some
// collections and not in others; whenever it is reachable again it holds a new child, which
// must be traced, whatever mark the holder kept from a collection two or four steps earlier.
TEST_F(Collector, KeptObjectReachableAgainTracesItsNewChild)
{
    struct Case {
        const char* name;
        bool external;
    };
    const Case cases[] = { { "uncollectable", false }, { "external", true } };
    // 1: reachable from the root, with a new child; 0: unreachable, without a child.
    const int pattern[] = { 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_releases = 0;
        std::unique_ptr<unsigned char[]> storage;
        // Hidden from the conservative scan: only the root may keep the holder reachable.
        uintptr_t hiddenHolder = 0;
        onOtherThread([&] {
            Node* holder = nullptr;
            if (c.external) {
                storage = std::make_unique<unsigned char[]>(sizeof(Node));
                holder = new (storage.get()) Node;
                tolv::initHeader(holder, Node::kClassId);
                objects().registerExternal(holder);
            } else {
                holder = tolv::allocObject<Node>();
                holder->collectable = 0;
            }
            hiddenHolder = ~reinterpret_cast<uintptr_t>(holder);
        });
        auto holder = [&] { return reinterpret_cast<Node*>(~hiddenHolder); };
        int children = 0;
        for (size_t step = 0; step < std::size(pattern); ++step) {
            SCOPED_TRACE(step);
            uintptr_t hiddenChild = 0;
            onOtherThread([&] {
                if (pattern[step]) {
                    Node* child = tolv::allocObject<Node>();
                    child->payload[0] = static_cast<int32_t>(step);
                    holder()->next = child;
                    hiddenChild = ~reinterpret_cast<uintptr_t>(child);
                    s_root = holder();
                    ++children;
                } else {
                    holder()->next = nullptr;
                    s_root = nullptr;
                }
            });
            objects().gc(GcFlags::Force);
            // Every child but the one held now has been freed, each exactly once.
            EXPECT_EQ(g_releases.load(), children - pattern[step]);
            if (pattern[step]) {
                auto* child = reinterpret_cast<Node*>(~hiddenChild);
                ASSERT_TRUE(objects().isRegistered(child));
                EXPECT_EQ(child->payload[0], static_cast<int32_t>(step));
            }
            EXPECT_TRUE(c.external || objects().isRegistered(holder()));
        }
        onOtherThread([&] {
            holder()->next = nullptr;
            s_root = nullptr;
            if (c.external)
                objects().unregisterExternal(holder());
            else
                holder()->collectable = 1;
        });
        objects().gc(GcFlags::Force);
        EXPECT_EQ(g_releases.load(), children + (c.external ? 0 : 1));
    }
}

// A graph of Pairs and Wides, linked directly and through ObjectArrays of lengths around the
// marker's prefetch distance, is changed between collections. After each collection exactly
// the nodes reachable from the root are alive: survivors of earlier collections are traced
// again, and garbage is freed.
TEST_F(Collector, SurvivorsMatchReachabilityAcrossChangingGraphs)
{
    tolv::TortureSuspended linksFirst;
    struct Model {
        bool wide;
        int left = -1;
        std::vector<int> bag; // empty: no bag
    };
    std::vector<Model> model;
    // The test's own handles, hidden from the conservative scan: the heap is not scanned.
    std::vector<uintptr_t> hidden;
    g_released.assign(4096, 0);
    std::mt19937 random(46);
    const int bagLengths[] = { 1, 7, 8, 9, 17, 64 };
    constexpr int kRootSlots = 9;

    auto object = [&](int id) { return reinterpret_cast<Object*>(~hidden[static_cast<size_t>(id)]); };
    auto reachable = [&] {
        std::vector<char> seen(model.size(), 0);
        std::vector<int> work;
        auto* root = static_cast<ObjectArray*>(s_root.get());
        for (int slot = 0; slot < kRootSlots; ++slot) {
            if (Object* o = root->get(slot))
                work.push_back(o->classId == Pair::kClassId ? static_cast<Pair*>(o)->id : static_cast<Wide*>(o)->id);
        }
        while (!work.empty()) {
            int id = work.back();
            work.pop_back();
            if (id < 0 || seen[static_cast<size_t>(id)])
                continue;
            seen[static_cast<size_t>(id)] = 1;
            work.push_back(model[static_cast<size_t>(id)].left);
            for (int member : model[static_cast<size_t>(id)].bag)
                work.push_back(member);
        }
        return seen;
    };
    auto setLeft = [&](int id, int target) {
        Object* value = target < 0 ? nullptr : object(target);
        model[static_cast<size_t>(id)].left = target;
        if (model[static_cast<size_t>(id)].wide)
            static_cast<Wide*>(object(id))->left = value;
        else
            static_cast<Pair*>(object(id))->left = value;
    };
    auto setBag = [&](int id, std::vector<int> members) {
        ObjectArray* bag = ObjectArray::create(static_cast<int32_t>(members.size()));
        ASSERT_NE(bag, nullptr);
        for (size_t k = 0; k < members.size(); ++k)
            bag->set(static_cast<int32_t>(k), members[k] < 0 ? nullptr : object(members[k]));
        model[static_cast<size_t>(id)].bag = std::move(members);
        if (model[static_cast<size_t>(id)].wide)
            static_cast<Wide*>(object(id))->bag = bag;
        else
            static_cast<Pair*>(object(id))->bag = bag;
    };
    auto newNode = [&] {
        int id = static_cast<int>(model.size());
        bool wide = random() % 4 == 0;
        Object* o;
        if (wide) {
            auto* w = tolv::allocObject<Wide>();
            w->id = id;
            o = w;
        } else {
            auto* p = tolv::allocObject<Pair>();
            p->id = id;
            o = p;
        }
        model.push_back(Model { wide, -1, {} });
        hidden.push_back(~reinterpret_cast<uintptr_t>(o));
        return id;
    };

    onOtherThread([&] { s_root = ObjectArray::create(kRootSlots); });
    std::vector<int> alive;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        onOtherThread([&] {
            // Targets are nodes alive now or made in this round.
            std::vector<int> targets = alive;
            for (int k = 0; k < 60; ++k)
                targets.push_back(newNode());
            auto pick = [&] { return random() % 5 == 0 ? -1 : targets[random() % targets.size()]; };
            for (int id : targets) {
                if (random() % 3 == 0)
                    setLeft(id, pick());
                if (random() % 4 == 0) {
                    std::vector<int> members(static_cast<size_t>(bagLengths[random() % std::size(bagLengths)]));
                    for (int& member : members)
                        member = pick();
                    setBag(id, std::move(members));
                } else if (random() % 6 == 0) {
                    setBag(id, {});
                }
            }
            auto* root = static_cast<ObjectArray*>(s_root.get());
            for (int slot = 0; slot < kRootSlots; ++slot) {
                if (random() % 2 == 0) {
                    int target = pick();
                    root->set(slot, target < 0 ? nullptr : object(target));
                }
            }
        });
        objects().gc(GcFlags::Force);
        std::vector<char> seen;
        onOtherThread([&] { seen = reachable(); });
        alive.clear();
        int wrong = 0;
        for (size_t id = 0; id < model.size(); ++id) {
            if (seen[id] == !g_released[id])
                continue;
            if (++wrong <= 5)
                ADD_FAILURE() << "node " << id << (seen[id] ? " is reachable but was freed" : " is garbage but lives");
        }
        EXPECT_EQ(wrong, 0);
        for (size_t id = 0; id < model.size(); ++id) {
            if (seen[id] && !g_released[id])
                alive.push_back(static_cast<int>(id));
        }
    }
    EXPECT_GT(alive.size(), 20u) << "the graph keeps a good part of its nodes";
    s_root = nullptr;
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
