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
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/PackContents.h"

#include <fstream>
#include <functional>
#include <iterator>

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
    SoundRequests::random = nullptr;
    CoreMaths::atanTable = nullptr;
    StartupLoads::loadStartup(0, -1, -1);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASSERT_NE(CoreMaths::cosTable.get(), nullptr);
    EXPECT_EQ(CoreMaths::cosTable->count(), 513);
    EXPECT_EQ(CoreMaths::cosTable->get(0), tools::cosineTable(513)[0]);
    ASSERT_NE(CoreMaths::sqrtTable.get(), nullptr);
    EXPECT_EQ(CoreMaths::sqrtTable->count(), 256);
    EXPECT_NE(SoundRequests::random.get(), nullptr);
    EXPECT_NE(CoreMaths::atanTable.get(), nullptr);
    EXPECT_EQ(PackReader::packStream.get(), nullptr) << "the pack is closed";
}

TEST_F(StartupLoadsTest, AShortTableFailsClosedWithoutGeneratorOrArctangent)
{
    writeStartupPack({ 1, 2, 3 });
    SoundRequests::random = nullptr;
    CoreMaths::atanTable = nullptr;
    tolv::LogCapture log;
    StartupLoads::loadStartup(0, -1, -1);
    EXPECT_EQ(game_test::takePending(), tolv::exc::IOException);
    EXPECT_EQ(SoundRequests::random.get(), nullptr);
    EXPECT_EQ(CoreMaths::atanTable.get(), nullptr);
    EXPECT_TRUE(log.contains("pack /startup.pk, entry 1 refused: no square-root table of at least 256 values (only 3)")) << log.text();
    // The line a stop at start-up shows on screen.
    ASSERT_NE(PackReader::lastRefusal.get(), nullptr);
    EXPECT_NE(PackReader::lastRefusal->toUtf8().find("entry 1 refused"), std::string::npos);
}

