#pragma once
// System information: the user's language, memory, the platform type, and the dynamic
// libraries of the device (none exist here, so the DirectDraw display cannot open).

#include "wince/WinTypes.h"

#include <string_view>

namespace wince {

constexpr LANGID LANG_CZECH = 0x05;
constexpr LANGID LANG_GERMAN = 0x07;
constexpr LANGID LANG_ENGLISH = 0x09;
constexpr LANGID LANG_SPANISH = 0x0A;
constexpr LANGID LANG_FRENCH = 0x0C;
constexpr LANGID LANG_PORTUGUESE = 0x16;
constexpr LANGID SUBLANG_DEFAULT = 0x01;

constexpr LANGID MAKELANGID(LANGID primary, LANGID sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr LANGID PRIMARYLANGID(LANGID id) { return static_cast<LANGID>(id & 0x3FF); }

// The language of a POSIX locale name ("de_DE.UTF-8", "pt_BR", "fr"): one of the languages
// the program has texts for, otherwise English.
LANGID languageOfLocale(std::string_view locale);
// From the first set of LC_ALL, LC_MESSAGES and LANG, as the C library would choose.
LANGID GetUserDefaultUILanguage();

struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad; // percent in use
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
};
// The host's figures (its RAM and swap). Byte counts are capped at 0x7FFFFFFF, so they stay
// positive in a Java int as on the device.
void GlobalMemoryStatus(MEMORYSTATUS* status);

// Fixed figures for GlobalMemoryStatus for the lifetime of a scope (tests): the host's own change
// from moment to moment. dwLength is filled in as GlobalMemoryStatus fills it.
class ScopedMemoryStatus {
public:
    explicit ScopedMemoryStatus(const MEMORYSTATUS& figures);
    ~ScopedMemoryStatus();
    ScopedMemoryStatus(const ScopedMemoryStatus&) = delete;
    ScopedMemoryStatus& operator=(const ScopedMemoryStatus&) = delete;

private:
    MEMORYSTATUS m_figures;
    const MEMORYSTATUS* m_previous;
};

constexpr UINT SPI_GETPLATFORMTYPE = 257;
// SPI_GETPLATFORMTYPE writes "Linux" into `param` (`size` bytes); FALSE when it does not fit
// or for any other request.
BOOL SystemParametersInfoW(UINT action, UINT size, void* param, UINT flags);

// No device library exists on this host: always nullptr with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryW(LPCWSTR name);
FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);
BOOL FreeLibrary(HMODULE module);

}
