// RecordEnumeration over a store: the cursor, filters, comparators, keeping up to date.

#include "ResourceTestSupport.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/rms/RecordComparator.h"
#include "classlib/rms/RecordEnumeration.h"
#include "classlib/rms/RecordFilter.h"
#include "classlib/rms/RecordStore.h"
#include "runtime/ObjectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

using RecordStore = javax_microedition_rms_RecordStore;
using Enumeration = javax_microedition_rms_RecordEnumeration;
using io_test::byteArray;
using io_test::bytesOf;
using io_test::takePending;

namespace {

int32_t firstByte(ByteArray* record)
{
    return record && record->count() > 0 ? record->get(0) : -1;
}

// Orders records by their first byte, in one of several ways.
class ByFirstByte : public Object, public javax_microedition_rms_RecordComparator {
public:
    enum class Mode { Ascending, Descending, AllEquivalent, Random, Raises };

    static ByFirstByte* create(Mode mode)
    {
        auto* comparator = tolv::allocObject<ByFirstByte>(0);
        comparator->mode = mode;
        comparator->seed = 1237;
        return comparator;
    }
    void* castInterface(int32_t id) override
    {
        return id == kInterfaceId ? static_cast<javax_microedition_rms_RecordComparator*>(this) : nullptr;
    }
    int32_t compare(ByteArray* rec1, ByteArray* rec2) override
    {
        int32_t a = firstByte(rec1);
        int32_t b = firstByte(rec2);
        switch (mode) {
        case Mode::Ascending:
            return a < b ? PRECEDES : a > b ? FOLLOWS : EQUIVALENT;
        case Mode::Descending:
            return a > b ? PRECEDES : a < b ? FOLLOWS : EQUIVALENT;
        case Mode::AllEquivalent:
            return EQUIVALENT;
        case Mode::Random:
            // A comparator that contradicts itself: any answer, even outside the three.
            seed = seed * 1103515245u + 12345u;
            return static_cast<int32_t>(seed >> 16) % 5 - 2;
        case Mode::Raises:
            tolv::raiseNew(tolv::exc::IllegalStateException);
            return EQUIVALENT;
        }
        return EQUIVALENT;
    }

    Mode mode;
    uint32_t seed;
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
        if (raises)
            tolv::raiseNew(tolv::exc::IllegalArgumentException);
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
        for (auto [index, value] : { std::pair { 271, u"rms_" }, std::pair { 272, u".rms" }, std::pair { 274, u"_" } }) {
            String* constant = tolv::newString(std::u16string_view(value));
            constant->collectable = 0;
            StaticClass::pool()->set(index, constant);
        }
        m_store = RecordStore::openRecordStore(io_test::text(u"Listed"), true);
        ASSERT_NE(m_store, nullptr);
    }

    void TearDown() override
    {
        if (m_store && m_store->isOpen())
            m_store->closeRecordStore();
        tolv::clearPendingException();
        RuntimeTest::TearDown();
        ProductPaths::setSaveFolder("");
    }

    // Adds one record per first byte; ids are 1, 2, ...
    void addRecords(std::initializer_list<int> firstBytes)
    {
        for (int value : firstBytes) {
            m_store->addRecord(byteArray({ static_cast<uint8_t>(value), 0xEE }), 0, 2);
            ASSERT_EQ(takePending(), 0);
        }
    }

    // Walks the enumeration forward from its start.
    static std::vector<int32_t> idsOf(Enumeration* enumeration)
    {
        std::vector<int32_t> ids;
        enumeration->reset();
        while (enumeration->hasNextElement())
            ids.push_back(enumeration->nextRecordId());
        return ids;
    }

    static std::string pendingMessage()
    {
        java_lang_Throwable* pending = tolv::exceptionPending();
        tolv::clearPendingException();
        return pending && pending->getMessage() ? pending->getMessage()->toUtf8() : "(none)";
    }

    io_test::TempFolder m_save { "QmRmsEnum" };
    RecordStore* m_store = nullptr;
};

