// Module image caches in both forms, palette sharing and freeing the source data; pixel block
// transforms; the palette alpha operations; and one table over the block operations nothing in
// the game calls.

#include "game/sprites/ASprite.h"
#include "tests/game/SpriteFixture.h"

using namespace tools::sprite;

namespace {

// Module 0: a 3 x 2 image with a transparent pixel; module 1: a 2 x 2 opaque image; module 2: a
// filled rectangle; module 3: an image of width 0. Two palettes.
Sprite cacheSprite()
{
    Sprite d;
    Module a;
    a.width = 3;
    a.height = 2;
    a.pixels = { 1, 2, 3, 0, 1, 2 };
    Module b;
    b.width = 2;
    b.height = 2;
    b.pixels = { 1, 1, 2, 2 };
    Module rect;
    rect.kind = ModuleKind::FillRect;
    rect.width = rect.height = 4;
    rect.colour = 0xFF00FF00;
    Module empty;
    empty.width = 0;
    empty.height = 5;
    d.modules = { a, b, rect, empty };
    d.frames.push_back({ { { 0, 0, 0, 0 }, { 1, 4, 0, 0 } }, {} });
    d.palettes = { { 0x00FF00FF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF }, { 0x00FF00FF, 0xFF800000, 0xFF008000, 0xFF000080 } };
    d.encoding = kPacked4;
    return d;
}

}

