/*
 * Builds an event's twelve objectives from the game tables into Career::objectives, checks them
 * during a race, announces newly achieved ones with a pop-up, and stores their results when the
 * race ends. setupEventObjectives must run first: it prepares the career's lists, then
 * createObjectives fills them and restores earlier results from the event's row of
 * Career::objectiveRecords. Each race frame, checkRaceObjectives sets Career::objectiveNewFlags
 * and announceAchievedObjective reads them. When announceAchievedObjective shows an objective, it
 * clears that objective's bit in Career::objectiveActive. At the end, updateObjectives writes
 * every achieved bit back into the saved row.
 */
#include "game/race/ObjectiveSetup.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/SaveRecord.h"
#include "game/base/TextPack.h"
#include "game/base/TableBuilders.h"
#include "game/data/LoadStatics.h"
#include "game/data/SceneSelection.h"
#include "game/race/Objective.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceView.h"
#include "game/race/cEntity.h"
#include "game/race/TrickScoring.h"
#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"

#include <algorithm>

namespace {

// The objective pop-up: where its sprite is placed, and its text, in palette 1 of font 1. The
// banner's fourth value is kept with the text and not drawn.
constexpr int32_t kPopupX = 200;
constexpr int32_t kPopupY = 90;
constexpr int32_t kPopupTextX = 320;
constexpr int32_t kPopupTextY = 162;
constexpr int32_t kPopupFont = 1;
constexpr int32_t kPopupExtra = 30;

// Returns the event's saved row only when it is a BoolArray. It returns null when the records are
// missing or the row is of another class, and callers take null to mean nothing was saved.
BoolArray* savedResultsOf(int32_t event)
{
    ObjectArray* records = Career::objectiveRecords;
    if (!records)
        return nullptr;
    Object* row = records->get(event);
    if (!row || row->classId != BoolArray::kClassId)
        return nullptr;
    return static_cast<BoolArray*>(row);
}

// A row text of -1 falls back to the descriptor's column 4. For example, a row text of -1 with
// descriptor[4] = 40 gives 40.
int32_t textIdOf(int32_t rowText, IntArray* descriptor) { return rowText == -1 ? descriptor->get(4) : rowText; }

// The objective is marked shown before it is stored. A null objective is still stored, so its slot
// holds null.
void store(int32_t i, Objective* o)
{
    ObjectArray* list = Career::objectives;
    if (o)
        o->shown = 1;
    if (list)
        list->set(i, o);
}

}

CharArray* ObjectiveSetup::charsOf(String* text) { return text ? text->toCharArray() : nullptr; }

CharArray* ObjectiveSetup::insertAtTilde(CharArray* templateChars, CharArray* value)
{
    // A null template counts as empty, so the no-tilde branch returns a zero-length copy.
    int32_t t = templateChars ? templateChars->count() : 0;
    int32_t v = value ? value->count() : 0;
    int32_t tilde = -1;
    for (int32_t i = 0; i < t && tilde < 0; ++i)
        if (templateChars->get(i) == u'~')
            tilde = i;
    if (tilde < 0) {
        CharArray* copy = CharArray::create(t);
        for (int32_t i = 0; copy && i < t; ++i)
            copy->set(i, templateChars->get(i));
        return copy;
    }
    // Only the first '~' is replaced, and it is dropped, hence the length t + v - 1. For example,
    // "A~B" (3) with "12" (2) gives the 4 characters "A12B".
    CharArray* out = CharArray::create(t + v - 1);
    if (!out)
        return nullptr;
    int32_t k = 0;
    for (int32_t i = 0; i < tilde; ++i)
        out->set(k++, templateChars->get(i));
    for (int32_t i = 0; i < v; ++i)
        out->set(k++, value->get(i));
    for (int32_t i = tilde + 1; i < t; ++i)
        out->set(k++, templateChars->get(i));
    return out;
}

String* ObjectiveSetup::trickNameList(IntArray* params)
{
    String* list = StaticClass::stringConstant(tolv::sc::kEmptyText);
    String* separator = StaticClass::stringConstant(tolv::sc::kObjectiveListSeparator);
    for (int32_t i = 0; params && list && i < params->count(); ++i) {
        // Each trick id is offset by 191 into the text pack. For example, params {2, 5} give texts
        // 193 and 196, with the separator placed only between names.
        String* name = TextPack::getString(params->get(i) + 191);
        if (i > 0 && separator)
            list = list->concat(separator);
        if (list && name)
            list = list->concat(name);
    }
    return list;
}

