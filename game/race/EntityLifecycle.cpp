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
#include "game/race/RidingModes.h"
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
    startValues();
    kind = kindByte;
    gearSpeeds = IntArray::create(kGearCount);
    paramFlag = false;
}

void cEntity::startValues()
{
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
}

void cEntity::startAsBuilt()
{
    // What the level load gave the rider: its kind and its parameters (copyRiderParams, copyFrom).
    const int32_t kindKept = kind;
    const bool flagKept = paramFlag;
    const int32_t scaledKept = paramScaled;
    const int32_t decelKept = coastDecel;
    const int32_t byteKept = paramByte;
    const int32_t lateralKept = maxLateralSpeed;
    ShortArray* paramsKept = params;
    IntArray* speedsKept = gearSpeeds;
    IntArray* tableKept = speedTable;
    // Nothing below allocates, so the three tables held here cannot move or be collected.
    initFields();
    startValues();
    kind = kindKept;
    paramFlag = flagKept;
    paramScaled = scaledKept;
    coastDecel = decelKept;
    paramByte = byteKept;
    maxLateralSpeed = lateralKept;
    params = paramsKept;
    gearSpeeds = speedsKept;
    speedTable = tableKept;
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
    if (isPlayer())
        RaceStatics::backToOrdinaryRiding();
    trickInput = false;
    airborne = false;
    RaceView::showFullAirControls();
    trickPending = false;
    surfaceHeight = 0;
    verticalSpeed = 0;
    slideVelocity = 0;
    jumpPeak = 0;
    gapFall = false;
    if (isPlayer()) {
        RaceView::levelCurveLean();
        Entity::levelBank();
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

namespace {

void startAsBuiltAll(ObjectArray* entities)
{
    for (int32_t i = 0; entities && i < entities->count(); ++i) {
        Object* o = entities->get(i);
        if (o && o->classId == cEntity::kClassId)
            static_cast<cEntity*>(o)->startAsBuilt();
    }
}

}

void cEntity::startRace()
{
    cEntity::controlTimer = 0;
    // A styled surface eases the camera the first time the player meets one in a race. Left set,
    // the flag would keep the camera's lift latched through every later race of the session, so
    // no jump in them would pull the camera back.
    cEntity::surfaceCameraSet = false;
    cEntity::hitEffectTime = 0;
    cEntity::gearTwoSet = false;
    cEntity::packBoostSet = false;
    // Nothing of the last moments of an earlier race goes on in this one: the camera's ease after
    // a landing (and the styled launch that asks for it, which the objectives' conditions read),
    // the fall into a gap and the slide of a fallen player, the ramp and surface latches of the
    // element sweep, the hard turn, the jump charge, the forced speed, the pause of the keys.
    cEntity::cameraEasing = false;
    cEntity::cameraEaseStep = 0;
    cEntity::cameraEaseOnLanding = false;
    cEntity::gapFallPending = false;
    cEntity::slideCheckPending = false;
    cEntity::slideOn = false;
    cEntity::slideSpeed = 0;
    cEntity::overRamp = false;
    cEntity::onRampElement = false;
    cEntity::restoreViewOnLeave = false;
    cEntity::skipLaunch = false;
    cEntity::wideTurn = false;
    cEntity::wideBoost = 0;
    cEntity::wideSide = 0;
    cEntity::jumpCharge = 0;
    cEntity::forcedSpeedTime = 0;
    cEntity::controlPause = false;
    Entity::clearPassesWhileDown();
    RidingModes::forgetTuckBoost();
    // The riders and the track objects are made once per level and ridden in every race of it:
    // each race starts them as they were built, so that nothing a race left on them (its
    // counts, the latches that wait for a later moment, the rates and timers of the rider's
    // motion, the animation) reaches the next one. reset() alone keeps much of it, because it
    // also puts a fallen rider back on the track in the middle of a race.
    if (cEntity* p = RaceStatics::player)
        p->startAsBuilt();
    startAsBuiltAll(RaceStatics::opponents);
    startAsBuiltAll(RaceStatics::trackObjects);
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
            Entity::countPassWhileDown();
        behindPlayer = false;
        RaceProgressStatics::opponentPassedPlayer();
        aiTimerB = 0;
        aiTimerA = 0;
    } else if (ahead <= 0 && !behindPlayer) {
        behindPlayer = true;
        RaceProgressStatics::playerPassedOpponent();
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

void cEntity::useRiderSprite(ASprite* sprite)
{
    riderSprite = sprite;
}

void cEntity::useShadowSprite(ASprite* sprite)
{
    shadowSprite = sprite;
}

void cEntity::dropRiderSprites()
{
    riderSprite = nullptr;
    shadowSprite = nullptr;
}

void cEntity::recordTakeOff()
{
    if (isPlayer())
        RaceStatics::recordTakeOff(segment * 256 + subPosition, RaceTiming::raceTimeMs);
}

void cEntity::addRailDistance()
{
    if (!isPlayer())
        return;
    int32_t distance = RaceStatics::measureRailRide(!fallen, segment * 256 + subPosition);
    if (distance > 0) {
        IntArray* stats = Career::raceStats;
        if (tolv::nullCheck(stats))
            stats->set(9, stats->get(9) + distance);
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
