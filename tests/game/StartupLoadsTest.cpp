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
    // Encodes the values as a serialised int array, the form the startup pack stores each maths
    // table in.
    static std::vector<uint8_t> ints(const std::vector<int32_t>& values)
    {
        return tools::encodeArray(tools::SerialisedArray::ints(values));
    }

    // Builds startup.pk with the 513-value cosine table as entry 0 and the given square-root table
    // as entry 1, then writes it into the archive the loaders read.
    void writeStartupPack(const std::vector<int32_t>& sqrt)
    {
        tools::ArchiveWriter archive;
        // The entry order matters: the refusal lines name the cosine table as entry 0 and the
        // square-root table as entry 1.
        addPack(archive, u"startup.pk", packOf({ ints(tools::cosineTable(513)), ints(sqrt) }));
        writeArchive(archive);
    }
};

}

TEST_F(StartupLoadsTest, LoadStartupReadsBothTablesThenSeedsAndBuildsTheArctangent)
{
    writeStartupPack(tools::sqrtTable(256));
    // The generator and the arctangent table are cleared first, so the later non-null checks show
    // that loadStartup itself created them.
    Util::random = nullptr;
    CoreMaths::atanTable = nullptr;
    StartupLoads::loadStartup(0, -1, -1);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASSERT_NE(CoreMaths::cosTable.get(), nullptr);
    EXPECT_EQ(CoreMaths::cosTable->count(), 513);
    // The first cosine value is compared with the builder's own table, so the loaded table is
    // checked against the stored values and not just its length.
    EXPECT_EQ(CoreMaths::cosTable->get(0), tools::cosineTable(513)[0]);
    ASSERT_NE(CoreMaths::sqrtTable.get(), nullptr);
    EXPECT_EQ(CoreMaths::sqrtTable->count(), 256);
    EXPECT_NE(Util::random.get(), nullptr);
    EXPECT_NE(CoreMaths::atanTable.get(), nullptr);
    // After a successful start-up load, no pack stream is left open.
    EXPECT_EQ(PackReader::packStream.get(), nullptr) << "the pack is closed";
}

// Three values fall below the 256 a square-root table needs, so the load is refused after the
// table reads and before the seeding and arctangent steps.
TEST_F(StartupLoadsTest, AShortTableFailsClosedWithoutGeneratorOrArctangent)
{
    writeStartupPack({ 1, 2, 3 });
    Util::random = nullptr;
    CoreMaths::atanTable = nullptr;
    tolv::LogCapture log;
    StartupLoads::loadStartup(0, -1, -1);
    // The pending exception must be an IOException, so the caller sees the refusal as a failed
    // read.
    EXPECT_EQ(game_test::takePending(), tolv::exc::IOException);
    EXPECT_EQ(Util::random.get(), nullptr);
    EXPECT_EQ(CoreMaths::atanTable.get(), nullptr);
    // A refusal line gives the pack path with its leading slash, the entry index, what was
    // required, and in parentheses what was found.
    EXPECT_TRUE(log.contains("pack /startup.pk, entry 1 refused: no square-root table of at least 256 values (only 3)")) << log.text();
    // The line a stop at start-up shows on screen.
    ASSERT_NE(PackReader::lastRefusal.get(), nullptr);
    // The same refusal is kept in lastRefusal for the screen, not only written to the log.
    EXPECT_NE(PackReader::lastRefusal->toUtf8().find("entry 1 refused"), std::string::npos);
}

