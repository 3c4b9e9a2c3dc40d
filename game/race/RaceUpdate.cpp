#include "game/race/RaceUpdate.h"

// The race step: one frame of a running race in its fixed order (the player's control and state
// steps, the opponents, the track objects, the track interaction and the ranking), then the
// camera's lift and tilt that follow the player, and the small timers.

#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "game/race/RaceView.h"
#include "runtime/Exceptions.h"

namespace {

cEntity* slotEntity(ObjectArray* list, int32_t i)
{
    if (!list || i < 0 || i >= list->count())
        return nullptr;
    Object* o = list->get(i);
    return o && o->classId == cEntity::kClassId ? static_cast<cEntity*>(o) : nullptr;
}

}

void RaceUpdate::raceUpdate(int32_t dt)
{
    cEntity* p = RaceStatics::player;
    if (!tolv::nullCheck(p))
        return;
    RaceTiming::countRaceFrame();
    RaceTiming::updateGauge(dt);

    p->updatePlayer(dt);
    p->physicsStep(dt);
    bool opponentsRun = RaceProgressStatics::opponentsEnabled && !RaceProgressStatics::menuAttract;
    int32_t count = RaceProgressStatics::opponentCount;
    // The pack's boost lasts the step it is raised in: it holds back only the level racers that
    // follow the booster in this step's order.
    cEntity::startPackStep();
    if (opponentsRun) {
        for (int32_t i = 0; i < count; ++i) {
            cEntity* o = slotEntity(RaceStatics::opponents, i);
            if (!o)
                continue;
            o->updateAi(dt);
            o->physicsStep(dt);
        }
    }
    for (int32_t i = 0; i < RaceProgressStatics::kOpponentSlots; ++i)
        if (cEntity* object = slotEntity(RaceStatics::trackObjects, i))
            object->followPlayer(dt);
    p->trackInteract();
    p->edgeZonePush();
    if (!p->fallen && opponentsRun) {
        for (int32_t i = 0; i < count; ++i) {
            cEntity* o = slotEntity(RaceStatics::opponents, i);
            if (o && o->active && o->aiActionLocked) {
                o->trackInteract();
                o->edgeZonePush();
            }
        }
        for (int32_t i = 0; i < count; ++i)
            for (int32_t j = i + 1; j < count; ++j)
                cEntity::updateRankPair(slotEntity(RaceStatics::opponents, i), slotEntity(RaceStatics::opponents, j));
    }

    RaceView::followPlayer(p, dt);
    // A step that raised an exception leaves the HUD's pulse, the trick timers and the far band
    // as they were; the frame driver deals with the exception.
    if (tolv::exceptionPending())
        return;
    RaceTiming::updatePulseScale();
    TrickScoring::tickTrickTimers(dt);
    RaceUpdate::updateBackdrop(dt);
}

void RaceUpdate::updateBackdrop(int32_t dt)
{
    (void)dt;
    cEntity* p = RaceStatics::player;
    if (!p)
        return;
    RaceTiming::updateBackdropFor(p->segment, p->lap, RaceView::cameraPitch, RaceView::trackTopY);
}

void RaceUpdate::updateRaceClock(int32_t dt)
{
    cEntity* p = RaceStatics::player;
    RaceTiming::stepRaceClock(dt, p && p->fallen);
}
