/*
 * Wraps a librsvg handle: the constructor parses the bytes and fixes the size in whole pixels, and
 * render and renderElement both go through renderWith. renderWith draws the whole document or one
 * element onto a fresh cairo ARGB32 surface of that size, then converts the premultiplied pixels
 * to straight-alpha ARGB. The SvgDocument owns the handle and releases it in its destructor;
 * copying is disabled so it is released once. Failures throw FormatError carrying the document
 * name and, where there is one, librsvg's message.
 */
#include "tools/art/SvgRender.h"

#include "tools/formats/FormatError.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

// librsvg lays out text through pango and fontconfig, which keep their font caches until the
// process ends; the leak checker of sanitizer builds is told that these are not ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\nleak:libpangocairo-1.0.so\n"
           "leak:librsvg-2.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libharfbuzz.so\n";
}
#endif

namespace tools {

namespace {

RsvgHandle* handleOf(void* h) { return static_cast<RsvgHandle*>(h); }

// Copies the message before freeing the GError, falling back to "unknown error" when none was
// given; the error must not be used after this call.
std::string takeMessage(GError* error)
{
    std::string message = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return message;
}

}

SvgDocument::SvgDocument(std::span<const uint8_t> bytes, const std::string& name)
    : m_name(name)
{
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
    if (!handle)
        throw FormatError(name + ": not an SVG picture librsvg can read: " + takeMessage(error));
    m_handle = handle;
    gdouble w = 0, h = 0;
    // The handle is released here because the destructor does not run when the constructor throws.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w < 1 || h < 1 || w > 4096 || h > 4096) {
        g_object_unref(handle);
        m_handle = nullptr;
        throw FormatError(name + ": the SVG must give its width and height in pixels (1..4096)");
    }
    // Sizes are rounded to whole pixels, so a width of 99.6 becomes 100.
    m_width = static_cast<int32_t>(std::lround(w));
    m_height = static_cast<int32_t>(std::lround(h));
}

SvgDocument::~SvgDocument()
{
    if (m_handle)
        g_object_unref(handleOf(m_handle));
}

RasterImage SvgDocument::render() const { return renderWith(nullptr); }

RasterImage SvgDocument::renderElement(const std::string& id) const
{
    // librsvg names elements by their id with a leading '#'.
    const std::string ref = "#" + id;
    if (!rsvg_handle_has_sub(handleOf(m_handle), ref.c_str()))
        throw FormatError(m_name + ": no element with id \"" + id + "\"");
    return renderWith(ref.c_str());
}

RasterImage SvgDocument::renderWith(const char* id) const
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport { 0, 0, double(m_width), double(m_height) };
    GError* error = nullptr;
    const gboolean ok = id ? rsvg_handle_render_layer(handleOf(m_handle), cr, id, &viewport, &error)
                           : rsvg_handle_render_document(handleOf(m_handle), cr, &viewport, &error);
    // The context is destroyed before the result is checked, so the failure path frees it as well.
    cairo_destroy(cr);
    if (!ok) {
        cairo_surface_destroy(surface);
        throw FormatError(m_name + ": rendering failed: " + takeMessage(error));
    }
    // Flushing makes the surface data complete before it is read directly.
    cairo_surface_flush(surface);
    RasterImage image;
    image.width = m_width;
    image.height = m_height;
    image.argb.resize(static_cast<size_t>(m_width) * m_height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < m_height; ++y) {
        // Rows are stepped by the surface stride, which may be larger than width times four bytes.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int32_t x = 0; x < m_width; ++x) {
            // Cairo keeps premultiplied alpha in native-endian words.
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t out = 0;
            if (a != 0) {
                // Undoes premultiplication with rounding and clamps to 255: alpha 128 with a
                // stored channel of 64 gives (64 * 255 + 64) / 128 = 128. Pixels of alpha 0 stay
                // all zero.
                auto channel = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
                out = a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
            }
            image.argb[static_cast<size_t>(y) * m_width + x] = out;
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

}
