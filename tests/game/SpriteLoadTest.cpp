// Loading sprites: the hand-checked 64-byte example field by field, the same sprite under every
// width flag, palette conversions, and damaged data: refused as a whole with a log line where
// nothing after the damage can be read, read as it stands elsewhere, and never read outside the
// bytes.

#include "game/sprites/ASprite.h"
#include "tests/game/SpriteFixture.h"
#include "tools/formats/ByteWriter.h"

#include <functional>

using game_test::bytes;

namespace {

// The 64 bytes below end with the pixel record, so the edits in later tests hit these fields:
// module type at byte 8, the frame module record's last byte at 16, frame 0's frame module count
// at 19, animation frame 0's frame at 28, animation 0's count at 35, palette count at 40, colour
// count at 41, the first palette at 42..57 and the pixel record's size at 60..61, little-endian.
const std::vector<uint8_t> kExample = {
    0xDF, 0x05, 0x00, 0x00, 0x00, 0x01,                   // version 1503, flags 0x01000000
    0x01, 0x00, 0x00, 0x02, 0x02,                         // 1 module: image, 2 x 2
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00,                   // 1 frame module: module 0 at (0, 0)
    0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02, // 1 frame of 1 frame module; rect 0, 0, 2, 2
    0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,             // 1 animation frame: frame 0, 1 tick
    0x01, 0x00, 0x01, 0x00, 0x00,                         // 1 animation of 1 animation frame
    0x88, 0x88, 0x01, 0x04,                               // format 0x8888, 1 palette, 4 colours
    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00,
    0x00, 0x16,             // 4 bits per pixel
    0x02, 0x00, 0x01, 0x23, // module 0: 2 bytes, pixels 0 1 2 3
};
// A prefix of exactly this length is the only cut that still loads: a sprite with frames and
// animations but no palette or pixels.
constexpr size_t kSectionsEnd = 38; // where the palette section starts

// The example's sprite written under the given flags (0x10, 0x20, 0x80, 0x400 change field widths).
std::vector<uint8_t> exampleWithFlags(uint32_t flags)
{
    // With flags 0 this writes kExample byte for byte, so each width flag changes only the fields
    // it widens.
    tools::ByteWriter w;
    // Sizes widen to 16 bits under 0x10; offsets, including the stored frame rectangle below,
    // widen to 16 bits under 0x400.
    auto size = [&](int v) { (flags & 0x10) ? w.u16le(uint16_t(v)) : w.u8(uint8_t(v)); };
    auto offset = [&](int v) { (flags & 0x400) ? w.i16le(int16_t(v)) : w.i8(int8_t(v)); };
    w.u16le(0x05DF);
    w.u32le(flags | 0x01000000);
    w.u16le(1);
    w.u8(0x00);
    // Flag 0x20 adds two signed 16-bit values after the module type; the second, -7, is what
    // moduleY reports for module 0.
    if (flags & 0x20) {
        w.i16le(7);
        w.i16le(-7);
    }
    size(2);
    size(2);
    w.u16le(1);
    w.u8(0);
    offset(0);
    offset(0);
    w.u8(0);
    w.u16le(1);
    w.u8(1);
    w.u16le(0);
    // The frame rectangle goes through the offset writer, so under 0x400 its width and height take
    // two bytes each too.
    for (int v : { 0, 0, 2, 2 })
        offset(v);
    w.u16le(1);
    // Animation frame record as in kExample: frame 0, 1 tick, then three zero bytes.
    for (int v : { 0, 1, 0, 0, 0 })
        w.u8(uint8_t(v));
    w.u16le(1);
    w.u8(1);
    w.u16le(0);
    w.u16le(0x8888);
    w.u8(1);
    w.u8(4);
    for (uint32_t c : { 0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0x00FF00FFu })
        w.u32le(c);
    w.u16le(0x1600);
    (flags & 0x80) ? w.u32le(2) : w.u16le(2);
    w.u8(0x01);
    w.u8(0x23);
    return w.take();
}

// A sprite of one 1 x 3 image module whose palette holds three colours in the given format.
std::vector<uint8_t> paletteSprite(uint16_t format, std::initializer_list<uint16_t> colours)
{
    tools::ByteWriter w;
    w.u16le(0x05DF);
    // Flag 0x1000 is set, as in sprites whose frame rectangles are computed; with no frames it
    // adds or removes no bytes.
    w.u32le(0x01001000);
    w.u16le(1);
    w.u8(0x00);
    w.u8(1);
    w.u8(3);
    w.u16le(0); // frame modules
    w.u16le(0); // frames
    w.u16le(0); // animation frames
    w.u16le(0); // animations
    w.u16le(format);
    w.u8(1);
    w.u8(uint8_t(colours.size()));
    for (uint16_t c : colours)
        w.u16le(c);
    w.u16le(0x1600);
    w.u16le(2);
    // Bytes 0x01 0x20 read high nibble first give indexes 0, 1, 2: colour 1, the one under test,
    // sits between two copies of the caller's opaque colour.
    w.u8(0x01);
    w.u8(0x20);
    return w.take();
}

}