TEST_F(SpriteTest, ImageCacheEntriesAndSharing)
{
    ASprite* s = load(cacheSprite());
    ASSERT_TRUE(s->isLoaded());
    s->buildModuleImages(0, 0, -1, -1);
    for (int32_t m = 0; m < 4; ++m)
        EXPECT_EQ(s->getModuleCache(m, 0) != nullptr, m < 2) << "module " << m;
    // A module with a transparent pixel keeps its transparency; an opaque one is plain RGB565.
    auto* a = static_cast<javax_microedition_lcdui_Image*>(s->getModuleCache(0, 0));
    auto* b = static_cast<javax_microedition_lcdui_Image*>(s->getModuleCache(1, 0));
    EXPECT_EQ(b->pixelType, javax_microedition_lcdui_Image::kRgb565);
    EXPECT_EQ(a->pixelType, javax_microedition_lcdui_Image::kRgb565Keyed);
    EXPECT_EQ(pixelsOf(a)[3] >> 24, 0);
    EXPECT_EQ(pixelsOf(a)[0], int32_t(0xFFFF0000));

    // Palette 1 shares palette 0's objects; first > last builds nothing.
    s->buildModuleImages(1, 0, -1, 0);
    EXPECT_EQ(s->getModuleCache(0, 1), s->getModuleCache(0, 0));
    EXPECT_EQ(s->getModuleCache(1, 1), s->getModuleCache(1, 0));
    ASprite* t = load(cacheSprite());
    t->buildModuleImages(1, 1, 0, -1);
    EXPECT_EQ(t->getModuleCache(0, 1), nullptr);
    EXPECT_EQ(t->getModuleCache(1, 1), nullptr);
    // Sharing from a palette never built is refused with a log line, not a crash.
    t->buildModuleImages(0, 0, -1, 1);
    EXPECT_EQ(t->getModuleCache(0, 0), nullptr);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(SpriteTest, PixelCacheReusesItsBlocksAndSurvivesFreeingTheSource)
{
    ASprite* s = load(cacheSprite());
    ASprite::setCacheMode(s, true);
    s->buildModuleImages(1, 0, -1, -1);
    auto* modules = static_cast<ObjectArray*>(s->pixelCache->get(1));
    IntArray* block = static_cast<IntArray*>(modules->get(0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ints(block), (std::vector<int32_t> { int32_t(0xFF800000), int32_t(0xFF008000), int32_t(0xFF000080), 0x00FF00FF,
                                                   int32_t(0xFF800000), int32_t(0xFF008000) }));
    s->buildModuleImages(1, 0, -1, -1);
    EXPECT_EQ(modules->get(0), block); // rebuilt into the same block

    s->freeSourceData();
    EXPECT_EQ(s->getModulePixels(0), nullptr);
    // Painting goes on from the cache.
    javax_microedition_lcdui_Image* target = javax_microedition_lcdui_Image::createImage(8, 4);
    javax_microedition_lcdui_Graphics* g = target->getGraphics();
    s->setPalette(1);
    s->paintFrame(g, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(pixelsOf(target)[0], screen(0xFF800000));
    EXPECT_EQ(pixelsOf(target)[8], int32_t(0xFF000000)); // the transparent pixel (0, 1) left the target black
    EXPECT_EQ(pixelsOf(target)[4], screen(0xFF800000)); // module 1 at x 4

    s->unload();
    EXPECT_EQ(s->pixelCache, nullptr);
    s->paintFrame(g, 0, 0, 0, 0, 0, 0); // tables gone: nothing is drawn, nothing crashes
}

TEST_F(SpriteTest, TransformPixelsTable)
{
    // The 3 x 2 block [a b c / d e f]; the turned results are 2 x 3.
    const int32_t a = 1, b = 2, c = 3, d = 4, e = 5, f = 6;
    struct Case {
        int32_t t;
        int32_t w, h; // of the result
        std::vector<int32_t> result;
    };
    const Case cases[] = {
        { 1, 3, 2, { c, b, a, f, e, d } },
        { 2, 3, 2, { d, e, f, a, b, c } },
        { 3, 3, 2, { f, e, d, c, b, a } },
        { 4, 2, 3, { d, a, e, b, f, c } },
        { 5, 2, 3, { f, c, e, b, d, a } },
        { 6, 2, 3, { a, d, b, e, c, f } },
        { 7, 2, 3, { c, f, b, e, a, d } },
    };
    IntArray* src = IntArray::fillVarargs({ a, b, c, d, e, f });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        IntArray* out = ASprite::transformPixels(src, k.w, k.h, k.t);
        ASSERT_EQ(out, ASprite::decodeBuffer.get());
        EXPECT_EQ(ints(out, 6), k.result);
    }
    // Bit 3 alone is no transform; a block already in the decode buffer goes to the spare one.
    EXPECT_EQ(ASprite::transformPixels(src, 3, 2, 8), src);
    IntArray* decoded = ASprite::decodeBuffer;
    java_lang_System::arraycopy(src, 0, decoded, 0, 6);
    EXPECT_EQ(ASprite::transformPixels(decoded, 3, 2, 1), ASprite::spareBuffer.get());
    // A block larger than the spare buffer's 8000 pixels gets a spare buffer of its size.
    IntArray* large = ASprite::transformPixels(decoded, 100, 100, 2);
    ASSERT_NE(large, nullptr);
    EXPECT_GE(large->count(), 10000);
}

TEST_F(SpriteTest, PaletteAlpha)
{
    ASprite* s = load(cacheSprite());
    // Scaled: 128 on alpha 0xFF gives 0x7F; the key colour (alpha 0) stays 0.
    s->setPaletteAlpha(0, 128, true, true);
    EXPECT_EQ(ints(s->getPalette(0)), (std::vector<int32_t> { 0x00FF00FF, 0x7FFF0000, 0x7F00FF00, 0x7F0000FF }));
    // Only visible colours: the key keeps its alpha 0.
    s->setPaletteAlpha(1, 0x40, true, false);
    EXPECT_EQ(ints(s->getPalette(1)), (std::vector<int32_t> { 0x00FF00FF, 0x40800000, 0x40008000, 0x40000080 }));
    // Every colour.
    s->setPaletteAlpha(1, 0x20, false, false);
    EXPECT_EQ(s->getPalette(1)->get(0), 0x20FF00FF);
    // Alpha from the red channel of another palette, on the visible colours.
    s->replacePalette(1, IntArray::fillVarargs({ 0, 0x00110000, 0x00220000, 0x00330000 }));
    s->applyAlphaPalette(0, 1);
    EXPECT_EQ(ints(s->getPalette(0)), (std::vector<int32_t> { 0x00FF00FF, 0x11FF0000, 0x2200FF00, 0x330000FF }));
    EXPECT_TRUE(s->hasTranslucency);
}

TEST_F(SpriteTest, UnusedBlockOperations)
{
    IntArray* src = IntArray::fillVarargs({ int32_t(0xFF804020), 0x00FF00FF, int32_t(0x80102030), int32_t(0xFFFF10FF) });
    IntArray* dst = IntArray::create(4);
    EXPECT_EQ(ASprite::greyFromRed(int32_t(0xFF804020)), int32_t(0xFF808080));
    ASprite::setBlockAlpha(src, dst, 4, 300, true, false); // alpha limited to 255; the key becomes 0
    EXPECT_EQ(ints(dst), (std::vector<int32_t> { int32_t(0xFF804020), 0, int32_t(0xFF102030), int32_t(0xFFFF10FF) }));
    ASprite::setBlockAlpha(src, dst, 4, 128, false, true);
    EXPECT_EQ(ints(dst), (std::vector<int32_t> { 0x7F804020, 0x00FF00FF, 0x40102030, 0x7FFF10FF }));
    ASprite::greyscaleBlock(src, dst, 4, 0, 0x80, true, false); // red and blue 0xFF: skipped as the key
    EXPECT_EQ(ints(dst), (std::vector<int32_t> { int32_t(0x80808080), 0, int32_t(0x80101010), 0 }));
    EXPECT_EQ(ASprite::greyscaleBlock(src, dst, 4, 255, -1, false, false), src);
    ASprite::greyscaleBlock(src, dst, 4, 128, -1, false, false);
    EXPECT_EQ(dst->get(0), int32_t(0xFF806050)); // half way from red to the own channel
    // A gradient down a 1 x 4 column: from alpha 0 to 0xC0 over the rows, bottom row first.
    IntArray* column = IntArray::fillVarargs({ int32_t(0xFF000001), int32_t(0xFF000002), 0x00000003, int32_t(0xFF000004) });
    ASprite::applyAlphaGradient(column, 1, 4, 16, 0, 0xC0, 0, 0);
    EXPECT_EQ(ints(column), (std::vector<int32_t> { int32_t(0xC0000001), int32_t(0x80000002), 0x00000003, 0x00000004 }));
}
