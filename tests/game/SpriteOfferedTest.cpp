// Operations the sprite classes offer beside the ones the game calls: the second names of the
// pixel getter and the shared buffer, the frame-time update and the second field initialiser of
// sprite instances, the blend walks and the drawing into pixel blocks, the gradient build, the
// frame image caches, the screen read-back helpers and the three-argument frame flattening.

#include "tests/game/LoaderFixture.h"
#include "tests/game/SpriteFixture.h"

#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/data/SpriteLoading.h"
#include "game/sprites/ASpriteInstance.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/GameDrawing.h"

#include <vector>

namespace {

// One palette of four opaque colours (0 the key), one 3 x 2 image module, one frame.
tools::sprite::Sprite offeredSprite()
{
    tools::sprite::Sprite s;
    s.palettes = { { 0x00FF00FF, 0xFFF80000, 0xFF00FC00, 0xFF0000F8 } };
    tools::sprite::Module m;
    m.width = 3;
    m.height = 2;
    m.pixels = { 1, 2, 3, 3, 2, 1 };
    s.modules.push_back(m);
    s.frames = { { { { 0, 2, 1, 0 } } } };
    s.anims = { { { { 0, 2, 0, 0, 0 }, { 0, 1, 0, 0, 0 } } } };
    s.storeFrameRects = true;
    return s;
}

class SpriteOfferedTest : public SpriteTest {
protected:
    static IntArray* intBlock(std::vector<int32_t> values)
    {
        IntArray* a = IntArray::create(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            a->set(static_cast<int32_t>(i), values[i]);
        return a;
    }
};

}

TEST_F(SpriteOfferedTest, SecondNamesOfThePixelGetterAndTheSharedBuffer)
{
    ASprite* sprite = load(offeredSprite());
    const auto direct = ints(sprite->getModulePixels(0), 6);
    EXPECT_EQ(ints(ASprite::getModulePixels(sprite, 0), 6), direct);
    EXPECT_EQ(direct, (std::vector<int32_t> { int32_t(0xFFF80000), int32_t(0xFF00FC00), int32_t(0xFF0000F8), int32_t(0xFF0000F8),
                                             int32_t(0xFF00FC00), int32_t(0xFFF80000) }));
    EXPECT_EQ(ASprite::getModulePixels(nullptr, 0), nullptr);
    tolv::catchPending({ tolv::exc::Exception });
    IntArray* decode = ASprite::decodeBuffer;
    EXPECT_EQ(ASprite::sharedBuffer(nullptr), decode);
    EXPECT_EQ(ASprite::sharedBuffer(decode), ASprite::spareBuffer.get());
    EXPECT_NE(ASprite::sharedBuffer(decode), decode);
}

TEST_F(SpriteOfferedTest, InstanceUpdatesByTheFrameTimeAndHasASecondInitialiser)
{
    ASpriteInstance* instance = ASpriteInstance::create();
    ASSERT_TRUE(instance->finished);
    instance->sprite = load(offeredSprite());
    instance->setAnim(0); // frames of 2 and 1 ticks (540 and 270)
    GameState::frameTick = 300;
    instance->updateFrame(); // time 0 -> 300, still frame 0
    instance->updateFrame(); // 300 >= 540? no; time 600
    EXPECT_EQ(instance->aframe, 0);
    instance->updateFrame(); // 600 >= 540: frame 1 with 60 left, then 360
    EXPECT_EQ(instance->aframe, 1);
    EXPECT_EQ(instance->time, 360);

    instance->x = 5;
    instance->palette = 2;
    instance->finished = true;
    instance->clearFields();
    EXPECT_FALSE(instance->finished) << "the second initialiser leaves finished false";
    EXPECT_EQ(instance->sprite, nullptr);
    EXPECT_EQ(instance->x, 0);
    EXPECT_EQ(instance->palette, 0);
    EXPECT_EQ(instance->time, 0);
    EXPECT_EQ(instance->aframe, 0);
}

TEST_F(SpriteOfferedTest, BlendWalksAddAndBrightenPerChannel)
{
    // A 2 x 2 walk over a 3-wide source from index 1: source pixels 1, 2, 4, 5.
    const std::vector<int32_t> src = { 0, 0x00102030, 0x00F0F0F0, 0, 0x00404040, 0x00000040 };
    const std::vector<int32_t> dst = { 0x00101010, 0x00202020, 0x7F800000, 0x00010203 };
    IntArray* out = intBlock(dst);
    ASprite::blendAdd(intBlock(src), 1, 0, 3, out, 0, 1, 2, 1, 1);
    EXPECT_EQ(ints(out), (std::vector<int32_t> { int32_t(0xFF203040), int32_t(0xFFFFFFFF), int32_t(0xFFC04040), int32_t(0xFF010243) }));

    // d + (s x d) >> 6: 0x40 doubles a channel, 0 keeps it.
    out = intBlock(dst);
    ASprite::blendBrighten(intBlock(src), 1, 0, 3, out, 0, 1, 2, 1, 1);
    EXPECT_EQ(ints(out), (std::vector<int32_t> { int32_t(0xFF14181C), int32_t(0xFF989898), int32_t(0xFFFF0000), int32_t(0xFF010206) }));

    // A descending row walk, and a walk that leaves the source stops with the exception pending.
    out = intBlock(dst);
    ASprite::blendAdd(intBlock(src), 0, 0, 0, out, 5, -2, 0, 0, 1);
    EXPECT_EQ(ints(out), (std::vector<int32_t> { 0x00101010 | int32_t(0xFF000000), int32_t(0xFF202020), int32_t(0xFF800000), 0x00010203 }));
    ASprite::blendAdd(intBlock(src), 5, 0, 3, intBlock(dst), 0, 1, 2, 1, 1);
    EXPECT_NE(tolv::catchPending({ tolv::exc::Exception }), nullptr);
}

TEST_F(SpriteOfferedTest, DrawingIntoABlockHonoursTransformClipAndMode)
{
    const int32_t A = int32_t(0xFF0000AA), B = int32_t(0xFF0000BB), C = int32_t(0xFF0000CC), D = int32_t(0xFF0000DD), Z = 0;
    IntArray* src = intBlock({ A, B, C, D, 0, int32_t(0xFF000011) }); // 3 x 2: [A B C / D 0 11]
    auto fresh = [] {
        IntArray* b = IntArray::create(16);
        for (int32_t i = 0; i < 16; ++i)
            b->set(i, 0x11223344);
        return b;
    };
    const int32_t K = 0x11223344;
    ASprite::setBlockClip(0, 0, 4, 4);

    // Turned clockwise at (1, 0): 2 x 3 [D A / 0 B / 11 C]; copy-all writes the transparent pixel.
    IntArray* dst = fresh();
    ASprite::drawBlock(dst, 4, 4, src, 3, 2, 1, 0, 4, ASprite::kBlockCopy);
    EXPECT_EQ(ints(dst), (std::vector<int32_t> { K, D, A, K, K, Z, B, K, K, int32_t(0xFF000011), C, K, K, K, K, K }));
    // The same with only the pixels whose alpha is not 0, and clipped to column 1 and below row 0.
    dst = fresh();
    ASprite::setBlockClip(1, 1, 1, 3);
    ASprite::drawBlock(dst, 4, 4, src, 3, 2, 1, 0, 4, ASprite::kBlockOpaque);
    EXPECT_EQ(ints(dst), (std::vector<int32_t> { K, K, K, K, K, K, K, K, K, int32_t(0xFF000011), K, K, K, K, K, K }));
    ASprite::setBlockClip(0, 0, 4, 4);

    // Composite: half-transparent red over opaque blue gives an opaque mix.
    dst = intBlock({ int32_t(0xFF0000FF) });
    ASprite::fillBlockRect(dst, 1, 1, 0, 0, 1, 1, int32_t(0x80FF0000), ASprite::kBlockComposite);
    const uint32_t mixed = static_cast<uint32_t>(dst->get(0));
    EXPECT_EQ(mixed >> 24, 0xFFu);
    EXPECT_EQ((mixed >> 16) & 0xFF, 0x80u);
    EXPECT_EQ(mixed & 0xFF, 0x7Fu);

    // Rectangles between blocks, and one that does not fit copies nothing.
    dst = fresh();
    ASprite::copyBlockRect(src, 3, 1, 0, 2, 2, dst, 4, 2, 2);
    EXPECT_EQ(ints(dst), (std::vector<int32_t> { K, K, K, K, K, K, K, K, K, K, B, C, K, K, 0, int32_t(0xFF000011) }));
    IntArray* untouched = fresh();
    ASprite::copyBlockRect(src, 3, 2, 0, 2, 2, untouched, 4, 0, 0);
    EXPECT_EQ(ints(untouched), ints(fresh()));

    // A line and an outline; pixels outside the block are dropped.
    dst = IntArray::create(16);
    ASprite::drawBlockLine(dst, 4, 4, -1, -1, 3, 3, 7, ASprite::kBlockCopy);
    EXPECT_EQ(ints(dst), (std::vector<int32_t> { 7, 0, 0, 0, 0, 7, 0, 0, 0, 0, 7, 0, 0, 0, 0, 7 }));
    dst = IntArray::create(16);
    ASprite::drawBlockRect(dst, 4, 4, 0, 0, 3, 2, 9, ASprite::kBlockCopy);
    EXPECT_EQ(ints(dst), (std::vector<int32_t> { 9, 9, 9, 9, 9, 0, 0, 9, 9, 9, 9, 9, 0, 0, 0, 0 }));
}

TEST_F(SpriteOfferedTest, AModuleEffectAddsAPaletteSlotOfGradedCopies)
{
    ASprite* sprite = load(offeredSprite());
    ASprite::setCacheMode(sprite, true);
    // Rows (mode 16) from alpha 0x40 at the top to 0xC0 at the bottom.
    sprite->setModuleEffects(intBlock({ 0, 0, 16, 0x40, 0xC0, 0, 0 }));
    sprite->buildModuleImages(0, 0, -1, -1);
    EXPECT_EQ(sprite->paletteCount, 2) << "the build added a slot";
    ASSERT_EQ(sprite->pixelCache->count(), 2);
    auto* original = static_cast<IntArray*>(static_cast<ObjectArray*>(sprite->pixelCache->get(0))->get(0));
    auto* graded = static_cast<IntArray*>(static_cast<ObjectArray*>(sprite->pixelCache->get(1))->get(0));
    ASSERT_NE(original, nullptr);
    ASSERT_NE(graded, nullptr);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(static_cast<uint32_t>(original->get(i)) >> 24, 0xFFu) << "the palette's own images keep their alpha";
        EXPECT_EQ(graded->get(i) & 0xFFFFFF, original->get(i) & 0xFFFFFF);
        EXPECT_EQ(static_cast<uint32_t>(graded->get(i)) >> 24, i < 3 ? 0xC0u : 0x40u) << "pixel " << i;
    }
    // Without the effect a build adds nothing.
    ASprite* plain = load(offeredSprite());
    plain->buildModuleImages(0, 0, -1, -1);
    EXPECT_EQ(plain->paletteCount, 1);
}

