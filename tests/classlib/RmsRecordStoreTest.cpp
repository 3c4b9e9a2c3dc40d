// RecordStore: records on disk in the exact formats, ids, exceptions, sharing, listeners,
// names, damaged files and write errors.

#include "ResourceTestSupport.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/rms/FailingStoreFileSystem.h"
#include "classlib/rms/PosixStoreFileSystem.h"
#include "classlib/rms/RecordEnumeration.h"
#include "classlib/rms/RecordIndex.h"
#include "classlib/rms/RecordStore.h"
#include "runtime/Class.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/StringConstants.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

using RecordStore = javax_microedition_rms_RecordStore;
using io_test::byteArray;
using io_test::bytesOf;
using io_test::readFile;
using io_test::text;
using io_test::writeFile;

namespace {

struct Raised {
    int32_t classId = 0;
    std::string message;
};

Raised takeRaised()
{
    java_lang_Throwable* pending = tolv::exceptionPending();
    tolv::clearPendingException();
    if (!pending)
        return {};
    return { pending->classId, pending->getMessage() ? pending->getMessage()->toUtf8() : std::string("(null)") };
}

std::vector<uint8_t> pattern(size_t size, int seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed * 31 + i * 7 + (i >> 8));
    return bytes;
}

// Installs a file-system double for a scope.
struct InstalledFileSystem {
    explicit InstalledFileSystem(rms::StoreFileSystem& fs) { rms::StoreFileSystem::install(&fs); }
    ~InstalledFileSystem() { rms::StoreFileSystem::install(nullptr); }
};

// What a store holds: its last id and its records in id-list order.
struct StoreView {
    int32_t lastRecordId = 0;
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> records;
    bool operator==(const StoreView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StoreView& view)
{
    out << "last " << view.lastRecordId << " records";
    for (const auto& [id, bytes] : view.records)
        out << " " << id << "(" << bytes.size() << " bytes)";
    return out;
}


}

class RmsStore : public RuntimeTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_root.path().empty());
        m_save = m_root.path() + "/Saves";
        ProductPaths::setSaveFolder(m_save);
        RuntimeTest::SetUp();
        setConstant(tolv::sc::kStoreFullMessage, u"record store full");
        setConstant(tolv::sc::kStorePathSeparator, u"/");
        setConstant(tolv::sc::kStoreFilePrefix, u"rms_");
        setConstant(tolv::sc::kStoreFileExtension, u".rms");
        setConstant(tolv::sc::kStoreWriteFailedMessage, u"record store write failed");
        setConstant(tolv::sc::kStoreRecordSeparator, u"_");
    }

    void TearDown() override
    {
        RuntimeTest::TearDown();
        ProductPaths::setSaveFolder("");
    }

    static void setConstant(int32_t index, std::u16string_view value)
    {
        String* text = tolv::newString(value);
        text->collectable = 0;
        StaticClass::pool()->set(index, text);
    }

    RecordStore* open(std::u16string_view name, bool create = true)
    {
        RecordStore* store = RecordStore::openRecordStore(text(name), create);
        Raised raised = takeRaised();
        EXPECT_EQ(raised.classId, 0) << raised.message;
        return store;
    }

    // The game's load of its career when record 1 cannot be read: the read raises, and the store
    // is closed again.
    void loadUnreadCareer()
    {
        RecordStore* store = open(u"Career");
        EXPECT_EQ(store->getRecord(1), nullptr);
        EXPECT_EQ(takeRaised().classId, tolv::exc::RecordStoreException);
        store->closeRecordStore();
    }

    int32_t add(RecordStore* store, const std::vector<uint8_t>& bytes)
    {
        int32_t id = store->addRecord(byteArray(bytes), 0, static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(takeRaised().classId, 0);
        return id;
    }

    std::string file(const std::string& name) const { return m_save + "/" + name; }

    // The store as its methods show it.
    static StoreView viewOf(RecordStore* store)
    {
        StoreView view;
        view.lastRecordId = store->getNextRecordID() - 1;
        javax_microedition_rms_RecordEnumeration* records = store->enumerateRecords(nullptr, nullptr, false);
        while (records->hasNextElement()) {
            int32_t id = records->nextRecordId();
            view.records.emplace_back(id, bytesOf(store->getRecord(id)));
        }
        return view;
    }

    // The store as its files hold it.
    StoreView viewOnDisk(const std::string& name) const
    {
        StoreView view;
        rms::RecordIndex index;
        std::string why;
        EXPECT_NE(rms::RecordIndex::decode(readFile(file("rms_" + name + ".rms")), index, why), rms::RecordIndex::Parse::Damaged);
        view.lastRecordId = index.lastRecordId;
        for (int32_t id : index.ids)
            view.records.emplace_back(id, readFile(file("rms_" + name + ".rms_" + std::to_string(id) + ".rms")));
        return view;
    }

    static int linesHolding(const tolv::LogCapture& log, const std::string& needle)
    {
        int count = 0;
        std::string text = log.text();
        for (size_t at = 0; (at = text.find(needle, at)) != std::string::npos; at = text.find('\n', at))
            ++count;
        return count;
    }

    std::vector<std::string> saveFolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_save))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    io_test::TempFolder m_root { "QmRmsStore" };
    std::string m_save;
};

TEST_F(RmsStore, RecordsOfZeroOneAndSeventyThousandBytesRoundTrip)
{
    RecordStore* store = open(u"Trip");
    for (size_t size : { size_t(0), size_t(1), size_t(70000) }) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes = pattern(size, 1);
        int32_t id = add(store, bytes);
        std::string recordFile = file("rms_trip.rms_" + std::to_string(id) + ".rms");
        EXPECT_EQ(readFile(recordFile), bytes);
        EXPECT_EQ(bytesOf(store->getRecord(id)), bytes);
        EXPECT_EQ(store->getRecordSize(id), static_cast<int32_t>(size));

        ByteArray* buffer = ByteArray::create(static_cast<int32_t>(size) + 3);
        EXPECT_EQ(store->getRecord(id, buffer, 3), static_cast<int32_t>(size));
        std::vector<uint8_t> copied = bytesOf(buffer);
        EXPECT_EQ(std::vector<uint8_t>(copied.begin(), copied.begin() + 3), std::vector<uint8_t>(3, 0));
        EXPECT_EQ(std::vector<uint8_t>(copied.begin() + 3, copied.end()), bytes);

        std::vector<uint8_t> changed = pattern(size == 0 ? 70000 : size - 1, 2);
        store->setRecord(id, byteArray(changed), 0, static_cast<int32_t>(changed.size()));
        EXPECT_EQ(takeRaised().classId, 0);
        EXPECT_EQ(readFile(recordFile), changed);
        EXPECT_EQ(bytesOf(store->getRecord(id)), changed);

        store->deleteRecord(id);
        EXPECT_EQ(takeRaised().classId, 0);
        EXPECT_EQ(store->getRecord(id), nullptr);
        Raised raised = takeRaised();
        EXPECT_EQ(raised.classId, tolv::exc::InvalidRecordIDException);
        EXPECT_EQ(raised.message, std::to_string(id));
        // A deleted record's file stays behind, empty.
        EXPECT_TRUE(std::filesystem::exists(recordFile));
        EXPECT_EQ(std::filesystem::file_size(recordFile), 0u);
    }
    store->closeRecordStore();
    EXPECT_EQ(takeRaised().classId, 0);
}

TEST_F(RmsStore, RecordsSurviveReopeningWithTheirIdsInAddOrder)
{
    RecordStore* store = open(u"Keep");
    add(store, pattern(10, 1));
    add(store, pattern(20, 2));
    add(store, pattern(30, 3));
    store->deleteRecord(2);
    StoreView before = viewOf(store);
    store->closeRecordStore();
    RecordStore* again = open(u"Keep", false);
    EXPECT_EQ(viewOf(again), before);
    EXPECT_EQ(viewOnDisk("keep"), before);
    EXPECT_EQ(again->getNumRecords(), 2);
    EXPECT_EQ(again->getNextRecordID(), 4);
    EXPECT_EQ(again->getSize(), 40);
    EXPECT_EQ(again->getVersion(), 1);
    again->closeRecordStore();
}

