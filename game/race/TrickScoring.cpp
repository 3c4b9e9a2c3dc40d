/*
 * Turns the player's key presses and tricks into combination points and race statistics.
 * recordComboKey fills a ten-slot key buffer that matchCombo searches and zeroes on a hit; the
 * buffer is also emptied by its timeout, by overflow and while recording is off. awardTrick opens
 * a combination on its first trick and adds an entry or a repeat for each later one. updateTricks
 * closes the combination: it adds the score, counts the statistics and shows a popup. The state is
 * shared through the TrickScoring statics and the GameTables arrays, and startRace puts all of it
 * back to its start for a new race.
 */
#include "game/race/TrickScoring.h"

#include "game/base/Career.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/Util.h"
#include "game/base/TextPack.h"
#include "game/base/TableBuilders.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "game/sprites/NumberFormat.h"
#include "game/race/RaceView.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"
#include "runtime/String.h"

namespace {


// A missing table reads as 0, so lookups made before the tables exist give no points and no uses.
int32_t intAt(IntArray* a, int32_t i) { return a ? a->get(i) : 0; }

// Does nothing when the array is missing.
void addAt(IntArray* a, int32_t i, int32_t v)
{
    if (a)
        a->set(i, a->get(i) + v);
}

void zero(IntArray* a)
{
    for (int32_t i = 0; a && i < a->count(); ++i)
        a->set(i, 0);
}

// The trick ids whose base points become specialPoints and are added to raceStats[2]; the grab
// trick 78 is handled on its own.
bool isSpecial(int32_t id) { return id == 76 || id == 77 || id == 81 || id == 87 || id == 88; }

// Each repeat of a style trick is half a turn: a spin's line shows its turn in degrees, and the
// style statistic counts the same degrees.
constexpr int32_t kDegreesPerRepeat = 180;

String* emptyText() { return StaticClass::stringConstant(tolv::sc::kEmptyText); }

// The entry's {id, repeat count} pair of the combination.
IntArray* comboEntry(int32_t i) { return game_tables::rowOf(GameTables::comboTricks, i); }

// The player continues a chain: a trick is pending and its phase is -1 or 2, or the chosen
// animation is one of the air animations 10, 11, 12.
bool playerTrickChained()
{
    cEntity* p = RaceStatics::player;
    if (!p || !p->trickPending)
        return false;
    return p->trickPhase == -1 || p->trickPhase == 2 || p->chosenAnim == 10 || p->chosenAnim == 11 || p->chosenAnim == 12;
}

void setLine(int32_t i, String* line)
{
    ObjectArray* names = TrickScoring::trickNames;
    if (names)
        names->set(i, line);
}

}

void TrickScoring::initTrickScoring()
{
    // trickAnimEnd of -1 marks that no trick animation end has been noted yet.
    trickNames = ObjectArray::create(String::kClassId, kTrickLines);
    raceEventRecord = IntArray::create(kRaceRecordLength);
    comboTimeout = kComboTimeoutReset;
    trickAnimEnd = -1;
}

// ---- The key-combination buffer -------------------------------------------------------------

void TrickScoring::clearComboKeys()
{
    zero(GameTables::comboKeys);
    comboCount = 0;
    comboTimeout = kComboTimeoutReset;
}

void TrickScoring::runDownComboTime(int32_t dt)
{
    // With the timeout at 3000 and a dt of 50, the buffer clears after 60 air frames without a
    // clear in between.
    comboTimeout -= dt;
    if (comboTimeout <= 0)
        clearComboKeys();
}

void TrickScoring::recordComboKey(int32_t key)
{
    IntArray* keys = GameTables::comboKeys;
    // When the buffer array is missing, the key is dropped.
    if (!tolv::nullCheck(keys))
        return;
    // A full buffer of ten keys is emptied, so the new key goes into slot 0.
    if (comboCount >= kComboKeyCount)
        clearComboKeys();
    // While recording is off, a press empties the buffer and is not stored.
    if (!comboRecording) {
        clearComboKeys();
        return;
    }
    int32_t n = comboCount;
    // A double press is the same key as the newest stored one, also the last key pressed, and
    // within 1000 ms of that press. It replaces the newest slot with key << 8 (key 3 becomes 768)
    // and keeps the count, so patterns can tell a double press from two single presses.
    if (n > 0 && keys->get(n - 1) == key && KeyInput::lastPressedKey == key
        && LifecycleStatics::frameTime - KeyInput::lastKeyPressTime < kDoublePressMs) {
        keys->set(n - 1, tolv::jshl(key, 8));
        return;
    }
    keys->set(n, key);
    comboCount = n + 1;
}

