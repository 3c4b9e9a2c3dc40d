/*
 * Builds the career's tables at start-up and keeps the career state between races: event unlocking
 * by the completed-objective count, rider choice items unlocked per event, the five-place high
 * score table of every event, and the values of the results pages. All state lives in Career's
 * statics. initCareerTables must run before the other functions, since most of them read the
 * tables through null checks and otherwise return 0, -1 or false, or do nothing. recordEventResult
 * adds the new objectives' completion values to completedObjectives, and unlockEvents opens every
 * locked event whose threshold that count has reached; both save through SaveRecord::saveLoad. The
 * score path is startRaceScores, then countJump for each landed jump, then computeScoreBreakdown,
 * which sets the raceScore that placeRaceScore ranks.
 */
#include "game/base/Career.h"

#include "game/base/CareerObjective.h"
#include "game/base/CareerTables.h"
#include "game/base/SaveRecord.h"
#include "game/base/TableBuilders.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"

#include <algorithm>
#include <cstring>

using namespace game_tables;

namespace {

// Objective i of the event being played, seen through the CareerObjective interface; null when
// there is no list or slot i is empty, and callers count null as not achieved.
CareerObjective* objectiveAt(int32_t i)
{
    ObjectArray* list = Career::objectives;
    if (!tolv::nullCheck(list))
        return nullptr;
    Object* object = list->get(i);
    if (!tolv::nullCheck(object))
        return nullptr;
    return tolv::asInterface<CareerObjective>(object);
}

// True only when the per-race flags exist and flag i is set; a missing flag array reads as false.
bool newFlag(int32_t i)
{
    BoolArray* flags = Career::objectiveNewFlags;
    if (!tolv::nullCheck(flags))
        return false;
    return flags->get(i) != 0;
}

// Slot 0 gives 'A' and slot 5 gives 'F', so each default name is three copies of one letter.
int8_t nameLetter(int32_t slot)
{
    return static_cast<int8_t>('A' + slot);
}

// byte[24][6][3]: six names of three equal letters, A to F, per event.
ObjectArray* defaultNames()
{
    ObjectArray* events = ObjectArray::create(Career::kEventCount);
    if (!events)
        return nullptr;
    for (int32_t e = 0; e < Career::kEventCount; ++e) {
        ObjectArray* names = ObjectArray::create(Career::kNameSlots);
        // If any allocation fails, null is returned and the partly built table is dropped, so
        // resetHighScores then skips every event.
        if (!names)
            return nullptr;
        events->set(e, names);
        for (int32_t s = 0; s < Career::kNameSlots; ++s) {
            ByteArray* name = ByteArray::create(Career::kNameLength);
            if (!name)
                return nullptr;
            for (int32_t k = 0; k < Career::kNameLength; ++k)
                name->set(k, nameLetter(s));
            names->set(s, name);
        }
    }
    return events;
}

// Replaces column 1, the value column, of one row and leaves a missing row alone. For example,
// scoreRows row 1 {130, 12750, 10, 1} has its 12750 replaced by ratioBonus.
void setRowValue(ObjectArray* rowsTable, int32_t row, int32_t value)
{
    IntArray* r = rowOf(rowsTable, row);
    if (tolv::nullCheck(r))
        r->set(1, value);
}

}

// The events table below indexes kEventKinds by e / 6 and e % 6, so both sides must count the same
// events.
static_assert(career_tables::kEvents == Career::kEventCount, "the career tables describe every event");