TEST_F(RmsStore, IndexFileHoldsTheLastIdTheCountAndTheIds)
{
    RecordStore* store = open(u"Index");
    EXPECT_FALSE(std::filesystem::exists(file("rms_index.rms"))) << "opening writes nothing";
    store->closeRecordStore();
    EXPECT_EQ(readFile(file("rms_index.rms")), std::vector<uint8_t>(8, 0));

    store = open(u"Index", false);
    EXPECT_EQ(add(store, {}), 1);
    EXPECT_EQ(add(store, { 1 }), 2);
    store->deleteRecord(2);
    EXPECT_EQ(add(store, { 2 }), 3);
    EXPECT_EQ(readFile(file("rms_index.rms")), io_test::bytes({ 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3 }));
    store->closeRecordStore();
    EXPECT_EQ(saveFolderEntries(), (std::vector<std::string> { "rms_index.rms", "rms_index.rms.lock", "rms_index.rms_1.rms",
                                                               "rms_index.rms_2.rms", "rms_index.rms_3.rms" }));
}

TEST_F(RmsStore, AbsentIdsRaiseInvalidRecordIdWithTheIdAsMessage)
{
    RecordStore* store = open(u"Ids");
    add(store, { 1, 2 });
    ByteArray* buffer = ByteArray::create(4);
    const std::function<void()> calls[] = {
        [&] { store->getRecord(5); },
        [&] { store->getRecord(5, buffer, 0); },
        [&] { store->getRecordSize(5); },
        [&] { store->setRecord(5, buffer, 0, 1); },
    };
    for (const auto& call : calls) {
        call();
        Raised raised = takeRaised();
        EXPECT_EQ(raised.classId, tolv::exc::InvalidRecordIDException);
        EXPECT_EQ(raised.message, "5");
    }
    store->deleteRecord(99);
    EXPECT_EQ(takeRaised().classId, 0);
    EXPECT_EQ(store->getNumRecords(), 1);
    store->closeRecordStore();
}

TEST_F(RmsStore, NullDataMakesAnEmptyRecord)
{
    RecordStore* store = open(u"Null");
    int32_t id = store->addRecord(nullptr, 0, 0);
    ASSERT_EQ(takeRaised().classId, 0);
    ByteArray* record = store->getRecord(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->count(), 0);
    store->closeRecordStore();
}

TEST_F(RmsStore, RangesOutsideTheArrayRaiseAndStoreNothing)
{
    RecordStore* store = open(u"Range");
    int32_t id = add(store, { 1, 2, 3 });
    ByteArray* data = byteArray({ 9, 9, 9, 9 });
    struct Range {
        int32_t offset, count;
    };
    for (Range r : { Range { -1, 2 }, Range { 0, 5 }, Range { 3, 2 }, Range { 2, -1 }, Range { 0x7FFFFFFF, 2 } }) {
        store->addRecord(data, r.offset, r.count);
        EXPECT_EQ(takeRaised().classId, tolv::exc::ArrayIndexOutOfBoundsException) << r.offset << "," << r.count;
        store->setRecord(id, data, r.offset, r.count);
        EXPECT_EQ(takeRaised().classId, tolv::exc::ArrayIndexOutOfBoundsException) << r.offset << "," << r.count;
    }
    EXPECT_EQ(store->getNumRecords(), 1);
    EXPECT_EQ(store->getNextRecordID(), 2);
    EXPECT_EQ(bytesOf(store->getRecord(id)), io_test::bytes({ 1, 2, 3 }));
    EXPECT_FALSE(std::filesystem::exists(file("rms_range.rms_2.rms")));

    // A record that does not fit the buffer copies nothing.
    for (int32_t offset : { 2, -1 }) {
        ByteArray* buffer = byteArray({ 5, 5, 5, 5 });
        EXPECT_EQ(store->getRecord(id, buffer, offset), 0);
        EXPECT_EQ(takeRaised().classId, tolv::exc::ArrayIndexOutOfBoundsException);
        EXPECT_EQ(bytesOf(buffer), io_test::bytes({ 5, 5, 5, 5 }));
    }
    store->closeRecordStore();
}

TEST_F(RmsStore, ARecordTooLargeForTheBufferIsRefusedBeforeItIsRead)
{
    // Counts the reads of whole files.
    struct CountingFileSystem : rms::PosixStoreFileSystem {
        int readFile(const std::string& path, std::vector<uint8_t>& bytes) override
        {
            ++reads;
            return rms::PosixStoreFileSystem::readFile(path, bytes);
        }
        int reads = 0;
    };
    RecordStore* store = open(u"Big");
    const std::vector<uint8_t> record = pattern(65536, 3);
    int32_t id = add(store, record);
    CountingFileSystem fs;
    InstalledFileSystem installed(fs);

    ByteArray* small = byteArray(std::vector<uint8_t>(16, 5));
    EXPECT_EQ(store->getRecord(id, small, 0), 0);
    EXPECT_EQ(takeRaised().classId, tolv::exc::ArrayIndexOutOfBoundsException);
    EXPECT_EQ(fs.reads, 0) << "refused by its size: the 64 KiB are never read";
    EXPECT_EQ(bytesOf(small), std::vector<uint8_t>(16, 5));

    ByteArray* room = ByteArray::create(65536 + 2);
    EXPECT_EQ(store->getRecord(id, room, 2), 65536);
    EXPECT_EQ(takeRaised().classId, 0);
    EXPECT_EQ(fs.reads, 1);
    std::vector<uint8_t> copied = bytesOf(room);
    EXPECT_EQ(std::vector<uint8_t>(copied.begin() + 2, copied.end()), record);
    store->closeRecordStore();
}

TEST_F(RmsStore, MissingStoreRaisesNotFoundWithItsPath)
{
    EXPECT_EQ(RecordStore::openRecordStore(text(u"Nothing"), false), nullptr);
    Raised raised = takeRaised();
    EXPECT_EQ(raised.classId, tolv::exc::RecordStoreNotFoundException);
    EXPECT_EQ(raised.message, file("rms_Nothing.rms")) << "the path as the device spelled it, case kept";
    EXPECT_FALSE(std::filesystem::exists(m_save)) << "a failed open makes nothing";

    RecordStore::deleteRecordStore(text(u"Nothing"));
    EXPECT_EQ(takeRaised().classId, tolv::exc::RecordStoreNotFoundException);
}

TEST_F(RmsStore, OpeningAgainSharesTheStoreUntilTheLastClose)
{
    RecordStore* first = open(u"Shared");
    RecordStore* second = open(u"Shared", false);
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->getName()->toUtf8(), file("rms_Shared.rms"));
    add(second, { 1 });
    EXPECT_EQ(first->getNumRecords(), 1);
    first->closeRecordStore();
    EXPECT_EQ(takeRaised().classId, 0);
    add(second, { 2 });
    second->closeRecordStore();
    EXPECT_EQ(takeRaised().classId, 0);

    EXPECT_FALSE(first->isOpen());
    RecordStore* reopened = open(u"Shared", false);
    EXPECT_EQ(reopened, first) << "one object per store, closed or not";
    EXPECT_EQ(reopened->getNumRecords(), 2);
    reopened->closeRecordStore();
}

TEST_F(RmsStore, EitherCloseWritesANewStoresIndexAndEndsTheOpen)
{
    struct Case {
        const char16_t* name;
        const char* indexFile;
        void (RecordStore::*close)();
    } cases[] = {
        { u"ShutA", "rms_shuta.rms", &RecordStore::closeRecordStore },
        { u"ShutB", "rms_shutb.rms", &RecordStore::close },
    };
    for (const Case& c : cases) {
        RecordStore* store = open(c.name);
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(std::filesystem::exists(file(c.indexFile))) << c.indexFile << ": an open writes nothing";
        (store->*c.close)();
        EXPECT_EQ(takeRaised().classId, 0) << c.indexFile;
        EXPECT_EQ(readFile(file(c.indexFile)), io_test::bytes({ 0, 0, 0, 0, 0, 0, 0, 0 })) << c.indexFile;
        EXPECT_FALSE(store->isOpen()) << c.indexFile;
    }
}

