/*
 * Reads one route of a track entry into the track tables, or passes over a route while keeping
 * nothing. readRoute takes the parts in entry order: segment count, value pairs, segment rows,
 * elements, flag words, then fork and join records. Each table goes to TrackTables before it is
 * filled, and every step returns as soon as an exception is pending. skipRoute and
 * skipRouteAfterCount walk the same layout by byte counts alone.
 */
#include "game/data/TrackRoutes.h"

#include "game/data/TrackReading.h"
#include "game/data/TrackTables.h"
#include "game/data/TrackTemplates.h"
#include "game/base/PackReader.h"
#include "runtime/JavaMath.h"

using namespace track_reading;

namespace {

// A ramp element has 8 more bytes after its value: two s16 sides and four u8. A rail element has 4
// more: two s16 sides.
constexpr int32_t kRampKind = 0xA000;
constexpr int32_t kRailKind = 0xB000;
constexpr int32_t kTemplateIdMask = 0x7FF;
// A type word of -1 names no template. Its kind bits, 0xF000, are neither ramp nor rail, so it has
// no extra bytes.
constexpr int32_t kNoTemplate = -1;
constexpr int32_t kTexturedSurfaceKind = 1;
constexpr int32_t kTexturedSegment = 0x4000;
// The running element total is stored in a short table, so it must stay within a short's range.
constexpr int32_t kMaxElements = 32767;
// Segment rows and flag words: 4 + 2 bytes per segment.
constexpr int32_t kSegmentBytes = 6;
constexpr int32_t kAngleShift = 11;

int32_t kindOf(int32_t typeWord) { return typeWord & track_reading::kElementKindMask; }

// Bytes behind the type word and the value for an element of this type word.
int32_t extraBytes(int32_t typeWord)
{
    const int32_t kind = kindOf(typeWord);
    return kind == kRampKind ? 8 : kind == kRailKind ? 4 : 0;
}

// After refusing, this still returns what was made. Callers make a batch of tables and check
// failed() once afterwards.
ShortArray* newShorts(int32_t n)
{
    ShortArray* a = ShortArray::create(n);
    if (!a || (n > 0 && !a->data))
        refuse("no memory for a route table of shorts", n);
    return a;
}

IntArray* newInts(int32_t n)
{
    IntArray* a = IntArray::create(n);
    if (!a || (n > 0 && !a->data))
        refuse("no memory for a route table of ints", n);
    return a;
}

BoolArray* newBools(int32_t n)
{
    BoolArray* a = BoolArray::create(n);
    if (!a || (n > 0 && !a->data))
        refuse("no memory for a route table of booleans", n);
    return a;
}

// G (or H) records of four segment numbers, each below the route's N.
IntArray* readSegmentRecords(int32_t count, int32_t segments, const char* what)
{
    // Each record is four u16 segment numbers, so 8 bytes.
    if (!countFits("more fork or join records than the entry has bytes for", count, 8))
        return nullptr;
    IntArray* records = newInts(4 * count);
    if (failed())
        return nullptr;
    for (int32_t i = 0; i < 4 * count; ++i) {
        const int32_t segment = u16();
        if (failed())
            return nullptr;
        // Segment numbers are unsigned words, so only the upper bound needs a check.
        if (segment >= segments) {
            refuse(what, segment);
            return nullptr;
        }
        records->set(i, segment);
    }
    return records;
}

bool readElements(int32_t count)
{
    // The tables have one slot per element. An element that is neither ramp nor rail writes only
    // its type and value.
    ShortArray* types = newShorts(count);
    ShortArray* values = newShorts(count);
    ShortArray* lefts = newShorts(count);
    ShortArray* rights = newShorts(count);
    ShortArray* paramsA = newShorts(count);
    ShortArray* paramsB = newShorts(count);
    IntArray* words = newInts(count);
    if (failed())
        return false;
    TrackTables::keepElements(types, values, lefts, rights, paramsA, paramsB, words);

    for (int32_t e = 0; e < count; ++e) {
        const int32_t type = s16();
        const int32_t value = s16();
        if (failed())
            return false;
        types->set(e, tolv::i2s(type));
        values->set(e, tolv::i2s(value));
        if (type != kNoTemplate) {
            // Only the low 11 bits name the template. For example, type 0xA805 records template 5.
            TrackTemplates::recordElementTemplate(type & kTemplateIdMask);
            if (failed())
                return false;
        }
        const int32_t kind = kindOf(type);
        if (kind == kRampKind) {
            const int32_t left = s16();
            const int32_t right = s16();
            const int32_t a = u8();
            const int32_t b = u8();
            const int32_t high = u8();
            const int32_t low = u8();
            if (failed())
                return false;
            lefts->set(e, tolv::i2s(left));
            rights->set(e, tolv::i2s(right));
            paramsA->set(e, tolv::i2s(a));
            paramsB->set(e, tolv::i2s(b));
            // Two bytes make one big-endian word. For example, 0x12 and 0x34 give 0x1234.
            words->set(e, high << 8 | low);
        } else if (kind == kRailKind) {
            const int32_t left = s16();
            const int32_t right = s16();
            if (failed())
                return false;
            lefts->set(e, tolv::i2s(left));
            rights->set(e, tolv::i2s(right));
            words->set(e, 0);
        }
    }
    return true;
}

// Flag words, with the surface rule: a segment on a kind-1 surface keeps only its surface type
// and becomes kind 0x4000. A surface type beyond the tables has no kind to look up; its word
// stays as read, and the race and the renderer read no surface row for it.
bool readFlagWords(int32_t segments)
{
    IntArray* flags = newInts(segments);
    if (failed())
        return false;
    TrackTables::keepSegmentFlags(flags);
    // This needs the surface kinds made by the surface types, which come before the routes in the
    // entry.
    IntArray* kinds = TrackTables::surfaceKinds;
    if (!tolv::nullCheck(kinds))
        return refuse("no surface tables before the route", 0);
    int32_t firstBeyond = -1;
    for (int32_t i = 0; i < segments; ++i) {
        int32_t word = u16();
        if (failed())
            return false;
        const int32_t surface = word & 0xFF;
        if (surface >= kinds->count() && firstBeyond < 0)
            firstBeyond = i;
        // For example, word 0x0302 on surface 2, where kinds[2] is 1, becomes 0x4002, and its high
        // byte is dropped.
        if (surface < kinds->count() && kinds->get(surface) == kTexturedSurfaceKind)
            word = surface + kTexturedSegment;
        flags->set(i, word);
    }
    // Only the first out-of-range segment is logged, once per route.
    if (firstBeyond >= 0)
        setAside("a segment's surface type lies beyond the surface tables; its flag word is kept as read, from segment", firstBeyond);
    return true;
}

}

