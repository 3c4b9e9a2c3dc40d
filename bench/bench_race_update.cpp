// One race update on the demo track with the player and 5 opponents: the simulation step of a
// race frame (the scenery records' animation, the race update of every rider and the race
// clock), in a race the game itself set up through its level load (bench/RaceSession.h), from
// 20 frames after the countdown's GO on. Each iteration is the next frame of that race, at the
// frame step the game last used (50 ms). Counters: managed objects, movable-heap bytes and
// C++ `new` calls per update, collections and log lines during the loop.
//
//   build/bench/bench_race_update
//
// Figures and the load they were taken under: bench/README.md.

#include "bench/RaceSession.h"
#include "bench/Smoke.h"

#include "game/race/cEntity.h"
#include "game/base/GameState.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceUpdate.h"
#include "game/race/TrackModel.h"
#include "runtime/Exceptions.h"

#include <benchmark/benchmark.h>

namespace {

using bench_race::HeapCounts;
using bench_race::RaceSession;

void BM_RaceUpdate(benchmark::State& state)
{
    RaceSession session;
    if (!session.runToRace()) {
        state.SkipWithError(("no race: " + session.statePath()).c_str());
        return;
    }
    ObjectArray* opponents = RaceStatics::opponents;
    int32_t riders = 0;
    for (int32_t i = 0; opponents && i < opponents->count(); ++i)
        riders += opponents->get(i) != nullptr;
    if (!RaceProgressStatics::opponentsEnabled || riders != 5) {
        state.SkipWithError("the race has not 5 opponents");
        return;
    }
    const int32_t dt = GameState::frameTick;
    const HeapCounts before = HeapCounts::now();
    const uint64_t newsBefore = test_support::newCallsOfThisThread();
    const uint64_t logBefore = session.logLines();
    for (auto _ : state) {
        TrackModel::animateSceneryRecords();
        RaceUpdate::raceUpdate(dt);
        RaceUpdate::updateRaceClock(dt);
    }
    const uint64_t news = test_support::newCallsOfThisThread() - newsBefore;
    const HeapCounts after = HeapCounts::now();
    if (tolv::exceptionPending())
        state.SkipWithError("an exception is pending after the updates");
    const double n = double(state.iterations());
    state.counters["objects/frame"] = double(after.objects - before.objects) / n;
    state.counters["movableB/frame"] = (double(after.movableUsed) - double(before.movableUsed)) / n;
    state.counters["cxxNew/frame"] = double(news) / n;
    state.counters["collections"] = after.collections - before.collections;
    state.counters["logLines"] = double(session.logLines() - logBefore);
    state.counters["dt"] = dt;
    state.SetLabel("player + 5 opponents, lap " + std::to_string(RaceStatics::player->lap));
}
// 1,000 updates are 50 s of racing: the demo race lasts about a minute.
BENCHMARK(BM_RaceUpdate)->Iterations(bench_smoke::iterations(1000, 20))->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
