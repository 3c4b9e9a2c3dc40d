// The track writer, reader, source parser and lint: exact bytes of the route layout, round trips,
// the readable source's forms and its errors, and the lint's refusals.

#include "tests/tools/IssueText.h"
#include "tests/tools/TestBytes.h"
#include "tools/formats/FormatError.h"
#include "tools/builder/TrackLint.h"
#include "tools/formats/TrackReader.h"
#include "tools/builder/TrackSource.h"
#include "tools/formats/TrackWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tools;
using tools::test::bytes;

namespace {

using tools::test::joined;
using tools::test::mentions;

// This route reaches each part of the layout: one value pair, two segments at the ends of the
// packed ranges, one element of each encoded width and one fork, with no joins.
TrackRoute smallRoute()
{
    TrackRoute route;
    route.valuePairs = { { 0x0102, 0xFFFE } };
    // Curve, slope and half-width pack into one word: curve in the top 5 bits, slope in the next 5
    // and half-width in the low 6. So 15, 2, 63 gives 01111 00010 111111 = 0x78BF, and -1, -1, 1
    // gives 0xFFC1.
    route.segments = { TrackSegment::shaped(-1, -1, 1), TrackSegment::shaped(15, 2, 63) };
    route.segments[0].flag = 1;
    // The flag words are written after every segment and its elements, two bytes each, so 0x4001
    // appears as 40 01 near the end.
    route.segments[0].flags = 0x4001;
    // The ramp takes 12 bytes, the rail 8 and the model 4. The model's true sets 0x0800, giving
    // type 0x3802, and its lateral of -500 is FE 0C.
    route.segments[1].elements = { TrackElement::ramp(5, -2, -300, 300, 10, 40, 0x12, 0x34), TrackElement::rail(6, 0x0A05, 100, 140),
                                   TrackElement::model(2, -500, true) };
    // This is written as the count byte 01, then four two-byte values: 00 00 00 00 00 01 00 01.
    route.forks = { { 0, 0, 1, 1 } };
    return route;
}

}

TEST(TrackWriter, RouteBytesFollowTheLayout)
{
    ByteWriter out;
    writeTrackRoute(out, smallRoute());
    // N is the two-byte segment count and P is a one-byte pair count. Each segment word is
    // followed by its flag byte and its element count.
    const auto expected = test::concat({
        bytes({ 0x00, 0x02, 0x01, 0x01, 0x02, 0xFF, 0xFE }), // N, P, one pair
        bytes({ 0xFF, 0xC1, 0x01, 0x00 }),                   // curve -1, slope -1, half-width 1, flag 1, no elements
        bytes({ 0x78, 0xBF, 0x00, 0x03 }),                   // curve 15, slope 2, half-width 63, three elements
        bytes({ 0xA0, 0x05, 0xFF, 0xFE, 0xFE, 0xD4, 0x01, 0x2C, 0x0A, 0x28, 0x12, 0x34 }), // ramp: 12 bytes
        bytes({ 0xB0, 0x06, 0x0A, 0x05, 0x00, 0x64, 0x00, 0x8C }),                         // rail: 8 bytes
        bytes({ 0x38, 0x02, 0xFE, 0x0C }),                                                 // model: 4 bytes
        bytes({ 0x40, 0x01, 0x00, 0x00 }),                                                 // flag words
        bytes({ 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01 }),                   // one fork
        bytes({ 0x00 }),                                                                   // no joins
    });
    EXPECT_EQ(out.data(), expected);
}

TEST(TrackWriter, EntryRoundTripsThroughTheReader)
{
    TrackEntry entry = TrackEntry::plain();
    // Header fields, including one skipped word, get distinct values so that a field the writer
    // drops or swaps would change the rewritten bytes.
    entry.header.sceneColours = { 1, 2, 3, 4, 5, 6, 0xFFFFFF };
    entry.header.flagA = true;
    entry.header.bandCount = 7;
    entry.header.bandMask = 9;
    entry.header.skippedWords[5] = 0xEE;
    entry.spriteUse = { 1, 2, 200 };
    entry.templateSlots = 9;
    // Slot 8 holds a type-8 record {2, 1}, a type-16 record of 16 values, a type-0 record of 12
    // values and an unknown type 99 with no values. All of them must come back byte for byte.
    entry.templates = { { 8, { { 8, { 2, 1 } }, { 16, std::vector<int32_t>(16, -7) }, { 0, std::vector<int32_t>(12, 9) }, { 99, {} } } } };
    entry.scenery = { { 3, -1, 1 } };
    entry.routes = { smallRoute(), smallRoute() };
    // The count byte says 9 while two routes are written. Both routes and the byte 9 come back, so
    // the byte is kept as stored.
    entry.routeCountByte = 9;
    const std::vector<uint8_t> first = writeTrackEntry(entry);
    TrackEntry back = readTrackEntry(first);
    EXPECT_EQ(back.routes.size(), 2u);
    EXPECT_EQ(back.routeCountByte, 9);
    EXPECT_EQ(back.templates[0].records[1].values.size(), 16u) << "type 16 with the frame count 2";
    EXPECT_EQ(writeTrackEntry(back), first);
    // 0xF9 is 1 111 1001: flag A in the top bit, band count 7 in the next three bits and mask 9 in
    // the low four. This is why a band count of 8 is refused below.
    EXPECT_EQ(first[75], 0xF9) << "flag A, 7 bands, mask 9 in the packed byte";

    // A cut entry names what it was reading.
    std::vector<uint8_t> cut(first.begin(), first.end() - 3);
    EXPECT_THROW(readTrackEntry(cut), FormatError);
}

