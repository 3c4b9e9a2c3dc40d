/*
 * Carves one arena into gapless blocks whose first word holds the length, negative while in use.
 * Every free block is kept in three structures at once: the address-ordered linked list, m_bySize
 * for best-fit search and m_byAddress for finding the free neighbour below. A bitmap with one bit
 * per 8 bytes marks block starts, so free, moveBlock and findUsedBody can validate or resolve
 * arbitrary pointers. alloc reaches takeFrom through the best-fit search, and free reaches
 * freeBlockLocked, which coalesces. The compactions move runs of used blocks with moveBlockLocked
 * and rewrite their owner fields. init must run before alloc; verify and rebuildFreeList check or
 * restore the structures from an arena walk.
 */
#include "runtime/MemoryManager.h"

#include "runtime/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr size_t roundUp(size_t value, size_t alignment)
{
    // Requires a power-of-two alignment: roundUp(13, 8) is 20 & ~7, which is 16.
    return (value + alignment - 1) & ~(alignment - 1);
}

// How far findUsedBody reads the start bitmap before it asks the free-block index. Four words
// below the pointer's own cover at least 2 KB of arena, more than objects take; longer blocks
// are still found, only more slowly.
constexpr size_t kNearStartWords = 4;

// The start of the nearest block at or below bit, reading at most maxWords bitmap words below
// bit's own; null when none was found.
const uint8_t* nearestStart(const std::vector<uint64_t>& starts, const uint8_t* arena, size_t bit, size_t maxWords)
{
    size_t word = bit / 64;
    // The mask keeps bits 0 through bit % 64, so starts above the pointer are ignored: for bit 70
    // that is word 1 under 0x7F.
    uint64_t bits = starts[word] & (~uint64_t(0) >> (63 - bit % 64));
    // Walks down whole words, at most maxWords below bit's own, stopping at word 0. The loop only
    // exits with bits nonzero, which __builtin_clzll requires.
    for (size_t looked = 0; !bits; ++looked) {
        if (word == 0 || looked == maxWords)
            return nullptr;
        bits = starts[--word];
    }
    // The highest set bit is the nearest start: if word 1 holds bits 2 and 5, 63 - clz gives 5,
    // which is start bit 69 at arena offset 552.
    size_t startBit = word * 64 + 63 - static_cast<size_t>(__builtin_clzll(bits));
    return arena + startBit * MemoryManager::kAlignment;
}

// Changes the key of one index entry in place. Reusing the node saves a free and an allocation,
// and when the entry keeps its place among its neighbours (a split block's remainder, a block
// taking over its free neighbour) the hint makes the insertion constant time.
template<typename Set>
void rekey(Set& set, const typename Set::key_type& oldKey, const typename Set::key_type& newKey)
{
    auto it = set.find(oldKey);
    if (it == set.end()) {
        set.insert(newKey);
        return;
    }
    // The hint is the old entry's successor. The insertion is constant time when the new key still
    // sorts just before it; otherwise std::set falls back to an ordinary search.
    auto hint = std::next(it);
    auto node = set.extract(it);
    node.value() = newKey;
    set.insert(hint, std::move(node));
}

}

MemoryManager::~MemoryManager()
{
    destroy();
}

bool MemoryManager::init(size_t size, bool movable)
{
    // Re-initializing frees the previous arena first, so every pointer into it becomes invalid.
    destroy();
    // Rounded down to the 8-byte grid: 1,003 becomes 1,000.
    size &= ~(kAlignment - 1);
    if (size < kMinBlock)
        return false;
    // aligned_alloc wants a size that is a multiple of the alignment, so 1,000 asks for 1,008. The
    // extra bytes lie beyond m_heapSize and are never used.
    m_arena = static_cast<uint8_t*>(std::aligned_alloc(16, roundUp(size, 16)));
    if (!m_arena)
        return false;
    m_heapSize = size;
    m_movable = movable;
    m_headerSize = movable ? 16 : 8;
    // One bit per 8-byte slot, rounded up to whole words: 1,000 bytes give 125 bits in 2 words.
    m_starts.assign((size / kAlignment + 63) / 64, 0);
    m_bySize.clear();

    // The whole arena starts as one free block, entered in the list, both indexes and the bitmap.
    // kMinBlock covers the three FreeBlock words, so any free block has room for its links.
    auto* block = reinterpret_cast<FreeBlock*>(m_arena);
    block->length = static_cast<int64_t>(size);
    block->prev = nullptr;
    block->next = nullptr;
    m_freeHead = m_freeTail = block;
    m_byAddress.clear();
    m_byAddress.insert(reinterpret_cast<uintptr_t>(block));
    indexInsert(block);
    setStart(m_arena);
    m_blockCount = 1;
    m_freeCount = 1;
    m_heapUsed = 0;
    m_peakUsed = 0;
    return true;
}

