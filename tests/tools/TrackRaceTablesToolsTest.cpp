// The race tables in the tools: the exact bytes after the routes, the round trip through the
// reader, the readable source's lines, the lint's refusals and the archive check's demand that
// the tracks use every table.

#include "tests/tools/IssueText.h"
#include "tests/tools/TestBytes.h"
#include "tools/builder/ArchiveCheck.h"
#include "tools/builder/TrackLint.h"
#include "tools/builder/TrackSource.h"
#include "tools/formats/TrackReader.h"
#include "tools/formats/TrackWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tools;
using tools::test::bytes;
using tools::test::joined;
using tools::test::mentions;

namespace {

// The mirror bit is set along with the kind, so the object is drawn as placed; in the source a
// "mirror" word is what leaves that bit clear. The id is OR'd into the same word as the kind and
// the flag bits.
TrackElement placed(uint16_t kind, uint16_t id)
{
    TrackElement e;
    e.type = static_cast<uint16_t>(kind | kElementMirror | id);
    return e;
}

// One route of 60 segments: two placed objects (an upright one, a patch), a pickup, a rail of
// template 1 (block style 1).
TrackEntry entryWithTables()
{
    // There are three template slots, and only slots 0 and 1 are defined. Slot 2 is in range but
    // empty, which is what the lint case "model 2 is not a defined template" relies on.
    TrackEntry e = TrackEntry::plain();
    e.templateSlots = 3;
    e.templates = { { 0, { { 12, { 5 } } } }, { 1, { { 12, { 6 } } } } };
    TrackRoute route;
    // With 60 segments a zone may end at segment 59 at most. The lint cases that set last to 60,
    // or first to 31 past the zone's last of 30, both get "are not within route 0".
    route.segments.resize(60, TrackSegment::shaped(0, -2, 20));
    // Placement 0 (kind 0) and pickup 1 share segment 5. pop_back removes only the pickup, which
    // the archive check then reports as unused.
    route.segments[5].elements = { placed(kElementPlacement, 0), placed(kElementPickup, 1) };
    // This is the only use of placement 1, whose kind is 1. Clearing this segment leaves kind 1
    // unplaced, and cutting the placements to one leaves this id out of range.
    route.segments[7].elements = { placed(kElementPlacement, 1) };
    // This rail is the only user of a block style in the entry, and it names style 1, the second
    // style. Cutting the styles to one or clearing them makes the lint report it.
    route.segments[9].elements = { TrackElement::rail(1, 0x0A05, 100, 140) };
    e.routes = { route };
    RaceTables t;
    // Kind 0 has sprite 8, hit sprite 3 and hit anim 1. Kind 1 has sprite 9, hit sprite 0 (no hit
    // effect) and the two parameters 0 and 900; the lint asks for the second of these.
    t.objectKinds = { { 120, 0, 30, 8, 3, 1, {} }, { 200, 2, 0, 9, 0, 0, { 0, 900 } } };
    // Each placement is an x offset and an object kind: -250 with kind 0, and 300 with kind 1.
    t.placements = { { -250, 0 }, { 300, 1 } };
    // The zone is route 0, segments 10 to 30, period 3, left model template 0, right model 255
    // (none), flags 1. By the source test's mapping, flags 1 is "mirror-left".
    t.zones = { { 0, 10, 30, 3, 0, 255, 1 } };
    t.fogStart = 1800;
    t.driftGripPercent = 80;
    // The fields are texture, flat top, top colour and side colour. Only the flat-topped second
    // style carries a top colour, and the round trip checks that colour.
    t.blockStyles = { { 4, false, 0, 0x202020 }, { 5, true, 0x102030, 0x405060 } };
    e.raceTables = t;
    return e;
}

}

