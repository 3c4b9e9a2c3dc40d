/*
 * Looks up track fork, join and segment-tag entries in the track tables for the renderer, by
 * linear scan.
 */
#include "game/render/RenderBorrowedStatics.h"

#include "game/data/TrackTables.h"

namespace {

// The first entry of a 4-int table whose field a or b equals value.
int32_t findEntry(IntArray* table, int32_t a, int32_t b, int32_t value)
{
    if (!table)
        return -1;
    // Only whole 4-int entries are scanned, and the result is the entry's first index (0, 4, 8,
    // ...), not its ordinal; -1 means no match or no table.
    const int32_t n = table->count() & ~3;
    for (int32_t i = 0; i < n; i += 4) {
        if (table->get(i + a) == value || table->get(i + b) == value)
            return i;
    }
    return -1;
}

}

int32_t RenderBorrowedStatics::findForkEntry(int32_t segment)
{
    const int32_t e = findEntry(TrackTables::trackForks, 0, 1, segment);
    // A miss leaves lastForkEntry at the last entry found.
    if (e >= 0)
        lastForkEntry = e;
    return e;
}

int32_t RenderBorrowedStatics::findForkEntryByBranch(int32_t segment) { return findEntry(TrackTables::trackForks, 2, 3, segment); }

int32_t RenderBorrowedStatics::findJoinEntry(int32_t segment) { return findEntry(TrackTables::trackJoins, 0, 1, segment); }

int32_t RenderBorrowedStatics::findJoinEntryByTarget(int32_t segment) { return findEntry(TrackTables::trackJoins, 2, 3, segment); }

int32_t RenderBorrowedStatics::findSegmentTag(int32_t segment)
{
    ObjectArray* pairs = TrackTables::segmentValuePairs;
    if (!pairs)
        return 0;
    for (int32_t i = 0; i < pairs->count(); ++i) {
        auto* pair = static_cast<IntArray*>(pairs->get(i));
        if (pair && pair->count() >= 2 && pair->get(0) == segment)
            return pair->get(1);
    }
    // A tag stored as 0 and a segment with no pair both give 0.
    return 0;
}
