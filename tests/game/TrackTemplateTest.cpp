// Element templates: every record type built into its shorts, the frame count of type-8 records,
// unknown types, and the pruning of the templates the route does not use.

#include "game/data/SpriteLoading.h"
#include "game/sprites/CachedFrames.h"
#include "game/base/Career.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "tests/game/TrackFixture.h"

namespace {

tools::TemplateRecord rec(int32_t type, std::vector<int32_t> values) { return { type, std::move(values) }; }

std::vector<int32_t> recordShorts(int32_t slot, int32_t index)
{
    auto* records = static_cast<ObjectArray*>(TrackTables::elementTemplates->get(slot));
    if (!records)
        return { -999 };
    auto* record = static_cast<ShortArray*>(records->get(index));
    if (!record)
        return {};
    std::vector<int32_t> out;
    for (int32_t i = 0; i < record->count(); ++i)
        out.push_back(record->get(i));
    return out;
}

}

TEST_F(TrackTest, EveryRecordTypeBuildsItsShorts)
{
    tools::TrackEntry entry = tools::TrackEntry::plain();
    entry.templateSlots = 6;
    tools::ElementTemplate all { 1, {} };
    all.records = {
        // Twelve bytes, one RGB triple per lighting variant; variant 2 keeps bytes 7, 8, 9.
        rec(0, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }),
        rec(1, { -1, 2, -3, 4 }),
        rec(2, { 1, 2, 3, 4, 5, 6, 7, 8, 9, -10 }),
        rec(3, { 300, -300, 0, 32767 }),
        rec(4, {}), // before any type 8: n = 0, two shorts, no data
        rec(8, { 2, 7 }),
        rec(4, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }),
        rec(5, { 255, 128, 0, 1, 2, 3 }),
        rec(6, { 11, 12, 13, 14 }),
        rec(7, { -11, -12, -13, -14 }),
        rec(9, { 200 }),
        rec(10, { 3 }),
        rec(11, { 5, 6, 7, 8 }),
        rec(12, { 0x1234 }),
        rec(13, { 1, 2, 3, 4, 5 }),
        rec(14, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }),
        rec(15, { -1, -2, -3, -4, -5, -6, -7, -8, -9 }),
        rec(16, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }),
        rec(8, { 1, 0 }), // a second count: the records after it use 1
        rec(16, { -1, -2, -3, -4, -5, -6, -7, -8 }),
        rec(17, {}),  // outside the table: the type byte alone, a null record
        rec(200, {}), // a negative type byte: also outside
        rec(5, { 9, 8, 7 }),
    };
    entry.templates.push_back(all);
    tools::TrackRoute route = track_test::plainRoute(40);
    route.segments[3].elements.push_back(tools::TrackElement::model(1, 0));
    entry.routes.push_back(route);
    writeTrackPack(std::vector<tools::TrackEntry> { entry });

    SceneSelection::fixedConditions = 0;
    Career::careerMode = 0;
    SceneSelection::trackVariant = 2;
    ASSERT_EQ(load(0, 0), 0);

    EXPECT_EQ(TrackTables::elementTemplateCount, 1);
    EXPECT_EQ(shorts(TrackTables::elementTemplateSizes), (std::vector<int32_t> { 0, 23, 0, 0, 0, 0 }));
    const std::vector<std::vector<int32_t>> expected = {
        { 0, 7, 8, 9 },
        { 1, -1, 2, -3, 4 },
        { 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, -10 },
        { 3, 300, -300, 0, 32767 },
        { 4, 0 },
        { 8, 2, 0, 0, 7 },
        { 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0 },
        { 5, 255, 128, 0, 1, 2, 3, 0 },
        { 6, 11, 0, 12, 13, 0, 14 },
        { 7, -11, 0, -12, -13, 0, -14 },
        { 9, 200 },
        { 10, 3 },
        { 11, 5, 6, 7, 8 },
        { 12, 0x1234 },
        { 13, 1, 2, 3, 4, 5 },
        { 14, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
        { 15, -1, -2, -3, -4, -5, -6, -7, -8, -9 },
        { 16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0 },
        { 8, 1, 0, 0, 0 },
        { 16, -1, -2, -3, -4, -5, -6, -7, -8, 0 },
        {},
        {},
        { 5, 9, 8, 7, 0 },
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(recordShorts(1, static_cast<int32_t>(i)), expected[i]) << "record " << i;
    EXPECT_EQ(bools(TrackTables::elementTemplateFlagged), (std::vector<int32_t> { 0, 1, 0, 0, 0, 0 }))
        << "a type-11 record flags its template";
    // The type-12 record of a used template marks its sprite (0x34 of 0x1234).
    EXPECT_EQ(SpriteLoading::trackSpriteUsed->get(0x34), 1);
}

TEST_F(TrackTest, PruningKeepsOnlyTheTemplatesTheRouteNames)
{
    tools::TrackEntry entry = tools::TrackEntry::plain();
    entry.templateSlots = 8;
    entry.templates = {
        { 2, { rec(12, { 40 }), rec(12, { 0x01C8 }) } }, // sprite 40, and 200 (not a track-object id)
        { 5, { rec(12, { 41 }), rec(1, { 0, 0, 1, 1 }) } },
        { 7, { rec(12, { 42 }), rec(11, { 0, 0, 1, 1 }) } },
        { 0, { rec(9, { 1 }) } },
    };
    tools::TrackRoute route = track_test::plainRoute(40);
    route.segments[0].elements = { tools::TrackElement::model(7, 10), tools::TrackElement::model(2, 0, true) };
    route.segments[9].elements = { tools::TrackElement::model(7, -10), tools::TrackElement {} }; // 0xFFFF names nothing
    route.segments[12].elements = { tools::TrackElement::ramp(0, 5, -100, 100, 10, 30, 0, 1) };
    entry.routes.push_back(route);
    writeTrackPack(std::vector<tools::TrackEntry> { entry });
    ASSERT_EQ(load(0, 0), 0);

    // In order of first reference; bit 11 (the mirror) is not part of the id.
    EXPECT_EQ(ints(TrackTables::usedElementTemplates), (std::vector<int32_t> { 7, 2, 0, -1, -1, -1, -1, -1 }));
    EXPECT_EQ(TrackTables::usedElementTemplateCount, 3);
    ObjectArray* table = TrackTables::elementTemplates;
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table->get(0), nullptr);
    EXPECT_NE(table->get(2), nullptr);
    EXPECT_EQ(table->get(5), nullptr) << "slot 5 is never named";
    EXPECT_NE(table->get(7), nullptr);
    EXPECT_EQ(TrackTables::elementTemplateSizes->get(5), 2) << "the size entry keeps its count";
    EXPECT_EQ(TrackTables::elementTemplateCount, 4);
    EXPECT_EQ(bools(TrackTables::elementTemplateFlagged), (std::vector<int32_t> { 0, 0, 0, 0, 0, 0, 0, 1 }));
    EXPECT_EQ(SpriteLoading::trackSpriteUsed->get(40), 1);
    EXPECT_EQ(SpriteLoading::trackSpriteUsed->get(41), 0) << "the pruned template's sprite is not loaded";
    EXPECT_EQ(SpriteLoading::trackSpriteUsed->get(42), 1);
}

