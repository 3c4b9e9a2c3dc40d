// PNG decoding: every colour type and depth arrives in the Image layout its transparency calls
// for; damaged and oversized files end in a defined outcome.

#include "tests/platform/LcduiFixture.h"
#include "tests/platform/PngFixtures.h"

#include "tests/classlib/ResourceTestSupport.h"

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/ResourceInputStream.h"
#include "tools/formats/BarWriter.h"

#include "platform/lcdui/PixelFormat.h"

#include "runtime/Throwable.h"


namespace {

using Image = javax_microedition_lcdui_Image;
using namespace png_fixtures;

// The helpers turn a byte vector into a Java byte array for Image::createImage and read an image's
// pixels back in row-major order.
class PngTest : public LcduiTest {
protected:
    Image* decode(const std::vector<uint8_t>& bytes)
    {
        // Each byte is cast to int8_t because the array holds signed bytes; the whole array is
        // then decoded from offset 0.
        ByteArray* data = ByteArray::create(static_cast<int32_t>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            data->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
        return Image::createImage(data, 0, data->count());
    }

    // Gives width x height values, row by row, so two images compare equal only when their sizes
    // and every pixel agree.
    std::vector<uint16_t> pixelsOf(Image* image)
    {
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < image->height; ++y)
            for (int32_t x = 0; x < image->width; ++x)
                out.push_back(pixelOf(image, x, y));
        return out;
    }

    // Packs the channels as 0xRRGGBB and converts them with toRgb565, the conversion the expected
    // pixels are written in.
    static uint16_t rgb(uint8_t r, uint8_t g, uint8_t b) { return lcdui::toRgb565(uint32_t(r) << 16 | uint32_t(g) << 8 | b); }
};

TEST_F(PngTest, APaletteWithTransparentEntriesGivesAKeyedImage)
{
    PngSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.colourType = PNG_COLOR_TYPE_PALETTE;
    spec.palette = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } };
    // Entry 1 is fully transparent; entry 2 is half transparent but, per the comment below,
    // decodes as opaque blue 0x001F.
    spec.paletteAlpha = { 255, 0, 128 };
    spec.rows = { { 0, 1, 2 }, { 2, 2, 1 } };
    Image* image = decode(encode(spec));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelType, Image::kRgb565Keyed);
    // Width 3 is rounded up to 4 pixels of 2 bytes: (3 + 1) * 2 = 8.
    EXPECT_EQ(image->stride, 8);
    EXPECT_FALSE(image->isMutable());
    // Alpha 0 becomes the key; any other alpha is dropped.
    EXPECT_EQ(pixelsOf(image), (std::vector<uint16_t> { 0xF800, 0xF81F, 0x001F, 0x001F, 0x001F, 0xF81F }));
    IntArray* argb = IntArray::create(6);
    image->getRGB(argb, 0, 3, 0, 0, 3, 2);
    // The keyed pixel reads back as 0, fully transparent, while the opaque red keeps alpha 0xFF.
    EXPECT_EQ(argb->get(1), 0);
    EXPECT_EQ(static_cast<uint32_t>(argb->get(0)), 0xFFFF0000u);
}

TEST_F(PngTest, TruecolourWithAlphaGivesArgb4444)
{
    PngSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.colourType = PNG_COLOR_TYPE_RGBA;
    spec.rows = { { 0x12, 0x34, 0x56, 0x78, 0xFF, 0x80, 0x00, 0x0F } };
    Image* image = decode(encode(spec));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelType, Image::kArgb4444);
    // Each channel keeps its high nibble in the order A, R, G, B: 12 34 56 78 gives 0x7135, and FF
    // 80 00 0F gives 0x0F80.
    EXPECT_EQ(pixelsOf(image), (std::vector<uint16_t> { 0x7135, 0x0F80 }));
}

