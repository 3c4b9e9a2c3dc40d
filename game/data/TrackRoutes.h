#pragma once
// The routes of a track entry: one per event of the track, each a loop of segments down the same
// mountain. The loader skips the routes before the wanted one and reads that one into the segment
// and element tables of TrackTables.h.
//
// Route layout (big-endian):
//   u16 N segments | u8 P | P x {u16 key, u16 value} | N x {u16 shape, u8 flag, u8 element count}
//   | the elements of all segments in order | N x u16 flag word | u8 G | G x 4 u16 forks
//   | u8 H | H x 4 u16 joins
// Element: s16 type word, s16 value, then for kind 0xA000 s16 left, s16 right, u8 A, u8 B,
// u8 high, u8 low; for kind 0xB000 s16 left, s16 right; nothing more for other kinds.
//
// Shape word: bits 15..11 the curve in degrees and bits 10..6 the slope in 2-degree steps (both
// 5-bit two's complement, -16..15), bits 5..0 the half-width in units of 40.
//
// Damage the reader refuses (IOException pending, with a log line): no segments (the race wraps
// its segment numbers by N), more than 32767 elements (the element index is a short), a fork or
// join segment >= N, counts beyond the bytes left. A flag word whose surface type lies beyond the
// surface tables is kept as read: only the surface rule, which looks the type up, passes it by.

#include <cstdint>

struct TrackRoutes {
    // The fields of a shape word, and the table values made from them.
    static int32_t shapeCurve(int32_t shape);     // -16..15 degrees
    static int32_t shapeSlope(int32_t shape);     // -16..15 steps of 2 degrees
    static int32_t shapeHalfWidth(int32_t shape); // 0..63
    static int32_t curveUnits(int32_t degrees);   // (degrees << 11) / 360, toward zero
    static int32_t slopeUnits(int32_t steps);     // ((steps << 11) / 360) x 2
    static constexpr int32_t kHalfWidthUnit = 40;

    // Passes over one whole route.
    static void skipRoute();
    // Passes over the rest of a route whose segment count was already read; the tables keep
    // what they hold.
    static void skipRouteAfterCount(int32_t segments);
    // Reads one route into the segment and element tables.
    static void readRoute();
};