TEST_F(TrackTest, AnEntryWithoutTemplatesRecordsNoReferences)
{
    tools::TrackEntry entry = tools::TrackEntry::plain();
    entry.templateSlots = 4; // slots but no templates: nothing is made
    tools::TrackRoute route = track_test::plainRoute(40);
    route.segments[1].elements = { tools::TrackElement::model(3, 0) };
    entry.routes.push_back(route);
    writeTrackPack(std::vector<tools::TrackEntry> { entry });
    ASSERT_EQ(load(0, 0), 0);
    EXPECT_EQ(TrackTables::elementTemplateCount, 0);
    EXPECT_EQ(TrackTables::elementTemplates.get(), nullptr);
    EXPECT_EQ(TrackTables::usedElementTemplates.get(), nullptr);
    EXPECT_EQ(shorts(TrackTables::elementType), (std::vector<int32_t> { static_cast<int16_t>(0x3003) }));
}

// Every element with a type word names an id by its low 11 bits, but only a model uses it as a
// template: a ramp's are its texture, a rail's its style (255: none), a placement's or pickup's
// its placement. Ids at or beyond the slots keep nothing from the pruning and refuse nothing.
TEST_F(TrackTest, LowBitsBeyondTheSlotsAreNotTemplatesAndLoad)
{
    tools::TrackEntry entry = tools::TrackEntry::plain();
    entry.templateSlots = 4;
    entry.templates = { { 1, { rec(12, { 40 }) } }, { 2, { rec(12, { 41 }) } } };
    tools::TrackRoute route = track_test::plainRoute(40);
    tools::TrackElement placement;
    placement.type = tools::kElementPlacement | 9;
    tools::TrackElement pickup;
    pickup.type = tools::kElementPickup | 300;
    route.segments[2].elements = { tools::TrackElement::ramp(5, 0, -100, 100, 10, 30, 0, 1) };
    route.segments[3].elements = { tools::TrackElement::rail(255, 0, -50, 50), placement, pickup };
    route.segments[4].elements = { tools::TrackElement::model(1, 0) };
    entry.routes.push_back(route);
    writeTrackPack(std::vector<tools::TrackEntry> { entry });

    tolv::LogCapture log;
    ASSERT_EQ(load(0, 0), 0) << log.text();
    EXPECT_EQ(TrackTables::trackSegmentCount, 40);
    EXPECT_EQ(shorts(TrackTables::elementType), (std::vector<int32_t> { static_cast<int16_t>(0xA005), static_cast<int16_t>(0xB0FF), 0x1009,
                                                                        0x412C, 0x3001 }));
    // Only the model's id is a slot; template 2, named by nothing, is pruned.
    EXPECT_EQ(ints(TrackTables::usedElementTemplates), (std::vector<int32_t> { 1, -1, -1, -1 }));
    EXPECT_EQ(TrackTables::usedElementTemplateCount, 1);
    EXPECT_NE(TrackTables::elementTemplates->get(1), nullptr);
    EXPECT_EQ(TrackTables::elementTemplates->get(2), nullptr);
    EXPECT_EQ(SpriteLoading::trackSpriteUsed->get(40), 1);
    EXPECT_EQ(SpriteLoading::trackSpriteUsed->get(41), 0);
}

