/*
 * Exercises MemoryManager, a heap in one arena set up by init(size, movable), through its public
 * calls: alloc and free, the usage and count queries, and verify, which returns an empty string
 * while the layout is consistent. It also covers the arena and free-list walks, rebuildFreeList,
 * and moveBlock, compact and compactBetweenFree, which relocate bodies and rewrite the pointers
 * registered with setOwner. Every test calls init first, and again for each case, so no case sees
 * another's blocks. Expected lengths count the block header as well as the body.
 */
#include "runtime/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct HeapFixture : ::testing::Test {
    MemoryManager heap;
};

}

TEST_F(HeapFixture, SmallestBlocks)
{
    for (bool movable : { false, true }) {
        // Both heap kinds are checked: in each, a 1-byte request grows heapUsed by 24 bytes, and
        // blockSize reports that block less its header.
        ASSERT_TRUE(heap.init(4096, movable));
        void* body = heap.alloc(1);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(heap.heapUsed(), 24u) << "movable " << movable;
        EXPECT_EQ(heap.blockSize(body), 24u - heap.headerSize());
        EXPECT_EQ(heap.verify(), "");
    }
}

TEST_F(HeapFixture, SplitThreshold)
{
    // A free block of 88 bytes: a 48-byte request leaves 40 (given whole), a 40-byte one 48 (split).
    struct Case {
        size_t request;
        size_t expectedUsed;
    } cases[] = { { 40, 88 }, { 32, 40 } };
    // Request 40 plus its 8-byte header needs 48 and leaves 40, which goes out with the block, so
    // heapUsed grows by 88; request 32 needs 40 and leaves 48, which is split off, so it grows by
    // only 40.
    for (const Case& c : cases) {
        // Two blocks fill the 136-byte arena exactly, so the freed 88-byte hole is the only place
        // the request can go.
        ASSERT_TRUE(heap.init(88 + 48, false));
        void* guard = heap.alloc(88 - 8); // the first 88 bytes
        void* tail = heap.alloc(16);     // the rest (48 bytes, too little to split)
        ASSERT_NE(tail, nullptr);
        heap.free(guard);
        size_t before = heap.heapUsed();
        ASSERT_NE(heap.alloc(c.request), nullptr);
        EXPECT_EQ(heap.heapUsed() - before, c.expectedUsed) << "request " << c.request;
        EXPECT_EQ(heap.verify(), "");
    }
}

TEST_F(HeapFixture, FreeingAdjacentBlocksInAnyOrderCoalesces)
{
    // All six orders, so a freed block merges with its lower neighbour, with its higher one, or
    // with both at once.
    int orders[][3] = { { 0, 1, 2 }, { 2, 1, 0 }, { 1, 0, 2 }, { 1, 2, 0 }, { 0, 2, 1 }, { 2, 0, 1 } };
    for (auto& order : orders) {
        ASSERT_TRUE(heap.init(4096, false));
        void* blocks[3] = { heap.alloc(40), heap.alloc(40), heap.alloc(40) };
        // keep separates the three from the free rest, so 5 blocks (four used plus the rest)
        // become 3 whatever the order.
        void* keep = heap.alloc(40);
        size_t count = heap.blockCount();
        for (int i : order)
            ASSERT_TRUE(heap.free(blocks[i]));
        EXPECT_EQ(heap.blockCount(), count - 2);
        EXPECT_EQ(heap.verify(), "");
        (void)keep;
    }
}

TEST_F(HeapFixture, BestFitPrefersExactThenSmallestLowest)
{
    ASSERT_TRUE(heap.init(8192, false));
    std::vector<void*> blocks;
    for (size_t size : { 200, 16, 100, 16, 100, 16, 64, 16 })
        blocks.push_back(heap.alloc(size));
    heap.free(blocks[0]); // 208-byte hole
    heap.free(blocks[2]); // 108 -> 112
    heap.free(blocks[4]); // 112
    heap.free(blocks[6]); // 72
    EXPECT_EQ(heap.alloc(64), blocks[6]) << "exact fit";
    // 90 bytes is too long for the 72-byte hole; the two 112-byte holes tie as the smallest that
    // fit, and the lower one, blocks[2], wins.
    EXPECT_EQ(heap.alloc(90), blocks[2]) << "smallest larger, lowest address";
    EXPECT_EQ(heap.verify(), "");
}

