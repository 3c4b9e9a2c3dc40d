#include "platform/app/StartupReport.h"

#include "runtime/Log.h"

#include <cstdarg>
#include <cstdio>

void reportStartupFailure(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    tolv::log("%s", text);
    std::fprintf(stderr, "quellmark: %s\n", text);
    std::fflush(stderr);
}
