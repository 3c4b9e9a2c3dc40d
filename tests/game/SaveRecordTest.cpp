// The save record: the reset image, save and load through the record store, the checks a
// stored record must pass, a write at every save, and what a crash or a failed write leaves.

#include "classlib/io/ProductPaths.h"
#include "classlib/rms/FailingStoreFileSystem.h"
#include "classlib/rms/RecordStore.h"
#include "game/base/Career.h"
#include "game/machine/StateMachine.h"
#include "game/base/Rms.h"
#include "game/base/SaveRecord.h"
#include "game/base/TableBuilders.h"
#include "game/base/Util.h"
#include "game/base/GameState.h"
#include "runtime/StringConstants.h"
#include "tests/game/GameDataFixture.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <vector>

using game_test::bytesOf;
using game_test::byteArray;
using game_test::takePending;
using RecordStore = javax_microedition_rms_RecordStore;

namespace {

// The save store's name, installed as the save store constant in SetUp; with the prefix, separator
// and extension set there, its index file is rms_qmsave.rms and record 1 lives in
// rms_qmsave.rms_1.rms, so the file names use the name in lower case.
constexpr char16_t kStoreName[] = u"QmSave";

// Every saved static, read back in one value for comparison.
struct Snapshot {
    // Values are pushed in one fixed order, so the defaulted equality compares static by static,
    // position by position, and any single changed value makes two snapshots differ.
    std::vector<int64_t> values;
    bool operator==(const Snapshot&) const = default;
};

// Reads the saved statics in a fixed order: the ten SaveRecord scalars, the objective count, each
// event's state, twelve objective flags per event, a 6 by 12 table of choice items, seven rider
// choices, then five scores with three-byte names per event and the three-byte last name.
Snapshot snapshot()
{
    Snapshot s;
    auto add = [&s](int64_t v) { s.values.push_back(v); };
    add(SaveRecord::startChoice);
    add(SaveRecord::effectsOn);
    add(SaveRecord::musicOn);
    add(SaveRecord::savedSettingA);
    add(SaveRecord::savedSettingB);
    add(SaveRecord::musicTrack);
    add(SaveRecord::promoMenuVisited);
    add(SaveRecord::promoLinkVisited);
    add(SaveRecord::screen17Shown);
    add(SaveRecord::vibrationOn);
    add(Career::completedObjectives);
    for (int32_t e = 0; e < Career::kEventCount; ++e)
        add(Career::eventStates->get(e));
    for (int32_t e = 0; e < Career::kEventCount; ++e) {
        // Each event's entry in objectiveRecords is itself a flag array, hence the cast before its
        // twelve flags are read.
        auto* flags = static_cast<BoolArray*>(Career::objectiveRecords->get(e));
        for (int32_t j = 0; j < 12; ++j)
            add(flags->get(j));
    }
    for (int32_t c = 0; c < 6; ++c)
        for (int32_t k = 0; k < 12; ++k)
            add(game_tables::intAt(Career::choiceItems, c, k));
    for (int32_t k = 0; k < 7; ++k)
        add(Career::riderChoices->get(k));
    for (int32_t e = 0; e < Career::kEventCount; ++e) {
        // highScoreNames holds one array of five names per event, each name a three-byte array,
        // read alongside the score at the same event and slot.
        auto* names = static_cast<ObjectArray*>(Career::highScoreNames->get(e));
        for (int32_t s = 0; s < 5; ++s) {
            add(game_tables::intAt(Career::highScores, e, s));
            auto* name = static_cast<ByteArray*>(names->get(s));
            for (int32_t k = 0; k < 3; ++k)
                add(name->get(k));
        }
    }
    for (int32_t k = 0; k < 3; ++k)
        add(Career::lastName->get(k));
    return s;
}

// Some progress in every field, all within range.
void makeProgress()
{
    // Values set here come back in later tests: a load of this record gives an objective count of
    // 123 and event 5 as kEventNew, and event 23's first objective as achieved.
    SaveRecord::startChoice = 0;
    SaveRecord::effectsOn = 0;
    SaveRecord::musicOn = 1;
    SaveRecord::savedSettingA = -3;
    SaveRecord::savedSettingB = 77;
    SaveRecord::musicTrack = 2;
    SaveRecord::promoMenuVisited = 1;
    SaveRecord::promoLinkVisited = 1;
    SaveRecord::screen17Shown = 1;
    SaveRecord::vibrationOn = 1;
    Career::completedObjectives = 123;
    Career::eventStates->set(5, Career::kEventNew);
    Career::eventStates->set(12, 3);
    static_cast<BoolArray*>(Career::objectiveRecords->get(7))->set(11, 1);
    static_cast<BoolArray*>(Career::objectiveRecords->get(23))->set(0, 1);
    game_tables::rowOf(Career::choiceItems, 2)->set(4, Career::kChoiceNew);
    game_tables::rowOf(Career::choiceItems, 5)->set(10, Career::kChoiceAvailable);
    Career::riderChoices->set(6, 5);
    Career::riderChoices->set(0, -1);
    // Puts a score of 4500 named QMX into event 9's table, so the high-score part of the record
    // also differs from the reset image.
    Career::insertHighScore(9, 4500, byteArray({ 'Q', 'M', 'X' }));
    Career::lastName = byteArray({ 'Q', 'M', 'X' });
}

// Used only in a forked child. A rename onto record 1's file kills the process with SIGKILL after
// the new bytes sit in a temporary file but before they replace the record. The kill test then
// expects that temporary file to exist and the old record to load.
class CrashOnRename : public rms::PosixStoreFileSystem {
public:
    int renameFile(const std::string& from, const std::string& to) override
    {
        // Only renames onto record 1's file are stopped; every other rename goes through to the
        // POSIX file system.
        if (to.find(".rms_1.rms") != std::string::npos)
            std::raise(SIGKILL);
        return rms::PosixStoreFileSystem::renameFile(from, to);
    }
};

// Installs the given file system for one scope and installs null when the scope ends. So in the
// write test only the saves inside the braces meet the failing file system, and the save after
// them writes normally.
struct InstalledFileSystem {
    explicit InstalledFileSystem(rms::StoreFileSystem& fs) { rms::StoreFileSystem::install(&fs); }
    ~InstalledFileSystem() { rms::StoreFileSystem::install(nullptr); }
};

}