// The curve is bits 15..11, read as signed. For example, shape 0xF800 is -2048 as a short, and
// shifting by 11 gives -1.
int32_t TrackRoutes::shapeCurve(int32_t shape) { return static_cast<int16_t>(static_cast<uint16_t>(shape)) >> 11; }

int32_t TrackRoutes::shapeSlope(int32_t shape)
{
    // The slope is bits 10..6 as a signed 5-bit field. For example, a field of 17 gives -15.
    const int32_t field = (shape >> 6) & 0x1F;
    return field >= 16 ? field - 32 : field;
}

// The half-width is bits 5..0 (0..63), so the three fields never overlap.
int32_t TrackRoutes::shapeHalfWidth(int32_t shape) { return shape & 0x3F; }

// Degrees are scaled by 2048/360 with Java truncation. For example, 90 gives 512, 15 gives 85 and
// -16 gives -91.
int32_t TrackRoutes::curveUnits(int32_t degrees) { return tolv::jdiv(tolv::jshl(degrees, kAngleShift), 360); }

// The curve scale, doubled. For example, 3 gives 6144/360 = 17, then 34.
int32_t TrackRoutes::slopeUnits(int32_t steps) { return tolv::jdiv(tolv::jshl(steps, kAngleShift), 360) * 2; }

void TrackRoutes::skipRoute()
{
    const int32_t segments = u16();
    if (failed())
        return;
    skipRouteAfterCount(segments);
}

