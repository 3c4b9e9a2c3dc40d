/*
 * Decodes a track entry payload into a TrackEntry by moving one ByteReader forward through its
 * sections in file order: the scene header, sprite-use ids, element templates, surface rows,
 * scenery rows, a route count byte, the routes, and, when present, the race tables. Each helper
 * leaves the reader at the start of the next section, so the order of calls is the layout.
 * raceTablesNext looks at the next words without consuming them, which lets the route loop stop
 * where the tables begin.
 */
#include "tools/formats/TrackReader.h"

#include "tools/formats/ByteReader.h"

#include <string>

namespace tools {

namespace {

// Packs three bytes, red first, as 0xRRGGBB, so bytes 0x12 0x34 0x56 give 0x123456. The reads are
// separate statements, which keeps their order fixed.
Rgb rgb(ByteReader& in)
{
    const uint32_t r = in.u8();
    const uint32_t g = in.u8();
    const uint32_t b = in.u8();
    return r << 16 | g << 8 | b;
}

TrackHeader readHeader(ByteReader& in)
{
    TrackHeader h;
    h.skipped0 = in.u8();
    h.sceneParam1 = in.u8();
    h.headerByte2 = in.u8();
    h.headerByte3 = in.u8();
    // A braced list evaluates its elements left to right, so the first byte read lands in element
    // 0.
    h.skipped4 = { in.u8(), in.u8() };
    // Each of these words is followed by two bytes kept in skippedWords. The loop therefore reads
    // four groups of four bytes, and the pointers must stay in file order.
    uint16_t* words[4] = { &h.backgroundScrollBase, &h.headingDivisor, &h.backgroundScrollRange, &h.backgroundHeadingFactor };
    for (size_t i = 0; i < 4; ++i) {
        *words[i] = in.u16be();
        h.skippedWords[2 * i] = in.u8();
        h.skippedWords[2 * i + 1] = in.u8();
    }
    for (auto& b : h.skipped22)
        b = in.u8();
    h.skyColour = rgb(in);
    h.skyColour2 = rgb(in);
    h.trackTintColour = rgb(in);
    h.trackTintColour2 = rgb(in);
    h.headerValue = in.u16be();
    for (auto& layer : h.layers) {
        layer.colour = rgb(in);
        layer.flag = in.u8();
    }
    for (auto& p : h.textureParams)
        p = in.u16be();
    for (size_t i = 0; i < 3; ++i)
        h.sceneColours[i] = rgb(in);
    h.borderWidth = in.u16be();
    h.sceneColours[3] = rgb(in);
    h.sceneColours[4] = rgb(in);
    // One byte holds three fields: bit 7 is flagA, bits 4..6 are bandCount (0..7) and bits 0..3
    // are bandMask. For example, 0xB5 gives flagA true, bandCount 3 and bandMask 5.
    const uint8_t packed = in.u8();
    h.flagA = (packed & 0x80) != 0;
    h.bandCount = (packed >> 4) & 7;
    h.bandMask = packed & 15;
    h.flagB = in.u8();
    h.sceneColours[5] = rgb(in);
    h.sceneColours[6] = rgb(in);
    h.ignored83 = in.u16be();
    return h;
}

TrackRoute readRoute(ByteReader& in)
{
    TrackRoute route;
    const uint16_t segments = in.u16be();
    const uint8_t pairs = in.u8();
    for (int i = 0; i < pairs; ++i)
        route.valuePairs.push_back({ in.u16be(), in.u16be() });
    std::vector<uint8_t> counts;
    for (int i = 0; i < segments; ++i) {
        const uint16_t shape = in.u16be();
        TrackSegment s;
        // The shape word packs curve in bits 11..15, signed through the arithmetic shift of the
        // int16. It packs slope in bits 6..10 as a five-bit signed value and halfWidth in bits
        // 0..5. For example, 0xF8C5 gives curve -1, slope 3 and halfWidth 5.
        s.curve = static_cast<int16_t>(shape) >> 11;
        const int32_t slope = (shape >> 6) & 31;
        s.slope = slope >= 16 ? slope - 32 : slope;
        s.halfWidth = shape & 63;
        s.flag = in.u8();
        // The element counts are held aside because the elements come after all the segment
        // headers, not after each one.
        counts.push_back(in.u8());
        route.segments.push_back(s);
    }
    for (size_t i = 0; i < route.segments.size(); ++i) {
        for (int k = 0; k < counts[i]; ++k) {
            TrackElement e;
            e.type = in.u16be();
            e.value = in.i16be();
            // Ramps and rails carry left and right offsets, and ramps carry four more bytes, so an
            // element's length depends on its kind.
            if (e.kind() == kElementRamp || e.kind() == kElementRail) {
                e.left = in.i16be();
                e.right = in.i16be();
            }
            if (e.kind() == kElementRamp) {
                e.paramA = in.u8();
                e.paramB = in.u8();
                e.high = in.u8();
                e.low = in.u8();
            }
            route.segments[i].elements.push_back(e);
        }
    }
    for (auto& segment : route.segments)
        segment.flags = in.u16be();
    // Forks are read before joins. Each list has its own one-byte count and four words per record.
    for (auto* records : { &route.forks, &route.joins }) {
        const uint8_t n = in.u8();
        for (int i = 0; i < n; ++i)
            records->push_back({ in.u16be(), in.u16be(), in.u16be(), in.u16be() });
    }
    return route;
}

// Whether the race tables start here: their two opening words.
bool raceTablesNext(ByteReader& in)
{
    if (in.remaining() < 4)
        return false;
    const size_t at = in.position();
    const bool marked = in.u16be() == kRaceTablesMarker && in.u16be() == kRaceTablesTag;
    // With fewer than four bytes left, the function returns false without reading. Restoring the
    // position lets the caller read either a route or the tables from the same place. The second
    // word is read only when the first one matches.
    in.seek(at);
    return marked;
}

RaceTables readRaceTables(ByteReader& in)
{
    // The marker and tag words were already checked by raceTablesNext, so they are skipped here.
    in.u16be();
    in.u16be();
    RaceTables t;
    const uint8_t kinds = in.u8();
    for (int i = 0; i < kinds; ++i) {
        ObjectKind k;
        k.width = in.i16be();
        k.effect = in.u8();
        k.height = in.i16be();
        k.sprite = in.u8();
        k.hitSprite = in.u8();
        k.hitAnim = in.u8();
        const uint8_t params = in.u8();
        for (int p = 0; p < params; ++p)
            k.params.push_back(in.i16be());
        t.objectKinds.push_back(std::move(k));
    }
    const uint16_t placements = in.u16be();
    for (int i = 0; i < placements; ++i) {
        ObjectPlacement p;
        p.x = in.i16be();
        p.kind = in.u8();
        t.placements.push_back(p);
    }
    t.objectZoom = in.u16be();
    const uint8_t zones = in.u8();
    for (int i = 0; i < zones; ++i) {
        EdgeZone z;
        z.route = in.u8();
        z.first = in.u16be();
        z.last = in.u16be();
        z.period = in.u8();
        z.leftModel = in.u8();
        z.rightModel = in.u8();
        z.flags = in.u8();
        t.zones.push_back(z);
    }
    t.fogStart = in.u16be();
    t.driftGripPercent = in.u8();
    const uint8_t blocks = in.u8();
    for (int i = 0; i < blocks; ++i) {
        BlockStyle b;
        b.texture = in.u8();
        b.flatTop = in.u8() != 0;
        b.topColour = rgb(in);
        b.wallColour = rgb(in);
        t.blockStyles.push_back(b);
    }
    // Bytes after the section are not read, as the game does not read them.
    return t;
}

}

TrackEntry readTrackEntry(std::span<const uint8_t> payload)
{
    ByteReader in(payload, "track entry");
    TrackEntry entry;
    entry.header = readHeader(in);
    const uint8_t sprites = in.u8();
    for (int i = 0; i < sprites; ++i)
        entry.spriteUse.push_back(in.u8());

    entry.templateSlots = in.u16be();
    const uint16_t templates = in.u16be();
    for (int t = 0; t < templates; ++t) {
        ElementTemplate tpl;
        tpl.slot = in.u8();
        const uint16_t records = in.u16be();
        // The frame count starts at zero for each template. A type-8 record's first value sets it,
        // and templateValueCount uses it to size every later record of that template.
        int32_t frames = 0;
        for (int r = 0; r < records; ++r) {
            TemplateRecord record;
            record.type = in.u8();
            const int32_t count = templateValueCount(static_cast<int8_t>(record.type), frames);
            const bool bytes = templateValueIsByte(record.type);
            for (int32_t k = 0; k < count; ++k)
                record.values.push_back(bytes ? in.u8() : in.i16be());
            if (record.type == 8)
                frames = record.values[0];
            tpl.records.push_back(std::move(record));
        }
        entry.templates.push_back(std::move(tpl));
    }

    const uint16_t surfaces = in.u16be();
    for (int i = 0; i < surfaces; ++i) {
        SurfaceType s;
        s.side0 = static_cast<int8_t>(in.u8());
        s.side1 = static_cast<int8_t>(in.u8());
        s.kind = in.u8();
        s.colour0 = rgb(in);
        s.colour1 = rgb(in);
        entry.surfaces.push_back(s);
    }
    // The scenery count is a signed byte, so 0x80 reads as -128 and the loop reads no rows.
    const int8_t scenery = static_cast<int8_t>(in.u8());
    for (int i = 0; i < scenery; ++i) {
        SceneryRow row;
        row.sprite = in.u8();
        row.valueA = in.i32be();
        row.valueB = in.i32be();
        entry.scenery.push_back(row);
    }
    // This byte is kept so it can be written back; the loop below does not consult it.
    entry.routeCountByte = in.u8();
    while (!in.atEnd()) {
        if (raceTablesNext(in)) {
            entry.raceTables = readRaceTables(in);
            break;
        }
        entry.routes.push_back(readRoute(in));
    }
    return entry;
}

}