TEST_F(HeapFixture, PointersOutsideTheArena)
{
    ASSERT_TRUE(heap.init(4096, true));
    int local = 0;
    EXPECT_FALSE(heap.free(&local));
    EXPECT_FALSE(heap.contains(&local));
    EXPECT_EQ(heap.blockSize(&local), 0u);
    // SIZE_MAX must also give null, so a length that would wrap round when the header is added
    // cannot come back as a small block.
    EXPECT_EQ(heap.alloc(size_t(1) << 40), nullptr);
    EXPECT_EQ(heap.alloc(SIZE_MAX), nullptr);
}

TEST_F(HeapFixture, FindUsedBodyMapsInteriorPointers)
{
    ASSERT_TRUE(heap.init(1 << 16, false));
    auto* a = static_cast<uint8_t*>(heap.alloc(100));
    auto* b = static_cast<uint8_t*>(heap.alloc(2000));
    EXPECT_EQ(heap.findUsedBody(a), a);
    EXPECT_EQ(heap.findUsedBody(a + 57), a);
    EXPECT_EQ(heap.findUsedBody(b + 1999), b);
    EXPECT_EQ(heap.findUsedBody(a - 8), nullptr) << "the block header is not the object";
    heap.free(a);
    EXPECT_EQ(heap.findUsedBody(a + 8), nullptr) << "freed";
}

TEST_F(HeapFixture, RandomisedAllocationKeepsInvariants)
{
    for (bool movable : { false, true }) {
        ASSERT_TRUE(heap.init(1 << 20, movable));
        std::mt19937 random(movable ? 7 : 11);
        std::vector<std::pair<uint8_t*, size_t>> live;
        for (int step = 0; step < 100000; ++step) {
            // About 55 steps in 100 allocate, so live blocks pile up until the 1 MiB arena fills;
            // a null from alloc just skips the step.
            bool allocate = live.empty() || random() % 100 < 55;
            if (allocate) {
                size_t n = random() % 4 == 0 ? random() % 3000 : random() % 120;
                auto* body = static_cast<uint8_t*>(heap.alloc(n));
                if (body) {
                    // Filled with the low byte of its length, e.g. 300 bytes of 0x2C, so the check
                    // on free shows any overwrite by a neighbour or a move.
                    std::memset(body, static_cast<int>(n & 0xFF), n);
                    live.emplace_back(body, n);
                }
            } else {
                size_t i = random() % live.size();
                auto [body, n] = live[i];
                for (size_t k = 0; k < n; ++k)
                    ASSERT_EQ(body[k], static_cast<uint8_t>(n & 0xFF)) << "contents survive";
                ASSERT_TRUE(heap.free(body));
                live[i] = live.back();
                live.pop_back();
            }
            // Runs at steps 0, 5000, ... 95000, 20 times in all, so a breakage shows within 5000
            // steps of its cause.
            if (step % 5000 == 0) {
                ASSERT_EQ(heap.verify(), "") << "step " << step;
            }
        }
        ASSERT_EQ(heap.verify(), "");
        for (auto [body, n] : live)
            heap.free(body);
        EXPECT_EQ(heap.heapUsed(), 0u);
        // Everything freed must have merged back into one free block.
        EXPECT_EQ(heap.blockCount(), 1u);
        EXPECT_EQ(heap.verify(), "");
    }
}

