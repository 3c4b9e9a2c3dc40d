#include "tests/runtime/RuntimeFixture.h"

#include "classlib/lang/Runtime.h"

namespace {

using RuntimeMemory = RuntimeTest;

}

TEST_F(RuntimeMemory, FiguresAreThoseOfTheTwoHeaps)
{
    java_lang_Runtime* runtime = java_lang_Runtime::getRuntime();
    ASSERT_NE(runtime, nullptr) << "made by the static initialiser";
    EXPECT_EQ(runtime->classId, java_lang_Runtime::kClassId);
    EXPECT_EQ(runtime->totalMemory(), int64_t { 2 << 20 }) << "the fixture's two heaps of 1 MiB";

    int64_t before = runtime->freeMemory();
    EXPECT_GT(before, 0);
    EXPECT_LT(before, runtime->totalMemory()) << "the pool already uses some";
    ASSERT_NE(IntArray::create(1000), nullptr);
    int64_t after = runtime->freeMemory();
    EXPECT_LE(after, before - 4000) << "an object and a body of 4,000 bytes";

    runtime->gc();
    runtime->exit(0);
    EXPECT_EQ(runtime->freeMemory(), after) << "neither collects nor ends anything";
    EXPECT_EQ(java_lang_Runtime::getRuntime(), runtime);
}