// init relies on this to clear every structure, so an init that returns false leaves the manager
// empty.
void MemoryManager::destroy()
{
    std::free(m_arena);
    m_arena = nullptr;
    m_freeHead = m_freeTail = nullptr;
    m_heapSize = m_blockCount = m_freeCount = m_heapUsed = m_peakUsed = 0;
    m_bySize.clear();
    m_byAddress.clear();
    m_starts.clear();
}

size_t MemoryManager::blockLengthFor(size_t n) const
{
    // Requests above a quarter of the address space return 0, which alloc treats as a failure, so
    // the rounding and header addition below cannot overflow.
    if (n > (SIZE_MAX >> 2))
        return 0;
    // For example, n = 13 on the movable heap gives 16 + 16 = 32; n = 1 on the objects heap gives
    // 16, which is raised to 24.
    size_t needed = roundUp(n, kAlignment) + m_headerSize;
    return needed < kMinBlock ? kMinBlock : needed;
}

void* MemoryManager::alloc(size_t n)
{
    size_t needed = blockLengthFor(n);
    // Also rejects every request before init, when m_heapSize is 0, without waking the handler.
    if (needed == 0 || needed > m_heapSize) {
        logFailure(needed);
        return nullptr;
    }
    {
        std::lock_guard lock(m_lock);
        if (void* body = tryAllocLocked(needed))
            return body;
    }
    // The handler runs with m_lock released because collection and compaction call members that
    // lock it themselves, and a std::mutex cannot be relocked by its owner.
    if (m_exhausted)
        m_exhausted(*this, needed);
    {
        std::lock_guard lock(m_lock);
        if (void* body = tryAllocLocked(needed))
            return body;
    }
    logFailure(needed);
    return nullptr;
}

void MemoryManager::logFailure(size_t needed) const
{
    tolv::log("totalFragmentSizeNeeded=%d m_heapUsed=%d m_heapSize=%d", static_cast<int>(needed),
        static_cast<int>(m_heapUsed), static_cast<int>(m_heapSize));
}

void* MemoryManager::tryAllocLocked(size_t needed)
{
    FreeBlock* block = findBestFitExceptLocked(needed);
    if (!block)
        return nullptr;
    takeFrom(block, needed);
    auto* start = reinterpret_cast<uint8_t*>(block);
    if (m_movable)
        *reinterpret_cast<void**>(start + 8) = nullptr;
    return start + m_headerSize;
}

MemoryManager::FreeBlock* MemoryManager::findBestFitExceptLocked(size_t needed, const void* except1, const void* except2) const
{
    // The set orders by length, then by address, so lower_bound({needed, 0}) is the shortest
    // fitting block at its lowest address. At most two excepted entries are skipped before a later
    // one is returned.
    for (auto it = m_bySize.lower_bound({ needed, 0 }); it != m_bySize.end(); ++it) {
        auto* block = reinterpret_cast<FreeBlock*>(it->second);
        if (block != except1 && block != except2)
            return block;
    }
    return nullptr;
}

void* MemoryManager::findBestFitExcept(size_t needed, const void* except1, const void* except2) const
{
    std::lock_guard lock(m_lock);
    return findBestFitExceptLocked(needed, except1, except2);
}

size_t MemoryManager::takeFrom(FreeBlock* block, size_t needed)
{
    auto* start = reinterpret_cast<uint8_t*>(block);
    size_t length = static_cast<size_t>(block->length);
    size_t rest = length - needed;
    size_t used;
    // A remainder of at most header + 32 bytes is not split off but given to the caller: on the
    // movable heap a free 80-byte block asked for 40 leaves 40 ≤ 48, so all 80 bytes are used.
    if (rest <= m_headerSize + 32) {
        indexErase(block);
        unlink(block);
        --m_freeCount;
        used = length;
    } else {
        // needed is never below kMinBlock, so the remainder's header lies clear of the block's own
        // length and links, which replaceInList still reads after the remainder's length is
        // written.
        auto* remainder = reinterpret_cast<FreeBlock*>(start + needed);
        remainder->length = static_cast<int64_t>(rest);
        // The remainder sits where the block was in address order, so it inherits the block's list
        // position and index entries instead of being reinserted. The used part's start bit stays
        // set.
        rekey(m_bySize, { length, reinterpret_cast<uintptr_t>(block) }, { rest, reinterpret_cast<uintptr_t>(remainder) });
        replaceInList(block, remainder);
        setStart(start + needed);
        ++m_blockCount;
        used = needed;
    }
    lengthOf(start) = -static_cast<int64_t>(used);
    m_heapUsed += used;
    if (m_heapUsed > m_peakUsed)
        m_peakUsed = m_heapUsed;
    return used;
}