// A template whose slot lies beyond the slots has no place in the tables: its records are read
// past with a log line, and the templates and the route after it load.
TEST_F(TrackTest, ATemplateBeyondTheSlotsIsPassedOver)
{
    tools::TrackEntry entry = tools::TrackEntry::plain();
    entry.templateSlots = 4;
    entry.templates = { { 6, { rec(11, { 1, 2, 3, 4 }), rec(12, { 42 }) } }, { 3, { rec(12, { 43 }) } } };
    tools::TrackRoute route = track_test::plainRoute(40);
    route.segments[0].elements = { tools::TrackElement::model(3, 0), tools::TrackElement::model(6, 0) };
    entry.routes.push_back(route);
    writeTrackPack(std::vector<tools::TrackEntry> { entry });

    tolv::LogCapture log;
    ASSERT_EQ(load(0, 0), 0) << log.text();
    EXPECT_TRUE(log.contains("pack /track.pk, track entry 0: a template's slot is beyond the slot count; its records are passed over (6)"))
        << log.text();
    EXPECT_EQ(TrackTables::elementTemplateCount, 2);
    EXPECT_EQ(shorts(TrackTables::elementTemplateSizes), (std::vector<int32_t> { 0, 0, 0, 1 }));
    EXPECT_EQ(bools(TrackTables::elementTemplateFlagged), (std::vector<int32_t> { 0, 0, 0, 0 }));
    EXPECT_EQ(recordShorts(3, 0), (std::vector<int32_t> { 12, 43 }));
    EXPECT_EQ(SpriteLoading::trackSpriteUsed->get(42), 0);
    EXPECT_EQ(SpriteLoading::trackSpriteUsed->get(43), 1);
    EXPECT_EQ(TrackTables::trackSegmentCount, 40);
}