TEST(TrackRaceTables, BytesFollowTheRoutesAndRoundTrip)
{
    // The section is written alone: the marker FF FF and two tag bytes, then each table. Counts
    // take one byte except the placements' two-byte count, and wider values are big-endian.
    ByteWriter out;
    RaceTables t;
    // Traced: count 01, -2 as FF FE, 01, 3 as 00 03, sprite FF, hit sprite 04, hit anim 05, then a
    // parameter count 01 and 7 as 00 07.
    t.objectKinds = { { -2, 1, 3, 255, 4, 5, { 7 } } };
    // This is written as the count 00 01, then -1 as FF FF and the kind byte 00.
    t.placements = { { -1, 0 } };
    t.objectZoom = 0x0102;
    // Count 01 and route byte 00, then first and last as two bytes each (00 01, 00 02), then
    // period, left, right and flags as one byte each.
    t.zones = { { 0, 1, 2, 3, 4, 255, 2 } };
    t.fogStart = 0x0304;
    // After the fog start's 03 04, the grip of 90 is the single byte 5A.
    t.driftGripPercent = 90;
    // Count 01, texture 06, flat top 01, then the top and side colours as three bytes each.
    t.blockStyles = { { 6, true, 0x112233, 0x445566 } };
    writeRaceTables(out, t);
    const auto expected = test::concat({
        bytes({ 0xFF, 0xFF, 0x52, 0x54 }),                                     // marker and tag
        bytes({ 0x01, 0xFF, 0xFE, 0x01, 0x00, 0x03, 0xFF, 0x04, 0x05, 0x01, 0x00, 0x07 }), // one kind
        bytes({ 0x00, 0x01, 0xFF, 0xFF, 0x00 }),                               // one placement
        bytes({ 0x01, 0x02 }),                                                 // object zoom
        bytes({ 0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x03, 0x04, 0xFF, 0x02 }), // one zone
        bytes({ 0x03, 0x04, 0x5A }),                                           // fog start, grip
        bytes({ 0x01, 0x06, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66 }),       // one block style
    });
    EXPECT_EQ(out.data(), expected);

    const TrackEntry entry = entryWithTables();
    const std::vector<uint8_t> first = writeTrackEntry(entry);
    const TrackEntry back = readTrackEntry(first);
    ASSERT_TRUE(back.raceTables.has_value());
    // Only one route was written, so the section that follows the routes must not add a route to
    // the list.
    EXPECT_EQ(back.routes.size(), 1u) << "the section is not read as a route";
    EXPECT_EQ(back.raceTables->objectKinds[1].params, (std::vector<int16_t> { 0, 900 }));
    EXPECT_EQ(back.raceTables->blockStyles[1].topColour, 0x102030u);
    // Rewriting what was read must give the same bytes, so every field the reader fills has to be
    // written back by the writer.
    EXPECT_EQ(writeTrackEntry(back), first);

    // Without the section nothing comes back; bytes after it are not read, as the game does not
    // read them.
    TrackEntry plain = entry;
    // With the optional cleared, the writer leaves the section out and the reader reports it
    // absent, not empty.
    plain.raceTables.reset();
    EXPECT_FALSE(readTrackEntry(writeTrackEntry(plain)).raceTables.has_value());
    std::vector<uint8_t> longer = first;
    // One extra byte after the section is dropped on the way through, so the rewrite equals the
    // bytes without it.
    longer.push_back(0);
    EXPECT_EQ(writeTrackEntry(readTrackEntry(longer)), first);
}

