#pragma once
// Statics that other subsystems own but that the race's track model, positions, opponents,
// set-up, update, scoring and objectives read or write. Each stays here until its owner's
// share of cGame is merged; then it is deleted here, so that cGame::name means the owner's.
//
// cGame inherits these statics.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct RaceProgressBorrowedStatics {
    // core (race state): fixed-point time since the last key release in the race.
    static inline tolv::Static<int64_t> raceIdleTime;
    // front end (main menu): true from start-up until the first choice in the main menu.
    static inline tolv::Static<int8_t> menuAttract;
    // render (race camera): the camera's segment and sub-position, and the projection values.
    static inline tolv::Static<int32_t> cameraSegment;
    static inline tolv::Static<int32_t> cameraSubPosition;
    static inline tolv::Static<int32_t> focalLength;
    static inline tolv::Static<int32_t> horizonY;
    static inline tolv::Static<int32_t> previousCameraSegment;
    // render (visible-row tables): per row an x, a depth and a y, their steps per unit of
    // sub-position, and the row's drop.
    static inline tolv::Static<IntArray*> rowX;
    static inline tolv::Static<IntArray*> rowZ;
    static inline tolv::Static<IntArray*> rowY;
    static inline tolv::Static<IntArray*> rowStepX;
    static inline tolv::Static<IntArray*> rowStepZ;
    static inline tolv::Static<IntArray*> rowStepY;
    static inline tolv::Static<IntArray*> rowDrop;
};
