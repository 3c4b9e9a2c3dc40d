#pragma once
// The runtime's debug log: printf-style lines to standard output (or to a sink tests install).

#include <cstdarg>
#include <functional>
#include <string>

namespace tolv {

// Formats one line; the text is cut at 1,023 characters rather than overrunning anything, and
// one newline is appended.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vlog(const char* format, va_list args);

// Where finished lines go. Null restores standard output. Tests capture lines with it.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

// Handler for a failed native `new`: writes its message straight to standard output and throws
// std::bad_alloc.
void newHandler();

// Captures log lines for the lifetime of a scope (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::string text() const;
    bool contains(const std::string& needle) const;
    void clear();

private:
    struct Shared;
    Shared* m_shared;
};

}
