// Ten thousand drawing calls with arguments from the whole int range: none writes outside the
// target or outside the clip, and every one returns.

#include "tests/platform/LcduiFixture.h"

#include "runtime/String.h"

#include <chrono>
#include <climits>
#include <random>

namespace {

using Image = javax_microedition_lcdui_Image;
using Graphics = javax_microedition_lcdui_Graphics;

// Fixture that only raises the objects heap to 16 << 20, that is 16 777 216, for the many images,
// arrays and strings this test creates; every other setting comes from LcduiTest.
class RandomCallsTest : public LcduiTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c = LcduiTest::config();
        c.objectsHeapSize = 16 << 20;
        return c;
    }
};

// Mostly small values near the target, often extremes and values that overflow when added.
int32_t anyInt(std::mt19937& random)
{
    // Fourteen values at and near the int limits, halves of them, and the 16-bit boundaries, so
    // sums such as x + width overflow in both directions.
    static const int32_t extremes[] = { INT_MIN, INT_MIN + 1, INT_MIN / 2, -65536, -1000, -1, 0, 1, 1000, 65535, 65536, INT_MAX / 2, INT_MAX - 1, INT_MAX };
    // One call in four takes an extreme, one in four takes any 32-bit value, and the other two in
    // four take a small value.
    switch (random() % 4) {
    case 0:
        return extremes[random() % (sizeof(extremes) / sizeof(extremes[0]))];
    case 1:
        return static_cast<int32_t>(random());
    default:
        // random() % 81 is 0..80, so the result lies in -30..50, around the 24 x 20 target and a
        // little past it on every side.
        return static_cast<int32_t>(random() % 81) - 30;
    }
}