bool MemoryManager::free(void* body)
{
    if (!contains(body))
        return false;
    std::lock_guard lock(m_lock);
    uint8_t* block = blockOfBody(body);
    // block < m_arena catches pointers into the first header bytes, and the bitmap and sign tests
    // reject interior pointers and blocks that are already free. Such pointers are only logged;
    // true still means the pointer lies in this heap.
    if (block < m_arena || !isStart(block) || lengthOf(block) >= 0) {
        tolv::log("MemoryManager::free: %p is not the body of a used block", body);
        return true;
    }
    freeBlockLocked(block);
    return true;
}

void MemoryManager::freeBlockLocked(uint8_t* start)
{
    size_t length = usedLength(start);
    auto* block = reinterpret_cast<FreeBlock*>(start);
    // usedLength read the negative length; storing it positive marks the block free.
    block->length = static_cast<int64_t>(length);
    m_heapUsed -= length;

    // The nearest free block below keeps the free list in address order.
    FreeBlock* previous = nullptr;
    // The freed block is not in m_byAddress, so lower_bound lands on the first free block above
    // it, and its predecessor is the nearest free block below.
    auto above = m_byAddress.lower_bound(reinterpret_cast<uintptr_t>(start));
    if (above != m_byAddress.begin())
        previous = reinterpret_cast<FreeBlock*>(*std::prev(above));
    // With the list in address order, that block's successor (or the head, when nothing lies
    // below) is the nearest free block above.
    FreeBlock* next = previous ? previous->next : m_freeHead;
    bool joinsPrevious = previous && reinterpret_cast<uint8_t*>(previous) + previous->length == start;
    bool joinsNext = next && start + length == reinterpret_cast<uint8_t*>(next);

    // Merging down keeps previous's address, so only its size key changes. The freed block's start
    // bit is cleared, and a free block directly above is absorbed too, leaving one block.
    if (joinsPrevious) {
        size_t previousLength = static_cast<size_t>(previous->length);
        previous->length += static_cast<int64_t>(length);
        clearStart(start);
        --m_blockCount;
        if (joinsNext) {
            indexErase(next);
            previous->length += next->length;
            unlink(next);
            clearStart(reinterpret_cast<uint8_t*>(next));
            --m_blockCount;
            --m_freeCount;
        }
        auto address = reinterpret_cast<uintptr_t>(previous);
        rekey(m_bySize, { previousLength, address }, { static_cast<size_t>(previous->length), address });
    } else if (joinsNext) {
        // The freed block takes over its neighbour above: same place in the list and the index.
        size_t nextLength = static_cast<size_t>(next->length);
        block->length += next->length;
        rekey(m_bySize, { nextLength, reinterpret_cast<uintptr_t>(next) }, { static_cast<size_t>(block->length), reinterpret_cast<uintptr_t>(block) });
        replaceInList(next, block);
        clearStart(reinterpret_cast<uint8_t*>(next));
        --m_blockCount;
    } else {
        // No free neighbour touches it, so it gets its own list node, size entry and address
        // entry. Its start bit is already set.
        linkAfter(block, previous);
        ++m_freeCount;
        indexInsert(block);
    }
}

void MemoryManager::linkAfter(FreeBlock* block, FreeBlock* previous)
{
    m_byAddress.insert(reinterpret_cast<uintptr_t>(block));
    block->prev = previous;
    // The caller passes the nearest free block below, or null for the head, which keeps the list
    // in address order.
    block->next = previous ? previous->next : m_freeHead;
    if (block->next)
        block->next->prev = block;
    else
        m_freeTail = block;
    if (previous)
        previous->next = block;
    else
        m_freeHead = block;
}