void Career::initCareerTables()
{
    menuValues = IntArray::create(16);
    pageTexts = ObjectArray::create(6);
    pageRows = zeroRows(6, 2);
    // The four breakdown rows, in the order computeScoreBreakdown fills them: trick score, ratio
    // bonus, average air time and extra score.
    scoreRows = rows({ { 129, 32860, 0, 0 }, { 130, 12750, 10, 1 }, { 131, 4320, 1000, 2 }, { 132, 8750, 0, 0 } });
    ObjectArray* sections = ObjectArray::create(4);
    // The statistics pages: {title, icon}, then {label, value, unit, divisor} rows. The labels'
    // texts say in which measure each value is shown.
    if (sections) {
        sections->set(0, rows({ { 155, 4 }, { 155, 12820, 0, 0 }, { 155, 5690, 0, 0 }, { 155, 7340, 0, 0 }, { 155, 1760, 0, 0 } }));
        sections->set(1, rows({ { 139, 5 }, { 140, 25, -1, 0 }, { 141, 12820, 0, 0 }, { 142, 5960, 0, 0 }, { 143, 12300, 1, 10 }, { 144, 2160, 3, 0 } }));
        sections->set(2, rows({ { 145, 6 }, { 146, 25, -1, 0 }, { 147, 12820, -1, 0 }, { 148, 5960, 0, 0 }, { 149, 12300, 0, 100 }, { 150, 2160, 1, 0 } }));
        sections->set(3, rows({ { 151, 7 }, { 152, 25, -1, 0 }, { 153, 12820, 0, 0 }, { 154, 5960, -1, 0 } }));
    }
    statsTable = sections;
    ObjectArray* scores = ObjectArray::create(kEventCount);
    // Every event starts with the same descending table. Because findHighScoreRank accepts equal
    // scores, a first race of 1000 points already takes slot 4.
    for (int32_t e = 0; scores && e < kEventCount; ++e)
        scores->set(e, ints({ 5000, 4000, 3000, 2000, 1000 }));
    defaultHighScores = scores;
    defaultHighScoreNames = defaultNames();
    // Indexed by event: event e opens once completedObjectives reaches this value. For example,
    // event 4 needs 12 completed objectives, and event 23 needs 80.
    unlockThresholds = ints({ 0, 19, 42, 96, 12, 3, 10, 30, 72, 132, 48, 64, 7, 36, 88, 122, 24, 15, 0, 56, 112, 142, 104, 80 });
    ByteArray* states = ByteArray::create(kEventCount);
    // Only events 0 and 18 start open, and both have threshold 0. Every other event stays locked
    // until unlockEvents reaches its threshold.
    for (int32_t e = 0; states && e < kEventCount; ++e)
        states->set(e, e == 0 || e == 18 ? kEventOpen : kEventLocked);
    eventStates = states;
    // {track, index, 0, kind}: the kinds of the six events of each track (CareerTables.h).
    ObjectArray* list = ObjectArray::create(kEventCount);
    for (int32_t e = 0; list && e < kEventCount; ++e)
        list->set(e, ints({ e / 6, e % 6, 0, career_tables::kEventKinds[e / 6][e % 6] }));
    events = list;
    // One row per category, holding six {state, unlock event} pairs. The first pair of each row is
    // available and free (-1); each other pair is locked until the event in its odd column, so
    // event 3 unlocks an item in categories 0, 1 and 2.
    choiceItems = rows({ { 1, -1, 0, 4, 0, 10, 0, 16, 0, 22, 0, 3 },
                         { 1, -1, 0, 5, 0, 11, 0, 17, 0, 23, 0, 3 },
                         { 1, -1, 0, 3, 0, 9, 0, 15, 0, 21, 0, 6 },
                         { 1, -1, 0, 0, 0, 6, 0, 12, 0, 18, 0, 9 },
                         { 1, -1, 0, 1, 0, 7, 0, 13, 0, 19, 0, 15 },
                         { 1, -1, 0, 2, 0, 8, 0, 14, 0, 20, 0, 21 } });
    newItemFlags = BoolArray::create(kChoiceCategories);
    riderChoices = IntArray::create(kRiderChoiceCount);
    raceStats = IntArray::create(kRaceStatCount);
}

void Career::dropEventObjectives()
{
    objectives = nullptr;
}

void Career::makeObjectiveFlags()
{
    // When the array cannot be made, the function returns while an exception is pending, and both
    // objectiveActive and objectiveRecords keep their old values.
    BoolArray* active = BoolArray::create(kObjectivesPerEvent);
    if (tolv::exceptionPending())
        return;
    for (int32_t i = 0; active && i < kObjectivesPerEvent; ++i)
        active->set(i, 1);
    objectiveActive = active;
    if (!static_cast<ObjectArray*>(objectiveRecords)) {
        ObjectArray* list = events;
        // A boolean[][] with one row per entry of the events table (0 rows when that table is
        // missing) and kObjectivesPerEvent columns.
        ObjectArray* records = tolv::newMultiArray("[[Z", { list ? list->count() : 0, kObjectivesPerEvent });
        if (tolv::exceptionPending())
            return;
        objectiveRecords = records;
    }
}

