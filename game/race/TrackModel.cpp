/*
 * Gives the race bounds-tolerant reads of the track loader's tables: fork and join entries in rows
 * of four ints, {segment, value} tags, per-segment curve, slope, width, flags and element ranges,
 * and the short-array scenery records of each element template. markZoneEnds is a one-time pass
 * over the segment flags. animateSceneryRecords runs each frame, moving mover records by the frame
 * tick and stepping frame records once each time recordClock reaches kRecordFramePeriod.
 * resetSceneryRecords puts every record back to its start whenever the camera is on segment 0.
 */
#include "game/data/TrackTables.h"
#include "game/race/TrackModel.h"

#include "game/race/RaceTiming.h"
#include "game/base/GameState.h"
#include "game/race/RaceView.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"

namespace {

int32_t fieldOf(IntArray* table, int32_t i)
{
    // Gives 0 when tolv::nullCheck rejects the table.
    if (!tolv::nullCheck(table))
        return 0;
    return table->get(i);
}

// First entry (index a multiple of 4) whose field `a` or field `b` equals the segment.
int32_t findEntry(IntArray* table, int32_t a, int32_t b, int32_t segment)
{
    if (!table)
        return -1;
    int32_t n = table->count();
    // Only complete rows of four are searched: a table of 10 ints checks the rows at 0 and 4 and
    // ignores the last two values.
    for (int32_t i = 0; i + 3 < n; i += 4) {
        if (table->get(i + a) == segment || table->get(i + b) == segment)
            return i;
    }
    return -1;
}

ShortArray* recordAt(ObjectArray* records, int32_t r)
{
    Object* record = records->get(r);
    // Slots that are empty or hold anything other than a short array count as no record.
    if (!record || record->classId != ShortArray::kClassId)
        return nullptr;
    return static_cast<ShortArray*>(record);
}

// Keeps the low 16 bits, as the short records store them.
int16_t asShort(int32_t v) { return static_cast<int16_t>(v); }

// For mover records ([kind, speed, value, low, high, running, endMode]), the value starts at low
// when the speed is positive and at high otherwise. End modes 0 and 2 start stopped. Frame records
// ([kind, count, frame, running, mode]) start at frame 0, also stopped for modes 0 and 2.
void resetRecord(ShortArray* record)
{
    if (record->count() < 1)
        return;
    int32_t kind = record->get(0);
    if ((kind == TrackModel::kRecordMoverA || kind == TrackModel::kRecordMoverB) && record->count() >= 7) {
        int32_t speed = record->get(1);
        record->set(2, speed > 0 ? record->get(3) : record->get(4));
        int32_t endMode = record->get(6);
        record->set(5, asShort(endMode == 0 || endMode == 2 ? 0 : 1));
    } else if (kind == TrackModel::kRecordFrames && record->count() >= 5) {
        record->set(2, 0);
        int32_t mode = record->get(4);
        record->set(3, asShort(mode == 0 || mode == 2 ? 0 : 1));
    }
}

void moveRecord(ShortArray* record, int32_t dt)
{
    if (record->get(5) == 0)
        return;
    int32_t speed = record->get(1);
    int32_t value = record->get(2);
    int32_t low = record->get(3);
    int32_t high = record->get(4);
    int32_t endMode = record->get(6);
    bool running = true;
    // The speed is in units per second: dt 50 and speed 40 give a step of 2.
    const int32_t step = tolv::jdiv(dt * speed, 1000);
    // A wrapping record that does not move this frame (no speed, or too little to cover a unit)
    // passes no bound: wrapping it would swap it between its two bounds every frame.
    if (step == 0 && endMode == 3)
        return;
    value += step;
    // The low bound is tested first. Mode 3 wraps to the other bound, mode 1 reverses the speed
    // and steps back by it, and modes 0 and 2 clamp and stop. Example of mode 1: low 0, high 100,
    // value 99 and step 2 reach 101, so the speed becomes -40 and the value 61.
    if (value <= low) {
        if (endMode == 3) {
            value = high;
        } else if (endMode == 1) {
            speed = -speed;
            value += speed;
        } else if (endMode == 0 || endMode == 2) {
            value = low;
            running = false;
        }
    } else if (value >= high) {
        if (endMode == 3) {
            value = low;
        } else if (endMode == 1) {
            speed = -speed;
            value += speed;
        } else if (endMode == 0 || endMode == 2) {
            value = high;
            running = false;
        }
    }
    record->set(1, asShort(speed));
    record->set(2, asShort(value));
    record->set(5, asShort(running ? 1 : 0));
}

void stepFrameRecord(ShortArray* record)
{
    if (record->get(3) == 0)
        return;
    int32_t count = record->get(1);
    int32_t frame = record->get(2);
    int32_t mode = record->get(4);
    // A record without frames has nothing to step (and no divisor for the cycle).
    if (count <= 0)
        return;
    // Mode 3 cycles. Modes ±1 ping-pong, so at count 4 a frame 3 with mode 1 reverses and repeats
    // frame 3. Mode 2 plays once and stops on the last frame. Mode 0 stops once the last frame was
    // reached, then holds frame 1 just after the race start and frame 0 otherwise.
    switch (mode) {
    case 3:
        frame = (frame + 1) % count;
        break;
    case 1:
    case -1:
        frame += mode;
        if (frame < 0 || frame > count - 1) {
            mode = -mode;
            frame += mode;
        }
        break;
    case 2:
        frame += 1;
        if (frame >= count - 1) {
            frame = count - 1;
            record->set(3, 0);
        }
        break;
    case 0:
        if (!(frame < count - 1))
            record->set(3, 0);
        frame = RaceTiming::isRaceJustStarted() ? 1 : 0;
        break;
    default:
        break;
    }
    record->set(2, asShort(frame));
    record->set(4, asShort(mode));
}

}

