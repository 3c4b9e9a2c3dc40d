#pragma once
// The per-row painter: after the track surface, everything that stands on the track is painted row
// by row from far to near (edge-zone models, the elements of each row's segment, and the riders and
// objects of the row's draw list), each row clipped so nothing of it shows below the top of the
// nearer track surface.

#include <cstdint>

struct RowPainter {
    static void paintSegments(bool secondPass);
};
