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

cEntity* entityAt(ObjectArray* list, int32_t i)
{
    if (!list || i < 0 || i >= list->count())
        return nullptr;
    Object* o = list->get(i);
    return o && o->classId == cEntity::kClassId ? static_cast<cEntity*>(o) : nullptr;
}

void followCameraLift(cEntity* p, int32_t dt)
{
    int32_t k = dt < 0 ? 0 : (dt > 4096 ? 4096 : dt);
    int32_t target = p->platformHeight + p->height - 1500;
    if (target < -250)
        target = -250;
    int32_t lift = RaceView::cameraLift;
    lift = static_cast<int32_t>(lift + ((static_cast<int64_t>(target - lift) * k) >> 12));
    if (lift < p->platformHeight)
        lift = p->platformHeight;
    int32_t s = p->platformHeight + p->height;
    if (lift > s)
        lift = s;
    if (lift < s - 250)
        lift = s - 250;
    RaceView::cameraLift = lift;

    if (!RaceTiming::liftLatched && RaceView::cameraLift != 0) {
        RaceView::pullBackActive = 1;
        RaceView::pullBackDistance = 1;
        RaceTiming::liftLatched = 1;
    } else if (RaceTiming::liftLatched && RaceView::cameraLift == 0 && !cEntity::cameraEasing && !cEntity::surfaceCameraSet) {
        RaceTiming::liftLatched = 0;
    }
    if (!p->fallen && RaceView::cameraLift < p->platformHeight) {
        int32_t raised = RaceView::cameraLift + 50;
        RaceView::cameraLift = raised < p->platformHeight ? raised : p->platformHeight;
    }
}

void followCameraTilt(cEntity* p)
{
    int32_t tilt = RaceView::cameraTilt;
    if (p->verticalSpeed < 0 && p->height > 0) {
        if (p->height > p->jumpPeak / 2)
            tilt = tilt - 2 < -80 ? -80 : tilt - 2;
        else
            tilt = tilt + 2 > 0 ? 0 : tilt + 2;
    } else if (tilt < 0) {
        tilt = tilt + 2 > 0 ? 0 : tilt + 2;
    }
    RaceView::cameraTilt = tilt;
}

}

void RaceUpdate::raceUpdate(int32_t dt)
{
    cEntity* p = RaceStatics::player;
    if (!tolv::nullCheck(p))
        return;
    RaceTiming::raceFrame += 1;
    RaceTiming::updateGauge(dt);

    p->updatePlayer(dt);
    p->physicsStep(dt);
    bool opponentsRun = RaceProgressStatics::opponentsEnabled && !RaceProgressStatics::menuAttract;
    int32_t count = RaceProgressStatics::opponentCount;
    if (opponentsRun) {
        for (int32_t i = 0; i < count; ++i) {
            cEntity* o = entityAt(RaceStatics::opponents, i);
            if (!o)
                continue;
            o->updateAi(dt);
            o->physicsStep(dt);
        }
    }
    for (int32_t i = 0; i < RaceProgressStatics::kOpponentSlots; ++i)
        if (cEntity* object = entityAt(RaceStatics::trackObjects, i))
            object->followPlayer(dt);
    p->trackInteract();
    p->edgeZonePush();
    if (!p->fallen && opponentsRun) {
        for (int32_t i = 0; i < count; ++i) {
            cEntity* o = entityAt(RaceStatics::opponents, i);
            if (o && o->active && o->aiActionLocked) {
                o->trackInteract();
                o->edgeZonePush();
            }
        }
        for (int32_t i = 0; i < count; ++i)
            for (int32_t j = i + 1; j < count; ++j)
                cEntity::updateRankPair(entityAt(RaceStatics::opponents, i), entityAt(RaceStatics::opponents, j));
    }

    RaceView::horizonY = RaceView::cameraTilt + 340;
    RaceView::previousCameraSegment = RaceView::cameraSegment;
    RaceView::previousCameraSubPosition = RaceView::cameraSubPosition;
    RaceView::previousCameraHeading = RaceView::cameraHeading;
    RaceView::cameraLateralShift = 0;
    followCameraLift(p, dt);
    followCameraTilt(p);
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