void MemoryManager::unlink(FreeBlock* block)
{
    // Drops the address entry as well, but not the size-index entry, which callers remove with
    // indexErase.
    m_byAddress.erase(reinterpret_cast<uintptr_t>(block));
    if (block->prev)
        block->prev->next = block->next;
    else
        m_freeHead = block->next;
    if (block->next)
        block->next->prev = block->prev;
    else
        m_freeTail = block->prev;
}

void MemoryManager::replaceInList(FreeBlock* oldBlock, FreeBlock* newBlock)
{
    // The address entry moves with the list node.
    rekey(m_byAddress, reinterpret_cast<uintptr_t>(oldBlock), reinterpret_cast<uintptr_t>(newBlock));
    FreeBlock* prev = oldBlock->prev;
    FreeBlock* next = oldBlock->next;
    newBlock->prev = prev;
    newBlock->next = next;
    if (newBlock->prev)
        newBlock->prev->next = newBlock;
    else
        m_freeHead = newBlock;
    if (newBlock->next)
        newBlock->next->prev = newBlock;
    else
        m_freeTail = newBlock;
}

void MemoryManager::indexInsert(FreeBlock* block)
{
    m_bySize.emplace(static_cast<size_t>(block->length), reinterpret_cast<uintptr_t>(block));
}

void MemoryManager::indexErase(FreeBlock* block)
{
    // The key is rebuilt from the current length, so this must run before the block's length
    // changes.
    m_bySize.erase({ static_cast<size_t>(block->length), reinterpret_cast<uintptr_t>(block) });
}

void MemoryManager::setStart(const uint8_t* block)
{
    // Offset 552 is bit 69: word 1, bit 5. Callers pass a block inside the arena.
    size_t bit = static_cast<size_t>(block - m_arena) / kAlignment;
    m_starts[bit / 64] |= uint64_t(1) << (bit % 64);
}

void MemoryManager::clearStart(const uint8_t* block)
{
    size_t bit = static_cast<size_t>(block - m_arena) / kAlignment;
    m_starts[bit / 64] &= ~(uint64_t(1) << (bit % 64));
}

bool MemoryManager::isStart(const uint8_t* block) const
{
    size_t offset = static_cast<size_t>(block - m_arena);
    // A pointer off the 8-byte grid cannot start a block. The callers ensure the pointer is not
    // below the arena.
    if (offset % kAlignment)
        return false;
    size_t bit = offset / kAlignment;
    return (m_starts[bit / 64] >> (bit % 64)) & 1;
}

void MemoryManager::setOwner(void* body, void* ownerField)
{
    // Ignored on the objects heap, which has no owner word, and for pointers outside the arena.
    if (!m_movable || !contains(body))
        return;
    *reinterpret_cast<void**>(blockOfBody(body) + 8) = ownerField;
}

void* MemoryManager::owner(void* body) const
{
    if (!m_movable || !contains(body))
        return nullptr;
    return *reinterpret_cast<void**>(blockOfBody(body) + 8);
}

size_t MemoryManager::blockSize(const void* body) const
{
    if (!contains(body))
        return 0;
    const uint8_t* block = blockOfBody(body);
    // Counts usable bytes, which can exceed the request: 13 bytes asked of the movable heap yield
    // a 32-byte block and a size of 16, or more when takeFrom handed over a whole block.
    return usedLength(block) - m_headerSize;
}

bool MemoryManager::contains(const void* pointer) const
{
    auto* p = static_cast<const uint8_t*>(pointer);
    return m_arena && p >= m_arena && p < m_arena + m_heapSize;
}

void* MemoryManager::findUsedBody(const void* pointer) const
{
    if (!contains(pointer))
        return nullptr;
    auto* p = static_cast<const uint8_t*>(pointer);
    size_t bit = static_cast<size_t>(p - m_arena) / kAlignment;
    // Objects are small, so their start is almost always within a few bitmap words.
    const uint8_t* block = nearestStart(m_starts, m_arena, bit, kNearStartWords);
    if (!block) {
        // A long way from any start: most likely inside a large free block. Ruling that out
        // first keeps the lookup from reading the bitmap across the whole free block; what is
        // left is a large used block, whose own start bounds the search.
        auto above = m_byAddress.upper_bound(reinterpret_cast<uintptr_t>(p));
        // The entry before the first free block above p is the last free block starting at or
        // below p.
        if (above != m_byAddress.begin()) {
            auto* free = reinterpret_cast<const uint8_t*>(*std::prev(above));
            if (p < free + lengthOf(free))
                return nullptr;
        }
        // SIZE_MAX lets the search run down to word 0.
        block = nearestStart(m_starts, m_arena, bit, SIZE_MAX);
        if (!block)
            return nullptr;
    }
    // Blocks are gapless, so the nearest start at or below p begins the block containing p. That
    // block still must be in use, and a pointer into its header has no body.
    if (lengthOf(block) >= 0)
        return nullptr;
    const uint8_t* body = block + m_headerSize;
    if (p < body)
        return nullptr;
    return const_cast<uint8_t*>(body);
}

