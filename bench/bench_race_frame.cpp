// Whole frames of the game on the demo archive, in-process on the headless host
// (bench/RaceSession.h):
//   - BM_RaceFrame: race frames on the demo track with the player and 5 opponents, 900 from 20
//     frames after the countdown's GO on (bench_race::kRaceFrames, the finish line and the
//     frames after it included): each iteration is one step of the game's loop (the
//     platform's pass, the race update, the scene and HUD paint, the turn of the back buffer onto
//     the screen image and its flush to the host). The time is the game thread's CPU time;
//     counters: the process's CPU time per frame (every thread), managed objects, movable-heap
//     bytes and C++ `new` calls per frame (frames with a collection left out), collections per
//     minute of racing (of the virtual clock: 20 frames a second), the game thread's CPU time of
//     frames with a collection, of those without and of the longest frame, the most of both
//     heaps in use.
//     The race frames run with a stylus tap on the controls or the snow every two seconds
//     (bench_race::kRaceFrameScript); counters also give the median and the longest frame, the
//     longest frame in which no sound started, and the sounds, effects and presses of the frames.
//   - BM_RaceFrameScaling/O/T: the same race frames with O of the 5 opponents on demo track T.
//   - BM_LevelLoad/T: the game thread's CPU time of the level load of demo track T.
//   - BM_BootToMainMenu: from the platform's start to the main menu, with the sound question
//     and the title answered by taps as soon as they are shown; the CPU time of the process and
//     the seconds of the virtual clock the boot took.
//   - BM_RaceHeapPeaks/O/M/T: one play-through from the start to the results on demo track T
//     with heaps of O and M KiB (the defaults first, then smaller ones): the most of both heaps in use from the level
//     load's start to the results (sampled after every frame), the heaps' own high-water marks
//     since the start, and the allocations a heap could not serve (the movable heap's go to the
//     C library).
//
//   build/bench/bench_race_frame
//
// Figures and the load they were taken under: bench/README.md.

#include "bench/RaceSession.h"
#include "bench/Smoke.h"

#include "game/machine/LevelLoad.h"
#include "game/base/GameState.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "runtime/Exceptions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using bench_race::HeapCounts;
using bench_race::RaceSession;

// The sound question and the title answered as soon as they take a tap.
constexpr const char* kBootScript = "6600 down 320 270\n6650 up 320 270\n"
                                    "7000 down 240 320\n7050 up 240 320\n";

bool hasFiveOpponents()
{
    ObjectArray* opponents = RaceStatics::opponents;
    int32_t riders = 0;
    for (int32_t i = 0; opponents && i < opponents->count(); ++i)
        riders += opponents->get(i) != nullptr;
    return RaceProgressStatics::opponentsEnabled && riders == 5;
}

// Runs the benchmark's iterations as race frames of `session` (already under way) and sets the
// race-frame counters.
void measureRaceFrames(benchmark::State& state, RaceSession& session)
{
    // Room for every frame's time before the first frame, so the measuring allocates nothing.
    std::vector<double> frameMs;
    frameMs.reserve(size_t(state.max_iterations));
    session.watchRaceActivity();
    const HeapCounts first = HeapCounts::now();
    const uint32_t virtualStart = session.virtualMs();
    const double cpuStart = bench_race::processCpuMs();
    uint64_t objects = 0, news = 0, cleanFrames = 0, notRacing = 0, gcFrames = 0;
    double movableBytes = 0, gcFrameMs = 0, cleanFrameMs = 0, longestMs = 0, longestQuietMs = 0;
    size_t mostObjects = 0, mostMovable = 0;
    for (auto _ : state) {
        const HeapCounts a = HeapCounts::now();
        const uint64_t n0 = test_support::newCallsOfThisThread();
        const uint64_t plays = session.plays();
        const double t0 = bench_race::threadCpuMs();
        session.stepWatched();
        const double ms = bench_race::threadCpuMs() - t0;
        if (session.plays() == plays)
            longestQuietMs = std::max(longestQuietMs, ms);
        const uint64_t n1 = test_support::newCallsOfThisThread();
        const HeapCounts b = HeapCounts::now();
        frameMs.push_back(ms);
        longestMs = std::max(longestMs, ms);
        notRacing += !RaceSession::racing();
        mostObjects = std::max(mostObjects, b.objectsUsed);
        mostMovable = std::max(mostMovable, b.movableUsed);
        if (b.collections != a.collections) {
            ++gcFrames;
            gcFrameMs += ms;
            continue;
        }
        ++cleanFrames;
        cleanFrameMs += ms;
        objects += b.objects - a.objects;
        movableBytes += double(b.movableUsed) - double(a.movableUsed);
        news += n1 - n0;
    }
    const double cpuMs = bench_race::processCpuMs() - cpuStart;
    const HeapCounts last = HeapCounts::now();
    const double minutes = double(session.virtualMs() - virtualStart) / 60000.0;
    if (notRacing)
        state.SkipWithError(("frames out of the race: " + std::to_string(notRacing) + ", states " + session.statePath()).c_str());
    if (session.nullPointers())
        state.SkipWithError(("NullPointer in the log: " + session.lastLog()).c_str());
    const double frames = double(state.iterations());
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["procCpu_ms"] = cpuMs / frames;
    state.counters["objects/frame"] = cleanFrames ? double(objects) / double(cleanFrames) : -1;
    state.counters["movableB/frame"] = cleanFrames ? movableBytes / double(cleanFrames) : -1;
    state.counters["cxxNew/frame"] = cleanFrames ? double(news) / double(cleanFrames) : -1;
    state.counters["gc/min"] = double(last.collections - first.collections) / minutes;
    // Thread CPU of the frames with a collection and of those without: the difference is the
    // collector's pause with the race's live set.
    state.counters["gcFrame_ms"] = gcFrames ? gcFrameMs / double(gcFrames) : -1;
    state.counters["plainFrame_ms"] = cleanFrames ? cleanFrameMs / double(cleanFrames) : -1;
    state.counters["medianFrame_ms"] = frameMs.empty() ? -1 : frameMs[frameMs.size() / 2];
    state.counters["maxFrame_ms"] = longestMs;
    // The longest frame in which no sound started: starting one (an effect, or the race music
    // again when it ends, every 6 to 7 s of the demo) converts nothing once the wave-out device
    // has converted that sound, but the first start of each sound converts it on the game thread.
    state.counters["maxQuietFrame_ms"] = longestQuietMs;
    state.counters["objHeapMax_KiB"] = double(mostObjects) / 1024;
    state.counters["movHeapMax_KiB"] = double(mostMovable) / 1024;
    // What the frames did besides riding: sounds and effects started, stylus presses in the race
    // and those that touched a control.
    state.counters["plays"] = double(session.plays());
    state.counters["effects"] = double(session.effects());
    state.counters["presses"] = double(session.presses());
    state.counters["controlPresses"] = double(session.controlPresses());
}