TEST_F(PngTest, OpaqueTruecolourIsKeyedOnlyWhereAPixelIsMagenta)
{
    for (bool withMagenta : { false, true }) {
        PngSpec spec;
        spec.width = 3;
        spec.height = 1;
        // (255, 4, 255) differs from magenta in the kept bits of green; (255, 0, 254) would not.
        spec.rows = { { 10, 20, 30, 255, withMagenta ? uint8_t(0) : uint8_t(4), 255, 0, 0, 0 } };
        Image* image = decode(encode(spec));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelType, withMagenta ? Image::kRgb565Keyed : Image::kRgb565);
        IntArray* argb = IntArray::create(3);
        image->getRGB(argb, 0, 3, 0, 0, 3, 1);
        // Only the middle pixel can be the key, so getRGB gives 0 there exactly when the row holds
        // magenta.
        EXPECT_EQ(argb->get(1) == 0, withMagenta);
        EXPECT_EQ(pixelOf(image, 0, 0), rgb(10, 20, 30));
    }
}

TEST_F(PngTest, GreyAndSixteenBitImagesDecode)
{
    struct Case {
        const char* name;
        int colourType;
        int bitDepth;
        std::vector<uint8_t> row;
        int32_t type;
        std::vector<uint16_t> expected;
    };
    // grey 1 packs its three pixels into the top bits 1, 0, 1, and the rest of the byte is
    // padding. In grey alpha, the pixel with grey 0x40 and alpha 0 becomes 0x0444: a fully
    // transparent pixel keeps its colour nibbles. grey 16 expects 0x80 from the sample 0x8011.
    const Case cases[] = {
        { "grey 8", PNG_COLOR_TYPE_GRAY, 8, { 0, 128, 255 }, Image::kRgb565, { 0x0000, rgb(128, 128, 128), 0xFFFF } },
        { "grey 1", PNG_COLOR_TYPE_GRAY, 1, { 0b10100000 }, Image::kRgb565, { 0xFFFF, 0x0000, 0xFFFF } },
        { "grey 16", PNG_COLOR_TYPE_GRAY, 16, { 0x80, 0x11, 0x00, 0xFF, 0xFF, 0x00 }, Image::kRgb565, { rgb(0x80, 0x80, 0x80), 0x0000, 0xFFFF } },
        { "grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, { 0xFF, 0xFF, 0x40, 0x00, 0x00, 0x80 }, Image::kArgb4444, { 0xFFFF, 0x0444, 0x8000 } },
        { "rgb 16", PNG_COLOR_TYPE_RGB, 16, { 0xFF, 0x00, 0x80, 0x00, 0x00, 0x11, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC }, Image::kRgb565,
            { rgb(0xFF, 0x80, 0x00), 0x0000, rgb(0x12, 0x56, 0x9A) } },
        { "rgba 16", PNG_COLOR_TYPE_RGBA, 16, { 0xFF, 0, 0, 0, 0, 0, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, Image::kArgb4444, { 0xFF00, 0x0000, 0x0000 } },
    };
    for (const Case& c : cases) {
        PngSpec spec;
        spec.width = 3;
        spec.height = 1;
        spec.colourType = c.colourType;
        // 16-bit samples are big-endian byte pairs, and each expectation uses only the high byte:
        // rgb 16's last pixel 1234 5678 9ABC gives rgb(0x12, 0x56, 0x9A), and rgba 16's first
        // pixel FF00 0000 0000 F000 gives 0xFF00.
        spec.bitDepth = c.bitDepth;
        spec.rows = { c.row };
        std::vector<uint8_t> bytes = encode(spec);
        // An empty result means libpng refused the spec while encoding, which is kept apart from a
        // decoder failure.
        ASSERT_FALSE(bytes.empty()) << c.name;
        Image* image = decode(bytes);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->pixelType, c.type) << c.name;
        EXPECT_EQ(pixelsOf(image), c.expected) << c.name;
    }
}

TEST_F(PngTest, AGreyImageWithATransparentShadeIsKeyed)
{
    PngSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.rows = { { 7, 9 } };
    spec.hasTransparentColour = true;
    // Only the sample 9 matches, so the second pixel becomes the key 0xF81F and the first stays
    // grey 7.
    spec.transparentColour.gray = 9;
    Image* image = decode(encode(spec));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelType, Image::kRgb565Keyed);
    EXPECT_EQ(pixelsOf(image), (std::vector<uint16_t> { rgb(7, 7, 7), 0xF81F }));
}

