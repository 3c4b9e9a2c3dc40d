/*
 * Tracks a race objective from its table parameters to an achieved flag. The factory functions
 * build params, the per-item flags and the short text, and fix initialTarget. Each frame, update
 * reads the player, the combination list and race statics through the helpers at the top, and the
 * per-kind step functions fill achieved. The pending field marks that a combination was seen while
 * a trick was in progress and is cleared once that combination is judged. check judges at the
 * race's end, except in mode 1, and reset rewinds progress for a restarted race.
 */
#include "game/race/Objective.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/TextPack.h"
#include "game/base/CareerObjective.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrackModel.h"
#include "game/race/cEntity.h"
#include "game/race/ObjectiveSetup.h"
#include "game/race/TrickScoring.h"
#include "game/sprites/NumberFormat.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceView.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"

namespace {

// What the objectives read of the player's rider and the race; a missing player reads as one
// standing still on the ground.
namespace ObjectivePlayerLink {
bool airborne(cEntity* p) { return p && p->airborne; }
bool facingLeft(cEntity* p) { return p && p->facingLeft; }
bool elementCheck(cEntity* p) { return p && p->elementCheck; }
int32_t touchedModel(cEntity* p) { return p ? p->touchedModel : -1; }
int32_t speed(cEntity* p) { return p ? p->speed : 0; }
// Reads the fork branch of the segment the rider is on.
int32_t forkBranch(cEntity* p) { return p ? p->forkBranch(p->segment) : 0; }
int32_t directionChanges(cEntity* p) { return p ? p->directionChanges : 0; }
bool jumpedOver(cEntity* p) { return p && p->animFlags[cEntity::kJumpedOverRider]; }
bool fallen(cEntity* p) { return p && p->fallen; }
bool cameraEaseOnLanding() { return cEntity::cameraEaseOnLanding; }
int32_t rampsEntered() { return RaceStatics::rampsEntered; }
int32_t fallCount() { return RaceStatics::fallCount; }
// True only on the frame the camera's segment differs from the one before.
bool cameraEnteredNewSegment() { return RaceView::cameraSegment != RaceView::previousCameraSegment; }
}

// Column 0 of combination row i; a missing row reads as 0, which every loop below treats as the
// end of the combination.
int32_t entryId(int32_t i)
{
    IntArray* e = game_tables::rowOf(GameTables::comboTricks, i);
    return e ? e->get(0) : 0;
}

// Column 1 of row i is added to a sequence's progress when the entry matches, so an entry with 2
// advances two places.
int32_t entryRepeats(int32_t i)
{
    IntArray* e = game_tables::rowOf(GameTables::comboTricks, i);
    return e ? e->get(1) : 0;
}

// Indexed by the entry's position in the combination, not by trick id.
int32_t entryPoints(int32_t i)
{
    IntArray* values = GameTables::comboPointsList;
    return values ? values->get(i) : 0;
}

int32_t paramAt(IntArray* params, int32_t i) { return params ? params->get(i) : 0; }
int32_t paramCount(IntArray* params) { return params ? params->count() : 0; }

int32_t statAt(int32_t i)
{
    IntArray* stats = Career::raceStats;
    return stats ? stats->get(i) : 0;
}

// A negative n gives an empty array; every slot holds value, so kinds 8 to 12 built by count want
// the same trick count times.
IntArray* filled(int32_t n, int32_t value)
{
    IntArray* a = IntArray::create(n < 0 ? 0 : n);
    for (int32_t i = 0; a && i < a->count(); ++i)
        a->set(i, value);
    return a;
}

// A null list gives an empty array; otherwise the elements are copied one by one into a new array
// owned by the objective.
IntArray* copyOf(IntArray* items)
{
    if (!tolv::nullCheck(items))
        return IntArray::create(0);
    IntArray* copy = IntArray::create(items->count());
    for (int32_t i = 0; copy && i < items->count(); ++i)
        copy->set(i, items->get(i));
    return copy;
}

String* textOf(CharArray* chars) { return chars ? chars->toString() : nullptr; }

}