int32_t Career::countUnlocksBetween(int32_t oldCount, int32_t newCount)
{
    // Counts the thresholds crossed by a rise of the count. From 10 to 20 the thresholds 19, 12
    // and 15 lie in (10, 20], so the result is 3; threshold 10 is not counted.
    IntArray* thresholds = unlockThresholds;
    if (!tolv::nullCheck(thresholds))
        return 0;
    int32_t count = 0;
    for (int32_t e = 0; e < thresholds->count(); ++e) {
        int32_t t = thresholds->get(e);
        if (oldCount < t && t <= newCount)
            ++count;
    }
    return count;
}

int32_t Career::countNewObjectives(int32_t from, int32_t to)
{
    // Only the flags that exist can be set; the bounds are clipped to them, so no range loops
    // past the end of int.
    BoolArray* flags = objectiveNewFlags;
    if (!tolv::nullCheck(flags))
        return 0;
    // The range from -3 to 20 over 12 flags becomes 0..11.
    int32_t first = std::max(from, 0);
    int32_t last = std::min(to, flags->count() - 1);
    int32_t count = 0;
    for (int32_t i = first; i <= last; ++i)
        count += flags->get(i) != 0 ? 1 : 0;
    return count;
}

int32_t Career::countAchievedInSet(int32_t first)
{
    int32_t count = 0;
    // A set is three consecutive objectives; prepareObjectivePage counts the sets that start at 0
    // and at 3.
    for (int32_t i = first; i < first + 3; ++i) {
        CareerObjective* objective = objectiveAt(i);
        count += objective && objective->isAchieved() ? 1 : 0;
    }
    return count;
}

bool Career::isObjectiveNewThisRace(int32_t i)
{
    CareerObjective* objective = objectiveAt(i);
    return objective && objective->isAchieved() && newFlag(i);
}

bool Career::isObjectiveAchievedBefore(int32_t i)
{
    CareerObjective* objective = objectiveAt(i);
    return objective && objective->isAchieved() && !newFlag(i);
}

int32_t Career::findHighScoreRank(int32_t event, int32_t value)
{
    IntArray* row = rowOf(highScores, event);
    if (!tolv::nullCheck(row))
        return -1;
    // Scores are kept in descending order. With {5000, 4000, 3000, 2000, 1000}, a value of 3000
    // returns 2 and ranks above the old 3000; a value of 999 returns -1.
    for (int32_t s = 0; s < kHighScoreSlots; ++s) {
        if (row->get(s) <= value)
            return s;
    }
    return -1;
}

bool Career::isCareerCompletedNow()
{
    ObjectArray* list = objectives;
    if (!list || !careerMode)
        return false;
    bool awarded = false;
    // Stops at the first objective with a positive completion value or a set new flag. The result
    // is true only if such an objective exists and the count has reached 288.
    for (int32_t j = 0; j < list->count() && !awarded; ++j) {
        CareerObjective* objective = tolv::asInterface<CareerObjective>(list->get(j));
        awarded = (objective && objective->completionValue() > 0) || newFlag(j);
    }
    return awarded && completedObjectives >= kMaxCompleted;
}

void Career::unlockEvents()
{
    // Keeps the last event opened before this call, then records the highest-index event opened by
    // this call.
    previousUnlockedEvent = lastUnlockedEvent;
    IntArray* thresholds = unlockThresholds;
    ByteArray* states = eventStates;
    if (tolv::nullCheck(thresholds) && tolv::nullCheck(states)) {
        for (int32_t e = 0; e < thresholds->count(); ++e) {
            // Only locked events change state; open and newly opened events keep theirs.
            if (thresholds->get(e) <= completedObjectives && states->get(e) == kEventLocked) {
                states->set(e, kEventNew);
                lastUnlockedEvent = e;
            }
        }
    }
    // Saves even when no event was opened.
    SaveRecord::saveLoad(true, true);
}

