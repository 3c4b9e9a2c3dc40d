// RecordEnumeration over a store: a cursor over the store's live id list; filters, comparators
// and keeping up to date are ignored.

#include "ResourceTestSupport.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/rms/RecordComparator.h"
#include "classlib/rms/RecordEnumeration.h"
#include "classlib/rms/RecordFilter.h"
#include "classlib/rms/RecordStore.h"
#include "runtime/ObjectManager.h"
#include "runtime/StringConstants.h"

#include <gtest/gtest.h>

#include <filesystem>

using RecordStore = javax_microedition_rms_RecordStore;
using Enumeration = javax_microedition_rms_RecordEnumeration;
using io_test::byteArray;
using io_test::bytesOf;
using io_test::takePending;

namespace {

// Gives -1 for a null or empty record, so such a record never counts as even in the filter and
// sorts after every record that has a first byte.
int32_t firstByte(ByteArray* record)
{
    return record && record->count() > 0 ? record->get(0) : -1;
}

// Orders records by their first byte, descending; or raises.
class ByFirstByte : public Object, public javax_microedition_rms_RecordComparator {
public:
    enum class Mode { Descending, Raises };

    // Built through the runtime allocator so it is a runtime object that enumerateRecords can take
    // as its comparator; the mode is set only after allocation.
    static ByFirstByte* create(Mode mode)
    {
        auto* comparator = tolv::allocObject<ByFirstByte>(0);
        comparator->mode = mode;
        return comparator;
    }
    // Returns the comparator view only for this interface's id; any other id gets nullptr.
    void* castInterface(int32_t id) override
    {
        return id == kInterfaceId ? static_cast<javax_microedition_rms_RecordComparator*>(this) : nullptr;
    }
    int32_t compare(ByteArray* rec1, ByteArray* rec2) override
    {
        int32_t a = firstByte(rec1);
        int32_t b = firstByte(rec2);
        switch (mode) {
        case Mode::Descending:
            // Example: first bytes 7 and 4 give PRECEDES, so 7 comes before 4.
            return a > b ? PRECEDES : a < b ? FOLLOWS : EQUIVALENT;
        case Mode::Raises:
            // Leaves an IllegalStateException pending and still returns EQUIVALENT, so any call to
            // it would show up as a pending exception.
            tolv::raiseNew(tolv::exc::IllegalStateException);
            return EQUIVALENT;
        }
        // Reached only for a mode value outside the two named ones.
        return EQUIVALENT;
    }

    Mode mode;
};

// Accepts records whose first byte is even; or raises.
class EvenFirstByte : public Object, public javax_microedition_rms_RecordFilter {
public:
    static EvenFirstByte* create(bool raises = false)
    {
        auto* filter = tolv::allocObject<EvenFirstByte>(0);
        filter->raises = raises;
        return filter;
    }
    void* castInterface(int32_t id) override
    {
        return id == kInterfaceId ? static_cast<javax_microedition_rms_RecordFilter*>(this) : nullptr;
    }
    bool matches(ByteArray* candidate) override
    {
        // The exception is left pending, but the even test below still gives the result.
        if (raises)
            tolv::raiseNew(tolv::exc::IllegalArgumentException);
        // Example: first byte 4 matches, 7 does not, and an empty record gives -1 % 2 == -1, so it
        // does not match.
        return firstByte(candidate) % 2 == 0;
    }

    bool raises;
};

}

