#include "tests/platform/NewCounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local uint64_t t_newCalls = 0;

}

namespace test_support {

uint64_t newCallsOfThisThread()
{
    return t_newCalls;
}

}

// The array forms and the nothrow forms of the library forward to these.
void* operator new(std::size_t size)
{
    ++t_newCalls;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