TEST_F(PngTest, InterlacedAndOddWidthsDecodeLikeTheirPlainForm)
{
    // The odd widths 3, 11 and 1 need padding in the stride, and 1 x 17 is a single column.
    for (auto [w, h] : { std::pair { 3u, 2u }, std::pair { 11u, 9u }, std::pair { 1u, 17u } }) {
        Image* plain = decode(encode(noiseRgb(w, h, false)));
        Image* interlaced = decode(encode(noiseRgb(w, h, true)));
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(interlaced, nullptr);
        EXPECT_EQ(plain->width, static_cast<int32_t>(w));
        // The width is rounded up to even, at 2 bytes a pixel: 11 gives 24 and 1 gives 4.
        EXPECT_EQ(plain->stride, static_cast<int32_t>((w + (w & 1)) * 2));
        EXPECT_EQ(pixelsOf(plain), pixelsOf(interlaced)) << w << "x" << h;
        PngSpec spec = noiseRgb(w, h, false);
        EXPECT_EQ(pixelOf(plain, w - 1, h - 1), rgb(spec.rows[h - 1][(w - 1) * 3], spec.rows[h - 1][(w - 1) * 3 + 1], spec.rows[h - 1][(w - 1) * 3 + 2]));
    }
}

TEST_F(PngTest, ATruncatedFileEndsTheChunkWalkWithEOFException)
{
    std::vector<uint8_t> bytes = encode(noiseRgb(16, 16, false));
    // Every cut before the end of the IEND chunk's type.
    for (size_t cut : { size_t(0), size_t(5), size_t(20), bytes.size() / 2, bytes.size() - 12, bytes.size() - 5 }) {
        std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
        Image* image = decode(truncated);
        EXPECT_EQ(image, nullptr) << cut;
        // Each failure leaves its exception pending; clearing it keeps one iteration from seeing
        // the exception of the one before.
        java_lang_Throwable* pending = tolv::exceptionPending();
        ASSERT_NE(pending, nullptr) << cut;
        EXPECT_EQ(pending->classId, tolv::exc::EOFException);
        tolv::clearPendingException();
    }
}

TEST_F(PngTest, ALostIendCrcStillGivesTheWholeImage)
{
    // The walk stops at IEND's type; libpng then misses the CRC, after every row is in.
    PngSpec spec = noiseRgb(8, 8, false);
    std::vector<uint8_t> bytes = encode(spec);
    // This drops the last byte of IEND's CRC.
    bytes.pop_back();
    Image* image = decode(bytes);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    // Pixel 7 of row 7 starts at byte 7 * 3 = 21 of its row.
    EXPECT_EQ(pixelOf(image, 7, 7), rgb(spec.rows[7][21], spec.rows[7][22], spec.rows[7][23]));
}

TEST_F(PngTest, ShortImageDataKeepsTheRowsDecodedSoFar)
{
    // The chunks stay well formed (the walk reaches IEND), but IDAT holds only the first part of
    // the compressed rows.
    PngSpec spec = noiseRgb(32, 64, false);
    // Going through chunksOf and assemble keeps every length and CRC right; only the IDAT payloads
    // are halved.
    std::vector<Chunk> chunks = chunksOf(encode(spec));
    for (Chunk& c : chunks) {
        if (c.type == "IDAT")
            c.data.resize(c.data.size() / 2);
    }
    tolv::LogCapture log;
    Image* image = decode(assemble(chunks));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_TRUE(log.contains("PNG decoding stopped"));
    EXPECT_EQ(pixelOf(image, 5, 0), rgb(spec.rows[0][15], spec.rows[0][16], spec.rows[0][17]));
    // noiseRgb never yields a pixel that decodes to 0, so a 0 in the last row shows that row was
    // never delivered.
    EXPECT_EQ(pixelOf(image, 31, 63), 0x0000);
}