TEST(TrackWriter, ValuesThatDoNotFitAreRefused)
{
    // Each damage leaves a value its field cannot hold. Curve 16 and slope -17 fall outside 5
    // bits, and half-width 64 outside 6. A record's value count must match its type, and 256 is
    // not a byte, whether as a record value or as a slot. 128 scenery entries, 256 sprite uses and
    // 8 bands are also refused.
    const std::function<void(TrackEntry&)> damages[] = {
        [](TrackEntry& e) { e.routes[0].segments[0].curve = 16; },
        [](TrackEntry& e) { e.routes[0].segments[0].slope = -17; },
        [](TrackEntry& e) { e.routes[0].segments[0].halfWidth = 64; },
        [](TrackEntry& e) { e.templates = { { 0, { { 1, { 1, 2, 3 } } } } }; },      // type 1 takes 4 values
        [](TrackEntry& e) { e.templates = { { 0, { { 4, { 1, 2, 3, 4, 5, 6 } } } } }; }, // n = 0: type 4 takes none
        [](TrackEntry& e) { e.templates = { { 0, { { 8, { 1, 0 } }, { 5, { 256, 0, 0 } } } } }; }, // not a byte
        [](TrackEntry& e) { e.templates = { { 256, {} } }; },
        [](TrackEntry& e) { e.scenery.resize(128); },
        [](TrackEntry& e) { e.spriteUse.resize(256); },
        [](TrackEntry& e) { e.header.bandCount = 8; },
    };
    for (size_t i = 0; i < std::size(damages); ++i) {
        // A fresh entry per case, with the real route, so only the one damage can make the writer
        // throw.
        TrackEntry entry = TrackEntry::plain();
        entry.routes = { smallRoute() };
        damages[i](entry);
        EXPECT_THROW(writeTrackEntry(entry), FormatError) << "case " << i;
    }
}

