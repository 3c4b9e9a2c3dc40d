// The race entity's construction, reset, copy, and the small helpers of the record: steering
// and dodging targets, pass bookkeeping, take-off and rail records, blinking, loop distances,
// track edges and the track-object carrier.

#include "game/base/Career.h"
#include "game/race/cEntity.h"

#include "game/data/TrackTables.h"
#include "game/race/RaceMaths.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceView.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/ObjectManager.h"

#include <cstring>

using race_maths::absInt;

void cEntity::listRefs(tolv::RefList& refs)
{
    refs.add<cEntity>(&cEntity::params);
    refs.add<cEntity>(&cEntity::gearSpeeds);
    refs.add<cEntity>(&cEntity::speedTable);
}

cEntity* cEntity::create(int8_t kind)
{
    cEntity* e = tolv::allocObject<cEntity>();
    if (e)
        e->construct(kind);
    return e;
}

void cEntity::initFields()
{
    // Every field from kind to animDone, in declaration order; the header stays.
    auto* first = reinterpret_cast<uint8_t*>(&kind);
    auto* end = reinterpret_cast<uint8_t*>(&animDone) + sizeof(animDone);
    std::memset(first, 0, static_cast<size_t>(end - first));
}

void cEntity::construct(int8_t kindByte)
{
    initFields();
    behindPlayer = false;
    apexHold = 0;
    visible = true;
    facingLeft = false;
    facingNext = false;
    trickAltAnim = false;
    facingAtLastChange = false;
    leftRailFlag = false;
    followDir = 1;
    followPhase = 0;
    for (bool& flag : objectFlags)
        flag = false;
    for (bool& flag : animFlags)
        flag = false;
    animFrame = 0;
    chosenAnim = 0;
    directionChanges = 0;
    turnReturnRate = 0;
    turnRate = turnRateStart;
    turnRateB = turnRateStart;
    anim = -1;
    animTime = 0;
    frameDuration = 0;
    frame = 0;
    frameCount = 0;
    animDone = false;
    kind = kindByte;
    gearSpeeds = IntArray::create(kGearCount);
    paramFlag = false;
}

int32_t cEntity::param(int32_t i)
{
    ShortArray* table = params;
    if (!tolv::nullCheck(table))
        return 0;
    return table->get(i);
}

int32_t cEntity::halfWidth() { return param(kParamHalfWidth) + 6 * absInt(lean); }

void cEntity::reset(int32_t lapValue, int32_t segmentValue, int32_t subValue, int32_t distance)
{
    if (params)
        maxLateralSpeed = param(kParamMaxLateral);
    lean = 0;
    lateral = 0;
    prevLateral = 0;
    lap = lapValue;
    segment = segmentValue;
    subPosition = subValue;
    advance(distance);
    jumpCharging = false;
    if (isPlayer()) {
        RaceStatics::ridingMode = 0;
        RaceStatics::ridingModeSwitched = false;
    }
    trickInput = false;
    airborne = false;
    RaceView::airControlHidden = false;
    trickPending = false;
    surfaceHeight = 0;
    verticalSpeed = 0;
    slideVelocity = 0;
    jumpPeak = 0;
    gapFall = false;
    if (isPlayer()) {
        RaceView::curveLeanTarget = 0;
        RaceView::curveLean = 0;
        Entity::bankAngle = 0;
        Entity::bankSpeed = 0;
        Entity::bankAngleUnits = 0;
        Entity::bankDegrees = 0;
    }
    prevLap = lap;
    prevSubPosition = subPosition;
    prevSegment = segment;
    turnAngle = 0;
    nudgeValue = 0;
    nudgeHold = 0;
    slowTimer = 0;
    slowGuard = 0;
    elementHit = false;
    grinding = false;
    overRail = false;
    onSurface = false;
    railLanding = false;
    railLeft = false;
    height = 0;
    platformHeight = 0;
    segmentSlope = 0;
    speed = 0;
    speedDelta = 0;
    stepDistance = 0;
    gear = 1;
    inState = false;
    aiStateTimer = 0;
    IntArray* speeds = gearSpeeds;
    targetSpeed = tolv::nullCheck(speeds) ? speeds->get(1) : 0;
    stateTimer = 0;
    fallen = false;
    hardFall = false;
    finishAnim = false;
    knocked = false;
    lateralVelocity = 0;
    driftVelocity = 0;
    knockVelocity = 0;
    lean = 0;
    prevLean = 0;
    if (isPlayer()) {
        blinkValue = 0;
        blinkTimer = Entity::blinkTimeStraight;
    }
    aiAction = -1;
    edgeOverlap = 0;
    carving = false;
    carveTime = 0;
    carveVelocity = 0;
}

