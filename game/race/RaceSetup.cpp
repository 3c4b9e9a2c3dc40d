#include "game/race/RaceSetup.h"

#include "classlib/util/Random.h"
#include "game/base/Career.h"
#include "game/base/CoreMaths.h"
#include "game/base/TableBuilders.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/TrackModel.h"
#include "game/race/TrickScoring.h"
#include "game/race/Objective.h"
#include "game/race/ObjectiveSetup.h"
#include "game/race/cEntity.h"
#include "game/race/RaceView.h"
#include "game/race/Spray.h"
#include "runtime/JavaMath.h"

namespace {

cEntity* riderInSlot(ObjectArray* list, int32_t i)
{
    if (!list || i < 0 || i >= list->count())
        return nullptr;
    Object* o = list->get(i);
    return o && o->classId == cEntity::kClassId ? static_cast<cEntity*>(o) : nullptr;
}

void zero(IntArray* a)
{
    for (int32_t i = 0; a && i < a->count(); ++i)
        a->set(i, 0);
}

IntArray* freshProfile()
{
    return IntArray::create(RaceSetup::kRowProfileLength);
}

int32_t nextRandom()
{
    java_util_Random* random = CoreMaths::random;
    if (!tolv::nullCheck(random))
        return 0;
    return random->nextInt();
}

void placeCamera(cEntity* player)
{
    int32_t segment = player->segment;
    int32_t sub = player->subPosition - Game::scaleNumerator;
    while (sub < 0) {
        sub += 256;
        segment -= 1;
        if (segment < 0)
            segment = TrackTables::trackSegmentCount - 1;
    }
    RaceView::startRace(segment, sub, player->lateral);
    TrackModel::resetBackgroundScroll();
}

// The start before the loop's end. On a loop shorter than the run-up the start lies further
// round it: wrapped into the loop as every position is, a lap lower for each wrap, where a rider
// that backed over the loop's end stands, so it rides the same run-up to the start line.
void placeAtStart(cEntity* player, int32_t n)
{
    int32_t segment = n - RaceSetup::kStartBeforeEnd;
    int32_t lap = 0;
    while (n > 0 && segment < 0) {
        segment += n;
        lap -= 1;
    }
    player->reset(lap, segment, 255, 0);
}

void placeOpponents(cEntity* player)
{
    // The grid is a segment ahead of the player; on a loop of fewer segments than the run-up that
    // can be past the loop's end, which the grid crosses as a rider does, taking its lap.
    int32_t n = TrackTables::trackSegmentCount;
    int32_t gridSegment = player->segment + 1;
    int32_t gridLap = player->lap;
    if (n > 0 && gridSegment >= n) {
        gridSegment -= n;
        gridLap += 1;
    }
    int32_t w = 2 * (player->param(cEntity::kParamHalfWidth) + 6);
    int32_t strength = RaceSetup::opponentStrength;
    int32_t p1 = player->gearSpeeds ? player->gearSpeeds->get(1) : 0;
    int32_t count = RaceProgressStatics::opponentCount;
    for (int32_t i = 0; i < count; ++i) {
        cEntity* o = riderInSlot(RaceStatics::opponents, i);
        if (!tolv::nullCheck(o))
            continue;
        o->reset(gridLap, gridSegment, 0, 0);
        o->aiActionLocked = true;
        o->behindPlayer = false;
        o->lateral = (i < 3 ? i - 3 : i - 2) * w;
        o->aiTargetLateral = o->lateral;
        o->balanceMax = tolv::jdiv(strength, 2) + 50;
        o->balance = o->balanceMax;
        o->active = true;
        o->visible = true;
        o->aiPhase = i;
        o->racePosition = i;
        o->aiTimerA = 0;
        o->aiTimerB = 0;
        o->setAnim(3);
        o->aiSide = 0;
        int32_t r = nextRandom();
        // Java's abs: the most negative int stays negative, and so does its remainder.
        int32_t magnitude = r < 0 ? -r : r;
        int32_t bonus = tolv::jrem(magnitude, 5) * 10;
        o->aiBaseSpeed = ((count - i + tolv::jdiv(strength, 15) + bonus + 27) * p1) >> 5;
    }
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            cEntity::updateRankPair(riderInSlot(RaceStatics::opponents, i), riderInSlot(RaceStatics::opponents, j));
}

void resetObjectives()
{
    ObjectArray* list = Career::objectives;
    BoolArray* flags = Career::objectiveNewFlags;
    ObjectArray* records = Career::objectiveRecords;
    Object* savedRow = records ? records->get(ObjectiveSetup::currentEventIndex()) : nullptr;
    BoolArray* saved = savedRow && savedRow->classId == BoolArray::kClassId ? static_cast<BoolArray*>(savedRow) : nullptr;
    for (int32_t j = 0; list && j < list->count(); ++j) {
        Object* object = list->get(j);
        if (!object || object->classId != Objective::kClassId)
            continue;
        Objective* o = static_cast<Objective*>(object);
        o->reset();
        o->done = 0;
        o->shown = 1;
        if (flags && j < flags->count() && flags->get(j)) {
            o->achieved = 0;
            if (saved)
                saved->set(j, 0);
            flags->set(j, 0);
        }
    }
    BoolArray* visible = Career::objectiveActive;
    for (int32_t j = 0; visible && j < visible->count(); ++j)
        visible->set(j, 1);
}

}