TEST(TrackSource, ReadsEveryForm)
{
    // The label "split" marks segment 3, so split-1 is 2 and split+1 is 4. The "model" lines take
    // segment, template and lateral.
    const char* text = R"(# a comment line
headingDivisor 48   # a comment after a value
skyColour #102030
layer 2 #A0B0C0 1
textureParams 12 3 4
bandCount 2
bandMask 3
flagA 1
sprites 1 2
sprites 82
slots 3
template 2
  colour #010203 #040506 #070809 #0A0B0C
  frames 1 5
  frame-colours #FF0000
  wall -60 160 60 160 60 0x8000 -60 0 100
  record 40
surface 0 0 0 #FFFFFF #EEEEEE
surface -2 3 1 #101010 #202020
scenery 4 -100 100
route
  pair 7 8
  segments 3 curve -2 slope -3 width 18 surface 1
  label split
  segments 2 curve 5 kind 2 flag 1
  model split 2 250
  model split+1 2 -250 mirror
  ramp 0 2 1 -100 100 5 20 0 1
  rail split-1 2 4 10 50
  element 1 0x4002 9
  fork split-1 split-1 split split+1
  join split split+1 0 0
route like 0 mirror
  model 0 2 10
)";
    Issues issues;
    auto entry = parseTrackSource(text, "t.track", issues);
    ASSERT_TRUE(entry) << joined(issues);
    const TrackEntry& e = *entry;
    EXPECT_EQ(e.header.headingDivisor, 48);
    EXPECT_EQ(e.header.skyColour, 0x102030u);
    EXPECT_EQ(e.header.layers[2].colour, 0xA0B0C0u);
    EXPECT_EQ(e.header.layers[2].flag, 1);
    EXPECT_EQ(e.header.textureParams, (std::array<uint16_t, 3> { 12, 3, 4 }));
    EXPECT_TRUE(e.header.flagA);
    // The two "sprites" lines append to one list, not replace it.
    EXPECT_EQ(e.spriteUse, (std::vector<uint8_t> { 1, 2, 82 }));
    ASSERT_EQ(e.templates.size(), 1u);
    const auto& records = e.templates[0].records;
    ASSERT_EQ(records.size(), 5u);
    // The "colour" line's four colours are stored as 12 values, one per byte.
    EXPECT_EQ(records[0].values, (std::vector<int32_t> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));
    // "frame-colours #FF0000" gives 255, 0, 0.
    EXPECT_EQ(records[2].values, (std::vector<int32_t> { 255, 0, 0 }));
    EXPECT_EQ(records[3].values[5], -32768) << "0x8000 is the 16-bit pattern of a depth code";
    EXPECT_EQ(records[4].type, 40);
    EXPECT_EQ(e.surfaces.size(), 2u);
    EXPECT_EQ(e.surfaces[1].side0, -2);
    EXPECT_EQ(e.scenery[0].valueA, -100);

    ASSERT_EQ(e.routes.size(), 2u);
    const TrackRoute& r = e.routes[0];
    ASSERT_EQ(r.segments.size(), 5u);
    EXPECT_EQ(r.segments[0].curve, -2);
    EXPECT_EQ(r.segments[0].halfWidth, 18);
    // "surface 1" lands in the low bits of flags.
    EXPECT_EQ(r.segments[0].flags, 1);
    EXPECT_EQ(r.segments[3].curve, 5);
    // The next "segments" line resets slope to 0 but keeps the width of 18. There, "kind 2" gives
    // flags 0x2000, since the surface is not carried.
    EXPECT_EQ(r.segments[3].slope, 0);
    EXPECT_EQ(r.segments[3].halfWidth, 18) << "the width carries over";
    EXPECT_EQ(r.segments[3].flags, 0x2000);
    EXPECT_EQ(r.segments[3].flag, 1);
    ASSERT_EQ(r.segments[0].elements.size(), 1u);
    // The ramp's low byte is its first argument, 2, under the ramp kind: 0xA002.
    EXPECT_EQ(r.segments[0].elements[0].type, 0xA002);
    ASSERT_EQ(r.segments[1].elements.size(), 1u);
    // An "element" line puts its raw type, 0x4002, on the segment unchanged.
    EXPECT_EQ(r.segments[1].elements[0].type, 0x4002);
    ASSERT_EQ(r.segments[2].elements.size(), 1u);
    EXPECT_EQ(r.segments[2].elements[0].kind(), kElementRail);
    EXPECT_EQ(r.segments[3].elements[0].type, 0x3002);
    EXPECT_EQ(r.segments[4].elements[0].type, 0x3802);
    // The fork's labels resolve to split-1 = 2, split = 3 and split+1 = 4.
    EXPECT_EQ(r.forks, (std::vector<SegmentRecord> { { 2, 2, 3, 4 } }));
    EXPECT_EQ(r.joins, (std::vector<SegmentRecord> { { 3, 4, 0, 0 } }));

    // The mirrored copy: curves and edges negated, mirror bits flipped (a flagged model is drawn
    // mirrored about the centre line, so its lateral stays as written), branches swapped, and
    // its own element added.
    const TrackRoute& m = e.routes[1];
    // On the copy, curve -2 becomes 2. The models keep their laterals (250, -250) while their
    // mirror bits swap between 0x3002 and 0x3802.
    EXPECT_EQ(m.segments[0].curve, 2);
    EXPECT_EQ(m.segments[3].elements[0].value, 250);
    EXPECT_EQ(m.segments[3].elements[0].type, 0x3802);
    EXPECT_EQ(m.segments[4].elements[0].value, -250);
    EXPECT_EQ(m.segments[4].elements[0].type, 0x3002);
    // Edges are negated and swapped. The ramp's -100..100 keeps left -100, and the rail's 10..50
    // becomes -50..-10.
    EXPECT_EQ(m.segments[0].elements[0].left, -100);
    EXPECT_EQ(m.segments[2].elements[0].left, -50);
    EXPECT_EQ(m.segments[2].elements[0].right, -10);
    // Branches swap: the fork's last two fields and the join's first two.
    EXPECT_EQ(m.forks, (std::vector<SegmentRecord> { { 2, 2, 4, 3 } }));
    EXPECT_EQ(m.joins, (std::vector<SegmentRecord> { { 4, 3, 0, 0 } }));
    // The copy's own "model 0 2 10" line adds a second element to segment 0.
    EXPECT_EQ(m.segments[0].elements.size(), 2u);
}

