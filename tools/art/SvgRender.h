#pragma once
// Renders SVG pictures with librsvg (the demo pictures are drawn as SVG in content/art/ and
// turned into sprites at build time). Pixels come back as straight-alpha ARGB.
//
// The result depends only on the SVG bytes and the librsvg, cairo and font versions: text must
// name a font family the dependency script installs (DejaVu).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tools {

struct RasterImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> argb; // row by row, straight (not premultiplied) alpha
};

class SvgDocument {
public:
    // Throws FormatError (with librsvg's message) when the bytes are no SVG it can read.
    SvgDocument(std::span<const uint8_t> bytes, const std::string& name);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // The document's size in pixels (its width and height attributes).
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

    // The whole document at its own size.
    RasterImage render() const;
    // Only the element with this id (and its children), in the document's coordinates, on a
    // canvas of the document's size. Throws FormatError when there is no such element.
    RasterImage renderElement(const std::string& id) const;

private:
    RasterImage renderWith(const char* id) const;

    void* m_handle = nullptr;
    std::string m_name;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

}