int32_t RaceSetup::currentEventKind()
{
    IntArray* row = game_tables::rowOf(Career::events, ObjectiveSetup::currentEventIndex());
    return row ? row->get(3) : 0;
}

void RaceSetup::allocRowArrays()
{
    rowProfileA = freshProfile();
    rowProfileB = freshProfile();
    rowProfileC = freshProfile();
    clearRowProfiles();
}

void RaceSetup::freeRowArrays()
{
    rowProfileA = nullptr;
    rowProfileB = nullptr;
    rowProfileC = nullptr;
}

void RaceSetup::clearRowProfiles()
{
    zero(rowProfileA);
    zero(rowProfileB);
    zero(rowProfileC);
    rowProfileCountA = 0;
    rowProfileCountB = 0;
}

void RaceSetup::initRace()
{
    cEntity* player = RaceStatics::player;
    if (!tolv::nullCheck(player))
        return;
    int32_t n = TrackTables::trackSegmentCount;

    // No trick names of an earlier race are left to show at the new start.
    TrickScoring::clearTrickNames();
    TrackModel::markZoneEnds();

    zero(Career::raceStats);
    RaceTiming::startRace(kFarBandBase, kFarBandSpan);
    RaceStatics::startRace();
    cEntity::startRace();

    for (int32_t i = 0; i < RaceProgressStatics::kOpponentSlots; ++i) {
        cEntity* object = riderInSlot(RaceStatics::trackObjects, i);
        if (object) {
            object->active = false;
            object->followTimer = -1;
        }
    }

    placeAtStart(player, n);
    player->balanceMax = kPlayerBalance;
    player->balance = kPlayerBalance;
    player->stopEffect();
    player->lateralVelocity = 0;
    player->driftVelocity = 0;
    player->knockVelocity = 0;
    player->lateralStep = 0;
    player->lean = 0;
    player->gear = 0;
    player->active = true;
    player->setAnim(3);

    placeCamera(player);

    RaceProgressStatics::startRace(currentEventKind() == kOpponentEvent);

    if (RaceProgressStatics::opponentsEnabled && !RaceProgressStatics::menuAttract)
        placeOpponents(player);
    if (!RaceProgressStatics::menuAttract) {
        for (int32_t i = 0; i < RaceProgressStatics::kOpponentSlots; ++i)
            if (cEntity* o = riderInSlot(RaceStatics::opponents, i))
                o->stopEffect();
    }

    clearRowProfiles();
    // A puff of spray thrown in the race left behind does not fly on over the new countdown.
    Spray::clearSpray();
    TrackModel::resetSceneryRecords();
    TrickScoring::startRace();
    Career::startRaceScores();
    resetObjectives();
}