TEST_F(RandomCallsTest, NothingIsWrittenOutsideTheClipOrTheTarget)
{
    constexpr int32_t W = 24;
    constexpr int32_t H = 20;
    // A fixed seed makes every run draw the same calls, so the call number in a failure message
    // names one reproducible call.
    std::mt19937 random(424242);
    GuardedTarget target(W, H);
    // One source image of each pixel type these calls meet: the default from createImage, keyed
    // RGB565, ARGB4444 and indexed bytes.
    Image* sources[4] = {
        Image::createImage(7, 5),
        Image::create(6, 6, Image::kRgb565Keyed, 0),
        Image::create(9, 4, Image::kArgb4444, 0),
        Image::create(5, 5, Image::kIndexed8, 0),
    };
    // Only the first three sources get random pixels through their 16-bit surfaces; the indexed
    // source keeps the pixels it was created with.
    for (int i = 0; i < 3; ++i) {
        lcdui::PixelSurface s = sources[i]->surface();
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x)
                *s.at(x, y) = static_cast<uint16_t>(random());
    }
    IntArray* rgb = IntArray::create(100);
    for (int32_t i = 0; i < 100; ++i)
        rgb->set(i, static_cast<int32_t>(random()));
    String* text = tolv::newString(u"Wé¿x");
    CharArray* chars = CharArray::create(3);
    chars->set(0, u'a');
    chars->set(1, u'ö');
    chars->set(2, u'Z');

    // The failed checks of bad arguments log; keep those lines out of the test output.
    tolv::LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    for (int n = 0; n < 10000; ++n) {
        Graphics* g = target.graphics;
        // translate is relative, so translating by minus the current translation returns it to
        // zero before the clip is set in target coordinates.
        g->translate(-g->getTranslateX(), -g->getTranslateY());
        g->setClip(0, 0, W, H);
        g->translate(static_cast<int32_t>(random() % 21) - 10, static_cast<int32_t>(random() % 21) - 10);
        // The clip origin runs from -5 to 24 across and -5 to 20 down, and its size from 0 to 29
        // by 0 to 25, so clips stick out past any edge or are empty.
        int32_t cx = static_cast<int32_t>(random() % 30) - 5, cy = static_cast<int32_t>(random() % 26) - 5;
        g->setClip(cx, cy, static_cast<int32_t>(random() % 30), static_cast<int32_t>(random() % 26));
        // One time in eight, clipRect with any ints, extremes included, must narrow the clip
        // without wrapping it.
        if (random() % 8 == 0)
            g->clipRect(anyInt(random), anyInt(random), anyInt(random), anyInt(random));
        g->setColor(static_cast<int32_t>(random()));
        // The clip as it stands, in target pixels.
        int32_t left = std::max(g->getClipX() + g->getTranslateX(), 0);
        int32_t top = std::max(g->getClipY() + g->getTranslateY(), 0);
        int32_t right = std::min(g->getClipX() + g->getTranslateX() + g->getClipWidth(), W);
        int32_t bottom = std::min(g->getClipY() + g->getTranslateY() + g->getClipHeight(), H);
        std::vector<uint16_t> before = target.snapshot();

        int32_t a[9];
        for (int32_t& v : a)
            v = anyInt(random);
        // Sixteen choices: fifteen named calls plus copyArea as the default, each taking its
        // arguments from a[].
        switch (random() % 16) {
        case 0: g->fillRect(a[0], a[1], a[2], a[3]); break;
        case 1: g->drawRect(a[0], a[1], a[2], a[3]); break;
        case 2: g->drawLine(a[0], a[1], a[2], a[3]); break;
        case 3: g->drawRoundRect(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case 4: g->fillRoundRect(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case 5: g->drawArc(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case 6: g->fillArc(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case 7: g->fillTriangle(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case 8: g->drawImage(sources[random() % 4], a[0], a[1], a[2]); break;
        // The transform is kept valid with & 7, while the source rectangle, destination and anchor
        // may be any int.
        case 9: g->drawRegion(sources[random() % 4], a[0], a[1], a[2], a[3], a[4] & 7, a[5], a[6], a[7]); break;
        // C++ % keeps the sign, so the source values lie in -11..11 and the destination in
        // -29..29, near the small sources, while the transform may be any int.
        case 10: g->drawRegion(sources[random() % 4], a[0] % 12, a[1] % 12, a[2] % 12, a[3] % 12, a[4], a[5] % 30, a[6] % 30, a[7] & 63); break;
        case 11: g->drawRGB(rgb, a[0], a[1], a[2], a[3], a[4], a[5], a[6] & 1); break;
        // The offset lies in -99..99 around the 100-element array, and the scan and size are
        // small, so many blocks partly leave the array.
        case 12: g->drawRGB(rgb, a[0] % 100, a[1] % 12, a[2] % 30, a[3] % 30, a[4] % 30, a[5] % 30, a[6] & 1); break;
        // The offset and length lie in -4..4 around the four-character string, and the anchor is
        // any combination of the low seven bits.
        case 13: g->drawSubstring(text, a[0] % 5, a[1] % 5, a[2], a[3], a[4] & 127); break;
        case 14: g->drawChars(chars, a[0] % 4, a[1] % 4, a[2] % 40, a[3] % 40, a[4] & 127); break;
        default: g->copyArea(a[0] % 30, a[1] % 30, a[2] % 30, a[3] % 30, a[4] % 30, a[5] % 30, a[6] & 63); break;
        }

        std::vector<uint16_t> after = target.snapshot();
        // Every target pixel outside the clip box must keep its value from before the call; pixels
        // inside the clip are not checked.
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                bool inClip = x >= left && x < right && y >= top && y < bottom;
                if (!inClip) {
                    ASSERT_EQ(after[y * W + x], before[y * W + x]) << "call " << n << " wrote " << x << "," << y << " outside the clip";
                }
            }
        }
        // The guard areas around the target's pixel buffer catch any write past either end of it.
        ASSERT_TRUE(target.guardsIntact()) << "call " << n;
    }
    // Generous: the calls take well under a second; a walk over 2^31 rows would not.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    // After ten thousand calls the movable heap's own check must report nothing.
    EXPECT_EQ(m_runtime->movableHeap().verify(), "");
}

}