TEST_F(RmsStore, ClosedStoreStaysUsableAndKeepsItsFiles)
{
    RecordStore* store = open(u"Again");
    EXPECT_EQ(add(store, { 1, 2 }), 1);
    store->closeRecordStore();
    ASSERT_EQ(takeRaised().classId, 0);

    // Used after close: no RecordStoreNotOpenException, and every change reaches the disk.
    EXPECT_EQ(add(store, { 3 }), 2);
    EXPECT_EQ(add(store, { 4, 5, 6 }), 3);
    store->deleteRecord(1);
    store->setRecord(2, byteArray({ 7, 8 }), 0, 2);
    EXPECT_EQ(takeRaised().classId, 0);
    EXPECT_EQ(store->getNumRecords(), 2);
    EXPECT_EQ(store->getNextRecordID(), 4);
    EXPECT_EQ(store->getSize(), 5);
    EXPECT_EQ(bytesOf(store->getRecord(2)), io_test::bytes({ 7, 8 }));
    EXPECT_EQ(store->getRecordSize(3), 3);
    EXPECT_EQ(store->getName()->toUtf8(), file("rms_Again.rms"));
    EXPECT_EQ(store->getVersion(), 1);
    EXPECT_EQ(takeRaised().classId, 0);
    EXPECT_EQ(readFile(file("rms_again.rms")), io_test::bytes({ 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3 }));
    EXPECT_EQ(readFile(file("rms_again.rms_1.rms")).size(), 0u) << "a deleted record's file stays, empty";

    // Closing again is allowed and writes the same index.
    store->closeRecordStore();
    EXPECT_EQ(takeRaised().classId, 0);
    EXPECT_EQ(readFile(file("rms_again.rms")), io_test::bytes({ 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3 }));
    // Between calls a closed store holds no lock: another process could open it.
    EXPECT_FALSE(store->isOpen());
    int lock = ::open(file("rms_again.rms.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::close(lock);
    RecordStore* reopened = open(u"Again", false);
    EXPECT_EQ(viewOf(reopened), viewOnDisk("again"));
    reopened->closeRecordStore();
}

TEST_F(RmsStore, DeletedStoreReopensEmptyWithIdsFromOne)
{
    RecordStore* store = open(u"Gone");
    add(store, pattern(50, 1));
    add(store, pattern(60, 2));
    store->closeRecordStore();
    RecordStore::deleteRecordStore(text(u"Gone"));
    ASSERT_EQ(takeRaised().classId, 0);
    // No file is removed: the index and the record files stay behind with length 0.
    for (const char* name : { "rms_gone.rms", "rms_gone.rms_1.rms", "rms_gone.rms_2.rms" }) {
        ASSERT_TRUE(std::filesystem::exists(file(name))) << name;
        EXPECT_EQ(std::filesystem::file_size(file(name)), 0u) << name;
    }

    RecordStore* again = open(u"Gone", false);
    EXPECT_EQ(again->getNumRecords(), 0);
    EXPECT_EQ(add(again, { 7 }), 1);
    EXPECT_EQ(bytesOf(again->getRecord(1)), io_test::bytes({ 7 }));
    again->closeRecordStore();
    EXPECT_EQ(readFile(file("rms_gone.rms_1.rms")), io_test::bytes({ 7 }));
}

// Empty record files, as deleted records and deleted stores leave them, hold nothing: they are
// no lost records beside an index that lists none, and new ids may take their names.
TEST_F(RmsStore, EmptyRecordFilesHoldNothing)
{
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> index;
        std::vector<int32_t> emptyFiles;
        std::vector<int32_t> filesWithData;
        int32_t expectedId;
    };
    const Case cases[] = {
        { "deleted", std::vector<uint8_t> {}, { 1, 2 }, {}, 1 },
        { "header", io_test::bytes({ 0, 0, 0, 0, 0, 0, 0, 0 }), { 1, 2 }, {}, 1 },
        { "listed", io_test::bytes({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 }), { 4 }, { 1 }, 2 },
        { "noindex", std::nullopt, { 3 }, {}, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = std::string("rms_") + c.name + ".rms";
        if (c.index)
            writeFile(file(stem), *c.index);
        for (int32_t id : c.emptyFiles)
            writeFile(file(stem + "_" + std::to_string(id) + ".rms"), {});
        for (int32_t id : c.filesWithData)
            writeFile(file(stem + "_" + std::to_string(id) + ".rms"), pattern(10, id));
        std::u16string name(c.name, c.name + std::strlen(c.name));
        RecordStore* store = open(name, !c.index);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getNumRecords(), static_cast<int32_t>(c.filesWithData.size()));
        EXPECT_EQ(store->getNextRecordID(), c.expectedId);
        EXPECT_EQ(add(store, { 9 }), c.expectedId);
        store->closeRecordStore();
        EXPECT_EQ(readFile(file(stem + "_" + std::to_string(c.expectedId) + ".rms")), io_test::bytes({ 9 }));
        EXPECT_FALSE(std::filesystem::exists(file(stem + ".bad"))) << "nothing is set aside";
    }
}

TEST_F(RmsStore, DeletingAStoreInUseEmptiesItForItsUsers)
{
    RecordStore* store = open(u"Busy");
    add(store, { 1 });
    add(store, { 2 });
    RecordStore::deleteRecordStore(text(u"Busy"));
    ASSERT_EQ(takeRaised().classId, 0);
    EXPECT_EQ(store->getNumRecords(), 0);
    EXPECT_EQ(add(store, { 3 }), 1);
    store->closeRecordStore();
    EXPECT_EQ(takeRaised().classId, 0);
}

TEST_F(RmsStore, ListsNoStoresAndOffersAllTheSpaceThereIs)
{
    open(u"Listed")->closeRecordStore();
    ObjectArray* names = RecordStore::listRecordStores();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count(), 0);
    EXPECT_EQ(RecordStore::getSizeAvailable(), 0x7FFFFFFF);
}

TEST_F(RmsStore, NamesStayInsideTheSaveFolderAndApart)
{
    const std::u16string names[] = {
        u"a/b", u"../escape", u"..", u".", u"/abs", u"a\\b", std::u16string(u"a\0b", 3), u"\u012F\u012Fetc",
        u"\u015Cx", u"\u0100", u"\u65E5\u672C", u"", u"save", u"x?y", u"a%003Fb",
    };
    std::vector<RecordStore*> stores;
    for (size_t i = 0; i < std::size(names); ++i) {
        RecordStore* store = open(names[i]);
        ASSERT_NE(store, nullptr) << i;
        EXPECT_EQ(add(store, pattern(5, static_cast<int>(i))), 1) << "every name is a store of its own: " << i;
        store->closeRecordStore();
    }
    // Only the save folder was made in the parent, and it holds plain files only.
    std::vector<std::string> top;
    for (const auto& entry : std::filesystem::directory_iterator(m_root.path()))
        top.push_back(entry.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string> { "Saves" });
    size_t indexFiles = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_save)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        EXPECT_EQ(entry.path().parent_path().string(), m_save);
        std::string name = entry.path().filename().string();
        indexFiles += name.size() > 4 && name.compare(name.size() - 4, 4, ".rms") == 0 && name.find(".rms_") == std::string::npos;
    }
    EXPECT_EQ(indexFiles, std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        RecordStore* store = open(names[i], false);
        EXPECT_EQ(bytesOf(store->getRecord(1)), pattern(5, static_cast<int>(i))) << i;
        store->closeRecordStore();
    }
}

TEST_F(RmsStore, NamesThatFoldAlikeAreOneStore)
{
    // Case and the seven path characters fold: each group is one store and one set of files.
    const std::vector<std::vector<std::u16string>> groups = {
        { u"Save", u"save", u"SAVE" },
        { u"a?b", u"a_b", u"a:b", u"A|B", u"a/b" },
    };
    for (const auto& group : groups) {
        RecordStore* first = open(group[0]);
        EXPECT_EQ(add(first, { 9 }), 1);
        first->closeRecordStore();
        for (size_t i = 1; i < group.size(); ++i) {
            RecordStore* same = open(group[i], false);
            ASSERT_NE(same, nullptr) << i;
            EXPECT_EQ(same, first) << "one object per store";
            EXPECT_EQ(bytesOf(same->getRecord(1)), io_test::bytes({ 9 })) << i;
            same->closeRecordStore();
        }
    }
    EXPECT_EQ(saveFolderEntries(), (std::vector<std::string> { "rms_a_b.rms", "rms_a_b.rms.lock", "rms_a_b.rms_1.rms", "rms_save.rms",
                                                               "rms_save.rms.lock", "rms_save.rms_1.rms" }));
}

