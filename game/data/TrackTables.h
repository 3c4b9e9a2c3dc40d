#pragma once
// The track tables: every static through which the race simulation and the race renderer see
// the track of the current race. `TrackEntryLoader::loadTrack` (TrackEntryLoader.h) fills them from one
// entry of the track pack; the race unload drops them again (clearTrackTables).
//
// These are the names race and renderer code use; each static has one.
//
// Guarantees the loader gives to its readers (it refuses an entry that breaks one, see
// TrackEntryLoader.h):
//   - headingDivisor, trackSceneParams[8] and every segmentHalfWidth are non-zero divisors;
//   - every element's template id is below the template slot count when templates exist;
//   - every segment's surface type (segmentFlags & 0xFF) indexes the surface tables;
//   - every fork and join segment number is below trackSegmentCount;
//   - segmentFirstElement[trackSegmentCount] is the element count (at most 32767).
//
// The race tables (the object placements and kinds, block styles, edge zones, fog start, drift
// grip) come from the entry's optional race-tables section; an entry without it leaves them at
// the defaults declared at the end, so readers find an empty table rather than a stale one.
// Values the race reads that other tables already hold: the fog colour is trackTintColour2, the
// ground colour skyColour2, the track margin trackBorderWidth, and the ramp wall and speed-line
// colours by lighting variant are GameTables::colourList and GameTables::sceneColours.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct TrackTables {
    // ---- Scene header -------------------------------------------------------------------------
    // int[13], new for every load: [1] from the header; [2..7] three layer-id pairs (33, 34, then
    // 255 = no layer); [8], [9], [10] the texture pre-render parameters ([8] is the texture depth
    // divisor D, never 0); [0], [11], [12] stay 0.
    static inline tolv::Static<IntArray*, TrackTables> trackSceneParams;
    // The scene parameters let go with the race.
    static void dropSceneParams();
    static inline tolv::Static<int32_t, TrackTables> trackHeaderByte2;
    static inline tolv::Static<int32_t, TrackTables> trackHeaderByte3;
    static inline tolv::Static<int32_t, TrackTables> backgroundScrollBase;
    // Divides curve x distance for the background scroll of every player advance; never 0.
    static inline tolv::Static<int32_t, TrackTables> headingDivisor;
    static inline tolv::Static<int32_t, TrackTables> backgroundScrollRange;
    static inline tolv::Static<int32_t, TrackTables> backgroundHeadingFactor;
    // Colours are 0xFFrrggbb as read, except where the scene selection replaces them.
    // skyColour comes from the sky table of the chosen lighting variant, not from the header.
    static inline tolv::Static<int32_t, TrackTables> skyColour;
    // The ground colour below the panorama.
    static inline tolv::Static<int32_t, TrackTables> skyColour2;
    // Both 0x00EBEBEB when the weather is on. trackTintColour2 is the fog colour.
    static inline tolv::Static<int32_t, TrackTables> trackTintColour;
    static inline tolv::Static<int32_t, TrackTables> trackTintColour2;
    static inline tolv::Static<int32_t, TrackTables> trackHeaderValue;
    // int[3] and boolean[3]: the three layer rows' colour and flag (the flag byte was 1).
    static inline tolv::Static<IntArray*, TrackTables> layerColours;
    static inline tolv::Static<BoolArray*, TrackTables> layerFlags;
    // Layer-id pairs of trackSceneParams[2..7] with neither id 255 (1 with the fixed pairs).
    static inline tolv::Static<int32_t, TrackTables> trackLayerPairCount;
    static inline tolv::Static<int32_t, TrackTables> sceneColour3;
    static inline tolv::Static<int32_t, TrackTables> sceneColour4;
    static inline tolv::Static<int32_t, TrackTables> sceneColour5;
    // The shoulder beyond the track edges.
    static inline tolv::Static<int32_t, TrackTables> trackBorderWidth;
    static inline tolv::Static<int32_t, TrackTables> sceneColour6;
    static inline tolv::Static<int32_t, TrackTables> sceneColour7;
    static inline tolv::Static<bool, TrackTables> trackHeaderFlagA;
    // 0..7 bands of texture rows; 0 paints no textured row.
    static inline tolv::Static<int32_t, TrackTables> trackBandCount;
    static inline tolv::Static<int32_t, TrackTables> trackBandMask;
    // Bits set in trackBandMask below bit trackBandCount.
    static inline tolv::Static<int32_t, TrackTables> trackBandSetCount;
    static inline tolv::Static<bool, TrackTables> trackHeaderFlagB;
    static inline tolv::Static<int32_t, TrackTables> sceneColour8;
    static inline tolv::Static<int32_t, TrackTables> sceneColour9;

    // The scene header as the track entry gives it (TrackEntryLoader.h), with the scene parameters
    // made for the load. keepSceneHeader makes it the track's, counts trackBandSetCount from it and
    // puts trackMarkerSegment back to -1.
    struct SceneHeader {
        IntArray* sceneParams;
        int32_t headerByte2, headerByte3;
        int32_t backgroundScrollBase, headingDivisor, backgroundScrollRange, backgroundHeadingFactor;
        int32_t skyColour, skyColour2, trackTintColour, trackTintColour2, headerValue;
        IntArray* layerColours;
        BoolArray* layerFlags;
        int32_t layerPairCount;
        int32_t sceneColour3, sceneColour4, sceneColour5, borderWidth, sceneColour6, sceneColour7, sceneColour8, sceneColour9;
        bool headerFlagA, headerFlagB;
        int32_t bandCount, bandMask;
    };
    static void keepSceneHeader(const SceneHeader& header);
    // The scene choice replaces the header's sky colour by the lighting variant's, and both tint
    // colours by the weather's.
    static void replaceSkyColour(int32_t colour);
    static void replaceTintColours(int32_t colour);

    // Values every load resets: -1; int[3] zeros; 0; int[3] zeros; 0.
    static inline tolv::Static<int32_t, TrackTables> trackMarkerSegment;
    static inline tolv::Static<IntArray*, TrackTables> trackRowState;
    static inline tolv::Static<int32_t, TrackTables> trackElementCursor;
    static inline tolv::Static<IntArray*, TrackTables> trackRaceCounters;
    static inline tolv::Static<int8_t, TrackTables> trackZoneState;
    static void keepRowState(IntArray* rowState);
    static void keepRaceCounters(IntArray* counters);

    // ---- Sprites the track uses ---------------------------------------------------------------
    // boolean[148] made by the level loader before the track loads; track-object sprite ids the
    // track lists (sprite-use list, scenery, sprite records of the templates the route uses).
    static constexpr int32_t kTrackSpriteCount = 148;
    // trackSpriteUsed (which track-object sprites the track uses) is the level loader's (SpriteLoading.h).

    // ---- Surface types ------------------------------------------------------------------------
    // C as read; the tables below then have max(C, 1) rows (one white row of kind 0 when C = 0).
    static inline tolv::Static<int32_t, TrackTables> surfaceTypeCount;
    // int[C][2] side profiles {left, right}: < 0 a drop, > 0 a wall.
    static inline tolv::Static<ObjectArray*, TrackTables> surfaceOffsets;
    // int[C]: kind 1 marks the surface whose segments get flag kind 0x4000.
    static inline tolv::Static<IntArray*, TrackTables> surfaceKinds;
    // int[C][2] side colours of lighting variant 0.
    static inline tolv::Static<ObjectArray*, TrackTables> surfaceColours;
    // The side colours let go, last of the race's tables.
    static void dropSurfaceColours();
    static void keepSurfaceTypes(int32_t count, ObjectArray* offsets, ObjectArray* colours, IntArray* kinds);

    // ---- Scenery rows -------------------------------------------------------------------------
    // D as read, a signed byte: 0 or negative means no rows, and the three tables stay null.
    static inline tolv::Static<int8_t, TrackTables> sceneryCount;
    static inline tolv::Static<ShortArray*, TrackTables> scenerySprites;
    static inline tolv::Static<IntArray*, TrackTables> sceneryValueA;
    static inline tolv::Static<IntArray*, TrackTables> sceneryValueB;
    // The tables are null for a count of 0 or less.
    static void keepScenery(int8_t count, ShortArray* sprites, IntArray* valuesA, IntArray* valuesB);

    // ---- Element templates (track models) -----------------------------------------------------
    // Present only when the entry has templates; indexed by template id (the low 11 bits of an
    // element type word, also called the model id). S = the slot count = the tables' length.
    static inline tolv::Static<int32_t, TrackTables> elementTemplateCount;
    // short[S] record counts.
    static inline tolv::Static<ShortArray*, TrackTables> elementTemplateSizes;
    // Object[S] of Object[size] of short[] records (element 0 = record type); null for a slot
    // without a template or with one the route does not use.
    static inline tolv::Static<ObjectArray*, TrackTables> elementTemplates;
    // int[S]: template ids the route refers to, in order of first reference, then -1.
    static inline tolv::Static<IntArray*, TrackTables> usedElementTemplates;
    static inline tolv::Static<int32_t, TrackTables> usedElementTemplateCount;
    // boolean[S]: the template holds a type-11 record; the race calls it modelBoxesOnly (the
    // template's model collides by boxes only).
    static inline tolv::Static<BoolArray*, TrackTables> elementTemplateFlagged;
    // The templates' sizes, their box flags and the templates let go with the race, each
    // template's record list emptied first (the count and the used list stay).
    static void dropElementTemplates();
    // The template tables of S slots, made for an entry of `count` templates, none used yet; all
    // null for an entry without templates.
    static void keepElementTemplates(int32_t count, ShortArray* sizes, ObjectArray* templates, BoolArray* boxesOnly, IntArray* used);
    // Appends template `id` to usedElementTemplates (which has room for it).
    static void noteUsedTemplate(int32_t id);

    // ---- The route: segments ------------------------------------------------------------------
    // N, at least 1.
    static inline tolv::Static<int32_t, TrackTables> trackSegmentCount;
    // int[N]: (curve degrees << 11) / 360, 2048 units per turn.
    static inline tolv::Static<IntArray*, TrackTables> segmentCurve;
    // int[N]: ((slope in 2-degree steps << 11) / 360) x 2.
    static inline tolv::Static<IntArray*, TrackTables> segmentSlope;
    // short[N]: half-width x 40, never 0.
    static inline tolv::Static<ShortArray*, TrackTables> segmentHalfWidth;
    // boolean[N]: the segment's flag byte was 1; the race calls it segmentWeatherFlag (weather
    // particles over it).
    static inline tolv::Static<BoolArray*, TrackTables> segmentMarked;
    // short[N+1] prefix sums: segment i owns elements [i] .. [i+1]-1.
    static inline tolv::Static<ShortArray*, TrackTables> segmentFirstElement;
    // int[P][2] {key, value}, null when the route has none.
    static inline tolv::Static<ObjectArray*, TrackTables> segmentValuePairs;
    // int[N] flag words: bits 7..0 surface type, 14..12 kind (0x4000 for a kind-1 surface, whose
    // other high bits are dropped), bit 15 set by the race on run ends.
    static inline tolv::Static<IntArray*, TrackTables> segmentFlags;
    // int[4G] fork records {f0, f1, f2, f3}: leaving f0 or f1 leads to f2 (lateral <= 0) or f3.
    // Null when the route has none.
    static inline tolv::Static<IntArray*, TrackTables> trackForks;
    // int[4H] join records {j0, j1, j2, j3}: leaving j0 or j1 leads to j2. Null when none.
    static inline tolv::Static<IntArray*, TrackTables> trackJoins;
    // The route's N and segment tables; its value pairs, flag words, forks and joins (null when it
    // has none).
    static void keepSegments(int32_t count, ObjectArray* valuePairs, IntArray* curves, IntArray* slopes, ShortArray* halfWidths,
                             BoolArray* weatherFlags, ShortArray* firstElement);
    static void keepSegmentFlags(IntArray* flags);
    static void keepForksAndJoins(IntArray* forks, IntArray* joins);

    // ---- The route: elements (E = segmentFirstElement[N]) ---------------------------------------
    // short[E] type words: kind in bits 15..12 (0xA000 ramp, 0xB000 rail, 0x3000 model, ...),
    // template id in bits 10..0, bit 11 carried; -1 refers to no template.
    static inline tolv::Static<ShortArray*, TrackTables> elementType;
    // short[E] values; the race calls them elementHeight: the base of a ramp; base and rise
    // packed for rails and ledges.
    static inline tolv::Static<ShortArray*, TrackTables> elementValue;
    // short[E] lateral edges of kinds 0xA000 and 0xB000, else 0.
    static inline tolv::Static<ShortArray*, TrackTables> elementLeft;
    static inline tolv::Static<ShortArray*, TrackTables> elementRight;
    // short[E] the two parameters of kind 0xA000, else 0; the race calls them elementProfileStart
    // and elementProfileEnd (the profile's start and end angles).
    static inline tolv::Static<ShortArray*, TrackTables> elementParamA;
    static inline tolv::Static<ShortArray*, TrackTables> elementParamB;
    // int[E] high << 8 | low of kind 0xA000, else 0; the race calls it elementStyle (the ramp's
    // style, low 0: walls).
    static inline tolv::Static<IntArray*, TrackTables> elementWord;
    // The route let go with the race: the segment tables but the element ranges, the element
    // tables but the styles, the forks and the joins.
    static void dropRoute();
    static void keepElements(ShortArray* types, ShortArray* heights, ShortArray* lefts, ShortArray* rights, ShortArray* profileStarts,
                             ShortArray* profileEnds, IntArray* styles);

    // ---- Fixed tables set up by every load ----------------------------------------------------
    static inline tolv::Static<int32_t, TrackTables> textureSlotBase;  // 175
    static inline tolv::Static<int32_t, TrackTables> textureSlotExtra; // 173
    static void setTextureSlots(int32_t base, int32_t extra);
    // The tile textures of the rasterisers (Object[348]) are the cached frames' textureTiles and
    // textureSizes (CachedFrames.h), which the track entry creates.
    // int[5] per gear: {180, 180, 160, 150, 150}, 160 each, {0, 0, 10, 20, 20}.
    static inline tolv::Static<IntArray*, TrackTables> cameraDistanceByGear;
    static inline tolv::Static<IntArray*, TrackTables> focalByGear;
    static inline tolv::Static<IntArray*, TrackTables> cameraLiftByGear;
    // The three per-gear tables let go with the race.
    static void dropGearTables();
    static void keepGearCameras(IntArray* distance, IntArray* focal, IntArray* lift);

    // ---- Race tables (the race-tables section): without it, empty with these defaults ----------
    // Object placements by placement id (the id of element kinds 0x1000 and 0x4000): lateral
    // position and object kind. Null without the section, so those elements find no object.
    static inline tolv::Static<IntArray*, TrackTables> placementX;
    static inline tolv::Static<IntArray*, TrackTables> placementKind;
    static void keepPlacements(IntArray* xs, IntArray* kinds);
    // Object kinds, K of them: collision width, effect, drawing height; hit effects as int[2K]
    // {sprite slot, animation} (sprite 0: none); parameters as Object[K] of int[] or null;
    // the track-object sprite drawn for the kind (-1 none), whose frame becomes cached frame
    // 175 + kind (TrackEntryLoader::shareObjectKindFrames). Null without kinds.
    static inline tolv::Static<IntArray*, TrackTables> objectKindWidth;
    static inline tolv::Static<IntArray*, TrackTables> objectKindEffect;
    static inline tolv::Static<IntArray*, TrackTables> objectKindHitEffect;
    static inline tolv::Static<IntArray*, TrackTables> objectKindHeight;
    static inline tolv::Static<ObjectArray*, TrackTables> objectKindParams;
    static inline tolv::Static<IntArray*, TrackTables> objectKindSprite;
    static void keepObjectKinds(IntArray* widths, IntArray* effects, IntArray* heights, IntArray* sprites, IntArray* hitEffects,
                                ObjectArray* params);
    // 0: objects drawn at their plain scale.
    static inline tolv::Static<int32_t, TrackTables> objectZoom;
    // The zoom shrinks by `by` towards 0.
    static void shrinkObjectZoom(int32_t by)
    {
        if (objectZoom > 0) {
            objectZoom -= by;
            if (objectZoom < 0)
                objectZoom = 0;
        }
    }
    // Block styles by the low byte of a 0xB000 type word: top texture (a track-object sprite id),
    // top colour (0: textured), wall colour. Null without styles.
    static inline tolv::Static<ShortArray*, TrackTables> blockTexture;
    static inline tolv::Static<IntArray*, TrackTables> blockTopColour;
    static inline tolv::Static<IntArray*, TrackTables> blockWallColour;
    static void keepBlockStyles(ShortArray* textures, IntArray* tops, IntArray* walls);
    // Edge zones of the loaded route: none (zoneCount 0, tables null) without the section.
    static inline tolv::Static<int8_t, TrackTables> zoneCount;
    static inline tolv::Static<IntArray*, TrackTables> zoneFirst;
    static inline tolv::Static<IntArray*, TrackTables> zoneLast;
    static inline tolv::Static<IntArray*, TrackTables> zonePeriod;
    static inline tolv::Static<IntArray*, TrackTables> zoneLeftModel;
    static inline tolv::Static<IntArray*, TrackTables> zoneRightModel;
    static inline tolv::Static<IntArray*, TrackTables> zoneFlags;
    static void keepZones(int8_t count, IntArray* first, IntArray* last, IntArray* period, IntArray* leftModel, IntArray* rightModel,
                          IntArray* flags);
    // No fog: no depth reaches it, so the fog factor is never computed.
    static constexpr int32_t kNoFog = 0x7FFFFFFF;
    static inline tolv::Static<int32_t, TrackTables> fogStart;
    // Full grip.
    static constexpr int32_t kFullGrip = 100;
    static inline tolv::Static<int32_t, TrackTables> driftGripPercent;
    // The section's object zoom, fog start (kNoFog for none) and drift grip.
    static void keepZoomFogAndGrip(int32_t zoom, int32_t fog, int32_t grip);

    // Drops every table above and sets every value to its state before a load (the defaults
    // above for the race tables). trackSpriteUsed belongs to the level loader and
    // stays.
    static void clearTrackTables();
};
