// Images: pixel layouts, factories, getRGB and createRGBImage.

#include "tests/platform/LcduiFixture.h"

#include "platform/lcdui/PixelFormat.h"

#include <climits>

namespace {

using Image = javax_microedition_lcdui_Image;
using Graphics = javax_microedition_lcdui_Graphics;

class ImageTest : public LcduiTest { };

TEST_F(ImageTest, CreateImageGivesBlackMutablePixels)
{
    Image* image = Image::createImage(2, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isMutable());
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getHeight(), 2);
    EXPECT_EQ(image->pixelType, Image::kRgb565);
    IntArray* argb = IntArray::create(4);
    // The arguments after the array are offset, scan length, x, y, width and height; a scan length
    // of 2 packs the 2 x 2 pixels row after row into the four outputs.
    image->getRGB(argb, 0, 2, 0, 0, 2, 2);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<uint32_t>(argb->get(i)), 0xFF000000u);
    // The capture is opened after getRGB so that only getGraphics can put the mutability warning
    // into it.
    tolv::LogCapture log;
    EXPECT_NE(image->getGraphics(), nullptr);
    EXPECT_FALSE(log.contains("!mutable"));
}

// Each type is expected to fix the row stride in bytes and the kind and length of the pixel array;
// images made by create without kMutableBit come out immutable.
TEST_F(ImageTest, PixelStorageFollowsTheType)
{
    struct Case {
        int32_t w, h, type, extra;
        int32_t stride;
        int32_t classId;
        int32_t elements;
    };
    // 16-bit types round the width up to even: 3 wide gives 4 elements, 8 bytes per row and 4 x 2
    // = 8 elements; 5 wide ARGB4444 gives 6 elements and 12 bytes. Byte types hold the extra
    // count, stride x h and one more: 8-bit 5 x 2 with 7 extra is 7 + 10 + 1, and 4-bit packs 5
    // pixels into 3 bytes, so 3 + 6 + 1.
    const Case cases[] = {
        { 3, 2, Image::kRgb565, 0, 8, ShortArray::kClassId, 8 },
        { 4, 3, Image::kRgb565Keyed, 0, 8, ShortArray::kClassId, 12 },
        { 5, 1, Image::kArgb4444, 0, 12, ShortArray::kClassId, 6 },
        { 5, 2, Image::kIndexed8, 7, 5, ByteArray::kClassId, 7 + 10 + 1 },
        { 5, 2, Image::kIndexed4, 3, 3, ByteArray::kClassId, 3 + 6 + 1 },
    };
    for (const Case& c : cases) {
        Image* image = Image::create(c.w, c.h, c.type, c.extra);
        ASSERT_NE(image, nullptr);
        // The type is streamed with a failure so the failing case can be told apart.
        EXPECT_EQ(image->stride, c.stride) << c.type;
        ASSERT_NE(image->pixels, nullptr);
        EXPECT_EQ(image->pixels->classId, c.classId);
        EXPECT_EQ(image->pixels->length, c.elements);
        EXPECT_FALSE(image->isMutable());
    }
}

// Asking for kMutableBit with a type other than the opaque RGB one logs imagetype, yet the image
// is still made mutable; the mutable bit with the type bits at 0 logs nothing.
TEST_F(ImageTest, OnlyOpaqueRgbIsAskedForMutable)
{
    tolv::LogCapture log;
    Image* image = Image::create(2, 2, Image::kMutableBit | Image::kArgb4444, 0);
    EXPECT_TRUE(log.contains("imagetype"));
    EXPECT_TRUE(image->isMutable());
    // Cleared so that the first create's message cannot hide whether the second one logs.
    log.clear();
    Image::create(2, 2, Image::kMutableBit, 0);
    EXPECT_FALSE(log.contains("imagetype"));
}