// Names only the fields holding object references: params, itemDone and the three texts.
void Objective::listRefs(tolv::RefList& refs)
{
    refs.add<Objective>(&Objective::params);
    refs.add<Objective>(&Objective::itemDone);
    refs.add<Objective>(&Objective::shortText);
    refs.add<Objective>(&Objective::title);
    refs.add<Objective>(&Objective::descriptionText);
}

// Hands out the CareerObjective part for its id; any other id goes to Object.
void* Objective::castInterface(int32_t id)
{
    if (id == CareerObjective::kInterfaceId)
        return static_cast<CareerObjective*>(this);
    return Object::castInterface(id);
}

// Sets the fields common to every factory with all result flags at 0; target, params and progress
// are left to the caller.
Objective* Objective::allocate(int32_t mode, int32_t kind, int32_t op, bool bonus, int32_t tier, int32_t condition)
{
    Objective* o = tolv::allocObject<Objective>();
    if (!o)
        return nullptr;
    o->mode = mode;
    o->kind = kind;
    o->op = op;
    o->bonus = bonus ? 1 : 0;
    o->tier = tier;
    o->condition = condition;
    o->achieved = 0;
    o->pending = 0;
    o->done = 0;
    o->shown = 0;
    return o;
}

// Must run after target is set, since initialTarget is what reset restores.
void Objective::finishText(int32_t textId, int32_t value)
{
    initialTarget = target;
    shortText = getText(textId, value);
}

Objective* Objective::create(int32_t mode, int32_t kind, int32_t target, int32_t op, int32_t textId, bool bonus, int32_t tier,
                             int32_t condition)
{
    Objective* o = allocate(mode, kind, op, bonus, tier, condition);
    if (!o)
        return nullptr;
    o->target = target;
    o->params = IntArray::create(1);
    o->finishText(textId, target);
    return o;
}

// For kind 24, count packs two numbers: the upper 16 bits are the repeats needed and the lower 16
// the sequence length. For example, 0x00030002 gives repeatsNeeded 3, two copies of value, and a
// text showing 3.
Objective* Objective::createCounted(int32_t mode, int32_t kind, int32_t count, int32_t value, int32_t op, int32_t textId,
                                    bool bonus, int32_t tier, int32_t condition)
{
    Objective* o = allocate(mode, kind, op, bonus, tier, condition);
    if (!o)
        return nullptr;
    int32_t textValue = count;
    switch (kind) {
    case 8: case 9: case 10: case 11: case 12:
        o->params = filled(count, value);
        if (kind == 11)
            o->itemDone = BoolArray::create(count < 0 ? 0 : count);
        break;
    case 24:
        o->repeatsNeeded = static_cast<uint16_t>(tolv::jushr(count, 16));
        o->repeatsDone = 0;
        o->params = filled(count & 0xFFFF, value);
        textValue = o->repeatsNeeded;
        break;
    default:
        // Other kinds keep one parameter and use count as the target.
        o->params = filled(1, value);
        o->target = count;
        break;
    }
    o->finishText(textId, textValue);
    return o;
}

Objective* Objective::createWithItems(int32_t mode, int32_t kind, IntArray* items, int32_t op, int32_t textId, bool bonus,
                                      int32_t tier, int32_t condition)
{
    Objective* o = allocate(mode, kind, op, bonus, tier, condition);
    if (!o)
        return nullptr;
    o->params = copyOf(items);
    // One done flag per listed trick, all false.
    if (kind == 11)
        o->itemDone = BoolArray::create(paramCount(o->params));
    // The text shows how many items there are; target is not set by this factory.
    o->finishText(textId, paramCount(o->params));
    return o;
}

Objective* Objective::createWithItemsAndTarget(int32_t mode, int32_t kind, IntArray* items, int32_t target, int32_t op,
                                               int32_t textId, bool bonus, int32_t tier, int32_t condition)
{
    Objective* o = allocate(mode, kind, op, bonus, tier, condition);
    if (!o)
        return nullptr;
    o->params = copyOf(items);
    if (kind == 11)
        o->itemDone = BoolArray::create(paramCount(o->params));
    o->target = target;
    o->finishText(textId, paramCount(o->params));
    return o;
}

