// Damaged track entries are refused whole: the load raises with a log line saying what is wrong
// and leaves no table behind, not even one of the previous race. Numbers the race and the
// renderer check where they use them are loaded as they stand.

#include "game/data/SpriteLoading.h"
#include "game/sprites/CachedFrames.h"
#include "game/data/TrackTables.h"
#include "tests/game/TrackFixture.h"

#include <functional>

namespace {

// A valid entry with one template, three surfaces and two routes, which each case damages.
tools::TrackEntry goodEntry()
{
    tools::TrackEntry entry = tools::TrackEntry::plain();
    entry.templateSlots = 4;
    entry.templates = { { 1, { { 12, { 3 } } } } };
    entry.surfaces = { {}, { 2, 2, 0, 0xFFFFFF, 0xFFFFFF } };
    for (int r = 0; r < 2; ++r) {
        tools::TrackRoute route = track_test::plainRoute(40);
        route.segments[4].elements = { tools::TrackElement::model(1, 300) };
        route.segments[7].flags = 1;
        route.forks = { { 10, 10, 11, 21 } };
        route.joins = { { 20, 30, 31, 31 } };
        entry.routes.push_back(route);
    }
    return entry;
}

// Every table the loader fills must be absent after a refused load.
void expectNoTables()
{
    EXPECT_EQ(TrackTables::trackSceneParams.get(), nullptr);
    EXPECT_EQ(TrackTables::layerColours.get(), nullptr);
    EXPECT_EQ(TrackTables::surfaceOffsets.get(), nullptr);
    EXPECT_EQ(TrackTables::surfaceKinds.get(), nullptr);
    EXPECT_EQ(TrackTables::surfaceColours.get(), nullptr);
    EXPECT_EQ(TrackTables::elementTemplates.get(), nullptr);
    EXPECT_EQ(TrackTables::elementTemplateSizes.get(), nullptr);
    EXPECT_EQ(TrackTables::usedElementTemplates.get(), nullptr);
    EXPECT_EQ(TrackTables::segmentCurve.get(), nullptr);
    EXPECT_EQ(TrackTables::segmentHalfWidth.get(), nullptr);
    EXPECT_EQ(TrackTables::segmentFirstElement.get(), nullptr);
    EXPECT_EQ(TrackTables::segmentFlags.get(), nullptr);
    EXPECT_EQ(TrackTables::elementType.get(), nullptr);
    EXPECT_EQ(TrackTables::trackForks.get(), nullptr);
    EXPECT_EQ(TrackTables::trackJoins.get(), nullptr);
    EXPECT_EQ(CachedFrames::textureTiles.get(), nullptr);
    EXPECT_EQ(TrackTables::cameraDistanceByGear.get(), nullptr);
    EXPECT_EQ(TrackTables::trackSegmentCount, 0);
    EXPECT_EQ(TrackTables::elementTemplateCount, 0);
    EXPECT_EQ(TrackTables::headingDivisor, 0);
}

}

