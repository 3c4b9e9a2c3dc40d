#include "tests/runtime/RuntimeFixture.h"

#include "classlib/util/Random.h"
#include "runtime/Throwable.h"

#include <vector>

namespace {

using Randoms = RuntimeTest;

}

// The published generator's first values for a few seeds.
TEST_F(Randoms, KnownSequences)
{
    struct Case {
        int64_t seed;
        int32_t bound; // 0: nextInt()
        std::vector<int32_t> values;
    } cases[] = {
        { 0, 0, { -1155484576 } },
        { 0, 100, { 60 } },
        { 0, 16, { 11 } },
        { 42, 10, { 0, 3, 8, 4, 0 } },
        // Just above a power of two nearly half the 31-bit draws fall in the rejected top block:
        // the first two draws of seed 0 do (kept, they would give 495999535 and 711764123), so
        // the first value comes from the third.
        { 0, (1 << 30) + 1, { 516548029, 663681053, 251269761 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " bound " << c.bound);
        java_util_Random* random = java_util_Random::create(c.seed);
        ASSERT_NE(random, nullptr);
        std::vector<int32_t> drawn;
        for (size_t i = 0; i < c.values.size(); ++i)
            drawn.push_back(c.bound ? random->nextInt(c.bound) : random->nextInt());
        EXPECT_EQ(drawn, c.values);
    }
    EXPECT_EQ(java_util_Random::create(0)->nextLong(), -4962768465676381896LL);
    // The top 24 bits of the same first step that gives -1155484576.
    EXPECT_FLOAT_EQ(java_util_Random::create(0)->nextFloat(), 12263604.0f / 16777216.0f);
}

TEST_F(Randoms, SeedFieldHoldsTheScrambledLow48Bits)
{
    java_util_Random* random = java_util_Random::create(-1);
    EXPECT_EQ(random->seed, (int64_t(-1) ^ 0x5DEECE66DLL) & ((int64_t(1) << 48) - 1));
    random->setSeed(0);
    EXPECT_EQ(random->seed, 0x5DEECE66DLL);
    random->nextInt();
    EXPECT_EQ(random->seed >> 48, 0) << "only 48 bits are ever set";
}

TEST_F(Randoms, DefaultSeedComesFromTheClock)
{
    int64_t now = m_clock.tickMs();
    java_util_Random* random = java_util_Random::create();
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->seed, (now ^ 0x5DEECE66DLL) & ((int64_t(1) << 48) - 1));
}

TEST_F(Randoms, NonPositiveBoundRaisesAndLeavesTheSeed)
{
    java_util_Random* random = java_util_Random::create(7);
    for (int32_t bound : { 0, -5, INT32_MIN }) {
        SCOPED_TRACE(bound);
        int64_t before = random->seed;
        EXPECT_EQ(random->nextInt(bound), 0);
        java_lang_Throwable* raised = tolv::exceptionPending();
        tolv::clearPendingException();
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(raised->classId, tolv::exc::IllegalArgumentException);
        EXPECT_EQ(raised->getMessage(), StaticClass::stringConstant(tolv::sc::kNonPositiveBoundMessage));
        EXPECT_EQ(random->seed, before);
    }
}

TEST_F(Randoms, BoundOneStillStepsOnce)
{
    java_util_Random* once = java_util_Random::create(99);
    java_util_Random* reference = java_util_Random::create(99);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(once->nextInt(1), 0);
        reference->next(31);
        EXPECT_EQ(once->seed, reference->seed);
    }
}

// Bounds just above a power of two reject the most draws; every value stays in range and the
// rejection keeps the two halves of the range balanced.
TEST_F(Randoms, LargeBoundsStayInRangeAndBalanced)
{
    java_util_Random* random = java_util_Random::create(12345);
    const int32_t bound = (1 << 30) + 1;
    int lowerHalf = 0;
    for (int i = 0; i < 4000; ++i) {
        int32_t value = random->nextInt(bound);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, bound);
        if (value < bound / 2)
            ++lowerHalf;
    }
    EXPECT_NEAR(lowerHalf, 2000, 200);
}
