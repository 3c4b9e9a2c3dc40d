/*
 * Allocates a bitmap's pixels once, aligned and zeroed, and maps row numbers counted from the top
 * onto the stored order, whether that order is top-down or bottom-up.
 */
#include "wince/DibSection.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace wince {

// Width 3 needs 6 bytes per row, which pads to a pitch of 8. A height of -10 gives 10 rows stored
// top-down.
DibSection::DibSection(int width, int height)
    : GdiObject(false)
    , m_width(width)
    , m_height(height < 0 ? -height : height)
    , m_topDown(height < 0)
    , m_pitchBytes((width * 2 + 3) & ~3)
{
    // 64-byte alignment suits wide copies; the size must be a multiple of the alignment.
    size_t bytes = static_cast<size_t>(m_pitchBytes) * m_height;
    size_t rounded = (bytes + 63) & ~size_t { 63 };
    auto* memory = static_cast<uint16_t*>(std::aligned_alloc(64, rounded));
    if (!memory)
        throw std::bad_alloc();
    // The whole rounded block is zeroed, padding included, so a new bitmap starts black.
    std::memset(memory, 0, rounded);
    m_bits.reset(memory);
}

void DibSection::Free::operator()(uint16_t* p) const
{
    std::free(p);
}

uint16_t* DibSection::row(int y)
{
    // In a bottom-up bitmap of height 10, row 0 is stored row 9.
    int stored = m_topDown ? y : m_height - 1 - y;
    return m_bits.get() + static_cast<ptrdiff_t>(stored) * (m_pitchBytes / 2);
}

int DibSection::rowStep() const
{
    // For bottom-up storage the step is negative, so moving down a row from row(0) walks backwards
    // through memory.
    return m_topDown ? m_pitchBytes / 2 : -(m_pitchBytes / 2);
}

}
