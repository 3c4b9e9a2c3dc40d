#pragma once
// Counts the calls of the global operator new made by the calling thread, so a test can say that
// a path takes nothing from the C++ heap. The replacement operators live in NewCounter.cpp.

#include <cstdint>

namespace test_support {

uint64_t newCallsOfThisThread();

// A function each operator new of the calling thread calls after counting, while it is set (it
// must not allocate): a test can see where the allocations come from. nullptr unsets it.
void setNewHookOfThisThread(void (*hook)());

}
