// Damaged track entries are refused whole: the load raises with a log line saying what is wrong
// and leaves no table behind, not even one of the previous race.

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
        { "template slot beyond the slots", [](E& e) { e.templates[0].slot = 4; }, nullptr, 0, tolv::exc::IOException,
          "slot is beyond the slot count" },
        { "element names a template beyond the slots",
          [](E& e) { e.routes[1].segments[9].elements = { tools::TrackElement::model(4, 0) }; }, nullptr, 1,
          tolv::exc::IOException, "names a template beyond" },
        { "surface type beyond the surface tables", [](E& e) { e.routes[0].segments[39].flags = 2; }, nullptr, 0,
          tolv::exc::IOException, "surface type is beyond" },
        { "surface type beyond the one default row", [](E& e) {
              e.surfaces.clear();
              e.routes[0].segments[7].flags = 1;
          },
          nullptr, 0, tolv::exc::IOException, "surface type is beyond" },
        { "fork past the end of the route", [](E& e) { e.routes[0].forks[0][3] = 40; }, nullptr, 0, tolv::exc::IOException,
          "a fork names a segment beyond" },
        { "join past the end of the route", [](E& e) { e.routes[1].joins[0][2] = 65535; }, nullptr, 1, tolv::exc::IOException,
          "a join names a segment beyond" },
        { "a route without segments", [](E& e) { e.routes[1] = tools::TrackRoute {}; }, nullptr, 1, tolv::exc::IOException,
          "without segments" },
        { "a zero heading divisor", [](E& e) { e.header.headingDivisor = 0; }, nullptr, 0, tolv::exc::IOException,
          "heading divisor is 0" },
        { "a zero texture divisor", [](E& e) { e.header.textureParams[0] = 0; }, nullptr, 0, tolv::exc::IOException,
          "texture depth divisor is 0" },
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