// Picks how value is shown: a time for kind 2, trick names from params for text 225, and for text
// 193 the number followed by text 193+value (value 2 appends text 195). The result is put at the
// template's '~'.
CharArray* Objective::getText(int32_t textId, int32_t value)
{
    String* valueText = nullptr;
    if (kind == 2) {
        valueText = NumberFormat::formatTime(value);
    } else if (textId == 225) {
        valueText = ObjectiveSetup::trickNameList(params);
    } else if (textId == 193) {
        String* number = NumberFormat::formatNumber(value);
        String* suffix = TextPack::getString(193 + value);
        valueText = number && suffix ? number->concat(suffix) : number;
    } else {
        valueText = NumberFormat::formatNumber(value);
    }
    CharArray* templateChars = ObjectiveSetup::charsOf(TextPack::getString(textId));
    CharArray* valueChars = ObjectiveSetup::charsOf(valueText);
    CharArray* result = ObjectiveSetup::insertAtTilde(templateChars, valueChars);
    if (kind == 10)
        result = ObjectiveSetup::insertAtTilde(result, valueChars);
    return result;
}

String* Objective::description() { return textOf(descriptionText); }
String* Objective::sectionTitle() { return textOf(title); }

// op 1 means at least, op 2 means below, and any other op means equal; e.g. op 1 with 5 and 5 is
// true. Taking 64-bit values lets callers scale a target by 1000 without overflow.
bool Objective::compare(int32_t op, int64_t a, int64_t b)
{
    if (op == 1)
        return a >= b;
    if (op == 2)
        return a < b;
    return a == b;
}

// A category matches a group of trick ids, and callers try a plain id match first. Categories 3
// and 5 share 84 to 86, and 6 and 7 swap 82 and 83 with the facing. Any other category matches
// nothing.
bool Objective::trickMatches(int32_t category, int32_t trickId, bool facingLeft)
{
    switch (category) {
    case 1:
        return trickId != 0 && trickId != 78;
    case 2:
        return trickId == 78;
    case 3:
        return trickId == 76 || trickId == 77 || trickId == 81 || (trickId >= 84 && trickId <= 88);
    case 4:
        return trickId == 79 || trickId == 80;
    case 5:
        return trickId >= 82 && trickId <= 86;
    case 6:
        return trickId == (facingLeft ? 82 : 83);
    case 7:
        return trickId == (facingLeft ? 83 : 82);
    default:
        return false;
    }
}

// Condition 1 wants the rider in the air without the landing camera ease, condition 2 with it; any
// other condition always holds.
bool Objective::conditionMet(cEntity* player)
{
    if (condition == 1)
        return ObjectivePlayerLink::airborne(player) && !ObjectivePlayerLink::cameraEaseOnLanding();
    if (condition == 2)
        return ObjectivePlayerLink::airborne(player) && ObjectivePlayerLink::cameraEaseOnLanding();
    return true;
}

// achieved and done are left as they are.
void Objective::reset()
{
    progress = 0;
    repeatsDone = 0;
    target = initialTarget;
    // A combination noted while the attempt before a restart ran is not this race's to judge.
    pending = 0;
    if (kind == 11) {
        for (int32_t i = 0; itemDone && i < itemDone->count(); ++i)
            itemDone->set(i, 0);
    }
}

// While a trick is in progress it only notes the combination, and only if the condition holds.
// Afterwards it keeps reporting true until the caller clears pending, so each caller must clear it
// or it judges the same combination every frame.
bool Objective::combinationEnded(cEntity* player)
{
    if (TrickScoring::trickInProgress) {
        if (conditionMet(player))
            pending = 1;
        return false;
    }
    return pending != 0;
}