class RmsEnumeration : public RuntimeTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_save.path().empty());
        ProductPaths::setSaveFolder(m_save.path());
        RuntimeTest::SetUp();
        // The store builds its file names from these pool entries, so they must be set before any
        // open; collectable = 0 keeps the strings alive for the whole test.
        for (auto [index, value] : { std::pair { tolv::sc::kStoreFilePrefix, u"rms_" }, std::pair { tolv::sc::kStoreFileExtension, u".rms" }, std::pair { tolv::sc::kStoreRecordSeparator, u"_" } }) {
            String* constant = tolv::newString(std::u16string_view(value));
            constant->collectable = 0;
            StaticClass::pool()->set(index, constant);
        }
        // Every test starts with the store "Listed" open and empty, so the first add gets id 1.
        m_store = RecordStore::openRecordStore(io_test::text(u"Listed"), true);
        ASSERT_NE(m_store, nullptr);
    }

    void TearDown() override
    {
        // Some tests close the store themselves, and closing it twice is not needed here.
        if (m_store && m_store->isOpen())
            m_store->closeRecordStore();
        // Drops an exception a test left pending so it cannot carry into the runtime's teardown.
        tolv::clearPendingException();
        RuntimeTest::TearDown();
        ProductPaths::setSaveFolder("");
    }

    // Adds one record per first byte; ids are 1, 2, ...
    void addRecords(std::initializer_list<int> firstBytes)
    {
        for (int value : firstBytes) {
            m_store->addRecord(byteArray({ static_cast<uint8_t>(value), 0xEE }), 0, 2);
            // An ASSERT failure here ends only this helper, not the calling test.
            ASSERT_EQ(takePending(), 0);
        }
    }

    // Walks the enumeration forward from its start.
    static std::vector<int32_t> idsOf(Enumeration* enumeration)
    {
        std::vector<int32_t> ids;
        // Resets first so the walk covers the whole list whatever the cursor was.
        enumeration->reset();
        while (enumeration->hasNextElement())
            ids.push_back(enumeration->nextRecordId());
        return ids;
    }

    static std::string pendingMessage()
    {
        java_lang_Throwable* pending = tolv::exceptionPending();
        tolv::clearPendingException();
        // Gives "(none)" when nothing is pending or the exception has no message.
        return pending && pending->getMessage() ? pending->getMessage()->toUtf8() : "(none)";
    }

    io_test::TempFolder m_save { "QmRmsEnum" };
    RecordStore* m_store = nullptr;
};

TEST_F(RmsEnumeration, IdsOneAndThreeWalkBothWaysAndRaiseAtTheEnds)
{
    addRecords({ 10, 20, 30 });
    // The live id list is now {1, 3}, and the cursor is an index into it.
    m_store->deleteRecord(2);
    Enumeration* e = m_store->enumerateRecords(nullptr, nullptr, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->numRecords(), 2);
    EXPECT_FALSE(e->hasPreviousElement());
    EXPECT_EQ(e->nextRecordId(), 1);
    EXPECT_EQ(e->nextRecordId(), 3);
    EXPECT_FALSE(e->hasNextElement());
    EXPECT_EQ(e->nextRecord(), nullptr);
    // The message is the cursor: index 2, one past the two ids.
    EXPECT_EQ(tolv::exceptionPending()->classId, tolv::exc::InvalidRecordIDException);
    EXPECT_EQ(pendingMessage(), "2");
    // The next methods read before they move: the cursor stayed.
    EXPECT_EQ(e->nextRecordId(), 0);
    EXPECT_EQ(pendingMessage(), "2");

    EXPECT_EQ(e->previousRecordId(), 3);
    EXPECT_EQ(e->previousRecordId(), 1);
    EXPECT_FALSE(e->hasPreviousElement());
    // The previous methods move before they read: each failure moves the cursor further out.
    EXPECT_EQ(e->previousRecordId(), 0);
    // Moving back from index 0 puts the cursor at -1 before the read fails.
    EXPECT_EQ(pendingMessage(), "-1");
    EXPECT_EQ(e->previousRecord(), nullptr);
    EXPECT_EQ(pendingMessage(), "-2");
    // Only an upper check is made: -2 < 2, so a next element is reported.
    EXPECT_TRUE(e->hasNextElement()) << "the cursor -2 lies below the count";
    EXPECT_EQ(e->nextRecordId(), 0);
    EXPECT_EQ(pendingMessage(), "-2");

    e->reset();
    EXPECT_EQ(bytesOf(e->nextRecord()), io_test::bytes({ 10, 0xEE }));
    EXPECT_EQ(bytesOf(e->nextRecord()), io_test::bytes({ 30, 0xEE }));
    // nextRecord left the cursor at 2; previousRecord moves it back to 1 and reads id 3 again.
    EXPECT_EQ(bytesOf(e->previousRecord()), io_test::bytes({ 30, 0xEE }));
    EXPECT_EQ(e->nextRecordId(), 3);
    e->destroy();
    e->reset();
    EXPECT_EQ(e->nextRecordId(), 1) << "destroy leaves it usable";
    EXPECT_EQ(takePending(), 0);
}

