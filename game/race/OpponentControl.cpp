// Opponent control: one step of an opponent rider. It classifies the opponent by its distance to
// the player into one of ten distance states, sets a target speed from its base speed and that
// distance, keeps a limited pack racing near the player while the others are moved ahead or
// behind in jumps, picks a lateral target, spaces the opponents, performs tricks in the air and
// records the finishing order.

#include "game/base/GameTables.h"
#include "game/base/Util.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/TrackModel.h"
#include "game/race/RaceSetup.h"
#include "game/race/cEntity.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"
#include "runtime/JavaMath.h"

namespace {

using race_units::ms;

int32_t iabs(int32_t v) { return v < 0 ? -v : v; }

IntArray* trickAnimRow(int32_t trick)
{
    return game_tables::rowOf(GameTables::trickAnims, trick);
}

int32_t trickAnimAt(int32_t trick, int32_t i)
{
    IntArray* row = trickAnimRow(trick);
    return row && i < row->count() ? row->get(i) : -1;
}

int32_t trickRecordCount()
{
    ObjectArray* records = GameTables::trickScores;
    return records ? records->count() : 0;
}

// The segments from the player's previous position to this one on the loop, measured as the
// track distance is: by the loop's wraps, not by the laps, which rise on the lap line short of the
// loop's end. By laps, an opponent just short of the line would be a whole loop behind a player
// just past it, and the distance is only ever brought down, never up.
int32_t segmentsFromPlayer(cEntity* o, cEntity* p)
{
    return cEntity::loopSegments(o->lap, o->segment, p->prevLap, p->prevSegment);
}

int32_t halfExtent(cEntity* e) { return e->halfWidth(); }

int32_t distanceState(int32_t d)
{
    constexpr int32_t v = RaceProgressStatics::kVisibleDistance;
    if (d > v + 500)
        return 2;
    if (d > v)
        return 8;
    if (d > 512)
        return 0;
    if (d > 256)
        return 1;
    if (d > 64)
        return 4;
    if (d > -64)
        return 7;
    if (d < -255 && d > -1012)
        return 3;
    if (d <= -1012)
        return 9;
    return 5;
}

int32_t percent(int32_t v, int32_t p) { return tolv::jdiv(v * p, 100); }

// The lap a rider at `segment` has after `wraps` of the loop: the lap rises on the lap line, so
// between the line and the loop's end it is one more than the wraps.
int32_t lapAtWraps(int32_t wraps, int32_t segment)
{
    return cEntity::wrapsDone(wraps + 1, segment) == wraps ? wraps + 1 : wraps;
}

// Puts the opponent ten segments behind the player, keeping its place inside the segment. Its
// lap is counted as the distances are, by the loop's wraps: behind the loop's end it is a wrap
// less, and the lap rises on the lap line, so a place short of the line has the wraps as its lap
// and one between the line and the loop's end has a lap more. Keeping the player's lap would put
// an opponent ten segments behind a player just past the line a lap on, and count it finished.
void placeBehind(cEntity* o, cEntity* p)
{
    const int32_t n = TrackTables::trackSegmentCount;
    int32_t wraps = cEntity::wrapsDone(p->lap, p->segment);
    int32_t segment = p->segment - 10;
    // A loop of fewer than ten segments is wrapped more than once.
    while (n > 0 && segment < 0) {
        segment += n;
        wraps -= 1;
    }
    o->segment = segment;
    o->lap = lapAtWraps(wraps, segment);
}

// An escorted opponent is no further round the loop than the player. Compared as the distances
// are, by the loop's wraps: between the lap line and the loop's end an opponent a lap on is still
// on the player's loop, and taking that lap away would count it a loop behind once it passes the
// loop's end.
void keepWithinPlayersLoop(cEntity* o, cEntity* p)
{
    const int32_t playerWraps = cEntity::wrapsDone(p->lap, p->segment);
    if (cEntity::wrapsDone(o->lap, o->segment) > playerWraps)
        o->lap = lapAtWraps(playerWraps, o->segment);
}

void escortPlayer(cEntity* o, int32_t dt, cEntity* p)
{
    int32_t s = segmentsFromPlayer(o, p);
    o->aiAction = 8;
    o->aiActionLocked = true;
    int32_t w = 2 * halfExtent(p);
    int32_t target;
    if (s > 0) {
        if (s > 40)
            placeBehind(o, p);
        keepWithinPlayersLoop(o, p);
        target = percent(p->targetSpeed, 80);
        o->speed = percent(p->speed, 80);
    } else if (s < 0) {
        if (s < -10)
            placeBehind(o, p);
        keepWithinPlayersLoop(o, p);
        target = percent(p->targetSpeed, 120);
        o->speed = percent(p->speed, 120);
    } else {
        o->lap = p->lap;
        o->aiAction = 7;
        if (iabs(o->lean) <= 2 && o->nudgeTimer == 0 && o->aiJumpTimer <= 0 && iabs(o->lateral - p->lateral) - w < 110)
            o->aiJumpTimer = ms(1000);
        target = p->targetSpeed;
        o->speed = p->speed;
    }
    o->targetSpeed = target;
    o->aiTargetLateral = o->lateral < p->lateral ? p->lateral - w : p->lateral + w;
    // The escort's easing factor is a whole second, so the o->speed takes the target at once.
    o->speed = static_cast<int32_t>(o->speed + ((static_cast<int64_t>(target - o->speed) * 4096) >> 12));
    int32_t steer = o->steerToward(o->aiTargetLateral);
    o->updatePhysics(dt, steer);
    o->height = 0;
    o->slideVelocity = 0;
    o->verticalSpeed = 0;
    o->aiTargetLateral = o->lateral;
    o->balance = o->balanceMax;
}

void stepOpponentTrick(cEntity* o, int32_t dt)
{
    if (!o->airborne) {
        o->trickPhase = -1;
        o->trickPending = false;
        return;
    }
    switch (o->trickPhase) {
    case -1:
        if (o->height > 200) {
            o->trickPending = true;
            int32_t count = trickRecordCount();
            int64_t counter = GameState::frameCounter;
            o->trickId = o->height > 400 && count > 0 ? static_cast<int32_t>(tolv::jlrem(counter, count)) : static_cast<int32_t>(tolv::jlrem(counter, 2)) + 7;
            o->trickTime = 0;
            if (trickAnimAt(o->trickId, 0) != -1) {
                o->trickPhase = 0;
                o->trickRepeat = 0;
                if (trickAnimAt(o->trickId, 3) == 1)
                    o->facingNext = !o->facingLeft;
                // From its first frame: a fall may have left the same animation part-way through.
                o->setAnim(trickAnimAt(o->trickId, 0));
            } else {
                o->trickPhase = 1;
            }
        }
        break;
    case 0:
        if (o->animDone) {
            if (trickAnimAt(o->trickId, 1) != -1) {
                o->trickPhase = 1;
            } else if (o->height > 2) {
                o->trickRepeat += 1;
                o->trickTime = 0;
                o->setAnim(trickAnimAt(o->trickId, 0));
            } else {
                o->trickPhase = -1;
                if (!o->trickAltAnim && trickAnimAt(o->trickId, 3) == 1)
                    o->facingLeft = o->facingNext;
            }
        }
        o->trickPending = true;
        break;
    case 1:
        if (o->height > 2)
            o->trickTime += dt;
        else
            o->trickPhase = trickAnimAt(o->trickId, 2) != -1 ? 2 : -1;
        o->trickPending = true;
        break;
    case 2:
        if (o->animDone)
            o->trickPhase = -1;
        else
            o->trickPending = true;
        break;
    default:
        break;
    }
}

// The running trick's animation, chosen as the player's animation choice chooses it: the start
// animation (a turning trick's alternative after an odd number of repeats), the hold animation
// looping, the end animation. An opponent has no animation choice of its own, and without this
// step its trick would never finish (animDone) nor near its end, so every landing of a trick
// would be a fall. chosenAnim and animFrame are what the landing's near-end test reads.
void playOpponentTrickAnim(cEntity* o, int32_t dt)
{
    if (!o->trickPending)
        return;
    bool loop = false;
    const int32_t entry = o->trickAnimEntry(o->trickPhase == 0 && trickAnimAt(o->trickId, 3) == 1, loop);
    if (entry < 0)
        return;
    const int32_t a = trickAnimAt(o->trickId, entry);
    if (a < 0)
        return;
    o->chosenAnim = a;
    o->animFrame = o->playAnim(a, loop, dt);
}

cEntity* opponentAt(int32_t i)
{
    ObjectArray* list = RaceStatics::opponents;
    if (!list || i < 0 || i >= list->count())
        return nullptr;
    Object* o = list->get(i);
    return o && o->classId == cEntity::kClassId ? static_cast<cEntity*>(o) : nullptr;
}

}