void Career::recordEventResult()
{
    ObjectArray* list = objectives;
    if (!careerMode || !list)
        return;
    // The cap is applied first, so previousCompleted and the tally start never exceed 288.
    if (completedObjectives > kMaxCompleted)
        completedObjectives = kMaxCompleted;
    previousCompleted = completedObjectives;
    resultsPanelStep = 0;
    resultsPanelTimer = 0;
    // The badge counts up from the count the player had before the race.
    tallyBase = completedObjectives;
    tallyTotal = completedObjectives;
    for (int32_t j = 0; j < list->count(); ++j) {
        CareerObjective* objective = tolv::asInterface<CareerObjective>(list->get(j));
        if (!objective || !newFlag(j))
            continue;
        int32_t value = objective->completionValue();
        if (value < 1)
            continue;
        // Each objective that is new this race adds its completion value. The sum is taken in 64
        // bits and capped, so 286 plus three new objectives gives 288.
        completedObjectives = std::min<int64_t>(int64_t(completedObjectives) + value, kMaxCompleted);
    }
    SaveRecord::saveLoad(true, true);
    resultsTextPage = 0;
}

void Career::unlockItems(int32_t event, bool save)
{
    // Every category's flag is cleared first, so the count and the flags describe only what this
    // event unlocked.
    newItemCategories = 0;
    ObjectArray* items = choiceItems;
    BoolArray* flags = newItemFlags;
    if (tolv::nullCheck(items) && tolv::nullCheck(flags)) {
        for (int32_t c = 0; c < items->count(); ++c) {
            flags->set(c, 0);
            IntArray* row = rowOf(items, c);
            if (!tolv::nullCheck(row))
                continue;
            // The condition 2k + 1 < count keeps each pair inside the row, so a row of 12 columns
            // yields k = 0..5.
            for (int32_t k = 0; 2 * k + 1 < row->count(); ++k) {
                if (row->get(2 * k + 1) == event && row->get(2 * k) == kChoiceLocked) {
                    row->set(2 * k, kChoiceNew);
                    flags->set(c, 1);
                }
            }
            if (flags->get(c))
                newItemCategories = newItemCategories + 1;
        }
    }
    if (save)
        SaveRecord::saveLoad(true, true);
}

ObjectArray* Career::objectiveRecordsOrNew()
{
    // If the outer array cannot be made, objectiveRecords stays null and null is returned.
    if (!objectiveRecords) {
        ObjectArray* records = ObjectArray::create(kEventCount);
        if (records) {
            for (int32_t e = 0; e < kEventCount; ++e)
                records->set(e, BoolArray::create(kObjectivesPerEvent));
        }
        objectiveRecords = records;
    }
    return objectiveRecords;
}

void Career::resetHighScores()
{
    lastName = ByteArray::fillVarargs({ '?', '?', '?' });
    ObjectArray* scores = ObjectArray::create(kEventCount);
    ObjectArray* names = ObjectArray::create(kEventCount);
    // If either table cannot be made, the old tables are kept.
    if (!scores || !names)
        return;
    highScores = scores;
    highScoreNames = names;
    ObjectArray* defaultScores = defaultHighScores;
    ObjectArray* defaultNamesTable = defaultHighScoreNames;
    for (int32_t e = 0; e < kEventCount; ++e) {
        IntArray* from = rowOf(defaultScores, e);
        auto* fromNames = defaultNamesTable ? static_cast<ObjectArray*>(defaultNamesTable->get(e)) : nullptr;
        if (!tolv::nullCheck(from) || !tolv::nullCheck(fromNames))
            continue;
        // Each row is sized like its default: five scores and six names. A missing default name
        // gets kNameLength bytes.
        IntArray* row = IntArray::create(from->count());
        ObjectArray* nameRow = ObjectArray::create(fromNames->count());
        if (!row || !nameRow)
            return;
        scores->set(e, row);
        names->set(e, nameRow);
        for (int32_t s = 0; s < fromNames->count(); ++s) {
            auto* source = static_cast<ByteArray*>(fromNames->get(s));
            ByteArray* name = ByteArray::create(source ? source->count() : kNameLength);
            if (!name)
                return;
            nameRow->set(s, name);
        }
        // The five default scores and the first five default names, copied.
        for (int32_t s = 0; s < kHighScoreSlots; ++s) {
            row->set(s, from->get(s));
            auto* source = static_cast<ByteArray*>(fromNames->get(s));
            auto* name = static_cast<ByteArray*>(nameRow->get(s));
            for (int32_t k = 0; source && name && k < name->count(); ++k)
                name->set(k, source->get(k));
        }
    }
}

