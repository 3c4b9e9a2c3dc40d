/*
 * Decodes PNG data held in memory through libpng into a 16-bit PixelSurface. The constructor
 * creates libpng's read and info structures with allocation, error and read callbacks. readInfo
 * must then succeed before decodeInto, which checks the surface size, decodes every row into a
 * temporary RGBA8 buffer, converts the rows delivered and frees the buffer. Any libpng error
 * longjmps back to the setjmp in readInfo or readRows, which then return false.
 */
#include "platform/lcdui/PngDecoder.h"

#include "platform/lcdui/PixelFormat.h"

#include "runtime/Log.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace lcdui {

namespace {

png_voidp PngMalloc(png_structp, png_alloc_size_t size)
{
    return std::malloc(size);
}

void PngFree(png_structp, png_voidp memory)
{
    std::free(memory);
}

// libpng's error path: one log line, then back to the member that called libpng.
[[noreturn]] void PngError(png_structp png, png_const_charp message)
{
    // After logging, the jump returns to whichever member set the jump point; this handler never
    // returns to libpng.
    tolv::log("PNG decoding stopped: %s", message ? message : "");
    png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on.
void PngWarning(png_structp, png_const_charp)
{
}

// Copies the requested bytes from the data; asking beyond its end is a libpng error.
void PngReadData(png_structp png, png_bytep out, png_size_t count)
{
    auto* input = static_cast<PngDecoder::Input*>(png_get_io_ptr(png));
    // position only grows after this check, so it never exceeds size and the subtraction cannot
    // wrap. png_error ends in PngError's jump and does not come back.
    if (count > input->size - input->position)
        png_error(png, "read past the end of the data");
    std::memcpy(out, input->data + input->position, count);
    input->position += count;
}

}

PngDecoder::PngDecoder(std::span<const uint8_t> data)
    : m_data(data)
{
    // The read state lives in the object, and the read callback reaches it through libpng's I/O
    // pointer.
    m_input = { data.data(), data.size(), 0 };
    m_png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning, nullptr, PngMalloc, PngFree);
    if (!m_png) {
        tolv::log("PNG decoder could not be created");
        return;
    }
    m_info = png_create_info_struct(m_png);
    if (!m_info) {
        tolv::log("PNG decoder could not be created");
        // Clearing m_png makes readInfo refuse to run and the destructor skip its cleanup.
        png_destroy_read_struct(&m_png, nullptr, nullptr);
        m_png = nullptr;
        return;
    }
    png_set_read_fn(m_png, &m_input, PngReadData);
}

PngDecoder::~PngDecoder()
{
    if (m_png)
        png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
}

bool PngDecoder::readInfo()
{
    // A second call also returns false, as does a decoder whose creation failed.
    if (!m_png || m_infoRead)
        return false;
    if (setjmp(png_jmpbuf(m_png)))
        return false;
    png_read_info(m_png, m_info);
    m_width = png_get_image_width(m_png, m_info);
    m_height = png_get_image_height(m_png, m_info);
    int colourType = png_get_color_type(m_png, m_info);
    m_hasAlphaChannel = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    m_hasTransparency = png_get_valid(m_png, m_info, PNG_INFO_tRNS) != 0;
    // Whatever the file holds, the rows arrive as R, G, B, A with 8 bits each.
    png_set_expand(m_png);
    png_set_strip_16(m_png);
    png_set_gray_to_rgb(m_png);
    // Opaque images get a 0xFF alpha byte after each pixel; for tRNS images, png_set_expand
    // already produces the alpha channel.
    if (!m_hasAlphaChannel && !m_hasTransparency)
        png_set_filler(m_png, 0xFF, PNG_FILLER_AFTER);
    // 1 for a plain image, more for an interlaced one; every pass reads all rows.
    m_passes = png_set_interlace_handling(m_png);
    png_read_update_info(m_png, m_info);
    // Checks that the transforms really give 4 bytes per pixel before any buffer is sized from the
    // width.
    if (png_get_rowbytes(m_png, m_info) != static_cast<size_t>(m_width) * 4 || png_get_channels(m_png, m_info) != 4) {
        tolv::log("PNG decoding stopped: unexpected row layout");
        return false;
    }
    m_infoRead = true;
    return true;
}

bool PngDecoder::readRows()
{
    if (setjmp(png_jmpbuf(m_png)))
        return false;
    const size_t rowBytes = static_cast<size_t>(m_width) * 4;
    for (int pass = 0; pass < m_passes; ++pass) {
        for (uint32_t y = 0; y < m_height; ++y) {
            // Each pass of an interlaced image fills in more of every row, so rows count as done
            // only during the last pass.
            png_read_row(m_png, m_rgba.data() + y * rowBytes, nullptr);
            if (pass == m_passes - 1)
                m_rowsDone = y + 1;
        }
    }
    png_read_end(m_png, nullptr);
    return true;
}

bool PngDecoder::decodeInto(const PixelSurface& surface, Conversion conversion)
{
    if (!m_infoRead || surface.width != static_cast<int32_t>(m_width) || surface.height != static_cast<int32_t>(m_height))
        return false;
    // The buffer starts zeroed, so any pixel libpng never reached converts from ARGB 0.
    m_rgba.assign(static_cast<size_t>(m_width) * m_height * 4, 0);
    m_rowsDone = 0;
    bool complete = readRows();
    // A failure after the last row (a damaged chunk behind the image data) loses nothing.
    uint32_t rows = isInterlaced() || m_rowsDone == m_height ? m_height : m_rowsDone;
    convertRows(surface, conversion, rows);
    // Swapping with an empty vector releases the buffer's memory, not just its contents.
    std::vector<uint8_t>().swap(m_rgba);
    // A non-interlaced image whose rows all arrived counts as decoded even when png_read_end
    // failed.
    return complete || (!isInterlaced() && rows == m_height);
}

void PngDecoder::convertRows(const PixelSurface& surface, Conversion conversion, uint32_t rows)
{
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* in = m_rgba.data() + static_cast<size_t>(y) * m_width * 4;
        uint16_t* out = surface.at(0, y);
        for (uint32_t x = 0; x < m_width; ++x, in += 4) {
            // The rows hold R, G, B, A; they are reassembled as ARGB for the shared conversions.
            uint32_t argb = uint32_t(in[3]) << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
            switch (conversion) {
            case Conversion::ColourKey:
                // Only alpha 0 becomes the key; any partial alpha is dropped and the pixel becomes
                // opaque.
                out[x] = in[3] == 0 ? kColourKey : toRgb565(argb);
                break;
            case Conversion::Argb4444:
                out[x] = toArgb4444(argb);
                break;
            case Conversion::Rgb565:
                out[x] = toRgb565(argb);
                break;
            }
        }
    }
}

}