// Letters drawn mirrored read backwards: a lettered template's model (the arch over the lap line
// on the centre line, a timing board beside the track) keeps its mirror flag clear on a mirrored
// route and moves by its lateral position instead; other models still flip theirs.
TEST(TrackSource, LetteredModelsAreNeverDrawnMirrored)
{
    // Template 0 is lettered and template 1 is not. Slot 2 is named by no model line, so only the
    // two templates are involved.
    const char* text = R"(slots 3
template 0 lettered
  wall -60 160 60 160 60 0 -60 0 100
template 1
  wall -60 160 60 160 60 0 -60 0 100
route
  segments 4
  model 0 0 0
  model 1 0 -900
  model 2 1 -300
  model 3 0 -700 mirror
route like 0 mirror
)";
    Issues issues;
    auto entry = parseTrackSource(text, "t.track", issues);
    ASSERT_TRUE(entry) << joined(issues);
    ASSERT_EQ(entry->routes.size(), 2u);
    struct Case {
        size_t route, segment;
        uint16_t type;
        int16_t lateral;
    };
    const Case cases[] = {
        { 0, 0, 0x3000, 0 },    // the arch as placed
        { 0, 1, 0x3000, -900 }, // the board as placed
        { 0, 2, 0x3001, -300 },
        { 0, 3, 0x3000, 700 },  // "mirror" on a lettered model: the other side, drawn as it is
        { 1, 0, 0x3000, 0 },    // the arch on the mirrored route: flag kept, still on the centre line
        { 1, 1, 0x3000, 900 },  // the board moved across, not mirrored
        { 1, 2, 0x3801, -300 }, // an unlettered model still flips its flag
        { 1, 3, 0x3000, -700 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "route " << c.route << " segment " << c.segment);
        const auto& elements = entry->routes[c.route].segments[c.segment].elements;
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(elements[0].type, c.type);
        EXPECT_EQ(elements[0].value, c.lateral);
    }
    // The direct form: a mirrored route told which templates carry letters.
    TrackRoute route;
    route.segments.resize(1);
    route.segments[0].elements = { TrackElement::model(4, 0), TrackElement::model(5, 0) };
    // The lettered templates are passed as a set; only template 4 is in it, so only template 5's
    // model flips to 0x3805.
    const TrackRoute mirrored = mirroredRoute(route, { 4 });
    EXPECT_EQ(mirrored.segments[0].elements[0].type, 0x3004);
    EXPECT_EQ(mirrored.segments[0].elements[1].type, 0x3805);
}

TEST(TrackSource, ErrorsNameTheirLine)
{
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        { "headingDivisor 70000\n", 1, "not a number 0..65535" },
        { "skyColour 102030\n", 1, "not a colour" },
        { "bandCount 1\nbandCount 2\n", 2, "given twice" },
        { "template 0\n  box 1 2 3\n", 2, "takes 4 values" },
        { "template 0\n  wobble 1\n", 2, "not a template record" },
        { "route\n  segments 2 curve 17\n", 2, "curve" },
        { "route\n  segments 2 tilt 3\n", 2, "unknown option" },
        { "route\n  segments 2\n  model 5 0 0\n", 3, "beyond the route's 2 segments" },
        { "route\n  segments 2\n  fork a a 0 1\n", 3, "no label \"a\"" },
        { "route like 0\n", 1, "only routes before this one" },
        { "route\n  segments 2\nroute like 0\n  segments 3\n", 4, "takes its segments" },
        { "segments 3\n", 1, "not a track line here" },
        { "surface 0 0 0 #FFFFFF\n", 1, "surface: expected" },
        { "template 0 letters\n", 1, "can only be \"lettered\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Issues issues;
        EXPECT_FALSE(parseTrackSource(c.text, "t.track", issues));
        // The issues must not be empty, since line and words are read from them.
        ASSERT_FALSE(issues.empty());
        EXPECT_EQ(issues[0].line, c.line) << joined(issues);
        EXPECT_TRUE(mentions(issues, c.message)) << joined(issues);
    }
}