TEST_F(RmsStore, AStoreKeptUnderItsEarlierNamesMovesToItsFoldedNames)
{
    // A store written before names were folded: "Old?" kept its case and its '?' escaped, and
    // record 1 of it was deleted (its file stays, empty).
    writeFile(file("rms_Old%003F.rms"), io_test::bytes({ 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3 }));
    writeFile(file("rms_Old%003F.rms_1.rms"), {});
    writeFile(file("rms_Old%003F.rms_2.rms"), io_test::bytes({ 7, 7 }));
    writeFile(file("rms_Old%003F.rms_3.rms"), io_test::bytes({ 8 }));
    RecordStore* store = open(u"Old?", false);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(bytesOf(store->getRecord(2)), io_test::bytes({ 7, 7 }));
    EXPECT_EQ(bytesOf(store->getRecord(3)), io_test::bytes({ 8 }));
    EXPECT_EQ(add(store, { 4 }), 4);
    store->closeRecordStore();
    EXPECT_EQ(saveFolderEntries(),
              (std::vector<std::string> { "rms_Old%003F.rms.lock", "rms_Old%003F.rms_1.rms", "rms_old_.rms", "rms_old_.rms.lock",
                                          "rms_old_.rms_2.rms", "rms_old_.rms_3.rms", "rms_old_.rms_4.rms" }))
        << "the listed records moved with the index; the unlisted empty file stayed";
    EXPECT_EQ(readFile(file("rms_old_.rms")), io_test::bytes({ 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4 }));

    // A move cut short (one record moved, the index not yet): the next open finishes it.
    writeFile(file("rms_Cut.rms"), io_test::bytes({ 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2 }));
    writeFile(file("rms_cut.rms_1.rms"), io_test::bytes({ 1 }));
    writeFile(file("rms_Cut.rms_2.rms"), io_test::bytes({ 2 }));
    RecordStore* cut = open(u"Cut", false);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(bytesOf(cut->getRecord(1)), io_test::bytes({ 1 }));
    EXPECT_EQ(bytesOf(cut->getRecord(2)), io_test::bytes({ 2 }));
    cut->closeRecordStore();
    EXPECT_FALSE(std::filesystem::exists(file("rms_Cut.rms")));

    // Where the folded files exist, they are the store and the earlier ones are left alone.
    writeFile(file("rms_Both.rms"), io_test::bytes({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 }));
    writeFile(file("rms_Both.rms_1.rms"), io_test::bytes({ 5 }));
    writeFile(file("rms_both.rms"), std::vector<uint8_t>(8, 0));
    RecordStore* both = open(u"Both", false);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->getNumRecords(), 0);
    both->closeRecordStore();
    EXPECT_EQ(readFile(file("rms_Both.rms_1.rms")), io_test::bytes({ 5 }));
}

TEST_F(RmsStore, AnotherSuitesStoreUnderItsEarlierNamesIsUsedWhereItIs)
{
    std::string earlier = m_save + "/suites/Acme/Game%00202";
    writeFile(earlier + "/rms_Scores.rms", io_test::bytes({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 }));
    writeFile(earlier + "/rms_Scores.rms_1.rms", io_test::bytes({ 42 }));
    RecordStore* store = RecordStore::openRecordStore(text(u"Scores"), text(u"Acme"), text(u"Game 2"));
    ASSERT_EQ(takeRaised().classId, 0);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(bytesOf(store->getRecord(1)), io_test::bytes({ 42 }));
    EXPECT_EQ(add(store, { 43 }), 2);
    store->closeRecordStore();
    EXPECT_EQ(takeRaised().classId, 0);
    EXPECT_EQ(readFile(earlier + "/rms_Scores.rms"), io_test::bytes({ 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2 }));
    EXPECT_EQ(readFile(earlier + "/rms_Scores.rms_2.rms"), io_test::bytes({ 43 }));
    EXPECT_FALSE(std::filesystem::exists(m_save + "/suites/acme")) << "no folder of another suite is made";
}

TEST_F(RmsStore, NameTooLongForAFileIsRefused)
{
    EXPECT_EQ(RecordStore::openRecordStore(text(std::u16string(300, u'n')), true), nullptr);
    EXPECT_EQ(takeRaised().classId, tolv::exc::RecordStoreException);
    EXPECT_FALSE(std::filesystem::exists(m_save));
}

TEST_F(RmsStore, OtherSuitesStoresAreNeverMadeAndStayInside)
{
    EXPECT_EQ(RecordStore::openRecordStore(text(u"Scores"), text(u".."), text(u"..")), nullptr);
    Raised missing = takeRaised();
    EXPECT_EQ(missing.classId, tolv::exc::RecordStoreNotFoundException);
    EXPECT_EQ(missing.message, m_save + "/suites/../../rms_Scores.rms") << "the device's path; the files' names are escaped";
    EXPECT_FALSE(std::filesystem::exists(m_save)) << "never created";

    std::string folder = m_save + "/suites/acme/game%00202";
    writeFile(folder + "/rms_scores.rms", io_test::bytes({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 }));
    writeFile(folder + "/rms_scores.rms_1.rms", io_test::bytes({ 42 }));
    RecordStore* store = RecordStore::openRecordStore(text(u"Scores"), text(u"Acme"), text(u"Game 2"));
    ASSERT_EQ(takeRaised().classId, 0);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getName()->toUtf8(), m_save + "/suites/Acme/Game 2/rms_Scores.rms");
    EXPECT_EQ(bytesOf(store->getRecord(1)), io_test::bytes({ 42 }));
    // An existing store of another suite takes every change like the suite's own.
    EXPECT_EQ(add(store, { 1, 2 }), 2);
    store->setRecord(1, byteArray({ 7 }), 0, 1);
    EXPECT_EQ(takeRaised().classId, 0);
    store->deleteRecord(2);
    EXPECT_EQ(takeRaised().classId, 0);
    store->closeRecordStore();
    EXPECT_EQ(takeRaised().classId, 0);
    EXPECT_EQ(readFile(folder + "/rms_scores.rms"), io_test::bytes({ 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1 }));
    EXPECT_EQ(readFile(folder + "/rms_scores.rms_1.rms"), io_test::bytes({ 7 }));
    EXPECT_EQ(readFile(folder + "/rms_scores.rms_2.rms").size(), 0u) << "a deleted record's file stays, empty";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_save))
        names.push_back(entry.path().lexically_relative(m_save).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "suites", "suites/acme", "suites/acme/game%00202",
                                                 "suites/acme/game%00202/rms_scores.rms", "suites/acme/game%00202/rms_scores.rms.lock",
                                                 "suites/acme/game%00202/rms_scores.rms_1.rms",
                                                 "suites/acme/game%00202/rms_scores.rms_2.rms" }));

    // A store of the suite that does not exist is not made, even where its folder is.
    EXPECT_EQ(RecordStore::openRecordStore(text(u"Other"), text(u"Acme"), text(u"Game 2")), nullptr);
    EXPECT_EQ(takeRaised().message, m_save + "/suites/Acme/Game 2/rms_Other.rms");
    EXPECT_FALSE(std::filesystem::exists(folder + "/rms_other.rms"));

    // An empty vendor or suite name means the suite's own store.
    RecordStore* own = RecordStore::openRecordStore(text(u"Scores"), text(u""), text(u"Game"));
    EXPECT_EQ(own, nullptr);
    EXPECT_EQ(takeRaised().message, file("rms_Scores.rms"));
}

TEST_F(RmsStore, NamesAreTheDevicesPathsWithTheSevenCharactersReplaced)
{
    struct Case {
        std::u16string name;
        std::string path;
        const char* hostFile;
    };
    const Case cases[] = {
        { u"Save", "rms_Save.rms", "rms_save.rms" },
        { u"a/b:c*d?e<f>g|h", "rms_a_b_c_d_e_f_g_h.rms", "rms_a_b_c_d_e_f_g_h.rms" },
        { u"\u00C4x.Y\\", "rms_\u00C4x.Y\\.rms", "rms_%00C4x%002Ey%005C.rms" },
        { u"..", "rms_...rms", "rms_%002E%002E.rms" },
    };
    for (const Case& c : cases) {
        RecordStore* store = open(c.name);
        ASSERT_NE(store, nullptr) << c.path;
        EXPECT_EQ(store->getName()->toUtf8(), file(c.path));
        add(store, { 1 });
        store->closeRecordStore();
        EXPECT_TRUE(std::filesystem::exists(file(c.hostFile))) << c.hostFile;
    }
}

