#pragma once
// The track tables: every static through which the race simulation and the race renderer see
// the track of the current race. `TrackEntryLoader::loadTrack` (TrackEntryLoader.h) fills them from one
// entry of the track pack; the race unload drops them again (clearTrackTables).
//
// These are the canonical names. Race and renderer code was also written against other names for
// several of them; each such name is noted as "also read as" beside the static it means, and code
// uses the name declared here.
//
// Guarantees the loader gives to its readers (it refuses an entry that breaks one, see
// TrackEntryLoader.h):
//   - headingDivisor, trackSceneParams[8] and every segmentHalfWidth are non-zero divisors;
//   - every element's template id is below the template slot count when templates exist;
//   - every segment's surface type (segmentFlags & 0xFF) indexes the surface tables;
//   - every fork and join segment number is below trackSegmentCount;
//   - segmentFirstElement[trackSegmentCount] is the element count (at most 32767).
//
// Tables that no loader fills (the object placements and kinds, block styles, edge zones, fog
// start, drift grip) are declared at the end with the defaults they hold, so readers find an
// empty table rather than a stale one.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct TrackTables {
    // ---- Scene header -------------------------------------------------------------------------
    // int[13], new for every load: [1] from the header; [2..7] three layer-id pairs (33, 34, then
    // 255 = no layer); [8], [9], [10] the texture pre-render parameters ([8] is the texture depth
    // divisor D, never 0); [0], [11], [12] stay 0. Also read as `levelDescriptor`.
    static inline tolv::Static<IntArray*> trackSceneParams;
    static inline tolv::Static<int32_t> trackHeaderByte2;
    static inline tolv::Static<int32_t> trackHeaderByte3;
    static inline tolv::Static<int32_t> backgroundScrollBase;
    // Divides curve x distance for the background scroll of every player advance; never 0. Also
    // read as `backgroundScrollDivisor`.
    static inline tolv::Static<int32_t> headingDivisor;
    static inline tolv::Static<int32_t> backgroundScrollRange;
    static inline tolv::Static<int32_t> backgroundHeadingFactor;
    // Colours are 0xFFrrggbb as read, except where the scene selection replaces them.
    // skyColour comes from the sky table of the chosen lighting variant, not from the header.
    static inline tolv::Static<int32_t> skyColour;
    // Also read as `groundColour` (below the panorama).
    static inline tolv::Static<int32_t> skyColour2;
    // Both 0x00EBEBEB when the weather is on. trackTintColour2 is also read as `fogColour`.
    static inline tolv::Static<int32_t> trackTintColour;
    static inline tolv::Static<int32_t> trackTintColour2;
    static inline tolv::Static<int32_t> trackHeaderValue;
    // int[3] and boolean[3]: the three layer rows' colour and flag (the flag byte was 1).
    static inline tolv::Static<IntArray*> layerColours;
    static inline tolv::Static<BoolArray*> layerFlags;
    // Layer-id pairs of trackSceneParams[2..7] with neither id 255 (1 with the fixed pairs).
    static inline tolv::Static<int32_t> trackLayerPairCount;
    static inline tolv::Static<int32_t> sceneColour3;
    static inline tolv::Static<int32_t> sceneColour4;
    static inline tolv::Static<int32_t> sceneColour5;
    // Also read as `trackMargin` (the shoulder beyond the track edges).
    static inline tolv::Static<int32_t> trackBorderWidth;
    static inline tolv::Static<int32_t> sceneColour6;
    static inline tolv::Static<int32_t> sceneColour7;
    static inline tolv::Static<bool> trackHeaderFlagA;
    // 0..7 bands of texture rows; 0 paints no textured row. Also read as `trackHeaderCount`.
    static inline tolv::Static<int32_t> trackBandCount;
    static inline tolv::Static<int32_t> trackBandMask;
    // Bits set in trackBandMask below bit trackBandCount.
    static inline tolv::Static<int32_t> trackBandSetCount;
    static inline tolv::Static<bool> trackHeaderFlagB;
    static inline tolv::Static<int32_t> sceneColour8;
    static inline tolv::Static<int32_t> sceneColour9;

    // Values every load resets: -1; int[3] zeros; 0; int[3] zeros; 0.
    static inline tolv::Static<int32_t> trackMarkerSegment;
    static inline tolv::Static<IntArray*> trackRowState;
    static inline tolv::Static<int32_t> trackElementCursor;
    static inline tolv::Static<IntArray*> trackRaceCounters;
    static inline tolv::Static<int8_t> trackZoneState;

    // ---- Sprites the track uses ---------------------------------------------------------------
    // boolean[148] made by the level loader before the track loads; track-object sprite ids the
    // track lists (sprite-use list, scenery, sprite records of the templates the route uses).
    static constexpr int32_t kTrackSpriteCount = 148;
    // trackSpriteUsed (which track-object sprites the track uses) is the level loader's (SpriteLoading.h).

    // ---- Surface types ------------------------------------------------------------------------
    // C as read; the tables below then have max(C, 1) rows (one white row of kind 0 when C = 0).
    static inline tolv::Static<int32_t> surfaceTypeCount;
    // int[C][2] side profiles {left, right}: < 0 a drop, > 0 a wall. Also read as
    // `surfaceSideProfiles`.
    static inline tolv::Static<ObjectArray*> surfaceOffsets;
    // int[C]: kind 1 marks the surface whose segments get flag kind 0x4000.
    static inline tolv::Static<IntArray*> surfaceKinds;
    // int[C][2] side colours of lighting variant 0. Also read as `surfaceSideColours`.
    static inline tolv::Static<ObjectArray*> surfaceColours;

    // ---- Scenery rows -------------------------------------------------------------------------
    // D as read, a signed byte: 0 or negative means no rows, and the three tables stay null.
    static inline tolv::Static<int8_t> sceneryCount;
    static inline tolv::Static<ShortArray*> scenerySprites;
    static inline tolv::Static<IntArray*> sceneryValueA;
    static inline tolv::Static<IntArray*> sceneryValueB;

    // ---- Element templates (track models) -----------------------------------------------------
    // Present only when the entry has templates; indexed by template id (the low 11 bits of an
    // element type word, also called the model id). S = the slot count = the tables' length.
    static inline tolv::Static<int32_t> elementTemplateCount;
    // short[S] record counts. Also read as `segmentRecordCounts`.
    static inline tolv::Static<ShortArray*> elementTemplateSizes;
    // Object[S] of Object[size] of short[] records (element 0 = record type); null for a slot
    // without a template or with one the route does not use. Also read as `segmentRecords`.
    static inline tolv::Static<ObjectArray*> elementTemplates;
    // int[S]: template ids the route refers to, in order of first reference, then -1.
    static inline tolv::Static<IntArray*> usedElementTemplates;
    static inline tolv::Static<int32_t> usedElementTemplateCount;
    // boolean[S]: the template holds a type-11 record. Also read as `modelBoxesOnly`.
    static inline tolv::Static<BoolArray*> elementTemplateFlagged;

    // ---- The route: segments ------------------------------------------------------------------
    // N, at least 1. Also read as `segmentCount`.
    static inline tolv::Static<int32_t> trackSegmentCount;
    // int[N]: (curve degrees << 11) / 360, 2048 units per turn.
    static inline tolv::Static<IntArray*> segmentCurve;
    // int[N]: ((slope in 2-degree steps << 11) / 360) x 2.
    static inline tolv::Static<IntArray*> segmentSlope;
    // short[N]: half-width x 40, never 0.
    static inline tolv::Static<ShortArray*> segmentHalfWidth;
    // boolean[N]: the segment's flag byte was 1. Also read as `segmentWeatherFlag`.
    static inline tolv::Static<BoolArray*> segmentMarked;
    // short[N+1] prefix sums: segment i owns elements [i] .. [i+1]-1. Also read as
    // `segmentElementStart`.
    static inline tolv::Static<ShortArray*> segmentFirstElement;
    // int[P][2] {key, value}, null when the route has none. Also read as `segmentTags`.
    static inline tolv::Static<ObjectArray*> segmentValuePairs;
    // int[N] flag words: bits 7..0 surface type, 14..12 kind (0x4000 for a kind-1 surface, whose
    // other high bits are dropped), bit 15 set by the race on run ends.
    static inline tolv::Static<IntArray*> segmentFlags;
    // int[4G] fork records {f0, f1, f2, f3}: leaving f0 or f1 leads to f2 (lateral <= 0) or f3.
    // Null when the route has none. Also read as `forkTable`.
    static inline tolv::Static<IntArray*> trackForks;
    // int[4H] join records {j0, j1, j2, j3}: leaving j0 or j1 leads to j2. Null when none. Also
    // read as `joinTable`.
    static inline tolv::Static<IntArray*> trackJoins;

    // ---- The route: elements (E = segmentFirstElement[N]) ---------------------------------------
    // short[E] type words: kind in bits 15..12 (0xA000 ramp, 0xB000 rail, 0x3000 model, ...),
    // template id in bits 10..0, bit 11 carried; -1 refers to no template.
    static inline tolv::Static<ShortArray*> elementType;
    // short[E]. Also read as `elementHeight`.
    static inline tolv::Static<ShortArray*> elementValue;
    // short[E] lateral edges of kinds 0xA000 and 0xB000, else 0.
    static inline tolv::Static<ShortArray*> elementLeft;
    static inline tolv::Static<ShortArray*> elementRight;
    // short[E] the two parameters of kind 0xA000, else 0. Also read as `elementProfileStart` and
    // `elementProfileEnd`.
    static inline tolv::Static<ShortArray*> elementParamA;
    static inline tolv::Static<ShortArray*> elementParamB;
    // int[E] high << 8 | low of kind 0xA000, else 0. Also read as `elementStyle`.
    static inline tolv::Static<IntArray*> elementWord;

    // ---- Fixed tables set up by every load ----------------------------------------------------
    static inline tolv::Static<int32_t> textureSlotBase;  // 175
    static inline tolv::Static<int32_t> textureSlotExtra; // 173
    // The tile textures of the rasterisers (Object[348]) are the cached frames' textureTiles and
    // textureSizes (CachedFrames.h), which the track entry creates.
    // int[5] per gear: {180, 180, 160, 150, 150}, 160 each, {0, 0, 10, 20, 20}.
    static inline tolv::Static<IntArray*> cameraDistanceByGear;
    static inline tolv::Static<IntArray*> focalByGear;
    static inline tolv::Static<IntArray*> cameraLiftByGear;

    // ---- Tables no loader fills: empty, with these defaults -----------------------------------
    // Object placements (element kind 0x1000) and object kinds: null, so placement and pickup
    // elements find no object.
    static inline tolv::Static<IntArray*> placementX;
    static inline tolv::Static<IntArray*> placementKind;
    static inline tolv::Static<IntArray*> objectKindWidth;
    static inline tolv::Static<IntArray*> objectKindEffect;
    static inline tolv::Static<IntArray*> objectKindHitEffect;
    static inline tolv::Static<IntArray*> objectKindHeight;
    static inline tolv::Static<ObjectArray*> objectKindParams;
    // 0: objects drawn at their plain scale.
    static inline tolv::Static<int32_t> objectZoom;
    // Block styles: null.
    static inline tolv::Static<ShortArray*> blockTexture;
    static inline tolv::Static<IntArray*> blockTopColour;
    static inline tolv::Static<IntArray*> blockWallColour;
    // Ramp wall colours and speed-line colours by lighting variant: null (read as 0).
    static inline tolv::Static<IntArray*> rampColours;
    static inline tolv::Static<IntArray*> speedLineColours;
    // Edge zones: none (zoneCount 0, tables null).
    static inline tolv::Static<int8_t> zoneCount;
    static inline tolv::Static<IntArray*> zoneFirst;
    static inline tolv::Static<IntArray*> zoneLast;
    static inline tolv::Static<IntArray*> zonePeriod;
    static inline tolv::Static<IntArray*> zoneLeftModel;
    static inline tolv::Static<IntArray*> zoneRightModel;
    static inline tolv::Static<IntArray*> zoneFlags;
    // No fog: no depth reaches it, so the fog factor is never computed.
    static constexpr int32_t kNoFog = 0x7FFFFFFF;
    static inline tolv::Static<int32_t> fogStart;
    // Full grip.
    static constexpr int32_t kFullGrip = 100;
    static inline tolv::Static<int32_t> driftGripPercent;

    // Drops every table above and sets every value to its state before a load (the defaults
    // above for the tables no loader fills). trackSpriteUsed belongs to the level loader and
    // stays.
    static void clearTrackTables();
};