int32_t ObjectiveSetup::currentEventIndex() { return SceneSelection::selectedEvent(); }

void ObjectiveSetup::createObjectives(int32_t event)
{
    // The slot counter runs across both loops: tiered objectives take slots 0 to 5 and bonus
    // objectives take slots 6 to 11.
    int32_t slot = 0;
    for (int32_t j = 0; j < 2; ++j) {
        // An event has two goal rows, event*2 and event*2+1. Each row gives three tiers m, whose
        // value is column 3+m. For example, event 4 with j=1 reads row 9, and tier 2 takes column
        // 5.
        IntArray* r = game_tables::rowOf(GameTables::eventGoals, event * 2 + j);
        IntArray* d = r ? game_tables::rowOf(GameTables::objectiveKinds, r->get(0)) : nullptr;
        for (int32_t m = 0; m < 3; ++m, ++slot) {
            // A missing row or descriptor skips the objective, but slot still advances, so every
            // later objective keeps its fixed position.
            if (!tolv::nullCheck(r) || !tolv::nullCheck(d))
                continue;
            int32_t textId = textIdOf(r->get(6), d);
            int32_t value = r->get(3 + m);
            Objective* o;
            // If columns 1 and 2 are both -1, the objective is plain, with the tier value. If
            // column 1 is set, it takes that item group. Otherwise it is counted, with column 2 as
            // its count.
            if (r->get(1) == -1 && r->get(2) == -1)
                o = Objective::create(d->get(0), d->get(1), value, d->get(2), textId, false, m, d->get(3));
            else if (r->get(1) != -1)
                o = Objective::createWithItems(d->get(0), d->get(1), game_tables::rowOf(GameTables::objectiveGroups, r->get(1)), d->get(2),
                                               textId, false, m, d->get(3));
            else
                o = Objective::createCounted(d->get(0), d->get(1), value, r->get(2), d->get(2), textId, false, m, d->get(3));
            if (o) {
                // Only tiered objectives get a title (text+1) and a description (text+2 filled
                // with the tier's value).
                o->title = charsOf(TextPack::getString(textId + 1));
                o->descriptionText = o->getText(textId + 2, value);
            }
            store(slot, o);
        }
    }
    for (int32_t k = 0; k < 6; ++k, ++slot) {
        // Bonus rows sit at event*6+k. Column 3 is the value, column 4 is passed in the tier's
        // place, and column 5 is the text.
        IntArray* r = game_tables::rowOf(GameTables::eventObjectives, event * 6 + k);
        IntArray* d = r ? game_tables::rowOf(GameTables::objectiveKinds, r->get(0)) : nullptr;
        if (!tolv::nullCheck(r) || !tolv::nullCheck(d))
            continue;
        int32_t textId = textIdOf(r->get(5), d);
        int32_t r1 = r->get(1);
        int32_t r2 = r->get(2);
        Objective* o;
        if (r1 == -1 && r2 == -1)
            o = Objective::create(d->get(0), d->get(1), r->get(3), d->get(2), textId, true, r->get(4), d->get(3));
        else if (r1 != -1 && r1 >= 0 && r2 >= 0)
            o = Objective::createWithItemsAndTarget(d->get(0), d->get(1), game_tables::rowOf(GameTables::objectiveGroups, r1), r2, d->get(2),
                                                    textId, true, r->get(4), d->get(3));
        else if (r1 != -1)
            o = Objective::createWithItems(d->get(0), d->get(1), game_tables::rowOf(GameTables::objectiveGroups, r1), d->get(2), textId, true,
                                           r->get(4), d->get(3));
        else
            o = Objective::createCounted(d->get(0), d->get(1), r->get(3), r2, d->get(2), textId, true, r->get(4), d->get(3));
        store(slot, o);
    }
    // Objectives achieved in earlier races of this event stay achieved.
    BoolArray* saved = savedResultsOf(event);
    ObjectArray* list = Career::objectives;
    // Each objective's achieved state is taken from saved bit i. With no saved row, every
    // objective starts not achieved.
    for (int32_t i = 0; list && i < list->count(); ++i) {
        Object* o = list->get(i);
        if (o && o->classId == Objective::kClassId)
            static_cast<Objective*>(o)->achieved = saved && saved->get(i) ? 1 : 0;
    }
}