TEST_F(RmsStore, DamagedIndexIsSetAsideAndReported)
{
    const std::optional<std::vector<uint8_t>> damaged[] = {
        io_test::bytes({ 0, 0, 0 }),
        io_test::bytes({ 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1 }),
        // A count of 2^31 - 1 ids in a file of 8 bytes: refused from the length, nothing made
        // for the ids.
        io_test::bytes({ 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF }),
    };
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes ? std::to_string(bytes->size()) + "-byte index" : std::string("no index"));
        if (bytes)
            writeFile(file("rms_hurt.rms"), *bytes);
        writeFile(file("rms_hurt.rms_1.rms"), { 1, 2, 3 });
        tolv::LogCapture log;
        RecordStore* opened = RecordStore::openRecordStore(text(u"Hurt"), true);
        Raised raised = takeRaised();
        EXPECT_EQ(opened, nullptr);
        if (opened)
            opened->closeRecordStore();
        EXPECT_EQ(raised.classId, tolv::exc::RecordStoreException);
        EXPECT_EQ(raised.message, file("rms_Hurt.rms"));
        EXPECT_TRUE(log.contains("set aside")) << log.text();
        EXPECT_EQ(std::filesystem::exists(file("rms_hurt.rms.bad")), bytes.has_value());
        if (bytes) {
            EXPECT_EQ(readFile(file("rms_hurt.rms.bad")), *bytes);
        }
        EXPECT_FALSE(std::filesystem::exists(file("rms_hurt.rms")));

        // Reported once: the next open starts the store afresh, never reading a short list.
        RecordStore* store = open(u"Hurt");
        EXPECT_EQ(store->getNumRecords(), 0);
        // Its ids start again at 1, and the record the damaged index named is kept beside it,
        // not written over.
        EXPECT_EQ(add(store, { 9 }), 1);
        EXPECT_EQ(readFile(file("rms_hurt.rms_1.rms")), io_test::bytes({ 9 }));
        EXPECT_EQ(readFile(file("rms_hurt.rms_1.rms.bad")), io_test::bytes({ 1, 2, 3 }));
        store->closeRecordStore();
        for (const char* name : { "rms_hurt.rms.bad", "rms_hurt.rms", "rms_hurt.rms_1.rms.bad", "rms_hurt.rms_1.rms" })
            std::filesystem::remove(file(name));
    }
}

// An add writes its record file before the index: an add cut short leaves a record file that no
// index lists, with no index at all at a store's first add, the header alone after its records
// were deleted, or an empty index after the store was deleted. The store opens as the empty
// store it is, and the next add writes past the file, not over it.
TEST_F(RmsStore, ARecordFileNoIndexListsIsAnAddCutShort)
{
    const std::optional<std::vector<uint8_t>> indexes[] = {
        std::nullopt,
        io_test::bytes({ 0, 0, 0, 1, 0, 0, 0, 0 }),
        std::vector<uint8_t> {},
    };
    std::filesystem::create_directories(m_save);
    for (const auto& bytes : indexes) {
        SCOPED_TRACE(bytes ? std::to_string(bytes->size()) + "-byte index" : std::string("no index"));
        for (const std::string& name : saveFolderEntries())
            std::filesystem::remove(file(name));
        if (bytes)
            writeFile(file("rms_cut.rms"), *bytes);
        writeFile(file("rms_cut.rms_1.rms"), { 1, 2, 3 });
        RecordStore* store = RecordStore::openRecordStore(text(u"Cut"), true);
        EXPECT_EQ(takeRaised().classId, 0);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getNumRecords(), 0);
        EXPECT_EQ(add(store, { 9 }), 2);
        store->closeRecordStore();
        EXPECT_EQ(readFile(file("rms_cut.rms_1.rms")), io_test::bytes({ 1, 2, 3 }));
        EXPECT_EQ(readFile(file("rms_cut.rms_2.rms")), io_test::bytes({ 9 }));
        for (const std::string& name : saveFolderEntries())
            EXPECT_EQ(name.find(".bad"), std::string::npos) << name;
    }
}

// An index that lost its list (none at all, emptied, the header alone, a negative count) beside
// record files that hold data opens as the empty store it reads as, and says so: one line names
// every record file with data that no index lists, with its id, so the career it holds can be
// found. Files the index lists and empty files are not named.
TEST_F(RmsStore, RecordFilesNoIndexListsAreNamedInOneLogLine)
{
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> index;
        int32_t records;
        std::vector<int32_t> unlisted;
    };
    const Case cases[] = {
        { "no index", std::nullopt, 0, { 1, 4 } },
        { "empty index", std::vector<uint8_t> {}, 0, { 1, 4 } },
        { "header alone", io_test::bytes({ 0, 0, 0, 1, 0, 0, 0, 0 }), 0, { 1, 4 } },
        { "negative count", io_test::bytes({ 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF }), 0, { 1, 4 } },
        { "lists record 1", io_test::bytes({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 }), 1, { 4 } },
    };
    std::filesystem::create_directories(m_save);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : saveFolderEntries())
            std::filesystem::remove(file(name));
        if (c.index)
            writeFile(file("rms_lost.rms"), *c.index);
        writeFile(file("rms_lost.rms_1.rms"), pattern(1237, 1));
        writeFile(file("rms_lost.rms_2.rms"), {});
        writeFile(file("rms_lost.rms_4.rms"), { 4 });
        tolv::LogCapture log;
        RecordStore* store = open(u"Lost");
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getNumRecords(), c.records);
        store->closeRecordStore();
        EXPECT_EQ(linesHolding(log, "no index lists"), 1) << log.text();
        for (int32_t id : { 1, 2, 4 }) {
            std::string named = "rms_lost.rms_" + std::to_string(id) + ".rms (id " + std::to_string(id) + ")";
            bool unlisted = std::find(c.unlisted.begin(), c.unlisted.end(), id) != c.unlisted.end();
            EXPECT_EQ(log.contains(named), unlisted) << named << "\n" << log.text();
        }
        EXPECT_EQ(readFile(file("rms_lost.rms_1.rms")), pattern(1237, 1));
    }
}

// A record file that no index lists under the last id there is (2^31 - 1) would leave no id for
// any add: it is set aside with a log line, and the ids go on as if it were not there. Where it
// cannot go aside, it keeps its id and the add is refused rather than write over it.
TEST_F(RmsStore, AnUnlistedFileWithTheLastIdGoesAsideRatherThanStopEveryAdd)
{
    const std::string last = "rms_stray.rms_2147483647.rms";
    const std::vector<uint8_t> stray = io_test::bytes({ 7, 7, 7 });
    rms::FailingStoreFileSystem fs;
    std::filesystem::create_directories(m_save);
    for (bool renameFails : { false, true }) {
        SCOPED_TRACE(renameFails ? "the rename fails" : "the rename works");
        for (const std::string& name : saveFolderEntries())
            std::filesystem::remove(file(name));
        writeFile(file(last), stray);
        writeFile(file("rms_stray.rms_1.rms"), { 1 });
        tolv::LogCapture log;
        fs.failWriteStep(renameFails ? 1 : 0);
        InstalledFileSystem installed(fs);
        RecordStore* store = open(u"Stray");
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(log.contains(file(last) + ", which no index lists, leaves no record id after it")) << log.text();
        fs.failWriteStep(0);
        int32_t id = store->addRecord(byteArray({ 9 }), 0, 1);
        Raised raised = takeRaised();
        store->closeRecordStore();
        if (renameFails) {
            EXPECT_EQ(raised.classId, tolv::exc::RecordStoreFullException);
            EXPECT_EQ(readFile(file(last)), stray);
        } else {
            EXPECT_EQ(raised.classId, 0) << raised.message;
            EXPECT_EQ(id, 2);
            EXPECT_EQ(readFile(file("rms_stray.rms_2.rms")), io_test::bytes({ 9 }));
            EXPECT_EQ(readFile(file(last + ".bad")), stray);
            EXPECT_FALSE(std::filesystem::exists(file(last)));
        }
        EXPECT_EQ(readFile(file("rms_stray.rms_1.rms")), io_test::bytes({ 1 }));
    }
}

