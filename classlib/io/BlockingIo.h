#pragma once
// Host file calls block, so a runtime thread makes them parked (a safe region): a collection
// can run meanwhile. The call must not touch the managed heap; data moves through native
// buffers and is copied into arrays after the call returns.

#include "runtime/Runtime.h"

#include <utility>

namespace tolv {

template<typename F>
auto blockingIo(F&& f)
{
    Runtime* runtime = Runtime::current();
    if (!runtime)
        return f();
    return runtime->threads().safeRegion(std::forward<F>(f));
}

}
