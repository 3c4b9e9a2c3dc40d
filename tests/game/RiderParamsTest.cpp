// Rider parameters: an entry of the rider pack read into a plain value, converted to the game's
// fixed point, with the skipped blocks of other entity kinds and what a short entry leaves; and
// that value copied into the race's rider entity.

#include "game/base/RiderParams.h"
#include "game/base/PackReader.h"
#include "game/race/EntityParams.h"
#include "game/race/cEntity.h"
#include "runtime/ObjectManager.h"
#include "runtime/StringConstants.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/RiderParamsSource.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using game_test::takePending;

namespace {

template<typename Values>
std::vector<int32_t> ints(const Values& values)
{
    return std::vector<int32_t>(std::begin(values), std::end(values));
}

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
    RiderParams::shadowSpriteSlot = 0;
    const RiderParams::Values rider = RiderParams::loadPlayerParams(0, 0);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(loaderLines(), 0);
    EXPECT_EQ(RiderParams::shadowSpriteSlot, 28);
    EXPECT_TRUE(rider.flag);
    EXPECT_EQ(rider.scale, 3 << 12);
    EXPECT_EQ(rider.rate, ((384 << 4) >> 2) * 3);
    // 36 km/h is 10 m/s: 40960 in fixed point, halved. 65535 km/h wraps in 32 bits, as the
    // game's arithmetic does.
    EXPECT_EQ(ints(rider.modeSpeeds), (std::vector<int32_t> { 20480, 0, 40960, -22370190, 10240 }));
    EXPECT_EQ(rider.speedSteps, (std::vector<int32_t> { 0, 20480, 5120 }));
    // b1 x 10 << 12 / 1000; b3 = 200 gives 40000 kept to 16 bits; element 3 is not read.
    EXPECT_EQ(ints(rider.extents),
              (std::vector<int32_t> { 2048, 10444, -25536, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 300, 14, 15 }));
    EXPECT_EQ(rider.side, -2);

    // Without speed steps the list is {0}. The pack stays open for the next read.
    const RiderParams::Values second = RiderParams::loadPlayerParams(1, 0);
    EXPECT_EQ(second.speedSteps, std::vector<int32_t> { 0 });
    EXPECT_EQ(second.side, -2);
}

TEST_F(RiderParamsTest, OtherKindsSkipTheBlocksTheirEntryHolds)
{
    tools::RiderParamsSource withBlocks = sampleRider();
    withBlocks.blocks = { 1, 0, 2, 0, 0, 0, 0, 0, 0, 3 };
    writeRiderPack({ tools::encodeRiderParams(withBlocks), tools::encodeRiderParams(sampleRider()) });
    const RiderParams::Values opponent = RiderParams::loadPlayerParams(0, 1);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(opponent.side, -2) << "read after the 6 x 3 skipped bytes";

    // The player's entry ends after the extents and the side: read as another kind, the side
    // byte is taken as the first block count and the entry runs out. The fields before keep the
    // sample's values; the side keeps its reset value.
    const RiderParams::Values misread = RiderParams::loadPlayerParams(1, 2);
    EXPECT_EQ(takePending(), 0) << "caught by the loader";
    EXPECT_EQ(misread.scale, 3 << 12) << "the sample's scale, read before the end";
    EXPECT_EQ(misread.extents[0], 2048) << "the sample's inertia";
    EXPECT_EQ(misread.side, 0) << "the reset side";
    EXPECT_EQ(loaderLines(), 1);
}

