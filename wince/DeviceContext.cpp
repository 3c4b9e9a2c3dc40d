/*
 * Gives painters one pixel interface for both targets. A memory context paints into its selected
 * DibSection directly. A screen context paints through the backend's DeviceScreen, which locks the
 * screen and counts a new frame.
 */
#include "wince/DeviceContext.h"

#include "wince/Backend.h"
#include "wince/DibSection.h"

namespace wince {

bool DeviceContext::paint(Painter paint, bool everyPixel)
{
    if (m_kind == Kind::Memory) {
        if (!m_bitmap)
            return false;
        // Passing row(0) and rowStep() gives a bottom-up bitmap a negative step, so painters
        // always go from the top row down.
        paint(m_bitmap->row(0), m_bitmap->rowStep(), m_bitmap->width(), m_bitmap->height());
        return true;
    }
    DeviceScreen& screen = backend().screen();
    screen.update([&](uint16_t* pixels, int pitch) { paint(pixels, pitch, screen.width(), screen.height()); }, everyPixel);
    return true;
}

bool DeviceContext::covers(int x, int y, int width, int height) const
{
    int targetWidth = 0, targetHeight = 0;
    if (m_kind == Kind::Memory) {
        if (!m_bitmap)
            return false;
        targetWidth = m_bitmap->width();
        targetHeight = m_bitmap->height();
    } else {
        targetWidth = backend().screen().width();
        targetHeight = backend().screen().height();
    }
    // The sums are taken in 64 bits so that x + width cannot overflow. For example, x = -5 and
    // width = 250 on a 240-wide target gives 245 >= 240.
    return x <= 0 && y <= 0 && int64_t { x } + width >= targetWidth && int64_t { y } + height >= targetHeight;
}

}