// Walks the combination in order, matching each entry against params[progress]. Kinds 8 and 24
// need the items back to back, so a miss after a start drops to 0. Kind 9 skips misses, and kind
// 10 takes one match per combination. Example, kind 8 with [5,7]: combination 5,7 gives progress 2
// (complete), while 5,9,7 drops to 0 at 9.
void Objective::updateSequence(cEntity* player)
{
    int32_t length = paramCount(params);
    int32_t before = progress;
    bool facingLeft = ObjectivePlayerLink::facingLeft(player);
    for (int32_t i = 0; i < TrickScoring::kComboEntries && progress < length; ++i) {
        int32_t id = entryId(i);
        if (id == 0)
            break;
        int32_t wanted = paramAt(params, progress);
        if (id == wanted || trickMatches(wanted, id, facingLeft)) {
            progress += entryRepeats(i);
            if (kind == 10)
                break;
        } else if (progress > 0 && (kind == 8 || kind == 24)) {
            progress = 0;
        }
    }
    // A completed sequence is achieved at once: the end check does not judge these kinds.
    bool complete = progress >= length;
    // A sequence of kind 8 or 24 must finish within one combination.
    if ((kind == 8 || kind == 24) && progress < length)
        progress = 0;
    // For kind 10, a combination with no match loses the progress, so matches must come in
    // consecutive combinations.
    if (kind == 10 && progress == before)
        progress = 0;
    pending = 0;
    if (kind == 24) {
        // Each full sequence counts once and starts over; with repeatsNeeded 3, the third
        // completion sets achieved.
        if (complete) {
            progress = 0;
            repeatsDone += 1;
            achieved = repeatsDone >= repeatsNeeded ? 1 : 0;
        }
        return;
    }
    if (complete)
        achieved = 1;
}

// Once a combination has ended, one containing trick 78 (category 2) loses its pending note, so an
// update run after this finds nothing to count; otherwise pending is left for update.
void Objective::updateKind14(cEntity* player)
{
    if (kind != 14)
        return;
    if (TrickScoring::trickInProgress) {
        if (conditionMet(player))
            pending = 1;
        return;
    }
    if (!pending)
        return;
    for (int32_t i = 0; i < TrickScoring::kComboEntries; ++i) {
        int32_t id = entryId(i);
        if (id == 0)
            break;
        if (trickMatches(2, id)) {
            pending = 0;
            return;
        }
    }
}

// Kind 3: the points of each finished combination count the target down.
void Objective::updateTrickPoints(cEntity* player)
{
    // With a list of more than one parameter, each finished combination takes its points off the
    // target: 1000 after 600 and 450 is -50, which is achieved. With a single parameter, check
    // compares Career::score instead.
    if (paramCount(params) > 1 && combinationEnded(player)) {
        target -= TrickScoring::trickPoints;
        pending = 0;
    }
    if (paramCount(params) > 1)
        achieved = target < 1 ? 1 : 0;
}

// Kinds 6 and 14: the points of the wanted tricks (of any, for kind 14 with 0) in a finished
// combination, or the grab points of the race (parameter 2); kind 6 counts each combination alone.
void Objective::updateTrickCount(cEntity* player)
{
    // Parameter 2 is taken as the grab total, so it is never used as a trick category here.
    if (paramAt(params, 0) == 2) {
        achieved = compare(op, TrickScoring::grabPointsTotal, target) ? 1 : 0;
        return;
    }
    if (combinationEnded(player)) {
        int32_t wanted = paramAt(params, 0);
        for (int32_t i = 0; i < TrickScoring::kComboEntries; ++i) {
            int32_t id = entryId(i);
            if (id == 0)
                break;
            // Every matching entry adds its points, and pending is cleared only when something
            // matched. Example, kind 14 wanted 0 with entries of 100 and 50 points: progress 150,
            // which meets op 1 with target 150.
            if (id == wanted || trickMatches(wanted, id) || (kind == 14 && wanted == 0)) {
                pending = 0;
                progress += entryPoints(i);
            }
        }
        achieved = compare(op, progress, target) ? 1 : 0;
        // Kind 6 must reach the target within one combination; kind 14 keeps summing across
        // combinations.
        if (kind == 6)
            progress = 0;
    }
}