void cEntity::updateAi(int32_t dt)
{
    if (!active)
        return;
    cEntity* p = RaceStatics::player;
    if (!tolv::nullCheck(p))
        return;
    int32_t n = TrackTables::trackSegmentCount;
    // Each opponent looks at the others every fourth frame, on a frame of its own.
    bool thinking = ((RaceTiming::raceFrame + aiPhase) & 3) == 0;
    stepEffect(dt);
    int32_t halfWidth = TrackModel::halfWidthAt(segment);
    int32_t limit = tolv::jdiv(2 * halfWidth, 3);
    tickAiTimers(dt, halfWidth);

    if ((inState || GameState::gameState == GameState::kStateEscort)
        && RaceProgressStatics::opponentsAhead < RaceProgressStatics::opponentCount) {
        escortPlayer(this, dt, p);
        return;
    }

    int32_t d = classifyByPlayerDistance(p);
    int32_t base = aiBaseSpeed;
    // Slower the further ahead of the player, faster the further behind.
    int32_t target = tolv::jdiv((100 - (d >> 8) / 2) * base, 100);
    if (aiActionLocked) {
        if (!inState && aiStateTimer == 0) {
            target = packRacerTarget(p, base, target);
            target = paceByRaceTime(d, target);
        }
    } else {
        target = freeRunnerTarget(base, target);
    }
    if (thinking && aiAction != 7)
        target = spaceFromOpponents(p, d, target);
    settleAiTargetSpeed(p, target, base, n);
    chooseAiTurn(p, limit);

    int32_t steer = steerToward(aiTargetLateral);
    updatePhysics(dt, steer);
    updatePlayerPass();

    stepOpponentTrick(this, dt);
    playOpponentTrickAnim(this, dt);

    if (stateTimer <= 0) {
        // The lean follows the bend.
        int32_t curve = TrackModel::curveAt(segment);
        if (curve == 0)
            lean = 0;
        else if (curve <= -5)
            lean = 1;
        else if (curve >= 5)
            lean = -1;
    }

    // The finish, on the step that crosses the line (the record keeps one entry per opponent).
    if (lap > RaceProgressStatics::lapCount && lap != prevLap)
        RaceProgressStatics::recordFinish(aiPhase, RaceTiming::raceTimeMs);
}