// Each damaged case is loaded into a freshly written archive, and it must stop the boot with an
// IOException and a refusal line naming its entry.
TEST_F(StartupLoadsTest, EveryDamagedTableIsRefusedWithALineNamingItsEntry)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> cos;
        std::vector<uint8_t> sqrt;
        const char* line;
    };
    const std::vector<int32_t> cos = tools::cosineTable(513);
    // 512 values is exactly one below the 513 the cosine table needs.
    const std::vector<int32_t> shortCos(cos.begin(), cos.begin() + 512);
    // The three cases are a count one short, the right entry holding bytes instead of an int[],
    // and an int[] of length zero.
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
        // Both are cleared before each case, so a refusal or an open pack left from the case
        // before cannot satisfy this case's checks.
        PackReader::packName = nullptr;
        PackReader::lastRefusal = nullptr;
        tolv::LogCapture log;
        StartupLoads::loadStartup(0, -1, -1);
        EXPECT_EQ(game_test::takePending(), tolv::exc::IOException) << "the boot stops on it";
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        ASSERT_NE(PackReader::lastRefusal.get(), nullptr);
        // rfind with position 0 is a prefix test: the stored refusal must begin with the expected
        // line, and text may follow it.
        EXPECT_EQ(PackReader::lastRefusal->toUtf8().rfind(c.line, 0), 0u) << PackReader::lastRefusal->toUtf8();
    }
}

// Negative entry indices make loadMathTables load nothing and clear both tables, without raising
// an exception.
TEST_F(StartupLoadsTest, LoadMathTablesWithNegativeEntriesLeavesBothNull)
{
    writeStartupPack(tools::sqrtTable(256));
    // Both tables are seeded with one-element arrays, so finding them null afterwards shows the
    // call cleared them rather than leaving them untouched.
    CoreMaths::cosTable = IntArray::create(1);
    CoreMaths::sqrtTable = IntArray::create(1);
    StartupLoads::loadMathTables(constant(game_test::kStartupPack), -1, -1);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(CoreMaths::cosTable.get(), nullptr);
    EXPECT_EQ(CoreMaths::sqrtTable.get(), nullptr);
    // With real entry indices 0 and 1, the same pack yields both tables at their full sizes.
    StartupLoads::loadMathTables(constant(game_test::kStartupPack), 0, 1);
    EXPECT_EQ(CoreMaths::cosTable->count(), 513);
    EXPECT_EQ(CoreMaths::sqrtTable->count(), 256);
}

// Sound entries are read from sound.pk into HalvixPlayer's slots, indexed by sound id, with each
// entry's format byte kept in soundTypes.
TEST_F(StartupLoadsTest, LoadSoundFillsTheSlotsFromTheOpenSoundPack)
{
    tools::PackWriter pack;
    // The first argument is the entry's format byte, and it is what later shows up in soundTypes.
    pack.add(7, { 1, 2, 3 });
    pack.add(9, { 4, 5 });
    tools::ArchiveWriter archive;
    addPack(archive, u"sound.pk", pack.finish());
    writeArchive(archive);
    // The player's statics and its init must run first, because loadSound only reads when the
    // player is enabled.
    HalvixPlayer::staticInit();
    HalvixPlayer::init(22);
    ASSERT_TRUE(HalvixPlayer::enabled);

    // A negative id opens nothing.
    StartupLoads::loadSound(-1);
    // packName stays null, which shows that no pack was looked up for the negative id.
    EXPECT_EQ(PackReader::packName.get(), nullptr);

    // Two sounds in a row from the one open pack: the second load does not reopen it.
    StartupLoads::loadSound(0);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    // The open stream is kept so the second load can be checked against the same pointer.
    java_io_InputStream* opened = PackReader::packStream;
    ASSERT_NE(opened, nullptr);
    StartupLoads::loadSound(1);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(PackReader::packStream.get(), opened) << "the pack stays open for the next sound, not opened again";
    // Slot 0 holds entry 0's bytes and slot 1 holds entry 1's, each exactly as stored.
    EXPECT_EQ(game_test::bytesOf(static_cast<ByteArray*>(HalvixPlayer::soundData->get(0))), game_test::bytes({ 1, 2, 3 }));
    EXPECT_EQ(game_test::bytesOf(static_cast<ByteArray*>(HalvixPlayer::soundData->get(1))), game_test::bytes({ 4, 5 }));
    EXPECT_EQ(HalvixPlayer::soundTypes->get(0), 7);
    EXPECT_EQ(HalvixPlayer::soundTypes->get(1), 9);

    // Sound off: no pack is opened and no entry read, a present one or a missing one.
    HalvixPlayer::enabled = false;
    // The pack is closed, its name cleared and slot 0 emptied, so any read made while sound is off
    // would show up as a reopened pack or a refilled slot.
    PackReader::packClose();
    PackReader::packName = nullptr;
    HalvixPlayer::soundData->set(0, nullptr);
    // Id 0 exists in the pack and id 5 does not; with sound off, neither one opens the pack or
    // raises an exception.
    for (int32_t id : { 0, 5 }) {
        StartupLoads::loadSound(id);
        EXPECT_EQ(tolv::exceptionPending(), nullptr) << id;
        EXPECT_EQ(PackReader::packName.get(), nullptr) << id;
        EXPECT_EQ(HalvixPlayer::soundData->get(id), nullptr) << id;
    }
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

// This is the format byte stored with every MIDI entry in the sound-pack cases.
constexpr uint8_t kMidiFormat = 2;

}

