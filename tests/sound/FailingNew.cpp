#include "tests/sound/FailingNew.h"

#include "tests/platform/NewCounter.h"

#include <new>

namespace {

thread_local int t_failing = 0;

// Called by every operator new of this thread before it takes its block (NewCounter.cpp); the
// nothrow forms turn the exception into null.
void failAllocation()
{
    throw std::bad_alloc();
}

}

namespace sound_test {

FailingNew::FailingNew()
{
    if (t_failing++ == 0)
        test_support::setNewHookOfThisThread(&failAllocation);
}

FailingNew::~FailingNew()
{
    if (--t_failing == 0)
        test_support::setNewHookOfThisThread(nullptr);
}

}