TEST_F(HeapFixture, CompactionMovesBodiesAndRewritesOwners)
{
    ASSERT_TRUE(heap.init(4096, true));
    heap.setExhaustedHandler([](MemoryManager& h, size_t needed) { h.compact(needed); });
    // Alternate kept and freed bodies so that no hole fits a large request.
    struct Holder {
        uint8_t* body;
        size_t n;
    };
    std::vector<Holder> kept;
    std::vector<void*> dropped;
    // Owners point into kept, so it must not reallocate: blocks are at least 40 bytes, so at most
    // 102 fit in 4096 and at most 51 are kept, under the 64 reserved.
    kept.reserve(64);
    // Nothing is freed until the loop ends, so compaction has no hole to close and the first
    // failed alloc stops the loop.
    for (int i = 0;; ++i) {
        void* body = heap.alloc(40);
        if (!body)
            break;
        if (i % 2) {
            dropped.push_back(body);
        } else {
            kept.push_back({ static_cast<uint8_t*>(body), 40 });
            std::memset(body, i & 0xFF, 40);
            heap.setOwner(body, &kept.back().body);
        }
    }
    for (void* body : dropped)
        heap.free(body);
    // No hole reaches 1000 bytes though the free total does, so only moving kept bodies can serve
    // alloc(1000).
    ASSERT_LT(heap.largestFree(), 1000u);
    ASSERT_GT(heap.heapSize() - heap.heapUsed(), 1000u);
    std::vector<uint8_t> before;
    for (auto& h : kept)
        before.insert(before.end(), h.body, h.body + h.n);

    void* big = heap.alloc(1000);
    ASSERT_NE(big, nullptr) << "compaction made room";
    std::vector<uint8_t> after;
    for (auto& h : kept) {
        EXPECT_TRUE(heap.contains(h.body));
        after.insert(after.end(), h.body, h.body + h.n);
    }
    EXPECT_EQ(before, after);
    EXPECT_EQ(heap.verify(), "");
}

TEST_F(HeapFixture, WalksVisitTheArenaAndTheFreeList)
{
    ASSERT_TRUE(heap.init(4096, true));
    void* bodies[4];
    void* owners[4];
    for (int i = 0; i < 4; ++i) {
        bodies[i] = heap.alloc(40);
        heap.setOwner(bodies[i], &owners[i]);
    }
    heap.free(bodies[1]);

    std::vector<MemoryManager::BlockView> blocks;
    // Walked from arena() in address order: A, the freed B, C, D and the free rest.
    heap.walkArena([&](const MemoryManager::BlockView& b) { blocks.push_back(b); });
    ASSERT_EQ(blocks.size(), heap.blockCount());
    size_t used = 0;
    for (const auto& b : blocks)
        used += b.used ? b.length : 0;
    EXPECT_EQ(used, heap.heapUsed());
    EXPECT_EQ(blocks[0].start, heap.arena());
    EXPECT_EQ(blocks[0].owner, &owners[0]);
    EXPECT_FALSE(blocks[1].used);
    EXPECT_EQ(blocks[2].owner, &owners[2]);
    EXPECT_FALSE(blocks.back().used) << "the rest of the arena";

    std::vector<const uint8_t*> free;
    heap.walkFreeList([&](const MemoryManager::BlockView& b) { free.push_back(b.start); });
    EXPECT_EQ(free, (std::vector<const uint8_t*> { blocks[1].start, blocks.back().start }));
}

