#pragma once
// Golden frames: a picture compared pixel for pixel with a committed PNG in
// tests/game/render/golden/. On a mismatch the test fails and writes NAME-actual.png and
// NAME-diff.png (differing pixels in red over a dimmed copy) into the test's temporary folder,
// naming them in the failure. QM_UPDATE_GOLDEN=1 rewrites the PNGs instead (look at them before
// committing).

#include "runtime/Arrays.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/SpriteReader.h"

#include "platform/lcdui/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace golden {

inline std::vector<uint32_t> pixelsOf(javax_microedition_lcdui_Image* image)
{
    const int32_t w = image->getWidth(), h = image->getHeight();
    IntArray* rgb = IntArray::create(w * h);
    image->getRGB(rgb, 0, w, 0, 0, w, h);
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < w * h; ++i)
        out.push_back(static_cast<uint32_t>(rgb->get(i)));
    return out;
}

inline std::filesystem::path pathOf(const std::string& name) { return std::filesystem::path(QM_RENDER_GOLDEN_DIR) / (name + ".png"); }

inline void writePicture(const std::vector<uint32_t>& argb, int32_t w, int32_t h, const std::filesystem::path& path)
{
    tools::sprite::Picture p;
    p.width = w;
    p.height = h;
    p.argb = argb;
    tools::sprite::writePng(p, path.c_str());
}

// Compares the image with golden NAME; true when they match (or were just rewritten).
inline ::testing::AssertionResult matches(javax_microedition_lcdui_Image* image, const std::string& name)
{
    const int32_t w = image->getWidth(), h = image->getHeight();
    const std::vector<uint32_t> actual = pixelsOf(image);
    if (std::getenv("QM_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(pathOf(name).parent_path());
        writePicture(actual, w, h, pathOf(name));
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(pathOf(name), std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
    std::vector<uint32_t> expected;
    if (!png.empty()) {
        ByteArray* bytes = game_test::byteArray(png);
        javax_microedition_lcdui_Image* stored = javax_microedition_lcdui_Image::createImage(bytes, 0, bytes->count());
        if (stored && stored->getWidth() == w && stored->getHeight() == h)
            expected = pixelsOf(stored);
    }
    size_t differing = expected.empty() ? actual.size() : 0;
    std::vector<uint32_t> diff(actual.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        const bool same = !expected.empty() && expected[i] == actual[i];
        if (!same && !expected.empty())
            ++differing;
        const uint32_t a = actual[i];
        diff[i] = same ? (0xFF000000u | ((a >> 2) & 0x3F3F3F)) : 0xFFFF0000u;
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    const std::filesystem::path dir = ::testing::TempDir();
    writePicture(actual, w, h, dir / (name + "-actual.png"));
    writePicture(diff, w, h, dir / (name + "-diff.png"));
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ"
                                         << (expected.empty() ? " (no readable golden " + pathOf(name).string() + ")" : "") << "; see "
                                         << (dir / (name + "-actual.png")).string() << " and " << (dir / (name + "-diff.png")).string();
}

}
