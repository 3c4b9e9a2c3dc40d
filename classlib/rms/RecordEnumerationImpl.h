#pragma once
// The RecordEnumeration that RecordStore.enumerateRecords returns: the ids of the records a
// filter accepts, in the order a comparator gives (by id without one), and a cursor over them.
//
// The ids are gathered again (rebuilt) before each use once the store has changed, when the
// enumeration is kept updated or has neither filter nor comparator (then it simply follows the
// store's id list); otherwise only rebuild() gathers them again. The cursor keeps its position
// across a rebuild, limited to the new length.

#include "classlib/rms/RecordEnumeration.h"
#include "runtime/Object.h"

#include <cstdint>
#include <vector>

class IntArray;
class ObjectArray;
class javax_microedition_rms_RecordStore;

class javax_microedition_rms_RecordEnumerationImpl : public Object, public javax_microedition_rms_RecordEnumeration {
public:
    static constexpr int32_t kClassId = 107;

    // Null when the heap is exhausted, or (with the exception pending) when gathering the
    // records raised.
    static javax_microedition_rms_RecordEnumerationImpl* create(javax_microedition_rms_RecordStore* store, Object* filter,
                                                                Object* comparator, bool keepUpdated);

    void* castInterface(int32_t interfaceId) override;

    int32_t numRecords() override;
    // Past the end: InvalidRecordIDException, the cursor stays. Exceptions of the store's
    // getRecord pass through, and the cursor stays then too.
    ByteArray* nextRecord() override;
    int32_t nextRecordId() override;
    // Before the start: InvalidRecordIDException, the cursor stays.
    ByteArray* previousRecord() override;
    int32_t previousRecordId() override;
    bool hasNextElement() override;
    bool hasPreviousElement() override;
    void reset() override;
    void rebuild() override;
    // Turning it on rebuilds at once.
    void keepUpdated(bool keepUpdated) override;
    bool isKeptUpdated() override;
    // Nothing to free: the enumeration stays usable.
    void destroy() override;

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<javax_microedition_rms_RecordEnumerationImpl>(
            &javax_microedition_rms_RecordEnumerationImpl::store, &javax_microedition_rms_RecordEnumerationImpl::filter,
            &javax_microedition_rms_RecordEnumerationImpl::comparator, &javax_microedition_rms_RecordEnumerationImpl::records);
    }

    // The cursor: the position of the next element.
    int32_t index;
    javax_microedition_rms_RecordStore* store;
    Object* filter;
    Object* comparator;
    // The ids listed, `recordCount` of them.
    IntArray* records;
    int32_t recordCount;
    bool kept;
    // The store's change count when the ids were gathered.
    uint64_t builtAt;

private:
    void refresh();
    // The id at position, or (with InvalidRecordIDException pending) 0.
    bool idAt(int32_t position, int32_t& id);
    // Reads every listed record, keeps those the filter accepts and sorts them.
    bool gather(const std::vector<int32_t>& ids, std::vector<int32_t>& chosen);
    bool sortByComparator(ObjectArray* data, std::vector<int32_t>& order);
};
