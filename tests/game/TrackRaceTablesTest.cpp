// The race tables at the end of a track entry: an entry without them loads as it did, with the
// tables at their defaults; their values reach the tables of the loaded route, ids and numbers
// the race and the renderer check themselves as they stand; and a count the entry cannot hold
// refuses the whole entry.

#include "game/data/TrackRaceTables.h"
#include "game/data/TrackTables.h"
#include "tests/game/TrackFixture.h"

#include <functional>
#include <map>
#include <string>

namespace {

// Copies an array of the given element type into a vector. A null array yields an empty vector, so
// in snapshot() an absent table and an empty one compare equal.
template <typename A>
std::vector<int32_t> valuesOf(Object* array)
{
    std::vector<int32_t> out;
    if (auto* a = static_cast<A*>(array)) {
        for (int32_t i = 0; i < a->count(); ++i)
            out.push_back(a->get(i));
    }
    return out;
}

// Two routes of 40 segments with a template in slots 1 and 2 of 4, a rail of template 2 on
// route 0, and on route 0 a placed object (placement 0), a pickup (placement 1).
tools::TrackEntry baseEntry()
{
    tools::TrackEntry entry = tools::TrackEntry::plain();
    entry.templateSlots = 4;
    entry.templates = { { 1, { { 12, { 3 } } } }, { 2, { { 12, { 6 } } } } };
    for (int r = 0; r < 2; ++r) {
        tools::TrackRoute route = track_test::plainRoute(40);
        // Template 1 is used on both routes through this model element.
        route.segments[4].elements = { tools::TrackElement::model(1, 300) };
        entry.routes.push_back(route);
    }
    // The rail names template 2 and exists only on route 0. Route 1 uses template 2 only through a
    // zone.
    entry.routes[0].segments[6].elements = { tools::TrackElement::rail(2, 0x0A05, 100, 140) };
    tools::TrackElement object;
    // The low bits carry the placement index: this element names placement 0 and the pickup names
    // placement 1.
    object.type = tools::kElementPlacement | tools::kElementMirror | 0;
    tools::TrackElement pickup;
    pickup.type = tools::kElementPickup | tools::kElementMirror | 1;
    entry.routes[0].segments[8].elements = { object, pickup };
    return entry;
}

tools::RaceTables fullTables()
{
    tools::RaceTables t;
    // Kind 1's sprite byte 255 loads as -1, meaning no sprite. Kind 0's empty parameter list
    // leaves its params row null.
    t.objectKinds = {
        { 120, 0, 30, 8, 0, 0, {} },
        { 200, 1, 0, 255, 5, 2, { 7, 900 } },
    };
    // Each placement is an x offset and a kind index. Placements 1 and 2 share kind 1.
    t.placements = { { -250, 0 }, { 300, 1 }, { 0, 1 } };
    t.objectZoom = 640;
    // Each zone holds a route, first and last segment, period, left and right model, and flags.
    // Rows 0 and 2 belong to route 0, and row 1 belongs to route 1.
    t.zones = {
        { 0, 10, 30, 3, 1, 255, 1 },
        { 1, 0, 39, 2, 255, 2, 2 },
        { 0, 32, 39, 4, 2, 2, 3 },
    };
    t.fogStart = 1800;
    t.driftGripPercent = 70;
    // Each block style holds a texture, a flat-top switch, a top colour and a wall colour. Only
    // style 1 is flat, so it alone gets a non-zero top colour (0xFF000000).
    t.blockStyles = { { 4, false, 0, 0x202020 }, { 0, true, 0x000000, 0x405060 }, { 9, false, 0, 0x8090A0 } };
    return t;
}

// Every value the loader leaves behind, by name, to compare two loads (the sky colour aside: the
// scene selection takes it from the track's number).
std::map<std::string, std::vector<int32_t>> snapshot()
{
    using T = TrackTables;
    // Single scalars are wrapped so they fit the map's vector values.
    auto one = [](int32_t v) { return std::vector<int32_t> { v }; };
    // Flattens a table of int rows into one vector. A null table or a null row adds nothing.
    auto pairs = [](ObjectArray* table) {
        std::vector<int32_t> out;
        for (int32_t i = 0; table && i < table->count(); ++i) {
            auto* row = static_cast<IntArray*>(table->get(i));
            for (int32_t k = 0; row && k < row->count(); ++k)
                out.push_back(row->get(k));
        }
        return out;
    };
    std::map<std::string, std::vector<int32_t>> s;
    s["sceneParams"] = valuesOf<IntArray>(T::trackSceneParams);
    // These header scalars are listed in a fixed order. skyColour is left out because the scene
    // selection sets it from the track number.
    s["header"] = { T::trackHeaderByte2, T::trackHeaderByte3, T::backgroundScrollBase, T::headingDivisor, T::backgroundScrollRange,
                    T::backgroundHeadingFactor, T::skyColour2, T::trackTintColour, T::trackTintColour2,
                    T::trackHeaderValue, T::trackLayerPairCount, T::sceneColour3, T::sceneColour4, T::sceneColour5,
                    T::trackBorderWidth, T::sceneColour6, T::sceneColour7, T::trackHeaderFlagA, T::trackBandCount,
                    T::trackBandMask, T::trackBandSetCount, T::trackHeaderFlagB, T::sceneColour8, T::sceneColour9,
                    T::trackMarkerSegment, T::trackElementCursor, T::trackZoneState };
    s["layerColours"] = valuesOf<IntArray>(T::layerColours);
    s["layerFlags"] = valuesOf<BoolArray>(T::layerFlags);
    s["surfaces"] = pairs(T::surfaceOffsets);
    s["surfaceColours"] = pairs(T::surfaceColours);
    s["surfaceKinds"] = valuesOf<IntArray>(T::surfaceKinds);
    s["templates"] = { T::elementTemplateCount, T::usedElementTemplateCount };
    s["templateSizes"] = valuesOf<ShortArray>(T::elementTemplateSizes);
    s["usedTemplates"] = valuesOf<IntArray>(T::usedElementTemplates);
    s["flaggedTemplates"] = valuesOf<BoolArray>(T::elementTemplateFlagged);
    s["segments"] = one(T::trackSegmentCount);
    s["curve"] = valuesOf<IntArray>(T::segmentCurve);
    s["slope"] = valuesOf<IntArray>(T::segmentSlope);
    s["halfWidth"] = valuesOf<ShortArray>(T::segmentHalfWidth);
    s["marked"] = valuesOf<BoolArray>(T::segmentMarked);
    s["firstElement"] = valuesOf<ShortArray>(T::segmentFirstElement);
    s["flags"] = valuesOf<IntArray>(T::segmentFlags);
    s["elementType"] = valuesOf<ShortArray>(T::elementType);
    s["elementValue"] = valuesOf<ShortArray>(T::elementValue);
    s["elementLeft"] = valuesOf<ShortArray>(T::elementLeft);
    s["elementRight"] = valuesOf<ShortArray>(T::elementRight);
    s["cameraDistance"] = valuesOf<IntArray>(T::cameraDistanceByGear);
    // The tests create fresh flags before each compared load, so this reflects that load alone.
    s["spritesUsed"] = valuesOf<BoolArray>(SpriteLoading::trackSpriteUsed);
    s["placementX"] = valuesOf<IntArray>(T::placementX);
    s["placementKind"] = valuesOf<IntArray>(T::placementKind);
    s["kindWidth"] = valuesOf<IntArray>(T::objectKindWidth);
    s["kindEffect"] = valuesOf<IntArray>(T::objectKindEffect);
    s["kindHeight"] = valuesOf<IntArray>(T::objectKindHeight);
    s["kindHit"] = valuesOf<IntArray>(T::objectKindHitEffect);
    s["kindSprite"] = valuesOf<IntArray>(T::objectKindSprite);
    // -1 marks an absent params table, which keeps it apart from a present table with zero rows.
    s["kindParams"] = one(T::objectKindParams.get() ? T::objectKindParams->count() : -1);
    s["zones"] = { T::zoneCount, T::objectZoom, T::fogStart, T::driftGripPercent };
    s["zoneFirst"] = valuesOf<IntArray>(T::zoneFirst);
    s["blockTexture"] = valuesOf<ShortArray>(T::blockTexture);
    return s;
}

// Every race table left null, zero or at its constant after a load without a race section, or
// after a refused load.
void expectRaceTableDefaults()
{
    EXPECT_EQ(TrackTables::placementX.get(), nullptr);
    EXPECT_EQ(TrackTables::placementKind.get(), nullptr);
    EXPECT_EQ(TrackTables::objectKindWidth.get(), nullptr);
    EXPECT_EQ(TrackTables::objectKindParams.get(), nullptr);
    EXPECT_EQ(TrackTables::objectKindSprite.get(), nullptr);
    EXPECT_EQ(TrackTables::zoneCount, 0);
    EXPECT_EQ(TrackTables::zoneFirst.get(), nullptr);
    EXPECT_EQ(TrackTables::fogStart, TrackTables::kNoFog);
    EXPECT_EQ(TrackTables::driftGripPercent, TrackTables::kFullGrip);
    EXPECT_EQ(TrackTables::objectZoom, 0);
    EXPECT_EQ(TrackTables::blockTexture.get(), nullptr);
    EXPECT_EQ(TrackTables::blockTopColour.get(), nullptr);
}

}