int32_t TrickScoring::lastComboKey()
{
    IntArray* keys = GameTables::comboKeys;
    int32_t n = comboCount;
    // Also rejects a count larger than the array, so a stale count never reads past its end.
    if (!keys || n < 1 || n > keys->count())
        return -1;
    return keys->get(n - 1);
}

int64_t TrickScoring::lastComboKeyAge()
{
    // The age is measured from the last key press even when that press was not stored.
    if (lastComboKey() < 0)
        return -1;
    return LifecycleStatics::frameTime - KeyInput::lastKeyPressTime;
}

bool TrickScoring::matchCombo(IntArray* pattern)
{
    IntArray* keys = GameTables::comboKeys;
    if (!tolv::nullCheck(pattern) || !tolv::nullCheck(keys))
        return false;
    // A pattern of ten or more keys never matches.
    int32_t n = pattern->count();
    if (n >= kComboKeyCount)
        return false;
    // The whole buffer is searched, and unfilled slots hold 0. With n = 3, starts run from 0 to 6,
    // so the last window reads slots 6 to 8 and slot 9 never takes part. An empty pattern matches
    // at once and zeroes the buffer.
    for (int32_t p = 0; p <= kComboKeyCount - 1 - n; ++p) {
        bool match = true;
        for (int32_t j = 0; j < n && match; ++j)
            match = keys->get(p + j) == pattern->get(j);
        if (match) {
            zero(keys);
            return true;
        }
    }
    return false;
}

void TrickScoring::restartComboWithHeldKey()
{
    IntArray* keys = GameTables::comboKeys;
    int32_t held = 0;
    // The scan runs from slot 9 down to slot 1, so slot 0 is never examined. The check k < 10
    // leaves out double-press values such as 768.
    for (int32_t i = kComboKeyCount - 1; keys && i >= 1 && held == 0; --i) {
        int32_t k = keys->get(i);
        if (k > 0 && k < 10 && KeyInput::snapshotOf(k) > 0)
            held = k;
    }
    clearComboKeys();
    // Key 5 is not recorded again even while it is held.
    if (held != 0 && held != 5)
        recordComboKey(held);
}

// ---- Axis latch -------------------------------------------------------------------------------

bool TrickScoring::trickAxesAgree(int32_t trick, bool invert)
{
    // An axis agrees unless its sign opposes the latched one, and a 0 on either side always
    // agrees. With trickAxis1 = 1 and a trick axis of -1, the product is -1 and the trick does not
    // chain. invert flips the second axis.
    IntArray* axes = game_tables::rowOf(GameTables::trickAxes, trick);
    if (!tolv::nullCheck(axes))
        return false;
    int32_t sign = invert ? -1 : 1;
    return axes->get(0) * trickAxis1 >= 0 && axes->get(1) * sign * trickAxis2 >= 0;
}

void TrickScoring::accumulateTrickAxes(int32_t trick, bool invert)
{
    IntArray* axes = game_tables::rowOf(GameTables::trickAxes, trick);
    if (!tolv::nullCheck(axes))
        return;
    // Each axis latches only while it is 0, so the first trick with a nonzero value fixes it until
    // clearTrickAxes.
    if (trickAxis1 == 0)
        trickAxis1 = axes->get(0);
    if (trickAxis2 == 0)
        trickAxis2 = axes->get(1) * (invert ? -1 : 1);
}

void TrickScoring::clearTrickAxes()
{
    trickAxis1 = 0;
    trickAxis2 = 0;
}

// ---- Scoring ----------------------------------------------------------------------------------

int32_t TrickScoring::trickRecordOf(int32_t trickId)
{
    // A linear search that returns the first record whose entry 0 is the id; empty records are
    // skipped.
    ObjectArray* records = GameTables::trickScores;
    for (int32_t k = 0; records && k < records->count(); ++k) {
        IntArray* record = game_tables::rowOf(records, k);
        if (record && record->count() >= 1 && record->get(0) == trickId)
            return k;
    }
    return -1;
}