TEST_F(PngTest, AHugeHeaderIsRefusedBeforeAnythingIsAllocated)
{
    std::vector<uint8_t> bytes = signature();
    // A 100000 x 100000 header followed by a tiny IDAT payload.
    appendChunk(bytes, "IHDR", ihdr(100000, 100000, 8, PNG_COLOR_TYPE_RGB));
    appendChunk(bytes, "IDAT", { 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01 });
    appendChunk(bytes, "IEND", {});
    ByteArray* data = ByteArray::create(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        data->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
    // Heap use and the object count are read before the call; finding them unchanged afterwards
    // shows the refusal came before any allocation.
    size_t movableUsed = m_runtime->movableHeap().heapUsed();
    size_t objects = m_runtime->objects().objectCount();
    tolv::LogCapture log;
    Image* image = Image::createImage(data, 0, data->count());
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(log.contains("100000 x 100000"));
    EXPECT_EQ(m_runtime->movableHeap().heapUsed(), movableUsed);
    EXPECT_EQ(m_runtime->objects().objectCount(), objects);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

// Any side decodes while the pixels fit the heap; only a picture the heap cannot hold is refused.
TEST_F(PngTest, AnySizeWhosePixelsFitTheHeapDecodes)
{
    // Each picture has one side of 5000, but only 10000 pixels, so both fit the heap.
    for (auto [w, h] : { std::pair { 5000u, 2u }, std::pair { 2u, 5000u } }) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        PngSpec spec = noiseRgb(w, h, false);
        Image* image = decode(encode(spec));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, static_cast<int32_t>(w));
        EXPECT_EQ(image->height, static_cast<int32_t>(h));
        const uint32_t x = w - 1, y = h - 1;
        EXPECT_EQ(pixelOf(image, x, y), rgb(spec.rows[y][3 * x], spec.rows[y][3 * x + 1], spec.rows[y][3 * x + 2]));
    }
    std::vector<uint8_t> bytes = signature();
    appendChunk(bytes, "IHDR", ihdr(4096, 4096, 8, PNG_COLOR_TYPE_GRAY));
    appendChunk(bytes, "IDAT", { 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01 });
    appendChunk(bytes, "IEND", {});
    tolv::LogCapture log;
    // 4096 x 4096 RGB565 pixels are 32 MiB, more than the 8 MiB movable heap of this runtime.
    EXPECT_EQ(decode(bytes), nullptr);
    EXPECT_TRUE(log.contains("a PNG of 4096 x 4096 pixels does not fit the heap")) << log.text();
}

TEST_F(PngTest, AHeaderLibpngRefusesGivesABlankImageOfTheWalkedSize)
{
    // Each file walks as chunks (the signature is skipped unread), but libpng refuses it at its
    // header: the image is made from the walk's width, height and colour type and stays blank.
    auto file = [](bool goodSignature, uint32_t w, uint32_t h, uint8_t colourType, bool badIhdrCrc = false) {
        std::vector<uint8_t> bytes = signature();
        if (!goodSignature)
            bytes[1] = 'X';
        appendChunk(bytes, "IHDR", ihdr(w, h, 8, colourType));
        if (badIhdrCrc)
            bytes[bytes.size() - 1] ^= 0xFF;
        appendChunk(bytes, "IDAT", { 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01 });
        appendChunk(bytes, "IEND", {});
        return bytes;
    };
    // made false expects no image. Width 0x80000000 is negative once read as int32_t, and 4096 x
    // 4096 RGB is more than the heap holds; both cases expect null and a "no usable size" log
    // line.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool made;
        int32_t width, height, pixelType;
    } cases[] = {
        { "a broken signature", file(false, 4, 3, PNG_COLOR_TYPE_RGB), true, 4, 3, Image::kRgb565 },
        { "truecolour with alpha", file(false, 3, 2, PNG_COLOR_TYPE_RGB_ALPHA), true, 3, 2, Image::kArgb4444 },
        { "a damaged IHDR", file(true, 5, 1, PNG_COLOR_TYPE_PALETTE, true), true, 5, 1, Image::kRgb565 },
        // A side of 0 makes an image without pixels, as the walk's size asks.
        { "no width", file(false, 0, 3, PNG_COLOR_TYPE_RGB), true, 0, 3, Image::kRgb565 },
        { "a wide picture", file(false, 4097, 1, PNG_COLOR_TYPE_RGB), true, 4097, 1, Image::kRgb565 },
        { "a negative size", file(false, 0x80000000u, 3, PNG_COLOR_TYPE_RGB), false, 0, 0, 0 },
        { "more than the heap holds", file(false, 4096, 4096, PNG_COLOR_TYPE_RGB), false, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tolv::LogCapture log;
        Image* image = decode(c.bytes);
        // Every case is logged as unreadable, and none leaves an exception pending.
        EXPECT_TRUE(log.contains("no readable PNG"));
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        if (!c.made) {
            EXPECT_EQ(image, nullptr);
            EXPECT_TRUE(log.contains("no usable size"));
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->pixelType, c.pixelType);
        EXPECT_FALSE(image->isMutable());
        // Blank means every pixel is 0.
        for (uint16_t pixel : pixelsOf(image))
            ASSERT_EQ(pixel, 0);
    }
}