TEST_F(TrackTest, AnEntryWithoutRaceTablesLoadsAsBeforeWithTheirDefaults)
{
    // The same entry without the section, with a section whose tables are all empty, and
    // without the section but with its last route cut short (never read for route 0).
    tools::TrackEntry plain = baseEntry();
    // Without the placed object and pickup, no element names a placement that the section-less
    // entries lack.
    plain.routes[0].segments[8].elements.clear();
    tools::TrackEntry empty = plain;
    // An empty RaceTables is written as a section whose tables all have zero rows.
    empty.raceTables = tools::RaceTables {};
    std::vector<uint8_t> cut = tools::writeTrackEntry(plain);
    // Cutting 30 bytes leaves the end of the last route, route 1, truncated.
    cut.resize(cut.size() - 30);
    writeTrackPack(std::vector<std::vector<uint8_t>> { tools::writeTrackEntry(plain), tools::writeTrackEntry(empty), cut });

    // For each route, the section-less entry (0) and the empty-section entry (1) must leave
    // identical tables.
    for (int32_t route : { 0, 1 }) {
        SCOPED_TRACE("route " + std::to_string(route));
        SpriteLoading::trackSpriteUsed = BoolArray::create(TrackTables::kTrackSpriteCount);
        ASSERT_EQ(load(0, route), 0);
        expectRaceTableDefaults();
        const auto without = snapshot();
        EXPECT_EQ(without.at("segments"), std::vector<int32_t> { 40 });

        SpriteLoading::trackSpriteUsed = BoolArray::create(TrackTables::kTrackSpriteCount);
        ASSERT_EQ(load(1, route), 0);
        expectRaceTableDefaults();
        EXPECT_EQ(snapshot(), without);
    }
    // Only route 0 is compared against the cut entry, since route 1 is the one cut short.
    SpriteLoading::trackSpriteUsed = BoolArray::create(TrackTables::kTrackSpriteCount);
    tolv::LogCapture log;
    ASSERT_EQ(load(0, 0), 0);
    const auto whole = snapshot();
    SpriteLoading::trackSpriteUsed = BoolArray::create(TrackTables::kTrackSpriteCount);
    ASSERT_EQ(load(2, 0), 0) << log.text();
    expectRaceTableDefaults();
    EXPECT_EQ(snapshot(), whole);
}

