// The sprite writer: a hand-checked 64-byte sprite and a character map reproduced byte for byte,
// every pixel encoding read back through the strict reader, and the data it must refuse.

#include "tools/formats/FormatError.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/SpriteWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tools::sprite;

namespace {

// One 2 x 2 image module in one frame, one animation of one 1-tick frame, one palette of four
// 0x8888 colours, 4 bits per pixel, rectangles stored.
Sprite exampleSprite()
{
    Sprite s;
    Module m;
    m.width = 2;
    m.height = 2;
    m.pixels = { 0, 1, 2, 3 };
    s.modules.push_back(m);
    // The rectangle is left empty, yet the expected bytes store 0,0,2,2: the writer measures it
    // from the 2 x 2 module placed at the origin.
    s.frames.push_back({ { { 0, 0, 0, 0 } }, {} });
    s.anims.push_back({ { { 0, 1, 0, 0, 0 } } });
    // In the expected bytes each colour under format 0x8888 is its 32-bit ARGB value in
    // little-endian order, so 0xFF000000 becomes 00 00 00 FF and 0x00FF00FF becomes FF 00 FF 00.
    s.palettes = { { 0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0x00FF00FF } };
    s.encoding = kPacked4;
    s.storeFrameRects = true;
    return s;
}

// Six header bytes (version, then the flags little-endian), five sections each led by a 16-bit
// little-endian count, the palette block, the encoding, then each module's pixel byte count and
// pixels; at four bits per pixel the indexes 0,1,2,3 pack high nibble first into 0x01, 0x23.
const std::vector<uint8_t> kExampleBytes = {
    0xDF, 0x05, 0x00, 0x00, 0x00, 0x01,                         // version, flags 0x01000000
    0x01, 0x00, 0x00, 0x02, 0x02,                               // 1 module: image 2 x 2
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00,                         // 1 frame module
    0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02,       // 1 frame, its rectangle
    0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                   // 1 animation frame
    0x01, 0x00, 0x01, 0x00, 0x00,                               // 1 animation
    0x88, 0x88, 0x01, 0x04,                                     // format, 1 palette, 4 colours
    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00,
    0x00, 0x16,                                                 // 4 bits per pixel
    0x02, 0x00, 0x01, 0x23,                                     // module 0: 2 bytes
};

}

TEST(SpriteWriter, WritesTheHandCheckedExample)
{
    // Pins the table's length, so an edit to the table that adds or drops a byte fails here rather
    // than as a confusing mismatch.
    ASSERT_EQ(kExampleBytes.size(), 64u);
    EXPECT_EQ(writeSprite(exampleSprite()), kExampleBytes);
}

TEST(SpriteWriter, CharacterMapExample)
{
    // ' ' -> 2, '_' -> 3, 'A' -> 4, 'B' -> 5, 'C' -> 6 in 4 buckets: '_' and 'C' share bucket 3.
    const CharMapping mappings[] = { { u' ', 2 }, { u'_', 3 }, { u'A', 4 }, { u'B', 5 }, { u'C', 6 } };
    // Buckets are chosen by code mod 4: ' ' (32) goes to 0, 'A' (65) to 1, 'B' (66) to 2, and both
    // '_' (95) and 'C' (67) to 3; the map opens with the bucket count, and the pair 67,6 comes
    // after the first pair of every bucket.
    EXPECT_EQ(buildCharMap(4, mappings), (std::vector<int32_t> { 4, 32, 2, 65, 4, 66, 5, 95, 3, 3, 1, 67, 6 }));
    const std::vector<uint8_t> expected = { 0x11, 0x0D, 0x04, 0x00, 0x20, 0x00, 0x02, 0x00, 0x41, 0x00, 0x04, 0x00, 0x42, 0x00,
                                            0x05, 0x00, 0x5F, 0x00, 0x03, 0x00, 0x03, 0x00, 0x01, 0x00, 0x43, 0x00, 0x06, 0x00 };
    // The second byte, 0x0D, is 13, the count of values built above, and each of those values then
    // follows as a 16-bit little-endian number.
    EXPECT_EQ(encodeCharMap(4, mappings), expected);
    // An empty bucket holds a pair that never matches.
    const CharMapping one[] = { { u'A', 4 } };
    // With two buckets 'A' falls in bucket 1, so bucket 0 holds the pair (-1, 1); no UTF-16 code
    // equals -1.
    EXPECT_EQ(buildCharMap(2, one), (std::vector<int32_t> { 2, -1, 1, 65, 4 }));
}