void BM_RaceFrame(benchmark::State& state)
{
    RaceSession session(tolv::RuntimeConfig {}.objectsHeapSize, tolv::RuntimeConfig {}.movableHeapSize, bench_race::kRaceFrameScript);
    if (!session.runToRace()) {
        state.SkipWithError(("no race: " + session.statePath()).c_str());
        return;
    }
    if (!hasFiveOpponents()) {
        state.SkipWithError("the race has not 5 opponents");
        return;
    }
    measureRaceFrames(state, session);
}
BENCHMARK(BM_RaceFrame)->Iterations(bench_smoke::iterations(bench_race::kRaceFrames, 20))->Unit(benchmark::kMillisecond);

// How the race frame grows: BM_RaceFrameScaling/O/T races O of the 5 opponents on demo track T
// (the fourth track has no race against opponents: its row is the player alone), with the same
// taps as BM_RaceFrame.
void BM_RaceFrameScaling(benchmark::State& state)
{
    const int32_t opponents = int32_t(state.range(0));
    const int32_t track = int32_t(state.range(1));
    RaceSession session(tolv::RuntimeConfig {}.objectsHeapSize, tolv::RuntimeConfig {}.movableHeapSize, bench_race::kRaceFrameScript,
                        track, opponents);
    if (!session.runToRace()) {
        state.SkipWithError(("no race: " + session.statePath()).c_str());
        return;
    }
    state.counters["opponents"] = RaceProgressStatics::opponentsEnabled ? double(RaceProgressStatics::opponentCount) : 0;
    measureRaceFrames(state, session);
}
BENCHMARK(BM_RaceFrameScaling)
    ->Args({ 0, 0 })
    ->Args({ 1, 0 })
    ->Args({ 3, 0 })
    ->Args({ 5, 0 })
    ->Args({ 5, 1 })
    ->Args({ 5, 2 })
    ->Args({ 0, 1 })
    ->Args({ 0, 2 })
    ->Args({ 0, 3 })
    ->Iterations(bench_smoke::iterations(bench_race::kRaceFrames, 20))
    ->Unit(benchmark::kMillisecond);

