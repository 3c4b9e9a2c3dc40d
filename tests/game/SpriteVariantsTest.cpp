// The variants of the sprite format the sprite class reads beside the plain one: column-ordered
// sections, raw ARGB module pixels and an embedded PNG. Each is written by the tools' writer from
// the same description as a plain sprite, read back with ASprite::loadAs and compared with the
// plain sprite table by table and pixel by pixel; damaged variants are refused as a whole where
// the data ends or nothing after the damage has a layout, and read as they stand elsewhere.

#include "tests/game/SpriteFixture.h"

#include "runtime/Log.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

using tools::sprite::Layout;
using tools::sprite::ModuleKind;

// Two palettes of colours an RGB565 picture holds exactly (the embedded PNG is decoded into one),
// colour 0 the transparent key; image modules of several sizes, a filled rectangle, an arc and a
// marker; frames with mirrored and turned parts and stored rectangles; two animations.
tools::sprite::Sprite variantSprite()
{
    tools::sprite::Sprite s;
    s.palettes = {
        { 0x00FF00FF, 0xFFF80000, 0xFF00FC00, 0xFF0000F8, 0xFFF8FCF8, 0xFF081C28 },
        { 0x00FF00FF, 0xFF0000F8, 0xFFF80000, 0xFF00FC00, 0xFF000000, 0xFF801040 },
    };
    s.encoding = tools::sprite::kRunOrLiteral;
    const int32_t sizes[][2] = { { 5, 3 }, { 1, 1 }, { 7, 4 } };
    for (const auto& size : sizes) {
        tools::sprite::Module m;
        m.width = size[0];
        m.height = size[1];
        for (int32_t i = 0; i < m.width * m.height; ++i)
            m.pixels.push_back(static_cast<uint8_t>((i * 7 + m.width) % 6));
        s.modules.push_back(m);
    }
    tools::sprite::Module rect;
    rect.kind = ModuleKind::FillRect;
    rect.colour = 0x80FF0000;
    rect.width = 4;
    rect.height = 2;
    s.modules.push_back(rect);
    tools::sprite::Module arc;
    arc.kind = ModuleKind::Arc;
    arc.colour = 0xFF00FF00;
    arc.width = 6;
    arc.height = 6;
    arc.shape = { 30, 120, 0, 0 };
    s.modules.push_back(arc);
    tools::sprite::Module marker;
    marker.kind = ModuleKind::Marker;
    marker.width = 2;
    marker.height = 2;
    s.modules.push_back(marker);
    s.frames = {
        { { { 0, -3, 2, 0 }, { 2, 4, -5, 1 }, { 5, 9, 9, 0 } } },
        { { { 1, 0, 0, 4 }, { 3, -20, 7, 2 }, { 4, 1, 1, 0 } } },
        { {} },
    };
    s.anims = { { { { 0, 2, 1, -1, 0 }, { 1, 3, 0, 0, 1 } } }, { { { 1, 1, 0, 0, 0 } } } };
    s.storeFrameRects = true;
    return s;
}

class SpriteVariantsTest : public SpriteTest {
protected:
    static ASprite* loadAs(const std::vector<uint8_t>& bytes, ASprite::Layout layout)
    {
        ASprite* sprite = ASprite::create();
        if (sprite && keptSprites && keptCount < kMaxKeptSprites)
            keptSprites->set(keptCount++, sprite);
        sprite->loadAs(game_test::byteArray(bytes), 0, layout);
        return sprite;
    }
    static ASprite* loadAs(const tools::sprite::Sprite& s, Layout layout)
    {
        tools::sprite::Sprite copy = s;
        copy.layout = layout;
        const ASprite::Layout game = layout == Layout::Columns ? ASprite::kLayoutColumns
            : layout == Layout::RawArgb                        ? ASprite::kLayoutRawArgb
                                                               : ASprite::kLayoutEmbeddedPng;
        return loadAs(tools::sprite::writeSprite(copy), game);
    }