TEST_F(RmsEnumeration, CursorWalksBothWaysAndStaysPutAtTheEnds)
{
    addRecords({ 10, 20, 30 });
    m_store->deleteRecord(2);
    Enumeration* e = m_store->enumerateRecords(nullptr, nullptr, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->numRecords(), 2);
    EXPECT_FALSE(e->hasPreviousElement());
    EXPECT_EQ(e->nextRecordId(), 1);
    EXPECT_EQ(e->nextRecordId(), 3);
    EXPECT_FALSE(e->hasNextElement());
    EXPECT_EQ(e->nextRecord(), nullptr);
    EXPECT_EQ(tolv::exceptionPending()->classId, tolv::exc::InvalidRecordIDException);
    EXPECT_EQ(pendingMessage(), "2");
    EXPECT_EQ(e->nextRecordId(), 0);
    EXPECT_EQ(pendingMessage(), "2");

    EXPECT_EQ(e->previousRecordId(), 3);
    EXPECT_EQ(e->previousRecordId(), 1);
    EXPECT_FALSE(e->hasPreviousElement());
    EXPECT_EQ(e->previousRecordId(), 0);
    EXPECT_EQ(pendingMessage(), "-1");
    EXPECT_EQ(e->previousRecord(), nullptr);
    EXPECT_EQ(pendingMessage(), "-1");
    EXPECT_EQ(e->nextRecordId(), 1) << "the failed moves left the cursor at the start";

    EXPECT_EQ(bytesOf(e->nextRecord()), io_test::bytes({ 30, 0xEE }));
    EXPECT_EQ(bytesOf(e->previousRecord()), io_test::bytes({ 30, 0xEE }));
    EXPECT_EQ(e->nextRecordId(), 3);
    e->destroy();
    e->reset();
    EXPECT_EQ(e->nextRecordId(), 1) << "destroy leaves it usable";
}

TEST_F(RmsEnumeration, EmptyStoreHasNothingEitherWay)
{
    Enumeration* e = m_store->enumerateRecords(nullptr, nullptr, false);
    EXPECT_EQ(e->numRecords(), 0);
    EXPECT_FALSE(e->hasNextElement());
    EXPECT_FALSE(e->hasPreviousElement());
    e->nextRecordId();
    EXPECT_EQ(pendingMessage(), "0");
}

TEST_F(RmsEnumeration, PlainEnumerationFollowsTheStore)
{
    addRecords({ 1 });
    Enumeration* e = m_store->enumerateRecords(nullptr, nullptr, false);
    EXPECT_FALSE(e->isKeptUpdated());
    EXPECT_EQ(e->nextRecordId(), 1);
    addRecords({ 2 });
    EXPECT_EQ(e->numRecords(), 2);
    EXPECT_TRUE(e->hasNextElement());
    EXPECT_EQ(e->nextRecordId(), 2);
    m_store->deleteRecord(1);
    EXPECT_EQ(idsOf(e), std::vector<int32_t> { 2 });
}

TEST_F(RmsEnumeration, ComparatorOrdersAndTiesKeepIdOrder)
{
    addRecords({ 5, 1, 4, 1, 3 });
    struct Case {
        ByFirstByte::Mode mode;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        { ByFirstByte::Mode::Ascending, { 2, 4, 5, 3, 1 } },
        { ByFirstByte::Mode::Descending, { 1, 3, 5, 2, 4 } },
        { ByFirstByte::Mode::AllEquivalent, { 1, 2, 3, 4, 5 } },
    };
    for (const Case& c : cases) {
        Enumeration* e = m_store->enumerateRecords(nullptr, ByFirstByte::create(c.mode), false);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(idsOf(e), c.ids);
    }
}

TEST_F(RmsEnumeration, FilterChoosesAndCombinesWithTheComparator)
{
    addRecords({ 5, 2, 4, 7, 0 });
    EXPECT_EQ(idsOf(m_store->enumerateRecords(EvenFirstByte::create(), nullptr, false)), (std::vector<int32_t> { 2, 3, 5 }));
    EXPECT_EQ(idsOf(m_store->enumerateRecords(EvenFirstByte::create(), ByFirstByte::create(ByFirstByte::Mode::Descending), false)),
              (std::vector<int32_t> { 3, 2, 5 }));
    Enumeration* e = m_store->enumerateRecords(EvenFirstByte::create(), nullptr, false);
    EXPECT_EQ(e->numRecords(), 3);
    EXPECT_EQ(firstByte(e->nextRecord()), 2);
}