// What a sound's bytes hold is its player's to judge: the loader hands every entry it can read
// to its slot as stored, with its format byte.
TEST_F(StartupLoadsTest, EverySoundEntryReachesItsSlotAsStored)
{
    using Bytes = std::vector<uint8_t>;
    // Each case applies its change to a fresh copy of the small MIDI file and stores the result
    // under its format byte.
    struct Case {
        const char* name;
        uint8_t format;
        std::function<void(Bytes&)> change;
    };
    // The track's length is at 18..21, its events from 22 on.
    const Case cases[] = {
        { "a whole MIDI file", kMidiFormat, [](Bytes&) {} },
        { "MIDI cut inside its last event", kMidiFormat, [](Bytes& b) { b.resize(b.size() - 2); } },
        { "MIDI without the end of its track", kMidiFormat, [](Bytes& b) { b[34] = 0x01; } },
        { "MIDI of format 0 naming two tracks", kMidiFormat, [](Bytes& b) { b[11] = 2; } },
        { "MIDI with division 0", kMidiFormat, [](Bytes& b) { b[13] = 0; } },
        { "MIDI with a system status", kMidiFormat, [](Bytes& b) { b[30] = 0xF4; } },
        { "MIDI with a data byte above 127", kMidiFormat, [](Bytes& b) { b[24] = 0xBC; } },
        { "MIDI whose track runs past the file", kMidiFormat, [](Bytes& b) { b[21] = 40; } },
        { "not MIDI at all", kMidiFormat, [](Bytes& b) { b.assign(16, 0x55); } },
        { "an empty entry", kMidiFormat, [](Bytes& b) { b.clear(); } },
        { "bytes of another format", 9, [](Bytes& b) { b[0] ^= 0x04; } },
    };
    // The entries are added in case order, so each case's sound id is its index, and stored keeps
    // the exact bytes for the later comparison.
    tools::PackWriter pack;
    std::vector<Bytes> stored;
    for (const Case& c : cases) {
        Bytes bytes = smallMidi();
        c.change(bytes);
        pack.add(c.format, bytes);
        stored.push_back(bytes);
    }
    tools::ArchiveWriter archive;
    addPack(archive, u"sound.pk", pack.finish());
    writeArchive(archive);
    HalvixPlayer::staticInit();
    HalvixPlayer::init(22);
    tolv::LogCapture log;
    for (int32_t id = 0; id < static_cast<int32_t>(std::size(cases)); ++id) {
        SCOPED_TRACE(cases[id].name);
        StartupLoads::loadSound(id);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ByteArray* slot = static_cast<ByteArray*>(HalvixPlayer::soundData->get(id));
        ASSERT_NE(slot, nullptr);
        // Damaged or foreign bytes come back byte for byte, which shows that loadSound does not
        // check a sound's content.
        EXPECT_EQ(game_test::bytesOf(slot), stored[static_cast<size_t>(id)]);
        // The format byte read back is the one the case stored, including the odd value 9.
        EXPECT_EQ(HalvixPlayer::soundTypes->get(id), cases[id].format);
    }
    // An empty log shows that no entry was refused, whatever its content.
    EXPECT_EQ(log.text(), "") << "nothing is refused";
}