TEST_F(SpriteOfferedTest, FrameImageCachesPaintAtTheFrameRectangle)
{
    ASprite* sprite = load(offeredSprite()); // frame 0: the 3 x 2 module at (2, 1)
    EXPECT_FALSE(sprite->hasFrameImage(0, 0));
    auto* target = javax_microedition_lcdui_Image::createImage(16, 16);
    auto* g = target->getGraphics();
    EXPECT_FALSE(sprite->paintFrameImage(g, 0, 4, 4, 0));

    // A pixel block for palette 0: painted at (4, 4) + (2, 1); mirrored, the offset mirrors too.
    ObjectArray* perPalette = ObjectArray::create(1);
    ObjectArray* frames = ObjectArray::create(1);
    perPalette->set(0, frames);
    frames->set(0, intBlock({ int32_t(0xFFF80000), 0, 0, 0, 0, int32_t(0xFF0000F8) }));
    sprite->framePixelCache = perPalette;
    EXPECT_TRUE(sprite->hasFrameImage(0, 0));
    EXPECT_FALSE(sprite->hasFrameImage(0, 1));
    EXPECT_TRUE(sprite->paintFrameImage(g, 0, 4, 4, 0));
    auto px = pixelsOf(target);
    EXPECT_EQ(px[5 * 16 + 6], screen(0xFFF80000));
    EXPECT_EQ(px[6 * 16 + 8], screen(0xFF0000F8));
    target = javax_microedition_lcdui_Image::createImage(16, 16);
    EXPECT_TRUE(sprite->paintFrameImage(target->getGraphics(), 0, 10, 4, ASprite::kMirrorX));
    px = pixelsOf(target);
    // Mirrored: x from 10 - (2 + 3) = 5; the block mirrored too.
    EXPECT_EQ(px[5 * 16 + 7], screen(0xFFF80000));
    EXPECT_EQ(px[6 * 16 + 5], screen(0xFF0000F8));
}

