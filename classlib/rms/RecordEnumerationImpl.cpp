/*
 * Registers the enumeration class and runs its cursor against the live store. Every positioned
 * read fetches the store's current id list through idAt, so the cursor is a plain index into
 * whatever the store holds at that moment. The next methods read at the index and then advance;
 * the previous methods step back and then read. Record bytes come from the store's getRecord.
 */
#include "classlib/rms/RecordEnumerationImpl.h"

#include "classlib/rms/RecordStore.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Numbers.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

#include <vector>

TOLV_REGISTER_CLASS(javax_microedition_rms_RecordEnumerationImpl, 107);

using Enumeration = javax_microedition_rms_RecordEnumerationImpl;

Enumeration* Enumeration::create(javax_microedition_rms_RecordStore* store)
{
    if (!tolv::nullCheck(store))
        return nullptr;
    auto* enumeration = tolv::allocObject<Enumeration>();
    if (!enumeration)
        return nullptr;
    enumeration->store = store;
    // The cursor starts before the first record.
    enumeration->reset();
    return enumeration;
}

void* Enumeration::castInterface(int32_t interfaceId)
{
    // Only the RecordEnumeration interface is offered; any other id gives null.
    if (interfaceId == javax_microedition_rms_RecordEnumeration::kInterfaceId)
        return static_cast<javax_microedition_rms_RecordEnumeration*>(this);
    return nullptr;
}

int32_t Enumeration::numRecords()
{
    // The whole store is counted, since no filter is applied.
    return store->getNumRecords();
}

ByteArray* Enumeration::nextRecord()
{
    int32_t id = 0;
    if (!idAt(index, id))
        return nullptr;
    ByteArray* record = store->getRecord(id);
    // On an exception the index is not advanced, so the next call tries the same record again.
    if (tolv::exceptionPending())
        return nullptr;
    ++index;
    return record;
}

int32_t Enumeration::nextRecordId()
{
    int32_t id = 0;
    if (!idAt(index, id))
        return 0;
    ++index;
    return id;
}

ByteArray* Enumeration::previousRecord()
{
    // Decremented even when idAt then fails: from position 0 the cursor ends at -1, and
    // hasPreviousElement stays false.
    --index;
    int32_t id = 0;
    if (!idAt(index, id))
        return nullptr;
    return store->getRecord(id);
}

int32_t Enumeration::previousRecordId()
{
    --index;
    int32_t id = 0;
    if (!idAt(index, id))
        return 0;
    return id;
}

bool Enumeration::hasNextElement()
{
    // Compared against the live count, so a record added after the cursor reached the end makes
    // this true again.
    return index < numRecords();
}

bool Enumeration::hasPreviousElement()
{
    return index > 0;
}

void Enumeration::reset()
{
    index = 0;
}

void Enumeration::rebuild()
{
}

void Enumeration::keepUpdated(bool)
{
}

bool Enumeration::isKeptUpdated()
{
    return false;
}

void Enumeration::destroy()
{
}

bool Enumeration::idAt(int32_t position, int32_t& id)
{
    // A fresh id list is taken on every step, so records added or removed through the store are
    // seen at once.
    std::vector<int32_t> ids = store->recordIds();
    if (tolv::exceptionPending())
        return false;
    if (position >= 0 && static_cast<size_t>(position) < ids.size()) {
        id = ids[static_cast<size_t>(position)];
        return true;
    }
    std::u16string text;
    if (String* lead = StaticClass::stringConstant(tolv::sc::kEmptyText))
        text = lead->toU16String();
    // The message is a constant text followed by the position in decimal.
    std::string digits = tolv::decimalText(position);
    text.append(digits.begin(), digits.end());
    tolv::raiseNew(tolv::exc::InvalidRecordIDException, String::create(text));
    return false;
}