size_t MemoryManager::largestFree() const
{
    std::lock_guard lock(m_lock);
    // The size index's last entry is the longest free block.
    return m_bySize.empty() ? 0 : m_bySize.rbegin()->first;
}

void MemoryManager::moveBlockLocked(uint8_t* runStart, size_t runLength, FreeBlock* destination)
{
    auto* target = reinterpret_cast<uint8_t*>(destination);
    // taken can exceed runLength when the destination's remainder would be a sliver. It is charged
    // to heapUsed here and runLength is released below, so heapUsed grows by just the absorbed
    // bytes.
    size_t taken = takeFrom(destination, runLength);
    // Destination and run are disjoint, one free and one used, and the copy carries every header
    // along, lengths and owner words alike.
    std::memcpy(target, runStart, runLength);

    uint8_t* end = target + runLength;
    for (uint8_t* block = target; block < end;) {
        size_t length = usedLength(block);
        setStart(block);
        if (m_movable) {
            // Each owner field is pointed at its body's new address.
            if (void* ownerField = *reinterpret_cast<void**>(block + 8))
                *static_cast<void**>(ownerField) = block + m_headerSize;
        }
        // The last copied block takes the absorbed bytes: a run of 32 + 48 bytes placed in a
        // 120-byte block on the movable heap leaves 40 ≤ 48, so taken is 120 and the 48-byte block
        // becomes 88.
        if (block + length >= end && taken > runLength)
            lengthOf(block) = -static_cast<int64_t>(length + (taken - runLength));
        block += length;
    }

    // The old run becomes one used block and is freed, which merges it with its neighbours.
    for (uint8_t* block = runStart + usedLength(runStart); block < runStart + runLength;) {
        size_t length = usedLength(block);
        clearStart(block);
        block += length;
    }
    // Written as one used block of runLength, so freeBlockLocked subtracts exactly what the run
    // held and coalesces it.
    lengthOf(runStart) = -static_cast<int64_t>(runLength);
    freeBlockLocked(runStart);
}

bool MemoryManager::moveBlock(void* runStart, size_t runLength, void* destination)
{
    std::lock_guard lock(m_lock);
    auto* start = static_cast<uint8_t*>(runStart);
    auto* target = static_cast<uint8_t*>(destination);
    // Rejects empty runs and either address outside the arena or off a block start.
    if (runLength == 0 || !contains(start) || !contains(target) || !isStart(start) || !isStart(target))
        return false;
    // The destination must be free, with a positive length, and long enough.
    if (lengthOf(target) <= 0 || static_cast<size_t>(lengthOf(target)) < runLength)
        return false;
    size_t walked = 0;
    // Every block of the run must be in use, and the lengths must sum to runLength exactly rather
    // than overshoot it. Each used length is positive, so the walk ends.
    while (walked < runLength) {
        uint8_t* block = start + walked;
        if (block >= arenaEnd() || !isStart(block) || lengthOf(block) >= 0)
            return false;
        walked += usedLength(block);
    }
    if (walked != runLength)
        return false;
    moveBlockLocked(start, runLength, reinterpret_cast<FreeBlock*>(target));
    return true;
}

