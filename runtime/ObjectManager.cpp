#include "runtime/ObjectManager.h"

#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/MemoryManager.h"
#include "runtime/Monitor.h"
#include "runtime/Runtime.h"
#include "runtime/StaticClass.h"
#include "runtime/ThreadTable.h"
#include "runtime/Throwable.h"
#include "wince/Clock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

ObjectManager::ObjectManager(tolv::Runtime& runtime)
    : m_runtime(runtime)
{
}

ObjectManager::~ObjectManager() = default;

ObjectManager& ObjectManager::instance()
{
    return tolv::Runtime::current()->objects();
}

void* ObjectManager::newObject(size_t size, HeapKind kind)
{
    if (kind == HeapKind::Movable)
        return tolv::allocMovable(size);
    m_runtime.threads().pollSafepoint();
    if (m_runtime.torture())
        collectForTorture();

    void* memory = m_runtime.objectsHeap().alloc(size);
    if (!memory)
        return nullptr;
    std::memset(memory, 0, size);
    registerObject(static_cast<Object*>(memory));
    return memory;
}

void ObjectManager::registerObject(Object* object)
{
    std::lock_guard lock(m_listLock);
    if (m_objects.size() == m_objects.capacity())
        m_objects.reserve(m_objects.empty() ? 512 : m_objects.capacity() * 2);
    m_objects.push_back(object);
    m_newest = object;
}

void ObjectManager::registerExternal(Object* object)
{
    std::lock_guard lock(m_listLock);
    m_external.push_back(object);
}

void ObjectManager::unregisterExternal(Object* object)
{
    std::lock_guard lock(m_listLock);
    std::erase(m_external, object);
}

size_t ObjectManager::objectCount()
{
    std::lock_guard lock(m_listLock);
    return m_objects.size();
}

