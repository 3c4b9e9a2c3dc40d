/*
 * Implements the GDI calls over DeviceContext, DibSection and Brush objects, which are handed out
 * as raw pointers. Every context and object created here is recorded in one of two registries, and
 * the calls look handles up there so that a pointer not in the registry is refused. Selecting a
 * bitmap or brush raises that object's selection count. Replacing it or releasing the context
 * lowers the count again, and DeleteObject checks the count before freeing. Drawing goes through
 * DeviceContext::paint, whose callback receives the target pixels, row step and size and clips to
 * them itself.
 */
#include "wince/Gdi.h"

#include "wince/Brush.h"
#include "wince/DeviceContext.h"
#include "wince/DibSection.h"
#include "wince/Kernel.h"
#include "wince/Window.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace wince {

namespace {

// Live contexts and objects, so a stale or foreign handle is refused rather than followed.
struct Live {
    std::mutex mutex;
    std::unordered_set<const void*> handles;

    void add(const void* h)
    {
        std::lock_guard lock(mutex);
        handles.insert(h);
    }
    // A null handle is never live, so callers need no separate null check.
    bool contains(const void* h)
    {
        std::lock_guard lock(mutex);
        return h && handles.count(h);
    }
    // Returns whether the handle was present, so a second release of the same pointer fails
    // instead of freeing it twice.
    bool remove(const void* h)
    {
        std::lock_guard lock(mutex);
        return handles.erase(h) != 0;
    }
};

// Function-local statics are built on first use, so no call depends on the order of static
// initialisation.
Live& liveDCs()
{
    static Live live;
    return live;
}

Live& liveObjects()
{
    static Live live;
    return live;
}

// The stock brushes are created and registered once. Their stock flag makes DeleteObject refuse
// them. Any other value of which gives nullptr.
Brush* stockBrush(int which)
{
    static Brush black(RGB(0, 0, 0), true);
    static Brush white(RGB(255, 255, 255), true);
    static bool registered = [] {
        liveObjects().add(&black);
        liveObjects().add(&white);
        return true;
    }();
    (void)registered;
    if (which == BLACK_BRUSH)
        return &black;
    if (which == WHITE_BRUSH)
        return &white;
    return nullptr;
}

bool isRgb565(const BITMAPINFO& info)
{
    const BITMAPINFOHEADER& h = info.bmiHeader;
    // Accepts only 16-bit RGB565 bit fields. A larger biSize is allowed, but the masks are read
    // right after the header.
    return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biPlanes == 1 && h.biBitCount == 16 && h.biCompression == BI_BITFIELDS
        && info.bmiColors[0] == 0xF800 && info.bmiColors[1] == 0x07E0 && info.bmiColors[2] == 0x001F;
}

bool sizeAllowed(LONG width, LONG height)
{
    constexpr LONG limit = 4096;
    // Width must be 1 to 4096. Height may be negative (top-down rows) but not zero, so -4096 to
    // 4096 excluding 0.
    return width >= 1 && width <= limit && height != 0 && height >= -limit && height <= limit;
}

// Drops the counts this context held, so the objects can be deleted once the context is gone.
void releaseSelections(DeviceContext& dc)
{
    if (dc.bitmap())
        dc.bitmap()->addSelection(-1);
    if (dc.brush())
        dc.brush()->addSelection(-1);
}

}