int32_t TrickScoring::applyRepeatPenalty(int32_t k, int32_t points)
{
    // The count covers uses in this and the previous combination. A count of 0 or 1 gives full
    // points, 2 gives 4/5, 3 gives half and 4 or more gives 3/10. For 250 points that is 200, 125
    // and 75, with truncating division.
    if (k < 0 || points < 1)
        return points;
    int32_t uses = intAt(GameTables::trickUses, k) + intAt(GameTables::trickUsesBefore, k);
    if (uses == 2)
        return tolv::jdiv(points * 4, 5);
    if (uses == 3)
        return tolv::jdiv(points, 2);
    if (uses >= 4)
        return tolv::jdiv(points * 3, 10);
    return points;
}

void TrickScoring::scoreTrickWithRepeats(int32_t points)
{
    // The raw points stand unless the current entry's trick has a record already used at least
    // once.
    TrickScoring::trickBasePoints = points;
    if (points >= 1 && GameTables::trickScores) {
        IntArray* entry = comboEntry(trickIndex);
        int32_t k = trickRecordOf(intAt(entry, 0));
        if (k >= 0 && intAt(GameTables::trickUses, k) + intAt(GameTables::trickUsesBefore, k) >= 1)
            TrickScoring::trickBasePoints = applyRepeatPenalty(k, points);
    }
    trickTimer = Util::time1s;
}

String* TrickScoring::trickLine(int32_t trickId, int32_t repeats)
{
    // A trick without text falls back to the empty text constant.
    String* name = TextPack::getString(trickId);
    if (!name)
        name = emptyText();
    if (!name)
        return nullptr;
    // Spins 82 to 86 show their turn in degrees instead of a count: 3 repeats shows the name
    // followed by 540.
    if (trickId >= 82 && trickId <= 86)
        return name->concat(NumberFormat::formatNumber(static_cast<int64_t>(repeats) * kDegreesPerRepeat));
    // Other tricks add the separator and the count only from two repeats on.
    if (repeats > 1) {
        String* withSeparator = name->concat(StaticClass::stringConstant(tolv::sc::kTimesPrefix));
        return withSeparator ? withSeparator->concat(String::valueOf(repeats)) : nullptr;
    }
    return name;
}

void TrickScoring::awardTrick(int32_t trickId, int32_t points)
{
    // Read before any combination state changes.
    bool chained = playerTrickChained();
    int32_t k = trickRecordOf(trickId);
    // First trick: all 30 entries are cleared and each record's uses move to trickUsesBefore. The
    // repeat penalty therefore counts this and the previous combination. The penalized points then
    // start both entry 0 and comboPoints.
    if (!trickInProgress) {
        for (int32_t i = 0; i < kComboEntries; ++i) {
            zero(comboEntry(i));
            if (IntArray* values = GameTables::comboPointsList)
                values->set(i, 0);
        }
        IntArray* uses = GameTables::trickUses;
        IntArray* usesBefore = GameTables::trickUsesBefore;
        for (int32_t r = 0; uses && usesBefore && r < uses->count(); ++r) {
            usesBefore->set(r, uses->get(r));
            uses->set(r, 0);
        }
        trickIndex = 0;
        TrickScoring::lastComboLength = 0;
        trickInProgress = 1;
        clearTrickNames();
        grabPoints = 0;
        specialPoints = 0;
        if (k >= 0)
            addAt(GameTables::trickUses, k, 1);
        points = applyRepeatPenalty(k, points);
        if (IntArray* values = GameTables::comboPointsList)
            values->set(0, points);
        TrickScoring::comboPoints = points;
    } else {
        // A later trick opens a new entry when the player chains or the id differs. The same id
        // without a chain stays on its entry and raises that entry's repeat count.
        int32_t current = intAt(comboEntry(trickIndex), 0);
        if (chained || current != trickId) {
            grabPoints = 0;
            specialPoints = 0;
            // The combination holds at most 30 entries: a longer one keeps adding to the last.
            if (trickIndex < kComboEntries - 1)
                trickIndex += 1;
            if (k >= 0)
                addAt(GameTables::trickUses, k, 1);
            points = applyRepeatPenalty(k, points);
        }
        // current was read before trickIndex moved, so these are the previous trick's base points.
        if (current == kGrabTrick)
            grabPoints = TrickScoring::trickBasePoints;
        if (isSpecial(current))
            specialPoints = TrickScoring::trickBasePoints;
        // The gain is the previous trick's base points plus this trick's points, the latter
        // penalized only when a new entry opened. A base of 100 with 200 points adds 300 to the
        // entry and to comboPoints.
        int32_t gained = TrickScoring::trickBasePoints + points;
        addAt(GameTables::comboPointsList, trickIndex, gained);
        TrickScoring::comboPoints += gained;
        grabPointsTotal += grabPoints;
        addAt(Career::raceStats, 2, specialPoints);
    }
    IntArray* entry = comboEntry(trickIndex);
    // A new or differing entry starts at 1 repeat; the same id raises it, so a second 82 on one
    // entry gives 2.
    int32_t repeats = intAt(entry, 0) == trickId ? intAt(entry, 1) + 1 : 1;
    if (entry) {
        entry->set(0, trickId);
        entry->set(1, repeats);
    }
    trickTimer = Util::time1s;
    // Cleared so that the next award or updateTricks does not add these base points again.
    TrickScoring::trickBasePoints = 0;
    trickTime = 0;
    // Trick id 0 is stored in its entry but shows no line.
    if (trickId == 0)
        return;
    String* line = trickLine(trickId, repeats);
    if (trickIndex < kTrickLines) {
        setLine(trickIndex, line);
    } else if (ObjectArray* names = trickNames) {
        names->set(0, names->get(1));
        names->set(1, names->get(2));
        names->set(2, names->get(3));
        names->set(3, line);
    }
}