// An index with records 1 and 2 beside it, set aside while each write step fails in turn: the
// records go first and the index last, so whatever step fails, the index never leaves without
// its records and no record is ever written over. A damaged index that stays is reported again
// at the next open and set aside then.
TEST_F(RmsStore, SettingAnIndexAsideMovesItLastWhateverStepFails)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> index;
    };
    const Case cases[] = {
        { "damaged", io_test::bytes({ 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1 }) },
    };
    const std::vector<uint8_t> one = io_test::bytes({ 1, 2, 3 });
    const std::vector<uint8_t> two = io_test::bytes({ 4, 5 });
    rms::FailingStoreFileSystem fs;
    std::filesystem::create_directories(m_save);
    for (const Case& c : cases) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(c.name) + " failing at step " + std::to_string(n));
            ASSERT_LT(n, 20);
            for (const std::string& name : saveFolderEntries())
                std::filesystem::remove(file(name));
            writeFile(file("rms_torn.rms"), c.index);
            writeFile(file("rms_torn.rms_1.rms"), one);
            writeFile(file("rms_torn.rms_2.rms"), two);
            fs.failWriteStep(n);
            {
                InstalledFileSystem installed(fs);
                EXPECT_EQ(RecordStore::openRecordStore(text(u"Torn"), true), nullptr);
            }
            EXPECT_EQ(takeRaised().classId, tolv::exc::RecordStoreException);
            bool failed = fs.writeSteps() >= n;
            fs.failWriteStep(0);
            if (std::filesystem::exists(file("rms_torn.rms"))) {
                EXPECT_TRUE(failed);
                EXPECT_EQ(readFile(file("rms_torn.rms")), c.index);
                EXPECT_EQ(RecordStore::openRecordStore(text(u"Torn"), true), nullptr);
                EXPECT_EQ(takeRaised().classId, tolv::exc::RecordStoreException);
            }
            for (const char* record : { "rms_torn.rms_1.rms", "rms_torn.rms_2.rms" })
                EXPECT_FALSE(std::filesystem::exists(file(record))) << record << " stayed where the next add writes";

            RecordStore* store = open(u"Torn");
            ASSERT_NE(store, nullptr);
            EXPECT_EQ(store->getNumRecords(), 0);
            add(store, { 9 });
            store->closeRecordStore();
            EXPECT_EQ(readFile(file("rms_torn.rms.bad")), c.index);
            EXPECT_EQ(readFile(file("rms_torn.rms_1.rms.bad")), one);
            EXPECT_EQ(readFile(file("rms_torn.rms_2.rms.bad")), two);
            if (!failed)
                break;
        }
    }
}

// An earlier damage left its copies as ".bad": the next one's copies all take ".bad2", and the
// earlier copies stay as they were.
TEST_F(RmsStore, OneDamagesCopiesShareOneSuffix)
{
    writeFile(file("rms_twice.rms.bad"), { 0, 0, 0 });
    writeFile(file("rms_twice.rms_1.rms.bad"), { 7 });
    writeFile(file("rms_twice.rms"), { 0, 0, 0, 2, 0, 0, 0, 9 });
    writeFile(file("rms_twice.rms_1.rms"), { 1 });
    writeFile(file("rms_twice.rms_2.rms"), { 2 });
    EXPECT_EQ(RecordStore::openRecordStore(text(u"Twice"), true), nullptr);
    EXPECT_EQ(takeRaised().classId, tolv::exc::RecordStoreException);
    EXPECT_EQ(saveFolderEntries(), (std::vector<std::string> { "rms_twice.rms.bad", "rms_twice.rms.bad2", "rms_twice.rms.lock",
                                                               "rms_twice.rms_1.rms.bad", "rms_twice.rms_1.rms.bad2",
                                                               "rms_twice.rms_2.rms.bad2" }));
    EXPECT_EQ(readFile(file("rms_twice.rms.bad")), io_test::bytes({ 0, 0, 0 }));
    EXPECT_EQ(readFile(file("rms_twice.rms_1.rms.bad")), io_test::bytes({ 7 }));
    EXPECT_EQ(readFile(file("rms_twice.rms_1.rms.bad2")), io_test::bytes({ 1 }));
    EXPECT_EQ(readFile(file("rms_twice.rms_2.rms.bad2")), io_test::bytes({ 2 }));
}

// Record files that no index lists (an add cut off before its index was written) keep their
// ids, and so do the ids an index lists beyond its last id: a new record takes the id after the
// highest of them, and getNextRecordID names it beforehand.
TEST_F(RmsStore, NewRecordsTakeNoIdWhoseFileIsOnDisk)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> index; // empty: no index file
        std::vector<int32_t> files;
        int32_t expectedId;
    };
    const Case cases[] = {
        { "unlisted", { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 }, { 1, 5 }, 6 },
        // Record 3 is listed, its file missing.
        { "beyond", { 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3 }, { 1 }, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = std::string("rms_") + c.name + ".rms";
        if (!c.index.empty())
            writeFile(file(stem), c.index);
        for (int32_t id : c.files)
            writeFile(file(stem + "_" + std::to_string(id) + ".rms"), pattern(10, id));
        std::u16string name(c.name, c.name + std::strlen(c.name));
        RecordStore* store = open(name);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getNextRecordID(), c.expectedId);
        EXPECT_EQ(add(store, { 9 }), c.expectedId);
        for (int32_t id : c.files)
            EXPECT_EQ(readFile(file(stem + "_" + std::to_string(id) + ".rms")), pattern(10, id)) << id;
        store->closeRecordStore();
        // The id is the store's last id from now on.
        store = open(name, false);
        EXPECT_EQ(store->getNextRecordID(), c.expectedId + 1);
        EXPECT_EQ(bytesOf(store->getRecord(c.expectedId)), io_test::bytes({ 9 }));
        EXPECT_EQ(takeRaised().classId, 0);
        store->closeRecordStore();
    }
}

// The id list is read as the index holds it, and a delete takes one entry, the last.
TEST_F(RmsStore, AnIdListedTwiceLosesOneEntryPerDelete)
{
    writeFile(file("rms_twin.rms"), { 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1 });
    writeFile(file("rms_twin.rms_1.rms"), { 5 });
    RecordStore* store = open(u"Twin", false);
    ASSERT_NE(store, nullptr);
    const std::vector<uint8_t> five = io_test::bytes({ 5 });
    EXPECT_EQ(viewOf(store), (StoreView { 2, { { 1, five }, { 1, five } } }));
    store->deleteRecord(1);
    EXPECT_EQ(takeRaised().classId, 0);
    EXPECT_EQ(readFile(file("rms_twin.rms")), io_test::bytes({ 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1 }));
    EXPECT_EQ(viewOf(store), (StoreView { 2, { { 1, {} } } }));
    store->closeRecordStore();
}

TEST_F(RmsStore, ShortRecordIsSetAsideAndReported)
{
    RecordStore* store = open(u"Cut");
    add(store, pattern(100, 1));
    rms::FailingStoreFileSystem fs;
    fs.cutReadsOf(file("rms_cut.rms_1.rms"));
    {
        InstalledFileSystem installed(fs);
        tolv::LogCapture log;
        EXPECT_EQ(store->getRecord(1), nullptr);
        EXPECT_EQ(takeRaised().classId, tolv::exc::RecordStoreException);
        EXPECT_TRUE(log.contains("set aside")) << log.text();
    }
    EXPECT_EQ(readFile(file("rms_cut.rms_1.rms.bad")), pattern(100, 1));
    // The record is listed but its file is gone: it reads as missing.
    EXPECT_EQ(store->getRecord(1), nullptr);
    EXPECT_EQ(takeRaised().classId, 0);
    EXPECT_EQ(store->getRecordSize(1), 0);
    store->closeRecordStore();
}

// The game loads its record and, when the load fails, goes on with defaults and saves them over
// record 1 when it next saves (closing the store in between). A record that could not be read,
// whatever the error, is set aside at the failed read (a rename needs no read permission), and
// the save writes the new record beside it.
TEST_F(RmsStore, ARecordThatCannotBeReadGoesAsideBeforeTheNextSave)
{
    const std::vector<uint8_t> career = pattern(1237, 1);
    const std::vector<uint8_t> defaults = pattern(1237, 2);
    rms::FailingStoreFileSystem fs;
    for (int error : { EACCES, EIO }) {
        SCOPED_TRACE(std::strerror(error));
        RecordStore* store = open(u"Career");
        add(store, career);
        store->closeRecordStore();
        fs.failReadsOf(file("rms_career.rms_1.rms"), error);
        {
            InstalledFileSystem installed(fs);
            tolv::LogCapture log;
            loadUnreadCareer();
            EXPECT_TRUE(log.contains(std::string("cannot read record 1 (") + std::strerror(error) + ")")) << log.text();

            store = open(u"Career");
            store->setRecord(1, byteArray(defaults), 0, static_cast<int32_t>(defaults.size()));
            EXPECT_EQ(takeRaised().classId, 0);
            store->closeRecordStore();
        }
        fs.restoreReadsOf(file("rms_career.rms_1.rms"));
        EXPECT_EQ(readFile(file("rms_career.rms_1.rms.bad")), career);
        EXPECT_EQ(readFile(file("rms_career.rms_1.rms")), defaults);
        RecordStore::deleteRecordStore(text(u"Career"));
        std::filesystem::remove(file("rms_career.rms_1.rms.bad"));
    }
}