void cEntity::tickAiTimers(int32_t dt, int32_t halfWidth)
{
    if (aiJumpTimer > 0)
        aiJumpTimer -= dt;
    if (aiStateTimer > 0) {
        aiStateTimer -= dt;
        if (aiStateTimer < 0)
            aiStateTimer = 0;
    }
    if (lateral > halfWidth)
        lateral = halfWidth;
    if (lateral < -halfWidth)
        lateral = -halfWidth;
    fallen = false;
    aiTimerA += dt;
    aiTimerB += dt;
}

int32_t cEntity::classifyByPlayerDistance(cEntity* p)
{
    // The distance ahead of the player's previous place picks the action; after five seconds the
    // race position picks the side the opponent takes toward the player.
    int32_t d = segmentsFromPlayer(this, p) * 256 - p->prevSubPosition + subPosition;
    aiAction = RaceSetup::eventType == 1 ? 0 : distanceState(d);

    if (RaceTiming::raceTimeMs > 5000) {
        if (aiAction == 9 || racePosition >= 4 || inState)
            aiSide = 1;
        else if (aiAction == 2 || racePosition >= 1)
            aiSide = 2;
    }

    // On another branch of a fork than the player, the opponent just rides on.
    int32_t branch = forkBranch(segment);
    if (branch != 0 && branch != p->forkBranch(p->segment))
        aiAction = 0;
    return d;
}

int32_t cEntity::packRacerTarget(cEntity* p, int32_t base, int32_t target)
{
    // An opponent racing in the pack near the player: it leaves the pack when too far off, or
    // goes for the player's line (side 1) or away from it (side 2), boosting to keep up.
    // Its boost is the pack's: a boosting racer raises the pack's flag, and a level racer that
    // follows it in the race step does not jump to its speed. The player's boost has a flag of
    // its own, which no opponent touches: his step would take it for his own (draining his
    // meter, dropping his gear).
    switch (aiAction) {
    case 2:
        aiActionLocked = false;
        RaceProgressStatics::leavePack();
        target = base;
        break;
    case 3:
    case 5:
        if (aiSide == 1)
            aiTargetLateral = p->lateral;
        else if (aiSide == 2)
            aiTargetLateral = dodgePlayer();
        cEntity::packBoostSet = true;
        gear = 2;
        break;
    case 4:
        if (aiSide == 1) {
            target = base;
            aiTargetLateral = p->lateral;
            cEntity::packBoostSet = true;
            gear = 2;
        } else if (aiSide == 2) {
            aiTargetLateral = dodgePlayer();
        }
        break;
    case 7:
        if (aiSide == 2) {
            aiTargetLateral = dodgePlayer();
            target = base;
        } else if (aiSide != 1) {
            target = base;
        } else {
            if (aiJumpTimer <= 0) {
                if (iabs(lean) <= 2 && nudgeTimer == 0 && iabs(lateral - p->lateral) - 2 * halfExtent(p) < 110)
                    aiJumpTimer = ms(1200);
                target = base;
                aiTargetLateral = p->lateral;
                if (p->gear != 0 && !cEntity::packBoostSet)
                    speed = target;
            } else {
                aiTargetLateral = dodgePlayer();
            }
        }
        break;
    case 9:
        aiActionLocked = false;
        RaceProgressStatics::leavePack();
        if (aiSide == 1 || aiSide == 2)
            aiTargetLateral = dodgePlayer();
        cEntity::packBoostSet = true;
        gear = 2;
        break;
    default:
        break;
    }
    return target;
}