TEST(TrackLint, RefusesWhatTheGameCannotRaceOn)
{
    // The base has 2 slots with only slot 0 defined, a model at segment 3 naming slot 0, 60
    // segments, a fork at 10..21 and a join at 20..31.
    auto base = [] {
        TrackEntry e = TrackEntry::plain();
        e.templateSlots = 2;
        e.templates = { { 0, { { 12, { 5 } } } } };
        TrackRoute route;
        route.segments.resize(60, TrackSegment::shaped(0, -2, 20));
        route.segments[3].elements = { TrackElement::model(0, 0) };
        route.forks = { { 10, 10, 11, 21 } };
        route.joins = { { 20, 30, 31, 31 } };
        e.routes = { route };
        return e;
    };
    ASSERT_TRUE(lintTrackEntry(base(), "t").empty()) << joined(lintTrackEntry(base(), "t"));
    // A segment narrowed to the centre line is raced on like any other.
    TrackEntry narrow = base();
    // A half-width of 0 is accepted like any other.
    narrow.routes[0].segments[7].halfWidth = 0;
    EXPECT_TRUE(lintTrackEntry(narrow, "t").empty()) << joined(lintTrackEntry(narrow, "t"));

    struct Case {
        std::function<void(TrackEntry&)> damage;
        const char* message;
    };
    // Model 2 is at the 2-slot limit, and model 1 is within the slots but undefined. Fork 60 and
    // join 61 fall past segments 0..59. Moving the join's second field from 30 to 40 makes the
    // lint name segment 32 as lying on the branches.
    const Case cases[] = {
        { [](TrackEntry& e) { e.header.headingDivisor = 0; }, "headingDivisor is 0" },
        { [](TrackEntry& e) { e.header.textureParams[0] = 0; }, "texture depth divisor" },
        { [](TrackEntry& e) { e.header.bandCount = 0; }, "band count 0" },
        { [](TrackEntry& e) { e.routes[0].segments[7].flags = 1; }, "surface type 1 is beyond the 1 surface rows" },
        { [](TrackEntry& e) { e.routes[0].segments[7].elements = { TrackElement::model(2, 0) }; }, "beyond the 2 slots" },
        { [](TrackEntry& e) { e.routes[0].segments[7].elements = { TrackElement::model(1, 0) }; }, "not defined" },
        { [](TrackEntry& e) { e.templates.push_back({ 2, {} }); }, "slot beyond the 2 slots" },
        { [](TrackEntry& e) { e.templates.push_back({ 0, {} }); }, "defined twice" },
        { [](TrackEntry& e) { e.templates[0].records[0].values[0] = 148; }, "names sprite 148" },
        { [](TrackEntry& e) { e.spriteUse = { 148 }; }, "sprite-use id 148" },
        { [](TrackEntry& e) { e.routes[0].forks[0][3] = 60; }, "fork names segment 60" },
        { [](TrackEntry& e) { e.routes[0].joins[0][2] = 61; }, "join names segment 61" },
        { [](TrackEntry& e) { e.routes[0].joins.clear(); }, "1 forks but 0 joins" },
        { [](TrackEntry& e) { e.routes[0].joins[0][1] = 40; }, "segment 32 (the lap line or the start) lies on the branches" },
        { [](TrackEntry& e) { e.routes[0].segments.resize(39); }, "39 segments" },
        { [](TrackEntry& e) { e.routes.clear(); }, "no routes" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        TrackEntry entry = base();
        cases[i].damage(entry);
        Issues issues = lintTrackEntry(entry, "t");
        EXPECT_TRUE(mentions(issues, cases[i].message)) << "case " << i << ":\n" << joined(issues);
    }

    // Only a model's low bits name a template: a ramp's are its texture and a rail's its style
    // (255: none), whatever the slots.
    TrackEntry others = base();
    // Texture 5 and style 255 both reach past the 2 template slots, yet no issue may appear.
    others.routes[0].segments[7].elements = { TrackElement::ramp(5, 0, -100, 100, 10, 30, 0, 1), TrackElement::rail(255, 0, -50, 50) };
    EXPECT_TRUE(lintTrackEntry(others, "t").empty()) << joined(lintTrackEntry(others, "t"));

    std::vector<TrackEntry> pack(4, base());
    // Four tracks of six routes each pass. Track 2, cut to five routes, is named by its index, and
    // dropping a track is reported with the count 3.
    for (auto& t : pack)
        t.routes.resize(6, t.routes[0]);
    EXPECT_TRUE(lintTrackPack(pack, "p").empty());
    pack[2].routes.resize(5);
    EXPECT_TRUE(mentions(lintTrackPack(pack, "p"), "track 2: 5 routes"));
    pack.pop_back();
    EXPECT_TRUE(mentions(lintTrackPack(pack, "p"), "3 tracks"));
}
