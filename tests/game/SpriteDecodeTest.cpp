// The pixel decoder: every encoding on a 3 x 3 module (an odd pixel count), with the runs and
// packed bytes that reach past the module's last pixel, and modules the decoder must not write
// outside of.

#include "game/sprites/ASprite.h"
#include "tests/game/SpriteFixture.h"
#include "tools/formats/ByteWriter.h"

namespace {

constexpr int32_t kSentinel = 0x5A5A5A5A;

int32_t colour(int32_t i) { return int32_t(0xFF000000u | uint32_t(i) * 0x010101u); }

// One image module of w x h pixels, no frames, one 0x8888 palette of `colours` colours
// (colour(i)), the encoding and the module's record.
std::vector<uint8_t> moduleSprite(int32_t w, int32_t h, int32_t colours, uint16_t encoding, const std::vector<uint8_t>& record)
{
    tools::ByteWriter out;
    out.u16le(0x05DF);
    out.u32le(0x01001000 | (w > 255 || h > 255 ? 0x10 : 0) | (record.size() > 32767 ? 0x80 : 0));
    out.u16le(1);
    out.u8(0x00);
    if (w > 255 || h > 255) {
        out.u16le(uint16_t(w));
        out.u16le(uint16_t(h));
    } else {
        out.u8(uint8_t(w));
        out.u8(uint8_t(h));
    }
    for (int i = 0; i < 4; ++i)
        out.u16le(0);
    out.u16le(0x8888);
    out.u8(1);
    out.u8(uint8_t(colours));
    for (int32_t i = 0; i < colours; ++i)
        out.u32le(uint32_t(colour(i)));
    out.u16le(encoding);
    if (record.size() > 32767)
        out.u32le(uint32_t(record.size()));
    else
        out.u16le(uint16_t(record.size()));
    out.bytes(record);
    return out.take();
}

std::vector<int32_t> colours(std::initializer_list<int32_t> indexes)
{
    std::vector<int32_t> out;
    for (int32_t i : indexes)
        out.push_back(colour(i));
    return out;
}

}

TEST_F(SpriteTest, DecodesEveryEncoding)
{
    struct Case {
        const char* what;
        uint16_t encoding;
        int32_t colours;
        std::vector<uint8_t> record;
        std::vector<int32_t> pixels;
    };
    auto withAlpha = [](std::vector<int32_t> px, std::initializer_list<int32_t> alpha) {
        size_t i = 0;
        for (int32_t a : alpha) {
            px[i] = (px[i] & 0xFFFFFF) | a << 24;
            ++i;
        }
        return px;
    };
    const Case cases[] = {
        // 0x35 with 16 colours: colour 5 four times; the last run (16 of colour 2) is cut at 9.
        { "runs, 16 colours", 0x64F0, 16, { 0x35, 0xF2 }, colours({ 5, 5, 5, 5, 2, 2, 2, 2, 2 }) },
        // One colour: no index bits, every byte b writes colour 0 b + 1 times.
        { "runs, 1 colour", 0x64F0, 1, { 0x03, 0x04 }, colours({ 0, 0, 0, 0, 0, 0, 0, 0, 0 }) },
        // 0x80 writes nothing; 0x83 0x07 colour 7 three times.
        { "runs or singles", 0x27F1, 16, { 0x80, 0x05, 0x83, 0x07, 0x01, 0x02, 0x84, 0x03 }, colours({ 7, 7, 7, 1, 2, 3, 3, 3, 3 }) },
        // A run of 0 writes nothing; 0x83 three literals; then a run of six.
        { "runs or literals", 0x56F2, 16, { 0x00, 0x0F, 0x83, 1, 2, 3, 0x06, 0x04 }, colours({ 1, 2, 3, 4, 4, 4, 4, 4, 4 }) },
        // Five bytes for nine pixels: the low nibble of the last byte is not part of the module.
        { "4 bits", 0x1600, 16, { 0x12, 0x34, 0x56, 0x78, 0x9F }, colours({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }) },
        { "2 bits", 0x0400, 4, { 0x1B, 0xE4, 0x7F }, colours({ 0, 1, 2, 3, 3, 2, 1, 0, 1 }) },
        // 0xA0 gives 1, 0, 1, 0, 0, 0, 0, 0.
        { "1 bit", 0x0200, 2, { 0xA0, 0xFF }, colours({ 1, 0, 1, 0, 0, 0, 0, 0, 1 }) },
        { "alpha and index", 0xA562, 16, { 0x80, 1, 0x00, 2, 0xFF, 3, 0x10, 4, 0x20, 5, 0x30, 6, 0x40, 7, 0x50, 8, 0x60, 9 },
          withAlpha(colours({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }), { 0x80, 0x00, 0xFF, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60 }) },
        // Colours as 0x56F2, then alphas: 254 3 0 makes three pixels transparent.
        { "runs with an alpha pass", 0xA256, 16, { 0x89, 1, 2, 3, 4, 5, 6, 7, 8, 9, 254, 3, 0, 0x40, 254, 9, 0xFF },
          withAlpha(colours({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }), { 0, 0, 0, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASprite* s = load(moduleSprite(3, 3, c.colours, c.encoding, c.record));
        ASSERT_TRUE(s->isLoaded());
        IntArray* buffer = ASprite::decodeBuffer;
        for (int32_t i = 0; i < 16; ++i)
            buffer->set(i, kSentinel);
        ASSERT_EQ(s->getModulePixels(0), buffer);
        EXPECT_EQ(ints(buffer, 9), c.pixels);
        // Nothing written past the module's last pixel.
        EXPECT_EQ(ints(buffer, 16), [&] {
            auto v = c.pixels;
            v.resize(16, kSentinel);
            return v;
        }());
    }
}

TEST_F(SpriteTest, DecoderStaysInsideItsBuffersAndPalette)
{
    // A module the decode buffer cannot hold is not decoded (and nothing is written).
    std::vector<uint8_t> runs;
    for (int32_t left = 300 * 300; left > 0; left -= 100) {
        runs.push_back(100);
        runs.push_back(1);
    }
    ASprite* big = load(moduleSprite(300, 300, 2, 0x56F2, runs));
    ASSERT_TRUE(big->isLoaded());
    EXPECT_EQ(big->getModulePixels(0), nullptr);

    // A palette replaced by a shorter one: indexes past it decode as transparent pixels.
    ASprite* s = load(moduleSprite(3, 3, 16, 0x1600, { 0x12, 0x34, 0x56, 0x78, 0x90 }));
    ASSERT_TRUE(s->isLoaded());
    s->replacePalette(0, IntArray::fillVarargs({ colour(0), colour(1), colour(2) }));
    EXPECT_EQ(ints(s->getModulePixels(0), 9), (std::vector<int32_t> { colour(1), colour(2), 0, 0, 0, 0, 0, 0, 0 }));

    // An encoding the decoder does not read leaves the module transparent, not stale.
    ASprite* odd = load(moduleSprite(3, 3, 16, 0xA640, { 0x00 }));
    ASSERT_TRUE(odd->isLoaded());
    ASprite::decodeBuffer->set(0, kSentinel);
    EXPECT_EQ(ints(odd->getModulePixels(0), 9), std::vector<int32_t>(9, 0));

    // A missing palette: no pixels.
    s->setPalette(3);
    s->currentPalette = 3;
    EXPECT_EQ(s->getModulePixels(0), nullptr);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}