// This walks readRoute's layout with no count checks and keeps nothing. The element count is
// summed from the segment rows. TrackRaceTables calls it with the segment word already read.
void TrackRoutes::skipRouteAfterCount(int32_t segments)
{
    const int32_t pairs = u8();
    if (failed())
        return;
    PackReader::packSkip(4 * pairs);
    int32_t elements = 0;
    for (int32_t i = 0; i < segments && !failed(); ++i) {
        // Passes over the shape word and flag byte to reach the element count.
        PackReader::packSkip(3);
        elements += u8();
    }
    for (int32_t e = 0; e < elements && !failed(); ++e) {
        const int32_t type = s16();
        if (failed())
            return;
        // Passes over the value word plus the ramp or rail extras given by the type's kind.
        PackReader::packSkip(2 + extraBytes(type));
    }
    if (failed())
        return;
    PackReader::packSkip(2 * segments);
    const int32_t forks = u8();
    if (failed())
        return;
    PackReader::packSkip(8 * forks);
    const int32_t joins = u8();
    if (failed())
        return;
    PackReader::packSkip(8 * joins);
}

void TrackRoutes::readRoute()
{
    const int32_t segments = u16();
    if (failed())
        return;
    // A route with no segments is refused, so later segment lookups always have at least segment
    // 0.
    if (segments == 0) {
        refuse("a route without segments", 0);
        return;
    }

    const int32_t pairs = u8();
    if (failed() || !countFits("more value pairs than the entry has bytes for", pairs, 4))
        return;
    ObjectArray* valuePairs = nullptr;
    if (pairs > 0) {
        // One two-int row per pair: key, then value.
        ObjectArray* table = tolv::newMultiArray("[[I", { pairs, 2 });
        if (!table || failed()) {
            refuse("no memory for the value pairs", pairs);
            return;
        }
        valuePairs = table;
        for (int32_t i = 0; i < pairs; ++i) {
            const int32_t key = u16();
            const int32_t value = u16();
            if (failed())
                return;
            auto* pair = static_cast<IntArray*>(table->get(i));
            pair->set(0, key);
            pair->set(1, value);
        }
    }

    // This is checked only now, after the pairs are consumed, so bytesLeft counts from the segment
    // rows.
    if (!countFits("more segments than the entry has bytes for", segments, kSegmentBytes))
        return;
    IntArray* curves = newInts(segments);
    IntArray* slopes = newInts(segments);
    ShortArray* halfWidths = newShorts(segments);
    BoolArray* marked = newBools(segments);
    // firstElement has N+1 slots, and segment i owns elements firstElement[i] up to
    // firstElement[i+1]. For example, counts 2, 0, 3 give 0, 2, 2, 5.
    ShortArray* firstElement = newShorts(segments + 1);
    if (failed())
        return;
    // The tables are handed over before they are filled. If a later step fails, the loader drops
    // every table.
    TrackTables::keepSegments(segments, valuePairs, curves, slopes, halfWidths, marked, firstElement);
    firstElement->set(0, 0);
    int32_t elements = 0;
    for (int32_t i = 0; i < segments; ++i) {
        const int32_t shape = u16();
        const int32_t flag = u8();
        const int32_t count = u8();
        if (failed())
            return;
        curves->set(i, curveUnits(shapeCurve(shape)));
        slopes->set(i, slopeUnits(shapeSlope(shape)));
        halfWidths->set(i, tolv::i2s(shapeHalfWidth(shape) * kHalfWidthUnit));
        // Only a flag byte of exactly 1 marks the segment.
        marked->set(i, flag == 1 ? 1 : 0);
        elements += count;
        if (elements > kMaxElements) {
            refuse("more elements than a short counts", elements);
            return;
        }
        firstElement->set(i + 1, tolv::i2s(elements));
    }

    // Every element takes at least its type word and value.
    if (!countFits("more elements than the entry has bytes for", elements, 4) || !readElements(elements))
        return;
    if (!readFlagWords(segments))
        return;

    const int32_t forks = u8();
    if (failed())
        return;
    IntArray* forkTable = nullptr;
    if (forks > 0) {
        forkTable = readSegmentRecords(forks, segments, "a fork names a segment beyond the route");
        if (!forkTable)
            return;
    }
    const int32_t joins = u8();
    if (failed())
        return;
    IntArray* joinTable = nullptr;
    if (joins > 0) {
        joinTable = readSegmentRecords(joins, segments, "a join names a segment beyond the route");
        if (!joinTable)
            return;
    }
    // With a count of 0, the fork or join table stays null.
    TrackTables::keepForksAndJoins(forkTable, joinTable);
}
