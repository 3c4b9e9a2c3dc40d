// The start-up loads: the two maths tables with the generator and the arctangent table, the
// general table load, the sound loader over the open sound pack, and the loading hints.

#include "tests/game/LoaderFixture.h"

#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/PackReader.h"
#include "game/base/TextPack.h"
#include "game/base/Util.h"
#include "game/data/StartupLoads.h"
#include "tools/builder/MathTables.h"
#include "tools/formats/TextPack.h"

namespace {

class StartupLoadsTest : public LoaderTest {
protected:
    static std::vector<uint8_t> ints(const std::vector<int32_t>& values)
    {
        return tools::encodeArray(tools::SerialisedArray::ints(values));
    }

    void writeStartupPack(const std::vector<int32_t>& sqrt)
    {
        tools::ArchiveWriter archive;
        addPack(archive, u"startup.pk", packOf({ ints(tools::cosineTable(513)), ints(sqrt) }));
        writeArchive(archive);
    }
};

}

TEST_F(StartupLoadsTest, LoadStartupReadsBothTablesThenSeedsAndBuildsTheArctangent)
{
    writeStartupPack(tools::sqrtTable(256));
    Util::random = nullptr;
    CoreMaths::atanTable = nullptr;
    StartupLoads::loadStartup(0, -1, -1);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASSERT_NE(CoreMaths::cosTable.get(), nullptr);
    EXPECT_EQ(CoreMaths::cosTable->count(), 513);
    EXPECT_EQ(CoreMaths::cosTable->get(0), tools::cosineTable(513)[0]);
    ASSERT_NE(CoreMaths::sqrtTable.get(), nullptr);
    EXPECT_EQ(CoreMaths::sqrtTable->count(), 256);
    EXPECT_NE(Util::random.get(), nullptr);
    EXPECT_NE(CoreMaths::atanTable.get(), nullptr);
    EXPECT_EQ(PackReader::packStream.get(), nullptr) << "the pack is closed";
}

TEST_F(StartupLoadsTest, AShortTableFailsClosedWithoutGeneratorOrArctangent)
{
    writeStartupPack({ 1, 2, 3 });
    Util::random = nullptr;
    CoreMaths::atanTable = nullptr;
    tolv::LogCapture log;
    StartupLoads::loadStartup(0, -1, -1);
    EXPECT_EQ(game_test::takePending(), tolv::exc::IOException);
    EXPECT_EQ(Util::random.get(), nullptr);
    EXPECT_EQ(CoreMaths::atanTable.get(), nullptr);
    EXPECT_TRUE(log.contains("entry 1 of the start-up pack is no square-root table")) << log.text();
}

TEST_F(StartupLoadsTest, LoadMathTablesWithNegativeEntriesLeavesBothNull)
{
    writeStartupPack(tools::sqrtTable(256));
    CoreMaths::cosTable = IntArray::create(1);
    CoreMaths::sqrtTable = IntArray::create(1);
    StartupLoads::loadMathTables(constant(game_test::kStartupPack), -1, -1);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(CoreMaths::cosTable.get(), nullptr);
    EXPECT_EQ(CoreMaths::sqrtTable.get(), nullptr);
    StartupLoads::loadMathTables(constant(game_test::kStartupPack), 0, 1);
    EXPECT_EQ(CoreMaths::cosTable->count(), 513);
    EXPECT_EQ(CoreMaths::sqrtTable->count(), 256);
}

TEST_F(StartupLoadsTest, LoadSoundFillsTheSlotsFromTheOpenSoundPack)
{
    tools::PackWriter pack;
    pack.add(7, { 1, 2, 3 });
    pack.add(9, { 4, 5 });
    tools::ArchiveWriter archive;
    addPack(archive, u"sound.pk", pack.finish());
    writeArchive(archive);
    HalvixPlayer::staticInit();
    HalvixPlayer::init(22);
    ASSERT_TRUE(HalvixPlayer::enabled);

    // A negative id opens nothing.
    StartupLoads::loadSound(-1);
    EXPECT_EQ(PackReader::packName.get(), nullptr);

    StartupLoads::loadSound(0);
    StartupLoads::loadSound(1);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_NE(PackReader::packStream.get(), nullptr) << "the pack stays open for the next sound";
    EXPECT_EQ(game_test::bytesOf(static_cast<ByteArray*>(HalvixPlayer::soundData->get(0))), game_test::bytes({ 1, 2, 3 }));
    EXPECT_EQ(game_test::bytesOf(static_cast<ByteArray*>(HalvixPlayer::soundData->get(1))), game_test::bytes({ 4, 5 }));
    EXPECT_EQ(HalvixPlayer::soundTypes->get(0), 7);
    EXPECT_EQ(HalvixPlayer::soundTypes->get(1), 9);

    // Sound off: nothing is read, not even a missing entry.
    HalvixPlayer::enabled = false;
    StartupLoads::loadSound(5);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    HalvixPlayer::enabled = true;
    StartupLoads::loadSound(5);
    EXPECT_EQ(game_test::takePending(), tolv::exc::IOException);
}

TEST_F(StartupLoadsTest, LoadTextTableFillsTheHintsFromTextTableOne)
{
    std::vector<tools::TextBytes> boot(5), frontEnd(70);
    for (size_t i = 0; i < frontEnd.size(); ++i) {
        const std::string text = "hint " + std::to_string(i);
        frontEnd[i] = std::vector<uint8_t>(text.begin(), text.end());
    }
    tools::PackWriter pack;
    pack.add(0, tools::writeTextPack(boot));
    pack.add(0, tools::writeTextPack(frontEnd));
    tools::ArchiveWriter archive;
    addPack(archive, u"text.pk", pack.finish());
    writeArchive(archive);
    TextPack::textEncoding = constant(game_test::kTextEncoding);
    GameTables::loadingHintIds = nullptr;
    GameTables::loadingHints = nullptr;
    StartupLoads::loadTextTable(); // without the tables: caught, logged, no exception left
    EXPECT_EQ(tolv::exceptionPending(), nullptr);

    ObjectArray* ids = ObjectArray::create(7);
    ObjectArray* hints = ObjectArray::create(7);
    const int32_t rows[7][2] = { { 51, 52 }, { 53, 54 }, { 55, 56 }, { 57, 58 }, { 57, 59 }, { 57, 60 }, { 61, 62 } };
    for (int32_t r = 0; r < 7; ++r) {
        ids->set(r, IntArray::fill({ rows[r][0], rows[r][1] }));
        hints->set(r, ObjectArray::create(2));
    }
    GameTables::loadingHintIds = ids;
    GameTables::loadingHints = hints;
    StartupLoads::loadTextTable();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    auto hint = [&](int32_t r, int32_t k) {
        String* s = static_cast<String*>(static_cast<ObjectArray*>(GameTables::loadingHints->get(r))->get(k));
        return s ? s->toUtf8() : std::string("(null)");
    };
    EXPECT_EQ(hint(0, 0), "hint 51");
    EXPECT_EQ(hint(6, 1), "hint 62");
    EXPECT_EQ(hint(3, 0), hint(4, 0));
    EXPECT_EQ(hint(4, 0), hint(5, 0));
}