void cEntity::copyFrom(cEntity* model)
{
    if (!tolv::nullCheck(model))
        return;
    reset(0, 0, 0, 0);
    paramFlag = model->paramFlag;
    coastDecel = model->coastDecel;
    paramScaled = model->paramScaled;
    IntArray* ownSpeeds = gearSpeeds;
    IntArray* modelSpeeds = model->gearSpeeds;
    if (tolv::nullCheck(ownSpeeds) && tolv::nullCheck(modelSpeeds)) {
        for (int32_t i = 0; i < kGearCount; ++i)
            ownSpeeds->set(i, modelSpeeds->get(i));
    }
    IntArray* modelTable = model->speedTable;
    if (tolv::nullCheck(modelTable)) {
        int32_t n = modelTable->count();
        IntArray* table = IntArray::create(n);
        speedTable = table;
        modelTable = model->speedTable;
        for (int32_t i = 0; table && modelTable && i < n; ++i)
            table->set(i, modelTable->get(i));
    }
    ShortArray* own = ShortArray::create(kParamCount);
    params = own;
    ShortArray* modelParams = model->params;
    if (own && tolv::nullCheck(modelParams)) {
        for (int32_t i = 0; i < kParamCount; ++i)
            own->set(i, modelParams->get(i));
    }
    maxLateralSpeed = model->maxLateralSpeed;
    paramByte = model->paramByte;
}

bool cEntity::isObjectSegment(int32_t s) { return objectSegment == s; }

void cEntity::stopEffect()
{
    effectAnim = -1;
    effectTime = 0;
    effectAlpha = 100;
}

void cEntity::resetEffect() { stopEffect(); }

int32_t cEntity::getBalance() { return balance; }

void cEntity::refillBalance() { balance = balanceMax; }

int32_t cEntity::steerToward(int32_t target)
{
    int32_t d = target - lateral;
    if (d == 0)
        return 0;
    // A dead zone of a tenth of the target around it. Measured on the target itself, so that it
    // exists for targets left of the centre line too.
    int32_t tolerance = absInt(target / 10);
    if (absInt(lateral - target) < tolerance)
        return 0;
    return tolv::jdiv(param(kParamMaxLateral) * d, absInt(d));
}

int32_t cEntity::dodgeValue(int32_t x)
{
    if (absInt(lateral - x) >= 100)
        return lateral;
    return x < 0 ? x + 200 : x - 200;
}

int32_t cEntity::dodgePlayer()
{
    cEntity* p = RaceStatics::player;
    if (!tolv::nullCheck(p))
        return lateral;
    return dodgeValue(p->lateral);
}

void cEntity::updatePlayerPass()
{
    cEntity* p = RaceStatics::player;
    if (!tolv::nullCheck(p))
        return;
    if (lap > RaceProgressStatics::lapCount || lap != p->lap)
        return;
    // Who is ahead is decided by the signed distance along the track, so that a rider a segment
    // ahead at a smaller sub-position counts as ahead.
    int32_t ahead = trackDistance(this, p);
    if (ahead > 0 && behindPlayer && RaceProgressStatics::opponentsAhead < RaceProgressStatics::opponentCount) {
        if (p->fallen)
            cEntity::passedWhileDown += 1;
        behindPlayer = false;
        RaceProgressStatics::opponentsAhead += 1;
        aiTimerB = 0;
        aiTimerA = 0;
    } else if (ahead <= 0 && !behindPlayer) {
        behindPlayer = true;
        RaceProgressStatics::opponentsAhead -= 1;
        aiTimerA = 0;
        aiTimerB = 0;
        if (height < p->height && p->airborne)
            p->animFlags[kJumpedOverRider] = true;
    }
}

void cEntity::dropParams()
{
    params = nullptr;
    gearSpeeds = nullptr;
}

void cEntity::recordTakeOff()
{
    if (!isPlayer())
        return;
    RaceStatics::takeOffPosition = segment * 256 + subPosition;
    RaceStatics::takeOffMarker = -1;
    RaceStatics::takeOffTime = RaceTiming::raceTimeMs;
}

