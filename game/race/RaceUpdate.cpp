// The race step: one frame of a running race in its fixed order (the player's control and state
// steps, the opponents, the track objects, the track interaction and the ranking), then the
// camera's lift and tilt that follow the player, and the small timers.

#include "game/core/StateMachine.h"
#include "game/core/cGame.h"
#include "game/race/cEntity.h"
#include "game/render/RaceOverlays.h"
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
    int32_t lift = cGame::cameraLift;
    lift = static_cast<int32_t>(lift + ((static_cast<int64_t>(target - lift) * k) >> 12));
    if (lift < p->platformHeight)
        lift = p->platformHeight;
    int32_t s = p->platformHeight + p->height;
    if (lift > s)
        lift = s;
    if (lift < s - 250)
        lift = s - 250;
    cGame::cameraLift = lift;

    if (!cGame::liftLatched && cGame::cameraLift != 0) {
        cGame::pullBackActive = 1;
        cGame::pullBackDistance = 1;
        cGame::liftLatched = 1;
    } else if (cGame::liftLatched && cGame::cameraLift == 0 && !cEntity::cameraEasing && !cEntity::surfaceCameraSet) {
        cGame::liftLatched = 0;
    }
    if (!p->fallen && cGame::cameraLift < p->platformHeight) {
        int32_t raised = cGame::cameraLift + 50;
        cGame::cameraLift = raised < p->platformHeight ? raised : p->platformHeight;
    }
}

void followCameraTilt(cEntity* p)
{
    int32_t tilt = cGame::cameraTilt;
    if (p->verticalSpeed < 0 && p->height > 0) {
        if (p->height > p->jumpPeak / 2)
            tilt = tilt - 2 < -80 ? -80 : tilt - 2;
        else
            tilt = tilt + 2 > 0 ? 0 : tilt + 2;
    } else if (tilt < 0) {
        tilt = tilt + 2 > 0 ? 0 : tilt + 2;
    }
    cGame::cameraTilt = tilt;
}

}

void RaceUpdate::raceUpdate(int32_t dt)
{
    cEntity* p = cGame::player;
    if (!tolv::nullCheck(p))
        return;
    cGame::raceFrame += 1;
    cGame::updateGauge(dt);

    p->updatePlayer(dt);
    p->physicsStep(dt);
    bool opponentsRun = cGame::opponentsEnabled && !MainMenu::menuAttract;
    int32_t count = RaceProgressStatics::opponentCount;
    if (opponentsRun) {
        for (int32_t i = 0; i < count; ++i) {
            cEntity* o = entityAt(cGame::opponents, i);
            if (!o)
                continue;
            o->updateAi(dt);
            o->physicsStep(dt);
        }
    }
    for (int32_t i = 0; i < RaceProgressStatics::kOpponentSlots; ++i)
        if (cEntity* object = entityAt(cGame::trackObjects, i))
            object->followPlayer(dt);
    p->trackInteract();
    p->edgeZonePush();
    if (!p->fallen && opponentsRun) {
        for (int32_t i = 0; i < count; ++i) {
            cEntity* o = entityAt(cGame::opponents, i);
            if (o && o->active && o->aiActionLocked) {
                o->trackInteract();
                o->edgeZonePush();
            }
        }
        for (int32_t i = 0; i < count; ++i)
            for (int32_t j = i + 1; j < count; ++j)
                cEntity::updateRankPair(entityAt(cGame::opponents, i), entityAt(cGame::opponents, j));
    }

    cGame::horizonY = cGame::cameraTilt + 340;
    cGame::previousCameraSegment = cGame::cameraSegment;
    RenderStatics::previousCameraSubPosition = cGame::cameraSubPosition;
    RenderStatics::previousCameraHeading = cGame::cameraHeading;
    cGame::cameraLateralShift = 0;
    followCameraLift(p, dt);
    followCameraTilt(p);
    RaceOverlays::updateScreenShake(StateMachine::frameTick);
    if (tolv::exceptionPending())
        return;
    cGame::updatePulseScale();
    cGame::tickTrickTimers(dt);
    cGame::updateBackdrop(dt);
}

void RaceUpdate::updateBackdrop(int32_t dt)
{
    (void)dt;
    cEntity* p = cGame::player;
    if (!p)
        return;
    cGame::updateBackdropFor(p->segment, p->lap, cGame::cameraPitch, cGame::trackTopY);
}

void RaceUpdate::updateRaceClock(int32_t dt)
{
    cEntity* p = cGame::player;
    cGame::stepRaceClock(dt, p && p->fallen);
}
