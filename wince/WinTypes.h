#pragma once
// The basic types and handles of the platform services, declared as the platform code expects
// them. Widths follow the 32-bit device: DWORD and UINT are 32 bits; WPARAM and LPARAM stay
// pointer-sized so a pointer still fits in a message parameter on a 64-bit host. Wide strings
// are UTF-16 (char16_t), never wchar_t, which is 32 bits on Linux.

#include <cstdint>

namespace wince {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using BOOL = int32_t;
using LANGID = uint16_t;
using COLORREF = uint32_t;
using WCHAR = char16_t;
using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr DWORD INFINITE = 0xFFFFFFFFu;

class Window;
class DeviceContext;
class GdiObject;
class DibSection;
class Brush;
class KernelObject;
class Thread;

using HWND = Window*;
using HDC = DeviceContext*;
using HGDIOBJ = GdiObject*;
using HBITMAP = DibSection*;
using HBRUSH = Brush*;
using HANDLE = KernelObject*;
using HINSTANCE = void*;
using HMODULE = void*;
using HWAVEOUT = void*;
using FARPROC = void (*)();

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Error codes returned by GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_OUTOFMEMORY = 14;

inline WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(int lo, int hi)
{
    return static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(hi & 0xFFFF) << 16) | static_cast<DWORD>(lo & 0xFFFF)));
}
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

}