TEST(SpriteWriter, EveryEncodingReadsBack)
{
    // A 3 x 3 module (an odd count) with a run, single pixels and, for the alpha encodings, alpha.
    const std::vector<uint8_t> indexes = { 1, 1, 1, 1, 0, 2, 3, 3, 1 };
    // Nine pixels give an odd count, which leaves the packed encodings a half-filled last byte;
    // alpha steps from 255 to 254, 0 and 128, so it changes both inside runs and between single
    // pixels.
    const std::vector<uint8_t> alpha = { 255, 255, 254, 254, 254, 0, 0, 0, 128 };
    for (uint16_t encoding : { kRunNibble, kRunOrSingle, kRunOrLiteral, kPacked4, kPacked2, kAlphaIndex, kRunLiteralAlpha }) {
        // Names the encoding in any failure message, since every encoding shares the same checks.
        SCOPED_TRACE(encoding);
        Sprite s;
        Module m;
        m.width = 3;
        m.height = 3;
        m.pixels = indexes;
        if (encoding == kAlphaIndex || encoding == kRunLiteralAlpha)
            m.alpha = alpha;
        s.modules.push_back(m);
        s.frames.push_back({ { { 0, 0, 0, 0 } }, {} });
        s.palettes = { { 0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000 } };
        s.encoding = encoding;
        Sprite back = readSprite(writeSprite(s));
        ASSERT_EQ(back.modules.size(), 1u);
        EXPECT_EQ(back.modules[0].pixels, indexes);
        EXPECT_EQ(back.modules[0].alpha, m.alpha);
        // No stored rectangles and only small values, so exactly these two flags are set and
        // neither wide flag is.
        EXPECT_EQ(back.flags, kFlagPixelData | kFlagComputedRects);
        // Measured from the single part at the origin: the 3 x 3 module gives 0,0,3,3.
        EXPECT_EQ(back.frames[0].rect, (std::array<int32_t, 4> { 0, 0, 3, 3 }));
    }
    // One bit per pixel takes two colours only.
    Sprite s;
    Module m;
    m.width = 3;
    m.height = 3;
    // No frame is added, so a sprite without frames also round-trips; kPacked1 needs a palette of
    // exactly two colours.
    m.pixels = { 1, 0, 1, 0, 0, 0, 0, 0, 1 };
    s.modules.push_back(m);
    s.palettes = { { 0xFF000000, 0xFFFFFFFF } };
    s.encoding = kPacked1;
    auto bytes = writeSprite(s);
    EXPECT_EQ(readSprite(bytes).modules[0].pixels, m.pixels);
}

// Width 300 exceeds a byte and sets kFlagWideSizes, x -200 sets kFlagWideOffsets, and the part
// flags 0x10 come back unchanged.
TEST(SpriteWriter, WideFieldsOnlyWhenNeeded)
{
    Sprite s;
    Module wide;
    wide.kind = ModuleKind::FillRect;
    wide.width = 300;
    wide.height = 2;
    wide.colour = 0xFF336699;
    s.modules.push_back(wide);
    s.frames.push_back({ { { 0, -200, 5, 0x10 } }, {} });
    Sprite back = readSprite(writeSprite(s));
    EXPECT_EQ(back.flags, kFlagWideSizes | kFlagWideOffsets | kFlagComputedRects);
    EXPECT_EQ(back.modules[0].width, 300);
    EXPECT_EQ(back.modules[0].colour, 0xFF336699u);
    EXPECT_EQ(back.frames[0].parts[0].x, -200);
    EXPECT_EQ(back.frames[0].parts[0].flags, 0x10);
}

