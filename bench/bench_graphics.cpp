// The Graphics hot paths beside pixman doing the same work on the same pixels (when pixman is
// built in): a full-frame fill, a 64 x 64 region turned a quarter (opaque and ARGB4444), a
// full-frame ARGB blend, and the turn of the 640 x 480 picture onto the 480 x 640 screen in
// tiles, in several tile orders, each timed beside a plain copy of the frame.

#include "platform/app/ScreenImage.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"

#include "runtime/Arrays.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"

#include <benchmark/benchmark.h>
#if QM_HAVE_PIXMAN
#include <pixman.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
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

#if QM_HAVE_PIXMAN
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
#endif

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

#if QM_HAVE_PIXMAN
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
#endif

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

#if QM_HAVE_PIXMAN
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
#endif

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

#if QM_HAVE_PIXMAN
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
#endif

// The turn of the whole picture onto the portrait screen (transform 5: a quarter clockwise), in
// one of these tile orders (state.range(0)):
//   0  48 tiles of 80 x 80, a row of the picture's tiles after the other: consecutive tiles go
//      down one 80-pixel column of the screen, so a cache line shared by two tiles side by side
//      on the screen is written twice, long apart
//   1  the same 48 tiles, a column of the picture's tiles after the other: each 80-row band of
//      the screen is finished before the next
//   2  80 strips of 8 picture columns by 480 rows: each strip is 8 whole rows of the screen
//   3  40 strips of 16 picture columns: 16 whole rows of the screen each
// Each pass is timed beside a memcpy of the frame in the same loop, both in the thread's CPU
// time less the clock's own cost, so the ratio holds however busy the machine is.
//
// state.range(1) is the screen drawn on: 0 an Image of the heap (rows 8-byte aligned), 1 the
// game's screen Image over a 64-byte-aligned buffer, as the display back-end's back buffer is.
void turnFrame(Graphics* g, Image* back, int64_t order)
{
    switch (order) {
    case 0:
        for (int32_t y = 0; y <= 400; y += 80)
            for (int32_t x = 0; x <= 560; x += 80)
                g->drawRegion(back, x, y, 80, 80, 5, 400 - y, x, 0);
        break;
    case 1:
        for (int32_t x = 0; x <= 560; x += 80)
            for (int32_t y = 0; y <= 400; y += 80)
                g->drawRegion(back, x, y, 80, 80, 5, 400 - y, x, 0);
        break;
    default: {
        const int32_t strip = order == 2 ? 8 : 16;
        for (int32_t x = 0; x < kFrameW; x += strip)
            g->drawRegion(back, x, 0, strip, kFrameH, 5, 0, x, 0);
        break;
    }
    }
}

double threadMicroseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// What reading the clock costs inside an interval: the least of many empty intervals. On a
// virtual machine the thread clock can be a system call of over a microsecond, as much as a tenth
// of the frame copy, so each interval below has it taken off.
double clockCost()
{
    double least = 1e9;
    for (int i = 0; i < 1000; ++i) {
        double start = threadMicroseconds();
        least = std::min(least, threadMicroseconds() - start);
    }
    return least;
}

void BM_FrameTurn_Ours(benchmark::State& state)
{
    BenchRuntime runtime;
    Image* back = Image::createImage(kFrameW, kFrameH);
    std::unique_ptr<uint16_t, decltype(&std::free)> displayBuffer(
        static_cast<uint16_t*>(std::aligned_alloc(64, kFrameW * kFrameH * sizeof(uint16_t))), &std::free);
    Image* screen = state.range(1) == 1 ? ScreenImage::create(kFrameH, kFrameW, displayBuffer.get()) : Image::createImage(kFrameH, kFrameW);
    fillNoise(back, 3);
    Graphics* g = screen->getGraphics();
    // Every order must draw the same screen as the first.
    Image* reference = Image::createImage(kFrameH, kFrameW);
    turnFrame(reference->getGraphics(), back, 0);
    std::vector<uint16_t> from(kFrameW * kFrameH, 0x1234);
    std::vector<uint16_t> to(kFrameW * kFrameH);
    const double clock = clockCost();
    double turn = 0, copy = 0;
    for (auto _ : state) {
        double start = threadMicroseconds();
        turnFrame(g, back, state.range(0));
        benchmark::ClobberMemory();
        double middle = threadMicroseconds();
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::ClobberMemory();
        turn += middle - start - clock;
        copy += threadMicroseconds() - middle - clock;
    }
    lcdui::PixelSurface drawn = screen->surface();
    lcdui::PixelSurface expected = reference->surface();
    for (int32_t y = 0; y < drawn.height; ++y) {
        if (std::memcmp(drawn.at(0, y), expected.at(0, y), static_cast<size_t>(drawn.width) * sizeof(uint16_t)) != 0) {
            state.SkipWithError("this order draws another screen");
            break;
        }
    }
    auto iterations = static_cast<double>(state.iterations());
    state.counters["turn_us"] = turn / iterations;
    state.counters["memcpy_us"] = copy / iterations;
    state.counters["ratio"] = copy > 0 ? turn / copy : 0;
    state.counters["clock_us"] = clock;
    state.SetItemsProcessed(state.iterations() * kFrameW * kFrameH);
}
BENCHMARK(BM_FrameTurn_Ours)->ArgsProduct({ { 0, 1, 2, 3 }, { 0, 1 } })->Unit(benchmark::kMicrosecond);

#if QM_HAVE_PIXMAN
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
#endif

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
