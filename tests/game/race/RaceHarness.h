#pragma once
// A headless race: the race states' frame order on a virtual clock of 50 ms frames, the
// simulation's own seeded generator, a key script applied to the key snapshot, and a trace of
// every entity per frame, so a race replays bit for bit.
//
//   RaceHarness h(seed);        seeds cGame's simulation generator (the renderer keeps its own)
//   h.start();                  initRace, then what the countdown's GO does (speed 0, gear 1)
//   h.script[frame] = {...};    key snapshot states {game key, state} set before that frame
//   h.run(frames);              frames of game state 60; stops early when the race ends
//   h.trace                     one line of numbers per entity per frame

#include "classlib/util/Random.h"
#include "game/base/CoreMaths.h"
#include "game/base/KeyInput.h"
#include "game/base/Career.h"
#include "game/machine/FrameDriver.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/RaceStates.h"
#include "game/machine/StateMachine.h"
#include "game/race/ObjectiveSetup.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceUpdate.h"
#include "game/race/TrackModel.h"
#include "game/race/TrickScoring.h"
#include "game/render/RenderStatics.h"
#include "game/race/cEntity.h"
#include "game/base/GameState.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace race_test {

class RaceHarness {
public:
    static constexpr int32_t kFrameMs = 50;
    static constexpr int32_t kFrameTicks = (kFrameMs << 12) / 1000; // 204
    static constexpr int32_t kRaceMsPerFrame = (kFrameTicks * 1000) >> 12; // 49

    explicit RaceHarness(int64_t seed) { CoreMaths::random = java_util_Random::create(seed); }

    void start()
    {
        RaceSetup::initRace();
        cEntity* p = RaceStatics::player;
        p->speed = 0;
        p->gear = 1;
        GameState::frameTick = kFrameTicks;
        GameState::gameState = GameState::kStateRace;
        GameState::previousState = GameState::kStateRace;
    }

    // One frame of game state 60, in the state machine's order.
    void frame()
    {
        cEntity* p = RaceStatics::player;
        applyScript();
        GameState::frameCount += 1;
        GameState::frameCounter += 1;
        LifecycleStatics::frameTime += kFrameMs;
        GameState::frameDelta = kFrameMs;
        // The race idle time restarts with every key released since the last frame.
        bool released = false;
        for (int32_t k = 1; k <= 14; ++k)
            released = released || KeyInput::snapshotOf(k) < 0;
        RaceTiming::raceIdleTime = released ? 0 : RaceTiming::raceIdleTime + kFrameTicks;
        if (!RaceStatics::raceOver && p->lap > RaceProgressStatics::lapCount && !p->airborne) {
            RaceStatics::raceOver = 1;
            endFrame = frameNumber;
        }
        RaceTiming::raceTimeMs += kRaceMsPerFrame;
        TrackModel::animateSceneryRecords();
        RaceUpdate::raceUpdate(kFrameTicks);
        RaceUpdate::updateRaceClock(kFrameTicks);
        followCamera(p);
        ObjectiveSetup::checkRaceObjectives();
        record();
        ++frameNumber;
    }

    void run(int32_t frames)
    {
        for (int32_t i = 0; i < frames && !RaceStatics::raceOver; ++i)
            frame();
    }

    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> script;
    std::vector<std::string> trace;
    int32_t frameNumber = 0;
    int32_t endFrame = -1;

private:
    void applyScript()
    {
        ByteArray* snapshot = KeyInput::keySnapshot;
        if (!snapshot) {
            if (!script.empty())
                ADD_FAILURE() << "a key script without a key snapshot to write to";
            return;
        }
        for (int32_t k = 0; k < snapshot->count(); ++k)
            snapshot->set(k, 0);
        auto it = script.find(frameNumber);
        if (it == script.end())
            return;
        for (const auto& [key, state] : it->second)
            snapshot->set(key, static_cast<int8_t>(state));
    }

    // The camera stays 300 units behind the player (what the scene preparation keeps).
    static void followCamera(cEntity* p)
    {
        int32_t segment = p->segment;
        int32_t sub = p->subPosition - 300;
        while (sub < 0) {
            sub += 256;
            segment = segment > 0 ? segment - 1 : TrackTables::trackSegmentCount - 1;
        }
        RaceView::cameraSegment = segment;
        RaceView::cameraSubPosition = sub;
    }

    static void entityLine(std::ostringstream& out, cEntity* e)
    {
        if (!e)
            return;
        out << " |" << e->lap << ',' << e->segment << ',' << e->subPosition << ',' << e->lateral << ',' << e->height << ','
            << e->speed << ',' << e->targetSpeed << ',' << e->gear << ',' << e->state << ',' << e->fallen << ','
            << e->airborne << ',' << e->trickPhase << ',' << e->racePosition << ',' << e->aiAction << ',' << e->active;
    }

    void record()
    {
        std::ostringstream out;
        out << frameNumber << " score " << Career::score << " combo " << TrickScoring::comboPoints << " ahead "
            << RaceProgressStatics::opponentsAhead << " finished " << RaceProgressStatics::finishCount;
        entityLine(out, RaceStatics::player);
        for (ObjectArray* list : { static_cast<ObjectArray*>(RaceStatics::opponents), static_cast<ObjectArray*>(RaceStatics::trackObjects) })
            for (int32_t i = 0; list && i < list->count(); ++i)
                entityLine(out, static_cast<cEntity*>(list->get(i)));
        trace.push_back(out.str());
    }
};

}
