/*
 * Holds the installed ScreenSink in one atomic pointer, read with acquire and written with
 * release.
 */
#include "platform/lcdui/ScreenSink.h"

#include <atomic>

namespace lcdui {

namespace {

std::atomic<ScreenSink*> g_sink { nullptr };

}

ScreenSink* screenSink()
{
    return g_sink.load(std::memory_order_acquire);
}

void setScreenSink(ScreenSink* sink)
{
    g_sink.store(sink, std::memory_order_release);
}

}