int32_t TrackModel::findSegmentTag(int32_t segment)
{
    ObjectArray* tags = TrackTables::segmentValuePairs;
    if (!tags)
        return 0;
    // Entries that are not int arrays, or are shorter than two, are skipped; the first match wins.
    for (int32_t i = 0; i < tags->count(); ++i) {
        Object* entry = tags->get(i);
        if (!entry || entry->classId != IntArray::kClassId)
            continue;
        IntArray* pair = static_cast<IntArray*>(entry);
        if (pair->count() >= 2 && pair->get(0) == segment)
            return pair->get(1);
    }
    return 0;
}

int32_t TrackModel::findForkEntry(int32_t segment)
{
    int32_t i = findEntry(TrackTables::trackForks, 0, 1, segment);
    // A failed lookup leaves lastForkEntry as it was.
    if (i >= 0)
        lastForkEntry = i;
    return i;
}

int32_t TrackModel::findForkEntryByBranch(int32_t segment) { return findEntry(TrackTables::trackForks, 2, 3, segment); }
int32_t TrackModel::findJoinEntry(int32_t segment) { return findEntry(TrackTables::trackJoins, 0, 1, segment); }
int32_t TrackModel::findJoinEntryByTarget(int32_t segment) { return findEntry(TrackTables::trackJoins, 2, 3, segment); }

template<int Field>
int32_t TrackModel::forkField(int32_t i)
{
    // The field is an offset within the row at i, and only fields 0..3 are instantiated below.
    return fieldOf(TrackTables::trackForks, i + Field);
}

template<int Field>
int32_t TrackModel::joinField(int32_t i)
{
    return fieldOf(TrackTables::trackJoins, i + Field);
}

template int32_t TrackModel::forkField<0>(int32_t);
template int32_t TrackModel::forkField<1>(int32_t);
template int32_t TrackModel::forkField<2>(int32_t);
template int32_t TrackModel::forkField<3>(int32_t);
template int32_t TrackModel::joinField<0>(int32_t);
template int32_t TrackModel::joinField<1>(int32_t);
template int32_t TrackModel::joinField<2>(int32_t);
template int32_t TrackModel::joinField<3>(int32_t);

ObjectArray* TrackModel::recordsOf(int32_t model)
{
    ObjectArray* templates = TrackTables::elementTemplates;
    // Null for a missing template table, a model out of range, or a slot that is not an object
    // array.
    if (!templates || model < 0 || model >= templates->count())
        return nullptr;
    Object* records = templates->get(model);
    if (!records || records->classId != ObjectArray::kClassId)
        return nullptr;
    return static_cast<ObjectArray*>(records);
}

int32_t TrackModel::recordCountOf(int32_t model)
{
    ObjectArray* records = recordsOf(model);
    if (!records)
        return 0;
    int32_t n = records->count();
    ShortArray* sizes = TrackTables::elementTemplateSizes;
    // The count is capped by elementTemplateSizes when that table covers the model: 12 records
    // with size 8 give 8. It is never negative.
    if (sizes && model < sizes->count() && sizes->get(model) < n)
        n = sizes->get(model);
    return n < 0 ? 0 : n;
}