TEST_F(RmsEnumeration, EmptyStoreHasNothingEitherWay)
{
    Enumeration* e = m_store->enumerateRecords(nullptr, nullptr, false);
    // The cursor 0 equals the count 0, so the failing read below reports "0".
    EXPECT_EQ(e->numRecords(), 0);
    EXPECT_FALSE(e->hasNextElement());
    EXPECT_FALSE(e->hasPreviousElement());
    e->nextRecordId();
    EXPECT_EQ(pendingMessage(), "0");
}

TEST_F(RmsEnumeration, ReadsTheStoresLiveIdList)
{
    addRecords({ 1 });
    Enumeration* e = m_store->enumerateRecords(nullptr, nullptr, false);
    EXPECT_EQ(e->nextRecordId(), 1);
    EXPECT_FALSE(e->hasNextElement());
    // The enumeration shares the store's list, so the new id shows without a rebuild.
    addRecords({ 2 });
    EXPECT_EQ(e->numRecords(), 2);
    EXPECT_TRUE(e->hasNextElement());
    EXPECT_EQ(e->nextRecordId(), 2);
    m_store->deleteRecord(1);
    // After the delete the list is {2}.
    EXPECT_EQ(idsOf(e), std::vector<int32_t> { 2 });
    // The cursor is a bare position: it does not move with the list.
    addRecords({ 3, 4 });
    e->reset();
    // The list is {2, 3, 4}, and index 0 holds id 2.
    EXPECT_EQ(e->nextRecordId(), 2);
    m_store->deleteRecord(2);
    // With 2 deleted, the list is {3, 4}; the cursor stayed at index 1, which now holds 4, so id 3
    // is skipped.
    EXPECT_EQ(e->nextRecordId(), 4);
}

TEST_F(RmsEnumeration, FilterComparatorAndKeepUpdatedAreIgnored)
{
    addRecords({ 5, 2, 4, 7, 0 });
    const std::vector<int32_t> all { 1, 2, 3, 4, 5 };
    // The filter would keep only ids 2, 3 and 5; all five in add order show it was never used.
    EXPECT_EQ(idsOf(m_store->enumerateRecords(EvenFirstByte::create(), nullptr, false)), all);
    EXPECT_EQ(idsOf(m_store->enumerateRecords(nullptr, ByFirstByte::create(ByFirstByte::Mode::Descending), false)), all);
    // Neither is ever called, so one that raises changes nothing.
    Enumeration* e = m_store->enumerateRecords(EvenFirstByte::create(true), ByFirstByte::create(ByFirstByte::Mode::Raises), true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(takePending(), 0);
    EXPECT_FALSE(e->isKeptUpdated());
    e->keepUpdated(true);
    EXPECT_FALSE(e->isKeptUpdated());
    EXPECT_EQ(e->nextRecordId(), 1);
    e->rebuild();
    // The cursor stays at index 1, which holds id 2.
    EXPECT_EQ(e->nextRecordId(), 2) << "rebuild leaves the cursor";
    EXPECT_EQ(e->numRecords(), 5);
}

TEST_F(RmsEnumeration, EnumerationOfAClosedStoreStillReads)
{
    addRecords({ 1, 2 });
    Enumeration* e = m_store->enumerateRecords(nullptr, nullptr, false);
    m_store->closeRecordStore();
    ASSERT_EQ(takePending(), 0);
    EXPECT_EQ(e->numRecords(), 2);
    EXPECT_EQ(e->nextRecordId(), 1);
    EXPECT_EQ(bytesOf(e->nextRecord()), io_test::bytes({ 2, 0xEE }));
    EXPECT_EQ(takePending(), 0);
    // Adds still reach the list after the close, and the enumeration's cursor at index 2 now finds
    // id 3.
    addRecords({ 3 });
    EXPECT_EQ(e->nextRecordId(), 3);
}
