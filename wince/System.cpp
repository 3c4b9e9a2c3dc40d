/*
 * Answers system queries from the host: the UI language from the POSIX locale variables, memory
 * figures from sysinfo unless a ScopedMemoryStatus installed fixed ones, a fixed platform name,
 * and refusals for every dynamic-library call.
 */
#include "wince/System.h"

#include "wince/Kernel.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/sysinfo.h>

namespace wince {

namespace {

DWORD capped(uint64_t bytes)
{
    return static_cast<DWORD>(std::min<uint64_t>(bytes, 0x7FFFFFFF));
}

// The figures a ScopedMemoryStatus installed, or null for the host's.
std::atomic<const MEMORYSTATUS*> g_fixedMemoryStatus { nullptr };

}

LANGID languageOfLocale(std::string_view locale)
{
    std::string language;
    // Takes the leading letters lowercased, stopping at the first other character: "pt_BR" gives
    // "pt" and so MAKELANGID(0x16, 0x01) = 0x0416; "C" and "" give English, 0x0409.
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    struct Entry {
        const char* code;
        LANGID primary;
    };
    static constexpr Entry known[] = {
        { "cs", LANG_CZECH }, { "de", LANG_GERMAN }, { "es", LANG_SPANISH }, { "fr", LANG_FRENCH }, { "pt", LANG_PORTUGUESE },
    };
    for (const Entry& entry : known) {
        if (language == entry.code)
            return MAKELANGID(entry.primary, SUBLANG_DEFAULT);
    }
    return MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
}

LANGID GetUserDefaultUILanguage()
{
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(name);
        // A variable that is set but empty is skipped and the next one is tried.
        if (value && *value)
            return languageOfLocale(value);
    }
    return languageOfLocale("");
}

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    if (!status)
        return;
    if (const MEMORYSTATUS* fixed = g_fixedMemoryStatus.load()) {
        *status = *fixed;
        status->dwLength = sizeof(MEMORYSTATUS);
        return;
    }
    struct sysinfo info {};
    ::sysinfo(&info);
    // A zero mem_unit is read as 1 and the counts are multiplied out in 64 bits; if sysinfo fails,
    // the zeroed info yields all-zero figures and a load of 0.
    uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    uint64_t total = uint64_t { info.totalram } * unit;
    uint64_t available = uint64_t { info.freeram } * unit;
    uint64_t swapTotal = uint64_t { info.totalswap } * unit;
    uint64_t swapFree = uint64_t { info.freeswap } * unit;
    *status = MEMORYSTATUS {};
    status->dwLength = sizeof(MEMORYSTATUS);
    // Integer division rounds the used share up: 8 GiB total with 2 GiB free gives 100 - 25 = 75;
    // with a third free, 100 - 33 = 67.
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - available * 100 / total) : 0;
    status->dwTotalPhys = capped(total);
    status->dwAvailPhys = capped(available);
    status->dwTotalPageFile = capped(swapTotal);
    status->dwAvailPageFile = capped(swapFree);
    status->dwTotalVirtual = capped(total + swapTotal);
    status->dwAvailVirtual = capped(available + swapFree);
}

// m_figures is declared before m_previous, so it is filled before its address is published; the
// destructor restores the old pointer, so nested scopes must end in reverse order.
ScopedMemoryStatus::ScopedMemoryStatus(const MEMORYSTATUS& figures)
    : m_figures(figures)
    , m_previous(g_fixedMemoryStatus.exchange(&m_figures))
{
}

ScopedMemoryStatus::~ScopedMemoryStatus()
{
    g_fixedMemoryStatus.store(m_previous);
}

BOOL SystemParametersInfoW(UINT action, UINT size, void* param, UINT)
{
    static constexpr char16_t platform[] = u"Linux";
    // sizeof platform is 12 bytes, five units plus the terminator, which is copied as well.
    if (action != SPI_GETPLATFORMTYPE || !param || size < sizeof platform) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(param, platform, sizeof platform);
    return TRUE;
}

HMODULE LoadLibraryW(LPCWSTR)
{
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddressW(HMODULE, LPCWSTR)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL FreeLibrary(HMODULE)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

}