class SaveRecordTest : public GameDataTest {
protected:
    // Each test gets a fresh save folder under the fixture's folder and its own copy of the store
    // constants. The reset test expects the folder not to exist yet, so store files appear only
    // when a store is opened.
    void SetUp() override
    {
        GameDataTest::SetUp();
        m_save = m_folder / "save";
        ProductPaths::setSaveFolder(m_save.string());
        setConstant(tolv::sc::kStoreFullMessage, u"record store full");
        setConstant(tolv::sc::kStoreFilePrefix, u"rms_");
        setConstant(tolv::sc::kStoreFileExtension, u".rms");
        setConstant(tolv::sc::kStoreWriteFailedMessage, u"record store write failed");
        setConstant(tolv::sc::kStoreRecordSeparator, u"_");
        setConstant(tolv::sc::kSaveStoreName, kStoreName);
        // Collects every log line so logged() can search them; tests clear m_log before the call
        // whose messages they check.
        tolv::setLogSink([this](const std::string& line) { m_log.push_back(line); });
        // As the game starts: state 1, choice unresolved, both sound flags off, then a reset.
        GameState::gameState = GameState::kStateBoot;
        SaveRecord::startChoice = -1;
        SaveRecord::effectsOn = 0;
        SaveRecord::musicOn = 0;
        // The reset runs while the state is boot, as at start-up. Afterwards the state is main
        // menu after title, the case in which the sound-byte test shows a save writing the live
        // sound flags into bytes 2 and 3.
        SaveRecord::resetProgress();
        GameState::gameState = GameState::kStateMainMenu;
        GameState::previousState = GameState::kStateTitle;
    }

    void TearDown() override
    {
        // The sink's lambda captures this, so it is removed before the fixture object goes away.
        tolv::setLogSink(nullptr);
        ProductPaths::setSaveFolder("");
        GameDataTest::TearDown();
    }

    std::string file(const std::string& name) const { return (m_save / name).string(); }
    // Record id 1's file, the only record a save of this store is expected to use.
    std::string recordFile() const { return file("rms_qmsave.rms_1.rms"); }