TEST(TrackRaceTables, SourceLinesMakeTheTables)
{
    // Route 0 has 50 segments, then the label "gate" at segment 50, then 10 more, 60 in all. So
    // gate+2 is segment 52, and gate-10 to gate+5 is 40 to 55. The second route is route 0
    // mirrored, and it adds a zone of its own.
    const char* text = R"(headingDivisor 40
textureParams 16 4 2
object-kind 140 0 20 8 hit 22 1
object-kind 300 1 0 none params 0 800
placement -260 0
placement 250 1
object-zoom 512
fog-start 2000
drift-grip 85
block-style 5 #303030
block-style 5 #404040 top #A0A0A0
route
  segments 50 slope -2
  label gate
  segments 10
  object gate+2 0
  object gate+3 0 mirror
  pickup 20 1
  zone gate-10 gate+5 3 2 none mirror-left
route like 0 mirror
  zone 0 49 4 none 2 mirror-right
)";
    Issues issues;
    auto entry = parseTrackSource(text, "t.track", issues);
    ASSERT_TRUE(entry.has_value()) << joined(issues);
    ASSERT_TRUE(entry->raceTables.has_value());
    const RaceTables& t = *entry->raceTables;
    ASSERT_EQ(t.objectKinds.size(), 2u);
    EXPECT_EQ(t.objectKinds[0].hitSprite, 22);
    EXPECT_EQ(t.objectKinds[0].hitAnim, 1);
    // "none" in the sprite position is stored as 255.
    EXPECT_EQ(t.objectKinds[1].sprite, 255);
    EXPECT_EQ(t.objectKinds[1].params, (std::vector<int16_t> { 0, 800 }));
    ASSERT_EQ(t.placements.size(), 2u);
    EXPECT_EQ(t.placements[0].x, -260);
    EXPECT_EQ(t.objectZoom, 512);
    EXPECT_EQ(t.fogStart, 2000);
    EXPECT_EQ(t.driftGripPercent, 85);
    ASSERT_EQ(t.blockStyles.size(), 2u);
    EXPECT_FALSE(t.blockStyles[0].flatTop);
    EXPECT_TRUE(t.blockStyles[1].flatTop);
    EXPECT_EQ(t.blockStyles[1].topColour, 0xA0A0A0u);
    // Each route's zones, resolved against its labels.
    ASSERT_EQ(t.zones.size(), 2u);
    // A zone line takes the index of the route it sits under; the source line itself gives no
    // route number.
    EXPECT_EQ(t.zones[0].route, 0);
    EXPECT_EQ(t.zones[0].first, 40);
    EXPECT_EQ(t.zones[0].last, 55);
    EXPECT_EQ(t.zones[0].leftModel, 2);
    EXPECT_EQ(t.zones[0].rightModel, 255);
    // "mirror-left" gives flags 1, and the second route's "mirror-right" gives flags 2.
    EXPECT_EQ(t.zones[0].flags, 1);
    EXPECT_EQ(t.zones[1].route, 1);
    EXPECT_EQ(t.zones[1].flags, 2);
    // Objects are drawn as they are unless mirrored (bit 11 clear mirrors them).
    const auto& at52 = entry->routes[0].segments[52].elements;
    ASSERT_EQ(at52.size(), 1u);
    // A plain "object" line sets the mirror bit, and the word "mirror" leaves it clear. The
    // "pickup" line on segment 20 sets it too.
    EXPECT_EQ(at52[0].type, kElementPlacement | kElementMirror | 0);
    EXPECT_EQ(entry->routes[0].segments[53].elements[0].type, kElementPlacement | 0);
    EXPECT_EQ(entry->routes[0].segments[20].elements[0].type, kElementPickup | kElementMirror | 1);

    // An entry source without these lines has no section.
    Issues none;
    // A source with only header and route lines yields no race tables.
    auto plain = parseTrackSource("headingDivisor 40\nroute\n  segments 50\n", "p.track", none);
    ASSERT_TRUE(plain.has_value()) << joined(none);
    EXPECT_FALSE(plain->raceTables.has_value());

    // Each string alone must fail to parse. The cases are: an object kind with too few values, a
    // hit sprite of 0, a placement without its kind, "top" with no colour, a word where the fog
    // start needs a number, a zone with period 0 (in the working source's order of first, last,
    // period), and an unknown mirror word.
    for (const char* bad : { "object-kind 1 2 3", "object-kind 1 0 0 5 hit 0 1", "placement 1", "block-style 5 #303030 top",
                             "fog-start far", "route\n  segments 50\n  zone 0 10 0 1 1", "route\n  segments 50\n  zone 0 10 2 none none sideways" }) {
        Issues found;
        EXPECT_FALSE(parseTrackSource(bad, "b.track", found).has_value()) << bad;
    }
}