    // Every table a painter or caller reads, as one list of numbers.
    static std::vector<int32_t> tables(ASprite* sprite)
    {
        std::vector<int32_t> out { sprite->getModuleCount(), sprite->getFrameCount(), sprite->getAnimCount() };
        for (int32_t m = 0; m < sprite->getModuleCount(); ++m) {
            out.insert(out.end(), { sprite->getModuleKind(m), sprite->getModuleWidth(m), sprite->getModuleHeight(m), sprite->moduleColour->get(m),
                                    sprite->getShapeStart(m) });
        }
        for (int32_t v = 0; sprite->shapeValues && v < sprite->shapeValues->count(); ++v)
            out.push_back(sprite->shapeValues->get(v));
        for (int32_t f = 0; f < sprite->getFrameCount(); ++f) {
            out.insert(out.end(), { sprite->getFrameX(f), sprite->getFrameY(f), sprite->getFrameWidth(f), sprite->getFrameHeight(f),
                                    sprite->getFrameFModuleCount(f) });
            for (int32_t i = 0; i < sprite->getFrameFModuleCount(f); ++i)
                out.insert(out.end(), { sprite->getFModuleModule(f, i), sprite->getFrameModuleX(f, i), sprite->getFrameModuleY(f, i),
                                        sprite->getFModuleFlags(f, i) });
        }
        for (int32_t a = 0; a < sprite->getAnimCount(); ++a) {
            out.push_back(sprite->getAFrameCount(a));
            for (int32_t i = 0; i < sprite->getAFrameCount(a); ++i)
                out.insert(out.end(), { sprite->getAFrameFrame(a, i), sprite->getAFrameTime(a, i) });
        }
        return out;
    }

    static std::vector<int32_t> pixels(ASprite* sprite, int32_t module, int32_t palette)
    {
        sprite->setPalette(palette);
        IntArray* block = sprite->getModulePixels(module);
        return ints(block, block ? sprite->getModuleWidth(module) * sprite->getModuleHeight(module) : 0);
    }
};

}

TEST_F(SpriteVariantsTest, ColumnOrderedSectionsReadAsThePlainOnes)
{
    const auto s = variantSprite();
    ASprite* plain = load(s);
    ASprite* columns = loadAs(s, Layout::Columns);
    ASSERT_TRUE(plain->isLoaded());
    ASSERT_TRUE(columns->isLoaded());
    EXPECT_EQ(tables(columns), tables(plain));
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t m = 0; m < 3; ++m)
            EXPECT_EQ(pixels(columns, m, p), pixels(plain, m, p)) << "palette " << p << " module " << m;

    // Without stored rectangles the loader measures the frames of both alike.
    auto computed = s;
    computed.storeFrameRects = false;
    EXPECT_EQ(tables(loadAs(computed, Layout::Columns)), tables(load(computed)));
}

TEST_F(SpriteVariantsTest, StridedCopyFillsEveryStrideElement)
{
    ByteArray* data = game_test::byteArray({ 1, 2, 0xFF, 9, 0x34, 0x12, 0xFE, 0xFF });
    ByteArray* bytes = ByteArray::create(7);
    EXPECT_EQ(ASprite::copyRunStrided(data, 0, bytes, 1, 3, 2, 1), 2);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < 7; ++i)
        got.push_back(bytes->get(i));
    EXPECT_EQ(got, (std::vector<int32_t> { 0, 1, 0, 0, 2, 0, 0 }));
    ShortArray* shorts = ShortArray::create(4);
    EXPECT_EQ(ASprite::copyRunStrided(data, 4, shorts, 0, 2, 2, 2), 8);
    EXPECT_EQ(shorts->get(0), 0x1234);
    EXPECT_EQ(shorts->get(1), 0);
    EXPECT_EQ(shorts->get(2), -2);
    // A run whose last value lands past the table (index 7 of 7), or that runs past the data.
    EXPECT_EQ(ASprite::copyRunStrided(data, 0, bytes, 1, 3, 3, 1), -1);
    EXPECT_EQ(ASprite::copyRunStrided(data, 6, shorts, 0, 1, 2, 2), -1);
}