void TrickScoring::updateTricks()
{
    if (!trickInProgress)
        return;
    // The boost meter gets the combination points without the last trick's base points.
    RaceStatics::fillBoostMeter(TrickScoring::comboPoints);

    int32_t current = intAt(comboEntry(trickIndex), 0);
    if (current == kGrabTrick)
        grabPoints = TrickScoring::trickBasePoints;
    if (isSpecial(current))
        specialPoints = TrickScoring::trickBasePoints;
    grabPointsTotal += grabPoints;
    addAt(Career::raceStats, 2, specialPoints);

    // The score grows by the entry count times the total. With trickIndex 2, a base of 100 and
    // comboPoints of 500, the gain is 3 x 600 = 1800. displayedScore keeps the old score for the
    // flying points.
    int32_t total = TrickScoring::trickBasePoints + TrickScoring::comboPoints;
    displayedScore = Career::score;
    Career::addScore((trickIndex + 1) * total);
    trickPoints = total;
    TrickScoring::trickPointsShown = 1;
    trickInProgress = 0;
    grabPoints = 0;

    IntArray* stats = Career::raceStats;
    IntArray* record = raceEventRecord;
    // Each entry adds to the statistics by id. Spins add 180 per repeat to raceStats[4], so 82
    // repeated 3 times adds 540. In the race record, [2] counts chained tricks and [3] counts grab
    // and slide tricks.
    for (int32_t i = 0; i <= trickIndex; ++i) {
        IntArray* entry = comboEntry(i);
        int32_t id = intAt(entry, 0);
        int32_t repeats = intAt(entry, 1);
        bool style = false;
        switch (id) {
        case 76: case 77: case 81: case 88:
            addAt(stats, 14, 1);
            addAt(stats, 10, 1);
            addAt(record, 2, 1);
            break;
        case 78:
            addAt(stats, 5, 1);
            addAt(record, 3, 1);
            break;
        case 79: case 80: case 82: case 83: case 84: case 85: case 86:
            addAt(stats, 4, repeats * kDegreesPerRepeat);
            addAt(stats, 10, 1);
            addAt(record, 2, 1);
            style = true;
            break;
        case 87:
            addAt(stats, 10, 1);
            addAt(record, 3, 1);
            break;
        case 89: case 90:
            addAt(stats, 4, repeats * kDegreesPerRepeat);
            addAt(stats, 10, 1);
            addAt(record, 3, 1);
            style = true;
            break;
        default:
            break;
        }
        // Style tricks also add their record's entry 1 (the style value) to raceStats[13].
        if (style) {
            int32_t k = trickRecordOf(id);
            if (k >= 0)
                addAt(stats, 13, intAt(game_tables::rowOf(GameTables::trickScores, k), 1));
        }
    }
    // Record entry 1 keeps the best combination's points.
    if (record && intAt(record, 1) < trickPoints)
        record->set(1, trickPoints);
    addAt(record, 2, trickIndex);

    // The last base points reach the points list only here, after the score was computed.
    addAt(GameTables::comboPointsList, trickIndex, TrickScoring::trickBasePoints);
    TrickScoring::lastComboLength = trickIndex + 1;
    trickIndex = 0;
    comboCounter = 0;

    int32_t x = CoreMaths::randomRange(100, 540);
    int32_t y = CoreMaths::randomRange(110, 240);
    // The popup's animation is 1 above 1000 points, 0 for 1 to 1000 and -1 for none.
    int32_t anim = trickPoints > 0 ? (trickPoints > 1000 ? 1 : 0) : -1;
    RaceView::showScorePopup(x, y, anim);
    trickNameTime = -1;
    trickNamePalette = 0;
}

