/*
 * Works out which whole quadrants an arc covers, after bringing its start and end angles into
 * range.
 */
#include "platform/lcdui/EllipseWalk.h"

namespace lcdui {

namespace {

// Angles above 360 fall into 1..360; smaller ones, negative ones included, stay.
int64_t reduceAngle(int64_t angle)
{
    // For example, 450 becomes 90 and 720 becomes 360. An end of exactly 360 stays 360 rather than
    // wrapping to 0, so quadrant 8 can be reached.
    if (angle > 360)
        return (angle - 1) % 360 + 1;
    return angle;
}

}

int32_t ArcPoints(int32_t startAngle, int32_t arcAngle)
{
    int64_t start = reduceAngle(startAngle);
    // The end is reduced from the already reduced start. For example, start 450 with arc 90 gives
    // start 90, end 180 and mask 2.
    int64_t end = reduceAngle(start + arcAngle);
    int32_t mask = 0;
    if (start == 0 && end >= 90)
        mask |= 1;
    if (start <= 90 && end >= 180)
        mask |= 2;
    if (start <= 180 && end >= 270)
        mask |= 4;
    if (start <= 270 && end == 360)
        mask |= 8;
    return mask;
}

}
