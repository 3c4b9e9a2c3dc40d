#include "wince/DeviceContext.h"

#include "wince/Backend.h"
#include "wince/DibSection.h"

namespace wince {

bool DeviceContext::paint(Painter paint)
{
    if (m_kind == Kind::Memory) {
        if (!m_bitmap)
            return false;
        paint(m_bitmap->row(0), m_bitmap->rowStep(), m_bitmap->width(), m_bitmap->height());
        return true;
    }
    DeviceScreen& screen = backend().screen();
    screen.update([&](uint16_t* pixels, int pitch) { paint(pixels, pitch, screen.width(), screen.height()); });
    return true;
}

}