TEST_F(SpriteVariantsTest, RawArgbPixelsFillThePerPaletteTableWithThePlainPixels)
{
    for (uint16_t format : { uint16_t(0x8888), uint16_t(0x8808) }) {
        auto s = variantSprite();
        s.rawFormat = format;
        ASprite* plain = load(s);
        ASprite* raw = loadAs(s, Layout::RawArgb);
        ASSERT_TRUE(raw->isLoaded()) << std::hex << format;
        EXPECT_EQ(tables(raw), tables(plain));
        ASSERT_NE(raw->rawPixelCache, nullptr);
        ASSERT_EQ(raw->rawPixelCache->count(), 2);
        for (int32_t p = 0; p < 2; ++p) {
            auto* modules = static_cast<ObjectArray*>(raw->rawPixelCache->get(p));
            for (int32_t m = 0; m < raw->getModuleCount(); ++m) {
                auto* block = static_cast<IntArray*>(modules->get(m));
                if (m >= 3) {
                    EXPECT_EQ(block, nullptr) << "shape modules have no pixels";
                    continue;
                }
                EXPECT_EQ(ints(block), pixels(plain, m, p)) << std::hex << format << " palette " << p << " module " << m;
            }
        }
        // The module cache falls back to the table's first palette when no Image was built.
        EXPECT_EQ(raw->getModuleCache(2, 0), static_cast<ObjectArray*>(raw->rawPixelCache->get(0))->get(2));
    }
}

TEST_F(SpriteVariantsTest, FourBitRawPixelsDoubleTheirNibbles)
{
    auto s = variantSprite();
    s.rawFormat = 0x4444;
    s.palettes = { { 0x00FF00FF, 0xFF112233, 0x88FFEE00, 0xFF000000, 0x44CCBBAA, 0xFFFFFFFF } };
    ASprite* raw = loadAs(s, Layout::RawArgb);
    ASSERT_TRUE(raw->isLoaded());
    ASprite* plain = load(s);
    for (int32_t m = 0; m < 3; ++m)
        EXPECT_EQ(ints(static_cast<IntArray*>(raw->getModuleCache(m, 0))), pixels(plain, m, 0)) << "module " << m;
}

TEST_F(SpriteVariantsTest, EmbeddedPngGivesEveryPaletteThePlainPixels)
{
    const auto s = variantSprite();
    ASprite* plain = load(s);
    ASprite* png = loadAs(s, Layout::EmbeddedPng);
    ASSERT_TRUE(png->isLoaded());
    EXPECT_EQ(tables(png), tables(plain));
    EXPECT_EQ(png->paletteCount, 2);
    for (int32_t p = 0; p < 2; ++p) {
        for (int32_t m = 0; m < 3; ++m) {
            const auto want = pixels(plain, m, p);
            const auto got = pixels(png, m, p);
            ASSERT_EQ(got.size(), want.size()) << "palette " << p << " module " << m;
            for (size_t i = 0; i < want.size(); ++i) {
                if ((static_cast<uint32_t>(want[i]) >> 24) == 0)
                    EXPECT_EQ(static_cast<uint32_t>(got[i]) >> 24, 0u) << "palette " << p << " module " << m << " pixel " << i;
                else // decoded through an RGB565 Image
                    EXPECT_EQ(got[i], screen(static_cast<uint32_t>(want[i]))) << "palette " << p << " module " << m << " pixel " << i;
            }
        }
    }
    // Module images are built from it like any other sprite's, palette by palette.
    png->buildModuleImages(1, 0, -1, -1);
    plain->buildModuleImages(1, 0, -1, -1);
    auto* built = static_cast<javax_microedition_lcdui_Image*>(png->getModuleCache(2, 1));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(pixelsOf(built), pixelsOf(static_cast<javax_microedition_lcdui_Image*>(plain->getModuleCache(2, 1))));
}

