/*
 * Formats printf-style messages into single newline-terminated lines and passes each to the
 * installed sink, or to standard output when none is set. One mutex covers both replacing the sink
 * and running it. LogCapture installs a sink that appends to a heap-held buffer, and removes it on
 * destruction.
 */
#include "runtime/Log.h"

#include <cstdio>
#include <mutex>
#include <new>

namespace tolv {

namespace {

std::mutex g_sinkMutex;
LogSink g_sink;

constexpr size_t kLineBufferSize = 1024;

}

void vlog(const char* format, va_list args)
{
    // One byte beyond the formatting limit: a line cut to 1,023 characters puts its newline at
    // index 1,023 and its terminator at 1,024.
    char buffer[kLineBufferSize + 1];
    int n = std::vsnprintf(buffer, kLineBufferSize, format, args);
    if (n < 0)
        n = 0;
    size_t length = static_cast<size_t>(n) < kLineBufferSize ? static_cast<size_t>(n) : kLineBufferSize - 1;
    buffer[length] = '\n';
    buffer[length + 1] = '\0';

    std::lock_guard lock(g_sinkMutex);
    if (g_sink) {
        g_sink(std::string(buffer, length + 1));
        return;
    }
    std::fwrite(buffer, 1, length + 1, stdout);
    std::fflush(stdout);
}

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

void setLogSink(LogSink sink)
{
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void newHandler()
{
    std::fputs("ERROR: Operator new failed: out of store.\n", stdout);
    std::fflush(stdout);
    throw std::bad_alloc();
}

struct LogCapture::Shared {
    mutable std::mutex mutex;
    std::string text;
};

LogCapture::LogCapture()
    : m_shared(new Shared)
{
    Shared* shared = m_shared;
    setLogSink([shared](const std::string& line) {
        std::lock_guard lock(shared->mutex);
        shared->text += line;
    });
}

LogCapture::~LogCapture()
{
    // setLogSink takes the lock that every sink call holds, so once it returns no line can still
    // reach the lambda whose buffer is deleted next.
    setLogSink(nullptr);
    delete m_shared;
}

std::string LogCapture::text() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->text;
}

bool LogCapture::contains(const std::string& needle) const
{
    return text().find(needle) != std::string::npos;
}

void LogCapture::clear()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->text.clear();
}

}