TEST_F(ImageTest, SizesThatCannotBeHeldAreRefused)
{
    tolv::LogCapture log;
    // 100000 x 100000 is 10^10 pixels and INT_MAX x 2 is past 32 bits, so both products overflow a
    // 32-bit int; each must be refused rather than made at a wrapped size.
    EXPECT_EQ(Image::createImage(100000, 100000), nullptr);
    EXPECT_EQ(Image::createImage(INT_MAX, 2), nullptr);
    EXPECT_EQ(Image::createImage(4096, 4096), nullptr); // 32 MiB against an 8 MiB heap
    EXPECT_TRUE(log.contains("do not fit the heap"));
    // Empty sizes are not checked: the image exists and draws nothing.
    Image* empty = Image::createImage(0, 5);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getWidth(), 0);
    // The fill reaches past the 0 x 5 image on every side; with no pixel to write, the call only
    // has to return.
    empty->getGraphics()->fillRect(0, 0, 10, 10);
}

TEST_F(ImageTest, GetRgbReadsRowsStrideApart)
{
    // A 3 x 2 image has 4 elements per row: pixel (0, 1) is element 4.
    Image* image = Image::create(3, 2, Image::kRgb565, 0);
    auto* pixels = static_cast<ShortArray*>(image->pixels);
    // Red 0xF800 goes to element 4, the first pixel of row 1; element 3, the padding after row 0's
    // three pixels, gets blue, so a reader taking rows 3 elements apart would return 0xFF0000FF.
    pixels->set(4, static_cast<int16_t>(0xF800));
    pixels->set(3, static_cast<int16_t>(0x001F));
    IntArray* argb = IntArray::create(1);
    image->getRGB(argb, 0, 1, 0, 1, 1, 1);
    EXPECT_EQ(static_cast<uint32_t>(argb->get(0)), 0xFFFF0000u);
}

TEST_F(ImageTest, GetRgbExpandsEveryChannel)
{
    Image* image = Image::create(4, 1, Image::kRgb565Keyed, 0);
    auto* pixels = static_cast<ShortArray*>(image->pixels);
    pixels->set(0, static_cast<int16_t>(0xF81F));                 // the key
    pixels->set(1, static_cast<int16_t>(1 << 11 | 1 << 5 | 1));   // the smallest steps
    pixels->set(2, static_cast<int16_t>(0xFFFF));
    pixels->set(3, static_cast<int16_t>(16 << 11 | 32 << 5 | 16));
    IntArray* argb = IntArray::create(4);
    image->getRGB(argb, 0, 4, 0, 0, 4, 1);
    // The key pixel reads back as 0: transparent, with no colour left.
    EXPECT_EQ(argb->get(0), 0);
    // floor(255 n / 31) and floor(255 n / 63).
    EXPECT_EQ(static_cast<uint32_t>(argb->get(1)), 0xFF080408u);
    EXPECT_EQ(static_cast<uint32_t>(argb->get(2)), 0xFFFFFFFFu);
    // 16 of 31 for red and blue gives floor(4080 / 31) = 131 = 0x83; 32 of 63 for green gives
    // floor(8160 / 63) = 129 = 0x81.
    EXPECT_EQ(static_cast<uint32_t>(argb->get(3)), 0xFF838183u);

    // ARGB4444 repeats each nibble to fill a byte, alpha included: 0x1234 gives 0x11223344 and
    // 0xF0A5 gives 0xFF00AA55.
    Image* argbImage = Image::create(2, 1, Image::kArgb4444, 0);
    static_cast<ShortArray*>(argbImage->pixels)->set(0, static_cast<int16_t>(0x1234));
    static_cast<ShortArray*>(argbImage->pixels)->set(1, static_cast<int16_t>(0xF0A5));
    // Offset 1 writes the two pixels to outputs 1 and 2 of the array reused from above, leaving
    // output 0 as the key's 0.
    argbImage->getRGB(argb, 1, 2, 0, 0, 2, 1);
    EXPECT_EQ(static_cast<uint32_t>(argb->get(1)), 0x11223344u);
    EXPECT_EQ(static_cast<uint32_t>(argb->get(2)), 0xFF00AA55u);
}