bool MemoryManager::compactBetweenFree(size_t needed)
{
    std::lock_guard lock(m_lock);
    for (int pass = 0; pass < kMaxCompactionPasses; ++pass) {
        // Every real score exceeds -heapSize, since a gap is shorter than the arena, so the first
        // pair with a destination is always taken.
        int64_t bestScore = -static_cast<int64_t>(m_heapSize);
        FreeBlock* bestFirst = nullptr;
        FreeBlock* bestDestination = nullptr;
        // freeBlockLocked leaves no two free blocks adjacent, so the bytes between consecutive
        // free blocks are used blocks only.
        for (FreeBlock* first = m_freeHead; first && first->next; first = first->next) {
            FreeBlock* second = first->next;
            uint8_t* gapStart = reinterpret_cast<uint8_t*>(first) + first->length;
            int64_t gap = reinterpret_cast<uint8_t*>(second) - gapStart;
            // The score is the two neighbours minus the bytes to copy: free blocks of 100 and 60
            // around a 40-byte gap score 120, and moving the gap out would free 200 contiguous
            // bytes.
            int64_t score = first->length - gap + second->length;
            // Pairs that cannot beat the best skip the index search, and ties keep the lower pair.
            if (score <= bestScore)
                continue;
            // The gap may go anywhere except into the two blocks that will absorb its old space.
            if (FreeBlock* destination = findBestFitExceptLocked(static_cast<size_t>(gap), first, second)) {
                bestScore = score;
                bestFirst = first;
                bestDestination = destination;
            }
        }
        if (!bestFirst)
            return false;
        uint8_t* gapStart = reinterpret_cast<uint8_t*>(bestFirst) + bestFirst->length;
        size_t gap = static_cast<size_t>(reinterpret_cast<uint8_t*>(bestFirst->next) - gapStart);
        moveBlockLocked(gapStart, gap, bestDestination);
        // bestFirst is still valid: the freed gap merges into it as its lower neighbour, so it is
        // the grown block.
        if (static_cast<size_t>(bestFirst->length) >= needed)
            return true;
    }
    return false;
}

bool MemoryManager::compactIntoLargest(size_t needed)
{
    std::lock_guard lock(m_lock);
    for (int pass = 0; pass < kMaxCompactionPasses; ++pass) {
        FreeBlock* largest = nullptr;
        // The list is in address order, so the walk stops at the first block with needed bytes or
        // fewer before the arena end. Only earlier blocks, which have room to grow, are
        // candidates.
        for (FreeBlock* block = m_freeHead; block && static_cast<size_t>(arenaEnd() - reinterpret_cast<uint8_t*>(block)) > needed; block = block->next) {
            if (!largest || block->length > largest->length)
                largest = block;
        }
        if (!largest)
            return false;
        // freeBlockLocked leaves no two free blocks adjacent, so the block after largest is in
        // use. Evicting it lets its space merge into largest, which keeps its address.
        while (reinterpret_cast<uint8_t*>(largest) + largest->length < arenaEnd()) {
            uint8_t* following = reinterpret_cast<uint8_t*>(largest) + largest->length;
            size_t length = usedLength(following);
            FreeBlock* destination = findBestFitExceptLocked(length, largest, following);
            // No other free block holds it, so this pass ends and the next one searches again, up
            // to kMaxCompactionPasses.
            if (!destination)
                break;
            moveBlockLocked(following, length, destination);
            if (static_cast<size_t>(largest->length) >= needed)
                return true;
        }
    }
    return false;
}

bool MemoryManager::compact(size_t needed)
{
    // Nothing is moved when a block already fits. largestFree locks briefly, and each strategy
    // locks for itself.
    if (largestFree() >= needed)
        return true;
    if (compactBetweenFree(needed))
        return true;
    return compactIntoLargest(needed);
}

void MemoryManager::walkArena(const std::function<void(const BlockView&)>& visit) const
{
    // visit runs with m_lock held, so it must not call members that lock.
    std::lock_guard lock(m_lock);
    if (!m_arena)
        return;
    for (const uint8_t* block = m_arena; block < arenaEnd();) {
        int64_t length = lengthOf(block);
        size_t size = static_cast<size_t>(length < 0 ? -length : length);
        // A length that is too short, off the grid or past the end ends the walk, so a damaged
        // header cannot lead the walk outside the arena.
        if (size < kMinBlock || size % kAlignment || size > static_cast<size_t>(arenaEnd() - block))
            return;
        bool used = length < 0;
        void* owner = used && m_movable ? *reinterpret_cast<void* const*>(block + 8) : nullptr;
        visit(BlockView { block, size, used, owner });
        block += size;
    }
}

void MemoryManager::walkFreeList(const std::function<void(const BlockView&)>& visit) const
{
    std::lock_guard lock(m_lock);
    size_t visited = 0;
    // The m_freeCount bound stops a cycle in the links.
    for (const FreeBlock* block = m_freeHead; block && visited < m_freeCount; block = block->next, ++visited)
        visit(BlockView { reinterpret_cast<const uint8_t*>(block), static_cast<size_t>(block->length), false, nullptr });
}

