/*
 * Checks that Runtime reports the machine's physical memory: with figures fixed by
 * ScopedMemoryStatus, freeMemory answers the available and totalMemory the total physical bytes.
 * Allocating, collecting and exit(0) leave those figures unchanged. Once the scope ends, the
 * host's own GlobalMemoryStatus figures apply, and getRuntime keeps answering the same object.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/lang/Runtime.h"
#include "wince/System.h"

namespace {

using RuntimeMemory = RuntimeTest;

}

TEST_F(RuntimeMemory, FiguresAreTheMachinesPhysicalMemory)
{
    java_lang_Runtime* runtime = java_lang_Runtime::getRuntime();
    ASSERT_NE(runtime, nullptr) << "made by the static initialiser";
    EXPECT_EQ(runtime->classId, java_lang_Runtime::kClassId);

    wince::MEMORYSTATUS figures {};
    // The largest 32-bit signed value, so the test also shows it reaching int64_t with no sign
    // change.
    figures.dwTotalPhys = 0x7FFFFFFF;
    figures.dwAvailPhys = 123456789;
    // The virtual figures differ from the physical ones, so reporting the wrong pair would fail
    // the checks below.
    figures.dwTotalVirtual = 1000;
    figures.dwAvailVirtual = 10;
    {
        wince::ScopedMemoryStatus machine(figures);
        EXPECT_EQ(runtime->freeMemory(), int64_t { 123456789 }) << "the available physical memory";
        EXPECT_EQ(runtime->totalMemory(), int64_t { 0x7FFFFFFF }) << "the total physical memory";
        // Neither the heaps nor the collector move them.
        ASSERT_NE(IntArray::create(1000), nullptr);
        runtime->gc();
        // The test goes on after this call, so here exit returns and the figures can be checked
        // once more.
        runtime->exit(0);
        EXPECT_EQ(runtime->freeMemory(), int64_t { 123456789 });
    }

    // Without fixed figures, the host's own.
    wince::MEMORYSTATUS host {};
    wince::GlobalMemoryStatus(&host);
    EXPECT_EQ(runtime->totalMemory(), int64_t { host.dwTotalPhys });
    EXPECT_GE(runtime->freeMemory(), 0);
    // Only bounds are checked here, because the host's free memory changes from moment to moment.
    EXPECT_LE(runtime->freeMemory(), runtime->totalMemory());
    EXPECT_EQ(java_lang_Runtime::getRuntime(), runtime);
}