TEST_F(ImageTest, GetRgbChecksLogAndCopyOnlyWhatLiesInsideBothArrays)
{
    // A 4 x 3 image whose element i holds the RGB565 value i + 1. After a failed check the copy
    // goes on: the rows are read end to end (a row too wide runs into the next), and only pixels
    // before or past the elements and outputs outside the array are skipped. `from` lists, per
    // output element, the pixel element copied there (-1: left as it was).
    struct Case {
        const char* text;
        int32_t length, offset, scan, x, y, w, h;
        int32_t type;
        std::vector<int32_t> from;
    };
    // In the first case 2 x 3 at scan 2 needs 6 outputs but the array holds 5, so rows land at 0,
    // 2 and 4 and the last row's second pixel, output 5, is dropped. With x = -1 the first pixel
    // would be element -1 and is skipped, and outputs 2 and 3 read elements 3 and 4, the end of
    // row 0 and the start of row 1. Scan -4 from offset 8 puts rows 0, 1 and 2 at outputs 8, 4 and
    // 0.
    const Case cases[] = {
        { "getRGB length", 5, 0, 2, 0, 0, 2, 3, 0, { 0, 1, 4, 5, 8 } },
        { "getRGB length", 6, 1, 2, 0, 0, 2, 3, 0, { -1, 0, 1, 4, 5, 8 } },
        // Long enough for w x h, not for the rows.
        { "getRGB length", 12, 0, 8, 0, 0, 2, 3, 0, { 0, 1, -1, -1, -1, -1, -1, -1, 4, 5, -1, -1 } },
        // Rows running backwards from past the end of w x h: each row lands inside.
        { "getRGB length", 12, 8, -4, 0, 0, 2, 3, 0, { 8, 9, -1, -1, 4, 5, -1, -1, 0, 1, -1, -1 } },
        { "getRGB x,y outside", 6, 0, 2, -1, 0, 2, 2, 0, { -1, 0, 3, 4, -1, -1 } },
        { "getRGB x,y outside", 6, 0, 2, 0, -1, 2, 2, 0, { -1, -1, 0, 1, -1, -1 } },
        { "getRGB width,height outside", 6, 0, 3, 2, 0, 3, 1, 0, { 2, 3, 4, -1, -1, -1 } },
        { "getRGB width,height outside", 6, 0, 1, 0, 2, 1, 2, 0, { 8, -1, -1, -1, -1, -1 } },
        { "m_pixelType", 12, 0, 2, 0, 0, 2, 2, Image::kIndexed8, std::vector<int32_t>(12, -1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        // Every case gets a fresh 4 x 3 image; the kIndexed8 one is left as made, since nothing is
        // expected to be copied from it.
        Image* image = Image::create(4, 3, c.type, 0);
        if (c.type == Image::kRgb565) {
            for (int32_t i = 0; i < 12; ++i)
                static_cast<ShortArray*>(image->pixels)->set(i, static_cast<int16_t>(i + 1));
        }
        IntArray* argb = IntArray::create(c.length);
        for (int32_t i = 0; i < c.length; ++i)
            argb->set(i, 77);
        tolv::LogCapture log;
        image->getRGB(argb, c.offset, c.scan, c.x, c.y, c.w, c.h);
        EXPECT_TRUE(log.contains(c.text));
        // Guards the table itself: each from list needs one entry per output element.
        ASSERT_EQ(argb->count(), static_cast<int32_t>(c.from.size()));
        for (int32_t i = 0; i < c.length; ++i) {
            int32_t from = c.from[static_cast<size_t>(i)];
            // Pixel element n holds n + 1, so the expected output is that value expanded from
            // RGB565.
            int32_t expected = from < 0 ? 77 : static_cast<int32_t>(lcdui::argbFromRgb565(static_cast<uint16_t>(from + 1)));
            EXPECT_EQ(argb->get(i), expected) << "output " << i;
        }
    }
    tolv::LogCapture log;
    // A null array is only expected to be logged; the call has to come back for the check to run.
    Image::create(4, 3, 0, 0)->getRGB(nullptr, 0, 1, 0, 0, 1, 1);
    EXPECT_TRUE(log.contains("getRGB argb null"));
}

TEST_F(ImageTest, CreateRgbImageChoosesTheTypeByAlpha)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> elements; // 2 x 2, then any extra elements
        bool processAlpha;
        int32_t type;
    };
    // Partial alpha anywhere in the array, even in the fifth element outside the 2 x 2, picks
    // ARGB4444, while alpha 0 picks the keyed type only inside w x h. Partly transparent magenta
    // is taken as the key rather than as partial alpha, and without alpha processing every case is
    // plain RGB565.
    const Case cases[] = {
        { "partial alpha", { 0xFF000000u, 0x80FFFFFFu, 0, 0 }, true, Image::kArgb4444 },
        { "partial alpha beyond w x h", { 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0x40000000u }, true, Image::kArgb4444 },
        { "partly transparent magenta", { 0xFF000000u, 0x80FF00FFu, 0xFF000000u, 0xFF000000u }, true, Image::kRgb565Keyed },
        { "alpha 0 inside", { 0xFF102030u, 0x00102030u, 0xFF000000u, 0xFF000000u }, true, Image::kRgb565Keyed },
        { "alpha 0 only beyond w x h", { 0xFF102030u, 0xFF102030u, 0xFF000000u, 0xFF000000u, 0x00000000u }, true, Image::kRgb565 },
        { "no alpha processing", { 0x00102030u, 0x80102030u, 0, 0 }, false, Image::kRgb565 },
    };
    for (const Case& c : cases) {
        IntArray* rgb = IntArray::create(static_cast<int32_t>(c.elements.size()));
        for (size_t i = 0; i < c.elements.size(); ++i)
            rgb->set(static_cast<int32_t>(i), static_cast<int32_t>(c.elements[i]));
        Image* image = Image::createRGBImage(rgb, 2, 2, c.processAlpha);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->pixelType, c.type) << c.name;
        // Images from createRGBImage are immutable whatever the type chosen.
        EXPECT_FALSE(image->isMutable());
        IntArray* back = IntArray::create(4);
        image->getRGB(back, 0, 2, 0, 0, 2, 2);
        // Only the 2 x 2 is read back; elements past it only steer the choice of type.
        for (int32_t i = 0; i < 4; ++i) {
            uint32_t in = c.elements[i];
            uint32_t out = static_cast<uint32_t>(back->get(i));
            if (c.type == Image::kArgb4444) {
                EXPECT_EQ(out, lcdui::argbFromArgb4444(lcdui::toArgb4444(in))) << c.name << " " << i;
            } else if (c.processAlpha && (in >> 24) == 0) {
                EXPECT_EQ(out, 0u) << c.name << " " << i;
            } else if ((in & 0xFFFFFF) != 0xFF00FF) {
                EXPECT_EQ(out, lcdui::argbFromRgb565(lcdui::toRgb565(in))) << c.name << " " << i;
            }
        }
    }
}