// The badge counts up to the completed count the race left, never past it: at the career's end the
// count stops at its cap although more objectives are new.
void Career::tallyNewObjectivesTo(int32_t last)
{
    // For example, with tallyBase 100, completedObjectives 103 and five new flags in 0..last, the
    // result is min(105, 103) = 103.
    tallyTotal = std::min(tallyBase + countNewObjectives(0, last), std::max<int32_t>(tallyBase, completedObjectives));
}

void Career::addToTally()
{
    if (tallyTotal < completedObjectives)
        tallyTotal += 1;
}

void Career::closeResultsPanel()
{
    resultsPanelStep = 5;
    resultsPanelTimer = 0;
}

bool Career::placeRaceScore(int32_t event)
{
    // The rank is looked up again inside insertHighScore with the same raceScore, so both lookups
    // agree.
    highScoreRank = findHighScoreRank(event, raceScore);
    const bool placed = highScoreRank != -1;
    if (placed)
        insertHighScore(event, raceScore, lastName);
    pageAnimCounter = 0;
    highScoreStep = 0;
    return placed;
}

void Career::insertHighScore(int32_t event, int32_t value, ByteArray* name)
{
    int32_t rank = findHighScoreRank(event, value);
    IntArray* row = rowOf(highScores, event);
    auto* names = highScoreNames ? static_cast<ObjectArray*>(highScoreNames->get(event)) : nullptr;
    if (rank < 0 || !tolv::nullCheck(row) || !tolv::nullCheck(names) || !tolv::nullCheck(name))
        return;
    // Moves entries down one slot, from slot 3 to slot 4 and so on back to rank, which drops the
    // old fifth entry. Names are copied byte by byte into the existing arrays. For rank 2, slot 3
    // moves to 4 and slot 2 moves to 3, then slot 2 receives the new entry.
    for (int32_t s = kHighScoreSlots - 2; s >= rank; --s) {
        row->set(s + 1, row->get(s));
        auto* from = static_cast<ByteArray*>(names->get(s));
        auto* to = static_cast<ByteArray*>(names->get(s + 1));
        for (int32_t k = 0; from && to && k < kNameLength; ++k)
            to->set(k, from->get(k));
    }
    row->set(rank, value);
    // The ranked slot gets its own copy of the name, so the table does not share the caller's
    // array.
    ByteArray* copy = ByteArray::create(kNameLength);
    for (int32_t k = 0; copy && k < kNameLength; ++k)
        copy->set(k, name->get(k));
    names->set(rank, copy);
}

void Career::countJump(int32_t length, int64_t airTime)
{
    // The length sum is an int, while air time is summed as a 64-bit value.
    totalJumpLength += length;
    totalAirTime += airTime;
    jumpCount += 1;
}

void Career::computeScoreBreakdown()
{
    int32_t count = jumpCount;
    // (sum / count) x 18 wraps as Java's int product does.
    ratioBonus = count > 0 ? tolv::jdiv(static_cast<int32_t>(static_cast<uint32_t>(tolv::jdiv(totalJumpLength, count)) * 18u), 256) : 0;
    // For example, a total of 2560 over 4 jumps gives a ratio bonus of 640 x 18 / 256 = 45. The
    // average air time is truncated to an int for the row.
    averageTime = count > 0 ? tolv::jldiv(totalAirTime, count) : 0;
    int32_t average = tolv::l2i(averageTime);
    setRowValue(scoreRows, 0, score);
    setRowValue(scoreRows, 1, ratioBonus);
    setRowValue(scoreRows, 2, average);
    setRowValue(scoreRows, 3, extraScore);
    // The four values are summed as unsigned numbers, so an overflow wraps the way Java int
    // addition does instead of being undefined.
    const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(score) + static_cast<uint32_t>(ratioBonus)
                                             + static_cast<uint32_t>(average) + static_cast<uint32_t>(extraScore));
    // The landing row loses 1,000 for every fall, so a race with more falls than points scores
    // below zero.
    raceScore = sum;
}

