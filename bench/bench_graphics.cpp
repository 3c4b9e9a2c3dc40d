// The Graphics hot paths beside pixman doing the same work on the same pixels: a full-frame fill,
// a 64 x 64 region turned a quarter (opaque and ARGB4444), a full-frame ARGB blend, and the
// frame driver's 48-tile turn of the 640 x 480 picture onto the 480 x 640 screen (with a plain
// copy of the frame as the floor).

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"

#include "runtime/Arrays.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Image = javax_microedition_lcdui_Image;
using Graphics = javax_microedition_lcdui_Graphics;

constexpr int32_t kFrameW = 640;
constexpr int32_t kFrameH = 480;

// A runtime with room for a few frames.
class BenchRuntime {
public:
    BenchRuntime()
    {
        tolv::RuntimeConfig config;
        config.objectsHeapSize = 4 << 20;
        config.movableHeapSize = 32 << 20;
        config.torture = false;
        m_runtime = tolv::Runtime::create(config);
    }
    ~BenchRuntime()
    {
        if (m_runtime)
            m_runtime->close();
    }
    bool ok() const { return m_runtime != nullptr; }

private:
    tolv::Runtime* m_runtime;
};

void fillNoise(Image* image, uint32_t seed)
{
    lcdui::PixelSurface s = image->surface();
    std::mt19937 random(seed);
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
            *s.at(x, y) = static_cast<uint16_t>(random());
}

pixman_image_t* wrap(Image* image, pixman_format_code_t format)
{
    lcdui::PixelSurface s = image->surface();
    return pixman_image_create_bits(format, s.width, s.height, reinterpret_cast<uint32_t*>(s.pixels), image->stride);
}