// Where the unread record cannot go aside either (here every set-aside name is taken), it
// stays, and every save of it is refused with a log line, also after the store was closed and
// opened again, until it can go aside: that save sets it aside and writes the new record beside
// it.
TEST_F(RmsStore, AnUnreadRecordThatCannotGoAsideIsNotWrittenOver)
{
    const std::vector<uint8_t> career = pattern(1237, 1);
    const std::vector<uint8_t> defaults = pattern(1237, 2);
    const std::string record = file("rms_career.rms_1.rms");
    RecordStore* store = open(u"Career");
    add(store, career);
    store->closeRecordStore();
    for (int n = 1; n < 100; ++n)
        writeFile(record + ".bad" + (n == 1 ? std::string() : std::to_string(n)), { 0 });
    rms::FailingStoreFileSystem fs;
    fs.failReadsOf(record, EACCES);
    InstalledFileSystem installed(fs);
    tolv::LogCapture log;
    loadUnreadCareer();
    EXPECT_TRUE(log.contains(record + " not set aside: too many damaged copies")) << log.text();

    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE("save " + std::to_string(save));
        if (save == 2)
            std::filesystem::remove(record + ".bad");
        log.clear();
        store = open(u"Career");
        store->setRecord(1, byteArray(defaults), 0, static_cast<int32_t>(defaults.size()));
        Raised raised = takeRaised();
        store->closeRecordStore();
        if (save == 1) {
            EXPECT_EQ(raised.classId, tolv::exc::RecordStoreException);
            EXPECT_TRUE(log.contains("record 1 could not be read and stays as it is; it is not written over")) << log.text();
            EXPECT_EQ(readFile(record), career);
        } else {
            EXPECT_EQ(raised.classId, 0) << raised.message;
            EXPECT_EQ(readFile(record + ".bad"), career);
            EXPECT_EQ(readFile(record), defaults);
        }
    }
}

// A record the store cannot read goes aside only for an error that tells of the file itself:
// its permissions, its size, its type, damage the disk or the file system found. Such a file
// stays unreadable. Any other error (no file handles or memory left, an interrupted call, one
// not known here) says nothing of the file: it stays where it is, no save writes over it while
// it is unread, the refusal is logged once, and a read that works lifts it.
TEST_F(RmsStore, OnlyAReadErrorOfTheFileItselfSetsTheRecordAside)
{
    struct Case {
        int error;
        bool ofTheFile;
    };
    const Case cases[] = {
        { EACCES, true }, { EPERM, true }, { EIO, true }, { EFBIG, true }, { EOVERFLOW, true },
        { EISDIR, true }, { ELOOP, true }, { ENXIO, true }, { EBADMSG, true }, { EINVAL, true },
        { rms::StoreFileSystem::kShortRead, true },
        { EMFILE, false }, { ENFILE, false }, { ENOMEM, false }, { EINTR, false }, { EAGAIN, false },
        { ENOBUFS, false }, { ESTALE, false },
    };
    const std::string record = file("rms_career.rms_1.rms");
    const std::vector<uint8_t> career = pattern(1237, 1);
    const std::vector<uint8_t> defaults = pattern(1237, 2);
    const int32_t size = static_cast<int32_t>(defaults.size());
    rms::FailingStoreFileSystem fs;
    std::filesystem::create_directories(m_save);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error == rms::StoreFileSystem::kShortRead ? "a short read" : std::strerror(c.error));
        for (const std::string& name : saveFolderEntries())
            std::filesystem::remove(file(name));
        RecordStore* store = open(u"Career");
        add(store, career);
        store->closeRecordStore();
        fs.failReadsOf(record, c.error);
        InstalledFileSystem installed(fs);
        tolv::LogCapture log;
        loadUnreadCareer();
        fs.restoreReadsOf(record);
        // The game's saves after its failed load, each with the store opened afresh.
        std::vector<int32_t> raised;
        for (int save = 0; save < 2; ++save) {
            store = open(u"Career");
            store->setRecord(1, byteArray(defaults), 0, size);
            raised.push_back(takeRaised().classId);
            store->closeRecordStore();
        }
        if (c.ofTheFile) {
            EXPECT_EQ(raised, (std::vector<int32_t> { 0, 0 }));
            EXPECT_EQ(readFile(record + ".bad"), career);
            EXPECT_EQ(readFile(record), defaults);
            continue;
        }
        EXPECT_EQ(raised, (std::vector<int32_t> { tolv::exc::RecordStoreException, tolv::exc::RecordStoreException }));
        EXPECT_FALSE(std::filesystem::exists(record + ".bad"));
        EXPECT_EQ(readFile(record), career);
        EXPECT_EQ(linesHolding(log, "record 1 could not be read and stays as it is; it is not written over"), 1) << log.text();
        store = open(u"Career");
        EXPECT_EQ(bytesOf(store->getRecord(1)), career);
        store->setRecord(1, byteArray(defaults), 0, size);
        EXPECT_EQ(takeRaised().classId, 0);
        store->closeRecordStore();
        EXPECT_EQ(readFile(record), defaults);
    }
}

// Ids an index lists ahead of the store's first record, with no record file (ids 0 and -5,
// which no add hands out, or a record whose file was lost), would give a reader that takes the
// first id (the game) nothing to read, and its save would go there, past the record. They are
// dropped at the open with one line naming them, the close writes the index without them, and
// their ids stay taken.
TEST_F(RmsStore, ListedIdsWithoutFilesAheadOfTheFirstRecordAreDropped)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> index;
        const char* dropped;
        int32_t lastId;
    };
    const Case cases[] = {
        { "ids 0, -5, 1", io_test::bytes({ 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFB, 0, 0, 0, 1 }), "ids 0, -5", 1 },
        { "ids 2, 1", io_test::bytes({ 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1 }), "id 2", 2 },
    };
    const std::vector<uint8_t> career = pattern(10, 1);
    std::filesystem::create_directories(m_save);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : saveFolderEntries())
            std::filesystem::remove(file(name));
        writeFile(file("rms_gap.rms"), c.index);
        writeFile(file("rms_gap.rms_1.rms"), career);
        tolv::LogCapture log;
        RecordStore* store = open(u"Gap", false);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(viewOf(store), (StoreView { c.lastId, { { 1, career } } }));
        store->closeRecordStore();
        EXPECT_EQ(linesHolding(log, "whose record files are missing"), 1) << log.text();
        EXPECT_TRUE(log.contains(std::string("lists ") + c.dropped + " whose record files are missing ahead of record 1")) << log.text();
        EXPECT_EQ(readFile(file("rms_gap.rms")), io_test::bytes({ 0, 0, 0, c.lastId, 0, 0, 0, 1, 0, 0, 0, 1 }));
        log.clear();
        store = open(u"Gap", false);
        store->setRecord(1, byteArray({ 5 }), 0, 1);
        EXPECT_EQ(takeRaised().classId, 0);
        store->closeRecordStore();
        EXPECT_FALSE(log.contains("whose record files are missing")) << log.text();
        EXPECT_EQ(saveFolderEntries(), (std::vector<std::string> { "rms_gap.rms", "rms_gap.rms.lock", "rms_gap.rms_1.rms" }));
        EXPECT_EQ(readFile(file("rms_gap.rms_1.rms")), io_test::bytes({ 5 }));
    }
}