TEST_F(TrackTest, RaceTablesFillTheTablesOfTheLoadedRoute)
{
    tools::TrackEntry entry = baseEntry();
    entry.raceTables = fullTables();
    writeTrackPack(std::vector<tools::TrackEntry> { entry });

    ASSERT_EQ(load(0, 0), 0);
    EXPECT_EQ(ints(TrackTables::placementX), (std::vector<int32_t> { -250, 300, 0 }));
    EXPECT_EQ(ints(TrackTables::placementKind), (std::vector<int32_t> { 0, 1, 1 }));
    EXPECT_EQ(ints(TrackTables::objectKindWidth), (std::vector<int32_t> { 120, 200 }));
    EXPECT_EQ(ints(TrackTables::objectKindEffect), (std::vector<int32_t> { 0, 1 }));
    EXPECT_EQ(ints(TrackTables::objectKindHeight), (std::vector<int32_t> { 30, 0 }));
    // Two values per kind: kind 0's hit effect is 0, 0 and kind 1's is 5, 2.
    EXPECT_EQ(ints(TrackTables::objectKindHitEffect), (std::vector<int32_t> { 0, 0, 5, 2 }));
    EXPECT_EQ(ints(TrackTables::objectKindSprite), (std::vector<int32_t> { 8, -1 }));
    ASSERT_NE(TrackTables::objectKindParams.get(), nullptr);
    EXPECT_EQ(TrackTables::objectKindParams->get(0), nullptr);
    EXPECT_EQ(ints(TrackTables::objectKindParams->get(1)), (std::vector<int32_t> { 7, 900 }));
    EXPECT_EQ(TrackTables::objectZoom, 640);
    // Route 0's zones only, in their order.
    EXPECT_EQ(TrackTables::zoneCount, 2);
    EXPECT_EQ(ints(TrackTables::zoneFirst), (std::vector<int32_t> { 10, 32 }));
    EXPECT_EQ(ints(TrackTables::zoneLast), (std::vector<int32_t> { 30, 39 }));
    EXPECT_EQ(ints(TrackTables::zonePeriod), (std::vector<int32_t> { 3, 4 }));
    EXPECT_EQ(ints(TrackTables::zoneLeftModel), (std::vector<int32_t> { 1, 2 }));
    EXPECT_EQ(ints(TrackTables::zoneRightModel), (std::vector<int32_t> { 255, 2 }));
    EXPECT_EQ(ints(TrackTables::zoneFlags), (std::vector<int32_t> { 1, 3 }));
    EXPECT_EQ(TrackTables::fogStart, 1800);
    EXPECT_EQ(TrackTables::driftGripPercent, 70);
    EXPECT_EQ(shorts(TrackTables::blockTexture), (std::vector<int32_t> { 4, 0, 9 }));
    // A flat top keeps its alpha byte, so a black one is not taken for "textured" (0).
    EXPECT_EQ(ints(TrackTables::blockTopColour), (std::vector<int32_t> { 0, static_cast<int32_t>(0xFF000000u), 0 }));
    EXPECT_EQ(ints(TrackTables::blockWallColour),
              (std::vector<int32_t> { static_cast<int32_t>(0xFF202020u), static_cast<int32_t>(0xFF405060u), static_cast<int32_t>(0xFF8090A0u) }));
    // The sprites of object kinds and block tops are loaded for the race.
    for (int32_t id : { 8, 4, 0, 9 })
        EXPECT_EQ(SpriteLoading::trackSpriteUsed->get(id), 1) << "sprite " << id;

    // Route 1 has its own zone, and template 2 stays although only a zone names it there.
    ASSERT_EQ(load(0, 1), 0);
    // Only zone row 1 belongs to route 1, so one zone starting at segment 0 loads.
    EXPECT_EQ(TrackTables::zoneCount, 1);
    EXPECT_EQ(ints(TrackTables::zoneFirst), (std::vector<int32_t> { 0 }));
    EXPECT_EQ(ints(TrackTables::zoneRightModel), (std::vector<int32_t> { 2 }));
    ASSERT_NE(TrackTables::elementTemplates.get(), nullptr);
    // Template 2 would otherwise be unused on route 1, because the rail is on route 0. The zone's
    // right model 2 keeps it loaded.
    EXPECT_NE(TrackTables::elementTemplates->get(2), nullptr);
}

