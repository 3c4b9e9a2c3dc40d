/*
 * Checks MemoryManager::findUsedBody, which maps any address in the arena either to the start of
 * the used block containing it or to null in free space. It is tested first at fixed points around
 * large used and free blocks. It is then tested against a map of live blocks kept through random
 * allocation and freeing. Each test ends with verify() returning an empty string.
 */
#include "runtime/MemoryManager.h"

#include <gtest/gtest.h>

TEST(HeapLookup, FindUsedBodyAcrossLargeBlocks)
{
    MemoryManager heap;
    // An 8 MiB arena.
    ASSERT_TRUE(heap.init(8 << 20, false));
    auto* small = static_cast<uint8_t*>(heap.alloc(40));
    auto* large = static_cast<uint8_t*>(heap.alloc(300000));
    auto* after = static_cast<uint8_t*>(heap.alloc(40));
    auto* dropped = static_cast<uint8_t*>(heap.alloc(200000));
    auto* last = static_cast<uint8_t*>(heap.alloc(40));
    ASSERT_TRUE(small && large && after && dropped && last);
    heap.free(dropped); // a large free block between two used ones
    struct Case {
        const char* name;
        const uint8_t* pointer;
        const void* expected;
    } cases[] = {
        { "start of a large block", large, large },
        { "deep inside a large block", large + 299999, large },
        { "middle of a large block", large + 150000, large },
        { "small block after a large one", after + 39, after },
        { "inside a large free block, far from its start", dropped + 150000, nullptr },
        { "inside a large free block, near its start", dropped + 8, nullptr },
        { "end of a large free block", dropped + 199999, nullptr },
        { "block after the free one", last, last },
        { "the free tail", heap.arena() + heap.heapSize() - 8, nullptr },
        { "the free tail just past the last block", last + 48, nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(heap.findUsedBody(c.pointer), c.expected) << c.name;
    EXPECT_EQ(heap.verify(), "");
}

#include <map>
#include <random>

TEST(HeapLookup, FindUsedBodyMatchesAWalk)
{
    MemoryManager heap;
    ASSERT_TRUE(heap.init(4 << 20, false));
    // A fixed seed repeats the same sequence on every run.
    std::mt19937 random(3);
    std::map<uint8_t*, size_t> live;
    for (int round = 0; round < 200; ++round) {
        for (int step = 0; step < 200; ++step) {
            if (live.empty() || random() % 100 < 55) {
                // One allocation in eight asks for up to 60000 bytes and the rest for under 200. A
                // failed allocation is simply not recorded.
                size_t n = random() % 8 == 0 ? random() % 60000 : random() % 200;
                if (auto* body = static_cast<uint8_t*>(heap.alloc(n)))
                    live[body] = heap.blockSize(body);
            } else {
                auto it = live.begin();
                std::advance(it, random() % live.size());
                heap.free(it->first);
                live.erase(it);
            }
        }
        for (int probe = 0; probe < 500; ++probe) {
            uint8_t* p = heap.arena() + random() % heap.heapSize();
            void* expected = nullptr;
            // upper_bound followed by one step back finds the live block with the greatest start
            // not above p. With a block at A of size 48, A + 47 expects A and A + 48 expects null.
            auto it = live.upper_bound(p);
            if (it != live.begin()) {
                --it;
                if (p >= it->first && p < it->first + it->second)
                    expected = it->first;
            }
            // ASSERT stops at the first mismatch instead of repeating it for every probe.
            ASSERT_EQ(heap.findUsedBody(p), expected) << "round " << round;
        }
    }
    EXPECT_EQ(heap.verify(), "");
}
