// drawRGB: copies, alpha blends and ARGB4444 stores of int[] blocks, clipped to the clip and to
// the array.

#include "tests/platform/LcduiFixture.h"

#include "platform/lcdui/RgbBlit.h"

#include <climits>
#include <random>

namespace {

using Image = javax_microedition_lcdui_Image;

uint16_t rgb565(uint32_t argb)
{
    // Keeps the top five bits of red, six of green and five of blue: 0xC08040 gives 24, 32 and 8.
    return static_cast<uint16_t>(((argb >> 19) & 0x1F) << 11 | ((argb >> 10) & 0x3F) << 5 | ((argb >> 3) & 0x1F));
}

int32_t floorDiv256(int32_t v)
{
    return v >= 0 ? v / 256 : -((-v + 255) / 256);
}

// Alpha 255 stores, alpha 0 keeps, else f + floor((s - f) a / 256) per field.
uint16_t referenceBlend(uint16_t dst, uint32_t argb)
{
    // The full eight-bit alpha is used, unlike the ARGB4444 blend, which scales a four-bit alpha
    // by 17.
    int32_t a = static_cast<int32_t>(argb >> 24);
    // Opaque and fully transparent pixels skip the arithmetic: 255 stores the colour and 0 keeps
    // the pixel.
    if (a == 255)
        return rgb565(argb);
    if (a == 0)
        return dst;
    int32_t f[3] = { dst >> 11, (dst >> 5) & 0x3F, dst & 0x1F };
    int32_t s[3] = { static_cast<int32_t>((argb >> 19) & 0x1F), static_cast<int32_t>((argb >> 10) & 0x3F), static_cast<int32_t>((argb >> 3) & 0x1F) };
    for (int i = 0; i < 3; ++i)
        f[i] += floorDiv256((s[i] - f[i]) * a);
    return static_cast<uint16_t>(f[0] << 11 | f[1] << 5 | f[2]);
}

class RgbTest : public LcduiTest { };

TEST_F(RgbTest, CopyBlendAndArgb4444StoreTheirValues)
{
    // Opaque, half, fully transparent, nearly transparent, nearly opaque and just under half
    // alpha, so both shortcuts and the blend are met.
    const uint32_t colours[] = { 0xFFC08040u, 0x80C08040u, 0x00C08040u, 0x01FFFFFFu, 0xFE000000u, 0x7F123456u };
    for (uint32_t c : colours) {
        IntArray* rgb = IntArray::fillVarargs({ static_cast<int32_t>(c) });
        GuardedTarget copy(1, 1, Image::kRgb565, 0x8410);
        // Without alpha processing the colour is stored even for alpha 0.
        copy.graphics->drawRGB(rgb, 0, 1, 0, 0, 1, 1, false);
        EXPECT_EQ(copy.at(0, 0), rgb565(c)) << std::hex << c;

        GuardedTarget blend(1, 1, Image::kRgb565, 0x8410);
        blend.graphics->drawRGB(rgb, 0, 1, 0, 0, 1, 1, true);
        EXPECT_EQ(blend.at(0, 0), referenceBlend(0x8410, c)) << std::hex << c;

        // An ARGB4444 target gets the top nibble of each byte whether or not alpha is processed:
        // 0x80C08040 stores 0x8C84.
        for (bool processAlpha : { false, true }) {
            GuardedTarget argb(1, 1, Image::kArgb4444, 0x1234);
            argb.graphics->drawRGB(rgb, 0, 1, 0, 0, 1, 1, processAlpha);
            uint16_t expected = static_cast<uint16_t>((c >> 28) << 12 | ((c >> 20) & 0xF) << 8 | ((c >> 12) & 0xF) << 4 | ((c >> 4) & 0xF));
            EXPECT_EQ(argb.at(0, 0), expected) << std::hex << c;
        }
    }
    // Worked by hand: alpha 128 of (0xC0, 0x80, 0x40) over (16, 32, 16):
    // red 16 + floor((24 - 16) / 2) = 20, green 32 + floor((32 - 32) / 2) = 32, blue 16 + floor((8 - 16) / 2) = 12.
    EXPECT_EQ(referenceBlend(0x8410, 0x80C08040u), 20 << 11 | 32 << 5 | 12);
}

TEST_F(RgbTest, EightAtATimeKernelsMatchTheOnePixelRule)
{
    std::mt19937 random(3);
    for (int n = 0; n < 300; ++n) {
        // Counts of 0 to 39 and start offsets of 0 to 7 put the blocks of eight at every alignment
        // and leave 0 to 7 pixels over.
        int32_t count = static_cast<int32_t>(random() % 40);
        int32_t start = static_cast<int32_t>(random() % 8);
        std::vector<int32_t> src(start + count);
        // The elements before start are not passed to the kernels and must keep their values.
        std::vector<uint16_t> dst(start + count);
        for (size_t i = 0; i < src.size(); ++i) {
            uint32_t alpha;
            switch (random() % 4) {
            case 0: alpha = 0; break;
            case 1: alpha = 255; break;
            default: alpha = random() & 0xFF; break;
            }
            // Runs of equal alpha reach the all-transparent and all-opaque shortcuts.
            if (n % 3 == 0)
                alpha = n % 2 ? 0 : 255;
            src[i] = static_cast<int32_t>(alpha << 24 | (random() & 0xFFFFFF));
            dst[i] = static_cast<uint16_t>(random());
        }
        std::vector<uint16_t> blended = dst, copied = dst, argb = dst;
        lcdui::BlendRGB16(blended.data() + start, src.data() + start, count);
        lcdui::CopyRGB16(copied.data() + start, src.data() + start, count);
        lcdui::CopyRGB4444(argb.data() + start, src.data() + start, count);
        for (int32_t i = 0; i < start + count; ++i) {
            uint32_t c = static_cast<uint32_t>(src[i]);
            bool inside = i >= start;
            ASSERT_EQ(blended[i], inside ? referenceBlend(dst[i], c) : dst[i]) << n << " " << i;
            ASSERT_EQ(copied[i], inside ? rgb565(c) : dst[i]);
            uint16_t expected4444 = static_cast<uint16_t>((c >> 28) << 12 | ((c >> 20) & 0xF) << 8 | ((c >> 12) & 0xF) << 4 | ((c >> 4) & 0xF));
            ASSERT_EQ(argb[i], inside ? expected4444 : dst[i]);
        }
    }
}

TEST_F(RgbTest, ElementsOutsideTheArrayAreNeverDrawn)
{
    constexpr int32_t W = 12;
    constexpr int32_t H = 10;
    std::mt19937 random(17);
    std::uniform_int_distribution<int32_t> small(-30, 30);
    for (int n = 0; n < 2000; ++n) {
        int32_t length = static_cast<int32_t>(random() % 50);
        // Arrays of 0 to 49 elements, each opaque, with a colour taken from its index.
        IntArray* rgb = IntArray::create(length);
        for (int32_t i = 0; i < length; ++i)
            rgb->set(i, static_cast<int32_t>(0xFF000000u | (static_cast<uint32_t>(i + 1) * 0x010203u)));
        // The offset and scan lie in -30..30, and x and y in -10..10, since integer division
        // truncates.
        int32_t offset = small(random), scan = small(random), x = small(random) / 3, y = small(random) / 3;
        int32_t w = static_cast<int32_t>(random() % 16), h = static_cast<int32_t>(random() % 14);
        GuardedTarget t(W, H, Image::kRgb565, 0x0001);
        // Every element is opaque, so blending gives the same value as copying and one expectation
        // serves both.
        t.graphics->drawRGB(rgb, offset, scan, x, y, w, h, n % 2 == 0);
        for (int32_t py = 0; py < H; ++py) {
            for (int32_t px = 0; px < W; ++px) {
                int64_t c = px - x, r = py - y;
                // Element index = offset + row x scan + column; a pixel is drawn only where that
                // index lies within the array and the pixel lies within w x h.
                int64_t index = int64_t(offset) + r * scan + c;
                bool drawn = c >= 0 && c < w && r >= 0 && r < h && index >= 0 && index < length;
                uint16_t expected = drawn ? rgb565(static_cast<uint32_t>(rgb->get(static_cast<int32_t>(index)))) : 0x0001;
                ASSERT_EQ(t.at(px, py), expected) << "offset " << offset << " scan " << scan << " at " << x << "," << y << " " << w << "x" << h << " length " << length;
            }
        }
        ASSERT_TRUE(t.guardsIntact());
    }
}

TEST_F(RgbTest, HugeArgumentsStayInsideTheArrayAndTheTarget)
{
    IntArray* rgb = IntArray::create(64);
    for (int32_t i = 0; i < 64; ++i)
        rgb->set(i, -1);
    // Offsets and scans from the int limits and the array edges, crossed with extreme positions
    // and sizes, where index and edge sums overflow.
    const int32_t values[] = { INT_MIN, -65, -1, 0, 1, 7, 64, INT_MAX };
    GuardedTarget t(8, 8);
    for (int32_t offset : values)
        for (int32_t scan : values)
            for (int32_t x : { INT_MIN, -3, 0, 5, INT_MAX })
                for (int32_t w : { INT_MIN, 0, 3, INT_MAX })
                    t.graphics->drawRGB(rgb, offset, scan, x, x, w, w, offset > 0);
    // Only the guards are checked: every call must return without writing past the target.
    EXPECT_TRUE(t.guardsIntact());
}

TEST_F(RgbTest, ANullArrayLogsAndDrawsNothing)
{
    GuardedTarget t(4, 4, Image::kRgb565, 0x4242);
    tolv::LogCapture log;
    t.graphics->drawRGB(nullptr, 0, 4, 0, 0, 4, 4, true);
    // A null array is refused with a log line naming drawRGB rgbData, and every pixel keeps
    // 0x4242.
    EXPECT_TRUE(log.contains("drawRGB rgbData"));
    for (uint16_t p : t.snapshot())
        EXPECT_EQ(p, 0x4242);
}

}