int32_t cEntity::paceByRaceTime(int32_t d, int32_t target)
{
    // The longer a pack racer has been in the pack, the more it gives way to the player when
    // ahead, or catches up when behind, unless it is the last one on that side.
    if (d > 0 && RaceProgressStatics::opponentsAhead > 1) {
        if (aiTimerB > ms(10000))
            target = percent(target, 60);
        else if (aiTimerB > ms(4000))
            target = percent(target, 90);
    } else if (d < 0 && RaceProgressStatics::opponentsAhead < RaceProgressStatics::opponentCount - 1) {
        if (aiTimerA > ms(10000))
            target = percent(target, 150);
        else if (aiTimerA > ms(4000))
            target = percent(target, 120);
    }
    return target;
}

int32_t cEntity::freeRunnerTarget(int32_t base, int32_t target)
{
    // An opponent outside the pack is moved ahead or behind in jumps, or joins the pack while
    // there is room in it.
    switch (aiAction) {
    case 0:
        target = percent(base, 140);
        advance(512);
        break;
    case 2:
        target = percent(target, 80);
        break;
    case 3:
    case 8:
        if (RaceProgressStatics::activeOpponents < RaceProgressStatics::maxActiveOpponents) {
            aiActionLocked = true;
            RaceProgressStatics::joinPack();
            aiTimerA = 0;
            aiTimerB = 0;
            target = percent(base, aiAction == 3 ? 110 : 90);
        }
        break;
    case 5:
        target = percent(base, 50);
        advance(-512);
        break;
    case 9:
        target = percent(target, 150);
        break;
    default:
        break;
    }
    return target;
}

int32_t cEntity::spaceFromOpponents(cEntity* p, int32_t d, int32_t target)
{
    // An opponent just ahead of another speeds up and one just behind it slows down, so they
    // spread out; one level with another and clear of the player jumps.
    for (int32_t i = 0; i < RaceProgressStatics::opponentCount; ++i) {
        cEntity* q = opponentAt(i);
        if (!q || q == this || !q->active || q->fallen)
            continue;
        int32_t window = RaceProgressStatics::activeOpponents < 4 ? 1000 : 2000;
        int32_t e = previousTrackDistance(this, q);
        if (!(racePosition == 0 && aiTimerB > ms(10000))) {
            if (e > 0 && e < window)
                target = percent(target, 140);
            else if (e < 0 && e > -window)
                target = percent(target, 50);
        }
        int32_t f = trackDistance(this, q);
        if (RaceTiming::raceFrame >= 21 && d >= 1 && f >= -199 && f <= 199 && height < 50 && aiJumpTimer <= 0
            && nudgeTimer == 0 && q->nudgeTimer == 0 && iabs(lean) < 3
            && iabs(lateral - q->lateral) - 2 * halfExtent(p) < 110)
            aiJumpTimer = ms(500);
    }
    return target;
}

void cEntity::settleAiTargetSpeed(cEntity* p, int32_t target, int32_t base, int32_t n)
{
    // At least a quarter of the base speed; the base speed while the player brakes, on the
    // player's last 150 segments and after twenty idle seconds; nothing past the lap count.
    int32_t floor = base >> 2;
    targetSpeed = target > floor ? target : floor;
    if (p->gear == 0 && !p->fallen)
        targetSpeed = base;
    if (p->lap == RaceProgressStatics::lapCount && p->segment > n - 150 && targetSpeed > base)
        targetSpeed = base;
    if (RaceTiming::raceIdleTime > ms(20000))
        targetSpeed = base;
    if (lap > RaceProgressStatics::lapCount) {
        targetSpeed = 0;
        gear = 0;
    }
}

void cEntity::chooseAiTurn(cEntity* p, int32_t limit)
{
    // Back from the outer third of the track, else toward the lateral target; now and then a new
    // random target.
    if (lateral < -limit)
        turnDir = 1;
    else if (aiTargetLateral - lateral > 200 && turnAngle < 46080 && p->lateral < limit)
        turnDir = 1;
    else if (lateral > limit)
        turnDir = 2;
    else if (lateral - aiTargetLateral > 200 && turnAngle > -46080 && p->lateral > -limit)
        turnDir = 2;
    else
        turnDir = 0;

    if (Util::randomRange(0, 10) == 0)
        aiTargetLateral = Util::randomRange(0, limit) - limit / 2;
}
