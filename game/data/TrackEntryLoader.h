#pragma once
// TrackEntryLoader::loadTrack: reads one entry of the track pack (string constant 296; the track index is
// the entry number) strictly in sequence into the track tables (TrackTables.h), choosing one of
// its routes (the event index within the track).
//
// Entry layout (big-endian, after the entry's format byte):
//   85 bytes  scene header (below)
//   1 + n     sprite-use list: u8 n, n track-object sprite ids
//   ...       element templates (TrackTemplates.h)
//   2 + 9C    surface types: u16 C, C rows {s8 side 0, s8 side 1, u8 kind, RGB colour 0, RGB colour 1}
//   1 + 9D    scenery: u8 D read as a signed byte, D > 0 rows {u8 sprite, s32 A, s32 B}
//   1         route count, ignored
//   ...       routes (TrackRoutes.h)
//   ...       optional race tables (TrackRaceTables.h), ending the entry
//
// Scene header, by offset: 0 skipped; 1 u8 trackSceneParams[1]; 2 u8 trackHeaderByte2; 3 u8
// trackHeaderByte3; 4 two bytes skipped; 6, 10, 14, 18: u16 and two bytes skipped for
// backgroundScrollBase, headingDivisor, backgroundScrollRange, backgroundHeadingFactor; 22 four
// bytes skipped; 26, 29, 32, 35 RGB skyColour, skyColour2, trackTintColour, trackTintColour2; 38
// u16 trackHeaderValue; 40 three layers {RGB colour, u8 flag (1 = set)}; 52 three u16
// trackSceneParams[8..10]; 58 RGB sceneColour3, 4, 5; 67 u16 trackBorderWidth; 69 RGB
// sceneColour6, 7; 75 packed byte: bit 7 trackHeaderFlagA, bits 6..4 trackBandCount, bits 3..0
// trackBandMask; 76 u8 trackHeaderFlagB (not 0); 77 RGB sceneColour8, 9; 83 u16 ignored.
//
// The load, in order: the header; the scene selection (SceneSelection.h); the sprite-use list;
// the templates; the surface types; the scenery; the routes before the wanted one skipped and
// the wanted one read; the routes after it passed over and the race tables read; the fixed tables (texture slots, per-gear camera tables); the templates
// the route does not use pruned; the pack closed.
//
// Damaged data is refused, never half loaded: every table is dropped first, and when anything
// fails (a count the entry cannot hold, a segment number beyond the route, an entry shorter than
// its contents, a missing pack or entry) the loader logs what and where, drops every table again
// and returns with the exception pending, so the level load stops on it. The pack stays open
// then; the next pack open replaces it. Values the race and the renderer check where they use
// them (divisors, template ids, surface types, placement ids, styles) are kept as read.

#include "runtime/Arrays.h"

#include <cstdint>

struct TrackEntryLoader {
    // Layer-id pairs the loader writes after each layer row; 255 is no layer.
    static constexpr int32_t kNoLayer = 255;
    static constexpr int32_t kTextureSlotBase = 175;
    static constexpr int32_t kTextureSlotExtra = 173;
    // The race's camera constants the per-gear tables start from.
    static constexpr int32_t kCameraDistanceBase = 180;
    static constexpr int32_t focalBase = 160; // every gear's focal length, the race's starting one

    static void loadTrack(int32_t track, int32_t route);

    // The parts of a load, in their order; each leaves an exception pending on failure.
    // The header fills the scene parameters made for the load.
    static void readSceneHeader(IntArray* params);
    static void readSpriteUseList();
    static void readSurfaceTypes();
    static void readScenery();
    static void makeFixedTables();
};