void TrickScoring::tickTrickTimers(int32_t dt)
{
    // The timers run only while trickTimer is positive.
    if (trickTimer <= 0)
        return;
    trickTime += dt;
    trickBlinkTimer -= dt;
    // The blink period shortens with the combination: with 3 entries it is a third of time200ms.
    if (trickBlinkTimer < 0)
        trickBlinkTimer = tolv::jdiv(Util::time200ms, trickIndex + 1);
    trickTimer -= dt;
}

void TrickScoring::clearTrickNames()
{
    for (int32_t i = 0; i < kTrickLines; ++i)
        setLine(i, emptyText());
}

void TrickScoring::expireTrickNames()
{
    trickNameTime = -1;
    clearTrickNames();
}

void TrickScoring::stepPointsFlight(int32_t flySteps)
{
    trickFlyTime = trickFlyTime + 1;
    // After flySteps calls, the score display catches up and the points leave the screen.
    if (trickFlyTime >= flySteps) {
        trickFlyTime = 0;
        displayedScore = Career::score.get();
        trickPointsShown = false;
        lastComboLength = 0;
    }
}

void TrickScoring::hideLastCombination()
{
    trickFlyTime = 0;
    trickNameTime = -1;
    trickNamePalette = 0;
    trickPointsShown = false;
}

void TrickScoring::resetTrickState()
{
    // A combination still open adds 1 to raceStats[12] before it is dropped.
    if (trickInProgress) {
        addAt(Career::raceStats, 12, 1);
        trickInProgress = 0;
    }
    TrickScoring::trickBasePoints = 0;
    grabPoints = 0;
    specialPoints = 0;
    trickTimer = 0;
    TrickScoring::comboPoints = 0;
    trickIndex = 0;
    TrickScoring::lastComboLength = 0;
    comboCounter = 0;
    trickBlinkTimer = 0;
    zero(GameTables::comboPointsList);
    for (int32_t i = 0; i < kComboEntries; ++i)
        zero(comboEntry(i));
    trickNameTime = -1;
    // The palette becomes 1 here, while hideLastCombination and updateTricks set it to 0.
    trickNamePalette = 1;
}

void TrickScoring::startRace()
{
    // A combination still running when the race restarts was left with the attempt, not lost in
    // a fall of this race: the reset does not count it in this race's statistics.
    trickInProgress = 0;
    resetTrickState();
    displayedScore = 0;
    trickPoints = 0;
    trickTime = 0;
    grabPointsTotal = 0;
    landingScore = 0;
    lastLandingBonus = 0;
    hideComboPoints();
    // A trick animation of the attempt left gives this race's first landing no timing bonus.
    clearTrickTiming();
    clearComboKeys();
    // Keys are recorded from the race's first press on, as that press finds the rider.
    comboRecording = 0;
    clearTrickAxes();
    zero(raceEventRecord);
    // The repetition penalty counts the tricks of this race's combinations only.
    GameTables::resetTrickCounts();
}

void TrickScoring::hideComboPoints()
{
    trickFlyTime = 0;
    trickPointsShown = false;
    lastComboLength = 0;
}

void TrickScoring::addLandingPoints(int32_t points)
{
    // landingScore adds up every landing, while lastLandingBonus keeps only the latest.
    landingScore += points;
    lastLandingBonus = points;
}

void TrickScoring::clearTrickTiming()
{
    trickAnimEnd = -1;
    trickAnimSeen = 0;
}

int32_t TrickScoring::landingBonusFor(int32_t frames)
{
    // 1 to 4 frames costs 200, 5 to 14 frames gives 1000, exactly 15 frames gives 0, 16 or more
    // gives 500, and 0 or fewer gives 0.
    if (frames >= 1 && frames <= 4)
        return -200;
    if (frames >= 5 && frames <= 14)
        return 1000;
    if (frames >= 16)
        return 500;
    return 0;
}