TEST_F(PngTest, AResourceNameIsOpenedFromTheArchiveAndDecoded)
{
    PngSpec spec = noiseRgb(6, 5, false);
    std::vector<uint8_t> png = encode(spec);
    io_test::TempFolder data("QmPngData");
    tools::ArchiveWriter archive;
    archive.add(u"art/logo.png", png);
    std::vector<uint8_t> bar = archive.finish();
    std::ofstream(data.file("data.bar"), std::ios::binary).write(reinterpret_cast<const char*>(bar.data()), static_cast<std::streamsize>(bar.size()));
    // The data folder points at the temporary archive, and archiveFile is set to null; both are
    // reset again at the end of the test.
    ProductPaths::setDataFolder(data.path());
    javax_microedition_io_ResourceInputStream::archiveFile = nullptr;

    size_t descriptors = io_test::openDescriptors();
    // The name differs from the stored "art/logo.png" in case and has a leading slash, yet it
    // still opens and matches a direct decode of the same bytes.
    Image* image = Image::createImage(tolv::newString(u"/ART/Logo.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelsOf(image), pixelsOf(decode(png)));
    // The same count of open descriptors before and after shows the resource was closed.
    EXPECT_EQ(io_test::openDescriptors(), descriptors) << "the resource is closed";

    tolv::LogCapture log;
    // A missing resource gives null and a log line naming NullPointer, and leaves no exception
    // pending.
    EXPECT_EQ(Image::createImage(tolv::newString(u"missing.png")), nullptr);
    EXPECT_TRUE(log.contains("NullPointer"));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    ProductPaths::setDataFolder("");
    javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
}

TEST_F(PngTest, ARangeOutsideTheArrayRaisesIndexOutOfBounds)
{
    ByteArray* data = ByteArray::create(10);
    // The ranges: a negative offset, an end of 11 past the 10 bytes, a negative length, and an
    // offset of INT_MAX whose sum with 2 passes the int range.
    for (auto [offset, length] : { std::pair { -1, 5 }, std::pair { 4, 7 }, std::pair { 0, -1 }, std::pair { INT_MAX, 2 } }) {
        EXPECT_EQ(Image::createImage(data, offset, length), nullptr);
        java_lang_Throwable* pending = tolv::exceptionPending();
        ASSERT_NE(pending, nullptr);
        EXPECT_EQ(pending->classId, tolv::exc::ArrayIndexOutOfBoundsException);
        tolv::clearPendingException();
    }
}

TEST_F(PngTest, AStreamIsReadWholeThenDecoded)
{
    PngSpec spec = noiseRgb(40, 30, false);
    std::vector<uint8_t> bytes = encode(spec);
    ASSERT_GT(bytes.size(), 1024u);
    ByteArray* data = ByteArray::create(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        data->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
    java_io_ByteArrayInputStream* stream = java_io_ByteArrayInputStream::create(data);
    Image* image = Image::createImage(stream);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelsOf(image), pixelsOf(decode(bytes)));

    // A stream with nothing available decodes an empty array: the chunk walk meets the end.
    java_io_ByteArrayInputStream* empty = java_io_ByteArrayInputStream::create(ByteArray::create(0));
    // The empty stream ends as an empty array would: null, with EOFException pending until it is
    // cleared.
    EXPECT_EQ(Image::createImage(empty), nullptr);
    ASSERT_NE(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(tolv::exceptionPending()->classId, tolv::exc::EOFException);
    tolv::clearPendingException();
}

}
