// The sprite writer's variant layouts (column-ordered sections, raw ARGB pixels, an embedded
// PNG): each reads back through the strict reader as the same sprite with the same pixels as the
// plain layout, bardump names the layout, damage is refused, and colours a raw format cannot
// hold are refused by the writer.

#include "tools/bardump/SpriteDump.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/SpriteWriter.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tools::sprite;

namespace {

// Two image modules (3 x 2 and 6 x 2) at two bits per pixel, a fill triangle with no pixels and
// two palettes of equal length, so every layout must carry shape modules, several frames and
// animation steps and a second palette; the part at x -300 needs an offset wider than a byte, as
// in the writer's wide-field test.
Sprite twoPaletteSprite()
{
    Sprite s;
    s.palettes = { { kTransparent, 0xFF102030, 0xFFFFFFFF, 0xFF000000 }, { kTransparent, 0xFF405060, 0xFF00FF00, 0xFF800000 } };
    s.encoding = kPacked2;
    for (int32_t w : { 3, 6 }) {
        Module m;
        m.width = w;
        m.height = 2;
        // Indexes cycle through 0..3 starting at w mod 4: the 3-wide module gets 3,0,1,2,3,0, so
        // all four palette entries are used.
        for (int32_t i = 0; i < w * 2; ++i)
            m.pixels.push_back(static_cast<uint8_t>((i + w) % 4));
        s.modules.push_back(m);
    }
    Module tri;
    tri.kind = ModuleKind::FillTriangle;
    tri.colour = 0xFF123456;
    tri.shape = { 4, 0, 0, 5 };
    s.modules.push_back(tri);
    s.frames = { { { { 0, 1, -2, 0 }, { 1, -300, 4, 5 }, { 2, 0, 0, 0 } } }, { { { 1, 0, 0, 0 } } } };
    s.anims = { { { { 1, 4, 2, -3, 1 }, { 0, 1, 0, 0, 0 } } } };
    s.storeFrameRects = true;
    return s;
}

// Takes the sprite by value, so every layout starts from the same source and the caller's sprite
// keeps its own layout.
std::vector<uint8_t> writtenAs(Sprite s, Layout layout)
{
    s.layout = layout;
    return writeSprite(s);
}

// What a reader gives back that the layout must not change.
std::string variantSummary(const Sprite& s)
{
    // Modules give kind, size, colour and the first and last shape values but no pixels, which the
    // tests compare as ARGB through moduleArgb; frames give their rectangle and every part,
    // animations every step.
    std::ostringstream out;
    for (const Module& m : s.modules)
        out << int(m.kind) << ':' << m.width << 'x' << m.height << ':' << m.colour << ':' << m.shape[0] << ',' << m.shape[3] << ' ';
    for (const Frame& f : s.frames) {
        out << "| " << f.rect[0] << ',' << f.rect[1] << ',' << f.rect[2] << ',' << f.rect[3];
        for (const FrameModule& p : f.parts)
            out << ' ' << p.module << '@' << p.x << ',' << p.y << '/' << int(p.flags);
    }
    for (const Anim& a : s.anims)
        for (const AnimFrame& af : a.frames)
            out << " a" << af.frame << ':' << af.ticks << ':' << af.x << ',' << af.y << '/' << int(af.flags);
    return out.str();
}

}

TEST(SpriteVariantWriter, EveryLayoutReadsBackAsThePlainSprite)
{
    const Sprite s = twoPaletteSprite();
    // The reference is the sprite written with the layout it was built with and read back through
    // the same strict reader.
    const Sprite plain = readSprite(writeSprite(s));
    for (Layout layout : { Layout::Columns, Layout::RawArgb, Layout::EmbeddedPng }) {
        const Sprite back = readSprite(writtenAs(s, layout));
        // The reader reports which layout it found, so a writer that fell back to another layout
        // fails here.
        EXPECT_EQ(back.layout, layout) << layoutName(layout);
        EXPECT_EQ(variantSummary(back), variantSummary(plain)) << layoutName(layout);
        // Only modules 0 and 1 hold pixels (module 2 is the triangle), and each is compared under
        // both palettes.
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t m = 0; m < 2; ++m)
                EXPECT_EQ(moduleArgb(back, m, p), moduleArgb(plain, m, p)) << layoutName(layout) << " palette " << p << " module " << m;
    }
    // The column layout with measured rectangles, and the embedded PNG's palettes themselves.
    Sprite measured = s;
    // Without stored rectangles the reader measures each frame from its parts; the column layout
    // must yield the same rectangles as the plain one.
    measured.storeFrameRects = false;
    EXPECT_EQ(variantSummary(readSprite(writtenAs(measured, Layout::Columns))), variantSummary(readSprite(writeSprite(measured))));
    // Compared with the source palettes rather than the plain read, so both palettes must come
    // through the PNG layout unchanged.
    EXPECT_EQ(readSprite(writtenAs(s, Layout::EmbeddedPng)).palettes, s.palettes);
}