TEST(TrackRaceTables, LintNamesWhatTheRaceWouldMissOrDrawWrong)
{
    // The untouched entry must lint clean, so each case below reports only what its own change
    // breaks.
    ASSERT_TRUE(lintTrackEntry(entryWithTables(), "t").empty()) << joined(lintTrackEntry(entryWithTables(), "t"));
    struct Case {
        std::function<void(TrackEntry&)> damage;
        const char* message;
    };
    // The messages quote the offending value: kind 2 against 2 kinds, a last segment of 60 in a
    // 60-segment route, slot 2 inside the 3 slots but undefined, and grip 101. Setting leftModel
    // to 255 while rightModel is already 255 leaves neither side a model.
    const Case cases[] = {
        { [](TrackEntry& e) { e.raceTables->placements[1].kind = 2; }, "object kind 2 is beyond the 2 kinds" },
        { [](TrackEntry& e) { e.raceTables->placements.resize(1); }, "placement 1 is beyond the 1 placements" },
        { [](TrackEntry& e) { e.raceTables.reset(); }, "without the race tables" },
        { [](TrackEntry& e) { e.raceTables->objectKinds[1].params = { 5 }; }, "no second parameter" },
        { [](TrackEntry& e) { e.raceTables->objectKinds[0].sprite = 148; }, "sprite 148 is beyond" },
        { [](TrackEntry& e) { e.raceTables->objectKinds[0].sprite = 255; }, "nothing is drawn for it" },
        { [](TrackEntry& e) { e.raceTables->objectKinds[0].hitSprite = 37; }, "hit sprite 37" },
        { [](TrackEntry& e) { e.raceTables->objectKinds.resize(174); }, "174 object kinds" },
        { [](TrackEntry& e) { e.raceTables->zones[0].route = 1; }, "route 1 is beyond the 1 routes" },
        { [](TrackEntry& e) { e.raceTables->zones[0].last = 60; }, "are not within route 0" },
        { [](TrackEntry& e) { e.raceTables->zones[0].first = 31; }, "are not within route 0" },
        { [](TrackEntry& e) { e.raceTables->zones[0].period = 0; }, "period 0" },
        { [](TrackEntry& e) { e.raceTables->zones[0].leftModel = 2; }, "model 2 is not a defined template" },
        { [](TrackEntry& e) { e.raceTables->zones[0].leftModel = 255; }, "neither side has a model" },
        { [](TrackEntry& e) { e.raceTables->zones.resize(128, e.raceTables->zones[0]); }, "128 edge zones" },
        { [](TrackEntry& e) { e.raceTables->driftGripPercent = 101; }, "drift grip 101" },
        { [](TrackEntry& e) { e.raceTables->blockStyles[0].texture = 148; }, "texture 148 is beyond" },
        { [](TrackEntry& e) { e.raceTables->blockStyles.resize(1); }, "style 1 is beyond the 1 block styles" },
        // A rail on a track without styles would be drawn black.
        { [](TrackEntry& e) { e.raceTables->blockStyles.clear(); }, "style 1 is beyond the 0 block styles" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A fresh entry per case keeps one damage from hiding another; all issues are printed when
        // the expected words are not found.
        TrackEntry entry = entryWithTables();
        cases[i].damage(entry);
        Issues issues = lintTrackEntry(entry, "t");
        EXPECT_TRUE(mentions(issues, cases[i].message)) << "case " << i << ":\n" << joined(issues);
    }

    // A placement's id is its placement, not a template: one beyond the template slots is fine.
    TrackEntry entry = entryWithTables();
    // With the list padded to four, placement 3 exists, while 3 equals the number of template
    // slots. The lint must judge the id against the placements, so no issue may appear.
    entry.raceTables->placements.resize(4, entry.raceTables->placements[0]);
    entry.routes[0].segments[5].elements[0].type = kElementPlacement | 3;
    EXPECT_TRUE(lintTrackEntry(entry, "t").empty()) << joined(lintTrackEntry(entry, "t"));
}

TEST(TrackRaceTables, TheArchiveCheckWantsEveryTableUsedOnceAnyTrackHasThem)
{
    // entryWithTables places an upright object with a hit effect and a patch, lays a pickup, has
    // a zone and fog, and draws its rail with a block style.
    std::vector<TrackEntry> tracks(2, entryWithTables());
    // Track 1 lacks the section, so track 0 alone has to use every table. The baseline passes
    // because entryWithTables uses each of them.
    tracks[1].raceTables.reset();
    EXPECT_TRUE(checkRaceTablesUsed(tracks, "p").empty()) << joined(checkRaceTablesUsed(tracks, "p"));

    struct Case {
        std::function<void(TrackEntry&)> change;
        const char* message;
    };
    // Each change takes away one use. Effect 1 on kind 0 is reported as a missing upright object.
    // Clearing segment 7 drops the only kind-1 placement, and hit sprite 0 means no hit effect.
    // pop_back drops segment 5's pickup, and clearing segment 9 drops the only rail.
    const Case cases[] = {
        { [](TrackEntry& e) { e.raceTables->objectKinds[0].effect = 1; }, "an upright object" },
        { [](TrackEntry& e) { e.routes[0].segments[7].elements.clear(); }, "a patch on the snow" },
        { [](TrackEntry& e) { e.raceTables->objectKinds[0].hitSprite = 0; }, "a hit effect" },
        { [](TrackEntry& e) { e.routes[0].segments[5].elements.pop_back(); }, "a pickup" },
        { [](TrackEntry& e) { e.raceTables->zones.clear(); }, "an edge zone" },
        { [](TrackEntry& e) { e.raceTables->fogStart = kNoFogStart; }, "a fog start" },
        { [](TrackEntry& e) { e.routes[0].segments[9].elements.clear(); }, "block style" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<TrackEntry> changed = tracks;
        // The change goes to track 0 of a copy; track 1, which has no section, cannot supply the
        // missing use.
        cases[i].change(changed[0]);
        EXPECT_TRUE(mentions(checkRaceTablesUsed(changed, "p"), cases[i].message)) << "case " << i;
    }
    // An archive whose tracks all lack the section (the older layout) is not asked.
    tracks[0].raceTables.reset();
    // Once neither track has the section, there is nothing to demand.
    EXPECT_TRUE(checkRaceTablesUsed(tracks, "p").empty());
}
