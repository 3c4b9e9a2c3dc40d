#pragma once
// A device context: either the device screen (GetDC of a window; what is drawn there is shown)
// or a memory context drawing into the bitmap selected into it.

#include "wince/FunctionRef.h"
#include "wince/WinTypes.h"

namespace wince {

class DeviceContext {
public:
    enum class Kind {
        Screen,
        Memory,
    };

    DeviceContext(Kind kind, HWND window)
        : m_kind(kind)
        , m_window(window)
    {
    }

    Kind kind() const { return m_kind; }
    HWND window() const { return m_window; }

    DibSection* bitmap() const { return m_bitmap; }
    void setBitmap(DibSection* bitmap) { m_bitmap = bitmap; }
    Brush* brush() const { return m_brush; }
    void setBrush(Brush* brush) { m_brush = brush; }
    int stretchMode() const { return m_stretchMode; }
    void setStretchMode(int mode) { m_stretchMode = mode; }

    // Runs `paint` on this context's pixels: the first pixel of the top row, the step between
    // rows in pixels, and the size. A memory context without a bitmap has nothing to paint on.
    // `everyPixel` promises that `paint` writes every pixel it is given (the screen then need not
    // keep what it showed before).
    using Painter = FunctionRef<void(uint16_t* origin, int rowStep, int width, int height)>;
    bool paint(Painter paint, bool everyPixel = false);
    // Whether the rectangle covers every pixel of this context.
    bool covers(int x, int y, int width, int height) const;

private:
    Kind m_kind;
    HWND m_window;
    DibSection* m_bitmap = nullptr;
    Brush* m_brush = nullptr;
    int m_stretchMode = 1; // BLACKONWHITE, the platform's initial mode
};

}
