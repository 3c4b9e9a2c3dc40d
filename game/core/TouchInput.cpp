/*
 * Turns stylus presses, drags and releases into game input. Each point is converted to landscape
 * coordinates and stored; in the race it presses and releases the key codes of the on-screen
 * controls, and on the promo screen it goes to Bazaro. Front-end screens poll the stored point
 * through the hit tests, which read the press point while the stylus is held and the release point
 * after. Control positions come from marker points of frames of sprite 7, and touchedControl
 * remembers the held key so that a drag or a release can let it go.
 */
#include "game/core/TouchInput.h"

#include "game/core/HalvixPlayer.h"
#include "game/core/Util.h"
#include "game/core/cGame.h"
#include "game/sprites/ASprite.h"
#include "game/frontend/promo/Bazaro.h"

#include "runtime/Exceptions.h"

#include <cstdint>

namespace {

constexpr int32_t kControlSprite = 7;
constexpr int32_t kAirFrame = 32;
constexpr int32_t kGroundFrame = 33;
constexpr int32_t kGroundFrameAlternate = 34;

// A control is hit when the integer square root of the squared distance is below the radius,
// which for a whole radius is the same as the squared distance being below its square.
bool withinRadius(int64_t dx, int64_t dy, int32_t radius)
{
    // Squares are taken in 64 bits so large distances cannot overflow; radius 30 with dx 21 and dy
    // 21 gives 882 < 900, a hit.
    return dx * dx + dy * dy < static_cast<int64_t>(radius) * radius;
}

// The marker points of a frame of the control sprite, or null (logged) without that sprite. The
// answer goes into TouchInput::touchMarkers, which is filled again when it is long enough, so a
// stylus press in a race makes no new list.
IntArray* controlMarkers(Object* sprite, int32_t frame)
{
    ASprite* s = ASprite::fromSlot(sprite);
    return s ? ASprite::getFrameMarkers(s, frame, TouchInput::touchMarkers, 0, -1) : nullptr;
}

}

void TouchInput::onPointerPressed(int32_t x, int32_t y)
{
    int32_t lx = landscapeX(x, y);
    int32_t ly = landscapeY(x, y);
    pointerX = lx;
    pointerDownX = lx;
    pointerY = ly;
    pointerDownY = ly;
    // A press sets the pressed flag and clears the released one, so pointerPoint reads this point
    // until the release.
    pointerReleasedFlag = 0;
    pointerPressedFlag = 1;
    if (StateMachine::gameState == StateMachine::kStateRace) {
        touchedControl = controlUnderPointer();
        // touchedControl keeps the pressed key code, or -1 when no control is under the stylus, so
        // the drag and the release can let it go.
        if (touchedControl != -1)
            KeyInput::onKeyPressed(touchedControl);
    } else if (StateMachine::gameState == StateMachine::kStatePromo) {
        int32_t action = Bazaro::actionAtPoint(lx, ly);
        if (action != 0)
            Bazaro::touchPressed(action);
    }
}

void TouchInput::onPointerDragged(int32_t x, int32_t y)
{
    pointerPressedFlag = 1;
    pointerReleasedFlag = 0;
    pointerX = landscapeX(x, y);
    pointerY = landscapeY(x, y);
    if (StateMachine::gameState == StateMachine::kStateRace) {
        int32_t old = touchedControl;
        int32_t now = controlUnderPointer();
        touchedControl = now;
        // Moving onto another control releases the old key before pressing the new one, for
        // example '8' then '6'; staying on one control sends nothing.
        if (old != -1 && old != now)
            KeyInput::onKeyReleased(old);
        if (now != -1 && now != old)
            KeyInput::onKeyPressed(now);
    } else if (StateMachine::gameState == StateMachine::kStatePromo) {
        Bazaro::touchDragged();
        int32_t action = Bazaro::actionAtPoint(pointerX, pointerY);
        if (action != 0)
            Bazaro::touchPressed(action);
    }
}

