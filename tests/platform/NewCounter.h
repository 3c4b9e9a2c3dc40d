#pragma once
// Counts the calls of the global operator new made by the calling thread, so a test can say that
// a path takes nothing from the C++ heap. The replacement operators live in NewCounter.cpp.

#include <cstdint>

namespace test_support {

uint64_t newCallsOfThisThread();

}
