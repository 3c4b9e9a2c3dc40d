#include "game/race/TouchControls.h"

#include "game/base/CoreMaths.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/TouchInput.h"
#include "game/race/RaceStatics.h"
#include "game/sprites/ASprite.h"

#include "runtime/Exceptions.h"

#include <cstdint>

namespace {

constexpr int32_t kControlSprite = 7;

// A control is hit when the game's fixed-point square root of the squared distance is below the
// radius. That root reads a table with the low bits shifted away, so near the rim it can come out
// one short of the true distance: the ring a tap reaches is the one the root draws, not a circle.
bool withinRadius(int64_t dx, int64_t dy, int32_t radius)
{
    const int64_t squared = dx * dx + dy * dy;
    // Beyond what a 32-bit square holds the point is far outside every control.
    if (squared > INT32_MAX)
        return false;
    return CoreMaths::sqrtFixed(static_cast<int32_t>(squared)) < radius;
}

// The marker points of a frame of the control sprite, or null (logged) without that sprite.
IntArray* controlMarkers(Object* sprite, int32_t frame)
{
    return TouchControls::layoutMarkers(ASprite::fromSlot(sprite), frame);
}

}

IntArray* TouchControls::layoutMarkers(ASprite* sprite, int32_t frame)
{
    tolv::Static<IntArray*>* kept = nullptr;
    if (frame == kAirFrame)
        kept = &airMarkers;
    else if (frame == kGroundFrame)
        kept = &groundMarkers;
    else if (frame == kGroundFrameAlternate)
        kept = &groundAlternateMarkers;
    if (!sprite || !kept)
        return TouchInput::keepMarkers(nullptr);
    // A list of another length was read from another sprite: it is made again at this frame's
    // length, as a longer one would keep points past the end of this layout.
    IntArray* list = *kept;
    if (list && list->count() != 2 * sprite->countFrameMarkers(frame, -1))
        list = nullptr;
    list = ASprite::getFrameMarkers(sprite, frame, list, 0, -1);
    *kept = list;
    return TouchInput::keepMarkers(list);
}

void TouchControls::makeLayoutMarkers(ASprite* sprite)
{
    for (int32_t frame : { kAirFrame, kGroundFrame, kGroundFrameAlternate }) {
        if (sprite && frame < sprite->getFrameCount())
            layoutMarkers(sprite, frame);
    }
}

int32_t TouchControls::controlUnderPointer()
{
    return RaceStatics::playerAirborne() ? touchAirControls() : touchGroundControls();
}

int32_t TouchControls::firstControlHit(const Control* controls, int32_t count, int32_t radius)
{
    IntArray* markers = TouchInput::touchMarkers;
    if (!markers)
        return -1;
    int32_t px = 0;
    int32_t py = 0;
    if (!TouchInput::pointerPoint(px, py))
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        const Control& c = controls[i];
        // A frame with fewer markers than the layout names has no control there.
        if (2 * c.pair + 1 >= markers->count())
            continue;
        if (withinRadius(px - markers->get(2 * c.pair), py - markers->get(2 * c.pair + 1), radius)) {
            TouchInput::lightControl(c.highlight);
            return c.keyCode;
        }
    }
    return -1;
}

int32_t TouchControls::touchGroundControls()
{
    bool alternate = TouchInput::touchLayout != 0;
    ObjectArray* sprites = LifecycleStatics::sprites;
    Object* sprite = sprites ? sprites->get(kControlSprite) : nullptr;
    controlMarkers(sprite, alternate ? kGroundFrameAlternate : kGroundFrame);
    int32_t px = 0;
    int32_t py = 0;
    if (TouchInput::pointerPoint(px, py) && 560 < px && px < 640 && 390 < py && py < 480)
        return '5';
    static constexpr Control layout0[] = {
        { 4, '4', 0x1208 }, { 1, '8', 0x1102 }, { 2, '2', 0x1004 }, { 3, '6', 0x1306 },
    };
    static constexpr Control layout1[] = {
        { 3, '1', 0x140A }, { 4, '3', 0x150C }, { 2, '4', 0x1208 }, { 1, '6', 0x1306 },
    };
    return alternate ? firstControlHit(layout1, 4, 30) : firstControlHit(layout0, 4, 35);
}

int32_t TouchControls::touchAirControls()
{
    TouchInput::lightControl(0);
    ObjectArray* sprites = LifecycleStatics::sprites;
    Object* sprite = sprites ? sprites->get(kControlSprite) : nullptr;
    controlMarkers(sprite, kAirFrame);
    if (TouchInput::touchLayout != 0)
        return -1;
    static constexpr Control left[] = {
        { 5, '1', 0x140A }, { 6, '3', 0x150C }, { 2, '2', 0x1004 }, { 4, '4', 0x1208 }, { 3, '6', 0x1306 }, { 1, '8', 0x1102 },
    };
    static constexpr Control right[] = {
        { 11, '#', 0x1916 }, { 10, '7', 0x1614 }, { 8, '9', 0x1810 }, { 12, '5', 0x1718 }, { 9, '*', 0x1A12 },
    };
    if (TouchInput::pointerX < 320)
        return firstControlHit(left, 6, 30);
    return firstControlHit(right, 5, 30);
}