bool ObjectManager::isRegistered(Object* object)
{
    std::lock_guard lock(m_listLock);
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

bool ObjectManager::listIsConsistent()
{
    std::lock_guard lock(m_listLock);
    MemoryManager& heap = m_runtime.objectsHeap();
    for (Object* object : m_objects) {
        if (heap.findUsedBody(object) != object)
            return false;
    }
    return true;
}

void ObjectManager::pushLocalRoots(Object** const* locals, int32_t count)
{
    tolv::ThreadState& state = tolv::threadState();
    if (state.localRootDepth >= tolv::ThreadState::kMaxLocalRootLevels) {
        tolv::log("ObjectManager::pushLocalRoots(): more than %d levels", tolv::ThreadState::kMaxLocalRootLevels);
        ++state.localRootDepth;
        return;
    }
    // Written before the depth counts it: a collector on another thread reads this level only
    // while this thread is stopped, and then the level is whole.
    state.localRoots[state.localRootDepth] = locals;
    state.localRootCounts[state.localRootDepth] = count > 0 ? count : 0;
    ++state.localRootDepth;
}

void ObjectManager::popLocalRoots()
{
    tolv::ThreadState& state = tolv::threadState();
    if (state.localRootDepth <= 0) {
        tolv::log("ObjectManager::popLocalRoots(): the local-root stack is empty");
        return;
    }
    --state.localRootDepth;
}

void ObjectManager::gc(GcFlags flags)
{
    collect(flags, nullptr, 0);
}

void ObjectManager::collectAfterFailure(MemoryManager& heap, size_t needed)
{
    collect(kFlagForce | kFlagMarkNewest, heap.isMovable() ? &heap : nullptr, needed);
}

void ObjectManager::collectForTorture()
{
    // Per thread: a torture collection allocates nothing, but another thread may be in one.
    thread_local bool inTorture = false;
    if (inTorture)
        return;
    inTorture = true;
    collect(kFlagForce | kFlagMarkNewest, &m_runtime.movableHeap(), kCompactFully);
    inTorture = false;
}

void ObjectManager::collect(GcFlags flags, MemoryManager* compactHeap, size_t needed)
{
    // Keep this thread's own references in callee-saved registers visible to the stack scan.
    __builtin_unwind_init();
    // After the final sweep the world stays stopped and nothing is left to collect.
    if (m_finalDone)
        return;
    tolv::pushMethodName("ObjectManager::gc()");
    auto throttled = [&] {
        return flags == GcFlags::Throttled && wince::clock().tickMs() - m_runtime.lastGcTime() < kThrottleMs;
    };
    if (throttled()) {
        tolv::popMethodName();
        return;
    }
    tolv::ThreadTable& threads = m_runtime.threads();
    // Waiting for another collector counts as parked, so that collector can finish.
    threads.safeRegion([&] { m_collectorLock.lock(); });
    if (throttled()) {
        m_collectorLock.unlock();
        tolv::popMethodName();
        return;
    }
    m_runtime.setLastGcTime(wince::clock().tickMs());
    threads.suspendAllThreads();

    collectStopped(flags, compactHeap, needed);

    m_runtime.setLastGcTime(wince::clock().tickMs());
    ++m_collections;
    // The final sweep leaves the world stopped: nothing may run on the freed objects.
    if (hasFlag(flags, GcFlags::Final))
        m_finalDone = true;
    else
        threads.resumeAllThreads();
    m_collectorLock.unlock();
    tolv::popMethodName();
}

void ObjectManager::collectStopped(GcFlags flags, MemoryManager* compactHeap, size_t needed)
{
    volatile uintptr_t marker = 0;
    m_collecting = true;
    startMarking();
    if (hasFlag(flags, GcFlags::Final)) {
        for (Object* object : m_objects)
            object->collectable = 1;
    } else {
        prepareTrace();
        markRoots();
        scanThreadStacks(reinterpret_cast<uintptr_t>(&marker));
        if (hasFlag(flags, GcFlags::MarkNewest))
            markFrom(m_newest);
    }
    sweep();
    m_collecting = false;
    if (compactHeap && needed == kCompactFully) {
        // Ask for all the free space as one block, so that as many bodies move as can.
        size_t freeBytes = compactHeap->heapSize() - compactHeap->heapUsed();
        compactHeap->compactBetweenFree(freeBytes);
        compactHeap->compactIntoLargest(freeBytes);
    } else if (compactHeap && compactHeap->heapUsed() + needed < compactHeap->heapSize()) {
        compactHeap->compact(needed);
    }
    asm volatile("" : : "r"(&marker) : "memory");
}

void ObjectManager::startMarking()
{
    // Listed objects need no clearing: none holds the new value (see m_mark). External objects
    // are not swept, so their stale marks are cleared here.
    m_mark = m_mark == 2 ? 3 : 2;
    m_listedMarked = 0;
    for (Object* object : m_external)
        object->gcMark &= 0xF0;
}

void ObjectManager::markRoots()
{
    for (Object** slot : StaticClass::referenceStatics())
        markFrom(*slot);
    markFrom(StaticClass::pool());
    for (Object* root : m_runtime.roots())
        markFrom(root);
    m_runtime.threads().forEachEntry([&](tolv::ThreadEntry& entry) {
        markFrom(entry.thread);
        // A thread binding to its entry during the stop writes its state before the flag.
        if (!entry.bound.load(std::memory_order_acquire) || !entry.state)
            return;
        markFrom(entry.state->pending);
        const tolv::ThreadState& state = *entry.state;
        int32_t levels = std::min(state.localRootDepth, tolv::ThreadState::kMaxLocalRootLevels);
        for (int32_t level = 0; level < levels; ++level) {
            Object** const* locals = state.localRoots[level];
            for (int32_t i = 0; locals && i < state.localRootCounts[level]; ++i) {
                if (locals[i])
                    markFrom(*locals[i]);
            }
        }
    });
}

void ObjectManager::scanThreadStacks(uintptr_t ownStackPointer)
{
    tolv::ThreadTable& threads = m_runtime.threads();
    tolv::ThreadEntry* self = threads.current();
    threads.forEachEntry([&](tolv::ThreadEntry& entry) {
        if (!entry.bound.load(std::memory_order_acquire))
            return;
        if (&entry == self)
            scanStack(ownStackPointer, entry.stackTop);
        else
            scanStack(entry.savedSP, entry.stackTop);
    });
}

Object* ObjectManager::objectAt(uintptr_t word) const
{
    return static_cast<Object*>(m_runtime.objectsHeap().findUsedBody(reinterpret_cast<const void*>(word)));
}

void ObjectManager::scanStack(uintptr_t from, uintptr_t to)
{
    if (!m_collecting)
        prepareTrace();
    scanStackFrom(from, to);
}

void ObjectManager::mark(Object* object)
{
    if (!m_collecting)
        prepareTrace();
    markFrom(object);
}

__attribute__((no_sanitize("address", "thread"))) void ObjectManager::scanStackFrom(uintptr_t from, uintptr_t to)
{
    if (from > to)
        std::swap(from, to);
    from = (from + 7) & ~uintptr_t(7);
    MemoryManager& heap = m_runtime.objectsHeap();
    for (uintptr_t address = from; address + sizeof(uintptr_t) <= to; address += sizeof(uintptr_t)) {
        uintptr_t word = *reinterpret_cast<const volatile uintptr_t*>(address);
        if (!heap.contains(reinterpret_cast<const void*>(word)))
            continue;
        Object* object = objectAt(word);
        if (object && !marked(object))
            markFrom(object);
    }
}

void ObjectManager::prepareTrace()
{
    const Class* classes = StaticClass::classById(0);
    for (int32_t id = 0; id < Class::kCount; ++id) {
        TraceEntry entry { 0, classes[id].refOffsets(), static_cast<uint32_t>(classes[id].refCount()) };
        for (uint32_t i = 0; i < entry.count; ++i) {
            uint32_t offset = entry.offsets[i];
            if (offset % sizeof(Object*) || offset / sizeof(Object*) >= 64) {
                entry.slots = 0;
                break;
            }
            entry.slots |= uint64_t(1) << (offset / sizeof(Object*));
        }
        m_trace[id] = entry;
    }
}

inline bool ObjectManager::needsTrace(const Object* object) const
{
    uint16_t id = object->classId;
    return id == ObjectArray::kClassId || (id < Class::kCount && m_trace[id].count != 0);
}

inline bool ObjectManager::allReferencesNull(Object* object) const
{
    // Tracing such an object would do nothing; leaves of a structure (the elements of an array
    // of nodes, a tree's last level) are common, and their fields share the line just read.
    uint16_t id = object->classId;
    if (id == ObjectArray::kClassId)
        return false;
    uint64_t slots = m_trace[id].slots;
    if (!slots)
        return false;
    auto** words = reinterpret_cast<Object**>(object);
    uintptr_t any = 0;
    for (; slots; slots &= slots - 1)
        any |= reinterpret_cast<uintptr_t>(words[__builtin_ctzll(slots)]);
    return any == 0;
}

Object** ObjectManager::growMarkStack(Object** top)
{
    size_t used = static_cast<size_t>(top - m_markStack.data());
    m_markStack.resize(std::max<size_t>(m_markStack.size() * 2, 1024));
    return m_markStack.data() + used;
}

void ObjectManager::markFrom(Object* root)
{
    if (!root || marked(root))
        return;
    // Every object of the objects heap is listed, and no other object is: counting the marks
    // made there tells the sweep how many listed objects are unmarked.
    MemoryManager& heap = m_runtime.objectsHeap();
    const auto arena = reinterpret_cast<uintptr_t>(heap.arena());
    const size_t arenaSize = heap.heapSize();
    size_t listedMarked = 0;
    auto countMark = [&](const Object* object) {
        listedMarked += reinterpret_cast<uintptr_t>(object) - arena < arenaSize ? 1 : 0;
    };
    setMark(root);
    countMark(root);
    if (!needsTrace(root)) {
        m_listedMarked += listedMarked;
        return;
    }

    // Iterative, with a growable stack: nesting depth is bounded only by the heap. Each object
    // is marked when it is first reached and traced once. The first child reached that needs
    // tracing is traced next without going through the stack, so a chain (a list, the spine
    // of a tree) is followed from register to register; the others are pushed.
    if (m_markStack.size() < 1024)
        m_markStack.resize(1024);
    Object** base = m_markStack.data();
    Object** limit = base + m_markStack.size();
    Object** top = base;
    Object* next = nullptr;
    auto reach = [&](Object* child) __attribute__((always_inline)) {
        if (!child || marked(child))
            return;
        setMark(child);
        countMark(child);
        if (!needsTrace(child) || allReferencesNull(child))
            return;
        if (!next) {
            next = child;
            return;
        }
        if (top == limit) {
            top = growMarkStack(top);
            base = m_markStack.data();
            limit = base + m_markStack.size();
        }
        *top++ = child;
    };
    // How many elements ahead of the one being marked an array's elements are prefetched: the
    // header of each element, where its mark is, is the miss.
    constexpr size_t kAhead = 16;
    // The last class traced, in registers: consecutive objects are mostly of one class.
    uint16_t cachedId = ObjectArray::kClassId;
    TraceEntry cached;

    Object* current = root;
    for (;;) {
        uint16_t id = current->classId;
        if (id == ObjectArray::kClassId) {
            auto* array = static_cast<ObjectArray*>(current);
            Object** elements = array->elements();
            size_t count = static_cast<size_t>(array->count());
            for (size_t k = 0; k < kAhead && k < count; ++k)
                __builtin_prefetch(elements[k], 1);
            size_t i = 0;
            for (; i + kAhead < count; ++i) {
                __builtin_prefetch(elements[i + kAhead], 1);
                reach(elements[i]);
            }
            for (; i < count; ++i)
                reach(elements[i]);
        } else {
            // Only arrays and classes with references are ever traced, so id is in the table.
            if (id != cachedId) {
                cachedId = id;
                cached = m_trace[id];
            }
            auto** words = reinterpret_cast<Object**>(current);
            if (cached.slots) {
                for (uint64_t slots = cached.slots; slots; slots &= slots - 1)
                    reach(words[__builtin_ctzll(slots)]);
            } else {
                auto* fields = reinterpret_cast<uint8_t*>(current);
                for (uint32_t i = 0; i < cached.count; ++i)
                    reach(*reinterpret_cast<Object**>(fields + cached.offsets[i]));
            }
        }
        if (next) {
            current = next;
            next = nullptr;
        } else if (top != base) {
            current = *--top;
            // The entry below is traced next unless current reaches a child to follow.
            if (top != base)
                __builtin_prefetch(*(top - 1), 0);
        } else {
            break;
        }
    }
    m_listedMarked += listedMarked;
}

void ObjectManager::forEachObjectLocked(const std::function<void(Object*)>& visit)
{
    std::lock_guard lock(m_listLock);
    for (Object* object : m_objects)
        visit(object);
}

void ObjectManager::sweep()
{
    // The list is walked downwards and every entry's header is read: prefetching the headers a
    // few entries ahead keeps the walk from waiting on each one.
    constexpr size_t kAhead = 16;
    // Once as many unmarked entries have been visited as the marker left unmarked, the rest of
    // the list is marked survivors and the walk stops: new objects are appended, so garbage
    // tends to lie towards the end of the list, and with everything live nothing is read.
    size_t unmarked = m_objects.size() - std::min(m_listedMarked, m_objects.size());
    for (size_t i = m_objects.size(); unmarked != 0 && i-- > 0;) {
        if (i >= kAhead)
            __builtin_prefetch(m_objects[i - kAhead], 0);
        Object* object = m_objects[i];
        // Survivors keep their mark: the next collection marks with the other value.
        if (marked(object))
            continue;
        --unmarked;
        if (!object->collectable) {
            if (object->gcMark & 0x0F)
                object->gcMark &= 0xF0;
            continue;
        }
        // Filling the gap with the last entry reorders the list: which object is the newest is
        // kept in m_newest, not in the order. The entry that moves down was visited already.
        m_objects[i] = m_objects.back();
        m_objects.pop_back();
        if (object == m_newest)
            m_newest = nullptr;
        freeObject(object);
    }
}

void ObjectManager::freeObject(Object* object)
{
    object->release();
    tolv::freeMonitorOf(object);
    if (m_runtime.objectsHeap().free(object))
        return;
    if (m_runtime.movableHeap().free(object))
        return;
    std::free(object);
}

namespace tolv {

void* allocMovable(size_t n)
{
    Runtime* runtime = Runtime::current();
    runtime->threads().pollSafepoint();
    MemoryManager& heap = runtime->movableHeap();
    // A request the arena can never hold fails there at once (with the heap's failure line)
    // and is served by the C library like any other the heap cannot supply.
    if (runtime->torture() && n <= heap.heapSize())
        runtime->objects().collectForTorture();
    void* body = heap.alloc(n);
    if (body) {
        std::memset(body, 0, n);
        return body;
    }
    // Such a body has no owner and never moves; freeMovable finds it in neither arena and
    // gives it back to the C library.
    return std::calloc(1, n ? n : 1);
}

void freeMovable(void* body)
{
    if (!body)
        return;
    Runtime* runtime = Runtime::current();
    if (runtime->movableHeap().free(body))
        return;
    if (runtime->objectsHeap().free(body))
        return;
    std::free(body);
}

void setBodyOwner(void* body, void* ownerField)
{
    if (body)
        Runtime::current()->movableHeap().setOwner(body, ownerField);
}

}