    // Reads the whole file as bytes; a missing file opens no stream and reads as an empty vector.
    std::vector<uint8_t> readFile(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Stores bytes as the store's single record, as another program might have left it.
    void storeRecord(const std::vector<uint8_t>& bytes)
    {
        // Opens with create set, so a store that does not exist yet is made here.
        RecordStore* store = RecordStore::openRecordStore(constant(tolv::sc::kSaveStoreName), true);
        ASSERT_NE(store, nullptr);
        // A new store gets its first record through an add, which the index check shows as id 1.
        // After that, record 1 is overwritten, so the store never holds more than one record.
        if (store->getNumRecords() == 0)
            store->addRecord(byteArray(bytes), 0, static_cast<int32_t>(bytes.size()));
        else
            store->setRecord(1, byteArray(bytes), 0, static_cast<int32_t>(bytes.size()));
        store->closeRecordStore();
        // No store call may leave an exception pending; takePending also clears any pending
        // exception for the next step.
        ASSERT_EQ(takePending(), 0);
    }

    // Matches on a substring, so a test can check one reason without the rest of the message.
    bool logged(const std::string& part) const
    {
        for (const std::string& line : m_log) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    std::filesystem::path m_save;
    std::vector<std::string> m_log;
};

TEST_F(SaveRecordTest, ResetGivesTheRecordInItsLayout)
{
    ByteArray* buffer = SaveRecord::saveBuffer;
    // The buffer after a reset is exactly 1237 bytes, the length the damaged-record test treats as
    // the only valid one.
    ASSERT_EQ(buffer->count(), 1237);
    std::vector<uint8_t> bytes = bytesOf(buffer);
    struct Case {
        int offset;
        std::vector<uint8_t> expected;
    };
    // Known bytes of the reset image. Byte 0 holds the marker 0x22, and byte 6 holds the music
    // track 4 that the empty-store test reads back. Offsets 394 and 870 hold big-endian ints:
    // 0x00001388 is 5000, and 0x000003E8 is 1000.
    const Case cases[] = {
        { 0, { 0x22, 0xFF, 1, 0 } }, { 6, { 4 } }, { 303, { 0, 2 } }, { 321, { 0 } }, { 326, { 2 } },
        { 358, { 1, 0 } }, { 364, { 1 } }, { 394, { 0x00, 0x00, 0x13, 0x88 } }, { 870, { 0x00, 0x00, 0x03, 0xE8 } },
        { 874, { 'A', 'A', 'A', 'B' } }, { 1231, { 'E', 'E', 'E', '?', '?', '?' } },
    };
    for (const Case& c : cases) {
        // Takes exactly as many bytes as the case expects, starting at its offset.
        std::vector<uint8_t> got(bytes.begin() + c.offset, bytes.begin() + c.offset + static_cast<long>(c.expected.size()));
        EXPECT_EQ(got, c.expected) << "at " << c.offset;
    }
    // The default image is in the same layout: a fresh reset shows no progress against it.
    std::vector<uint8_t> image = bytesOf(SaveRecord::defaultSave);
    // The default image is 30 bytes longer than the buffer. Only bytes 2 to 1236 are compared, so
    // its first two bytes and its tail play no part here.
    ASSERT_EQ(image.size(), 1267u);
    for (int i = 2; i < 1237; ++i)
        ASSERT_EQ(bytes[static_cast<size_t>(i)], image[static_cast<size_t>(i)]) << "byte " << i;
    EXPECT_FALSE(std::filesystem::exists(m_save)) << "a reset does not touch the store";
}

TEST_F(SaveRecordTest, SaveThenLoadReproducesEveryStaticAndKeepsOneRecord)
{
    makeProgress();
    Snapshot saved = snapshot();
    // A full save to the store; saveBusy must be back to zero once saveProgress returns.
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    ASSERT_TRUE(SaveRecord::saveProgress(false));
    EXPECT_EQ(SaveRecord::saveBusy, 0);

    SaveRecord::resetProgress();
    // Sound flags opposite to the saved ones, so the load must replace them as well.
    SaveRecord::effectsOn = 1;
    SaveRecord::musicOn = 0;
    ASSERT_NE(snapshot(), saved);
    // With true, saveProgress brings back every saved static, as the snapshot comparison shows; it
    // also leaves no exception pending.
    ASSERT_TRUE(SaveRecord::saveProgress(true));
    EXPECT_EQ(snapshot(), saved);
    EXPECT_EQ(takePending(), 0);

    // A changed count makes the next save write new bytes, which must still land in record 1.
    Career::completedObjectives = 124;
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    // One record, id 1: lastRecordId 1, one id, id 1.
    EXPECT_EQ(readFile(file("rms_qmsave.rms")), game_test::bytes({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 }));
    EXPECT_EQ(readFile(recordFile()), bytesOf(SaveRecord::saveBuffer));
    // The second save overwrote record 1 instead of adding record 2.
    EXPECT_FALSE(std::filesystem::exists(file("rms_qmsave.rms_2.rms")));
}

TEST_F(SaveRecordTest, EverySaveWritesTheStoreAndAFailedWriteIsReported)
{
    // A first save gives the store a record, so every later save in this test is a rewrite.
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    rms::FailingStoreFileSystem failing;
    failing.failWriteStep(0);
    {
        InstalledFileSystem installed(failing);
        EXPECT_TRUE(SaveRecord::saveLoad(true, true));
        // In a menu state a save with unchanged bytes still reaches the file system.
        EXPECT_GT(failing.writeSteps(), 0) << "the same bytes are written again";
        // In the race (which saves every frame after the finish) unchanged bytes are not.
        GameState::gameState = GameState::kStateRace;
        failing.failWriteStep(0);
        EXPECT_TRUE(SaveRecord::saveLoad(true, true));
        EXPECT_EQ(failing.writeSteps(), 0) << "a race frame writes no unchanged bytes";
        GameState::gameState = GameState::kStateMainMenu;
        // A write with EIO makes saveLoad return false even though the bytes it carried had not
        // changed.
        failing.failWriteStep(1, EIO);
        EXPECT_FALSE(SaveRecord::saveLoad(true, true)) << "a failed write of unchanged bytes is reported too";
        // The count changes, so this failed save carried new bytes that never reached the file.
        Career::completedObjectives = 5;
        failing.failWriteStep(1, EIO);
        EXPECT_FALSE(SaveRecord::saveLoad(true, true));
    }
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(SaveRecord::saveBusy, 0);
    EXPECT_TRUE(logged("save record: the store failed while writing the record"));
    // Offset 299 holds the objective count as a big-endian int. It is still the 0 from the first
    // save, since both failed writes left the record as it was.
    EXPECT_EQ(Util::getIntBE(byteArray(readFile(recordFile())), 299), 0) << "the old record stays";
    // The failed bytes are written by the next save.
    EXPECT_TRUE(SaveRecord::saveLoad(true, true));
    EXPECT_EQ(Util::getIntBE(byteArray(readFile(recordFile())), 299), 5);
}

TEST_F(SaveRecordTest, DamagedRecordsAreKeptAsideAndTheValuesInMemoryStay)
{
    makeProgress();
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    const std::vector<uint8_t> good = readFile(recordFile());
    // 1237 bytes, the only length a stored record may have.
    ASSERT_EQ(good.size(), 1237u);
    SaveRecord::resetProgress();

    // Copies the good record and overwrites bytes from the offset, so each case damages one field.
    auto changed = [&good](int offset, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> record = good;
        std::copy(bytes.begin(), bytes.end(), record.begin() + offset);
        return record;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        const char* why;
    };
    // Each damaged record is checked by the reason it must log: wrong lengths of 300, 1238 and 0
    // bytes, and a first byte of 0x23 in place of the 0x22 marker.
    const Case cases[] = {
        { "short", std::vector<uint8_t>(good.begin(), good.begin() + 300), "300 bytes long" },
        { "long", [&] { auto r = good; r.push_back(0); return r; }(), "1238 bytes long" },
        { "empty", {}, "0 bytes long" },
        { "wrong marker", changed(0, { 0x23 }), "marker" },
    };
    int kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeRecord(c.record);
        // Progress made since the last save, not yet written.
        makeProgress();
        // The count differs for each case (200, 201, and so on), so a load that took any value
        // from the record, or from an earlier case's, would show.
        Career::completedObjectives = 200 + kept;
        const Snapshot inMemory = snapshot();
        m_log.clear();
        // A rejected record still lets the load return true, and the statics keep their values in
        // memory.
        EXPECT_TRUE(SaveRecord::saveLoad(false, true));
        EXPECT_EQ(takePending(), 0);
        EXPECT_EQ(snapshot(), inMemory) << "no value is taken from the record, none goes back to its default";
        EXPECT_EQ(SaveRecord::saveBuffer->count(), 1237);
        EXPECT_TRUE(logged(c.why)) << (m_log.empty() ? "no log" : m_log.front());
        EXPECT_TRUE(logged("the current values stay"));
        ++kept;
        // Each rejected record is moved to its own file: the first to .bad, the second to .bad2,
        // the third to .bad3.
        std::string aside = recordFile() + ".bad" + (kept == 1 ? "" : std::to_string(kept));
        EXPECT_EQ(readFile(aside), c.record);
    }
    // The next save replaces the damaged record with the values in memory.
    const Snapshot inMemory = snapshot();
    const int32_t count = Career::completedObjectives;
    // Every case left a rejected record aside, and this save writes a whole new record from
    // memory.
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    const std::vector<uint8_t> written = readFile(recordFile());
    EXPECT_EQ(SaveRecord::checkRecord(byteArray(written)), "");
    EXPECT_EQ(Util::getIntBE(byteArray(written), 299), count);
    // Loading that new record into reset statics must bring back the values in memory.
    SaveRecord::resetProgress();
    ASSERT_TRUE(SaveRecord::saveLoad(false, true));
    EXPECT_EQ(snapshot(), inMemory);
}

TEST_F(SaveRecordTest, OddBytesTheLoadReadsKeepTheRestOfTheProgress)
{
    makeProgress();
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    const std::vector<uint8_t> good = readFile(recordFile());
    // A start-up choice of 3, a flag byte of 2 (vibration) and objective bytes of 2 and 0xFF
    // where event 7's last objective was achieved and event 0's first was not.
    std::vector<uint8_t> record = good;
    record[1] = 3;
    record[10] = 2;
    // Objective flags start at byte 11, twelve per event: event 7's last flag is at 11 + 84 + 11 =
    // 106.
    record[11 + 12 * 7 + 11] = 2;
    record[11] = 0xFF;
    storeRecord(record);
    SaveRecord::resetProgress();
    m_log.clear();
    // Odd flag and choice bytes are accepted, with no log line and no record set aside.
    ASSERT_TRUE(SaveRecord::saveLoad(false, true));
    EXPECT_TRUE(m_log.empty()) << m_log.front();
    EXPECT_FALSE(std::filesystem::exists(recordFile() + ".bad")) << "nothing is set aside";
    EXPECT_EQ(SaveRecord::startChoice, 3);
    // A vibration byte of 2 reads as on, but objective bytes of 2 and 0xFF read as not achieved.
    EXPECT_EQ(SaveRecord::vibrationOn, 1);
    EXPECT_EQ(static_cast<BoolArray*>(Career::objectiveRecords->get(7))->get(11), 0) << "not achieved";
    EXPECT_EQ(static_cast<BoolArray*>(Career::objectiveRecords->get(0))->get(0), 0) << "not achieved";
    // The rest of the progress is the player's.
    EXPECT_EQ(Career::completedObjectives, 123);
    EXPECT_EQ(static_cast<BoolArray*>(Career::objectiveRecords->get(23))->get(0), 1);
    EXPECT_EQ(Career::eventStates->get(5), Career::kEventNew);
    EXPECT_EQ(SaveRecord::musicTrack, 2);
    // The next save writes the bytes as the game keeps them.
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    const std::vector<uint8_t> rewritten = readFile(recordFile());
    // The save writes the values as the statics hold them, 1 and 0, not the odd bytes that were
    // loaded.
    EXPECT_EQ(rewritten[10], 1);
    EXPECT_EQ(rewritten[11 + 12 * 7 + 11], 0);
    EXPECT_EQ(rewritten[11], 0);
}

// Values the game never writes are read as they stand, each with the rest of the progress:
// nothing is set aside, and the next save writes them back.
TEST_F(SaveRecordTest, ValuesTheGameNeverWritesAreReadAsTheyStand)
{
    makeProgress();
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    const std::vector<uint8_t> good = readFile(recordFile());
    struct Case {
        const char* name;
        int offset;
        std::vector<uint8_t> bytes;
        std::function<int64_t()> value;
        int64_t expected;
    };
    // The offsets trace the layout. Byte 1 is the start-up choice and byte 6 the music track, each
    // read as a signed byte, so 0xFC is -4. Byte 299 is the count as a big-endian int, so
    // 0xFFFFFFF0 is -16, which stands because only counts above 288 are lowered. Event states
    // start at 303, so event 7 is at 310. Names start at 874, 15 bytes per event, so event 1's
    // name 2, byte 1 is at 874 + 15 + 6 + 1 = 896.
    const Case cases[] = {
        { "start-up choice -2", 1, { 0xFE }, [] { return SaveRecord::startChoice.get(); }, -2 },
        { "start-up choice -4", 1, { 0xFC }, [] { return SaveRecord::startChoice.get(); }, -4 },
        { "start-up choice -128", 1, { 0x80 }, [] { return SaveRecord::startChoice.get(); }, -128 },
        { "music track 9", 6, { 9 }, [] { return SaveRecord::musicTrack.get(); }, 9 },
        { "music track -1", 6, { 0xFF }, [] { return SaveRecord::musicTrack.get(); }, -1 },
        { "negative count", 299, { 0xFF, 0xFF, 0xFF, 0xF0 }, [] { return Career::completedObjectives.get(); }, -16 },
        { "event state 4", 310, { 4 }, [] { return Career::eventStates->get(7); }, 4 },
        { "rider choice 6", 351, { 6 }, [] { return Career::riderChoices->get(0); }, 6 },
        { "rider choice -7", 352, { 0xF9 }, [] { return Career::riderChoices->get(1); }, -7 },
        { "choice item state 3", 360, { 3 }, [] { return game_tables::intAt(Career::choiceItems, 0, 4); }, 3 },
        { "a zero byte in a name", 874 + 15 * 1 + 3 * 2 + 1, { 0 },
          [] { return static_cast<ByteArray*>(static_cast<ObjectArray*>(Career::highScoreNames->get(1))->get(2))->get(1); }, 0 },
        { "a control byte in the last name", 1235, { 7 }, [] { return Career::lastName->get(1); }, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> record = good;
        std::copy(c.bytes.begin(), c.bytes.end(), record.begin() + c.offset);
        storeRecord(record);
        SaveRecord::resetProgress();
        m_log.clear();
        ASSERT_TRUE(SaveRecord::saveLoad(false, true));
        EXPECT_EQ(takePending(), 0);
        EXPECT_TRUE(m_log.empty()) << m_log.front();
        EXPECT_EQ(c.value(), c.expected);
        EXPECT_EQ(Career::eventStates->get(5), Career::kEventNew) << "the rest is the player's";
        EXPECT_EQ(static_cast<BoolArray*>(Career::objectiveRecords->get(23))->get(0), 1);
        ASSERT_TRUE(SaveRecord::saveLoad(true, true));
        // The written record equals the changed one byte for byte, so an odd value goes back out
        // unchanged.
        EXPECT_EQ(readFile(recordFile()), record);
    }
    EXPECT_FALSE(std::filesystem::exists(recordFile() + ".bad")) << "nothing is set aside";
}

// A record of the full length without the marker changes no value, but it becomes the buffer:
// the next save writes the values in memory into it, and the bytes no static holds are its own.
TEST_F(SaveRecordTest, ARecordWithoutTheMarkerBecomesTheBufferUnread)
{
    makeProgress();
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    std::vector<uint8_t> record = readFile(recordFile());
    // 0x23 in place of the 0x22 marker. Byte 340 and the count bytes from 299 are changed too, to
    // see which bytes a later save keeps.
    record[0] = 0x23;
    record[340] = 0x5A;
    std::fill(record.begin() + 299, record.begin() + 303, 0);
    storeRecord(record);
    const Snapshot inMemory = snapshot();
    // The load changes no static, but the buffer becomes the unread record.
    ASSERT_TRUE(SaveRecord::saveLoad(false, true));
    EXPECT_EQ(snapshot(), inMemory);
    EXPECT_EQ(bytesOf(SaveRecord::saveBuffer), record);
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    const std::vector<uint8_t> written = readFile(recordFile());
    EXPECT_EQ(written[0], 0x22);
    EXPECT_EQ(written[340], 0x5A) << "a byte no static holds";
    // The count comes from memory, 123, not the zeroed bytes, while byte 340 keeps the record's
    // own value.
    EXPECT_EQ(Util::getIntBE(byteArray(written), 299), 123);
}

TEST_F(SaveRecordTest, KillBetweenWriteAndRenameLeavesTheOldRecord)
{
    makeProgress();
    ASSERT_TRUE(SaveRecord::saveLoad(true, true));
    const Snapshot before = snapshot();
    // The crash must happen in a child process, since SIGKILL would end the test run itself.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashOnRename crashing;
        rms::StoreFileSystem::install(&crashing);
        Career::completedObjectives = 200;
        SaveRecord::saveLoad(true, true);
        // Reached only if the save never renamed onto record 1; the parent then sees an exit
        // rather than SIGKILL.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(std::filesystem::exists(recordFile() + ".tmp")) << "killed after writing the new bytes";

    SaveRecord::resetProgress();
    // The load finds record 1 as the first save wrote it, with the count of 123 and not the
    // child's 200.
    ASSERT_TRUE(SaveRecord::saveLoad(false, true));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(Career::completedObjectives, 123);
}

// A load that fails for a reason other than the store's files (no file handles left, at the
// read of the record or of the index) leaves the career where it is: the run goes on with the
// values in memory, its saves are refused, and the next run (a new process) loads the career.
// Each case's store was left by an earlier run: this process has never read it.
TEST_F(SaveRecordTest, ACareerALoadCouldNotReadForAPassingReasonIsThereForTheNextRun)
{
    makeProgress();
    // With store access off, this fills the buffer from memory only. The test then writes those
    // bytes by hand as the store an earlier run left behind.
    SaveRecord::saveLoad(true, false);
    const Snapshot career = snapshot();
    const std::vector<uint8_t> stored = bytesOf(SaveRecord::saveBuffer);
    std::filesystem::create_directories(m_save);
    auto put = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    for (bool atTheIndex : { false, true }) {
        SCOPED_TRACE(atTheIndex ? "the index" : "the record");
        // A new store name for each case, so the child process has never opened that store. File
        // names use the name in lower case: RunB gives rms_runb.rms.
        setConstant(tolv::sc::kSaveStoreName, atTheIndex ? u"RunB" : u"RunA");
        const std::string index = file(atTheIndex ? "rms_runb.rms" : "rms_runa.rms");
        const std::string record = index + "_1.rms";
        put(index, game_test::bytes({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 }));
        put(record, stored);
        const std::string failed = atTheIndex ? index : record;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // One failure, at the first read of the file.
            rms::FailingStoreFileSystem failing;
            failing.failReadsOf(failed, EMFILE);
            rms::StoreFileSystem::install(&failing);
            SaveRecord::resetProgress();
            // The exit code collects failures as bits. For example, 3 means the load worked and
            // the save after it was written, both of which must not happen.
            int wrong = SaveRecord::saveLoad(false, true) ? 1 : 0;
            // Reads work again before the save, so a refused save is due to the failed load and
            // not to the file system.
            failing.restoreReadsOf(failed);
            Career::completedObjectives = 7;
            wrong |= SaveRecord::saveLoad(true, true) ? 2 : 0;
            wrong |= tolv::exceptionPending() ? 4 : 0;
            _exit(wrong);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the load worked, 2: the save was written, 4: an exception";
        // The career on disk is untouched: no new bytes, and nothing set aside as damaged.
        EXPECT_EQ(readFile(record), stored);
        EXPECT_FALSE(std::filesystem::exists(record + ".bad"));
        SaveRecord::resetProgress();
        ASSERT_TRUE(SaveRecord::saveLoad(false, true));
        EXPECT_EQ(snapshot(), career);
    }
}

// An index that lists ids without record files ahead of the career's record (ids no add hands
// out, or a record whose file was lost): the game loads the career, and its saves go into the
// career's record, none into another.
TEST_F(SaveRecordTest, IdsWithoutRecordFilesAheadOfTheCareerLeaveTheCareerLoadedAndSaved)
{
    makeProgress();
    // Index layouts as lastRecordId, count, ids, all big-endian. The first has lastRecordId 1 with
    // ids 0, -5 (0xFFFFFFFB) and 1; the second has lastRecordId 2 with ids 2 and 1. In each, only
    // id 1 has a record file.
    const std::vector<std::vector<uint8_t>> indexes = {
        game_test::bytes({ 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFB, 0, 0, 0, 1 }),
        game_test::bytes({ 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1 }),
    };
    for (const std::vector<uint8_t>& index : indexes) {
        SCOPED_TRACE(index.size());
        // The count changes on each pass, so each save writes new bytes to record 1.
        Career::completedObjectives = Career::completedObjectives + 1;
        ASSERT_TRUE(SaveRecord::saveLoad(true, true));
        const Snapshot career = snapshot();
        {
            // Replaces the index the save just wrote; the block closes the stream before the load
            // reads the file.
            std::ofstream out(file("rms_qmsave.rms"), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size()));
        }
        SaveRecord::resetProgress();
        ASSERT_TRUE(SaveRecord::saveLoad(false, true));
        EXPECT_EQ(snapshot(), career);
        Career::completedObjectives = 150;
        ASSERT_TRUE(SaveRecord::saveLoad(true, true));
        EXPECT_EQ(Util::getIntBE(byteArray(readFile(recordFile())), 299), 150);
        // The save went into record 1 and made no file for any other listed id.
        for (const char* id : { "0", "-5", "2" })
            EXPECT_FALSE(std::filesystem::exists(file(std::string("rms_qmsave.rms_") + id + ".rms"))) << id;
    }
}

TEST_F(SaveRecordTest, SoundBytesCountsAndNamesFollowTheRules)
{
    // In state 1, and right after state 2, a save keeps the buffer's sound bytes.
    for (auto [state, previous] : { std::pair { 1, 0 }, std::pair { 5, 2 } }) {
        GameState::gameState = state;
        GameState::previousState = previous;
        SaveRecord::effectsOn = 0;
        SaveRecord::musicOn = 1;
        SaveRecord::saveLoad(true, false);
        EXPECT_EQ(SaveRecord::saveBuffer->get(2), 1);
        EXPECT_EQ(SaveRecord::saveBuffer->get(3), 0);
    }
    GameState::gameState = GameState::kStateMainMenu;
    GameState::previousState = GameState::kStateTitle;
    // In main menu after title, the save writes effectsOn into byte 2 and musicOn into byte 3.
    SaveRecord::saveLoad(true, false);
    EXPECT_EQ(SaveRecord::saveBuffer->get(2), 0);
    EXPECT_EQ(SaveRecord::saveBuffer->get(3), 1);

    // A load from memory alone keeps both flags.
    SaveRecord::effectsOn = 1;
    SaveRecord::musicOn = 0;
    SaveRecord::saveLoad(false, false);
    EXPECT_EQ(SaveRecord::effectsOn, 1);
    EXPECT_EQ(SaveRecord::musicOn, 0);

    // Counts above 288 are lowered on save and on load.
    Career::completedObjectives = 300;
    // A count of 300 is lowered to 288 both in the static and in the buffer at offset 299.
    SaveRecord::saveLoad(true, false);
    EXPECT_EQ(Career::completedObjectives, 288);
    EXPECT_EQ(Util::getIntBE(SaveRecord::saveBuffer, 299), 288);
    // A count of 1000 placed in the buffer by hand also comes out as 288 on load.
    Util::putIntBE(SaveRecord::saveBuffer, 299, 1000);
    SaveRecord::saveLoad(false, false);
    EXPECT_EQ(Career::completedObjectives, 288);

    // Zero bytes of the stored last name read as '?'.
    SaveRecord::saveBuffer->set(1234, 0);
    SaveRecord::saveBuffer->set(1235, 'Z');
    SaveRecord::saveBuffer->set(1236, 0);
    SaveRecord::saveLoad(false, false);
    EXPECT_EQ(bytesOf(Career::lastName), game_test::bytes({ '?', 'Z', '?' }));
}

TEST_F(SaveRecordTest, AnEmptyStoreLoadsTheBufferAsItIs)
{
    SaveRecord::musicTrack = 1;
    // With no record in the store, the load parses the reset buffer, so the music track goes from
    // 1 back to the image's 4.
    ASSERT_TRUE(SaveRecord::saveLoad(false, true));
    EXPECT_EQ(SaveRecord::musicTrack, 4) << "parsed from the reset buffer";
    // Opened without create: the load made the store, but it holds no record.
    RecordStore* store = RecordStore::openRecordStore(constant(tolv::sc::kSaveStoreName), false);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getNumRecords(), 0) << "a load writes nothing";
    store->closeRecordStore();
}