TEST_F(TrackTest, DamagedCountsAreRefusedWithoutPartialTables)
{
    struct Case {
        const char* name;
        std::function<void(tools::TrackEntry&)> damageEntry;
        std::function<void(std::vector<uint8_t>&)> damageBytes;
        int32_t route;
        int32_t exception;
        const char* logged;
    };
    using E = tools::TrackEntry;
    using B = std::vector<uint8_t>;
    const Case cases[] = {
        { "fork past the end of the route", [](E& e) { e.routes[0].forks[0][3] = 40; }, nullptr, 0, tolv::exc::IOException,
          "a fork names a segment beyond" },
        { "join past the end of the route", [](E& e) { e.routes[1].joins[0][2] = 65535; }, nullptr, 1, tolv::exc::IOException,
          "a join names a segment beyond" },
        { "a route without segments", [](E& e) { e.routes[1] = tools::TrackRoute {}; }, nullptr, 1, tolv::exc::IOException,
          "without segments" },
        { "a route beyond the routes present", nullptr, nullptr, 2, tolv::exc::EOFException, "past the end of entry 0" },
        { "an entry cut short inside the second route", nullptr, [](B& b) { b.resize(b.size() - 20); }, 1,
          tolv::exc::EOFException, "past the end of entry 0" },
        { "an entry cut short inside the header", nullptr, [](B& b) { b.resize(40); }, 0, tolv::exc::EOFException,
          "past the end of entry 0" },
        // A record count of 0x8000 does not fit the signed short the table keeps.
        { "a record count above 32767", nullptr,
          [](B& b) {
              const size_t countAt = 85 + 1 + 4 + 1;
              b[countAt] = 0x80;
              b[countAt + 1] = 0x00;
          },
          0, tolv::exc::IOException, "record count is above 32767" },
        { "more surface types than bytes", nullptr,
          [](B& b) {
              // header, sprite list, S, B, slot, count, one type-12 record of 3 bytes
              const size_t surfacesAt = 85 + 1 + 4 + 3 + 3;
              b[surfacesAt] = 0x7F;
          },
          0, tolv::exc::IOException, "more surface types than the entry has bytes for" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools::TrackEntry entry = goodEntry();
        if (c.damageEntry)
            c.damageEntry(entry);
        std::vector<uint8_t> bytes = tools::writeTrackEntry(entry);
        if (c.damageBytes)
            c.damageBytes(bytes);
        writeTrackPack(std::vector<std::vector<uint8_t>> { bytes, tools::writeTrackEntry(goodEntry()) });

        // A good race first, so stale tables would show.
        ASSERT_EQ(load(1, 0), 0);
        ASSERT_NE(TrackTables::trackForks.get(), nullptr);
        tolv::LogCapture log;
        EXPECT_EQ(load(0, c.route), c.exception);
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        EXPECT_TRUE(log.contains("no track tables are kept")) << log.text();
        expectNoTables();
    }
}

TEST_F(TrackTest, MissingPackOrEntryIsRefused)
{
    writeTrackPack(std::vector<tools::TrackEntry> { goodEntry() });
    {
        tolv::LogCapture log;
        EXPECT_EQ(load(1, 0), tolv::exc::IOException);
        EXPECT_TRUE(log.contains("no entry 1")) << log.text();
        expectNoTables();
    }
    setConstant(tolv::sc::kTrackPack, u"/absent.pk");
    tolv::LogCapture log;
    EXPECT_EQ(load(0, 0), tolv::exc::IOException);
    EXPECT_TRUE(log.contains("missing resource")) << log.text();
    expectNoTables();
}

// Numbers the race and the renderer look up or divide by where they use them load as they stand:
// a divisor of 0 (the scroll and the texture builder leave their step out), a model naming a
// template beyond the slots (nothing is drawn or hit for it), a surface type beyond the surface
// rows (its flag word is kept; no surface row is read for it).
TEST_F(TrackTest, NumbersTheRaceChecksItselfLoadAsTheyStand)
{
    tools::TrackEntry entry = goodEntry();
    entry.header.headingDivisor = 0;
    entry.header.textureParams[0] = 0;
    entry.routes[1].segments[9].elements = { tools::TrackElement::model(4, 0) };
    entry.routes[1].segments[39].flags = 0x3002; // surface 2 of 2 rows
    entry.surfaces[1].kind = 1;
    entry.routes[1].segments[38].flags = 0x0101; // surface 1, of kind 1: the surface rule applies
    writeTrackPack(std::vector<tools::TrackEntry> { entry });

    tolv::LogCapture log;
    ASSERT_EQ(load(0, 1), 0) << log.text();
    EXPECT_EQ(TrackTables::headingDivisor, 0);
    ASSERT_NE(TrackTables::trackSceneParams.get(), nullptr);
    EXPECT_EQ(TrackTables::trackSceneParams->get(8), 0);
    EXPECT_EQ(TrackTables::trackSegmentCount, 40);
    EXPECT_EQ(shorts(TrackTables::elementType), (std::vector<int32_t> { 0x3001, 0x3004 }));
    EXPECT_EQ(ints(TrackTables::usedElementTemplates), (std::vector<int32_t> { 1, -1, -1, -1 }));
    ASSERT_NE(TrackTables::segmentFlags.get(), nullptr);
    EXPECT_EQ(TrackTables::segmentFlags->get(39), 0x3002);
    EXPECT_EQ(TrackTables::segmentFlags->get(38), 0x4001);
    EXPECT_TRUE(log.contains("a segment's surface type lies beyond the surface tables; its flag word is kept as read, from segment (39)"))
        << log.text();

    // With no surface rows the one default row is surface 0; surface 1 lies beyond it.
    entry.surfaces.clear();
    writeTrackPack(std::vector<tools::TrackEntry> { entry });
    ASSERT_EQ(load(0, 1), 0);
    EXPECT_EQ(TrackTables::segmentFlags->get(38), 0x0101);
}
