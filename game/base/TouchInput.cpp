/*
 * Keeps one touch pointer and tests it against boxes. pressAt, dragTo and releaseAt turn a
 * portrait point into the landscape frame and set the pressed or the released flag. pointerPoint
 * prefers the pressed point, then the released one. Every hit test goes through isPointerInRect on
 * that point, so each one uses the same strict edges. The hit tests differ only in how they place
 * their boxes: rows, a stepped grid with skipped entries, squares round centre pairs, or boxes
 * round points.
 */
#include "game/base/TouchInput.h"

#include "game/base/GameState.h"

#include "runtime/Exceptions.h"

#include <cstdint>

void TouchInput::clearPointers()
{
    pointerPressedFlag = 0;
    pointerReleasedFlag = 0;
}

// Sets both the current and the press-start point. It clears the released flag, so an earlier lift
// no longer answers pointerPoint.
void TouchInput::pressAt(int32_t x, int32_t y)
{
    int32_t lx = landscapeX(x, y);
    int32_t ly = landscapeY(x, y);
    pointerX = lx;
    pointerDownX = lx;
    pointerY = ly;
    pointerDownY = ly;
    pointerReleasedFlag = 0;
    pointerPressedFlag = 1;
}

// The press-start point stays where pressAt put it, so callers can compare it with the dragged
// point.
void TouchInput::dragTo(int32_t x, int32_t y)
{
    pointerPressedFlag = 1;
    pointerReleasedFlag = 0;
    pointerX = landscapeX(x, y);
    pointerY = landscapeY(x, y);
}

// The current point keeps the last drag. Clearing the pressed flag makes pointerPoint answer with
// the released point from now on.
void TouchInput::releaseAt(int32_t x, int32_t y)
{
    pointerReleasedX = landscapeX(x, y);
    pointerReleasedY = landscapeY(x, y);
    pointerReleasedFlag = 1;
    pointerPressedFlag = 0;
}

// The flags are left as they are, so a release can still be hit-tested until forgetRelease or
// clearPointers.
void TouchInput::endPress()
{
    pointerDownX = 0;
    pointerDownY = 0;
    touchHighlight = 0;
}

bool TouchInput::pointerPoint(int32_t& px, int32_t& py)
{
    if (pointerPressedFlag) {
        px = pointerX;
        py = pointerY;
        return true;
    }
    if (pointerReleasedFlag) {
        px = pointerReleasedX;
        py = pointerReleasedY;
        return true;
    }
    return false;
}

bool TouchInput::isPointInRect(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Both edges are excluded. A box (0, 0, 70, 70) hits px 1..69 only, so a touch at x = 0 misses
    // it.
    return x < px && px < x + w && y < py && py < y + h;
}

bool TouchInput::isPointerInRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    int32_t px = 0;
    int32_t py = 0;
    return pointerPoint(px, py) && isPointInRect(px, py, x, y, w, h);
}

// Boxes step down by stepY only; the unnamed x-step parameter is not read. The first row that
// holds the pointer wins.
int32_t TouchInput::hitTestRows(int32_t x, int32_t y, int32_t w, int32_t h, int32_t, int32_t stepY, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (isPointerInRect(x, y + i * stepY, w, h))
            return i;
    }
    return -1;
}

int32_t TouchInput::hitTestGrid(int32_t x, int32_t y, int32_t w, int32_t h, int32_t stepX, int32_t stepY, int32_t count, int32_t skip, int32_t at)
{
    // Only count - skip boxes are tested. The indices from `at` on are pushed past the skipped
    // entries. Example: skip 1, at 2: a hit on box 3 returns 4, and a hit on box 1 returns 1.
    int32_t n = count - skip;
    for (int32_t i = 0; i < n; ++i) {
        if (isPointerInRect(x + i * stepX, y + i * stepY, w, h))
            return i < at ? i : i + skip;
    }
    return -1;
}

int32_t TouchInput::hitTestCentres(IntArray* centres, int32_t half, int32_t dx, int32_t dy)
{
    // This answers only after a release. A trailing odd value is ignored because the loop needs a
    // full (x, y) pair.
    if (!centres || centres->count() < 2 || !pointerReleasedFlag)
        return -1;
    for (int32_t i = 0; i + 1 < centres->count(); i += 2) {
        int32_t cx = centres->get(i);
        int32_t cy = centres->get(i + 1);
        if (isPointerInRect(cx - half + dx, cy - half + dy, 2 * half, 2 * half))
            return i / 2;
    }
    return -1;
}

// Unlike hitTestCentres, this also hits while the stylus is held down. The index remapping by skip
// and at is the same as in hitTestGrid.
int32_t TouchInput::hitTestPoints(IntArray* points, int32_t halfW, int32_t halfH, int32_t skip, int32_t at)
{
    if (!tolv::nullCheck(points))
        return -1;
    int32_t n = points->count() / 2 - skip;
    for (int32_t i = 0; i < n; ++i) {
        int32_t px = points->get(2 * i);
        int32_t py = points->get(2 * i + 1);
        if (isPointerInRect(px - halfW, py - halfH, 2 * halfW, 2 * halfH))
            return i < at ? i : i + skip;
    }
    return -1;
}

bool TouchInput::isPointerInZone(int32_t zone)
{
    // Zone 14 is the bottom-right box in every state. Any other zone is the top-left box in race
    // states, except kStateNoRacePause, and the bottom-left box otherwise.
    if (zone == 14)
        return isPointerInRect(550, 400, 90, 80);
    if (GameState::gameState >= GameState::kStateRace && GameState::gameState != GameState::kStateNoRacePause)
        return isPointerInRect(0, 0, 70, 70);
    return isPointerInRect(0, 400, 90, 80);
}

