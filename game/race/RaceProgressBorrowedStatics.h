#pragma once
// Statics that other subsystems own but that the race's track model, positions, opponents,
// set-up, update, scoring and objectives read or write. Each line names its owner; it goes once
// the owner's declaration is inherited by cGame. (Those the rider simulation borrows already,
// such as the camera's segment and focal length, are read under its declarations.)
//
// cGame inherits these statics.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct RaceProgressBorrowedStatics {
    // Race camera (renderer).
    static inline tolv::Static<int32_t> cameraLateral;
    static inline tolv::Static<int32_t> previousCameraSubPosition;
    static inline tolv::Static<int32_t> previousCameraHeading;
    // Track painter (renderer): the top of the painted track.
    // Visible-row tables (renderer): per row an x, a depth and a y, their steps per unit of
    // sub-position, and the row's drop.
    // Entity painter (renderer): the hit effect of a placed object.
    static inline tolv::Static<int32_t> hitEffectSprite;
    static inline tolv::Static<int32_t> hitEffectAnim;
    static inline tolv::Static<int32_t> hitEffectOffsetX;
    // Level load (game core): boolean[12], an objective may still be announced.
    static inline tolv::Static<BoolArray*> objectiveActive;
    // Options screen (front end): the player hops onto low rails he meets (on from start-up).
    static inline tolv::Static<int8_t> optionFlag4;
    // Main menu (front end): true from start-up until the first choice in the main menu.
    static inline tolv::Static<int8_t> menuAttract;
};