TEST_F(TrackTest, ObjectKindFramesAreTheFramesOfTheirSprites)
{
    tools::TrackEntry entry = baseEntry();
    entry.raceTables = fullTables();
    writeTrackPack(std::vector<tools::TrackEntry> { entry });
    ASSERT_EQ(load(0, 0), 0);
    // Stand-ins for the flattened frame of track object 8 (cached frame 27 + 8).
    IntArray* block = IntArray::create(4);
    ByteArray* size = ByteArray::create(4);
    CachedFrames::textureTiles->set(35, block);
    CachedFrames::textureSizes->set(35, size);

    // Kind 0's frame slot is 175, the textureSlotBase. The shared frame is expected there.
    TrackRaceTables::shareObjectKindFrames();
    // The same objects are compared by pointer, so the frame is shared, not copied.
    EXPECT_EQ(CachedFrames::textureTiles->get(175), block);
    EXPECT_EQ(CachedFrames::textureSizes->get(175), size);
    // Kind 1 has no sprite: its frame stays empty.
    EXPECT_EQ(CachedFrames::textureTiles->get(176), nullptr);
}

TEST_F(TrackTest, RaceTablesWithCountsBeyondTheEntryRefuseIt)
{
    struct Case {
        const char* name;
        std::function<void(tools::TrackEntry&)> damage;
        std::function<void(std::vector<uint8_t>&)> damageBytes;
        int32_t route;
        const char* logged;
    };
    using B = std::vector<uint8_t>;
    // Offsets from the end of the written entry with fullTables(): the block styles are the last
    // 1 + 3 x 8 bytes, before them the grip (1), the fog (2), the zones (1 + 3 x 9).
    constexpr size_t kBlocksFromEnd = 25;
    // 25 + 3 + 28 = 56. The zone count byte sits 56 bytes before the end, ahead of the grip and
    // fog (3 bytes) and the three 9-byte zones with their count (28).
    constexpr size_t kZonesFromEnd = kBlocksFromEnd + 3 + 28;
    // A block count of 9 needs 72 bytes where 24 remain, and a zone count of 40 needs 360. The
    // cut-short cases rely on the section starting right after the bytes of baseEntry() written
    // alone. There, 5 is the 4-byte marker and tag plus the kind count byte.
    const Case cases[] = {
        { "more block styles than bytes", nullptr, [](B& b) { b[b.size() - kBlocksFromEnd] = 9; }, 0,
          "more block styles than the entry has bytes for" },
        { "more zones than bytes", nullptr, [](B& b) { b[b.size() - kZonesFromEnd] = 40; }, 0,
          "more edge zones than the entry has bytes for" },
        { "the section cut short after its kind count", nullptr,
          [](B& b) { b.resize(tools::writeTrackEntry(baseEntry()).size() + 5); }, 1,
          "more object kinds than the entry has bytes for" },
        // The marker and tag, the kinds (1 + 9 + 13), the placements (2 + 9), one byte of the zoom.
        { "the section cut short inside the object zoom", nullptr,
          [](B& b) { b.resize(tools::writeTrackEntry(baseEntry()).size() + 4 + 23 + 11 + 1); }, 1, "past the end of entry 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools::TrackEntry entry = baseEntry();
        entry.raceTables = fullTables();
        if (c.damage)
            c.damage(entry);
        std::vector<uint8_t> bytes = tools::writeTrackEntry(entry);
        if (c.damageBytes)
            c.damageBytes(bytes);
        tools::TrackEntry good = baseEntry();
        good.raceTables = fullTables();
        // The damaged entry is 0 and a good entry with full race tables is 1, so load(1, 0) fills
        // every race table first.
        writeTrackPack(std::vector<std::vector<uint8_t>> { bytes, tools::writeTrackEntry(good) });

        // A good race first, so stale tables would show.
        ASSERT_EQ(load(1, 0), 0);
        ASSERT_NE(TrackTables::placementX.get(), nullptr);
        tolv::LogCapture log;
        // Any pending exception counts as a refusal here; the damage test checks exact classes.
        EXPECT_NE(load(0, c.route), 0);
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        EXPECT_TRUE(log.contains("no track tables are kept")) << log.text();
        // A refused load leaves no segment tables and drops the previous race's race tables back
        // to their defaults.
        EXPECT_EQ(TrackTables::trackSegmentCount, 0);
        EXPECT_EQ(TrackTables::segmentCurve.get(), nullptr);
        expectRaceTableDefaults();
    }
}

// Ids and numbers of the section load as they stand: the race and the renderer look each up
// where they use it and pass by what the tables do not have.
TEST_F(TrackTest, RaceTableNumbersTheRaceChecksItselfLoadAsTheyStand)
{
    using E = tools::TrackEntry;
    using T = TrackTables;
    struct Case {
        const char* name;
        std::function<void(E&)> change;
        int32_t route;
        std::function<void()> expect;
    };
    // Each case changes one id or number to a value the tables lack, or one the race must check.
    // The load must still succeed and keep the value as written.
    const Case cases[] = {
        { "a placement of a kind beyond the kinds", [](E& e) { e.raceTables->placements[2].kind = 2; }, 0,
          [] { EXPECT_EQ(ints(T::placementKind), (std::vector<int32_t> { 0, 1, 2 })); } },
        { "an object element naming a placement beyond them", [](E& e) { e.raceTables->placements.resize(1); }, 0,
          [] {
              EXPECT_EQ(ints(T::placementX), (std::vector<int32_t> { -250 }));
              // Route 0's elements in segment order: model, rail, placed object and pickup. The
              // object naming placement 0 still loads while placement 1 is gone.
              EXPECT_EQ(shorts(T::elementType), (std::vector<int32_t> { 0x3001, static_cast<int16_t>(0xB002), 0x1800, 0x4801 }));
          } },
        { "a pickup naming a placement beyond them",
          [](E& e) {
              tools::TrackElement pickup;
              // This names placement 3 without the mirror bit, on route 1 segment 2. It comes
              // before segment 4's model, hence 0x4003 ahead of 0x3001.
              pickup.type = tools::kElementPickup | 3;
              e.routes[1].segments[2].elements = { pickup };
          },
          1, [] { EXPECT_EQ(shorts(T::elementType), (std::vector<int32_t> { 0x4003, 0x3001 })); } },
        { "a kind's sprite beyond the track objects", [](E& e) { e.raceTables->objectKinds[0].sprite = 148; }, 0,
          [] { EXPECT_EQ(ints(T::objectKindSprite), (std::vector<int32_t> { 148, -1 })); } },
        { "a kind's hit sprite beyond the sprite slots", [](E& e) { e.raceTables->objectKinds[1].hitSprite = 37; }, 0,
          [] { EXPECT_EQ(ints(T::objectKindHitEffect), (std::vector<int32_t> { 0, 0, 37, 2 })); } },
        { "more object kinds than cached frames", [](E& e) { e.raceTables->objectKinds.resize(174); }, 0,
          [] { EXPECT_EQ(ints(T::objectKindWidth).size(), 174u); } },
        { "a zone of a route the entry lacks", [](E& e) { e.raceTables->zones[0].route = 2; }, 0,
          [] { EXPECT_EQ(ints(T::zoneFirst), (std::vector<int32_t> { 32 })); } },
        { "a zone past the loaded route's end", [](E& e) { e.raceTables->zones[2].last = 40; }, 0,
          [] { EXPECT_EQ(ints(T::zoneLast), (std::vector<int32_t> { 30, 40 })); } },
        { "a zone ending before it starts",
          [](E& e) {
              e.raceTables->zones[1].first = 39;
              e.raceTables->zones[1].last = 3;
          },
          1,
          [] {
              // On route 1 only zone row 1 loads, so its reversed bounds are the whole zone table.
              EXPECT_EQ(ints(T::zoneFirst), (std::vector<int32_t> { 39 }));
              EXPECT_EQ(ints(T::zoneLast), (std::vector<int32_t> { 3 }));
          } },
        { "a zone of period 0", [](E& e) { e.raceTables->zones[0].period = 0; }, 0,
          [] { EXPECT_EQ(ints(T::zonePeriod), (std::vector<int32_t> { 0, 4 })); } },
        { "a zone model beyond the template slots", [](E& e) { e.raceTables->zones[0].leftModel = 4; }, 0,
          [] {
              EXPECT_EQ(ints(T::zoneLeftModel), (std::vector<int32_t> { 4, 2 }));
              // The route's ids below the slots in order (the model 1, the rail's 2, the placed
              // object's 0), and not the zone's 4.
              EXPECT_EQ(ints(T::usedElementTemplates), (std::vector<int32_t> { 1, 2, 0, -1 }));
          } },
        { "a block texture beyond the track objects", [](E& e) { e.raceTables->blockStyles[2].texture = 200; }, 0,
          [] { EXPECT_EQ(shorts(T::blockTexture), (std::vector<int32_t> { 4, 0, 200 })); } },
        { "a block element's style beyond the styles", [](E& e) { e.raceTables->blockStyles.resize(2); }, 0,
          [] { EXPECT_EQ(shorts(T::blockTexture), (std::vector<int32_t> { 4, 0 })); } },
        { "a drift grip above 100", [](E& e) { e.raceTables->driftGripPercent = 101; }, 0,
          [] { EXPECT_EQ(T::driftGripPercent, 101); } },
    };
    // Every case starts from the full tables and changes only the part it names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools::TrackEntry entry = baseEntry();
        entry.raceTables = fullTables();
        c.change(entry);
        writeTrackPack(std::vector<tools::TrackEntry> { entry });
        tolv::LogCapture log;
        // The captured log is printed if a case is refused unexpectedly.
        ASSERT_EQ(load(0, c.route), 0) << log.text();
        // Every case keeps the route's 40 segments, which shows the entry as a whole was accepted.
        EXPECT_EQ(T::trackSegmentCount, 40);
        c.expect();
    }

    // Bytes after the section are not read: the load is the same as without them.
    tools::TrackEntry entry = baseEntry();
    entry.raceTables = fullTables();
    std::vector<uint8_t> bytes = tools::writeTrackEntry(entry);
    std::vector<uint8_t> longer = bytes;
    // Three extra bytes follow the race section. Entry 1 is entry 0 with this tail.
    longer.insert(longer.end(), { 0, 1, 2 });
    writeTrackPack(std::vector<std::vector<uint8_t>> { bytes, longer });
    ASSERT_EQ(load(0, 0), 0);
    const auto whole = snapshot();
    // The flags are recreated so sprite marks from the first load do not carry into the second
    // snapshot.
    SpriteLoading::trackSpriteUsed = BoolArray::create(TrackTables::kTrackSpriteCount);
    ASSERT_EQ(load(1, 0), 0);
    auto after = snapshot();
    // The scene selection's sky colour differs by track number only; the snapshot leaves it out.
    EXPECT_EQ(after, whole);
}