TEST_F(ImageTest, CreateRgbImageChecksLogAndStillMakeTheImage)
{
    // After each failed check the image is made as asked: with alpha processing every pixel
    // starts as the key, and only the elements the array holds are drawn over it. A side below 1
    // gives an image of that size without pixels.
    IntArray* three = IntArray::fillVarargs({ static_cast<int32_t>(0xFF102030u), static_cast<int32_t>(0xFF405060u), static_cast<int32_t>(0xFF708090u) });
    struct Case {
        const char* text;
        IntArray* rgb;
        int32_t w, h;
        int32_t type;
        std::vector<uint32_t> pixels;
    };
    // The value an opaque pixel is expected to read back as after its trip through RGB565.
    const auto opaque = [](uint32_t argb) { return lcdui::argbFromRgb565(lcdui::toRgb565(argb)); };
    // A null array gives a 1 x 1 keyed image left at the key, read as 0. A side of 0 or -1 is kept
    // as given, in RGB565 without pixels. Three elements for a 2 x 2 still give the keyed type:
    // the three are drawn and the fourth stays the key.
    const Case cases[] = {
        { "createRGBImage rgbData", nullptr, 1, 1, Image::kRgb565Keyed, { 0 } },
        { "createRGBImage width, height", three, 0, 1, Image::kRgb565, {} },
        { "createRGBImage width, height", three, 1, -1, Image::kRgb565, {} },
        { "createRGBImage length", three, 2, 2, Image::kRgb565Keyed, { opaque(0xFF102030u), opaque(0xFF405060u), opaque(0xFF708090u), 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.w) + " x " + std::to_string(c.h));
        tolv::LogCapture log;
        Image* image = Image::createRGBImage(c.rgb, c.w, c.h, true);
        EXPECT_TRUE(log.contains(c.text));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), c.w);
        EXPECT_EQ(image->getHeight(), c.h);
        EXPECT_EQ(image->pixelType, c.type);
        // Images without pixels are only checked for size and type.
        if (c.pixels.empty())
            continue;
        IntArray* back = IntArray::create(static_cast<int32_t>(c.pixels.size()));
        image->getRGB(back, 0, c.w, 0, 0, c.w, c.h);
        for (size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(static_cast<uint32_t>(back->get(static_cast<int32_t>(i))), c.pixels[i]) << "pixel " << i;
    }
    // Pixels the heap cannot hold make no image.
    EXPECT_EQ(Image::createRGBImage(three, 65536, 65536, true), nullptr);
}

