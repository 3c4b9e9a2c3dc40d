#pragma once
// The RecordEnumeration that RecordStore.enumerateRecords returns: a cursor over the store's own
// list of record ids, in the order the records were added (ascending ids). It keeps no copy, so
// records added or deleted through the store show at once; filter, comparator and keep-updated
// are not supported, and rebuild and keepUpdated do nothing.
//
// The cursor is the position of the next element. Reading the id at a position outside the list
// raises InvalidRecordIDException whose message is the position in decimal: the next methods read
// before they move, so the cursor stays; the previous methods move before they read, so it has
// moved.

#include "classlib/rms/RecordEnumeration.h"
#include "runtime/Object.h"

#include <cstdint>

class javax_microedition_rms_RecordStore;

class javax_microedition_rms_RecordEnumerationImpl : public Object, public javax_microedition_rms_RecordEnumeration {
public:
    static constexpr int32_t kClassId = 107;

    // Null when the heap is exhausted or the store is null.
    static javax_microedition_rms_RecordEnumerationImpl* create(javax_microedition_rms_RecordStore* store);

    void* castInterface(int32_t interfaceId) override;

    int32_t numRecords() override;
    // Exceptions of the store's getRecord pass through; the cursor stays then.
    ByteArray* nextRecord() override;
    int32_t nextRecordId() override;
    ByteArray* previousRecord() override;
    int32_t previousRecordId() override;
    bool hasNextElement() override;
    bool hasPreviousElement() override;
    void reset() override;
    void rebuild() override;
    void keepUpdated(bool keepUpdated) override;
    // Always false.
    bool isKeptUpdated() override;
    // Nothing to free: the enumeration stays usable.
    void destroy() override;

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<javax_microedition_rms_RecordEnumerationImpl>(&javax_microedition_rms_RecordEnumerationImpl::store);
    }

    // The cursor: the position of the next element.
    int32_t index;
    javax_microedition_rms_RecordStore* store;

private:
    // The id at position, or (with InvalidRecordIDException or the store's exception pending)
    // false.
    bool idAt(int32_t position, int32_t& id);
};