bool TrackModel::segmentHasZoneMarker(int32_t segment)
{
    // The segment number is used as the template index.
    ObjectArray* records = recordsOf(segment);
    int32_t n = recordCountOf(segment);
    for (int32_t r = 0; r < n; ++r) {
        ShortArray* record = recordAt(records, r);
        if (record && record->count() >= 1 && record->get(0) == kRecordZoneMarker)
            return true;
    }
    return false;
}

int32_t TrackModel::scaleBySlope(int32_t v, int32_t segment)
{
    // Example: v 226 and slope 56 give 226 - 12656/113 = 226 - 112 = 114.
    return v - tolv::jdiv(v * slopeAt(segment), 113);
}

int32_t TrackModel::curveAt(int32_t segment)
{
    IntArray* t = TrackTables::segmentCurve;
    return t && segment >= 0 && segment < t->count() ? t->get(segment) : 0;
}

int32_t TrackModel::slopeAt(int32_t segment)
{
    IntArray* t = TrackTables::segmentSlope;
    return t && segment >= 0 && segment < t->count() ? t->get(segment) : 0;
}

int32_t TrackModel::halfWidthAt(int32_t segment)
{
    ShortArray* t = TrackTables::segmentHalfWidth;
    return t && segment >= 0 && segment < t->count() ? t->get(segment) : 0;
}

int32_t TrackModel::flagsAt(int32_t segment)
{
    IntArray* t = TrackTables::segmentFlags;
    return t && segment >= 0 && segment < t->count() ? t->get(segment) : 0;
}

int32_t TrackModel::firstElementOf(int32_t segment)
{
    ShortArray* t = TrackTables::segmentFirstElement;
    // The segment and the one after it must both lie in the table, so the first and end values
    // come from the same check; otherwise both are 0 and the range is empty.
    return t && segment >= 0 && segment + 1 < t->count() ? t->get(segment) : 0;
}

int32_t TrackModel::endElementOf(int32_t segment)
{
    ShortArray* t = TrackTables::segmentFirstElement;
    return t && segment >= 0 && segment + 1 < t->count() ? t->get(segment + 1) : 0;
}

void TrackModel::markZoneEnds()
{
    IntArray* flags = TrackTables::segmentFlags;
    if (!flags)
        return;
    int32_t n = TrackTables::trackSegmentCount;
    // The walk is capped at the flag table's length.
    if (n > flags->count())
        n = flags->count();
    bool inRun = false;
    for (int32_t s = 0; s < n; ++s) {
        // Example: the run flag on segments 5, 6 and 7 but not on 8 marks segment 7. A run still
        // open at the last segment is never marked.
        if ((flags->get(s) & kZoneMask) == kZoneRun) {
            inRun = true;
        } else if (inRun) {
            flags->set(s - 1, flags->get(s - 1) | kRunEnd);
            inRun = false;
        }
    }
}

void TrackModel::resetSceneryRecords()
{
    // The clock restarts with the records.
    recordClock = 0;
    ObjectArray* templates = TrackTables::elementTemplates;
    if (!templates)
        return;
    for (int32_t m = 0; m < templates->count(); ++m) {
        ObjectArray* records = recordsOf(m);
        int32_t n = recordCountOf(m);
        for (int32_t r = 0; r < n; ++r) {
            ShortArray* record = recordAt(records, r);
            if (record)
                resetRecord(record);
        }
    }
}

void TrackModel::animateSceneryRecords()
{
    // While the camera stays on segment 0, every record is reset each frame before it is animated.
    if (RaceView::cameraSegment == 0)
        resetSceneryRecords();
    int32_t dt = GameState::frameTick;
    recordClock += dt;
    // Example: a frame tick of 150 brings the clock to 150, 300 and 450, and the frame records
    // step on the third frame.
    bool frameStep = recordClock >= kRecordFramePeriod;
    ObjectArray* templates = TrackTables::elementTemplates;
    for (int32_t m = 0; templates && m < templates->count(); ++m) {
        ObjectArray* records = recordsOf(m);
        int32_t n = recordCountOf(m);
        for (int32_t r = 0; r < n; ++r) {
            ShortArray* record = recordAt(records, r);
            if (!record || record->count() < 1)
                continue;
            int32_t kind = record->get(0);
            if ((kind == kRecordMoverA || kind == kRecordMoverB) && record->count() >= 7)
                moveRecord(record, dt);
            else if (kind == kRecordFrames && frameStep && record->count() >= 5)
                stepFrameRecord(record);
        }
    }
    // The clock goes back to 0 rather than keeping the excess, so a period's leftover time is
    // dropped.
    if (recordClock >= kRecordFramePeriod)
        recordClock = 0;
}
