#pragma once
// The GDI calls of the display code: a 16-bit DIB section as the back buffer, device contexts,
// and the stretch of the back buffer onto the device screen, which hands the frame to the host.

// The object types are complete here so that a bitmap or brush converts to HGDIOBJ and back.
#include "wince/Brush.h"
#include "wince/DibSection.h"

namespace wince {

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;

// Stretch modes. Every mode samples the nearest source pixel: the device build stretches with
// COLORONCOLOR, and a smooth mode only ever served a switch that is off.
constexpr int BLACKONWHITE = 1;
constexpr int COLORONCOLOR = 3;
constexpr int BILINEAR = 5;

constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: top-down rows
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

// The header followed by the red, green and blue masks of a BI_BITFIELDS bitmap.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    DWORD bmiColors[3];
};

// The screen of `window` (nullptr: the whole screen); nullptr for a handle that is no window.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// Only 16-bit RGB565 bitmaps (BI_BITFIELDS with masks 0xF800, 0x07E0, 0x001F), 1 to 4096
// pixels each way, are made; anything else gives nullptr and ERROR_INVALID_PARAMETER.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Selects a bitmap (memory contexts only) or a brush; returns the one it replaces.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// FALSE for stock objects and for objects still selected into a context.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);

int SetStretchBltMode(HDC dc, int mode);
// Copies a source rectangle of a memory context's bitmap onto a destination rectangle, nearest
// pixel, clipped to the destination. The source rectangle must lie inside the bitmap; negative
// extents (mirroring) are refused. Onto a screen context, the result is presented.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

}