TEST_F(SpriteOfferedTest, ScreenReadBackHelpersWorkOnTheBackBuffer)
{
    auto* screenImage = javax_microedition_lcdui_Image::createImage(8, 8);
    GameTables::backBufferImage = screenImage;
    auto* g = screenImage->getGraphics();
    g->setColor(0x204060);
    g->fillRect(0, 0, 8, 8);
    IntArray* grabbed = IntArray::create(4);
    GameDrawing::grabScreenRGB(grabbed, 0, 2, 3, 3, 2, 2);
    for (int32_t v : ints(grabbed))
        EXPECT_EQ(v, screen(0xFF204060));

    // Adding a block of 0x20 per channel lightens the region and nothing else.
    IntArray* add = intBlock({ 0x202020, 0x202020, 0x202020, 0x202020 });
    GameDrawing::blendRegion(g, add, 2, 2, 2, 2, false);
    auto px = pixelsOf(screenImage);
    EXPECT_EQ(px[2 * 8 + 2], screen(0xFF406080));
    EXPECT_EQ(px[3 * 8 + 3], screen(0xFF406080));
    EXPECT_EQ(px[1 * 8 + 1], screen(0xFF204060));

    // Preparing a turned block passes the turned size to the transform.
    IntArray* src = intBlock({ 1, 2, 3, 4, 5, 6 }); // 3 x 2
    EXPECT_EQ(GameDrawing::preparePixelBlock(src, 3, 2, 0), src);
    EXPECT_EQ(ints(GameDrawing::preparePixelBlock(src, 3, 2, 4), 6), (std::vector<int32_t> { 4, 1, 5, 2, 6, 3 }));
    GameTables::backBufferImage = nullptr;
}