void TouchInput::onPointerReleased(int32_t x, int32_t y)
{
    int32_t lx = landscapeX(x, y);
    int32_t ly = landscapeY(x, y);
    pointerReleasedX = lx;
    pointerReleasedY = ly;
    pointerReleasedFlag = 1;
    pointerPressedFlag = 0;
    if (StateMachine::gameState == StateMachine::kStateRace) {
        // Only the race releases a key here; touchedControl keeps its value until the next press
        // or drag.
        if (touchedControl != -1)
            KeyInput::onKeyReleased(touchedControl);
    } else if (StateMachine::gameState == StateMachine::kStatePromo) {
        // Bazaro gets the action under the release point even when that action is 0.
        Bazaro::touchReleased(Bazaro::actionAtPoint(lx, ly));
    }
    pointerDownX = 0;
    pointerDownY = 0;
    touchHighlight = 0;
}

void TouchInput::clearPointers()
{
    pointerPressedFlag = 0;
    pointerReleasedFlag = 0;
}

bool TouchInput::pointerPoint(int32_t& px, int32_t& py)
{
    // While the stylus is held the current point wins; after a release the release point is used
    // until the flags are cleared.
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
    // Edges are outside the box: with x 274 and w 96, only px 275 to 369 hit.
    return x < px && px < x + w && y < py && py < y + h;
}

bool TouchInput::isPointerInRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    int32_t px = 0;
    int32_t py = 0;
    return pointerPoint(px, py) && isPointInRect(px, py, x, y, w, h);
}

// The fifth parameter is unused: rows stack downwards by stepY, and the first row hit is returned.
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
    // skip boxes are left out, and indices from at onwards are moved up by skip: with count 6,
    // skip 2 and at 3, four boxes are tested and box 3 returns 5.
    int32_t n = count - skip;
    for (int32_t i = 0; i < n; ++i) {
        if (isPointerInRect(x + i * stepX, y + i * stepY, w, h))
            return i < at ? i : i + skip;
    }
    return -1;
}

int32_t TouchInput::hitTestCentres(IntArray* centres, int32_t half, int32_t dx, int32_t dy)
{
    // Answers only on a release; centres holds x, y pairs, each tested as a square of side 2 *
    // half shifted by dx, dy, and an odd last value is ignored.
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

int32_t TouchInput::hitTestPoints(IntArray* points, int32_t halfW, int32_t halfH, int32_t skip, int32_t at)
{
    // Unlike hitTestCentres, this also answers while the stylus is held.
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
    // Zone 14 is the bottom-right box; any other zone is the top-left 70-pixel square in race
    // states from 60 (not 67) and the bottom-left box elsewhere.
    if (zone == 14)
        return isPointerInRect(550, 400, 90, 80);
    if (StateMachine::gameState >= StateMachine::kStateRace && StateMachine::gameState != StateMachine::kStateNoRacePause)
        return isPointerInRect(0, 0, 70, 70);
    return isPointerInRect(0, 400, 90, 80);
}

int32_t TouchInput::controlUnderPointer()
{
    return RaceStatics::playerAirborne() ? touchAirControls() : touchGroundControls();
}

int32_t TouchInput::firstControlHit(const Control* controls, int32_t count, int32_t radius)
{
    IntArray* markers = touchMarkers;
    // touchMarkers is set by the layout function just before this call.
    if (!markers)
        return -1;
    int32_t px = 0;
    int32_t py = 0;
    if (!pointerPoint(px, py))
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        const Control& c = controls[i];
        // A frame with fewer markers than the layout names has no control there.
        if (2 * c.pair + 1 >= markers->count())
            continue;
        // Controls are tried in table order, and the first one within the radius wins and sets
        // touchHighlight to its value.
        if (withinRadius(px - markers->get(2 * c.pair), py - markers->get(2 * c.pair + 1), radius)) {
            touchHighlight = c.highlight;
            return c.keyCode;
        }
    }
    return -1;
}

