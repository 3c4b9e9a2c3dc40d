#pragma once
// One entry of the track pack as plain data: the scene header by field, the sprite-use list, the
// element templates, the surface types, the scenery rows and the routes. TrackWriter.h turns it
// into the entry's bytes, TrackReader.h reads bytes back into it, TrackLint.h checks it against
// what the game relies on, and TrackSource.h reads it from the readable source in
// content/tracks/. Tests build their fixtures with it in memory:
//
//   tools::TrackEntry entry = tools::TrackEntry::plain();   // one surface, sane header
//   tools::TrackRoute& route = entry.routes.emplace_back();
//   route.segments.resize(40, tools::TrackSegment::shaped(0, -2, 20));
//   route.segments[5].elements.push_back(tools::TrackElement::model(3, 120));
//   std::vector<uint8_t> payload = tools::writeTrackEntry(entry);
//
// Field names follow the game's statics of the same value (TrackTables.h in game/data).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tools {

// 0xRRGGBB; the alpha byte is not stored.
using Rgb = uint32_t;

struct TrackLayer {
    Rgb colour = 0;
    uint8_t flag = 0; // 1 = set
};

struct TrackHeader {
    uint8_t sceneParam1 = 0; // trackSceneParams[1]
    uint8_t headerByte2 = 0;
    uint8_t headerByte3 = 0;
    uint16_t backgroundScrollBase = 0;
    uint16_t headingDivisor = 1;
    uint16_t backgroundScrollRange = 0;
    uint16_t backgroundHeadingFactor = 0;
    Rgb skyColour = 0;
    Rgb skyColour2 = 0;
    Rgb trackTintColour = 0;
    Rgb trackTintColour2 = 0;
    uint16_t headerValue = 0;
    std::array<TrackLayer, 3> layers {};
    // trackSceneParams[8], [9], [10]; [8] is the texture depth divisor.
    std::array<uint16_t, 3> textureParams { 1, 0, 0 };
    // sceneColour3 .. sceneColour9.
    std::array<Rgb, 7> sceneColours {};
    uint16_t borderWidth = 0;
    bool flagA = false;
    uint8_t bandCount = 1; // 0..7
    uint8_t bandMask = 1;  // 0..15
    uint8_t flagB = 0;
    // The bytes the game skips or ignores, written as they are (0 by default).
    uint8_t skipped0 = 0;
    std::array<uint8_t, 2> skipped4 {};
    std::array<uint8_t, 8> skippedWords {}; // the two bytes after each of the four u16 of 6..21
    std::array<uint8_t, 4> skipped22 {};
    uint16_t ignored83 = 0;
};

// One record of a template: its type byte and its data values in file order (s16 or u8 as the
// type's layout says; for type 0 the twelve bytes of the four RGB triples).
struct TemplateRecord {
    int32_t type = 0;
    std::vector<int32_t> values;
};

struct ElementTemplate {
    int32_t slot = 0; // 0..255
    std::vector<TemplateRecord> records;
};

struct SurfaceType {
    int8_t side0 = 0; // < 0 a drop, > 0 a wall
    int8_t side1 = 0;
    uint8_t kind = 0; // 1: segments on it become kind 0x4000
    Rgb colour0 = 0xFFFFFF;
    Rgb colour1 = 0xFFFFFF;
};

struct SceneryRow {
    uint8_t sprite = 0;
    int32_t valueA = 0;
    int32_t valueB = 0;
};

// Element kinds the game tells apart (bits 15..12 of the type word).
inline constexpr uint16_t kElementPlacement = 0x1000;
inline constexpr uint16_t kElementModel = 0x3000;
inline constexpr uint16_t kElementPickup = 0x4000;
inline constexpr uint16_t kElementRamp = 0xA000;
inline constexpr uint16_t kElementRail = 0xB000;
inline constexpr uint16_t kElementMirror = 0x0800;
inline constexpr uint16_t kNoTemplate = 0xFFFF;

struct TrackElement {
    uint16_t type = kNoTemplate; // kind | template id (bits 10..0); 0xFFFF names no template
    int16_t value = 0;
    // Kinds 0xA000 and 0xB000 only.
    int16_t left = 0;
    int16_t right = 0;
    // Kind 0xA000 only.
    uint8_t paramA = 0;
    uint8_t paramB = 0;
    uint8_t high = 0;
    uint8_t low = 0;

    uint16_t kind() const { return type & 0xF000; }
    // A track model (template) placed at a lateral offset; mirrored flips it left to right.
    static TrackElement model(uint16_t templateId, int16_t lateral, bool mirrored = false);
    static TrackElement ramp(uint16_t templateId, int16_t value, int16_t left, int16_t right, uint8_t paramA, uint8_t paramB,
                             uint8_t high, uint8_t low);
    static TrackElement rail(uint16_t templateId, int16_t value, int16_t left, int16_t right);
};

