#pragma once
// The statics of the race scene's outer layers: the sky panorama, the weather and spray particles,
// the touch-control and balance overlays and the race HUD.
//
// Names the layers read under another owner's name: the ground colour is TrackTables::skyColour2,
// the shoulder width trackBorderWidth, the side colours surfaceColours (variant 0) and
// GameTables::terrainColours (variants 1..3), the panorama's palette SceneSelection::skyVariant,
// the weather mode SceneSelection::weatherOn, the flake and streak colours GameTables::
// weatherColours and weatherGreys, the balance warning LoadStatics::balanceWarningAnim, the total score
// Career::trickScore and the race time RaceTiming::raceTimeMs.

#include "game/sprites/ASprite.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct SceneLayerStatics {
    // ---- Sky and terrain ----------------------------------------------------------------------
    static inline tolv::Static<int8_t> skyEnabled;
    // The panorama (frame 0 is drawn) and the width of that frame.
    static inline tolv::Static<ASprite*> skySprite;
    // The panorama drawn from now on (null: none).
    static void useSkySprite(ASprite* sprite) { skySprite = sprite; }
    static inline tolv::Static<int32_t> skyWidth;
    // Horizontal scroll of the panorama: 320 - skyWidth / 2 at race start.
    static inline tolv::Static<int32_t> skyScroll;

    // ---- Weather: 150 slots, a ring of 10 rows of up to 15 particles -------------------------
    static inline tolv::Static<ByteArray*> weatherColour;
    static inline tolv::Static<ByteArray*> weatherDriftX;
    static inline tolv::Static<ByteArray*> weatherFall;
    static inline tolv::Static<IntArray*> weatherX;
    static inline tolv::Static<IntArray*> weatherY;
    static inline tolv::Static<int32_t> weatherSegment;
    static inline tolv::Static<int32_t> weatherLastSegment;
    static inline tolv::Static<int32_t> weatherRowBase;
    static inline tolv::Static<int32_t> weatherDensity;


    // ---- Speed lines: five {angle, offset} pairs (int[10]) -----------------------------------
    static inline tolv::Static<IntArray*> speedLines;


    // ---- HUD ---------------------------------------------------------------------------------
    // Height of the black bar at the top (0 = no bars); letterboxTop is the bottom bar.
    static inline tolv::Static<int32_t> letterboxBar;
    // Frames since the result banner started.
    static inline tolv::Static<int32_t> resultBannerTime;
    // The three-phase pulse: phase -1 idle, 0, 1, 2; its time, start delay and value.
    static inline tolv::Static<int32_t> hudPulsePhase;
    static inline tolv::Static<int32_t> hudPulseTime;
    static inline tolv::Static<int32_t> hudPulseDelay;
    static inline tolv::Static<int32_t> hudPulseValue;
    static inline tolv::Static<IntArray*> hudPulseDurations;
    // char[] buffers of every length up to kHudTextMax: the HUD formats its numbers and times
    // into one of these, so a race frame allocates nothing.
    static constexpr int32_t kHudTextMax = 64;
    static inline tolv::Static<ObjectArray*> hudTexts;

    // The layers' part of the game's static initialiser.
    static void initSceneLayerStatics();
};
