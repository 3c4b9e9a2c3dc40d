// The race scene paint of a demo-track frame at 640 x 480, in a race the game itself set up
// through its level load (bench/RaceSession.h), 20 frames after the countdown's GO, with the
// player and 5 opponents: the same frame painted again and again into the back buffer.
//   - BM_DemoScenePaint: the whole scene as the race paints it each frame (camera, projection
//     passes, sky band and panorama, terrain, textured track rows, track objects, riders,
//     particles and weather; the HUD is not part of it).
//   - BM_DemoTrackPaint: the same without the sky band and the terrain beside the track (what
//     the fixture track's BM_RaceTrackPaint in bench_render measures): the scene's time less
//     that of the sky band and terrain painters run as often on the rows the scene placed.
//   - BM_FullFrameFill: one fillRect of the whole 640 x 480 back buffer.
// Counters (CPU time of the calling thread, since the machine may be shared): the paint's time
// as a multiple of the full-frame fill (measured in the same process just before) and as a
// percentage of the device's 50 ms frame.
//
//   build/bench/bench_race_paint
//
// Figures and the load they were taken under: bench/README.md.

#include "bench/RaceSession.h"

#include "game/machine/FrameDriver.h"
#include "game/base/GameTables.h"
#include "game/render/RaceScene.h"
#include "game/render/SkyTerrain.h"
#include "game/base/GameState.h"
#include "platform/lcdui/Graphics.h"
#include "runtime/Exceptions.h"

#include <benchmark/benchmark.h>

namespace {

using bench_race::RaceSession;

javax_microedition_lcdui_Graphics* backBuffer()
{
    javax_microedition_lcdui_Graphics* g = GameTables::backBufferGraphics;
    g->translate(-g->getTranslateX(), -g->getTranslateY());
    g->setClip(0, 0, 640, 480);
    return g;
}

// CPU ns of one full-frame fill, the mean of 2,000.
double fullFrameFillNs()
{
    javax_microedition_lcdui_Graphics* g = backBuffer();
    g->setColor(0x8090A0);
    const int n = 2000;
    const double t0 = bench_race::threadCpuMs();
    for (int i = 0; i < n; ++i) {
        g->fillRect(0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
    return (bench_race::threadCpuMs() - t0) * 1e6 / n;
}

void paintBench(benchmark::State& state, bool withSkyAndTerrain)
{
    RaceSession session;
    if (!session.runToRace()) {
        state.SkipWithError(("no race: " + session.statePath()).c_str());
        return;
    }
    const double fillNs = fullFrameFillNs();
    GameState::currentGraphics = backBuffer();
    const double t0 = bench_race::threadCpuMs();
    for (auto _ : state)
        RaceScene::paintRaceScene();
    double paintNs = (bench_race::threadCpuMs() - t0) * 1e6 / double(state.iterations());
    if (!withSkyAndTerrain) {
        const double t1 = bench_race::threadCpuMs();
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
            SkyTerrain::paintSkyBand();
            SkyTerrain::drawTerrain(true);
        }
        paintNs -= (bench_race::threadCpuMs() - t1) * 1e6 / double(state.iterations());
    }
    if (tolv::exceptionPending())
        state.SkipWithError("an exception is pending after the paint");
    state.counters["fill_us"] = fillNs / 1e3;
    state.counters["x_fill"] = paintNs / fillNs;
    state.counters["pct_50ms"] = paintNs / 50e6 * 100;
}

void BM_DemoScenePaint(benchmark::State& state)
{
    paintBench(state, true);
}
BENCHMARK(BM_DemoScenePaint)->Unit(benchmark::kMicrosecond);

void BM_DemoTrackPaint(benchmark::State& state)
{
    paintBench(state, false);
}
BENCHMARK(BM_DemoTrackPaint)->Unit(benchmark::kMicrosecond);

void BM_FullFrameFill(benchmark::State& state)
{
    RaceSession session;
    if (!session.runToRace()) {
        state.SkipWithError(("no race: " + session.statePath()).c_str());
        return;
    }
    javax_microedition_lcdui_Graphics* g = backBuffer();
    g->setColor(0x8090A0);
    for (auto _ : state) {
        g->fillRect(0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullFrameFill)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