HDC GetDC(HWND window)
{
    // A null window is allowed and means the whole screen; each call creates a new context.
    if (window && !Window::find(window)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* dc = new DeviceContext(DeviceContext::Kind::Screen, window);
    liveDCs().add(dc);
    return dc;
}

int ReleaseDC(HWND, HDC dc)
{
    // Only screen contexts are released here; memory contexts go through DeleteDC.
    if (!dc || dc->kind() != DeviceContext::Kind::Screen || !liveDCs().remove(dc))
        return 0;
    releaseSelections(*dc);
    delete dc;
    return 1;
}

HDC CreateCompatibleDC(HDC dc)
{
    // The given context is only validated; the new memory context starts without a bitmap.
    if (dc && !liveDCs().contains(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* memory = new DeviceContext(DeviceContext::Kind::Memory, nullptr);
    liveDCs().add(memory);
    return memory;
}

BOOL DeleteDC(HDC dc)
{
    if (!dc || dc->kind() != DeviceContext::Kind::Memory || !liveDCs().remove(dc))
        return FALSE;
    releaseSelections(*dc);
    delete dc;
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    if (!info || usage != DIB_RGB_COLORS || section || !isRgb565(*info)
        || !sizeAllowed(info->bmiHeader.biWidth, info->bmiHeader.biHeight)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // Clears the caller's pointer on failure so no stale value is left in it.
        if (bits)
            *bits = nullptr;
        return nullptr;
    }
    auto* bitmap = new DibSection(info->bmiHeader.biWidth, info->bmiHeader.biHeight);
    liveObjects().add(bitmap);
    if (bits)
        *bits = bitmap->bits();
    return bitmap;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!liveDCs().contains(dc) || !liveObjects().contains(object))
        return nullptr;
    if (auto* bitmap = dynamic_cast<DibSection*>(object)) {
        DibSection* previous = dc->bitmap();
        // A bitmap can be selected into one memory context at a time.
        if (dc->kind() != DeviceContext::Kind::Memory || (bitmap != previous && bitmap->selections() > 0))
            return nullptr;
        if (previous)
            previous->addSelection(-1);
        bitmap->addSelection(1);
        dc->setBitmap(bitmap);
        return previous;
    }
    // Brushes have no one-context limit, so a brush may be selected into any number of contexts.
    if (auto* brush = dynamic_cast<Brush*>(object)) {
        Brush* previous = dc->brush();
        if (previous)
            previous->addSelection(-1);
        brush->addSelection(1);
        dc->setBrush(brush);
        return previous;
    }
    // Any other kind of object changes nothing.
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!liveObjects().contains(object) || object->stock() || object->selections() > 0)
        return FALSE;
    liveObjects().remove(object);
    delete object;
    return TRUE;
}

HGDIOBJ GetStockObject(int which)
{
    return stockBrush(which);
}

int SetStretchBltMode(HDC dc, int mode)
{
    // Accepts modes 1 to 5, returns the previous mode, and returns 0 on failure.
    if (!liveDCs().contains(dc) || mode < BLACKONWHITE || mode > BILINEAR)
        return 0;
    int previous = dc->stretchMode();
    dc->setStretchMode(mode);
    return previous;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop)
{
    if (rop != SRCCOPY || !liveDCs().contains(dest) || !liveDCs().contains(source))
        return FALSE;
    DibSection* from = source->kind() == DeviceContext::Kind::Memory ? source->bitmap() : nullptr;
    // The bounds are written as sx > width - sw so that sx + sw cannot overflow.
    if (!from || width <= 0 || height <= 0 || sw <= 0 || sh <= 0 || sx < 0 || sy < 0
        || sx > from->width() - sw || sy > from->height() - sh)
        return FALSE;
    // Both paths write every pixel of the destination rectangle.
    const bool everyPixel = dest->covers(x, y, width, height);
    return dest->paint([&](uint16_t* origin, int rowStep, int destWidth, int destHeight) {
        int left = std::max(x, 0);
        // The sums are taken in 64 bits so that a large x plus width cannot overflow int.
        int right = std::min<int64_t>(int64_t { x } + width, destWidth);
        int top = std::max(y, 0);
        int bottom = std::min<int64_t>(int64_t { y } + height, destHeight);
        if (left >= right || top >= bottom)
            return;
        // Same size (every frame of a device whose screen matches the back buffer): row copies.
        if (width == sw && height == sh) {
            // The clipped-off part (left - x) also shifts the source column, so each row starts
            // where the unclipped copy would have been.
            for (int ty = top; ty < bottom; ++ty)
                std::memcpy(origin + static_cast<ptrdiff_t>(ty) * rowStep + left, from->row(sy + (ty - y)) + sx + (left - x),
                            sizeof(uint16_t) * (right - left));
            return;
        }
        // Nearest neighbour: target column tx reads source column sx + (tx - x) sw / width,
        // stepped as a whole part and a remainder, so no table is built per call.
        const int64_t firstOffset = int64_t { left - x } * sw;
        const int64_t wholeStep = sw / width;
        const int64_t remainderStep = sw % width;
        for (int ty = top; ty < bottom; ++ty) {
            // Rows use the same nearest rule directly: source row sy + floor((ty - y) * sh /
            // height).
            const uint16_t* in = from->row(sy + static_cast<int>(int64_t { ty - y } * sh / height)) + sx;
            uint16_t* out = origin + static_cast<ptrdiff_t>(ty) * rowStep;
            int64_t column = firstOffset / width;
            int64_t remainder = firstOffset % width;
            for (int tx = left; tx < right; ++tx) {
                out[tx] = in[column];
                column += wholeStep;
                remainder += remainderStep;
                if (remainder >= width) {
                    remainder -= width;
                    ++column;
                }
            }
        }
    }, everyPixel) ? TRUE : FALSE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!liveDCs().contains(dc) || !rect || !liveObjects().contains(brush))
        return 0;
    uint16_t colour = brush->rgb565();
    return dc->paint([&](uint16_t* origin, int rowStep, int width, int height) {
        // The rectangle's right and bottom edges are exclusive, and the rectangle is clipped to
        // the target.
        int left = std::max<LONG>(rect->left, 0);
        int right = std::min<LONG>(rect->right, width);
        int top = std::max<LONG>(rect->top, 0);
        int bottom = std::min<LONG>(rect->bottom, height);
        // Testing left < right here means a rectangle that is empty across its width writes
        // nothing.
        for (int row = top; row < bottom && left < right; ++row)
            std::fill(origin + static_cast<ptrdiff_t>(row) * rowStep + left, origin + static_cast<ptrdiff_t>(row) * rowStep + right, colour);
    }) ? 1 : 0;
}

}