namespace {

class FlattenSpriteFrameTest : public LoaderTest { };

}

TEST_F(FlattenSpriteFrameTest, ThreeArgumentFormFlattensFromTheSpriteTableWithPaletteZero)
{
    CachedFrames::textureTiles = ObjectArray::create(4);
    CachedFrames::textureSizes = ObjectArray::create(4);
    auto s = offeredSprite();
    s.palettes.push_back({ 0x00FF00FF, 0xFF000000, 0xFF000000, 0xFF000000 });
    ASprite* sprite = ASprite::create();
    LifecycleStatics::sprites->set(3, sprite);
    sprite->load(game_test::byteArray(tools::sprite::writeSprite(s)), 0, 0xFFFFFF, 1);
    sprite->setPalette(1);
    SpriteLoading::flattenSpriteFrame(2, 3, 0);
    auto* tile = static_cast<IntArray*>(CachedFrames::textureTiles->get(2));
    auto* size = static_cast<ByteArray*>(CachedFrames::textureSizes->get(2));
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->get(0), 3);
    EXPECT_EQ(size->get(1), 2);
    EXPECT_EQ(size->get(2), 2);
    EXPECT_EQ(size->get(3), 1);
    EXPECT_EQ(tile->get(0), int32_t(0xFFF80000)) << "palette 0, not the sprite's current palette 1";
}
