/*
 * Hashes the back buffer and the screen with FNV-1a 64 and writes the screen's pixels to a PNG.
 * Both paths read the image's pixel surface row by row. When the image is missing or its surface
 * is invalid, a hash gives 0 and the dump gives false.
 */
#include "game/machine/FrameProbe.h"

#include "game/base/GameTables.h"

#include "platform/app/Application.h"
#include "platform/app/FramePng.h"
#include "platform/lcdui/Image.h"

#include <vector>

namespace frame_probe {

namespace {

uint64_t hashImage(javax_microedition_lcdui_Image* image)
{
    if (!image)
        return 0;
    lcdui::PixelSurface surface = image->surface();
    if (!surface.isValid())
        return 0;
    uint64_t hash = kFnvBasis;
    // Only the first `width` pixels of each row, starting at surface.at(0, y), enter the hash.
    // Each row carries on the running hash from the row before it.
    for (int32_t y = 0; y < surface.height; ++y)
        hash = fnv1a64(surface.at(0, y), static_cast<size_t>(surface.width), hash);
    return hash;
}

javax_microedition_lcdui_Image* screenImage()
{
    Application* application = Application::instance();
    return application ? application->screenImage() : nullptr;
}

}

uint64_t fnv1a64(const uint16_t* pixels, size_t count, uint64_t hash)
{
    for (size_t i = 0; i < count; ++i) {
        // The low byte of each pixel goes first. For pixel 0x1234, 0x34 is xored in and multiplied
        // by the FNV prime, then 0x12 is.
        for (int shift = 0; shift < 16; shift += 8) {
            hash ^= (pixels[i] >> shift) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

uint64_t hashBackBuffer()
{
    return hashImage(GameTables::backBufferImage);
}

uint64_t hashScreen()
{
    return hashImage(screenImage());
}

bool dumpScreenPng(const std::string& path)
{
    javax_microedition_lcdui_Image* image = screenImage();
    if (!image)
        return false;
    lcdui::PixelSurface surface = image->surface();
    if (!surface.isValid())
        return false;
    // The rows are gathered into one flat row-major vector for writeFramePng. A 480 x 640 screen
    // gives 307200 entries.
    std::vector<uint16_t> pixels;
    pixels.reserve(static_cast<size_t>(surface.width) * surface.height);
    for (int32_t y = 0; y < surface.height; ++y) {
        const uint16_t* row = surface.at(0, y);
        pixels.insert(pixels.end(), row, row + surface.width);
    }
    return writeFramePng(path, pixels, surface.width, surface.height);
}

}
