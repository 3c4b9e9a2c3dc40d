// How the costs of a race grow, on the demo archive, with the whole game booted in-process on the
// headless host (bench/RaceSession.h: the taps of a quick race on the first track, the track's
// race against opponents chosen at the race set-up):
//   - BM_RaceFrameByOpponents/O: race frames on demo track 0 with O of its 5 opponents racing;
//   - BM_RaceFrameByTrack/T: race frames of the player alone on demo track T, so that only the
//     scenery (terrain, texture layers, track objects along the route) differs;
//   - BM_LevelLoad/T: the game thread's CPU time of the level load of demo track T with the
//     track's opponents (5 on tracks 0 to 2, none on track 3), by phase, with the amount of
//     scenery the load prepares.
// A race frame is one step of the game's loop (the platform's pass, the race update, the scene
// and HUD paint, the turn of the back buffer onto the screen image and its flush to the host),
// 900 of them from 20 frames after the GO (bench_race::kRaceFrames), no input during them. Each
// frame is timed in the game thread's CPU time; the benchmark's time is the mean, the counters
// give the median and the 90th percentile frame.
//
//   build/bench/bench_race_growth
//
// Figures and the load they were taken under: bench/README.md.

#include "bench/RaceSession.h"
#include "bench/Smoke.h"

#include "game/base/GameState.h"
#include "game/data/SpriteLoading.h"
#include "game/data/TrackTables.h"
#include "game/machine/LevelLoad.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using bench_race::RaceSession;

const benchmark::IterationCount kFrames = bench_smoke::iterations(bench_race::kRaceFrames, 20);

// The opponents racing now: the count the countdown set, when the race has opponents at all.
int32_t opponentsRacing()
{
    return RaceProgressStatics::opponentsEnabled ? int32_t(RaceProgressStatics::opponentCount) : 0;
}

// Times kFrames race frames of a session under way and sets the frame counters.
void measureFrames(benchmark::State& state, RaceSession& session)
{
    std::vector<double> frameMs;
    frameMs.reserve(size_t(state.max_iterations));
    uint64_t notRacing = 0;
    for (auto _ : state) {
        const double t0 = bench_race::threadCpuMs();
        session.step();
        const double ms = bench_race::threadCpuMs() - t0;
        state.SetIterationTime(ms / 1e3);
        frameMs.push_back(ms);
        notRacing += !RaceSession::racing();
    }
    if (notRacing)
        state.SkipWithError(("frames out of the race: " + std::to_string(notRacing) + ", states " + session.statePath()).c_str());
    if (session.nullPointers())
        state.SkipWithError(("NullPointer in the log: " + session.lastLog()).c_str());
    std::sort(frameMs.begin(), frameMs.end());
    const size_t n = frameMs.size();
    state.counters["median_ms"] = n ? frameMs[n / 2] : -1;
    state.counters["p90_ms"] = n ? frameMs[n * 9 / 10] : -1;
    state.counters["max_ms"] = n ? frameMs.back() : -1;
    state.counters["opponents"] = opponentsRacing();
}

// A session on demo track `track` with `opponents` racing, under way; null (and the benchmark
// skipped) when the race did not start as asked.
std::unique_ptr<RaceSession> raceUnderWay(benchmark::State& state, int32_t track, int32_t opponents)
{
    auto session = std::make_unique<RaceSession>(tolv::RuntimeConfig {}.objectsHeapSize, tolv::RuntimeConfig {}.movableHeapSize,
                                                 bench_race::kRaceScript, track, opponents);
    if (!session->runToRace()) {
        state.SkipWithError(("no race: " + session->statePath()).c_str());
        return nullptr;
    }
    if (opponentsRacing() != opponents) {
        state.SkipWithError(("the race has " + std::to_string(opponentsRacing()) + " opponents").c_str());
        return nullptr;
    }
    return session;
}

void BM_RaceFrameByOpponents(benchmark::State& state)
{
    if (auto session = raceUnderWay(state, 0, int32_t(state.range(0))))
        measureFrames(state, *session);
}
BENCHMARK(BM_RaceFrameByOpponents)->Arg(0)->Arg(1)->Arg(3)->Arg(5)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RaceFrameByTrack(benchmark::State& state)
{
    if (auto session = raceUnderWay(state, int32_t(state.range(0)), 0))
        measureFrames(state, *session);
}
BENCHMARK(BM_RaceFrameByTrack)->DenseRange(0, 3)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