// Kind 11: every trick of the list done once, in any combinations.
void Objective::updateTrickSet(cEntity* player)
{
    if (TrickScoring::trickInProgress) {
        if (conditionMet(player))
            pending = 1;
    } else if (entryId(0) == 0) {
        pending = 0;
    } else if (pending) {
        for (int32_t i = 0; i < TrickScoring::kComboEntries; ++i) {
            int32_t id = entryId(i);
            if (id == 0)
                break;
            // Each entry ticks the first item it matches that is not yet done, so a trick listed
            // twice must be done twice.
            for (int32_t p = 0; p < paramCount(params); ++p) {
                if (itemDone && itemDone->get(p))
                    continue;
                int32_t wanted = paramAt(params, p);
                if (id == wanted || trickMatches(wanted, id)) {
                    if (itemDone)
                        itemDone->set(p, 1);
                    break;
                }
            }
        }
        pending = 0;
        // Without the flag array nothing can be achieved.
        bool all = itemDone != nullptr;
        for (int32_t p = 0; itemDone && p < itemDone->count(); ++p)
            all = all && itemDone->get(p) != 0;
        achieved = all ? 1 : 0;
    }
}

// Kind 12: the listed track models touched (all of them, or `target` touches).
void Objective::updateTouchedModels(cEntity* player)
{
    if (ObjectivePlayerLink::elementCheck(player) && conditionMet(player)) {
        int32_t touched = ObjectivePlayerLink::touchedModel(player);
        // Each call with the check active adds one for every list entry equal to the touched
        // model, so a model listed twice counts twice.
        for (int32_t p = 0; p < paramCount(params); ++p)
            if (paramAt(params, p) == touched)
                progress += 1;
    }
    // Target 0 needs as many touches as the list has entries, e.g. [4,9] after touching 4 and 9. A
    // negative target never achieves.
    if (target == 0)
        achieved = progress >= paramCount(params) ? 1 : 0;
    else if (target > 0)
        achieved = progress >= target ? 1 : 0;
}

// Kind 17: the points of a finished combination with the wanted trick, compared with the target.
void Objective::updateTrickScore(cEntity* player)
{
    if (combinationEnded(player) && entryId(0) != 0) {
        pending = 0;
        int32_t wanted = paramAt(params, 0);
        for (int32_t i = 0; i < TrickScoring::kComboEntries; ++i) {
            int32_t id = entryId(i);
            if (id == 0)
                break;
            if (id == wanted || trickMatches(wanted, id)) {
                // Judges the whole combination's points, at the first entry matching the wanted
                // trick.
                achieved = compare(op, TrickScoring::trickPoints, target) ? 1 : 0;
                break;
            }
        }
    }
}