// The level load of demo track T with the player and 5 opponents (none on the fourth track):
// the game thread's CPU time of the frames from the entry into the level load until its last
// step is reached (the frames that wait for the tap to start are not counted).
void BM_LevelLoad(benchmark::State& state)
{
    const int32_t track = int32_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<RaceSession>(tolv::RuntimeConfig {}.objectsHeapSize, tolv::RuntimeConfig {}.movableHeapSize,
                                                     bench_race::kRaceScript, track);
        const bool reached = session->runToState(GameState::kStateLevelLoad);
        state.ResumeTiming();
        if (!reached) {
            state.SkipWithError(("no level load: " + session->statePath()).c_str());
            break;
        }
        double ms = 0;
        int64_t frames = 0;
        while (GameState::gameState == GameState::kStateLevelLoad && GameState::loadStep != LevelLoad::kLastStep && frames < 1000) {
            const double t0 = bench_race::threadCpuMs();
            session->step();
            ms += bench_race::threadCpuMs() - t0;
            ++frames;
        }
        state.PauseTiming();
        if (GameState::loadStep != LevelLoad::kLastStep)
            state.SkipWithError(("the level load did not finish: " + session->statePath()).c_str());
        state.counters["load_ms"] = ms;
        state.counters["frames"] = double(frames);
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelLoad)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BootToMainMenu(benchmark::State& state)
{
    double processMs = 0;
    std::string path;
    for (auto _ : state) {
        const double p0 = bench_race::processCpuMs();
        auto session = std::make_unique<RaceSession>(tolv::RuntimeConfig {}.objectsHeapSize, tolv::RuntimeConfig {}.movableHeapSize, kBootScript);
        const bool ok = session->runToState(GameState::kStateMainMenu);
        processMs += bench_race::processCpuMs() - p0;
        state.PauseTiming();
        path = session->statePath();
        if (!ok)
            state.SkipWithError(("no main menu: " + path).c_str());
        state.counters["virtual_s"] = double(session->virtualMs()) / 1000;
        session.reset();
        state.ResumeTiming();
    }
    state.counters["procCpu_ms"] = processMs / double(state.iterations());
    state.SetLabel("states " + path);
}
BENCHMARK(BM_BootToMainMenu)->Iterations(bench_smoke::iterations(3, 1))->Unit(benchmark::kMillisecond);

void BM_RaceHeapPeaks(benchmark::State& state)
{
    const size_t objectsHeap = size_t(state.range(0)) << 10;
    const size_t movableHeap = size_t(state.range(1)) << 10;
    const int32_t track = int32_t(state.range(2));
    for (auto _ : state) {
        RaceSession session(objectsHeap, movableHeap, bench_race::kRaceScript, track);
        if (!session.runToState(GameState::kStateLevelLoad)) {
            state.SkipWithError(("no level load: " + session.statePath()).c_str());
            break;
        }
        const HeapCounts first = HeapCounts::now();
        size_t mostObjects = first.objectsUsed, mostMovable = first.movableUsed;
        int64_t frames = 0;
        while (GameState::gameState != GameState::kStateResults && frames < 4000 && session.step()) {
            const HeapCounts c = HeapCounts::now();
            mostObjects = std::max(mostObjects, c.objectsUsed);
            mostMovable = std::max(mostMovable, c.movableUsed);
            ++frames;
        }
        if (GameState::gameState != GameState::kStateResults)
            state.SkipWithError(("no results: " + session.statePath()).c_str());
        if (session.nullPointers())
            state.SkipWithError(("NullPointer in the log: " + session.lastLog()).c_str());
        tolv::Runtime* r = tolv::Runtime::current();
        state.counters["objHeapMax_KiB"] = double(mostObjects) / 1024;
        state.counters["movHeapMax_KiB"] = double(mostMovable) / 1024;
        state.counters["objHeapPeak_KiB"] = double(r->objectsHeap().peakUsed()) / 1024;
        state.counters["movHeapPeak_KiB"] = double(r->movableHeap().peakUsed()) / 1024;
        state.counters["heapFailures"] = double(session.heapFailures());
        state.counters["gc"] = HeapCounts::now().collections - first.collections;
        state.counters["frames"] = double(frames);
        state.counters["opponents"] = RaceProgressStatics::opponentsEnabled ? 5 : 0;
    }
}
const int64_t kObjectsKiB = int64_t(tolv::RuntimeConfig {}.objectsHeapSize >> 10);
const int64_t kMovableKiB = int64_t(tolv::RuntimeConfig {}.movableHeapSize >> 10);
// Heap sizes in KiB and the track: the defaults on every demo track (the fourth has no race
// against opponents), an objects heap of 2 MiB on every track, then smaller heaps on the first
// track.
BENCHMARK(BM_RaceHeapPeaks)
    ->Args({ kObjectsKiB, kMovableKiB, 0 })
    ->Args({ kObjectsKiB, kMovableKiB, 1 })
    ->Args({ kObjectsKiB, kMovableKiB, 2 })
    ->Args({ kObjectsKiB, kMovableKiB, 3 })
    ->Args({ 2048, kMovableKiB, 0 })
    ->Args({ 2048, kMovableKiB, 1 })
    ->Args({ 2048, kMovableKiB, 2 })
    ->Args({ 2048, kMovableKiB, 3 })
    ->Args({ 1024, kMovableKiB, 0 })
    ->Args({ 640, kMovableKiB, 0 })
    ->Args({ kObjectsKiB, 6144, 0 })
    ->Args({ kObjectsKiB, 5120, 0 })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