// The level load's phases, by the step a frame performs (game/machine/LevelLoad.h).
enum Phase { Tables, Textures, Riders, ObjectsLoaded, ObjectsFlattened, Finish, kPhases };
constexpr std::array<const char*, kPhases> kPhaseNames { "tables_ms", "textures_ms", "riders_ms", "objLoad_ms", "objFlatten_ms",
                                                         "finish_ms" };

Phase phaseOf(int32_t step)
{
    if (step <= 4)
        return Tables; // texts, track tables, row tables, race sounds, texture tables
    if (step <= 7)
        return Textures; // one texture layer pair per frame, the pre-scaled track texture
    if (step <= 22)
        return Riders; // sprites, riders, fonts, sky, pop-ups, countdown, race set-up
    if (step <= 28)
        return ObjectsLoaded; // one track-object sprite the route uses per frame
    if (step <= 38)
        return ObjectsFlattened; // one of them flattened into a cached frame per frame
    return Finish;
}

// The opponent riders the load made.
int32_t opponentRiders()
{
    ObjectArray* opponents = RaceStatics::opponents;
    int32_t riders = 0;
    for (int32_t i = 0; opponents && i < opponents->count(); ++i)
        riders += opponents->get(i) != nullptr;
    return riders;
}

int32_t setCount(BoolArray* flags)
{
    int32_t n = 0;
    for (int32_t i = 0; flags && i < flags->count(); ++i)
        n += flags->get(i) != 0;
    return n;
}

// The game thread's CPU time of the frames from the entry into the level load until its last
// step is reached (the frames that then wait for the tap to start are not counted). Each
// iteration boots a session of its own, outside the timing.
void BM_LevelLoad(benchmark::State& state)
{
    const int32_t track = int32_t(state.range(0));
    std::array<double, kPhases> phaseMs {};
    int32_t layerPairs = 0, objectSprites = 0, opponents = 0;
    int64_t totalFrames = 0;
    double totalMs = 0;
    for (auto _ : state) {
        auto session = std::make_unique<RaceSession>(tolv::RuntimeConfig {}.objectsHeapSize, tolv::RuntimeConfig {}.movableHeapSize,
                                                     bench_race::kRaceScript, track);
        if (!session->runToState(GameState::kStateLevelLoad)) {
            state.SkipWithError(("no level load: " + session->statePath()).c_str());
            break;
        }
        double ms = 0;
        int64_t frames = 0;
        while (GameState::gameState == GameState::kStateLevelLoad && GameState::loadStep != LevelLoad::kLastStep && frames < 1000) {
            const int32_t step = GameState::loadStep;
            const double t0 = bench_race::threadCpuMs();
            session->step();
            const double stepMs = bench_race::threadCpuMs() - t0;
            ms += stepMs;
            phaseMs[phaseOf(step)] += stepMs;
            ++frames;
            // The route's object sprites are flagged by the track load; step 28 unflags the one
            // every level loads.
            if (GameState::loadStep == 24 && step == 23)
                objectSprites = setCount(SpriteLoading::trackSpriteUsed);
        }
        state.SetIterationTime(ms / 1e3);
        totalMs += ms;
        totalFrames += frames;
        layerPairs = TrackTables::trackLayerPairCount;
        opponents = opponentRiders();
        if (GameState::loadStep != LevelLoad::kLastStep)
            state.SkipWithError(("the level load did not finish: " + session->statePath()).c_str());
        if (session->nullPointers())
            state.SkipWithError(("NullPointer in the log: " + session->lastLog()).c_str());
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = totalMs / n;
    for (size_t p = 0; p < kPhases; ++p)
        state.counters[kPhaseNames[p]] = phaseMs[p] / n;
    state.counters["frames"] = double(totalFrames) / n;
    state.counters["layerPairs"] = layerPairs;
    state.counters["objectSprites"] = objectSprites;
    state.counters["opponents"] = opponents;
}
BENCHMARK(BM_LevelLoad)->DenseRange(0, 3)->Iterations(bench_smoke::iterations(3, 1))->UseManualTime()->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