TEST_F(StartupLoadsTest, EveryDamagedTableIsRefusedWithALineNamingItsEntry)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> cos;
        std::vector<uint8_t> sqrt;
        const char* line;
    };
    const std::vector<int32_t> cos = tools::cosineTable(513);
    const std::vector<int32_t> shortCos(cos.begin(), cos.begin() + 512);
    const Case cases[] = {
        { "a cosine table one value short", ints(shortCos), ints(tools::sqrtTable(256)),
          "pack /startup.pk, entry 0 refused: no cosine table of at least 513 values (only 512)" },
        { "a square-root table of bytes", ints(cos), tools::encodeArray(tools::SerialisedArray::bytes({ 1, 2 })),
          "pack /startup.pk, entry 1 refused: no square-root table of at least 256 values (not an int[])" },
        { "an empty square-root table", ints(cos), ints({}),
          "pack /startup.pk, entry 1 refused: no square-root table of at least 256 values (only 0)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools::ArchiveWriter archive;
        addPack(archive, u"startup.pk", packOf({ c.cos, c.sqrt }));
        writeArchive(archive);
        PackReader::packName = nullptr;
        PackReader::lastRefusal = nullptr;
        tolv::LogCapture log;
        StartupLoads::loadStartup(0, -1, -1);
        EXPECT_EQ(game_test::takePending(), tolv::exc::IOException) << "the boot stops on it";
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        ASSERT_NE(PackReader::lastRefusal.get(), nullptr);
        EXPECT_EQ(PackReader::lastRefusal->toUtf8().rfind(c.line, 0), 0u) << PackReader::lastRefusal->toUtf8();
    }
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
    // A missing entry is refused with a line naming it; the sound stays silent, the game goes on.
    HalvixPlayer::enabled = true;
    tolv::LogCapture log;
    StartupLoads::loadSound(5);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_TRUE(log.contains("sounds: pack /sound.pk, entry 5 refused; that sound stays silent")) << log.text();
    EXPECT_EQ(HalvixPlayer::soundData->get(5), nullptr);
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
        ids->set(r, IntArray::fillVarargs({ rows[r][0], rows[r][1] }));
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

namespace {

// A type-0 MIDI file of one track: a note on, a note off by running status, the end of the track.
std::vector<uint8_t> smallMidi()
{
    return { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
             'M', 'T', 'r', 'k', 0, 0, 0, 14,
             0x00, 0x90, 0x3C, 0x40,
             0x60, 0x3C, 0x00,
             0x00, 0xC0, 0x05,
             0x00, 0xFF, 0x2F, 0x00 };
}

ByteArray* managedBytes(const std::vector<uint8_t>& bytes)
{
    ByteArray* array = ByteArray::create(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        array->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
    return array;
}

}

TEST_F(StartupLoadsTest, AMidiEntryIsCheckedToItsLastEvent)
{
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* wrong; // empty: whole
    };
    // The track's length is at 18..21, its events from 22 on.
    const Case cases[] = {
        { "whole", [](Bytes&) {}, "" },
        { "a flipped bit in the magic", [](Bytes& b) { b[0] ^= 0x04; }, "no MThd header" },
        { "cut inside the header", [](Bytes& b) { b.resize(10); }, "no MThd header" },
        { "a header length of 0x7FFFFFFF", [](Bytes& b) { b[4] = 0x7F, b[5] = b[6] = b[7] = 0xFF; }, "header length 2147483647" },
        { "format 0 with two tracks", [](Bytes& b) { b[11] = 2; }, "format 0 with 2 tracks" },
        { "format 3", [](Bytes& b) { b[9] = 3; }, "format 3 with 1 tracks" },
        { "division 0", [](Bytes& b) { b[13] = 0; }, "division 0" },
        { "no MTrk", [](Bytes& b) { b[14] = 'X'; }, "track 0 has no MTrk chunk" },
        { "a track past the end", [](Bytes& b) { b[21] = 40; }, "track 0 runs past the end of the file" },
        { "a track cut short", [](Bytes& b) { b.resize(b.size() - 1); }, "track 0 runs past the end of the file" },
        { "a track shorter than its events", [](Bytes& b) { b[21] = 13; }, "track 0 has an event cut short" },
        { "data before any status", [](Bytes& b) { b[23] = 0x10; }, "track 0 has data without a status" },
        { "a data byte above 127", [](Bytes& b) { b[24] = 0xBC; }, "track 0 has a data byte above 127" },
        { "a system status", [](Bytes& b) { b[30] = 0xF4; }, "track 0 has status byte 244" },
        { "no end of the track", [](Bytes& b) { b[34] = 0x01; }, "track 0 has no end-of-track event" },
        { "a delta of five bytes", [](Bytes& b) { b[22] = 0x81, b[23] = 0x81, b[24] = 0x81, b[25] = 0x81; }, "track 0 has an event cut short" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = smallMidi();
        c.damage(bytes);
        EXPECT_EQ(StartupLoads::midiDamage(managedBytes(bytes)), c.wrong);
    }
    EXPECT_EQ(StartupLoads::midiDamage(nullptr), "no MThd header");
}

TEST_F(StartupLoadsTest, EveryMidiEntryOfTheDemoArchiveIsWhole)
{
    std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
    ASSERT_TRUE(in) << "the demo archive has not been built";
    const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
    std::string name(pool.at(tolv::sc::kSoundPack).begin(), pool.at(tolv::sc::kSoundPack).end());
    const std::vector<uint8_t> base = tools::readArchiveEntry(archive, name);
    ASSERT_EQ(tools::packFileCount(base), 1);
    const tools::PackContents pack = tools::readPack({ base });
    int midis = 0;
    for (const tools::PackEntryView& entry : pack.entries) {
        if (entry.format != StartupLoads::kMidiFormat)
            continue;
        ++midis;
        EXPECT_EQ(StartupLoads::midiDamage(managedBytes({ entry.payload.begin(), entry.payload.end() })), "") << "entry " << entry.number;
    }
    EXPECT_GT(midis, 0);
}

TEST_F(StartupLoadsTest, ADamagedSoundIsRefusedAndTheGameGoesOnSilent)
{
    using Bytes = std::vector<uint8_t>;
    tools::PackWriter good;
    Bytes midi = smallMidi();
    Bytes broken = midi;
    broken.resize(broken.size() - 2);
    good.add(StartupLoads::kMidiFormat, midi);
    good.add(StartupLoads::kMidiFormat, broken);
    tools::ArchiveWriter archive;
    addPack(archive, u"sound.pk", good.finish());
    writeArchive(archive);
    HalvixPlayer::staticInit();
    HalvixPlayer::init(22);
    ASSERT_TRUE(HalvixPlayer::enabled);

    tolv::LogCapture log;
    StartupLoads::loadSound(0);
    StartupLoads::loadSound(1);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_NE(HalvixPlayer::soundData->get(0), nullptr);
    EXPECT_EQ(HalvixPlayer::soundData->get(1), nullptr) << "silence stands in";
    EXPECT_TRUE(log.contains("sounds: pack /sound.pk, entry 1 refused: a damaged MIDI file (track 0 runs past the end of the file); that sound stays silent"))
        << log.text();

    // A sound pack whose header is damaged: one line, then every sound load does nothing.
    std::vector<uint8_t> damaged = good.finish().base;
    damaged[4] = 5; // the one file starts at entry 5 of 2: it would hold fewer than none
    damaged[5] = 0;
    tools::ArchiveWriter second;
    second.add(u"sound.pk", damaged);
    writeArchive(second);
    PackReader::packName = nullptr;
    HalvixPlayer::soundData->set(0, nullptr);
    log.clear();
    EXPECT_FALSE(StartupLoads::openSoundPack());
    StartupLoads::loadSound(0);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_TRUE(StartupLoads::soundPackRefused);
    EXPECT_TRUE(log.contains("sounds: pack /sound.pk refused; the game goes on without sound")) << log.text();
    EXPECT_TRUE(log.contains("pack /sound.pk: damaged header")) << log.text();
    const std::string once = log.text();
    StartupLoads::loadSound(1);
    EXPECT_EQ(log.text(), once) << "refused once, not again per sound";
    EXPECT_EQ(HalvixPlayer::soundData->get(0), nullptr);
}
