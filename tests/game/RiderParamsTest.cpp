// Rider parameters: an entry of the rider pack read into a rider entity, converted to the game's
// fixed point, with the skipped blocks of other entity kinds and what a short entry leaves.

#include "game/base/RiderParams.h"
#include "runtime/ObjectManager.h"
#include "runtime/StringConstants.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/RiderParamsSource.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using game_test::takePending;

namespace {

// The fields the loader fills, as the race's entity has them.
class FakeRider : public Object {
public:
    static FakeRider* create(int32_t kind)
    {
        auto* rider = tolv::allocObject<FakeRider>(0);
        rider->kind = kind;
        rider->sideParam = 99;
        rider->scaleParam = -7;
        return rider;
    }
    void reset() { ++resets; }

    int32_t kind;
    int32_t resets;
    bool flagParam;
    int32_t scaleParam;
    int32_t rateParam;
    IntArray* modeSpeeds;
    IntArray* speedSteps;
    ShortArray* extents;
    int32_t sideParam;
};

std::vector<int32_t> valuesOf(IntArray* array)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; array && i < array->count(); ++i)
        out.push_back(array->get(i));
    return out;
}

std::vector<int32_t> valuesOf(ShortArray* array)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; array && i < array->count(); ++i)
        out.push_back(array->get(i));
    return out;
}

tools::RiderParamsSource sampleRider()
{
    tools::RiderParamsSource rider;
    rider.flag = 1;
    rider.scale = 3;
    rider.rate = 384; // 1.5
    rider.modeSpeeds = { 36, 0, 72, 65535, 18 };
    rider.speedSteps = { 36, 9 };
    rider.extents = { 50, 255, 200, 4, 5, 6, 7, 8, 9, 10, 11, 12, 30, 14, 15 };
    rider.side = -2;
    return rider;
}

}

class RiderParamsTest : public GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        setConstant(tolv::sc::kRiderPack, u"/rider.pk");
        tolv::setLogSink([this](const std::string& line) { m_log.push_back(line); });
    }

    void TearDown() override
    {
        tolv::setLogSink(nullptr);
        GameDataTest::TearDown();
    }

    void writeRiderPack(const std::vector<std::vector<uint8_t>>& entries)
    {
        tools::PackWriter writer;
        for (const auto& entry : entries)
            writer.add(0, entry);
        tools::ArchiveWriter archive;
        addPack(archive, u"rider.pk", writer.finish());
        writeArchive(archive);
    }

    // Lines of the loader's own (the pack reader logs its own findings too).
    int loaderLines() const
    {
        int n = 0;
        for (const std::string& line : m_log)
            n += line.find("loadPlayerParams") != std::string::npos;
        return n;
    }

    std::vector<std::string> m_log;
};

TEST_F(RiderParamsTest, EntryConvertsEveryFieldToFixedPoint)
{
    tools::RiderParamsSource empty = sampleRider();
    empty.speedSteps.clear();
    writeRiderPack({ tools::encodeRiderParams(sampleRider()), tools::encodeRiderParams(empty) });
    FakeRider* rider = FakeRider::create(0);
    RiderParams::loadPlayerParams(0, rider);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(loaderLines(), 0);
    EXPECT_EQ(rider->resets, 1);
    EXPECT_EQ(RiderParams::shadowSpriteSlot, 28);
    EXPECT_TRUE(rider->flagParam);
    EXPECT_EQ(rider->scaleParam, 3 << 12);
    EXPECT_EQ(rider->rateParam, ((384 << 4) >> 2) * 3);
    // 36 km/h is 10 m/s: 40960 in fixed point, halved. 65535 km/h wraps in 32 bits, as the
    // game's arithmetic does.
    EXPECT_EQ(valuesOf(rider->modeSpeeds), (std::vector<int32_t> { 20480, 0, 40960, -22370190, 10240 }));
    EXPECT_EQ(valuesOf(rider->speedSteps), (std::vector<int32_t> { 0, 20480, 5120 }));
    // b1 x 10 << 12 / 1000; b3 = 200 gives 40000 kept to 16 bits; element 3 is not read.
    EXPECT_EQ(valuesOf(rider->extents),
              (std::vector<int32_t> { 2048, 10444, -25536, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 300, 14, 15 }));
    EXPECT_EQ(rider->sideParam, -2);

    // Without speed steps the list is {0}. The pack stays open for the next read.
    FakeRider* second = FakeRider::create(0);
    RiderParams::loadPlayerParams(1, second);
    EXPECT_EQ(valuesOf(second->speedSteps), std::vector<int32_t> { 0 });
    EXPECT_EQ(second->sideParam, -2);
}