TEST(SpriteWriter, RefusesWhatTheGameCannotUse)
{
    struct Case {
        const char* what;
        std::function<void(Sprite&)> damage;
    };
    const Case cases[] = {
        { "a module larger than the decode buffer",
          [](Sprite& s) {
              // 300 x 300 is 90,000 pixels, each index 0, so only the size is at fault.
              s.modules[0].width = 300;
              s.modules[0].height = 300;
              s.modules[0].pixels.assign(90000, 0);
          } },
        { "a frame module naming a missing module", [](Sprite& s) { s.frames[0].parts[0].module = 1; } },
        { "an animation frame naming a missing frame", [](Sprite& s) { s.anims[0].frames[0].frame = 1024; } },
        { "a colour index past the palette", [](Sprite& s) { s.modules[0].pixels[0] = 4; } },
        { "an index wider than the packed pixels", [](Sprite& s) { s.palettes[0].resize(20, 0xFF000000); s.modules[0].pixels[0] = 17; } },
        { "transform bits beyond the three", [](Sprite& s) { s.frames[0].parts[0].flags = 0x40; } },
        { "an animation that lasts no time", [](Sprite& s) { s.anims[0].frames[0].ticks = 0; } },
        { "seventeen palettes", [](Sprite& s) { s.palettes.resize(17, s.palettes[0]); } },
        { "palettes of different lengths", [](Sprite& s) { s.palettes.push_back({ 0xFF000000 }); } },
        { "a colour a 16-bit format cannot hold",
          [](Sprite& s) {
              // These colours carry bits that the 16-bit palette format cannot keep, so the writer
              // must refuse them rather than round them.
              s.paletteFormat = kPalette6505;
              s.palettes[0] = { 0xFF010203, 0xFFF8FCF8, 0xFFF80000, 0x00FF00FF };
          } },
        { "an offset of an animation frame beyond a byte", [](Sprite& s) { s.anims[0].frames[0].x = 200; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh example, so exactly one fault is present per write.
        Sprite s = exampleSprite();
        c.damage(s);
        EXPECT_THROW(writeSprite(s), tools::FormatError);
    }
}

TEST(SpriteReader, RefusesDamage)
{
    // Every truncation of a valid sprite is reported, never read past.
    for (size_t n = 0; n < kExampleBytes.size(); ++n) {
        // Every prefix from 0 up to 63 bytes; the full 64 bytes are read elsewhere.
        std::vector<uint8_t> cut(kExampleBytes.begin(), kExampleBytes.begin() + static_cast<ptrdiff_t>(n));
        // 6 header bytes plus sections of 5, 6, 9, 7 and 5 bytes make 38, where the sections end.
        if (n == 38) // exactly the five sections: no pixel data follows, which the format allows
            continue;
        EXPECT_THROW(readSprite(cut), tools::FormatError) << n << " bytes";
    }
    std::vector<uint8_t> badType = kExampleBytes;
    // Byte 8 is module 0's type byte, after the 6-byte header and the 2-byte module count; 0x42 is
    // no type the reader knows.
    badType[8] = 0x42;
    EXPECT_THROW(readSprite(badType), tools::FormatError);
}

TEST(SpriteReader, RefusesSectionCountsTheDataCannotHold)
{
    // The sections before `section` are empty; its count is 32,767, with 10 bytes behind it.
    auto sprite = [](uint32_t flags, int section) {
        std::vector<uint8_t> b = { 0xDF, 0x05 };
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<uint8_t>(flags >> (8 * k)));
        for (int s = 0; s < section; ++s)
            b.insert(b.end(), { 0x00, 0x00 });
        b.insert(b.end(), { 0xFF, 0x7F });
        b.insert(b.end(), 10, 0x00);
        return b;
    };
    struct Case {
        uint32_t flags;
        int section; // 0 modules, 1 frame modules, 2 frames, 3 animation frames, 4 animations
        const char* message;
    };
    // The smallest record size depends on the flags: modules take 3 bytes, or 7 with columns;
    // frame modules take 4, or 6 with columns and wide offsets; 32,767 records of even 3 bytes
    // cannot fit in 10, so the count is refused before any record is read.
    const Case cases[] = {
        { 0, 0, "sprite: 32767 modules of at least 3 bytes each cannot come from the 10 bytes left" },
        { 0, 1, "sprite: 32767 frame modules of at least 4 bytes each cannot come from the 10 bytes left" },
        { kFlagComputedRects, 2, "sprite: 32767 frames of at least 3 bytes each cannot come from the 10 bytes left" },
        { 0, 3, "sprite: 32767 animation frames of at least 5 bytes each cannot come from the 10 bytes left" },
        { 0, 4, "sprite: 32767 animations of at least 3 bytes each cannot come from the 10 bytes left" },
        { kFlagColumns, 0, "sprite: 32767 modules of at least 7 bytes each cannot come from the 10 bytes left" },
        { kFlagColumns | kFlagWideOffsets, 1, "sprite: 32767 frame modules of at least 6 bytes each cannot come from the 10 bytes left" },
        { kFlagColumns, 2, "sprite: 32767 frames of at least 7 bytes each cannot come from the 10 bytes left" },
    };
    for (const Case& c : cases) {
        try {
            readSprite(sprite(c.flags, c.section));
            // Reached only if the read did not throw, which fails the case.
            ADD_FAILURE() << c.message << ": read";
        } catch (const tools::FormatError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(SpriteReader, RendersAFrame)
{
    Sprite s = exampleSprite();
    // Module 0 again at x 2 with flags 1; the expected picture shows it mirrored left to right.
    s.frames[0].parts.push_back({ 0, 2, 0, 1 }); // mirrored copy to the right
    Picture p = renderFrame(readSprite(writeSprite(s)), 0, 0);
    ASSERT_EQ(p.width, 4);
    ASSERT_EQ(p.height, 2);
    // Row 0 reads black, white, then mirrored white, black; in row 1, index 2 is red, and index 3,
    // whose colour has alpha 0, renders as 0.
    EXPECT_EQ(p.argb, (std::vector<uint32_t> { 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFFF0000, 0, 0, 0xFFFF0000 }));
}
