#pragma once
// A fixed arena of gapless blocks with a best-fit, address-ordered free list. The objects heap
// holds objects, which never move; the movable heap holds the bodies of arrays and texts, each
// with the address of the one field that points at it, so compaction can move bodies and
// rewrite that field.
//
// Block layout (all words 8 bytes): word 0 the length, negative while the block is in use; in a
// used block of the movable heap word 1 is the owner; in a free block words 1 and 2 link the
// previous and next free blocks. Bodies start headerSize bytes in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class MemoryManager {
public:
    static constexpr size_t kMinBlock = 24;
    static constexpr size_t kAlignment = 8;
    static constexpr int kMaxCompactionPasses = 20;

    MemoryManager() = default;
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    bool init(size_t size, bool movable);
    void destroy();

    // A body of at least n bytes, not cleared, or null. When nothing fits, the exhaustion handler
    // runs (a collection, and for the movable heap a compaction) and the search is repeated.
    void* alloc(size_t n);
    // Frees a body of this heap; false when the pointer does not lie in the arena.
    bool free(void* body);
    void setOwner(void* body, void* ownerField);
    void* owner(void* body) const;
    size_t blockSize(const void* body) const;
    bool contains(const void* pointer) const;

    // The body of the used block that contains pointer (start or interior), or null. O(1) in the
    // size of the heap: a few words of the block-start bitmap, then the free-block index.
    void* findUsedBody(const void* pointer) const;

    // Compactions of the movable heap; the caller has stopped every other runtime thread.
    // Each returns whether a free block of at least `needed` bytes (header included) exists.
    bool compactBetweenFree(size_t needed);
    bool compactIntoLargest(size_t needed);
    // The best-fit free block of at least `needed` bytes (header included) other than the
    // blocks that start at except1 and except2: an exact fit first, else the smallest larger one,
    // the lowest address of equals. The block's start, or null.
    void* findBestFitExcept(size_t needed, const void* except1 = nullptr, const void* except2 = nullptr) const;
    // One move of compaction: the used blocks [runStart, runStart + runLength) are copied into
    // the front of the free block that starts at destination, every moved body's owner field is
    // rewritten, the last moved block takes whatever of the destination a split would leave as a
    // sliver, and the old run is freed (merging with its free neighbours). False, with nothing
    // moved, unless runStart starts a run of used blocks exactly runLength long and destination
    // is a free block of at least runLength bytes. On the movable heap the caller has stopped
    // every other runtime thread.
    bool moveBlock(void* runStart, size_t runLength, void* destination);
    // Compacts (both ways) until a block of needed bytes exists; used after a failed allocation
    // and by the collector's torture mode.
    bool compact(size_t needed);
    // The block length a request of n bytes takes.
    size_t blockLengthFor(size_t n) const;

    using ExhaustedHandler = std::function<void(MemoryManager& heap, size_t needed)>;
    void setExhaustedHandler(ExhaustedHandler handler) { m_exhausted = std::move(handler); }

    // Checks every structural invariant; returns an empty string when all hold.
    std::string verify() const;

    // One block as the walks see it: where it starts, its whole length (header included),
    // whether it is in use, and for a used block of the movable heap its owner field.
    struct BlockView {
        const uint8_t* start;
        size_t length;
        bool used;
        void* owner;
    };
    // Every block of the arena in address order; stops early at a block whose length breaks
    // the arena's layout (which verify reports).
    void walkArena(const std::function<void(const BlockView&)>& visit) const;
    // The free list from its head, in list order; stops after as many blocks as are free, so a
    // damaged list cannot loop.
    void walkFreeList(const std::function<void(const BlockView&)>& visit) const;
    // Relinks the free list, and rebuilds the indexes, the block-start bitmap and the counters,
    // from the free blocks found by walking the arena. Returns false (and changes nothing) when
    // the walk finds a block length that breaks the layout.
    bool rebuildFreeList();

    bool isMovable() const { return m_movable; }
    size_t headerSize() const { return m_headerSize; }
    size_t heapSize() const { return m_heapSize; }
    size_t heapUsed() const { return m_heapUsed; }
    size_t peakUsed() const { return m_peakUsed; }
    size_t blockCount() const { return m_blockCount; }
    size_t freeCount() const { return m_freeCount; }
    uint8_t* arena() const { return m_arena; }
    size_t largestFree() const;

private:
    struct FreeBlock {
        int64_t length;
        FreeBlock* prev;
        FreeBlock* next;
    };

    static int64_t& lengthOf(uint8_t* block) { return *reinterpret_cast<int64_t*>(block); }
    static int64_t lengthOf(const uint8_t* block) { return *reinterpret_cast<const int64_t*>(block); }
    static size_t usedLength(const uint8_t* block) { return static_cast<size_t>(-lengthOf(block)); }

    uint8_t* blockOfBody(const void* body) const { return static_cast<uint8_t*>(const_cast<void*>(body)) - m_headerSize; }
    uint8_t* arenaEnd() const { return m_arena + m_heapSize; }

    void* tryAllocLocked(size_t needed);
    FreeBlock* findBestFitExceptLocked(size_t needed, const void* except1 = nullptr, const void* except2 = nullptr) const;
    // Takes `needed` bytes from the front of a free block; returns the used block's length.
    size_t takeFrom(FreeBlock* block, size_t needed);
    void freeBlockLocked(uint8_t* block);

    void linkAfter(FreeBlock* block, FreeBlock* previous);
    void unlink(FreeBlock* block);
    void indexInsert(FreeBlock* block);
    void indexErase(FreeBlock* block);
    void replaceInList(FreeBlock* oldBlock, FreeBlock* newBlock);

    void setStart(const uint8_t* block);
    void clearStart(const uint8_t* block);
    bool isStart(const uint8_t* block) const;

    void moveBlockLocked(uint8_t* runStart, size_t runLength, FreeBlock* destination);
    void logFailure(size_t needed) const;

    uint8_t* m_arena = nullptr;
    FreeBlock* m_freeHead = nullptr;
    FreeBlock* m_freeTail = nullptr;
    size_t m_heapSize = 0;
    size_t m_blockCount = 0;
    size_t m_freeCount = 0;
    size_t m_heapUsed = 0;
    size_t m_peakUsed = 0;
    bool m_movable = false;
    size_t m_headerSize = 8;
    mutable std::mutex m_lock;

    // Free blocks by (length, address): the best fit is the first entry not shorter than asked.
    std::set<std::pair<size_t, uintptr_t>> m_bySize;
    // Free blocks by address: finds the free neighbour below a block being freed.
    std::set<uintptr_t> m_byAddress;
    // One bit per 8 bytes, set where a block starts.
    std::vector<uint64_t> m_starts;

    ExhaustedHandler m_exhausted;
};