TEST_F(SpriteVariantsTest, DamagedVariantsAreRefusedWholeOnlyWhereNothingAfterCanBeRead)
{
    const auto s = variantSprite();
    auto bytesOf = [&](Layout layout) {
        auto copy = s;
        copy.layout = layout;
        return tools::sprite::writeSprite(copy);
    };
    auto find = [](const std::vector<uint8_t>& bytes, std::vector<uint8_t> pattern) {
        return static_cast<size_t>(std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()) - bytes.begin());
    };
    const size_t modules = s.modules.size();
    // Column layout: the version and flags, the count, the type run, the colour run, the two
    // size runs and the arc's two shape values; then the frame-module count and module run.
    const size_t firstFModule = 6 + 2 + modules + 4 * modules + 2 * modules + 4 + 2;

    struct Case {
        const char* name;
        Layout layout;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        { "columns: an unknown type byte", Layout::Columns, [](auto& b) { b[8 + 1] = 0x77; }, "modules: module 1 has the unknown type 0x77" },
        // The data ends inside the colour run: the runs of 6 modules cannot come from what is left.
        { "columns: the colour run ends with the data", Layout::Columns, [](auto& b) { b.resize(6 + 2 + 6 + 3); },
          "(modules: 6 modules of at least 7 bytes each cannot come from the 9 bytes left)" },
        { "raw: the pixels end with the data", Layout::RawArgb, [](auto& b) { b.resize(b.size() - 21); }, "palette 1, module 2: the pixels run past the data" },
        { "png: the second palette's chunks end with the data", Layout::EmbeddedPng, [](auto& b) { b.resize(b.size() - 3); },
          "palette 1's chunks run past the data" },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = bytesOf(c.layout);
        c.damage(bytes);
        tolv::LogCapture log;
        const ASprite::Layout layout = c.layout == Layout::Columns ? ASprite::kLayoutColumns
            : c.layout == Layout::RawArgb                          ? ASprite::kLayoutRawArgb
                                                                   : ASprite::kLayoutEmbeddedPng;
        ASprite* sprite = loadAs(bytes, layout);
        tolv::catchPending({ tolv::exc::Exception });
        EXPECT_FALSE(sprite->isLoaded()) << c.name;
        EXPECT_EQ(sprite->getModuleCount(), 0) << c.name;
        EXPECT_EQ(sprite->getFrameCount(), 0) << c.name;
        EXPECT_EQ(sprite->rawPixelCache, nullptr) << c.name;
        EXPECT_TRUE(log.contains("the sprite is refused and draws nothing")) << c.name << "\n" << log.text();
        EXPECT_TRUE(log.contains(c.reason)) << c.name << "\n" << log.text();
    }

    // Damage the reader reads past: the sprite is kept, and only what the damage touches has no
    // pixels.
    const size_t rawFormat = find(bytesOf(Layout::RawArgb), { 0x88, 0x88, 0, 0, 2 });
    const size_t png = find(bytesOf(Layout::EmbeddedPng), { 0x89, 'P', 'N', 'G' });
    ASprite* plain = load(s);
    struct Read {
        const char* name;
        Layout layout;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* line;
        std::function<void(ASprite*)> check;
    };
    auto rawBlock = [](ASprite* sprite, int32_t m) { return ints(static_cast<IntArray*>(sprite->getModuleCache(m, 0))); };
    const Read reads[] = {
        // Module 0 is an image: the colour its run holds is none of its own (the plain reader
        // gives it none either).
        { "columns: an image module's colour", Layout::Columns, [](auto& b) { b[6 + 2 + 6] = 0x12; }, "",
          [&](ASprite* sprite) { EXPECT_EQ(sprite->moduleColour->get(0), 0); } },
        // Module 0 (5 x 3, 60 bytes) with a record of 59: its last pixel is not whole.
        { "raw: a record short of its module", Layout::RawArgb,
          [&](auto& b) {
              b[rawFormat + 5] = 59;
              b.erase(b.begin() + ptrdiff_t(rawFormat + 9 + 59));
          },
          "1 module records do not hold their module's pixels exactly",
          [&](ASprite* sprite) {
              std::vector<int32_t> want = pixels(plain, 0, 0);
              want.back() = 0;
              EXPECT_EQ(rawBlock(sprite, 0), want);
              EXPECT_EQ(rawBlock(sprite, 1), pixels(plain, 1, 0));
          } },
        { "raw: an unknown pixel format", Layout::RawArgb, [&](auto& b) { b[rawFormat] = 0x77; }, "raw pixel format 0x8877",
          [&](ASprite* sprite) { EXPECT_EQ(rawBlock(sprite, 0), std::vector<int32_t>()); } },
        // A chunk type other than PLTE where PLTE stands: taken as it is; the platform's decoder
        // does not read such a PNG.
        { "png: the PNG holds no PLTE after its header", Layout::EmbeddedPng, [&](auto& b) { b[png + 37] = 'X'; }, "the PNG does not decode",
          [&](ASprite* sprite) { EXPECT_EQ(pixels(sprite, 0, 0), std::vector<int32_t>()); } },
        { "png: the image data is damaged", Layout::EmbeddedPng,
          [&](auto& b) {
              const size_t idat = find(b, { 'I', 'D', 'A', 'T' });
              for (size_t k = 4; k < 12; ++k)
                  b[idat + k] ^= 0x5A;
          },
          "the PNG does not decode", [&](ASprite* sprite) { EXPECT_EQ(pixels(sprite, 1, 1), std::vector<int32_t>()); } },
        // Module 0's x (behind the version, the flags, the count and its type) moved 16384 pixels on.
        { "png: a module outside the picture", Layout::EmbeddedPng, [](auto& b) { b[10] = 0x40; }, "module 0 lies outside the",
          [&](ASprite* sprite) {
              EXPECT_EQ(pixels(sprite, 0, 0), std::vector<int32_t>());
              EXPECT_EQ(pixels(sprite, 2, 1).size(), pixels(plain, 2, 1).size());
          } },
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        std::vector<uint8_t> bytes = bytesOf(r.layout);
        r.damage(bytes);
        tolv::LogCapture log;
        ASprite* sprite = loadAs(bytes, r.layout == Layout::Columns ? ASprite::kLayoutColumns
                                           : r.layout == Layout::RawArgb ? ASprite::kLayoutRawArgb
                                                                         : ASprite::kLayoutEmbeddedPng);
        tolv::catchPending({ tolv::exc::Exception });
        EXPECT_TRUE(sprite->isLoaded()) << log.text();
        if (!sprite->isLoaded())
            continue;
        EXPECT_EQ(tables(sprite), tables(plain));
        EXPECT_TRUE(log.contains(r.line)) << log.text();
        r.check(sprite);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }

    // A frame module that names a module the sprite does not have is kept and draws nothing.
    std::vector<uint8_t> bytes = bytesOf(Layout::Columns);
    bytes[firstFModule] = 40;
    tolv::LogCapture log;
    ASprite* sprite = loadAs(bytes, ASprite::kLayoutColumns);
    ASSERT_TRUE(sprite->isLoaded()) << log.text();
    EXPECT_TRUE(log.contains("(the first: frame module 0 names module 40 of 6)")) << log.text();
    EXPECT_EQ(sprite->getFModuleModule(0, 0), 40);
    javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(8, 8);
    const std::vector<int32_t> before = pixelsOf(target);
    sprite->paintFrameModule(target->getGraphics(), 0, 0, 4, 4, 0);
    EXPECT_EQ(pixelsOf(target), before);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}