// An entry that cannot be reached at all is refused with one line naming the pack, the entry and
// the reason, and the rider gets the demo player's parameters whole.
TEST_F(RiderParamsTest, AnEntryThatCannotBeReachedGivesTheDefaultParameters)
{
    struct Case {
        const char* name;
        const char* pack; // the rider pack's name
        int32_t entry;
        const char* reason;
    };
    const Case cases[] = {
        { "an entry the pack does not have", "/rider.pk", 3, "the entry cannot be reached" },
        { "no rider pack", "/none.pk", 0, "the pack cannot be opened" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        PackReader::packName = nullptr;
        writeRiderPack({ tools::encodeRiderParams(sampleRider()) });
        setConstant(tolv::sc::kRiderPack, std::u16string(c.pack, c.pack + std::strlen(c.pack)));

        const RiderParams::Values rider = RiderParams::loadPlayerParams(c.entry, 0);
        EXPECT_EQ(takePending(), 0);
        ASSERT_EQ(loaderLines(), 1);
        std::string line;
        for (const std::string& l : m_log)
            line = l.find("loadPlayerParams") != std::string::npos ? l : line;
        const std::string expected = std::string("loadPlayerParams: pack ") + c.pack + ", entry " + std::to_string(c.entry) + " refused: " + c.reason;
        EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
        EXPECT_NE(line.find("the default rider parameters are used"), std::string::npos) << line;

        // The demo player's values (content/riders/player.txt), whole.
        EXPECT_TRUE(rider.flag);
        EXPECT_EQ(rider.scale, 1 << 12);
        EXPECT_EQ(rider.rate, RiderParams::rateFromRaw(320));
        std::vector<int32_t> modes;
        for (int32_t kmh : { 20, 24, 60, 72, 90 })
            modes.push_back(RiderParams::speedFromKmh(kmh));
        EXPECT_EQ(ints(rider.modeSpeeds), modes);
        std::vector<int32_t> steps { 0 };
        for (int32_t kmh = 10; kmh <= 80; kmh += 10)
            steps.push_back(RiderParams::speedFromKmh(kmh));
        EXPECT_EQ(rider.speedSteps, steps);
        // 60 x 10 << 12 / 1000 = 2457 (the inertia); 20 x 200 = 4000 (the greatest lateral speed).
        EXPECT_EQ(ints(rider.extents), (std::vector<int32_t> { 2457, 1843, 4000, 0, 4, 6, 8, 10, 12, 14, 16, 18, 20, 300, 2, 3 }));
        EXPECT_EQ(rider.side, 0);
    }
}

// An entry is read field by field as far as it goes: the fields read keep their values and the
// rest their reset values (0, no speed steps), with one line naming the field it ended in.
// Bytes after the side are not read. Only the lateral inertia, which the steering divides by, is
// replaced when it is 0, by the default one, with a line of its own.
TEST_F(RiderParamsTest, AnEntryIsReadAsFarAsItGoes)
{
    using Bytes = std::vector<uint8_t>;
    const int32_t kmh36 = RiderParams::speedFromKmh(36);
    const std::vector<int32_t> sampleExtents { 2048, 10444, -25536, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 300, 14, 15 };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::vector<int32_t> modes;
        std::vector<int32_t> steps;
        std::vector<int32_t> extents;
        int32_t side;
        const char* cutLine;    // null: read to the side
        bool inertiaReplaced;
    };
    std::vector<int32_t> cutExtents = sampleExtents;
    for (int32_t e : { 12, 13, 14, 15 })
        cutExtents[static_cast<size_t>(e)] = 0;
    std::vector<int32_t> zeroInertia = sampleExtents;
    zeroInertia[0] = 2457; // the default's 60
    std::vector<int32_t> resetExtents(16, 0);
    resetExtents[0] = 2457;
    const Case cases[] = {
        // Flag, scale, rate and two of the five speeds.
        { "cut inside the mode speeds", [](Bytes& b) { b.resize(1 + 2 + 2 + 4); }, { kmh36, 0, 0, 0, 0 }, { 0 }, resetExtents, 0,
          "ends inside the mode speeds", true },
        // The side and the last four extents are cut.
        { "cut inside the extents", [](Bytes& b) { b.resize(b.size() - 5); }, {}, {}, cutExtents, 0, "ends inside the extents", false },
        { "one byte inserted before the side", [](Bytes& b) { b.insert(b.end() - 1, 0x11); }, {}, {}, sampleExtents, 0x11, nullptr,
          false },
        // The extents start after flag, scale, rate, five speeds, the step count and two steps.
        { "lateral inertia 0", [](Bytes& b) { b[1 + 2 + 2 + 10 + 1 + 4] = 0; }, {}, {}, zeroInertia, -2, nullptr, true },
        { "an emptied entry", [](Bytes& b) { b.clear(); }, { 0, 0, 0, 0, 0 }, { 0 }, resetExtents, 0, "ends inside the flag", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        Bytes entry = tools::encodeRiderParams(sampleRider());
        c.change(entry);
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

        const RiderParams::Values rider = RiderParams::loadPlayerParams(0, 0);
        EXPECT_EQ(takePending(), 0);
        const std::string all = [&] {
            std::string text;
            for (const std::string& l : m_log)
                text += l + "\n";
            return text;
        }();
        EXPECT_EQ(all.find("refused"), std::string::npos) << all;
        EXPECT_EQ(loaderLines(), (c.cutLine ? 1 : 0) + (c.inertiaReplaced ? 1 : 0)) << all;
        if (c.cutLine) {
            EXPECT_NE(all.find(std::string("loadPlayerParams: pack /rider.pk, entry 0 ") + c.cutLine
                               + "; the fields from there keep their reset values"),
                      std::string::npos)
                << all;
        }
        if (c.inertiaReplaced) {
            EXPECT_NE(all.find("the lateral inertia (extent 1) is 0, and the steering divides by it; the default inertia (60) stands in"),
                      std::string::npos)
                << all;
        }
        if (!c.modes.empty()) {
            EXPECT_EQ(ints(rider.modeSpeeds), c.modes);
        }
        if (!c.steps.empty()) {
            EXPECT_EQ(rider.speedSteps, c.steps);
        }
        EXPECT_EQ(ints(rider.extents), c.extents);
        EXPECT_EQ(rider.side, c.side);
    }
}

// An entry that runs past the end of its file reads every byte it claims behind that end as
// 0xFF, what a byte read of the ended stream gives: it reads as the same entry with those bytes
// 0xFF, with one line, the pack reader's, and nothing refused. A skip of another kind's blocks
// through the end goes on as the reads do. The whole entry before it still reads afterwards.
TEST_F(RiderParamsTest, AnEntryCutByTheEndOfItsFileReadsTheMissingBytesAs0xFF)
{
    using Bytes = std::vector<uint8_t>;
    tools::RiderParamsSource longest = sampleRider();
    longest.speedSteps.assign(255, 50);
    tools::RiderParamsSource withBlocks = sampleRider();
    withBlocks.blocks = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
    struct Case {
        const char* name;
        tools::RiderParamsSource rider;
        int32_t kind;
        size_t kept; // bytes of the entry's payload in the file
    };
    const Case cases[] = {
        // The side and the last four extents are behind the end.
        { "cut inside the extents", sampleRider(), 0, 36 - 5 },
        // Flag, scale, rate, five speeds, the step count and the first byte of the second step.
        { "cut between the bytes of a speed step", sampleRider(), 0, 1 + 2 + 2 + 10 + 1 + 3 },
        { "only the format byte in the file", longest, 0, 0 },
        // The file ends inside the last block's three skipped bytes: the side is behind it.
        { "cut inside a skipped block", withBlocks, 1, 36 + 10 + 3 - 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        PackReader::packName = nullptr;
        PackReader::forgetRefusal();
        const Bytes entry = tools::encodeRiderParams(c.rider);
        ASSERT_LT(c.kept, entry.size());
        // What the same entry gives with its missing bytes 0xFF.
        Bytes filled = entry;
        std::fill(filled.begin() + static_cast<std::ptrdiff_t>(c.kept), filled.end(), 0xFF);
        writeRiderPack({ filled });
        const RiderParams::Values wanted = RiderParams::loadPlayerParams(0, c.kind);
        ASSERT_EQ(takePending(), 0);
        ASSERT_EQ(loaderLines(), 0);
        PackReader::packName = nullptr;
        m_log.clear();

        // Entry 1, the last in the file, loses its missing bytes to the file's end.
        tools::PackWriter writer;
        writer.add(0, tools::encodeRiderParams(sampleRider()));
        writer.add(0, entry);
        tools::PackFiles files = writer.finish();
        files.base.resize(files.base.size() - (entry.size() - c.kept));
        tools::ArchiveWriter archive;
        addPack(archive, u"rider.pk", files);
        writeArchive(archive);

        const RiderParams::Values read = RiderParams::loadPlayerParams(1, c.kind);
        EXPECT_EQ(takePending(), 0);
        EXPECT_EQ(read.flag, wanted.flag);
        EXPECT_EQ(read.scale, wanted.scale);
        EXPECT_EQ(read.rate, wanted.rate);
        EXPECT_EQ(read.modeSpeeds, wanted.modeSpeeds);
        EXPECT_EQ(read.speedSteps, wanted.speedSteps);
        EXPECT_EQ(read.extents, wanted.extents);
        EXPECT_EQ(read.side, -1) << "the side byte 0xFF";
        if (c.kept == 0) {
            // Every field 0xFF or 0xFFFF.
            const int32_t fastest = RiderParams::speedFromKmh(0xFFFF);
            std::vector<int32_t> steps(256, fastest);
            steps[0] = 0;
            EXPECT_TRUE(read.flag);
            EXPECT_EQ(read.scale, 0xFFFF << 12);
            EXPECT_EQ(read.rate, RiderParams::rateFromRaw(0xFFFF));
            EXPECT_EQ(ints(read.modeSpeeds), std::vector<int32_t>(5, fastest));
            EXPECT_EQ(read.speedSteps, steps);
            EXPECT_EQ(ints(read.extents),
                      (std::vector<int32_t> { 10444, 10444, -14536, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 2550, 255, 255 }));
        }
        std::string all;
        for (const std::string& l : m_log)
            all += l + "\n";
        ASSERT_FALSE(m_log.empty());
        EXPECT_EQ(m_log.size(), 1u) << all;
        const std::string line = "pack /rider.pk: entry 1 ends past the end of file 0 (byte " + std::to_string(files.base.size() + entry.size() - c.kept)
                                 + " of " + std::to_string(files.base.size()) + "): its last " + std::to_string(entry.size() - c.kept)
                                 + " bytes read as 0xFF\n";
        EXPECT_EQ(m_log.front(), line);
        EXPECT_EQ(PackReader::lastRefusal.get(), nullptr);

        const RiderParams::Values before = RiderParams::loadPlayerParams(0, 0);
        EXPECT_EQ(takePending(), 0);
        EXPECT_EQ(before.side, -2) << "entry 0 read to its last field";
        EXPECT_EQ(m_log.size(), 1u) << m_log.back();
    }
}

TEST_F(RiderParamsTest, AWholeEntryWithAnInertiaOfOneStepIsKept)
{
    // The least inertia that is not 0: byte 1 of the extents is 1, 40 in fixed point.
    tools::RiderParamsSource rider = sampleRider();
    rider.extents[0] = 1;
    writeRiderPack({ tools::encodeRiderParams(rider) });
    const RiderParams::Values loaded = RiderParams::loadPlayerParams(0, 0);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(loaderLines(), 0);
    EXPECT_EQ(loaded.extents[0], 40);
    EXPECT_EQ(loaded.scale, 3 << 12) << "the entry's own values";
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
    const RiderParams::Values rider = RiderParams::loadPlayerParams(0, 0);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(loaderLines(), 0) << (m_log.empty() ? "" : m_log.front());
    EXPECT_EQ(rider.side, 0) << "read to the last field";
    EXPECT_GT(rider.speedSteps.size(), 1u);
    for (int32_t i = 1; i < 5; ++i)
        EXPECT_GT(rider.modeSpeeds[i], rider.modeSpeeds[i - 1]) << "faster modes go faster";
}

// The entity takes the value whole after its reset: a rider moved and riding is placed at the
// start again, its mode-speed list is refilled in place, and the other lists are new.
TEST_F(RiderParamsTest, TheRaceEntityIsResetAndTakesTheValue)
{
    writeRiderPack({ tools::encodeRiderParams(sampleRider()) });
    cEntity* e = cEntity::create(cEntity::kPlayer);
    ASSERT_NE(e, nullptr);
    e->segment = 7;
    e->speed = 900;
    e->airborne = true;
    IntArray* ownSpeeds = e->gearSpeeds;
    ASSERT_NE(ownSpeeds, nullptr);
    loadRiderParams(0, e);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(e->segment, 0);
    EXPECT_EQ(e->speed, 0);
    EXPECT_FALSE(e->airborne);

    const RiderParams::Values read = RiderParams::loadPlayerParams(0, cEntity::kPlayer);
    EXPECT_EQ(e->paramFlag, read.flag);
    EXPECT_EQ(e->paramScaled, read.scale);
    EXPECT_EQ(e->coastDecel, read.rate);
    EXPECT_EQ(e->gearSpeeds, ownSpeeds) << "refilled, not replaced";
    EXPECT_EQ(valuesOf(e->gearSpeeds), ints(read.modeSpeeds));
    EXPECT_EQ(valuesOf(e->speedTable), read.speedSteps);
    EXPECT_EQ(valuesOf(e->params), ints(read.extents));
    EXPECT_EQ(e->paramByte, -2);

    // A null entity reads nothing; the null check logs it.
    RiderParams::shadowSpriteSlot = 0;
    m_log.clear();
    loadRiderParams(0, nullptr);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(RiderParams::shadowSpriteSlot, 0);
    ASSERT_FALSE(m_log.empty());
    EXPECT_NE(m_log.front().find("NullPointer"), std::string::npos) << m_log.front();
}
