// Record stores against other processes: a saver killed at random moments, and a second process
// wanting a store the first has open.

#include "ResourceTestSupport.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/rms/RecordEnumeration.h"
#include "classlib/rms/RecordStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using RecordStore = javax_microedition_rms_RecordStore;
using io_test::takePending;

namespace {

constexpr int32_t kSaveLength = 1237;

// Save number k: its number big-endian, then bytes that depend on k and their position, so a
// record mixed from two saves or cut short never passes for one.
std::vector<uint8_t> saveImage(int32_t k)
{
    std::vector<uint8_t> bytes(kSaveLength);
    for (int32_t i = 0; i < kSaveLength; ++i)
        bytes[i] = static_cast<uint8_t>(k * 131 + i * 7 + (i >> 8));
    bytes[0] = static_cast<uint8_t>(k >> 24);
    bytes[1] = static_cast<uint8_t>(k >> 16);
    bytes[2] = static_cast<uint8_t>(k >> 8);
    bytes[3] = static_cast<uint8_t>(k);
    return bytes;
}

int killCount()
{
    const char* text = std::getenv("QM_CRASH_KILLS");
    int count = text ? std::atoi(text) : 0;
    return count > 0 && count < 200 ? count : 200;
}

// Reads the 4-byte numbers the child wrote; the last one, or `none` when there is none.
int32_t lastNumber(int fd, int32_t none)
{
    int32_t last = none;
    int32_t number = 0;
    while (read(fd, &number, sizeof number) == static_cast<ssize_t>(sizeof number))
        last = number;
    return last;
}

bool waitReadable(int fd)
{
    char byte = 0;
    return read(fd, &byte, 1) == 1;
}

}

class RmsCrash : public RuntimeTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_save.path().empty());
        ProductPaths::setSaveFolder(m_save.path());
        RuntimeTest::SetUp();
        for (auto [index, value] : { std::pair { 271, u"rms_" }, std::pair { 272, u".rms" }, std::pair { 274, u"_" } }) {
            String* constant = tolv::newString(std::u16string_view(value));
            constant->collectable = 0;
            StaticClass::pool()->set(index, constant);
        }
    }

    void TearDown() override
    {
        RuntimeTest::TearDown();
        ProductPaths::setSaveFolder("");
    }

    // The game's save: open (creating), find the record through an enumeration, replace it or
    // add it, close. False when anything raised.
    static bool save(int32_t k)
    {
        RecordStore* store = RecordStore::openRecordStore(io_test::text(u"Progress"), true);
        if (!store)
            return false;
        javax_microedition_rms_RecordEnumeration* records = store->enumerateRecords(nullptr, nullptr, false);
        ByteArray* image = io_test::byteArray(saveImage(k));
        if (records && records->hasNextElement())
            store->setRecord(records->nextRecordId(), image, 0, kSaveLength);
        else
            store->addRecord(image, 0, kSaveLength);
        bool saved = !tolv::exceptionPending();
        store->closeRecordStore();
        return saved && !tolv::exceptionPending();
    }

    // The save number the store holds (0 for none), after checking the record is whole.
    int32_t heldSave()
    {
        RecordStore* store = RecordStore::openRecordStore(io_test::text(u"Progress"), true);
        EXPECT_EQ(takePending(), 0);
        if (!store)
            return -1;
        int32_t held = 0;
        EXPECT_LE(store->getNumRecords(), 1);
        if (store->getNumRecords() == 1) {
            // Record 1, unless the first add was cut off after its record file was written: that
            // file keeps its id, and the next add took the one after it.
            javax_microedition_rms_RecordEnumeration* records = store->enumerateRecords(nullptr, nullptr, false);
            int32_t id = records->nextRecordId();
            EXPECT_LE(id, 2);
            EXPECT_EQ(store->getNextRecordID(), id + 1);
            std::vector<uint8_t> record = io_test::bytesOf(store->getRecord(id));
            EXPECT_EQ(takePending(), 0);
            held = record.size() >= 4 ? static_cast<int32_t>(record[0] << 24 | record[1] << 16 | record[2] << 8 | record[3]) : -1;
            EXPECT_EQ(record, saveImage(held)) << "the record is whole";
        }
        store->closeRecordStore();
        EXPECT_EQ(takePending(), 0);
        for (const auto& entry : std::filesystem::directory_iterator(m_save.path())) {
            std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "stale temporary files are cleared at open";
            EXPECT_EQ(name.find(".bad"), std::string::npos) << "nothing was ever damaged";
        }
        return held;
    }

    bool hasTemporaryFile() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_save.path())) {
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                return true;
        }
        return false;
    }

    io_test::TempFolder m_save { "QmRmsCrash" };
};

