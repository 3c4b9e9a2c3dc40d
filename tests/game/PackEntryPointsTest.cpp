// The pack reader's further entry points: the second form of openResource, the second names of
// packOpen and packSeekEntry, and the sound loader that takes its pack by name.

#include "tests/game/LoaderFixture.h"

#include "game/base/HalvixPlayer.h"
#include "game/base/PackReader.h"
#include "game/data/StartupLoads.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/PackContents.h"

namespace {

class PackEntryPointsTest : public LoaderTest {
protected:
    void writeEffectsPack()
    {
        tools::PackWriter pack;
        pack.add(7, { 1, 2, 3 });
        pack.add(9, { 4, 5 });
        tools::ArchiveWriter archive;
        addPack(archive, u"fx.pk", pack.finish());
        writeArchive(archive);
    }
    String* name(const char* text) { return tolv::newString(text); }
};

}

TEST_F(PackEntryPointsTest, SecondNamesDoWhatTheFirstOnesDo)
{
    writeEffectsPack();
    // The ignored first argument changes nothing.
    java_io_InputStream* in = PackReader::openResource(nullptr, name("/fx.pk"));
    ASSERT_NE(in, nullptr);
    PackReader::closeQuietly(in);
    EXPECT_EQ(PackReader::openResource(nullptr, name("/missing.pk")), nullptr);
    tolv::catchPending({ tolv::exc::Exception });

    PackReader::openPack(name("/fx.pk"));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASSERT_NE(PackReader::packName.get(), nullptr);
    EXPECT_EQ(PackReader::packName->toUtf8(), "/fx.pk");
    // The payload size of entry 1 (two bytes after its format byte) and its format byte.
    EXPECT_EQ(PackReader::seekEntry(1), 2);
    EXPECT_EQ(PackReader::packEntryFormat, 9);
    EXPECT_EQ(PackReader::packReadByte(), 4);
}

TEST_F(PackEntryPointsTest, LoadSoundEntryFillsTheSlotFromTheNamedPack)
{
    writeEffectsPack();
    HalvixPlayer::staticInit();
    HalvixPlayer::init(22);
    ASSERT_TRUE(HalvixPlayer::enabled);

    StartupLoads::loadSoundEntry(name("/fx.pk"), -1, false);
    EXPECT_EQ(PackReader::packName.get(), nullptr) << "a negative id opens nothing";

    StartupLoads::loadSoundEntry(name("/fx.pk"), 1, true);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(game_test::bytesOf(static_cast<ByteArray*>(HalvixPlayer::soundData->get(1))), game_test::bytes({ 4, 5 }));
    EXPECT_EQ(HalvixPlayer::soundTypes->get(1), 9);

    // Sound off: nothing is read.
    HalvixPlayer::enabled = false;
    StartupLoads::loadSoundEntry(name("/fx.pk"), 0, false);
    EXPECT_EQ(HalvixPlayer::soundData->get(0), nullptr);
    HalvixPlayer::enabled = true;

    // A missing entry and a missing pack leave the pack reader's exception and line for the caller.
    StartupLoads::loadSoundEntry(name("/fx.pk"), 5, false);
    EXPECT_EQ(game_test::takePending(), tolv::exc::IOException);
    ASSERT_NE(PackReader::lastRefusal.get(), nullptr);
    EXPECT_EQ(PackReader::lastRefusal->toUtf8().rfind("pack /fx.pk: no entry 5", 0), 0u) << PackReader::lastRefusal->toUtf8();
    StartupLoads::loadSoundEntry(name("/nothing.pk"), 0, false);
    EXPECT_EQ(game_test::takePending(), tolv::exc::IOException);
    EXPECT_EQ(PackReader::lastRefusal->toUtf8(), "pack /nothing.pk: missing resource");
    EXPECT_EQ(HalvixPlayer::soundData->get(0), nullptr);
}

// A sound pack whose last entry claims 1,000 bytes more than its file holds: the sound is read
// as far as the file goes, with 0 for the rest, and the load goes on (a refused sound would stop
// the game).
TEST_F(PackEntryPointsTest, ASoundRunningPastItsFileIsReadWithZerosBehind)
{
    tools::PackWriter pack;
    pack.add(7, { 1, 2, 3 });
    pack.add(9, { 4, 5 });
    std::vector<uint8_t> base = pack.finish().base;
    // The end of entry 1, the last offset of the table behind E, S and F[0].
    const uint32_t end = static_cast<uint32_t>(base.size()) + 1000;
    for (int i = 0; i < 4; ++i)
        base[6 + 2 * 4 + i] = static_cast<uint8_t>(end >> (8 * i));
    tools::ArchiveWriter archive;
    archive.add(u"sound.pk", base);
    writeArchive(archive);
    HalvixPlayer::staticInit();
    HalvixPlayer::init(22);

    tolv::LogCapture log;
    PackReader::lastRefusal = nullptr;
    StartupLoads::loadSound(1);
    ASSERT_EQ(tolv::exceptionPending(), nullptr) << log.text();
    std::vector<uint8_t> wanted { 4, 5 };
    wanted.resize(2 + 1000, 0);
    EXPECT_EQ(game_test::bytesOf(static_cast<ByteArray*>(HalvixPlayer::soundData->get(1))), wanted);
    EXPECT_EQ(HalvixPlayer::soundTypes->get(1), 9);
    EXPECT_TRUE(log.contains("pack /sound.pk: entry 1 ends past the end of file 0")) << log.text();
    EXPECT_EQ(PackReader::lastRefusal.get(), nullptr) << "nothing was refused";
    // The pack reads on: the entry before it, behind it in the file.
    StartupLoads::loadSound(0);
    ASSERT_EQ(tolv::exceptionPending(), nullptr) << log.text();
    EXPECT_EQ(game_test::bytesOf(static_cast<ByteArray*>(HalvixPlayer::soundData->get(0))), game_test::bytes({ 1, 2, 3 }));
}
