/*
 * Holds one process-wide reporter behind a mutex; while none is installed, each notice is printed
 * to standard error as "caption: text".
 */
#include "wince/NetworkReport.h"

#include <cstdio>
#include <mutex>

namespace wince {

namespace {

std::mutex g_reportMutex;

NetworkReporter& installed()
{
    static NetworkReporter reporter;
    return reporter;
}

}

void setNetworkReporter(NetworkReporter reporter)
{
    std::lock_guard lock(g_reportMutex);
    installed() = std::move(reporter);
}

void reportNetworkError(const std::string& caption, const std::string& text)
{
    NetworkReporter reporter;
    {
        std::lock_guard lock(g_reportMutex);
        // Copied out, so the reporter runs after the lock is released.
        reporter = installed();
    }
    if (reporter)
        reporter(caption, text);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}