TEST_F(HeapFixture, RebuildFreeListRelinksFromTheArena)
{
    ASSERT_TRUE(heap.init(4096, false));
    void* bodies[6];
    for (auto& body : bodies)
        body = heap.alloc(40);
    heap.free(bodies[1]);
    heap.free(bodies[3]);
    std::vector<const uint8_t*> before;
    heap.walkFreeList([&](const MemoryManager::BlockView& b) { before.push_back(b.start); });
    ASSERT_EQ(before.size(), 3u);
    size_t blocks = heap.blockCount();
    size_t used = heap.heapUsed();

    // A free block's first two body words are its list links (objects heap: header 8). Cut
    // the list after its first block.
    static_cast<void**>(bodies[1])[1] = nullptr;
    // With the first free block's next link cleared, verify reports a problem and walkFreeList,
    // which follows the links, stops after one block.
    EXPECT_NE(heap.verify(), "");
    std::vector<const uint8_t*> cut;
    heap.walkFreeList([&](const MemoryManager::BlockView& b) { cut.push_back(b.start); });
    EXPECT_EQ(cut.size(), 1u);

    // The arena layout is untouched, so relinking from it restores the same blocks in the same
    // order with every count unchanged.
    ASSERT_TRUE(heap.rebuildFreeList());
    EXPECT_EQ(heap.verify(), "");
    std::vector<const uint8_t*> after;
    heap.walkFreeList([&](const MemoryManager::BlockView& b) { after.push_back(b.start); });
    EXPECT_EQ(after, before);
    EXPECT_EQ(heap.blockCount(), blocks);
    EXPECT_EQ(heap.freeCount(), 3u);
    EXPECT_EQ(heap.heapUsed(), used);
    // The relinked list serves allocations and frees as before.
    EXPECT_EQ(heap.alloc(40), bodies[1]);
    heap.free(bodies[2]);
    EXPECT_EQ(heap.verify(), "");

    // A length that breaks the layout is refused, and nothing is changed.
    auto* length = reinterpret_cast<int64_t*>(static_cast<uint8_t*>(bodies[4]) - 8);
    int64_t saved = *length;
    *length = -3;
    EXPECT_FALSE(heap.rebuildFreeList());
    *length = saved;
    EXPECT_EQ(heap.verify(), "");
}

TEST_F(HeapFixture, FindBestFitExceptAndMoveBlock)
{
    ASSERT_TRUE(heap.init(4096, true));
    // Six blocks of L bytes, A to F, then the rest of the arena; B and E are freed.
    const size_t L = heap.blockLengthFor(40);
    uint8_t* bodies[6];
    void* owners[6];
    uint8_t* blocks[6];
    for (int i = 0; i < 6; ++i) {
        bodies[i] = static_cast<uint8_t*>(heap.alloc(40));
        ASSERT_NE(bodies[i], nullptr);
        std::memset(bodies[i], 0x10 + i, 40);
        owners[i] = bodies[i];
        heap.setOwner(bodies[i], &owners[i]);
        blocks[i] = bodies[i] - heap.headerSize();
    }
    heap.free(bodies[1]);
    heap.free(bodies[4]);
    uint8_t* rest = blocks[5] + L;

    // Returns block starts, not bodies, skipping any block passed after the length.
    EXPECT_EQ(heap.findBestFitExcept(L), blocks[1]) << "exact fit, lowest address";
    EXPECT_EQ(heap.findBestFitExcept(L, blocks[1]), blocks[4]);
    EXPECT_EQ(heap.findBestFitExcept(L, blocks[1], blocks[4]), rest);
    EXPECT_EQ(heap.findBestFitExcept(L + 8), rest) << "the only block larger than the holes";
    EXPECT_EQ(heap.findBestFitExcept(8192), nullptr);

    uint8_t outside[64] = {};
    // moveBlock(run, length, destination) is expected to move only a run of used blocks that
    // starts and ends on block boundaries into a free block in the arena at least length long;
    // each case breaks one condition, and a refusal must change nothing.
    struct Refused {
        const char* why;
        void* run;
        size_t length;
        void* destination;
    } refused[] = {
        { "the destination is in use", blocks[2], L, blocks[5] },
        { "the run starts at a free block", blocks[1], L, blocks[4] },
        { "the run ends inside a block", blocks[2], L - 8, rest },
        { "the run reaches a free block", blocks[3], 2 * L, rest },
        { "the destination is too small", blocks[2], 2 * L, blocks[1] },
        { "the destination lies outside the arena", blocks[2], L, outside },
    };
    for (const Refused& r : refused) {
        size_t used = heap.heapUsed();
        EXPECT_FALSE(heap.moveBlock(r.run, r.length, r.destination)) << r.why;
        EXPECT_EQ(heap.heapUsed(), used) << r.why;
        EXPECT_EQ(owners[2], bodies[2]) << r.why;
        EXPECT_EQ(heap.verify(), "") << r.why;
    }

    // C and D move to the rest of the arena: their owners follow, and their old place merges
    // with the holes at B and E.
    ASSERT_TRUE(heap.moveBlock(blocks[2], 2 * L, rest));
    // Each owner follows its body: C's to the start of the rest, D's one block L later.
    EXPECT_EQ(owners[2], rest + heap.headerSize());
    EXPECT_EQ(owners[3], rest + L + heap.headerSize());
    for (int i : { 2, 3 }) {
        auto* moved = static_cast<uint8_t*>(owners[i]);
        EXPECT_TRUE(std::all_of(moved, moved + 40, [&](uint8_t b) { return b == 0x10 + i; })) << i;
    }
    // B, C, D and E now form one free 4L block, an exact fit chosen before the larger rest.
    EXPECT_EQ(heap.findBestFitExcept(4 * L), blocks[1]) << "B to E are one free block";
    EXPECT_EQ(heap.verify(), "");
}