bool MemoryManager::rebuildFreeList()
{
    std::lock_guard lock(m_lock);
    if (!m_arena)
        return false;
    // This first pass only validates, so a bad layout returns before any structure is cleared.
    for (const uint8_t* block = m_arena; block < arenaEnd();) {
        int64_t length = lengthOf(block);
        size_t size = static_cast<size_t>(length < 0 ? -length : length);
        if (size < kMinBlock || size % kAlignment || size > static_cast<size_t>(arenaEnd() - block)) {
            tolv::log("MemoryManager::rebuildFreeList(): bad block length at offset %zu", static_cast<size_t>(block - m_arena));
            return false;
        }
        block += size;
    }

    m_freeHead = m_freeTail = nullptr;
    m_bySize.clear();
    m_byAddress.clear();
    std::fill(m_starts.begin(), m_starts.end(), 0);
    m_blockCount = m_freeCount = m_heapUsed = 0;
    // Blocks are visited in address order and appended at the tail, which restores the list's
    // address order. Adjacent free blocks are listed as found, not merged.
    for (uint8_t* block = m_arena; block < arenaEnd();) {
        int64_t length = lengthOf(block);
        setStart(block);
        ++m_blockCount;
        if (length > 0) {
            auto* free = reinterpret_cast<FreeBlock*>(block);
            linkAfter(free, m_freeTail);
            indexInsert(free);
            ++m_freeCount;
            block += length;
        } else {
            m_heapUsed += static_cast<size_t>(-length);
            block += -length;
        }
    }
    // The peak only rises; it is never lowered to the rebuilt total.
    if (m_heapUsed > m_peakUsed)
        m_peakUsed = m_heapUsed;
    return true;
}

std::string MemoryManager::verify() const
{
    std::lock_guard lock(m_lock);
    if (!m_arena)
        return "no arena";
    size_t blocks = 0, freeBlocks = 0, used = 0, startBits = 0;
    bool previousFree = false;
    for (const uint8_t* block = m_arena; block < arenaEnd();) {
        int64_t length = lengthOf(block);
        size_t size = static_cast<size_t>(length < 0 ? -length : length);
        if (size < kMinBlock || size % kAlignment || block + size > arenaEnd())
            return "bad block length at offset " + std::to_string(block - m_arena);
        if (!isStart(block))
            return "block start not in bitmap at offset " + std::to_string(block - m_arena);
        ++blocks;
        if (length > 0) {
            // Two free blocks in a row would have been merged by freeBlockLocked.
            if (previousFree)
                return "adjacent free blocks at offset " + std::to_string(block - m_arena);
            ++freeBlocks;
            previousFree = true;
        } else {
            used += size;
            previousFree = false;
        }
        block += size;
    }
    for (uint64_t word : m_starts)
        startBits += static_cast<size_t>(__builtin_popcountll(word));
    // Comparing the bitmap's population with the walked count also catches bits set where no block
    // starts.
    if (startBits != blocks)
        return "bitmap has " + std::to_string(startBits) + " starts for " + std::to_string(blocks) + " blocks";
    if (blocks != m_blockCount)
        return "blockCount " + std::to_string(m_blockCount) + " but walked " + std::to_string(blocks);
    if (freeBlocks != m_freeCount)
        return "freeCount " + std::to_string(m_freeCount) + " but walked " + std::to_string(freeBlocks);
    if (used != m_heapUsed)
        return "heapUsed " + std::to_string(m_heapUsed) + " but walked " + std::to_string(used);

    size_t listed = 0;
    const FreeBlock* previous = nullptr;
    for (const FreeBlock* block = m_freeHead; block; block = block->next) {
        if (block->length <= 0)
            return "used block on the free list";
        if (block->prev != previous)
            return "broken prev link";
        if (previous && previous >= block)
            return "free list out of address order";
        previous = block;
        // The count bound stops a cyclic list.
        if (++listed > freeBlocks)
            return "free list longer than the free blocks";
    }
    if (previous != m_freeTail)
        return "free tail is not the last free block";
    if (listed != freeBlocks)
        return "free list misses free blocks";
    // Only the entry counts of the indexes are compared, not their keys.
    if (m_bySize.size() != freeBlocks || m_byAddress.size() != freeBlocks)
        return "size index out of step with the free list";
    return {};
}