TEST_F(SaveRecordTest, TheStoreWrapperAnswersFailuresWithNull)
{
    setConstant(tolv::sc::kPromoStoreName, u"Promo");
    // A new store gives null, and rmsStore is null again afterwards.
    EXPECT_EQ(Rms::read(constant(tolv::sc::kSaveStoreName)), nullptr) << "a new store holds no record";
    EXPECT_EQ(Rms::rmsStore, nullptr);
    storeRecord({ 1, 2, 3 });
    EXPECT_EQ(bytesOf(Rms::loadRecord(constant(tolv::sc::kSaveStoreName))), game_test::bytes({ 1, 2, 3 }));
    // The stream starts at the record's first byte, and rmsData holds the whole record until
    // close.
    java_io_InputStream* in = Rms::openRecordStream(constant(tolv::sc::kSaveStoreName));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->read(), 1);
    EXPECT_EQ(bytesOf(Rms::rmsData), game_test::bytes({ 1, 2, 3 }));
    Rms::close();
    EXPECT_EQ(takePending(), 0);

    // A store that cannot be read gives null and leaves nothing pending.
    std::filesystem::remove(recordFile());
    // A directory in place of record 1's file makes the read fail. The wrapper must turn that into
    // null, with no exception pending.
    std::filesystem::create_directory(recordFile());
    EXPECT_EQ(Rms::read(constant(tolv::sc::kSaveStoreName)), nullptr);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(Rms::rmsStore, nullptr);

    // Probing opens the promo store named by the constant set at the top of this test; its file
    // must exist afterwards.
    Rms::probe();
    EXPECT_EQ(takePending(), 0);
    EXPECT_TRUE(std::filesystem::exists(file("rms_promo.rms"))) << "made by the second opening";
}