TEST_F(HeapFixture, CompactionBetweenFreeBlocksMovesTheBestScoringGap)
{
    // Twelve blocks of L bytes fill the arena; four runs are freed, so the free list holds
    // F1 (1L), N1 (1L), F2 (3L) and N2 (3L), each pair parted by one used block:
    //
    //   F1 | U1 | N1 | U2 | F2 F2 F2 | U3 | N2 N2 N2 | U4
    //
    // Scores (length - gap + length): F1-N1 1L, N1-F2 3L, F2-N2 5L; every pair has a
    // destination. The best, F2-N2, moves U3 into the exact fit F1, which joins 7L in one pass.
    // Taking the first pair instead would move U1 (then U2) and leave U3 where it is.
    ASSERT_TRUE(heap.init(4096, true));
    // The first heap only supplies L; this init sizes the arena to exactly twelve blocks, leaving
    // no rest.
    const size_t L = heap.blockLengthFor(40);
    ASSERT_TRUE(heap.init(12 * L, true));
    uint8_t* bodies[12];
    void* owners[12];
    for (int i = 0; i < 12; ++i) {
        bodies[i] = static_cast<uint8_t*>(heap.alloc(40));
        ASSERT_NE(bodies[i], nullptr) << i;
        std::memset(bodies[i], 0x20 + i, 40);
        owners[i] = bodies[i];
        heap.setOwner(bodies[i], &owners[i]);
    }
    ASSERT_EQ(heap.largestFree(), 0u) << "the arena is full";
    for (int i : { 0, 2, 4, 5, 6, 8, 9, 10 })
        heap.free(bodies[i]);
    ASSERT_EQ(heap.freeCount(), 4u);

    // Moving U3 joins F2, its old place and N2 into 3L + 1L + 3L = 7L.
    ASSERT_TRUE(heap.compactBetweenFree(7 * L));
    EXPECT_EQ(owners[7], heap.arena() + heap.headerSize()) << "U3 moved into F1";
    EXPECT_TRUE(std::all_of(static_cast<uint8_t*>(owners[7]), static_cast<uint8_t*>(owners[7]) + 40,
                            [](uint8_t b) { return b == 0x27; }));
    for (int i : { 1, 3, 11 })
        EXPECT_EQ(owners[i], bodies[i]) << "block " << i << " stays";
    // N1 and the 7L block stay free; U3 now fills F1.
    EXPECT_EQ(heap.largestFree(), 7 * L);
    EXPECT_EQ(heap.freeCount(), 2u);
    EXPECT_EQ(heap.verify(), "");
}
