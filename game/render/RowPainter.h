#pragma once
// The per-row painter: after the track surface, everything that stands on the track is painted row
// by row from far to near (edge-zone models, the elements of each row's segment, and the riders and
// objects of the row's draw list), each row clipped so nothing of it shows below the top of the
// nearer track surface.

#include "runtime/Statics.h"

#include <cstdint>

struct RowPainter {
    // Edge offsets of the zone model being drawn (0 outside a zone model).
    static inline tolv::Static<int32_t> zoneEdgeNear;
    static inline tolv::Static<int32_t> zoneEdgeFar;
    // Lateral drift of the near rows, for the speed lines.
    static inline tolv::Static<int32_t> trackDriftX;
    static void paintSegments(bool secondPass);
};
