/*
 * Builds track pack values that several fields share. The element factories pack a kind, an
 * optional mirror bit and a template id into the type word. shapeWord range-checks a segment's
 * curve, slope and half-width and packs them into one word, throwing FormatError when a value is
 * out of range. plain() gives an entry the writer can use as a starting fixture. The template
 * tables give the value count and value width of each record type.
 */
#include "tools/formats/TrackModel.h"

#include "tools/formats/FormatError.h"

#include <string>

namespace tools {

TrackElement TrackElement::model(uint16_t templateId, int16_t lateral, bool mirrored)
{
    TrackElement e;
    // The id is cut to bits 10..0, so it cannot reach the mirror bit 11 or the kind bits 15..12.
    // model(3, 120, true) gives 0x3000 | 0x0800 | 3 = 0x3803.
    e.type = static_cast<uint16_t>(kElementModel | (mirrored ? kElementMirror : 0) | (templateId & 0x7FF));
    e.value = lateral;
    return e;
}

TrackElement TrackElement::ramp(uint16_t templateId, int16_t value, int16_t left, int16_t right, uint8_t paramA,
                                uint8_t paramB, uint8_t high, uint8_t low)
{
    TrackElement e;
    e.type = static_cast<uint16_t>(kElementRamp | (templateId & 0x7FF));
    e.value = value;
    e.left = left;
    e.right = right;
    e.paramA = paramA;
    e.paramB = paramB;
    e.high = high;
    e.low = low;
    return e;
}

TrackElement TrackElement::rail(uint16_t templateId, int16_t value, int16_t left, int16_t right)
{
    TrackElement e;
    e.type = static_cast<uint16_t>(kElementRail | (templateId & 0x7FF));
    e.value = value;
    e.left = left;
    e.right = right;
    return e;
}

uint16_t shapeWord(int32_t curve, int32_t slope, int32_t halfWidth)
{
    if (curve < -16 || curve > 15)
        throw FormatError("curve " + std::to_string(curve) + " is outside -16..15 degrees");
    if (slope < -16 || slope > 15)
        throw FormatError("slope " + std::to_string(slope) + " is outside -16..15 steps");
    if (halfWidth < 0 || halfWidth > 63)
        throw FormatError("half-width " + std::to_string(halfWidth) + " is outside 0..63");
    // Negative values are stored as five-bit two's complement. shapeWord(-2, -2, 20) gives 30 <<
    // 11 | 30 << 6 | 20 = 0xF794.
    return static_cast<uint16_t>((static_cast<uint32_t>(curve) & 31) << 11 | (static_cast<uint32_t>(slope) & 31) << 6
                                 | static_cast<uint32_t>(halfWidth));
}

uint16_t TrackSegment::shapeWord() const { return tools::shapeWord(curve, slope, halfWidth); }

TrackSegment TrackSegment::shaped(int32_t curve, int32_t slope, int32_t halfWidth)
{
    TrackSegment s;
    s.curve = curve;
    s.slope = slope;
    s.halfWidth = halfWidth;
    return s;
}

size_t TrackRoute::elementCount() const
{
    size_t n = 0;
    for (const auto& segment : segments)
        n += segment.elements.size();
    return n;
}

TrackEntry TrackEntry::plain()
{
    TrackEntry entry;
    // Sets a non-zero heading divisor and a non-zero texture depth divisor (textureParams[0]), so
    // neither value used as a divisor is 0.
    entry.header.headingDivisor = 64;
    entry.header.textureParams = { 16, 4, 2 };
    entry.header.bandCount = 1;
    entry.header.bandMask = 1;
    entry.surfaces.push_back(SurfaceType {});
    return entry;
}

int32_t templateValueCount(int32_t type, int32_t frames)
{
    // Types 4, 5 and 16 scale with the template's frame count; for example, type 4 with 3 frames
    // has 18 values.
    switch (type) {
    case 0:
        return 12;
    case 1:
    case 3:
    case 6:
    case 7:
    case 11:
        return 4;
    case 2:
        return 10;
    case 4:
        return 6 * frames;
    case 5:
        return 3 * frames;
    case 8:
        return 2;
    case 9:
    case 10:
    case 12:
        return 1;
    case 13:
        return 5;
    case 14:
    case 15:
        return 9;
    case 16:
        return 8 * frames;
    default:
        return -1;
    }
}

// Type 0's byte values are the twelve bytes of its four RGB triples.
bool templateValueIsByte(int32_t type) { return type == 0 || type == 5 || type == 8 || type == 9 || type == 10; }

}