int32_t TouchInput::touchGroundControls()
{
    // A non-zero touchLayout picks the alternate ground frame and its own table, with a radius of
    // 30 instead of 35.
    bool alternate = touchLayout != 0;
    ObjectArray* sprites = LifecycleStatics::sprites;
    Object* sprite = sprites ? sprites->get(kControlSprite) : nullptr;
    touchMarkers = controlMarkers(sprite, alternate ? kGroundFrameAlternate : kGroundFrame);
    int32_t px = 0;
    int32_t py = 0;
    // The bottom-right box gives '5' before any marker is tested and leaves touchHighlight as it
    // was.
    if (pointerPoint(px, py) && 560 < px && px < 640 && 390 < py && py < 480)
        return '5';
    static constexpr Control layout0[] = {
        { 4, '4', 0x1208 }, { 1, '8', 0x1102 }, { 2, '2', 0x1004 }, { 3, '6', 0x1306 },
    };
    static constexpr Control layout1[] = {
        { 3, '1', 0x140A }, { 4, '3', 0x150C }, { 2, '4', 0x1208 }, { 1, '6', 0x1306 },
    };
    return alternate ? firstControlHit(layout1, 4, 30) : firstControlHit(layout0, 4, 35);
}

int32_t TouchInput::touchAirControls()
{
    touchHighlight = 0;
    ObjectArray* sprites = LifecycleStatics::sprites;
    Object* sprite = sprites ? sprites->get(kControlSprite) : nullptr;
    touchMarkers = controlMarkers(sprite, kAirFrame);
    // The alternate layout has no air controls, though the markers are still refreshed.
    if (touchLayout != 0)
        return -1;
    static constexpr Control left[] = {
        { 5, '1', 0x140A }, { 6, '3', 0x150C }, { 2, '2', 0x1004 }, { 4, '4', 0x1208 }, { 3, '6', 0x1306 }, { 1, '8', 0x1102 },
    };
    static constexpr Control right[] = {
        { 11, '#', 0x1916 }, { 10, '7', 0x1614 }, { 8, '9', 0x1810 }, { 12, '5', 0x1718 }, { 9, '*', 0x1A12 },
    };
    // A point with x below 320 is tested only against the left table, so a right-hand control
    // reaching past 320 is never hit there.
    if (pointerX < 320)
        return firstControlHit(left, 6, 30);
    return firstControlHit(right, 5, 30);
}

void TouchInput::playPageSound()
{
    IntArray* volumes = Util::channelVolume;
    // No page sound plays when channel 1 is muted or already playing; the priority is 1 only when
    // musicSoundId is 11.
    if (!volumes || volumes->get(1) == 0 || Util::isSoundPlayingGuarded(1))
        return;
    int32_t priority = SoundSettings::musicSoundId == 11 ? 1 : 2;
    HalvixPlayer::queueCommand(1, HalvixPlayer::Play, 11, priority, 100, 1);
}

void TouchInput::touchPageArrows()
{
    if (!pointerReleasedFlag)
        return;
    int32_t px = pointerReleasedX;
    int32_t py = pointerReleasedY;
    // In state 58 the arrows step one page within 0 to 2; elsewhere up always gives page 1 and
    // down page 2.
    bool inObjectivePopup = StateMachine::gameState == 58;
    int32_t page = FrontEndStatics::popupPage;
    if (page != 0) {
        if (274 < px && px < 370 && 166 <= py && py < 207) {
            playPageSound();
            page = page - 1 < 0 ? 0 : page - 1;
            if (!inObjectivePopup)
                page = 1;
            FrontEndStatics::popupPage = page;
        } else if (274 < px && px < 370 && 322 < py && py < 364) {
            playPageSound();
            page = page + 1 > 2 ? 2 : page + 1;
            if (!inObjectivePopup)
                page = 2;
            FrontEndStatics::popupPage = page;
        }
    } else if (inObjectivePopup && isPointInRect(px, py, 274, 322, 96, 42)) {
        playPageSound();
        FrontEndStatics::popupPage = 1;
    }
}