TEST_F(ImageTest, AnImmutableImageStillGetsAGraphicsAfterTheLog)
{
    // An image from createRGBImage is immutable; -1 is one opaque white pixel.
    Image* image = Image::createRGBImage(IntArray::fillVarargs({ -1 }), 1, 1, false);
    tolv::LogCapture log;
    Graphics* g = image->getGraphics();
    EXPECT_NE(g, nullptr);
    EXPECT_TRUE(log.contains("!mutable"));
}

TEST_F(ImageTest, CreateImageFromARegionTurnsIt)
{
    // Source pixels hold 10 y + x + 1: row 0 is 1, 2, 3 and row 1 is 11, 12, 13.
    Image* src = Image::create(3, 2, Image::kRgb565, 0);
    lcdui::PixelSurface s = src->surface();
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            *s.at(x, y) = static_cast<uint16_t>(10 * y + x + 1);
    // The whole 3 x 2 region under transform 5 becomes a mutable 2 x 3 image, width and height
    // swapped.
    Image* turned = Image::createImage(src, 0, 0, 3, 2, 5);
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isMutable());
    EXPECT_EQ(turned->getWidth(), 2);
    EXPECT_EQ(turned->getHeight(), 3);
    // Clockwise: the bottom row becomes the left column, read downward.
    EXPECT_EQ(pixelOf(turned, 0, 0), 11);
    EXPECT_EQ(pixelOf(turned, 1, 0), 1);
    // The bottom row 11, 12, 13 runs down column 0 and the top row down column 1, so (0, 2) is 13
    // and (1, 2) is 3.
    EXPECT_EQ(pixelOf(turned, 0, 2), 13);
    EXPECT_EQ(pixelOf(turned, 1, 2), 3);

    // Transform 0 copies the region unturned: the 2 x 1 at (1, 1) holds 12 and 13.
    Image* part = Image::createImage(src, 1, 1, 2, 1, 0);
    EXPECT_EQ(part->getWidth(), 2);
    EXPECT_EQ(pixelOf(part, 0, 0), 12);
    EXPECT_EQ(pixelOf(part, 1, 0), 13);
}

TEST_F(ImageTest, ScanColourKeyLooksAtEveryPixel)
{
    Image* image = Image::create(3, 3, Image::kRgb565, 0);
    // A fresh image holds no key colour, so the type stays RGB565.
    image->scanColourKey();
    EXPECT_EQ(image->pixelType, Image::kRgb565);
    // Width 3 gives 4 elements per row, so element 4 x 2 + 2 is pixel (2, 2), the very last;
    // finding it shows the scan reaches the end of the final row.
    static_cast<ShortArray*>(image->pixels)->set(4 * 2 + 2, static_cast<int16_t>(0xF81F));
    image->scanColourKey();
    EXPECT_EQ(image->pixelType, Image::kRgb565Keyed);
    // Clearing it turns the type back, so a rescan can drop the keyed type as well as set it.
    static_cast<ShortArray*>(image->pixels)->set(4 * 2 + 2, 0);
    image->scanColourKey();
    EXPECT_EQ(image->pixelType, Image::kRgb565);
}

}