void ObjectiveSetup::checkRaceObjectives()
{
    ObjectArray* list = Career::objectives;
    BoolArray* flags = Career::objectiveNewFlags;
    cEntity* player = RaceStatics::player;
    // Achieved objectives are skipped, so their flag keeps whatever value it already had.
    for (int32_t i = 0; list && i < Objective::kCount && i < list->count(); ++i) {
        Object* object = list->get(i);
        if (!object || object->classId != Objective::kClassId)
            continue;
        Objective* o = static_cast<Objective*>(object);
        if (o->achieved)
            continue;
        o->updateKind14(player);
        bool now = o->update(player);
        if (flags && i < flags->count())
            flags->set(i, now ? 1 : 0);
    }
}

void ObjectiveSetup::announceAchievedObjective()
{
    ASpriteInstance* popup = LoadStatics::anim25;
    ObjectArray* list = Career::objectives;
    BoolArray* flags = Career::objectiveNewFlags;
    BoolArray* active = Career::objectiveActive;
    // If any of the four arrays is missing, nothing can be announced.
    if (!popup || !list || !flags || !active)
        return;
    // A banner still playing keeps the screen; the objective waits for a later frame. A banner
    // whose sprite was dropped with the race's sprites shows nothing and holds nothing up.
    ASpriteInstance* banner = RaceView::hudBanner;
    if (banner && banner->sprite && !banner->finished)
        return;
    // The bound is the smallest of the four sizes, so no array is read past its end.
    const int32_t count = std::min({ Objective::kCount, list->count(), flags->count(), active->count() });
    for (int32_t i = 0; i < count; ++i) {
        Object* object = list->get(i);
        if (!object || object->classId != Objective::kClassId)
            continue;
        Objective* o = static_cast<Objective*>(object);
        // An objective is announced only if it is shown, flagged in this race and still active.
        // Clearing active stops it being shown twice, and the return limits announcements to one
        // per frame.
        if (!o->shown || !flags->get(i) || !active->get(i))
            continue;
        popup->x = kPopupX;
        popup->y = kPopupY;
        // Resetting the time and setting animation 0 restarts the pop-up from its first frame.
        popup->time = 0;
        popup->setAnim(0);
        active->set(i, 0);
        // Only the six tiered objectives have a description; the others show their short text.
        CharArray* text = o->descriptionText ? o->descriptionText : o->shortText;
        RaceView::setHudBannerText(text, kPopupTextX, kPopupTextY, kPopupFont, popup, kPopupExtra);
        return;
    }
}

void ObjectiveSetup::updateObjectives()
{
    ObjectArray* list = Career::objectives;
    if (!list)
        return;
    // The breakdown is computed before the checks and before Career::score is copied into the race
    // record.
    Career::computeScoreBreakdown();
    cEntity* player = RaceStatics::player;
    // The saved row is that of the currently selected event, not the event index passed to
    // setupEventObjectives.
    BoolArray* saved = savedResultsOf(currentEventIndex());
    BoolArray* flags = Career::objectiveNewFlags;
    for (int32_t i = 0; i < Objective::kCount && i < list->count(); ++i) {
        Object* object = list->get(i);
        if (!object || object->classId != Objective::kClassId)
            continue;
        Objective* o = static_cast<Objective*>(object);
        // The end check uses check rather than update. Objectives already achieved skip it but are
        // still saved below.
        if (!o->achieved) {
            bool now = o->check(player);
            if (flags)
                flags->set(i, now ? 1 : 0);
        }
        // Every objective's achieved bit is written, so the next createObjectives for this event
        // restores it.
        if (saved)
            saved->set(i, o->achieved);
    }
    if (IntArray* record = TrickScoring::raceEventRecord) {
        record->set(0, Career::score);
        record->set(4, RaceStatics::rampsEntered);
        // Column 7 stores the place: for example, two opponents ahead stores 3.
        record->set(7, RaceProgressStatics::opponentsAhead + 1);
    }
}

bool ObjectiveSetup::setupEventObjectives(int32_t event)
{
    // The build fails unless the event's objective count equals the size of the career's list.
    static_assert(Objective::kCount == Career::kObjectivesPerEvent, "an event's objectives fill the career's list");
    // The career's lists are prepared before createObjectives stores into them. The save-load
    // result is what this method returns.
    Career::prepareEventObjectives(Objective::kClassId);
    createObjectives(event);
    return SaveRecord::saveLoad(false, true);
}
