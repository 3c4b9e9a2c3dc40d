/*
 * Writes a device frame as a PNG through libpng's simplified write API. Before that, uprightRgb
 * turns the RGB565 portrait frame a quarter turn and widens each channel to 8 bits.
 */
#include "platform/app/FramePng.h"

#include "runtime/Log.h"

#include <png.h>

#include <cstring>

std::vector<uint8_t> uprightRgb(const std::vector<uint16_t>& screen, int width, int height)
{
    // Picture pixel (px, py) shows device pixel (width - 1 - py, px): the screen turned back a
    // quarter.
    const int pictureWidth = height;
    const int pictureHeight = width;
    std::vector<uint8_t> rgb(static_cast<size_t>(pictureWidth) * pictureHeight * 3);
    uint8_t* out = rgb.data();
    for (int py = 0; py < pictureHeight; ++py) {
        for (int px = 0; px < pictureWidth; ++px) {
            // Picture row py reads device column width - 1 - py, and picture column px reads
            // device row px; with width 480, picture (0, 0) is device (479, 0), the top-right
            // device pixel.
            uint16_t pixel = screen[static_cast<size_t>(px) * width + (width - 1 - py)];
            uint32_t r = (pixel >> 11) & 0x1F;
            uint32_t g = (pixel >> 5) & 0x3F;
            uint32_t b = pixel & 0x1F;
            *out++ = static_cast<uint8_t>((r << 3) | (r >> 2));
            *out++ = static_cast<uint8_t>((g << 2) | (g >> 4));
            *out++ = static_cast<uint8_t>((b << 3) | (b >> 2));
        }
    }
    return rgb;
}

bool writeFramePng(const std::string& path, const std::vector<uint16_t>& screen, int width, int height)
{
    // The guard keeps uprightRgb from indexing past the end of screen.
    if (width <= 0 || height <= 0 || screen.size() < static_cast<size_t>(width) * height) {
        tolv::log("frame PNG %s: no frame to write", path.c_str());
        return false;
    }
    std::vector<uint8_t> rgb = uprightRgb(screen, width, height);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Width and height swap because the picture is the turned screen.
    image.width = static_cast<png_uint_32>(height);
    image.height = static_cast<png_uint_32>(width);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        tolv::log("frame PNG %s: %s", path.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}
