/*
 * Formats a message in two passes, escapes it through tolv::shownText, shortens it and writes it
 * to the log and to standard error; both public functions share this path.
 */
#include "platform/app/StartupReport.h"

#include "classlib/io/ShownText.h"
#include "runtime/Log.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr size_t kMessageLimit = 1023;

void report(const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    // The sizing pass works on a copy, since using a va_list consumes it; a negative length gives
    // an empty string.
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    std::string shown = tolv::shownText(text, SIZE_MAX);
    if (shown.size() > kMessageLimit) {
        // Cut on a character boundary; the reason comes first, so only quoted data is lost.
        size_t cut = kMessageLimit - 3;
        // Steps back over UTF-8 continuation bytes, so the cut never splits a character; with the
        // "..." added the message stays at 1,023 bytes or fewer.
        while (cut > 0 && (static_cast<uint8_t>(shown[cut]) & 0xC0) == 0x80)
            --cut;
        shown = shown.substr(0, cut) + "...";
    }
    tolv::log("%s", shown.c_str());
    std::fprintf(stderr, "quellmark: %s\n", shown.c_str());
    std::fflush(stderr);
}

}

void reportStartupFailure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(format, args);
    va_end(args);
}

void reportStartupNote(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(format, args);
    va_end(args);
}
