// Sprite painting beside the Graphics call it ends in: a 64 x 64 image module painted with each
// of the 8 transforms (from its cached Image, and from a cached pixel block), against a plain
// drawRegion of the same Image with the same MIDP transform; and a frame of 20 modules against
// 20 plain drawRegion calls.

#include "game/sprites/ASprite.h"
#include "game/machine/StartUp.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/Arrays.h"
#include "runtime/Runtime.h"
#include "tools/formats/SpriteWriter.h"

#include <benchmark/benchmark.h>

namespace {

using Image = javax_microedition_lcdui_Image;
using Graphics = javax_microedition_lcdui_Graphics;

// Creates the runtime with a 4 MiB object heap and a 32 MiB movable heap, and closes it when the
// benchmark function returns. Each benchmark declares it first, so the runtime exists before that
// benchmark's sprite and target are made.
class BenchRuntime {
public:
    BenchRuntime()
    {
        tolv::RuntimeConfig config;
        config.objectsHeapSize = 4 << 20;
        config.movableHeapSize = 32 << 20;
        config.torture = false;
        StartUp::registerGame();
        m_runtime = tolv::Runtime::create(config);
        ASprite::gcAfterLoad = false;
        ASprite::useLargeDecodeBuffer();
    }
    ~BenchRuntime()
    {
        if (m_runtime)
            m_runtime->close();
    }

private:
    tolv::Runtime* m_runtime;
};

// Module 0: 64 x 64 with a transparent corner; modules 1..20: 16 x 16; frame 0: module 0; frame
// 1: the 20 small modules in a 5 x 4 grid, every third one mirrored.
ASprite* benchSprite(bool pixelForm)
{
    using namespace tools::sprite;
    Sprite d;
    Module big;
    big.width = big.height = 64;
    // A pixel is palette index 0, the transparent entry, when column plus row is below 12, which
    // covers 78 pixels. Other pixels get 1 + (i * 7 / 64) % 15. For example, i = 1285 (column 5,
    // row 20) gives 8995 / 64 = 140, and 140 % 15 = 5, so 6.
    for (int32_t i = 0; i < 64 * 64; ++i)
        big.pixels.push_back(static_cast<uint8_t>((i % 64 + i / 64) < 12 ? 0 : 1 + (i * 7 / 64) % 15));
    d.modules.push_back(big);
    Frame grid;
    for (int32_t m = 0; m < 20; ++m) {
        Module small;
        small.width = small.height = 16;
        for (int32_t i = 0; i < 256; ++i)
            small.pixels.push_back(static_cast<uint8_t>((i + m) % 16));
        d.modules.push_back(small);
        // Part m is placed at ((m % 5) * 16, (m / 5) * 16); m = 7, for example, goes to (32, 16).
        // The flag is 1 for m = 0, 3, ..., 18, which is 7 of the 20 parts.
        grid.parts.push_back({ m + 1, (m % 5) * 16, (m / 5) * 16, static_cast<uint8_t>(m % 3 == 0 ? 1 : 0) });
    }
    d.frames.push_back({ { { 0, 0, 0, 0 } }, {} });
    d.frames.push_back(grid);
    // The palette has 16 entries: index 0 is transparent, and indices 1 to 15 are opaque, with
    // alpha 0xFF.
    std::vector<uint32_t> palette { kTransparent };
    for (uint32_t i = 1; i < 16; ++i)
        palette.push_back(0xFF000000u | i * 0x100F11u);
    d.palettes = { palette };
    d.encoding = kPacked4;
    auto bytes = writeSprite(d);
    ByteArray* data = ByteArray::create(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        data->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
    ASprite* sprite = ASprite::create();
    sprite->load(data, 0, 0xFFFFFF, 1);
    // Picks the cache form and builds the caches before returning, so the timed loops paint from a
    // cache that already exists.
    ASprite::setCacheMode(sprite, pixelForm);
    sprite->buildModuleImages(0, 0, -1, -1);
    return sprite;
}

void BM_SpriteModule64(benchmark::State& state)
{
    BenchRuntime runtime;
    ASprite* sprite = benchSprite(false);
    Image* target = Image::createImage(640, 480);
    Graphics* g = target->getGraphics();
    const int32_t t = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        sprite->paintModule(g, 0, 100, 100, t);
        benchmark::ClobberMemory();
    }
    // Each paint counts its 64 x 64 = 4,096 pixels.
    state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_SpriteModule64)->DenseRange(0, 7);

void BM_SpriteModule64PixelBlock(benchmark::State& state)
{
    BenchRuntime runtime;
    ASprite* sprite = benchSprite(true);
    Image* target = Image::createImage(640, 480);
    Graphics* g = target->getGraphics();
    const int32_t t = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        sprite->paintModule(g, 0, 100, 100, t);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_SpriteModule64PixelBlock)->DenseRange(0, 7);

// The same Image drawn straight with the MIDP transform the painter would pick.
void BM_DrawRegion64(benchmark::State& state)
{
    BenchRuntime runtime;
    ASprite* sprite = benchSprite(false);
    // The cast relies on the Image form, which benchSprite(false) built.
    auto* image = static_cast<Image*>(sprite->getModuleCache(0, 0));
    Image* target = Image::createImage(640, 480);
    Graphics* g = target->getGraphics();
    // Looks up the MIDP value for the same transform index that BM_SpriteModule64 passes to
    // paintModule under the same argument.
    const int32_t midp = ASprite::transformToMidp->get(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        g->drawRegion(image, 0, 0, 64, 64, midp, 100, 100, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_DrawRegion64)->DenseRange(0, 7);

void BM_SpriteFrame20(benchmark::State& state)
{
    BenchRuntime runtime;
    ASprite* sprite = benchSprite(false);
    Image* target = Image::createImage(640, 480);
    Graphics* g = target->getGraphics();
    for (auto _ : state) {
        sprite->paintFrame(g, 1, 200, 150, 0, 0, 0);
        benchmark::ClobberMemory();
    }
    // Each frame counts 20 modules of 256 pixels, 5,120 in all.
    state.SetItemsProcessed(state.iterations() * 20 * 256);
}
BENCHMARK(BM_SpriteFrame20);

void BM_DrawRegion20(benchmark::State& state)
{
    BenchRuntime runtime;
    ASprite* sprite = benchSprite(false);
    Image* target = Image::createImage(640, 480);
    Graphics* g = target->getGraphics();
    Image* images[20];
    for (int32_t m = 0; m < 20; ++m)
        images[m] = static_cast<Image*>(sprite->getModuleCache(m + 1, 0));
    for (auto _ : state) {
        for (int32_t m = 0; m < 20; ++m)
            g->drawRegion(images[m], 0, 0, 16, 16, m % 3 == 0 ? 2 : 0, 200 + (m % 5) * 16, 150 + (m / 5) * 16, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 20 * 256);
}
BENCHMARK(BM_DrawRegion20);

}

BENCHMARK_MAIN();