struct TrackSegment {
    int32_t curve = 0;     // degrees, -16..15
    int32_t slope = 0;     // steps of 2 degrees, -16..15
    int32_t halfWidth = 1; // units of 40, 0..63
    uint8_t flag = 0;      // 1 marks the segment
    uint16_t flags = 0;    // the flag word: bits 7..0 surface type, 14..12 kind code
    std::vector<TrackElement> elements;

    uint16_t shapeWord() const;
    static TrackSegment shaped(int32_t curve, int32_t slope, int32_t halfWidth);
};

using SegmentRecord = std::array<uint16_t, 4>;

// The race tables: what the race and the renderer read beside the route and that the older
// layout of the entry does not hold. Optional; an entry without them races with no placed
// objects, no edge zones, no fog, full drift grip and no block styles.
struct ObjectKind {
    int16_t width = 0;       // collision width; 0: riders pass through
    uint8_t effect = 0;      // 0 push aside (drawn upright), 1 quarter speed, 2 halve speed, 3 kick (1..3 lie on the snow)
    int16_t height = 0;      // the upright drawing's lift above the snow
    uint8_t sprite = 255;    // track-object sprite drawn for the kind (its frame 0); 255 none
    uint8_t hitSprite = 0;   // sprite slot of the hit effect; 0 none
    uint8_t hitAnim = 0;
    std::vector<int16_t> params; // [1] is the start value a pickup of this kind gives a track object
};

struct ObjectPlacement {
    int16_t x = 0;    // lateral position
    uint8_t kind = 0; // an object kind
};

// Repeating models beside the track over a segment range of one route.
struct EdgeZone {
    uint8_t route = 0;
    uint16_t first = 0;
    uint16_t last = 0;
    uint8_t period = 1;       // a model every `period` segments
    uint8_t leftModel = 255;  // template ids; 255 none
    uint8_t rightModel = 255;
    uint8_t flags = 0;        // bit 0 mirrors the left model, bit 1 the right one
};

// Looks of the element kind 0xB000 by its style, the low byte of the type word.
struct BlockStyle {
    uint8_t texture = 0;  // track-object sprite whose frame textures the top
    bool flatTop = false; // the top is filled with topColour instead
    Rgb topColour = 0;
    Rgb wallColour = 0;
};

inline constexpr uint16_t kNoFogStart = 0xFFFF;
// The race tables follow the last route, opened by these two words: a route never starts with
// 65535 segments followed by this pair count and first shape byte.
inline constexpr uint16_t kRaceTablesMarker = 0xFFFF;
inline constexpr uint16_t kRaceTablesTag = 0x5254;

struct RaceTables {
    std::vector<ObjectKind> objectKinds;
    std::vector<ObjectPlacement> placements; // by placement id, the id of elements 0x1000 and 0x4000
    uint16_t objectZoom = 0;
    std::vector<EdgeZone> zones;
    uint16_t fogStart = kNoFogStart; // depth where the fog starts (a segment is 256 deep)
    uint8_t driftGripPercent = 100;
    std::vector<BlockStyle> blockStyles;
};

struct TrackRoute {
    std::vector<std::array<uint16_t, 2>> valuePairs;
    std::vector<TrackSegment> segments;
    std::vector<SegmentRecord> forks; // {f0, f1, f2, f3}
    std::vector<SegmentRecord> joins; // {j0, j1, j2, j3}

    size_t elementCount() const;
};

struct TrackEntry {
    TrackHeader header;
    std::vector<uint8_t> spriteUse;
    uint16_t templateSlots = 0;
    std::vector<ElementTemplate> templates;
    std::vector<SurfaceType> surfaces;
    std::vector<SceneryRow> scenery;
    // The route count byte; -1 writes the number of routes. The game ignores it.
    int32_t routeCountByte = -1;
    std::vector<TrackRoute> routes;
    // Written after the routes when present.
    std::optional<RaceTables> raceTables;

    // A header with non-zero divisors and one band, one plain surface, no routes.
    static TrackEntry plain();
};

// The shape word of a segment: curve in bits 15..11, slope in 10..6, half-width in 5..0.
uint16_t shapeWord(int32_t curve, int32_t slope, int32_t halfWidth);

// How many data values a record of this type has, given the template's frame count n; -1 for a
// type outside the table (a record of its type byte alone, which the game drops).
int32_t templateValueCount(int32_t type, int32_t frames);
// Whether value k of a record of this type is one byte (else a signed 16-bit value).
bool templateValueIsByte(int32_t type);

}
