// The rider-parameter entry read into a race entity: the loader's record fields land in the
// entity's own (params, gearSpeeds, speedTable, coastDecel, ...).

#include "game/race/EntityParams.h"
#include "game/race/cEntity.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/PackWriter.h"
#include "tools/builder/RiderParamsSource.h"

class EntityParamsTest : public GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        // The loader finds the rider pack through this constant, so it must name the same pack the
        // test adds to the archive below.
        setConstant(tolv::sc::kRiderPack, u"/rider.pk");
    }
};

TEST_F(EntityParamsTest, DemoRiderEntryFillsTheEntity)
{
    tools::RiderParamsSource rider;
    rider.flag = 0;
    rider.scale = 0;
    rider.rate = 1024;
    rider.modeSpeeds = { 10, 26, 60, 80, 100 };
    rider.extents = { 50, 0, 20, 0, 0, 0, 0, 24, 0, 0, 0, 0, 20, 0, 0 };
    rider.side = -1;
    tools::PackWriter writer;
    // The record goes in as entry 0, the same index `loadRiderParams(0, e)` reads back.
    writer.add(0, tools::encodeRiderParams(rider));
    tools::ArchiveWriter archive;
    addPack(archive, u"rider.pk", writer.finish());
    writeArchive(archive);

    cEntity* e = cEntity::create(cEntity::kPlayer);
    ASSERT_NE(e, nullptr);
    loadRiderParams(0, e);
    // The load must leave no exception pending before the entity's fields are checked.
    EXPECT_EQ(game_test::takePending(), 0);
    ASSERT_NE(e->params, nullptr);
    EXPECT_EQ(e->params->get(cEntity::kParamInertia), 2048);
    EXPECT_EQ(e->params->get(cEntity::kParamMaxLateral), 4000);
    EXPECT_EQ(e->params->get(cEntity::kParamHalfWidth), 24);
    EXPECT_EQ(e->params->get(cEntity::kParamLength), 200);
    ASSERT_NE(e->gearSpeeds, nullptr);
    // Gear 1 takes `modeSpeeds[1]`, 26 km/h, as a fixed-point speed halved: 26 × 4096 × 10 / 36 =
    // 29582, then >> 1 gives 14791.
    EXPECT_EQ(e->gearSpeeds->get(1), (26 * 4096 * 10 / 36) >> 1);
    ASSERT_NE(e->speedTable, nullptr);
    EXPECT_EQ(e->speedTable->count(), 1);
    EXPECT_EQ(e->coastDecel, 12288);
    // The record's `side` of -1 lands as `paramByte`, and `flag` 0 as a false `paramFlag`.
    EXPECT_EQ(e->paramByte, -1);
    EXPECT_FALSE(e->paramFlag);
}