TEST_F(SpriteTest, HandCheckedExampleLoadsFieldByField)
{
    // The size is checked first so that the byte offsets used by the damage cases land on the
    // intended fields.
    ASSERT_EQ(kExample.size(), 64u);
    // The writer makes exactly these bytes from the description.
    tools::sprite::Sprite description;
    tools::sprite::Module m;
    m.width = m.height = 2;
    m.pixels = { 0, 1, 2, 3 };
    description.modules.push_back(m);
    description.frames.push_back({ { { 0, 0, 0, 0 } }, {} });
    description.anims.push_back({ { { 0, 1, 0, 0, 0 } } });
    description.palettes = { { 0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0x00FF00FF } };
    description.encoding = tools::sprite::kPacked4;
    // This makes the writer emit the frame rectangle bytes 0, 0, 2, 2 seen in the example.
    description.storeFrameRects = true;
    EXPECT_EQ(tools::sprite::writeSprite(description), kExample);

    ASprite* s = load(kExample);
    ASSERT_TRUE(s->isLoaded());
    EXPECT_EQ(s->flags, 0x01000000);
    EXPECT_EQ(s->moduleCount, 1);
    EXPECT_EQ(s->getModuleWidth(0), 2);
    EXPECT_EQ(s->getModuleHeight(0), 2);
    EXPECT_EQ(s->getModuleKind(0), ASprite::kImage);
    EXPECT_EQ(s->getFrameCount(), 1);
    EXPECT_EQ(s->getFrameFModuleCount(0), 1);
    EXPECT_EQ(s->getFModuleModule(0, 0), 0);
    EXPECT_EQ((std::vector<int32_t> { s->getFrameX(0), s->getFrameY(0), s->getFrameWidth(0), s->getFrameHeight(0) }),
              (std::vector<int32_t> { 0, 0, 2, 2 }));
    EXPECT_EQ(s->getAnimCount(), 1);
    EXPECT_EQ(s->getAFrameCount(0), 1);
    EXPECT_EQ(s->getAFrameFrame(0, 0), 0);
    EXPECT_EQ(s->getAFrameTime(0, 0), 1);
    EXPECT_EQ(s->paletteCount, 1);
    EXPECT_EQ(s->coloursPerPalette, 4);
    EXPECT_EQ(s->pixelEncoding, 0x1600);
    EXPECT_EQ(s->getModuleDataOffset(0), 0);
    // Transparency comes from the fourth colour 0x00FF00FF, whose alpha byte is 0; no colour has
    // an alpha strictly between 0 and 0xFF, so there is no translucency.
    EXPECT_TRUE(s->hasTransparency);
    EXPECT_FALSE(s->hasTranslucency);
    EXPECT_EQ(s->moduleMapIndex, -1);
    // Pixel bytes 0x01 0x23 read high nibble first give indexes 0, 1, 2, 3, so the module's pixels
    // are the palette's colours in order.
    EXPECT_EQ(ints(s->getModulePixels(0), 4),
              (std::vector<int32_t> { int32_t(0xFF000000), int32_t(0xFFFFFFFF), int32_t(0xFFFF0000), 0x00FF00FF }));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(SpriteTest, WidthFlagsReadTheSameSprite)
{
    // 0x4B0 is all four width flags together: 0x400 | 0x80 | 0x20 | 0x10.
    for (uint32_t flags : { 0x0u, 0x10u, 0x20u, 0x80u, 0x400u, 0x4B0u }) {
        SCOPED_TRACE(flags);
        ASprite* s = load(exampleWithFlags(flags));
        ASSERT_TRUE(s->isLoaded());
        EXPECT_EQ(s->getModuleWidth(0), 2);
        EXPECT_EQ(s->getFrameWidth(0), 2);
        EXPECT_EQ(s->getAFrameTime(0, 0), 1);
        // Pixel 2 reads red, palette index 2, only if every widened field before the pixel record
        // was stepped over at its widened size.
        EXPECT_EQ(ints(s->getModulePixels(0), 4)[2], int32_t(0xFFFF0000));
        if (flags & 0x20) {
            EXPECT_EQ(s->moduleY->get(0), -7);
        }
    }
}

TEST_F(SpriteTest, EveryTruncationIsRefusedCleanly)
{
    // Every prefix from empty up to 63 bytes, so the cut falls once inside or after each field.
    for (size_t n = 0; n < kExample.size(); ++n) {
        SCOPED_TRACE(n);
        ASprite* s = load(std::vector<uint8_t>(kExample.begin(), kExample.begin() + ptrdiff_t(n)));
        if (n == kSectionsEnd) {
            // The data may end after the animations: a sprite without pixels.
            EXPECT_TRUE(s->isLoaded());
            EXPECT_EQ(s->paletteCount, 0);
            EXPECT_EQ(s->getModulePixels(0), nullptr);
            continue;
        }
        // Wherever the cut falls, a refused load leaves every table empty and no exception
        // pending.
        EXPECT_FALSE(s->isLoaded());
        EXPECT_EQ(s->moduleCount, 0);
        EXPECT_EQ(s->getFrameCount(), 0);
        EXPECT_EQ(s->getAnimCount(), 0);
        EXPECT_EQ(s->palettes, nullptr);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
}

TEST_F(SpriteTest, DamagedSpritesAreRefused)
{
    // Nothing after an unknown module type has a known layout; a negative data size reads before
    // the data.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Byte 8 is the module's type; bytes 60..61 become 0x8000, which read as a signed 16-bit size
    // is -32768.
    const Case cases[] = {
        { "unknown module type", [](auto& b) { b[8] = 0x42; } },
        { "negative data size", [](auto& b) { b[60] = 0x00; b[61] = 0x80; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = kExample;
        c.damage(damaged);
        ASprite* s = load(damaged);
        EXPECT_FALSE(s->isLoaded());
        EXPECT_EQ(s->moduleCount, 0);
        // The refusal leaves no pixel data behind either.
        EXPECT_EQ(s->modulePixelData, nullptr);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
}

TEST_F(SpriteTest, WhatTheDataNamesAndDoesNotHoldIsPassedOverWhereItIsUsed)
{
    // The example's frame 0 painted at (1, 1) on a blue 4 x 4 picture: its 2 x 2 module.
    auto picture = [](const std::function<void(javax_microedition_lcdui_Graphics*)>& paint) {
        // Each picture starts as a 4 x 4 image filled with 0x336699, so anything painted shows as
        // a difference from `nothing`.
        javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(4, 4);
        javax_microedition_lcdui_Graphics* g = target->getGraphics();
        g->setColor(0x336699);
        g->fillRect(0, 0, 4, 4);
        paint(g);
        return pixelsOf(target);
    };
    const std::vector<int32_t> nothing = picture([](auto*) {});
    ASprite* example = load(kExample);
    // Module images are built before the example's frame 0 is painted with its origin at (1, 1).
    example->buildModuleImages(0, 0, -1, -1);
    const std::vector<int32_t> module = picture([&](auto* g) { example->paintFrame(g, 0, 1, 1, 0, 0, 0); });
    // If the example itself painted nothing, every "draws nothing" check below would prove
    // nothing.
    ASSERT_NE(module, nothing);
    auto frame0 = [&](ASprite* s) { return picture([&](auto* g) { s->paintFrame(g, 0, 1, 1, 0, 0, 0); }); };
    auto anim0 = [&](ASprite* s, int32_t aframe) { return picture([&](auto* g) { s->paintAnimFrame(g, 0, aframe, 1, 1, 0, 0, 0); }); };
    // -1 is 0xFFFFFFFF, opaque white.
    const int32_t black = int32_t(0xFF000000), white = -1, red = int32_t(0xFFFF0000);

    // Two modules: module 0 (2 x 2) with a record of one byte, module 1 (1 x 1) behind it.
    tools::ByteWriter two;
    // Header, module count 2, then module 0 (image, 2 x 2) and module 1 (image, 1 x 1).
    for (int v : { 0xDF, 0x05, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x02, 0x02, 0x00, 0x01, 0x01 })
        two.u8(uint8_t(v));
    for (int v : { 0, 0, 0, 0, 0, 0, 0, 0, 0x88, 0x88, 0x01, 0x04 }) // no frame modules, frames, animations
        two.u8(uint8_t(v));
    for (uint32_t c : { 0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0x00FF00FFu })
        two.u32le(c);
    // Encoding 0x1600; module 0's record claims 1 byte (0x01) and module 1's claims 2 (0x23,
    // 0x30). The expected pixels show the data read back to back: module 0 takes 0x01 and 0x23,
    // giving indexes 0..3, and module 1 starts at 0x23, whose high nibble 2 is red.
    for (int v : { 0x00, 0x16, 0x01, 0x00, 0x01, 0x02, 0x00, 0x23, 0x30 })
        two.u8(uint8_t(v));
    // No modules, and a frame module, a frame, an animation frame and an animation all the same.
    tools::ByteWriter bare;
    // kExample's version and flags, then a module count of 0 in place of its 5-byte module
    // section; from byte 11 on, the example's frame modules, frames, animations, palette and
    // pixels follow unchanged.
    for (int v : { 0xDF, 0x05, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00 })
        bare.u8(uint8_t(v));
    for (size_t i = 11; i < kExample.size(); ++i)
        bare.u8(kExample[i]);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* line; // the load's line about it ("": none)
        std::function<void(ASprite*)> check;
    };
    // A copy of the example with one edit applied.
    auto edited = [](std::function<void(std::vector<uint8_t>&)> edit) {
        std::vector<uint8_t> b = kExample;
        edit(b);
        return b;
    };
    const Case cases[] = {
        { "no modules", bare.take(), "1 references name nothing (the first: frame module 0 names module 0 of 0)",
          [&](ASprite* s) {
              EXPECT_EQ(s->moduleCount, 0);
              EXPECT_EQ(s->getFrameCount(), 1);
              EXPECT_EQ(s->getFrameFModuleCount(0), 1);
              EXPECT_EQ(s->getFModuleModule(0, 0), 0);
              EXPECT_EQ(s->getAnimCount(), 1);
              EXPECT_EQ(s->getAFrameTime(0, 0), 1);
              EXPECT_EQ(s->paletteCount, 0) << "no palettes without modules";
              EXPECT_EQ(s->getFrameWidth(0), 2) << "the stored rectangle";
              EXPECT_EQ(frame0(s), nothing);
              EXPECT_EQ(anim0(s, 0), nothing);
              // No frame markers are returned for a frame whose frame module names a module that
              // does not exist.
              EXPECT_EQ(ASprite::getFrameMarkers(s, 0, nullptr, 0, -1), nullptr);
          } },
        { "a frame module names a module past the table", edited([](auto& b) { b[16] = 0x40; }), // module 256
          "(the first: frame module 0 names module 256 of 1)",
          [&](ASprite* s) {
              // The raw index 256 is kept as stored; only drawing passes over it.
              EXPECT_EQ(s->getFModuleModule(0, 0), 256);
              EXPECT_EQ(frame0(s), nothing);
              EXPECT_EQ(ASprite::getFrameMarkers(s, 0, nullptr, 0, -1), nullptr);
          } },
        { "a frame names frame modules past the table", edited([](auto& b) { b[19] = 2; }), "frame 0 names frame modules 0..1 of 1",
          [&](ASprite* s) {
              EXPECT_EQ(frame0(s), module) << "the frame module the table holds is drawn";
              // Frame module index 1 lies past the table of 1: its x reads 0 and its module -1
              // rather than reading out of bounds.
              EXPECT_EQ(s->getFrameModuleX(0, 1), 0);
              EXPECT_EQ(s->getFModuleModule(0, 1), -1);
          } },
        { "an animation frame names a frame past the table", edited([](auto& b) { b[28] = 1; }), "animation frame 0 names frame 1 of 1",
          [&](ASprite* s) {
              // The frame index is kept as stored, 1, though only frame 0 exists, so drawing the
              // animation frame draws nothing.
              EXPECT_EQ(s->getAFrameFrame(0, 0), 1);
              EXPECT_EQ(anim0(s, 0), nothing);
          } },
        { "an animation names animation frames past the table", edited([](auto& b) { b[35] = 2; }),
          "animation 0 names animation frames 0..1 of 1",
          [&](ASprite* s) {
              // Animation frame 0 exists and draws the module; animation frame 1 lies past the
              // table, draws nothing and reads as 0 ticks.
              EXPECT_EQ(anim0(s, 0), module);
              EXPECT_EQ(anim0(s, 1), nothing);
              EXPECT_EQ(s->getAFrameTime(0, 1), 0);
          } },
        { "17 palettes grow the table", edited([](auto& b) {
              // Palette count becomes 17; the loop inserts 16 more palettes of 16 bytes after the
              // first, the p-th ending in the bytes 00 00 00 p, so its colour 3 reads
              // little-endian as p << 24.
              b[40] = 17;
              for (int p = 1; p < 17; ++p)
                  b.insert(b.begin() + 58 + 16 * (p - 1), { 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, uint8_t(p) });
          }),
          "17 palettes; the table grows past its 16 slots",
          [&](ASprite* s) {
              EXPECT_EQ(s->paletteCount, 17);
              ASSERT_NE(s->getPalette(16), nullptr);
              // 16 << 24 is 0x10000000, the last colour of the last inserted palette.
              EXPECT_EQ(s->getPalette(16)->get(3), 16 << 24);
              // Pixels still come from palette 0, which the inserted palettes leave alone.
              EXPECT_EQ(ints(s->getModulePixels(0), 4), (std::vector<int32_t> { black, white, red, 0x00FF00FF }));
          } },
        { "a record shorter than its module ends at the pixel data's end", edited([](auto& b) {
              // Size 1 and the last pixel byte removed: only 0x01 remains, so pixels 0 and 1 read
              // black and white and pixels 2 and 3, with no data, read 0.
              b[60] = 1;
              b.pop_back();
          }),
          "module 0: the pixel data ends before its 2 x 2 pixels; the rest of it is transparent",
          [&](ASprite* s) { EXPECT_EQ(ints(s->getModulePixels(0), 4), (std::vector<int32_t> { black, white, 0, 0 })); } },
        { "a record shorter than its module reads on into the next", two.take(), "",
          [&](ASprite* s) {
              EXPECT_EQ(ints(s->getModulePixels(0), 4), (std::vector<int32_t> { black, white, red, 0x00FF00FF }));
              EXPECT_EQ(ints(s->getModulePixels(1), 1), (std::vector<int32_t> { red }));
          } },
        { "a colour index past the palette", edited([](auto& b) {
              // Removing bytes 54..57 drops the fourth colour, so the pixel record follows three
              // colours directly and pixel 3 still holds index 3.
              b[41] = 3; // 3 colours: index 3 of the data is past them
              b.erase(b.begin() + 54, b.begin() + 58);
          }),
          "module 0: a colour index is past the palette of 3 colours; that pixel is transparent",
          [&](ASprite* s) { EXPECT_EQ(ints(s->getModulePixels(0), 4), (std::vector<int32_t> { black, white, red, 0 })); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture holds what this iteration's load logs.
        tolv::LogCapture log;
        ASprite* s = load(c.bytes);
        EXPECT_TRUE(s->isLoaded()) << log.text();
        // A failed load is already reported above; the checks that follow would only read a
        // refused sprite.
        if (!s->isLoaded())
            continue;
        // An empty expected line means the load must log nothing at all.
        if (*c.line)
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        else
            EXPECT_EQ(log.text(), "");
        // Images are built as for the example at the top, before any painting in the checks.
        s->buildModuleImages(0, 0, -1, -1);
        c.check(s);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        // No null-pointer error may be logged either, though the raw indexes point past their
        // tables.
        EXPECT_EQ(log.text().find("NullPointer"), std::string::npos) << log.text();
    }
}

TEST_F(SpriteTest, SectionCountsTheDataCannotHoldMakeNoTables)
{
    // A sprite whose sections before `section` are empty; that section's count is 32,767, with
    // 10 bytes behind it. Sections: 0 modules, 1 frame modules, 2 pooled rectangles (flag
    // 0x8000 only), 3 frames, 4 animation frames, 5 animations.
    auto sprite = [](uint32_t flags, int section) {
        tools::ByteWriter w;
        w.u16le(0x05DF);
        w.u32le(flags);
        // Sections before the tested one get count 0; the pooled rectangle count (section 2) is
        // only in the data under flag 0x8000, so it is skipped otherwise.
        for (int s = 0; s < section; ++s) {
            if (s != 2 || (flags & 0x8000))
                w.u16le(0);
        }
        // 0x7FFF = 32,767 records with only 10 bytes behind them: 32,767 modules of at least 3
        // bytes would need 98,301.
        w.u16le(0x7FFF);
        for (int i = 0; i < 10; ++i)
            w.u8(0);
        return w.take();
    };
    struct Case {
        ASprite::Layout layout;
        uint32_t flags;
        int section;
        const char* logged;
    };
    const Case cases[] = {
        // The shortest module: a type byte and two size bytes (four with flag 0x10).
        { ASprite::kLayoutPlain, 0, 0, "(modules: 32767 modules of at least 3 bytes each cannot come from the 10 bytes left)" },
        { ASprite::kLayoutPlain, 0x10, 0, "(modules: 32767 modules of at least 5 bytes each" },
        { ASprite::kLayoutPlain, 0x400, 1, "(frame modules: 32767 frame modules of at least 6 bytes each" },
        { ASprite::kLayoutPlain, 0x8000, 2, "(frames: 32767 pooled rectangles of at least 4 bytes each" },
        // A frame's record and its rectangle, or the record alone when the rectangles are computed.
        { ASprite::kLayoutPlain, 0, 3, "(frames: 32767 frames of at least 7 bytes each" },
        { ASprite::kLayoutPlain, 0x1000, 3, "(frames: 32767 frames of at least 3 bytes each" },
        { ASprite::kLayoutPlain, 0, 4, "(animation frames: 32767 animation frames of at least 5 bytes each" },
        { ASprite::kLayoutPlain, 0, 5, "(animations: 32767 animations of at least 3 bytes each" },
        // Column by column, every module has a colour too.
        { ASprite::kLayoutColumns, 0, 0, "(modules: 32767 modules of at least 7 bytes each" },
        { ASprite::kLayoutColumns, 0, 1, "(frame modules: 32767 frame modules of at least 4 bytes each" },
        { ASprite::kLayoutColumns, 0x8400, 2, "(frames: 32767 pooled rectangles of at least 8 bytes each" },
        { ASprite::kLayoutColumns, 0x8000, 3, "(frames: 32767 frames of at least 8 bytes each" },
        { ASprite::kLayoutColumns, 0, 4, "(animation frames: 32767 animation frames of at least 5 bytes each" },
        { ASprite::kLayoutColumns, 0, 5, "(animations: 32767 animations of at least 3 bytes each" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // loadAs takes the layout to read with, so the same bytes are tried both plain and column
        // by column.
        ASprite* s = ASprite::create();
        ByteArray* data = game_test::byteArray(sprite(c.flags, c.section));
        // Object count and movable heap use are taken before the load; both unchanged afterwards
        // means the refusal came before any table was allocated.
        const size_t objects = m_runtime->objects().objectCount();
        const size_t movableUsed = m_runtime->movableHeap().heapUsed();
        tolv::LogCapture log;
        s->loadAs(data, 0, c.layout);
        EXPECT_FALSE(s->isLoaded());
        // Each line names offset 0 and the section, the count, the least record size and the bytes
        // left.
        EXPECT_TRUE(log.contains(std::string("damaged at offset 0 ") + c.logged)) << log.text();
        EXPECT_EQ(m_runtime->objects().objectCount(), objects) << "no table was made";
        EXPECT_EQ(m_runtime->movableHeap().heapUsed(), movableUsed);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
}

TEST_F(SpriteTest, NegativeSectionCountsAreEmpty)
{
    // The animations' count becomes 0x8000 and its one record goes: the palettes follow the count.
    std::vector<uint8_t> data(kExample.begin(), kExample.begin() + 33);
    data.push_back(0x00);
    // Count bytes 00 80 read as the signed 16-bit -32768.
    data.push_back(0x80);
    // Continue from byte 38, the palette section.
    data.insert(data.end(), kExample.begin() + 38, kExample.end());
    ASprite* s = load(data);
    ASSERT_TRUE(s->isLoaded());
    EXPECT_EQ(s->getAnimCount(), 0);
    // The palette is found right after the two count bytes, so a negative count reads no records.
    EXPECT_EQ(s->paletteCount, 1);
}

TEST_F(SpriteTest, PaletteFormatsConvert)
{
    struct Case {
        uint16_t format;
        uint16_t colour;
        uint32_t argb;
        bool transparency;
        bool translucency;
    };
    const Case cases[] = {
        { 0x5515, 0x7C1F, 0x00FF00FF, true, false }, // opacity bit clear: the transparent key
        { 0x5515, 0x7FFF, 0x00F8F8F8, true, false }, // transparent, not the key
        { 0x5515, 0xFFFF, 0xFFF8F8F8, false, false },
        { 0x6505, 0xF81F, 0x00FF00FF, true, false },
        { 0x6505, 0xFFFF, 0xFFF8FCF8, false, false },
        { 0x6505, 0x07E0, 0xFF00FC00, false, false },
        { 0x4444, 0x8F00, 0x88FF0000, true, true },
        { 0x4444, 0xF123, 0xFF112233, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        // Colours 0 and 2 get a value the format makes opaque (the 0xF000 alpha nibble for 0x4444,
        // the 0x8000 bit for 0x5515, 0x0000 for 0x6505, which is not its key), so only colour 1
        // can set the flags.
        const uint16_t opaque = c.format == 0x4444 ? 0xF000 : c.format == 0x5515 ? 0x8000 : 0x0000;
        ASprite* s = load(paletteSprite(c.format, { opaque, c.colour, opaque }));
        ASSERT_TRUE(s->isLoaded());
        // 0x4444 widens each nibble to a byte: 0xF123 gives 0xFF112233, and 0x8F00 gives alpha
        // 0x88, which counts as translucent. 5- and 6-bit fields shift up with zero low bits:
        // 0xFFFF under 0x6505 gives 0xF8, 0xFC, 0xF8.
        EXPECT_EQ(uint32_t(s->getPalette(0)->get(1)), c.argb);
        EXPECT_EQ(s->hasTransparency, c.transparency);
        EXPECT_EQ(s->hasTranslucency, c.translucency);
    }
}

TEST_F(SpriteTest, ComputedRectanglesMatchTheBoundsPass)
{
    using namespace tools::sprite;
    Sprite d;
    Module image;
    image.width = 10;
    image.height = 4;
    // 40 pixels of index 1 fill the 10 x 4 module.
    image.pixels.assign(40, 1);
    Module marker;
    marker.kind = ModuleKind::Marker;
    marker.width = 3;
    marker.height = 3;
    d.modules = { image, marker };
    // Frame 0: module 0 at (2, 3) and the marker at (-5, -6). x runs from -5 to 2 + 10 = 12, width
    // 17; y from -6 to 3 + 4 = 7, height 13.
    d.frames.push_back({ { { 0, 2, 3, 0 }, { 1, -5, -6, 0 } }, {} });
    d.frames.push_back({ { { 0, -100, 0, 4 } }, {} }); // turned: 4 x 10
    d.frames.push_back({});                           // no frame modules
    // A transparent key and one colour, read one bit per pixel under kPacked1.
    d.palettes = { { 0x00FF00FF, 0xFF102030 } };
    d.encoding = kPacked1;
    ASprite* s = load(d);
    ASSERT_TRUE(s->isLoaded());
    // getFrameBounds fills x0, y0, x1, y1, so the loop compares the stored width and height with
    // x1 - x0 and y1 - y0.
    IntArray* rect = IntArray::create(4);
    for (int32_t f = 0; f < 2; ++f) {
        s->getFrameBounds(rect, f, 0, 0, 0);
        EXPECT_EQ(s->getFrameX(f), rect->get(0));
        EXPECT_EQ(s->getFrameY(f), rect->get(1));
        EXPECT_EQ(s->getFrameWidth(f), rect->get(2) - rect->get(0));
        EXPECT_EQ(s->getFrameHeight(f), rect->get(3) - rect->get(1));
    }
    // The marker counts in the rectangle: it reaches (-5, -6).
    EXPECT_EQ(s->getFrameX(0), -5);
    EXPECT_EQ(s->getFrameWidth(0), 17);
    EXPECT_EQ(s->getFrameWidth(1), 4);
    // An empty frame keeps the start values, whose differences wrap: x = y = -1, w = h = 1.
    s->getFrameBounds(rect, 2, 0, 0, 0);
    EXPECT_EQ(ints(rect), (std::vector<int32_t> { 0x7FFFFFFF, 0x7FFFFFFF, int32_t(0x80000000), int32_t(0x80000000) }));
    EXPECT_EQ((std::vector<int32_t> { s->getFrameX(2), s->getFrameY(2), s->getFrameWidth(2), s->getFrameHeight(2) }),
              (std::vector<int32_t> { -1, -1, 1, 1 }));
}

TEST_F(SpriteTest, ASpriteWithoutModulesHasNoFrameRectanglesToRead)
{
    // Rectangles to be computed (flag 0x1000) and no modules to compute them from: the frames have
    // no extent, and reading it is no fault.
    tools::sprite::Sprite d;
    // Two frames, with no frame modules and no modules at all.
    d.frames.resize(2);
    const std::vector<uint8_t> data = tools::sprite::writeSprite(d);
    ASSERT_GE(data.size(), 6u);
    // Flags are little-endian at bytes 2..5, so bit 0x10 of byte 3 is flag 0x1000.
    ASSERT_TRUE(data[3] & 0x10) << "the rectangles are not stored";
    tolv::LogCapture log;
    ASprite* s = load(data);
    ASSERT_EQ(s->getFrameCount(), 2);
    for (int32_t f = 0; f < 2; ++f) {
        EXPECT_EQ((std::vector<int32_t> { s->getFrameX(f), s->getFrameY(f), s->getFrameWidth(f), s->getFrameHeight(f) }),
                  (std::vector<int32_t> { 0, 0, 0, 0 }));
    }
    // Painting frame 1 at (4, 4) must leave all 64 pixels of the new image at 0xFF000000: nothing
    // is drawn.
    javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(8, 8);
    s->paintFrame(target->getGraphics(), 1, 4, 4, 0, 0, 0);
    EXPECT_EQ(pixelsOf(target), std::vector<int32_t>(64, int32_t(0xFF000000)));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_FALSE(log.contains("NullPointer")) << log.text();
}