TEST_F(RmsEnumeration, KeptUpdatedFollowsAddsChangesAndDeletes)
{
    addRecords({ 4, 2 });
    Enumeration* kept = m_store->enumerateRecords(EvenFirstByte::create(), ByFirstByte::create(ByFirstByte::Mode::Ascending), true);
    Enumeration* still = m_store->enumerateRecords(EvenFirstByte::create(), ByFirstByte::create(ByFirstByte::Mode::Ascending), false);
    EXPECT_TRUE(kept->isKeptUpdated());
    EXPECT_FALSE(still->isKeptUpdated());
    EXPECT_EQ(idsOf(kept), (std::vector<int32_t> { 2, 1 }));

    addRecords({ 0, 3 });
    EXPECT_EQ(idsOf(kept), (std::vector<int32_t> { 3, 2, 1 }));
    EXPECT_EQ(idsOf(still), (std::vector<int32_t> { 2, 1 }));

    m_store->setRecord(3, byteArray({ 8 }), 0, 1);
    EXPECT_EQ(idsOf(kept), (std::vector<int32_t> { 2, 1, 3 }));
    m_store->setRecord(2, byteArray({ 9 }), 0, 1);
    EXPECT_EQ(idsOf(kept), (std::vector<int32_t> { 1, 3 }));
    m_store->deleteRecord(1);
    EXPECT_EQ(idsOf(kept), std::vector<int32_t> { 3 });

    EXPECT_EQ(idsOf(still), (std::vector<int32_t> { 2, 1 })) << "not kept: the old list until rebuilt";
    still->rebuild();
    EXPECT_EQ(idsOf(still), std::vector<int32_t> { 3 });
    addRecords({ 6 });
    EXPECT_EQ(still->numRecords(), 1);
    still->keepUpdated(true);
    EXPECT_EQ(still->numRecords(), 2);
    EXPECT_EQ(kept->numRecords(), 2);
    kept->keepUpdated(false);
    EXPECT_FALSE(kept->isKeptUpdated());
    addRecords({ 10 });
    EXPECT_EQ(kept->numRecords(), 2);
    EXPECT_EQ(still->numRecords(), 3);
}

TEST_F(RmsEnumeration, CursorStaysWithinTheListAfterItShrinks)
{
    addRecords({ 1, 2, 3 });
    Enumeration* e = m_store->enumerateRecords(nullptr, nullptr, false);
    idsOf(e);
    m_store->deleteRecord(2);
    m_store->deleteRecord(3);
    EXPECT_FALSE(e->hasNextElement());
    EXPECT_EQ(e->previousRecordId(), 1);
    EXPECT_EQ(takePending(), 0);
}

TEST_F(RmsEnumeration, ExceptionsOfFilterAndComparatorPassThrough)
{
    addRecords({ 1, 2 });
    EXPECT_EQ(m_store->enumerateRecords(EvenFirstByte::create(true), nullptr, false), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::IllegalArgumentException);
    EXPECT_EQ(m_store->enumerateRecords(nullptr, ByFirstByte::create(ByFirstByte::Mode::Raises), false), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::IllegalStateException);
}

TEST_F(RmsEnumeration, ContradictoryComparatorStillListsEveryRecordOnce)
{
    std::vector<int32_t> all;
    for (int i = 0; i < 50; ++i) {
        addRecords({ (i * 37) % 11 });
        all.push_back(i + 1);
    }
    Enumeration* e = m_store->enumerateRecords(nullptr, ByFirstByte::create(ByFirstByte::Mode::Random), false);
    ASSERT_NE(e, nullptr);
    std::vector<int32_t> ids = idsOf(e);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, all);
}

TEST_F(RmsEnumeration, EnumerationOfAClosedStoreKeepsItsIdsButReadsNothing)
{
    addRecords({ 1, 2 });
    Enumeration* e = m_store->enumerateRecords(nullptr, nullptr, false);
    m_store->closeRecordStore();
    EXPECT_EQ(e->numRecords(), 2);
    EXPECT_EQ(e->nextRecordId(), 1);
    EXPECT_EQ(e->nextRecord(), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::RecordStoreNotOpenException);
    EXPECT_EQ(e->nextRecordId(), 2) << "the failed read left the cursor";
}