// A child process saves numbered records in a loop and reports each finished save; it is
// killed at a random moment. The store must then hold the last reported save or the one after,
// whole. Every other round the kill waits for a first finished save, so the saves go on.
TEST_F(RmsCrash, KilledSaverLeavesTheOldOrTheNewRecordWhole)
{
    std::mt19937 random(1237);
    std::uniform_int_distribution<int> delayUs(0, 6000);
    int rounds = killCount();
    int32_t held = 0;
    int interrupted = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reports[0]);
            for (int32_t k = held + 1;; ++k) {
                if (!save(k))
                    _exit(2);
                if (write(reports[1], &k, sizeof k) != static_cast<ssize_t>(sizeof k))
                    _exit(3);
            }
        }
        close(reports[1]);
        int32_t reported = held;
        if (round % 2 == 1) {
            EXPECT_EQ(read(reports[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
            EXPECT_EQ(reported, held + 1);
        }
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver failed with " << WEXITSTATUS(status);
        interrupted += hasTemporaryFile();
        reported = lastNumber(reports[0], reported);
        close(reports[0]);

        int32_t now = heldSave();
        EXPECT_TRUE(now == reported || now == reported + 1) << "held " << now << ", last reported " << reported;
        ASSERT_GE(now, held);
        held = now;
    }
    EXPECT_GE(held, rounds / 2);
    // How many kills fell in the middle of writing a file (they depend on timing, so they are
    // reported, not checked).
    RecordProperty("saves", held);
    RecordProperty("killsDuringAWrite", interrupted);
}

TEST_F(RmsCrash, AnotherProcessCannotOpenAStoreThatIsOpen)
{
    int opened[2];
    int release[2];
    ASSERT_EQ(pipe(opened), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(opened[0]);
        close(release[1]);
        RecordStore* store = RecordStore::openRecordStore(io_test::text(u"Held"), true);
        if (!store)
            _exit(2);
        store->addRecord(io_test::byteArray({ 1, 2, 3 }), 0, 3);
        if (tolv::exceptionPending() || write(opened[1], "o", 1) != 1)
            _exit(3);
        waitReadable(release[0]);
        store->addRecord(io_test::byteArray({ 4 }), 0, 1);
        store->closeRecordStore();
        _exit(tolv::exceptionPending() ? 4 : 0);
    }
    close(opened[1]);
    close(release[0]);
    ASSERT_TRUE(waitReadable(opened[0]));

    for (bool create : { true, false }) {
        EXPECT_EQ(RecordStore::openRecordStore(io_test::text(u"Held"), create), nullptr);
        EXPECT_EQ(takePending(), tolv::exc::RecordStoreException);
    }
    RecordStore::deleteRecordStore(io_test::text(u"Held"));
    EXPECT_EQ(takePending(), tolv::exc::RecordStoreException);

    EXPECT_EQ(write(release[1], "r", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(opened[0]);
    close(release[1]);

    RecordStore* store = RecordStore::openRecordStore(io_test::text(u"Held"), false);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getNumRecords(), 2);
    EXPECT_EQ(io_test::bytesOf(store->getRecord(1)), io_test::bytes({ 1, 2, 3 }));
    store->closeRecordStore();
}