void cEntity::addRailDistance()
{
    if (!isPlayer())
        return;
    if (fallen || RaceStatics::railStartPosition < 1) {
        RaceStatics::railDistance = 0;
        return;
    }
    int32_t p = RaceStatics::railStartMarker != -1 ? RaceStatics::railStartMarker.get() : segment * 256 + subPosition;
    RaceStatics::railDistance = p - RaceStatics::railStartPosition;
    if (RaceStatics::railDistance > 0) {
        IntArray* stats = Career::raceStats;
        if (tolv::nullCheck(stats))
            stats->set(9, stats->get(9) + RaceStatics::railDistance);
    }
}

void cEntity::forceTuck()
{
    gearTwoSet = true;
    gear = 2;
}

void cEntity::tickBlink(int32_t dt)
{
    blinkTimer -= dt;
    if (blinkTimer > 0)
        return;
    if (lean == 0)
        blinkTimer += Entity::blinkTimeStraight;
    else if (absInt(lean) == 1)
        blinkTimer += Entity::blinkTimeLeanOne;
    else
        blinkTimer += Entity::blinkTimeLean;
}

int32_t cEntity::loopSegments(int32_t lapA, int32_t segA, int32_t lapB, int32_t segB)
{
    int32_t n = TrackTables::trackSegmentCount;
    // Laps rise on the lap line, short of the loop's end: the loop's wraps measure the distance.
    int32_t d = (wrapsDone(lapA, segA) - wrapsDone(lapB, segB)) * n - segB + segA;
    // A track of one segment or less would never bring d down: stop there.
    if (n <= 0)
        return d;
    while (d > (n >> 1))
        d -= n;
    return d;
}

int32_t cEntity::loopDistance(int32_t lapA, int32_t segA, int32_t subA, int32_t lapB, int32_t segB, int32_t subB)
{
    return loopSegments(lapA, segA, lapB, segB) * 256 - subB + subA;
}

int32_t cEntity::trackRightEdge()
{
    ShortArray* widths = TrackTables::segmentHalfWidth;
    if (!tolv::nullCheck(widths))
        return 0;
    return widths->get(segment);
}

int32_t cEntity::trackLeftEdge() { return -trackRightEdge(); }

void cEntity::checkTrackEdges()
{
    int32_t w = halfWidth();
    int32_t left = lateral - w;
    int32_t right = lateral + w;
    int32_t l = trackLeftEdge();
    int32_t r = trackRightEdge();
    edgeOverlap = 0;
    if (left < l) {
        edgeOverlap = right >= l ? 1 : 2;
        edgeSide = 1;
    }
    if (right > r) {
        edgeOverlap = left <= r ? 1 : 2;
        edgeSide = 2;
    }
}

void cEntity::followPlayer(int32_t dt)
{
    if (!active)
        return;
    cEntity* p = RaceStatics::player;
    if (!tolv::nullCheck(p))
        return;
    if (followTimer < 0 && !inState) {
        prevSubPosition = subPosition;
        prevSegment = segment;
        prevLateral = lateral;
        prevLap = lap;
        lateralVelocity = 0;
        driftVelocity = 0;
        if (followDir != 0) {
            if (height < 1)
                followDir = 1;
            else if (height > 99)
                followDir = -1;
            followPhase += dt;
            if (followPhase > 99) {
                height += followDir * 10;
                followPhase = 100 - followPhase;
            }
        }
        if (trackDistance(this, p) > -257)
            return;
        active = false;
        return;
    }
    lateral = p->lateral;
    subPosition = p->subPosition;
    segment = p->segment;
    lap = p->lap;
    int32_t h = p->height + 240;
    int32_t followTime = Entity::followTime;
    int32_t halfTime = followTime / 2;
    int32_t elapsed = followTime - followTimer;
    if (elapsed < halfTime)
        height = h + tolv::jdiv(elapsed * 150, halfTime);
    else
        height = h + tolv::jdiv((halfTime - elapsed) * 150, halfTime) + 150;
    followTimer -= dt;
    if (followTimer >= 0)
        return;
    fallen = false;
    finishAnim = false;
    active = false;
}

void cEntity::knockDefault(int32_t dir) { knockSideways(dir, 0); }

void cEntity::knockFromWall() { knockSideways(hitSide == -1 ? 1 : 2, 0); }
