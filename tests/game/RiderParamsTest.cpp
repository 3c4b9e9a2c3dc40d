// Rider parameters: an entry of the rider pack read into a rider entity, converted to the game's
// fixed point, with the skipped blocks of other entity kinds and what a short entry leaves.

#include "game/base/RiderParams.h"
#include "game/base/PackReader.h"
#include "runtime/ObjectManager.h"
#include "runtime/StringConstants.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/RiderParamsSource.h"

#include <cstring>
#include <filesystem>
#include <functional>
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
    // byte is taken as the first block count and the entry runs out. The entry is refused and
    // the rider gets the defaults (side 0), not the sample's values read before the end.
    FakeRider* misread = FakeRider::create(2);
    RiderParams::loadPlayerParams(1, misread);
    EXPECT_EQ(takePending(), 0) << "caught by the loader";
    EXPECT_EQ(misread->sideParam, 0) << "the default side";
    EXPECT_EQ(misread->scaleParam, 1 << 12) << "the default scale, not the sample's 3";
    EXPECT_EQ(loaderLines(), 1);
}

// What the race relies on is checked at load: an entry cut short, one with bytes after its last
// field (a byte inserted before the end shifts every field), one whose lateral inertia (the
// steering's divisor) is 0, and one that cannot be reached are refused with one line naming the
// pack, the entry and the reason, and the rider gets the demo player's parameters whole.
TEST_F(RiderParamsTest, ARefusedEntryGivesTheDefaultParametersAndOneLine)
{
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage; // null: the entry is not written at all
        const char* pack;                   // the rider pack's name
        int32_t entry;
        const char* reason;
    };
    const Case cases[] = {
        { "cut inside the mode speeds", [](Bytes& b) { b.resize(1 + 2 + 2 + 4); }, "/rider.pk", 0,
          "the entry ends inside the mode speeds" },
        { "cut inside the extents", [](Bytes& b) { b.resize(b.size() - 5); }, "/rider.pk", 0, "the entry ends inside the extents" },
        { "one byte inserted before the side", [](Bytes& b) { b.insert(b.end() - 1, 0x11); }, "/rider.pk", 0,
          "1 bytes follow the last field" },
        // The extents start after flag, scale, rate, five speeds, the step count and two steps.
        { "lateral inertia 0", [](Bytes& b) { b[1 + 2 + 2 + 10 + 1 + 4] = 0; }, "/rider.pk", 0,
          "the lateral inertia (extent 1) is 0" },
        { "an entry the pack does not have", [](Bytes&) {}, "/rider.pk", 3, "the entry cannot be reached" },
        { "an emptied entry", [](Bytes& b) { b.clear(); }, "/rider.pk", 0, "the entry ends inside the flag" },
        { "no rider pack", nullptr, "/none.pk", 0, "the pack cannot be opened" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        Bytes entry = tools::encodeRiderParams(sampleRider());
        if (c.damage)
            c.damage(entry);
        PackReader::packName = nullptr;
        if (entry.empty()) {
            tools::PackWriter writer;
            writer.addEmpty();
            tools::ArchiveWriter archive;
            addPack(archive, u"rider.pk", writer.finish());
            writeArchive(archive);
        } else {
            writeRiderPack({ entry });
        }
        setConstant(tolv::sc::kRiderPack, std::u16string(c.pack, c.pack + std::strlen(c.pack)));

        FakeRider* rider = FakeRider::create(0);
        RiderParams::loadPlayerParams(c.entry, rider);
        EXPECT_EQ(takePending(), 0);
        ASSERT_EQ(loaderLines(), 1);
        std::string line;
        for (const std::string& l : m_log)
            line = l.find("loadPlayerParams") != std::string::npos ? l : line;
        const std::string expected = std::string("loadPlayerParams: pack ") + c.pack + ", entry " + std::to_string(c.entry) + " refused: " + c.reason;
        EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
        EXPECT_NE(line.find("the default rider parameters are used"), std::string::npos) << line;
        for (const std::string& l : m_log)
            EXPECT_EQ(l.find("stacktrace"), std::string::npos) << l;

        // The demo player's values (content/riders/player.txt), whole.
        EXPECT_EQ(rider->resets, 1);
        EXPECT_TRUE(rider->flagParam);
        EXPECT_EQ(rider->scaleParam, 1 << 12);
        EXPECT_EQ(rider->rateParam, RiderParams::rateFromRaw(320));
        std::vector<int32_t> modes;
        for (int32_t kmh : { 20, 24, 60, 72, 90 })
            modes.push_back(RiderParams::speedFromKmh(kmh));
        EXPECT_EQ(valuesOf(rider->modeSpeeds), modes);
        std::vector<int32_t> steps { 0 };
        for (int32_t kmh = 10; kmh <= 80; kmh += 10)
            steps.push_back(RiderParams::speedFromKmh(kmh));
        EXPECT_EQ(valuesOf(rider->speedSteps), steps);
        // 60 x 10 << 12 / 1000 = 2457 (the inertia); 20 x 200 = 4000 (the greatest lateral speed).
        EXPECT_EQ(valuesOf(rider->extents), (std::vector<int32_t> { 2457, 1843, 4000, 0, 4, 6, 8, 10, 12, 14, 16, 18, 20, 300, 2, 3 }));
        EXPECT_EQ(rider->sideParam, 0);
    }
}

TEST_F(RiderParamsTest, AWholeEntryWithAnInertiaOfOneStepIsKept)
{
    // The least inertia that is not 0: byte 1 of the extents is 1, 40 in fixed point.
    tools::RiderParamsSource rider = sampleRider();
    rider.extents[0] = 1;
    writeRiderPack({ tools::encodeRiderParams(rider) });
    FakeRider* loaded = FakeRider::create(0);
    RiderParams::loadPlayerParams(0, loaded);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(loaderLines(), 0);
    ASSERT_NE(loaded->extents, nullptr);
    EXPECT_EQ(loaded->extents->get(0), 40);
    EXPECT_EQ(loaded->scaleParam, 3 << 12) << "the entry's own values";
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
