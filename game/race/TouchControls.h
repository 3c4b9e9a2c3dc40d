#pragma once
// The race's touch controls: the marker points of the control sprite's frame (ground, the
// alternate ground layout, or air) are the centres of round controls, and a stylus point within a
// control's radius is that control's key. The hit control's highlight code goes to
// TouchInput::touchHighlight, and the frame's marker list is TouchInput::touchMarkers.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class ASprite;

struct TouchControls {
    // Layout frames of the control sprite: the air (and the rail balance), the ground and the
    // alternate ground.
    static constexpr int32_t kAirFrame = 32;
    static constexpr int32_t kGroundFrame = 33;
    static constexpr int32_t kGroundFrameAlternate = 34;

    // The key code under the pointer, or -1: the air controls while the player is airborne.
    static int32_t controlUnderPointer();
    static int32_t touchGroundControls();
    static int32_t touchAirControls();

    // The marker points of a layout frame of the control sprite, now TouchInput::touchMarkers;
    // null without the sprite or for a frame without markers. Each layout keeps a list of its
    // own, exactly as long as its frame's points, so a highlight read against one layout never
    // finds another layout's points: it is made the first time (makeLayoutMarkers makes them all
    // in the level load) and filled again later, so neither a paint nor a stylus press in a race
    // makes one.
    static IntArray* layoutMarkers(ASprite* sprite, int32_t frame);
    static void makeLayoutMarkers(ASprite* sprite);

private:
    static inline tolv::Static<IntArray*> airMarkers;
    static inline tolv::Static<IntArray*> groundMarkers;
    static inline tolv::Static<IntArray*> groundAlternateMarkers;

    struct Control {
        int32_t pair;
        int32_t keyCode;
        int32_t highlight;
    };
    static int32_t firstControlHit(const Control* controls, int32_t count, int32_t radius);
};