void Career::fillRaceStatsTable()
{
    struct Fill {
        int32_t section;
        std::initializer_list<int32_t> stats;
    };
    // Maps rows 1 onward of each section to indexes of raceStats. Section 0 rows 1..4 take stats
    // 13, 2, 7 and 8, so stats 2, 7 and 8 appear on two pages.
    const Fill fills[] = { { 0, { 13, 2, 7, 8 } }, { 1, { 0, 1, 2, 3, 4 } }, { 2, { 5, 6, 7, 8, 9 } }, { 3, { 10, 11, 12 } } };
    IntArray* stats = raceStats;
    ObjectArray* sections = statsTable;
    if (!tolv::nullCheck(stats) || !tolv::nullCheck(sections))
        return;
    for (const Fill& fill : fills) {
        auto* section = static_cast<ObjectArray*>(sections->get(fill.section));
        int32_t row = 1;
        for (int32_t k : fill.stats)
            setRowValue(section, row++, stats->get(k));
    }
}

void Career::resetMenuValues()
{
    IntArray* values = menuValues;
    // A value of -1 marks a row as unset, which lets setMenuValue store the next value written to
    // that row.
    for (int32_t i = 0; values && i < values->count(); ++i)
        values->set(i, -1);
}

void Career::setMenuValue(int32_t index, int32_t value)
{
    IntArray* values = menuValues;
    if (tolv::nullCheck(values) && values->get(index) == -1)
        values->set(index, value);
}

void Career::openObjectivePages(int32_t first)
{
    pageAnimCounter = 0;
    pageFirstObjective = first;
}

void Career::prepareObjectivePage(int32_t first)
{
    pageFirstObjective = first;
    ObjectArray* texts = pageTexts;
    ObjectArray* rowsTable = pageRows;
    if (!tolv::nullCheck(texts) || !tolv::nullCheck(rowsTable))
        return;
    auto setRow = [rowsTable](int32_t row, int32_t value, int32_t kind) {
        IntArray* r = rowOf(rowsTable, row);
        if (!tolv::nullCheck(r))
            return;
        r->set(0, value);
        r->set(1, kind);
    };
    // Texts 0 and 1 take the section titles of objectives 0 and 3, with the achieved counts of
    // sets 0..2 and 3..5 (kind 3). Rows 3..5 show the three objectives from `first` with kind 1
    // and status -1 (new this race), 1 (achieved earlier) or 0 (not achieved). Row 2 is left as it
    // was.
    CareerObjective* title0 = objectiveAt(0);
    texts->set(0, title0 ? title0->sectionTitle() : nullptr);
    setRow(0, countAchievedInSet(0), 3);
    CareerObjective* title3 = objectiveAt(3);
    texts->set(1, title3 ? title3->sectionTitle() : nullptr);
    setRow(1, countAchievedInSet(3), 3);
    for (int32_t k = 0; k < 3; ++k) {
        CareerObjective* objective = objectiveAt(first + k);
        texts->set(3 + k, objective ? objective->description() : nullptr);
        int32_t status = isObjectiveNewThisRace(first + k) ? -1 : (isObjectiveAchievedBefore(first + k) ? 1 : 0);
        setRow(3 + k, status, 1);
    }
    // The animation and the stamps restart, and the stamp start frames are cleared so this page
    // sets them afresh.
    restartPageAndStamps();
    resetMenuValues();
}

void Career::prepareEventObjectives(int32_t objectiveClassId)
{
    // The list is made only when missing, so its objectives remain until dropEventObjectives or
    // dropObjectives clears it. The new flags are made fresh on every call.
    if (!objectives)
        objectives = ObjectArray::create(objectiveClassId, kObjectivesPerEvent);
    objectiveNewFlags = BoolArray::create(kObjectivesPerEvent);
}

void Career::startRaceScores()
{
    // The breakdown sums start from zero, which computeScoreBreakdown relies on to give 0 for a
    // race without jumps.
    jumpCount = 0;
    totalJumpLength = 0;
    totalAirTime = 0;
    score = 0;
    extraScore = 0;
}
