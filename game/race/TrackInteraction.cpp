// The per-step test that keeps a rider on the slope: the rider against the track elements of
// the segments it crossed in the step (placements, pickups, ramps, rails and track models) and
// the player against the borders. Riders never collide with one another.

#include "game/core/cGame.h"
#include "game/race/RaceHudHooks.h"
#include "game/race/cEntity.h"
#include "runtime/JavaMath.h"

namespace {

int32_t at(ShortArray* a, int32_t i) { return a && i >= 0 && i < a->count() ? a->get(i) : 0; }

}

void cEntity::knockSideways(int32_t side, int32_t mode)
{
    speed = tolv::jdiv(speed, 2);
    int32_t shift = mode == 1 ? 40 : 100;
    lateral += side == 1 ? shift : -shift;
    knocked = true;
    knockDir = side == 1 ? 1 : -1;
    knockMode = mode;
    turnReturnRate = 0;
}

void cEntity::loseBalance(int32_t points)
{
    balance -= points;
    if (balance < 0)
        balance = 0;
}

bool cEntity::spanAhead(int32_t rows)
{
    if (onSurface || rows < 1)
        return false;
    int32_t reach = param(kParamHalfWidth) + 42;
    for (int32_t k = 0; k < rows && segment + k < cGame::segmentCount; ++k) {
        int32_t s = segment + k;
        for (int32_t e = cGame::firstElementOf(s); e < cGame::endElementOf(s); ++e) {
            if ((at(TrackTables::elementType, e) & 0xF000) != cGame::kElementRamp)
                continue;
            if (lateral - reach < at(TrackTables::elementRight, e) && lateral + reach >= at(TrackTables::elementLeft, e))
                return true;
        }
    }
    return false;
}