TEST(SpriteVariantWriter, BardumpNamesTheLayout)
{
    const Sprite s = twoPaletteSprite();
    for (Layout layout : { Layout::Plain, Layout::Columns, Layout::RawArgb, Layout::EmbeddedPng }) {
        const std::vector<uint8_t> bytes = writtenAs(s, layout);
        tools::PackEntryView entry;
        entry.payload = bytes;
        std::ostringstream out;
        EXPECT_TRUE(tools::dumpSpriteEntry(out, entry)) << layoutName(layout);
        const bool named = out.str().find(std::string("layout: ") + layoutName(layout)) != std::string::npos;
        // A plain sprite prints no layout line; each variant prints its layout's name.
        EXPECT_EQ(named, layout != Layout::Plain) << out.str();
    }
}

TEST(SpriteVariantWriter, DamagedVariantsAreRefused)
{
    const Sprite s = twoPaletteSprite();
    struct Case {
        const char* name;
        Layout layout;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        { "columns cut in the colour run", Layout::Columns, [](auto& b) { b.resize(6 + 2 + 3 + 5); } },
        { "columns with an unknown type", Layout::Columns, [](auto& b) { b[8] = 0x42; } },
        { "raw cut in the pixels", Layout::RawArgb, [](auto& b) { b.resize(b.size() - 8); } },
        { "raw with a wrong size", Layout::RawArgb, [](auto& b) { b[b.size() - 4 * 12 - 4 - 4] ^= 1; } },
        { "png with a damaged header", Layout::EmbeddedPng, [](auto& b) {
              // Renames the first PLTE chunk type to QLTE; a PNG chunk's CRC covers its type, so
              // the chunk no longer matches its CRC.
              for (size_t i = 0; i + 4 <= b.size(); ++i)
                  if (b[i] == 'P' && b[i + 1] == 'L' && b[i + 2] == 'T' && b[i + 3] == 'E') {
                      b[i] = 'Q';
                      break;
                  }
          } },
        { "png cut in the second palette", Layout::EmbeddedPng, [](auto& b) { b.resize(b.size() - 2); } },
    };
    for (const Case& c : cases) {
        // Each case writes a fresh copy, so one damage never carries into the next.
        std::vector<uint8_t> bytes = writtenAs(s, c.layout);
        c.damage(bytes);
        // Every damage must end in FormatError rather than a different sprite or a read past the
        // end.
        EXPECT_THROW(readSprite(bytes), tools::FormatError) << c.name;
    }
}

TEST(SpriteVariantWriter, RawFormatsRefuseColoursTheyCannotHold)
{
    Sprite s = twoPaletteSprite();
    s.layout = Layout::RawArgb;
    s.rawFormat = 0x8808;
    s.palettes[1][1] = 0x80405060; // translucent: 0x8808 is opaque
    EXPECT_THROW(writeSprite(s), tools::FormatError);
    s.rawFormat = 0x4444;
    // 0x4444 keeps four bits per channel, and every byte of these colours repeats one nibble
    // (0x11, 0x22, 0x33, 0x88, 0xFF), so the write succeeds with the translucent 0x88 alpha
    // included.
    s.palettes = { { kTransparent, 0xFF112233, 0xFFFFFFFF, 0x88000000 } };
    EXPECT_NO_THROW(writeSprite(s));
    s.palettes[0][1] = 0xFF112234; // 0x34 is no doubled nibble
    EXPECT_THROW(writeSprite(s), tools::FormatError);
    s.rawFormat = 0x1234;
    EXPECT_THROW(writeSprite(s), tools::FormatError);
}