// An index whose last id is the last there is (2^31 - 1) leaves no id after it: the next id
// then comes from the ids it lists and the record files there are, and adds go on.
TEST_F(RmsStore, ALastIdWithNoIdAfterItTakesTheNextIdFromTheIdsAndFiles)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> index;
        std::vector<int32_t> files;
        int32_t expectedId;
    };
    const Case cases[] = {
        { "no ids, no files", io_test::bytes({ 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }), {}, 1 },
        { "no ids, a file no index lists", io_test::bytes({ 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }), { 3 }, 4 },
        { "record 2 listed", io_test::bytes({ 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 2 }), { 2 }, 3 },
    };
    std::filesystem::create_directories(m_save);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : saveFolderEntries())
            std::filesystem::remove(file(name));
        writeFile(file("rms_last.rms"), c.index);
        for (int32_t id : c.files)
            writeFile(file("rms_last.rms_" + std::to_string(id) + ".rms"), pattern(10, id));
        RecordStore* store = open(u"Last", false);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getNextRecordID(), c.expectedId);
        EXPECT_EQ(add(store, { 9 }), c.expectedId);
        store->closeRecordStore();
        store = open(u"Last", false);
        EXPECT_EQ(store->getNextRecordID(), c.expectedId + 1);
        EXPECT_EQ(bytesOf(store->getRecord(c.expectedId)), io_test::bytes({ 9 }));
        store->closeRecordStore();
        for (int32_t id : c.files)
            EXPECT_EQ(readFile(file("rms_last.rms_" + std::to_string(id) + ".rms")), pattern(10, id)) << id;
    }
}

TEST_F(RmsStore, StaleTemporaryFilesGoWhenTheStoreOpens)
{
    RecordStore* store = open(u"Stale");
    add(store, { 1 });
    store->closeRecordStore();
    writeFile(file("rms_stale.rms.tmp"), { 9 });
    writeFile(file("rms_stale.rms_1.rms.tmp"), { 9 });
    writeFile(file("rms_stale2.rms.tmp"), { 9 });
    store = open(u"Stale");
    EXPECT_FALSE(std::filesystem::exists(file("rms_stale.rms.tmp")));
    EXPECT_FALSE(std::filesystem::exists(file("rms_stale.rms_1.rms.tmp")));
    EXPECT_TRUE(std::filesystem::exists(file("rms_stale2.rms.tmp"))) << "another store's file";
    EXPECT_EQ(bytesOf(store->getRecord(1)), io_test::bytes({ 1 }));
    store->closeRecordStore();
}

// Every write step of every change fails in turn: each failure raises, the store then shows
// exactly what its files hold, that is the state before the change or (when only the last
// flush of the folder failed) after it, and the store goes on working.
TEST_F(RmsStore, WriteErrorsRaiseAndLeaveTheLastGoodState)
{
    struct Change {
        const char* name;
        std::function<void(RecordStore*)> run;
        // A store is deleted record by record from the last: a failure on the way may leave
        // the first records.
        bool byRecord = false;
    };
    const Change changes[] = {
        { "add", [](RecordStore* s) { s->addRecord(byteArray(pattern(300, 9)), 0, 300); } },
        { "set", [](RecordStore* s) { s->setRecord(1, byteArray(pattern(400, 8)), 0, 400); } },
        { "delete", [](RecordStore* s) { s->deleteRecord(1); } },
        { "delete store", [](RecordStore*) { RecordStore::deleteRecordStore(text(u"w")); }, true },
    };
    auto firstRecordsOf = [](const StoreView& part, const StoreView& whole) {
        return part.lastRecordId == whole.lastRecordId && part.records.size() < whole.records.size()
            && std::equal(part.records.begin(), part.records.end(), whole.records.begin());
    };
    rms::FailingStoreFileSystem fs;
    fs.skipFlushes(true);
    InstalledFileSystem installed(fs);
    int failures = 0;
    for (const Change& change : changes) {
        // The store before the change, with two records, and after it, made without failures.
        auto prepare = [&] {
            RecordStore* store = open(u"w");
            RecordStore::deleteRecordStore(text(u"w"));
            add(store, pattern(100, 1));
            add(store, pattern(200, 2));
            return store;
        };
        fs.failWriteStep(0);
        RecordStore* store = prepare();
        StoreView before = viewOf(store);
        change.run(store);
        ASSERT_EQ(takeRaised().classId, 0) << change.name;
        StoreView after = viewOf(store);
        ASSERT_NE(after, before) << change.name;
        store->closeRecordStore();

        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(change.name) + " failing at step " + std::to_string(n));
            ASSERT_LT(n, 40);
            fs.failWriteStep(0);
            store = prepare();
            fs.failWriteStep(n, EIO);
            change.run(store);
            Raised raised = takeRaised();
            int steps = fs.writeSteps();
            fs.failWriteStep(0);
            StoreView shown = viewOf(store);
            EXPECT_EQ(shown, viewOnDisk("w"));
            if (raised.classId == 0) {
                EXPECT_LT(steps, n);
                EXPECT_EQ(shown, after);
                store->closeRecordStore();
                break;
            }
            ++failures;
            EXPECT_EQ(raised.classId, tolv::exc::RecordStoreException);
            EXPECT_EQ(raised.message, "record store write failed");
            EXPECT_TRUE(shown == before || shown == after || (change.byRecord && firstRecordsOf(shown, before))) << shown;
            if (n == 1) {
                EXPECT_EQ(shown, before);
            }
            int32_t nextId = store->getNextRecordID();
            EXPECT_EQ(add(store, { 5 }), nextId) << "the store still works";
            EXPECT_EQ(viewOf(store), viewOnDisk("w"));
            store->closeRecordStore();
        }
    }
    // add, set, delete, and the store's delete: two deletes and the emptied index.
    EXPECT_GE(failures, 6 * 2 + 6 + 6 * 2 + (2 * 6 * 2 + 6));
    for (const std::string& name : saveFolderEntries())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(RmsStore, FullDiskRaisesRecordStoreFull)
{
    RecordStore* store = open(u"Full");
    rms::FailingStoreFileSystem fs;
    fs.failWriteStep(2, ENOSPC);
    {
        InstalledFileSystem installed(fs);
        store->addRecord(byteArray({ 1 }), 0, 1);
    }
    Raised raised = takeRaised();
    EXPECT_EQ(raised.classId, tolv::exc::RecordStoreFullException);
    EXPECT_EQ(raised.message, "record store full");
    EXPECT_EQ(store->getNumRecords(), 0);
    store->closeRecordStore();
}

TEST_F(RmsStore, ClosingANewStoreReportsAnIndexItCannotWriteAndStillCloses)
{
    // Whatever keeps the index from being written, a full disk included, a close reports it as
    // RecordStoreException with the write-failed text.
    for (int error : { EIO, ENOSPC }) {
        SCOPED_TRACE(error);
        RecordStore* store = open(u"Fresh");
        rms::FailingStoreFileSystem fs;
        fs.failWriteStep(1, error);
        {
            InstalledFileSystem installed(fs);
            store->closeRecordStore();
        }
        Raised raised = takeRaised();
        EXPECT_EQ(raised.classId, tolv::exc::RecordStoreException);
        EXPECT_EQ(raised.message, "record store write failed");
        EXPECT_FALSE(std::filesystem::exists(file("rms_fresh.rms")));
        EXPECT_EQ(store->getNumRecords(), 0);
        EXPECT_EQ(takeRaised().classId, 0);
    }
    RecordStore* again = open(u"Fresh");
    again->closeRecordStore();
    EXPECT_EQ(readFile(file("rms_fresh.rms")), std::vector<uint8_t>(8, 0));
}

TEST_F(RmsStore, AnOpenStoreIsReleasedWithTheRuntime)
{
    open(u"Left")->addRecord(byteArray({ 1 }), 0, 1);
    m_runtime->close();
    m_runtime = tolv::Runtime::create(config());
    ASSERT_NE(m_runtime, nullptr);
    setConstant(tolv::sc::kStoreFilePrefix, u"rms_");
    setConstant(tolv::sc::kStoreFileExtension, u".rms");
    setConstant(tolv::sc::kStoreRecordSeparator, u"_");
    RecordStore* store = open(u"Left", false);
    EXPECT_EQ(store->getNumRecords(), 1);
    store->closeRecordStore();
}

TEST_F(RmsStore, ProductFolderAndProgramFilesFolderLeadTheStorePaths)
{
    String* product = RecordStore::productFolder();
    String* programFiles = RecordStore::programFilesFolder();
    ASSERT_NE(product, nullptr);
    ASSERT_NE(programFiles, nullptr);
    EXPECT_EQ(product->toUtf8(), m_save) << "stores opened by name alone";
    EXPECT_EQ(programFiles->toUtf8(), m_save + "/suites") << "other suites' stores";
    RecordStore* store = open(u"Led");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getName()->toUtf8(), product->toUtf8() + "/rms_Led.rms");
    store->closeRecordStore();
}