TEST_F(RiderParamsTest, OtherKindsSkipTheBlocksTheirEntryHolds)
{
    tools::RiderParamsSource withBlocks = sampleRider();
    withBlocks.blocks = { 1, 0, 2, 0, 0, 0, 0, 0, 0, 3 };
    writeRiderPack({ tools::encodeRiderParams(withBlocks), tools::encodeRiderParams(sampleRider()) });
    FakeRider* opponent = FakeRider::create(1);
    RiderParams::loadPlayerParams(0, opponent);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(opponent->sideParam, -2) << "read after the 6 x 3 skipped bytes";

    // The player's entry ends after the extents and the side: read as another kind, the side
    // byte is taken as the first block count and the entry runs out.
    FakeRider* misread = FakeRider::create(2);
    RiderParams::loadPlayerParams(1, misread);
    EXPECT_EQ(takePending(), 0) << "caught by the loader";
    EXPECT_EQ(misread->sideParam, 99) << "never reached";
    EXPECT_EQ(loaderLines(), 1);
}

TEST_F(RiderParamsTest, ShortEntryKeepsTheLaterFieldsAndLogsOnce)
{
    std::vector<uint8_t> entry = tools::encodeRiderParams(sampleRider());
    entry.resize(1 + 2 + 2 + 4); // flag, scale, rate and two bytes of the mode speeds
    writeRiderPack({ entry });
    FakeRider* rider = FakeRider::create(0);
    RiderParams::loadPlayerParams(0, rider);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(rider->scaleParam, 3 << 12);
    EXPECT_EQ(valuesOf(rider->modeSpeeds), (std::vector<int32_t> { 20480, 0, 0, 0, 0 }));
    EXPECT_EQ(rider->speedSteps, nullptr);
    EXPECT_EQ(rider->sideParam, 99);
    EXPECT_EQ(loaderLines(), 1);
}

TEST_F(RiderParamsTest, MissingPackIsCaught)
{
    writeRiderPack({ tools::encodeRiderParams(sampleRider()) });
    setConstant(tolv::sc::kRiderPack, u"/none.pk");
    FakeRider* rider = FakeRider::create(0);
    RiderParams::loadPlayerParams(0, rider);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(rider->resets, 0);
    EXPECT_EQ(loaderLines(), 1);
}

TEST_F(RiderParamsTest, TheDemoArchiveHoldsAWholePlayerEntry)
{
    const std::filesystem::path built = QM_DEMO_ARCHIVE;
    ASSERT_TRUE(std::filesystem::exists(built)) << built << " has not been built";
    std::ifstream in(built, std::ios::binary);
    const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeArchiveBytes(archive);
    const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
    ASSERT_GT(pool.size(), static_cast<size_t>(tolv::sc::kRiderPack));
    setConstant(tolv::sc::kRiderPack, pool[tolv::sc::kRiderPack]);
    FakeRider* rider = FakeRider::create(0);
    RiderParams::loadPlayerParams(0, rider);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(loaderLines(), 0) << (m_log.empty() ? "" : m_log.front());
    EXPECT_EQ(rider->sideParam, 0) << "read to the last field";
    ASSERT_NE(rider->speedSteps, nullptr);
    EXPECT_GT(rider->speedSteps->count(), 1);
    for (int32_t i = 1; i < 5; ++i)
        EXPECT_GT(rider->modeSpeeds->get(i), rider->modeSpeeds->get(i - 1)) << "faster modes go faster";
}