bool Objective::update(cEntity* player)
{
    // Mode 0 is judged only by check. For kind 22, being airborne moves progress ten above the
    // target, which check then compares.
    if (mode == 0) {
        if (kind == 22 && ObjectivePlayerLink::airborne(player))
            progress = target + 10;
        return false;
    }
    // Achieved is final: later frames do no work and report true.
    if (achieved)
        return true;
    if (kind < 3 || kind > 28)
        return achieved != 0;
    switch (kind) {
    case 3:
        updateTrickPoints(player);
        break;
    case 6:
    case 14:
        updateTrickCount(player);
        break;
    case 7:
        if (TrickScoring::trickInProgress) {
            // Reads the last combination slot while the trick is still held, and compares the hold
            // time in milliseconds with a target in seconds (target 3 is 3000).
            int32_t last = entryId(TrickScoring::kComboEntries - 1);
            int32_t wanted = paramAt(params, 0);
            if (last == wanted || trickMatches(wanted, last))
                achieved = compare(op, TrickScoring::trickTime, static_cast<int64_t>(target) * 1000) ? 1 : 0;
        }
        break;
    case 8:
    case 9:
    case 10:
    case 24:
        if (combinationEnded(player))
            updateSequence(player);
        break;
    case 11:
        updateTrickSet(player);
        break;
    case 12:
        updateTouchedModels(player);
        break;
    case 13:
        achieved = compare(op, ObjectivePlayerLink::rampsEntered(), target) ? 1 : 0;
        break;
    case 15:
        if (combinationEnded(player))
            pending = 0;
        // Progress is in thousandths; truncating division compares whole seconds.
        achieved = compare(op, tolv::jdiv(progress, 1000), target) ? 1 : 0;
        break;
    case 16:
        if (ObjectivePlayerLink::airborne(player) && ObjectivePlayerLink::speed(player) > 0)
            progress += GameState::frameDelta;
        achieved = compare(op, tolv::jdiv(progress, 1000), target) ? 1 : 0;
        break;
    case 17:
        updateTrickScore(player);
        break;
    case 18: {
        int32_t branch = ObjectivePlayerLink::forkBranch(player);
        // Reaching the wanted branch is remembered; achieved comes once the rider is back on
        // branch 0.
        if (branch == target)
            progress = 1;
        achieved = progress == 1 && branch == 0 ? 1 : 0;
        break;
    }
    case 19:
        achieved = compare(op, ObjectivePlayerLink::directionChanges(player), target) ? 1 : 0;
        break;
    case 20:
        // The target is used as a counter of segments entered facing left, compared with half the
        // track's segments (20 of 40 with op 1); reset restores it.
        if (ObjectivePlayerLink::facingLeft(player) && ObjectivePlayerLink::cameraEnteredNewSegment()) {
            target += 1;
            achieved = compare(op, target, tolv::jdiv(TrackTables::trackSegmentCount, 2)) ? 1 : 0;
        }
        break;
    case 21:
        achieved = ObjectivePlayerLink::jumpedOver(player) ? 1 : 0;
        break;
    case 23: {
        bool met = conditionMet(player);
        bool fallen = ObjectivePlayerLink::fallen(player);
        // Arms when the condition holds, and succeeds if the rider falls while armed. A fall is
        // checked before a lapse, so both in one frame still succeed.
        if (!pending && met) {
            pending = 1;
        } else if (pending && fallen) {
            pending = 0;
            achieved = 1;
        } else if (pending && !met) {
            pending = 0;
        }
        break;
    }
    case 25:
        // Slots 5, 6 and 4 of the race statistics feed kinds 25, 27 and 28.
        achieved = compare(op, statAt(5), target) ? 1 : 0;
        break;
    case 27:
        achieved = compare(op, statAt(6), target) ? 1 : 0;
        break;
    case 28:
        achieved = compare(op, statAt(4), target) ? 1 : 0;
        break;
    default:
        break;
    }
    // done is what completionValue reports to the career.
    if (achieved)
        done = 1;
    return achieved != 0;
}

bool Objective::check(cEntity* player)
{
    (void)player;
    // Mode 1 keeps what update found. For other modes the end-of-race values decide, and kinds not
    // listed keep their achieved value.
    if (mode == 1)
        return achieved != 0;
    switch (kind) {
    case 1:
        achieved = compare(op, RaceProgressStatics::opponentsAhead, target) ? 1 : 0;
        break;
    case 2:
        achieved = compare(op, RaceTiming::raceTimeMs, target) ? 1 : 0;
        break;
    case 3:
        if (paramCount(params) > 1)
            achieved = target < 1 ? 1 : 0;
        else
            achieved = compare(op, Career::score, target) ? 1 : 0;
        break;
    case 4:
        achieved = ObjectivePlayerLink::fallCount() == 0 ? 1 : 0;
        break;
    case 6:
    case 7:
        // Compares zero, not the progress, with the target.
        achieved = compare(op, 0, target) ? 1 : 0;
        break;
    case 22:
        achieved = compare(op, progress, target) ? 1 : 0;
        break;
    case 26:
        achieved = compare(op, Career::raceScore, target) ? 1 : 0;
        break;
    default:
        break;
    }
    if (achieved)
        done = 1;
    return achieved != 0;
}
