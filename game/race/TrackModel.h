#pragma once
// The race's view of the track: the small queries over the loader's track tables (forks and
// joins, segment tags, zone markers, the slope scale), the zone-run pass of the race set-up and
// the animation of the scenery records.
//
// The tables themselves belong to the track loader (game/data/TrackTables.h), which also keeps
// their defaults for the tables no loader fills; the race reads them there by their own names.
//
// Scenery records are kept per element template (the loader's elementTemplates, indexed by the
// template id); "every record of every segment" walks every template slot.

#include "game/data/TrackTables.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct TrackModel {
    // Flag word fields.
    static constexpr int32_t kZoneMask = 0x7000;
    static constexpr int32_t kZoneHazard = 0x1000;
    static constexpr int32_t kZoneGate = 0x2000;
    static constexpr int32_t kZoneHazardFall = 0x3000;
    static constexpr int32_t kZoneRun = 0x4000;
    static constexpr int32_t kRunEnd = 0x8000;

    // Element kinds (type word & 0xF000).
    static constexpr int32_t kElementPlacement = 0x1000;
    static constexpr int32_t kElementModel = 0x3000;
    static constexpr int32_t kElementPickup = 0x4000;
    static constexpr int32_t kElementRamp = 0xA000;
    static constexpr int32_t kElementRail = 0xB000;
    static constexpr int32_t kElementLedge = 0xC000;

    // Scenery record kinds.
    static constexpr int32_t kRecordMoverA = 6;
    static constexpr int32_t kRecordMoverB = 7;
    static constexpr int32_t kRecordFrames = 8;
    static constexpr int32_t kRecordZoneMarker = 10;
    // recordClock (frame steps summed) paces the frame records: one step each time it reaches
    // 400.
    static constexpr int32_t kRecordFramePeriod = 400;

    // ---- Race statics of the track ------------------------------------------------------------
    static inline tolv::Static<int32_t> recordClock;
    // The horizontal background scroll that the player's advance moves.
    static inline tolv::Static<int32_t> backgroundScroll;
    // A new race: the background at its start.
    static void resetBackgroundScroll() { backgroundScroll = 0; }
    static void scrollBackground(int32_t amount) { backgroundScroll += amount; }
    // The index the last successful findForkEntry found. A race does not start it again: it only
    // remembers the answer of the last lookup in the track's fork table, and the HUD reads it
    // only while the view shows a fork's branches, which the projection or the rider reaches
    // through a lookup of that fork in the same race.
    static inline tolv::Static<int32_t> lastForkEntry;

    // ---- Queries ------------------------------------------------------------------------------
    // The value of the first {segment, value} tag of the segment; 0 when there is none.
    static int32_t findSegmentTag(int32_t segment);
    // Index (a multiple of 4) of the first fork entry whose field 0 or 1 is the segment, else
    // -1; a found index is also kept in lastForkEntry.
    static int32_t findForkEntry(int32_t segment);
    // The same over fields 2 and 3 (the first segments of the branches).
    static int32_t findForkEntryByBranch(int32_t segment);
    // First join entry whose field 0 or 1 (last segments of the branches) is the segment.
    static int32_t findJoinEntry(int32_t segment);
    // First join entry whose field 2 or 3 is the segment.
    static int32_t findJoinEntryByTarget(int32_t segment);
    // Field 0, 1, 2 or 3 of the fork or join entry at index i, as the table's own bounds allow.
    // Defined for those four fields only.
    template<int Field>
    static int32_t forkField(int32_t i);
    template<int Field>
    static int32_t joinField(int32_t i);
    // A kind-10 record among the records of the model with that number.
    static bool segmentHasZoneMarker(int32_t segment);
    // v - v x slope / 113 (113 is 20 degrees in 2048ths of a turn).
    static int32_t scaleBySlope(int32_t v, int32_t segment);

    // Per-segment reads that tolerate a missing table or a segment outside it (0 then).
    static int32_t curveAt(int32_t segment);
    static int32_t slopeAt(int32_t segment);
    static int32_t halfWidthAt(int32_t segment);
    static int32_t flagsAt(int32_t segment);
    static int32_t zoneModeAt(int32_t segment) { return flagsAt(segment) & kZoneMask; }
    // Elements of the segment: [first, end).
    static int32_t firstElementOf(int32_t segment);
    static int32_t endElementOf(int32_t segment);

    // ---- Set-up and per-frame passes ----------------------------------------------------------
    // Sets bit 0x8000 on the last segment of every run of 0x4000 segments that ends before the
    // loop's end.
    static void markZoneEnds();
    static void resetSceneryRecords();
    static void animateSceneryRecords();

    // The records of the model with that number: Object[] of short[], or null.
    static ObjectArray* recordsOf(int32_t model);
    static int32_t recordCountOf(int32_t model);
};
