/*
 * Serialises a TrackEntry through one ByteWriter, in the same order and widths that readTrackEntry
 * reads. writeTrackEntry calls the section writers in layout order, and each section writer can
 * also be called on its own. Counts, packed fields and template values are checked against their
 * field widths before they are written. A value that does not fit throws FormatError, and the
 * message names what did not fit. Template records keep the same running frame count as the
 * reader, so the value counts agree in both directions.
 */
#include "tools/formats/TrackWriter.h"

#include "tools/formats/FormatError.h"

#include <string>

namespace tools {

namespace {

// Writes red, green, then blue from 0xRRGGBB, the reverse of the reader's packing. For example,
// 0x123456 gives 0x12 0x34 0x56, and any bits above the lowest 24 are dropped.
void rgb(ByteWriter& out, Rgb colour)
{
    out.u8(static_cast<uint8_t>(colour >> 16));
    out.u8(static_cast<uint8_t>(colour >> 8));
    out.u8(static_cast<uint8_t>(colour));
}

// Narrows a count to its one-byte field and throws, naming what and the count, when it exceeds
// 255. count16 does the same with a limit of 65535.
uint8_t count8(size_t n, const char* what)
{
    if (n > 255)
        throw FormatError(std::string(what) + ": " + std::to_string(n) + " do not fit a one-byte count");
    return static_cast<uint8_t>(n);
}

uint16_t count16(size_t n, const char* what)
{
    if (n > 65535)
        throw FormatError(std::string(what) + ": " + std::to_string(n) + " do not fit a two-byte count");
    return static_cast<uint16_t>(n);
}

// frames is shared by all records of one template, so each record's expected value count depends
// on the type-8 records before it.
void writeRecord(ByteWriter& out, const TemplateRecord& record, int32_t& frames, int32_t slot)
{
    // The type is checked before the narrowing cast, which would otherwise turn 256 into 0.
    if (record.type < 0 || record.type > 255)
        throw FormatError("template " + std::to_string(slot) + ": record type " + std::to_string(record.type)
                          + " is not a byte");
    out.u8(static_cast<uint8_t>(record.type));
    const int32_t wanted = templateValueCount(static_cast<int8_t>(record.type), frames);
    // A negative count means no values, which matches the reader, whose loop reads nothing in that
    // case.
    const size_t expected = wanted < 0 ? 0 : static_cast<size_t>(wanted);
    if (record.values.size() != expected)
        throw FormatError("template " + std::to_string(slot) + ": a type-" + std::to_string(record.type) + " record has "
                          + std::to_string(record.values.size()) + " values; it takes " + std::to_string(expected)
                          + (wanted >= 0 && record.type != 8 ? " with the frame count " + std::to_string(frames) : std::string()));
    const bool bytes = templateValueIsByte(record.type);
    for (int32_t v : record.values) {
        // Byte values must lie in 0..255 and other values in -32768..32767, matching the reader's
        // unsigned byte and signed word reads.
        if (bytes) {
            if (v < 0 || v > 255)
                throw FormatError("template " + std::to_string(slot) + ": value " + std::to_string(v) + " of a type-"
                                  + std::to_string(record.type) + " record is not a byte");
            out.u8(static_cast<uint8_t>(v));
        } else {
            if (v < -32768 || v > 32767)
                throw FormatError("template " + std::to_string(slot) + ": value " + std::to_string(v) + " of a type-"
                                  + std::to_string(record.type) + " record does not fit 16 bits");
            out.i16be(static_cast<int16_t>(v));
        }
    }
    // The frame count is updated after the values are written, so the type-8 record itself is
    // sized with the previous frame count, as in the reader.
    if (record.type == 8)
        frames = record.values[0];
}

void writeRecords(ByteWriter& out, const std::vector<SegmentRecord>& records, const char* what)
{
    // Writes one count byte, then every word of each record in order.
    out.u8(count8(records.size(), what));
    for (const auto& record : records) {
        for (uint16_t segment : record)
            out.u16be(segment);
    }
}

}

void writeTrackHeader(ByteWriter& out, const TrackHeader& h)
{
    // start lets the final check measure this header alone, even when the writer already holds
    // earlier bytes.
    const size_t start = out.size();
    out.u8(h.skipped0);
    out.u8(h.sceneParam1);
    out.u8(h.headerByte2);
    out.u8(h.headerByte3);
    out.u8(h.skipped4[0]);
    out.u8(h.skipped4[1]);
    const uint16_t words[4] = { h.backgroundScrollBase, h.headingDivisor, h.backgroundScrollRange, h.backgroundHeadingFactor };
    for (int i = 0; i < 4; ++i) {
        out.u16be(words[i]);
        out.u8(h.skippedWords[static_cast<size_t>(2 * i)]);
        out.u8(h.skippedWords[static_cast<size_t>(2 * i + 1)]);
    }
    for (uint8_t b : h.skipped22)
        out.u8(b);
    rgb(out, h.skyColour);
    rgb(out, h.skyColour2);
    rgb(out, h.trackTintColour);
    rgb(out, h.trackTintColour2);
    out.u16be(h.headerValue);
    for (const TrackLayer& layer : h.layers) {
        rgb(out, layer.colour);
        out.u8(layer.flag);
    }
    for (uint16_t p : h.textureParams)
        out.u16be(p);
    for (int i = 0; i < 3; ++i)
        rgb(out, h.sceneColours[static_cast<size_t>(i)]);
    out.u16be(h.borderWidth);
    rgb(out, h.sceneColours[3]);
    rgb(out, h.sceneColours[4]);
    // Values out of range would spill into the neighbouring fields. For example, a band mask of 16
    // sets bit 4, which would read back as a higher band count.
    if (h.bandCount > 7 || h.bandMask > 15)
        throw FormatError("band count " + std::to_string(h.bandCount) + " (0..7) or band mask " + std::to_string(h.bandMask)
                          + " (0..15) does not fit the packed byte");
    // Puts flagA in bit 7, bandCount in bits 4..6 and bandMask in bits 0..3, so true, 3 and 5 give
    // 0xB5.
    out.u8(static_cast<uint8_t>((h.flagA ? 0x80 : 0) | h.bandCount << 4 | h.bandMask));
    out.u8(h.flagB);
    rgb(out, h.sceneColours[5]);
    rgb(out, h.sceneColours[6]);
    out.u16be(h.ignored83);
    // The header must be exactly 85 bytes long. Any other length, for instance from arrays of a
    // different size in the model, is rejected after the bytes are written.
    if (out.size() - start != 85)
        throw FormatError("the scene header came out " + std::to_string(out.size() - start) + " bytes long, not 85");
}

// slots is written as given; only the template and record counts are taken from the vectors.
void writeTrackTemplates(ByteWriter& out, uint16_t slots, const std::vector<ElementTemplate>& templates)
{
    out.u16be(slots);
    out.u16be(count16(templates.size(), "templates"));
    for (const ElementTemplate& t : templates) {
        if (t.slot < 0 || t.slot > 255)
            throw FormatError("template slot " + std::to_string(t.slot) + " does not fit a byte");
        out.u8(static_cast<uint8_t>(t.slot));
        out.u16be(count16(t.records.size(), "records of a template"));
        // The frame count is reset for each template, as the reader does.
        int32_t frames = 0;
        for (const TemplateRecord& record : t.records)
            writeRecord(out, record, frames, t.slot);
    }
}

void writeTrackRoute(ByteWriter& out, const TrackRoute& route)
{
    out.u16be(count16(route.segments.size(), "segments"));
    out.u8(count8(route.valuePairs.size(), "value pairs"));
    for (const auto& pair : route.valuePairs) {
        out.u16be(pair[0]);
        out.u16be(pair[1]);
    }
    // Segment headers, element lists and segment flags are written in three separate passes
    // because the file groups each kind across all segments. The element count written here
    // matches the second pass because both come from elements.size().
    for (const TrackSegment& segment : route.segments) {
        out.u16be(segment.shapeWord());
        out.u8(segment.flag);
        out.u8(count8(segment.elements.size(), "elements of a segment"));
    }
    for (const TrackSegment& segment : route.segments) {
        for (const TrackElement& e : segment.elements) {
            out.u16be(e.type);
            out.i16be(e.value);
            if (e.kind() == kElementRamp || e.kind() == kElementRail) {
                out.i16be(e.left);
                out.i16be(e.right);
            }
            if (e.kind() == kElementRamp) {
                out.u8(e.paramA);
                out.u8(e.paramB);
                out.u8(e.high);
                out.u8(e.low);
            }
        }
    }
    for (const TrackSegment& segment : route.segments)
        out.u16be(segment.flags);
    writeRecords(out, route.forks, "forks");
    writeRecords(out, route.joins, "joins");
}

void writeRaceTables(ByteWriter& out, const RaceTables& t)
{
    out.u16be(kRaceTablesMarker);
    out.u16be(kRaceTablesTag);
    out.u8(count8(t.objectKinds.size(), "object kinds"));
    for (const ObjectKind& k : t.objectKinds) {
        out.i16be(k.width);
        out.u8(k.effect);
        out.i16be(k.height);
        out.u8(k.sprite);
        out.u8(k.hitSprite);
        out.u8(k.hitAnim);
        out.u8(count8(k.params.size(), "parameters of an object kind"));
        for (int16_t p : k.params)
            out.i16be(p);
    }
    out.u16be(count16(t.placements.size(), "placements"));
    for (const ObjectPlacement& p : t.placements) {
        out.i16be(p.x);
        out.u8(p.kind);
    }
    out.u16be(t.objectZoom);
    // The zone count is limited to 127, below the 255 a byte could hold, because the game counts
    // no more.
    if (t.zones.size() > 127)
        throw FormatError("edge zones: " + std::to_string(t.zones.size()) + "; the game counts at most 127");
    out.u8(static_cast<uint8_t>(t.zones.size()));
    for (const EdgeZone& z : t.zones) {
        out.u8(z.route);
        out.u16be(z.first);
        out.u16be(z.last);
        out.u8(z.period);
        out.u8(z.leftModel);
        out.u8(z.rightModel);
        out.u8(z.flags);
    }
    out.u16be(t.fogStart);
    out.u8(t.driftGripPercent);
    out.u8(count8(t.blockStyles.size(), "block styles"));
    for (const BlockStyle& b : t.blockStyles) {
        out.u8(b.texture);
        out.u8(b.flatTop ? 1 : 0);
        rgb(out, b.topColour);
        rgb(out, b.wallColour);
    }
}

std::vector<uint8_t> writeTrackEntry(const TrackEntry& entry)
{
    ByteWriter out;
    writeTrackHeader(out, entry.header);
    out.u8(count8(entry.spriteUse.size(), "sprite-use ids"));
    for (uint8_t id : entry.spriteUse)
        out.u8(id);
    writeTrackTemplates(out, entry.templateSlots, entry.templates);
    out.u16be(count16(entry.surfaces.size(), "surface types"));
    for (const SurfaceType& s : entry.surfaces) {
        out.i8(s.side0);
        out.i8(s.side1);
        out.u8(s.kind);
        rgb(out, s.colour0);
        rgb(out, s.colour1);
    }
    // The reader reads this count as a signed byte, so 128 rows would read back as -128 and none
    // would be read.
    if (entry.scenery.size() > 127)
        throw FormatError("scenery: " + std::to_string(entry.scenery.size()) + " rows; the signed count holds at most 127");
    out.u8(static_cast<uint8_t>(entry.scenery.size()));
    for (const SceneryRow& row : entry.scenery) {
        out.u8(row.sprite);
        out.i32be(row.valueA);
        out.i32be(row.valueB);
    }
    // A negative routeCountByte writes the number of routes instead: -1 with three routes writes
    // 3. Values from 0 to 255 are written as stored.
    if (entry.routeCountByte > 255)
        throw FormatError("route count byte " + std::to_string(entry.routeCountByte) + " is not a byte");
    out.u8(entry.routeCountByte >= 0 ? static_cast<uint8_t>(entry.routeCountByte) : count8(entry.routes.size(), "routes"));
    for (const TrackRoute& route : entry.routes)
        writeTrackRoute(out, route);
    // The race tables are optional and, when present, come after all routes.
    if (entry.raceTables)
        writeRaceTables(out, *entry.raceTables);
    return out.take();
}

}