// A sound pack or entry that cannot be read stops the load step that asked, with the exception
// and the pack reader's line: the frame driver shows that line and stops the game.
TEST_F(StartupLoadsTest, AnUnreadableSoundPackOrEntryIsLeftPendingForTheLoadStep)
{
    // This intact two-entry pack is the basis for the damaged-offset case and the missing-entry
    // case.
    tools::PackWriter good;
    good.add(kMidiFormat, smallMidi());
    good.add(kMidiFormat, smallMidi());
    struct Case {
        const char* name;
        std::function<void(tools::ArchiveWriter&)> write;
        int32_t soundId;
        const char* line;
        // Most cases expect an IOException; only the offset-past-the-file case overrides it with
        // an EOFException.
        int32_t exception = tolv::exc::IOException;
    };
    // An offset is checked when its entry is looked up: an entry that starts past the file ends
    // its read with an EOFException, an IOException of its own.
    const Case cases[] = {
        { "no sound pack", [](tools::ArchiveWriter&) {}, 0, "pack /sound.pk: missing resource" },
        { "the first offset past the file",
          [&good](tools::ArchiveWriter& a) {
              // The raw pack bytes are taken and overwritten, then added to the archive directly,
              // so the damage is not rebuilt away.
              std::vector<uint8_t> damaged = good.finish().base;
              damaged[6] = damaged[7] = 0xFF;
              a.add(u"sound.pk", damaged);
          },
          0, "pack /sound.pk: entry 0 starts past the end of file 0", tolv::exc::EOFException },
        { "an entry the pack does not have", [this, &good](tools::ArchiveWriter& a) { addPack(a, u"sound.pk", good.finish()); }, 5,
          "pack /sound.pk: no entry 5" },
    };
    HalvixPlayer::staticInit();
    HalvixPlayer::init(22);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools::ArchiveWriter archive;
        c.write(archive);
        writeArchive(archive);
        // packName is cleared so each case looks up its own sound.pk instead of reusing one
        // already open.
        PackReader::packName = nullptr;
        // Each load of such a pack is stopped again: nothing is remembered as refused.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // lastRefusal is cleared before each attempt, so the second attempt shows that the
            // refusal was produced again and not left over from the first.
            PackReader::lastRefusal = nullptr;
            StartupLoads::loadSound(c.soundId);
            EXPECT_EQ(game_test::takePending(), c.exception) << "attempt " << attempt;
            ASSERT_NE(PackReader::lastRefusal.get(), nullptr);
            EXPECT_EQ(PackReader::lastRefusal->toUtf8().rfind(c.line, 0), 0u) << PackReader::lastRefusal->toUtf8();
            // A failed load leaves the slot empty.
            EXPECT_EQ(HalvixPlayer::soundData->get(c.soundId), nullptr);
        }
    }
}

// loadTextTable fills each loading hint from text table 1 of text.pk, using the ids in
// GameTables::loadingHintIds.
TEST_F(StartupLoadsTest, LoadTextTableFillsTheHintsFromTextTableOne)
{
    // Table 0 holds five empty texts and table 1 holds 70 texts, where entry i reads "hint i", so
    // each expected hint names its own id.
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
    // The text encoding is set before any load, since the text pack is decoded with it.
    TextPack::textEncoding = constant(game_test::kTextEncoding);
    GameTables::loadingHintIds = nullptr;
    GameTables::loadingHints = nullptr;
    StartupLoads::loadTextTable(); // without the tables: caught, logged, no exception left
    EXPECT_EQ(tolv::exceptionPending(), nullptr);

    // There are seven rows, each an id pair with a matching two-slot array of hints to be filled.
    ObjectArray* ids = ObjectArray::create(7);
    ObjectArray* hints = ObjectArray::create(7);
    // Every id lies within the 70 texts; rows 3, 4 and 5 share 57 as their first id.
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
    // Id 51 gives "hint 51", which shows that the ids index table 1 directly.
    EXPECT_EQ(hint(0, 0), "hint 51");
    EXPECT_EQ(hint(6, 1), "hint 62");
    // Rows that share id 57 receive equal first hints.
    EXPECT_EQ(hint(3, 0), hint(4, 0));
    EXPECT_EQ(hint(4, 0), hint(5, 0));
}