// pixman maps destination pixel centres to the source: a quarter turn clockwise of a w x h region
// sends destination (u, v) to source (v, h - 1 - u).
void setQuarterTurn(pixman_image_t* source, int32_t regionHeight)
{
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = 0;
    t.matrix[0][1] = pixman_fixed_1;
    t.matrix[0][2] = 0;
    t.matrix[1][0] = -pixman_fixed_1;
    t.matrix[1][1] = 0;
    t.matrix[1][2] = pixman_int_to_fixed(regionHeight);
    pixman_image_set_transform(source, &t);
    pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

void BM_FillRect_Ours(benchmark::State& state)
{
    BenchRuntime runtime;
    Image* target = Image::createImage(kFrameW, kFrameH);
    Graphics* g = target->getGraphics();
    g->setColor(0x336699);
    for (auto _ : state) {
        g->fillRect(0, 0, kFrameW, kFrameH);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrameW * kFrameH);
}
BENCHMARK(BM_FillRect_Ours)->Unit(benchmark::kMicrosecond);

void BM_FillRect_Pixman(benchmark::State& state)
{
    BenchRuntime runtime;
    Image* target = Image::createImage(kFrameW, kFrameH);
    lcdui::PixelSurface s = target->surface();
    for (auto _ : state) {
        pixman_fill(reinterpret_cast<uint32_t*>(s.pixels), target->stride / 4, 16, 0, 0, kFrameW, kFrameH, 0x3333);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrameW * kFrameH);
}
BENCHMARK(BM_FillRect_Pixman)->Unit(benchmark::kMicrosecond);

// state.range(0): the source pixel type, 0 (opaque) or 2 (ARGB4444).
void BM_Region64Rot90_Ours(benchmark::State& state)
{
    BenchRuntime runtime;
    Image* target = Image::createImage(kFrameW, kFrameH);
    Image* tile = Image::create(64, 64, static_cast<int32_t>(state.range(0)), 0);
    fillNoise(tile, 1);
    Graphics* g = target->getGraphics();
    for (auto _ : state) {
        g->drawRegion(tile, 0, 0, 64, 64, 5, 100, 100, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_Region64Rot90_Ours)->Arg(0)->Arg(2);

void BM_Region64Rot90_Pixman(benchmark::State& state)
{
    BenchRuntime runtime;
    const bool blend = state.range(0) == 2;
    Image* target = Image::createImage(kFrameW, kFrameH);
    Image* tile = Image::create(64, 64, static_cast<int32_t>(state.range(0)), 0);
    fillNoise(tile, 1);
    pixman_image_t* dst = wrap(target, PIXMAN_r5g6b5);
    pixman_image_t* src = wrap(tile, blend ? PIXMAN_a4r4g4b4 : PIXMAN_r5g6b5);
    setQuarterTurn(src, 64);
    for (auto _ : state) {
        pixman_image_composite32(blend ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 100, 100, 64, 64);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * 64 * 64);
}
BENCHMARK(BM_Region64Rot90_Pixman)->Arg(0)->Arg(2);

// Every element with its own alpha: the blend's general case.
IntArray* blendPixels()
{
    IntArray* rgb = IntArray::create(kFrameW * kFrameH);
    std::mt19937 random(2);
    int32_t* elements = rgb->elements();
    for (int32_t i = 0; i < kFrameW * kFrameH; ++i)
        elements[i] = static_cast<int32_t>(random());
    return rgb;
}

void BM_DrawRgbBlend_Ours(benchmark::State& state)
{
    BenchRuntime runtime;
    Image* target = Image::createImage(kFrameW, kFrameH);
    IntArray* rgb = blendPixels();
    Graphics* g = target->getGraphics();
    for (auto _ : state) {
        g->drawRGB(rgb, 0, kFrameW, 0, 0, kFrameW, kFrameH, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrameW * kFrameH);
}
BENCHMARK(BM_DrawRgbBlend_Ours)->Unit(benchmark::kMicrosecond);

void BM_DrawRgbBlend_Pixman(benchmark::State& state)
{
    BenchRuntime runtime;
    Image* target = Image::createImage(kFrameW, kFrameH);
    IntArray* rgb = blendPixels();
    pixman_image_t* dst = wrap(target, PIXMAN_r5g6b5);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameW, kFrameH, reinterpret_cast<uint32_t*>(rgb->elements()), kFrameW * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kFrameW, kFrameH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * kFrameW * kFrameH);
}
BENCHMARK(BM_DrawRgbBlend_Pixman)->Unit(benchmark::kMicrosecond);

// The frame driver's copy: 48 tiles of 80 x 80, each turned a quarter onto the portrait screen.
void BM_FrameTurn_Ours(benchmark::State& state)
{
    BenchRuntime runtime;
    Image* back = Image::createImage(kFrameW, kFrameH);
    Image* screen = Image::createImage(kFrameH, kFrameW);
    fillNoise(back, 3);
    Graphics* g = screen->getGraphics();
    for (auto _ : state) {
        for (int32_t y = 0; y <= 400; y += 80)
            for (int32_t x = 0; x <= 560; x += 80)
                g->drawRegion(back, x, y, 80, 80, 5, 400 - y, x, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrameW * kFrameH);
}
BENCHMARK(BM_FrameTurn_Ours)->Unit(benchmark::kMicrosecond);

// pixman's best case: the whole frame in one rotated composite.
void BM_FrameTurn_Pixman(benchmark::State& state)
{
    BenchRuntime runtime;
    Image* back = Image::createImage(kFrameW, kFrameH);
    Image* screen = Image::createImage(kFrameH, kFrameW);
    fillNoise(back, 3);
    pixman_image_t* dst = wrap(screen, PIXMAN_r5g6b5);
    pixman_image_t* src = wrap(back, PIXMAN_r5g6b5);
    setQuarterTurn(src, kFrameH);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kFrameH, kFrameW);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * kFrameW * kFrameH);
}
BENCHMARK(BM_FrameTurn_Pixman)->Unit(benchmark::kMicrosecond);

void BM_FrameCopy_Memcpy(benchmark::State& state)
{
    std::vector<uint16_t> from(kFrameW * kFrameH, 0x1234);
    std::vector<uint16_t> to(kFrameW * kFrameH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrameW * kFrameH);
}
BENCHMARK(BM_FrameCopy_Memcpy)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    // Runtime start-up lines would break up the table.
    tolv::setLogSink([](const std::string&) { });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
