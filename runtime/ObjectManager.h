#pragma once
// The collector: the list of every registered object, and a stop-the-world mark-and-sweep that
// marks from the statics, the string-constant pool, the application roots, every runtime
// thread's pending exception and, conservatively, every runtime thread's stack.

#include "runtime/Class.h"
#include "runtime/Object.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

class BoolArray;
class ByteArray;
class CharArray;
class DoubleArray;
class FloatArray;
class IntArray;
class Long64Array;
class MemoryManager;
class ObjectArray;
class ShortArray;

namespace tolv {
class Runtime;
class ThreadTable;
}

// Where newObject takes a block from.
enum class HeapKind : int32_t {
    Objects = 0, // registered objects, collected by the sweep
    Movable = 1, // array and text bodies, which compaction may move
};

// What a collection does; combined with |.
enum class GcFlags : int32_t {
    Throttled = 0,  // skipped within kThrottleMs of the last collection
    Force = 1,      // runs whatever the time
    Final = 2,      // frees every object and leaves the world stopped
    MarkNewest = 8, // also keeps the object registered last
};

constexpr GcFlags operator|(GcFlags a, GcFlags b)
{
    return static_cast<GcFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

constexpr bool hasFlag(GcFlags flags, GcFlags flag)
{
    return (static_cast<int32_t>(flags) & static_cast<int32_t>(flag)) != 0;
}

class ObjectManager {
public:
    static constexpr uint32_t kThrottleMs = 2000;
    static constexpr GcFlags kFlagFinal = GcFlags::Final;
    static constexpr GcFlags kFlagForce = GcFlags::Force;
    static constexpr GcFlags kFlagMarkNewest = GcFlags::MarkNewest;
    // A compaction request that asks for all the free space as one block.
    static constexpr size_t kCompactFully = 0;

    explicit ObjectManager(tolv::Runtime& runtime);
    ~ObjectManager();
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    // The collector of the current runtime.
    static ObjectManager& instance();

    // Objects: a zeroed, registered block of the objects heap (null when exhausted).
    // Movable: a zeroed block of the movable heap, or of the C library when that is exhausted.
    void* newObject(size_t size, HeapKind kind = HeapKind::Objects);
    void registerObject(Object* object);

    // The array allocators: an array object taken from the objects heap, cleared and
    // registered, then constructed (header, length, zeroed body owned by its `data` field); null
    // when the objects heap is exhausted. A negative length is logged and gives an array without
    // a body. The element class of a reference array is not recorded.
    static ObjectArray* newObjectArray(int32_t elementClass, int32_t length);
    static BoolArray* newBooleanArray(int32_t length);
    static ByteArray* newByteArray(int32_t length);
    static CharArray* newCharArray(int32_t length);
    static ShortArray* newShortArray(int32_t length);
    static IntArray* newIntArray(int32_t length);
    static Long64Array* newLongArray(int32_t length);
    static FloatArray* newFloatArray(int32_t length);
    static DoubleArray* newDoubleArray(int32_t length);
    // Objects that live outside the heaps but hold references (the main Thread object): their
    // marks are cleared with the others' and they are traced when reached.
    void registerExternal(Object* object);
    void unregisterExternal(Object* object);

    // The calling thread's local-root stack: `locals` holds the addresses of `count` reference
    // variables (null entries are skipped) whose objects every collection keeps until the
    // matching pop. For references that live where the stack scan cannot see them, such as a
    // C++ container's storage. At most 256 levels are kept; deeper pushes are logged and only
    // counted. A pop without a push is logged and ignored.
    void pushLocalRoots(Object** const* locals, int32_t count);
    void popLocalRoots();

    // One collection.
    void gc(GcFlags flags);
    // A collection after a failed allocation; the movable heap is compacted for `needed` bytes
    // while the world is still stopped.
    void collectAfterFailure(MemoryManager& heap, size_t needed);

    // The torture mode's collection before every allocation: collect, then compact the
    // movable heap as far as it goes, so bodies move as often as possible.
    void collectForTorture();

    // Marks object and everything reachable from it. Called outside a collection (tests,
    // tools), it marks with the last collection's value, which the next collection ignores.
    void mark(Object* object);
    // Marks every registered object that a word of [from, to) points at (start or interior).
    void scanStack(uintptr_t from, uintptr_t to);

    size_t objectCount();
    // Visits every registered object under the list lock (diagnostics).
    void forEachObjectLocked(const std::function<void(Object*)>& visit);
    bool isRegistered(Object* object);
    uint32_t collections() const { return m_collections; }

    // Heap integrity for tests: every listed object lies in a used block of the objects heap.
    bool listIsConsistent();

    // Memory diagnostics (nothing in the game calls them), defined in Diagnostics.cpp. They walk
    // both heaps block by block. Every used block of the objects heap is a registered object (the
    // collector's allocation is the only one that heap serves), so the walk sees exactly the
    // listed objects, in address order. The walk takes no lock: call these while no other
    // runtime thread runs managed code.
    //
    // The sum over all objects of the object header plus its body's contents: a String's
    // characters (not bytes), a StringBuffer's count, and for arrays of class ids 4 to 10 the
    // element bytes.
    int64_t memorySize();
    // Logs "Memory allocation:", one "\t%s: %d (%d)" line (class name, bytes, objects) per class
    // that has objects, counting each object's block in the objects heap plus the body amount of
    // memorySize, then "\tStaticClass: %d" with the size of all registered statics and
    // "\tTOTAL: %d (%d)".
    void logMemorySummary();
    // Writes "memdump.dat" into folder (the save folder, never the program's own): the header
    // 1, 0, 0, 0, the class names, a record per object and the free blocks of both heaps. Counts
    // are big-endian, records little-endian 32-bit words. The layout keeps its 32-bit address
    // words, so an address is written as its low 32 bits: inside one heap's arena those keep
    // every difference between addresses. A body outside the movable heap has its address and
    // the block length -1. Block lengths are whole blocks, this host's block headers included.
    // Returns false, after logging, when the file could not be written.
    bool dumpMemory(const std::filesystem::path& folder);

private:
    template<typename T>
    static T* newArray(int32_t length);

    [[gnu::noinline]] void collect(GcFlags flags, MemoryManager* compactHeap, size_t needed);
    void collectStopped(GcFlags flags, MemoryManager* compactHeap, size_t needed);
    void startMarking();
    void markRoots();
    void scanThreadStacks(uintptr_t ownStackPointer);
    void sweep();
    void freeObject(Object* object);
    Object* objectAt(uintptr_t word) const;

    // What the marker needs of a class, gathered into one small table per collection so the
    // inner loop reads no Class record. Most classes keep every reference in their first 64
    // words: `slots` has bit k set when word k holds one. A class with a reference further in
    // is traced from its offsets list instead (slots 0, count not).
    struct TraceEntry {
        uint64_t slots = 0;
        const uint32_t* offsets = nullptr;
        uint32_t count = 0;
    };
    void prepareTrace();
    void markFrom(Object* object);
    void scanStackFrom(uintptr_t from, uintptr_t to);
    // Whether a marked object still has to be traced: an ObjectArray, or a class with
    // reference fields. Objects without references are marked but never pushed.
    bool needsTrace(const Object* object) const;
    // Whether every reference field of an object that needsTrace is null (arrays: never).
    bool allReferencesNull(Object* object) const;
    Object** growMarkStack(Object** top);
    bool marked(const Object* object) const { return (object->gcMark & 0x0F) == m_mark; }
    void setMark(Object* object) { object->gcMark = static_cast<uint8_t>((object->gcMark & 0xF0) | m_mark); }

    tolv::Runtime& m_runtime;
    std::vector<Object*> m_objects;
    // The object registered last while it lives: kFlagMarkNewest keeps it, since its maker may
    // not have stored it anywhere yet.
    Object* m_newest = nullptr;
    std::vector<Object*> m_external;
    std::vector<Object*> m_markStack;
    TraceEntry m_trace[Class::kCount];
    // The mark value of the current (or, between collections, the last) collection: 2 and 3
    // alternate. An object counts as marked only when its mark bits hold this value, so a new
    // collection starts with every listed object unmarked without writing a header: survivors
    // hold the previous value, objects registered since hold 1 (allocation's value), and the
    // sweep leaves 0 in the unmarked objects it keeps (the uncollectable ones), whose stale
    // value would otherwise count as marked two collections later.
    uint8_t m_mark = 3;
    // Marks made in the objects heap (listed objects) since the collection started.
    size_t m_listedMarked = 0;
    bool m_collecting = false;
    std::mutex m_listLock;
    std::mutex m_collectorLock;
    uint32_t m_collections = 0;
    bool m_finalDone = false;
};

namespace tolv {

// `new` of a managed class: a registered, zeroed block and the class's allocation initialiser
// (allocInit). The Java constructor body is the caller's next step.
template<typename T>
T* allocObject(int32_t classId = T::kClassId)
{
    void* memory = ObjectManager::instance().newObject(sizeof(T));
    if (!memory)
        return nullptr;
    return allocInit<T>(memory, classId);
}

// Bodies of arrays and texts: zeroed, from the movable heap or else the C library.
void* allocMovable(size_t n);
void freeMovable(void* body);
// Records the field that points at a movable body, so compaction can rewrite it.
void setBodyOwner(void* body, void* ownerField);

}
