#pragma once
// The statics of the race scene's outer layers: the sky panorama, the speed lines and the HUD's
// letterbox bar. The weather's particles are Particles', the HUD's clocks RaceHud's and its text
// buffers HudText's.
//
// Names the layers read under another owner's name: the ground colour is TrackTables::skyColour2,
// the shoulder width trackBorderWidth, the side colours surfaceColours (variant 0) and
// GameTables::terrainColours (variants 1..3), the panorama's palette SceneSelection::skyVariant,
// the weather mode SceneSelection::weatherMode, the flake and streak colours GameTables::
// weatherColours and weatherGreys, the balance warning LoadStatics::anim26, the total score
// Career::score and the race time RaceTiming::raceTimeMs.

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
    // The race's panorama and the width of its frame 0; dropped with the race (the width stays).
    static void useSky(ASprite* sky, int32_t width);
    static void dropSky();
    // Horizontal scroll of the panorama: 320 - skyWidth / 2 at race start.
    static inline tolv::Static<int32_t> skyScroll;
    // The panorama's width from its frame 0 (0 without one), and its scroll centred.
    static void measureSky();
    // The panorama centred: its scroll back to 320 - skyWidth / 2.
    static void centreSky();

    // ---- Speed lines: five {angle, offset} pairs (int[10]) -----------------------------------
    static inline tolv::Static<IntArray*> speedLines;
    // Makes the speed lines' record of `length` ints unless there is one.
    static void allocSpeedLines(int32_t length);


    // ---- HUD ---------------------------------------------------------------------------------
    // Height of the black bar at the top (0 = no bars); letterboxTop is the bottom bar.
    static inline tolv::Static<int32_t> letterboxBar;

    // The layers' part of the game's static initialiser.
    static void initSceneLayerStatics();
};
