// Track position of an entity: moving along the loop through forks and joins, counting laps,
// the fork branch, the signed distance between two entities, the race positions of a pair, and
// the projection into a visible row.

#include "game/race/RaceConstants.h"
#include "game/race/TrackModel.h"
#include "game/race/cEntity.h"
#include "game/race/RaceView.h"
#include "runtime/JavaMath.h"

namespace {

// Laps are counted this many segments before the loop's end, once the first wrap is behind.
constexpr int32_t kLapLineBeforeEnd = 28;

// A loop no longer than that has no segment that far before its end: its lap line is the loop's
// end itself, and the lap is counted as a rider crosses it. Otherwise no lap after the first
// would ever be counted there, and the race would never end.
bool lapLineInsideLoop(int32_t n) { return n > kLapLineBeforeEnd; }

int32_t at(IntArray* table, int32_t i) { return table ? table->get(i) : 0; }

}

void cEntity::dropUnderEye(int32_t depth)
{
    if (fallen)
        advance(200);
    height -= depth;
    airborne = true;
}

void cEntity::advance(int32_t distance)
{
    int32_t n = TrackTables::trackSegmentCount;
    if (kind == 0) {
        // A track without a scroll divisor does not scroll the background.
        int32_t divisor = TrackTables::headingDivisor;
        if (divisor != 0)
            TrackModel::scrollBackground(tolv::jdiv(TrackModel::curveAt(segment) * distance, divisor));
    }
    subPosition += distance;
    while (subPosition >= 256) {
        int32_t target = -1;
        int32_t f = TrackModel::findForkEntry(segment);
        if (f >= 0) {
            target = lateral <= 0 ? TrackModel::forkField<2>(f) : TrackModel::forkField<3>(f);
        } else {
            int32_t j = TrackModel::findJoinEntry(segment);
            if (j >= 0)
                target = TrackModel::joinField<2>(j);
        }
        if (target >= 0) {
            segment = target;
            prevSegment = target;
        }
        subPosition -= 256;
        if (target < 0)
            segment += 1;
        if (lap >= 1) {
            if (lapLineInsideLoop(n) && segment == n - kLapLineBeforeEnd) {
                lap += 1;
            } else if (segment >= n) {
                segment = 0;
                if (!lapLineInsideLoop(n))
                    lap += 1;
            }
        } else if (segment >= n) {
            // Lap 0 becomes lap 1. A rider that backed over the loop's end on lap 0 stands a lap
            // lower: crossing the end again gives that lap back, so it wraps as every rider does.
            lap += 1;
            segment = 0;
        }
    }
    while (subPosition < 0) {
        subPosition += 256;
        // Moving back over the lap line takes back the lap that crossing it counted, so a rider
        // that crosses the line back and forth counts it once.
        if (lap >= 2 && lapLineInsideLoop(n) && segment == n - kLapLineBeforeEnd)
            lap -= 1;
        segment -= 1;
        // Moving back over the loop's end lowers the lap, whichever lap it is.
        if (segment < 0) {
            segment = n - 1;
            lap -= 1;
        }
    }
}

// The branch of a fork the segment lies on: -1 left, +1 right, 0 none.
int32_t cEntity::forkBranch(int32_t segment)
{
    IntArray* forks = TrackTables::trackForks;
    IntArray* joins = TrackTables::trackJoins;
    if (!forks || !joins)
        return 0;
    int32_t n = forks->count() < joins->count() ? forks->count() : joins->count();
    for (int32_t i = 0; i + 3 < n; i += 4) {
        if (forks->get(i + 2) <= segment && segment <= joins->get(i))
            return -1;
        if (forks->get(i + 3) <= segment && segment <= joins->get(i + 1))
            return 1;
    }
    return 0;
}

int32_t cEntity::wrapsDone(int32_t lap, int32_t segment)
{
    const int32_t n = TrackTables::trackSegmentCount;
    return lap >= 2 && lapLineInsideLoop(n) && segment >= n - kLapLineBeforeEnd ? lap - 1 : lap;
}

int32_t cEntity::trackDistance(cEntity* a, cEntity* b)
{
    if (!tolv::nullCheck(a) || !tolv::nullCheck(b))
        return 0;
    return loopDistance(a->lap, a->segment, a->subPosition, b->lap, b->segment, b->subPosition);
}

int32_t cEntity::previousTrackDistance(cEntity* a, cEntity* b)
{
    if (!tolv::nullCheck(a) || !tolv::nullCheck(b))
        return 0;
    return loopDistance(a->prevLap, a->prevSegment, a->prevSubPosition, b->prevLap, b->prevSegment, b->prevSubPosition);
}

void cEntity::updateRankPair(cEntity* a, cEntity* b)
{
    if (!tolv::nullCheck(a) || !tolv::nullCheck(b))
        return;
    // By lap, then segment, then sub-position; at an exact tie the second keeps or takes the
    // smaller number.
    bool aAhead = a->lap > b->lap || (a->lap == b->lap && a->segment > b->segment)
        || (a->lap == b->lap && a->segment == b->segment && a->subPosition > b->subPosition);
    bool swap = aAhead ? a->racePosition > b->racePosition : a->racePosition < b->racePosition;
    if (swap) {
        int32_t p = a->racePosition;
        a->racePosition = b->racePosition;
        b->racePosition = p;
    }
}

bool cEntity::projectToScreen(int32_t row)
{
    int32_t depth = at(RaceView::rowZ, row) + ((subPosition * at(RaceView::rowStepZ, row)) >> 12);
    if (depth <= 0)
        return false;
    int32_t focal = RaceView::focalLength;
    int32_t horizon = RaceView::horizonY;
    int32_t x = at(RaceView::rowX, row) + ((subPosition * at(RaceView::rowStepX, row)) >> 12) + lateral;
    screenX = tolv::jdiv(focal * x, depth) + 320;
    int32_t vertical = at(RaceView::rowDrop, row);
    int32_t v = vertical + ((subPosition * at(RaceView::rowStepY, row)) >> 12) + surfaceHeight + platformHeight;
    int32_t ground = v + at(RaceView::rowY, row);
    groundY = horizon - tolv::jdiv(focal * ground, depth);
    int32_t body = kind == 0 ? height - vertical : height;
    screenY = horizon - tolv::jdiv(focal * (ground + body), depth);
    scale = tolv::jdiv(Game::scaleNumerator * 4096, depth);
    return true;
}
