#include "classlib/rms/RecordEnumerationImpl.h"

#include "classlib/rms/RecordComparator.h"
#include "classlib/rms/RecordFilter.h"
#include "classlib/rms/RecordStore.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Numbers.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <algorithm>

TOLV_REGISTER_CLASS(javax_microedition_rms_RecordEnumerationImpl, 107);

using Enumeration = javax_microedition_rms_RecordEnumerationImpl;

Enumeration* Enumeration::create(javax_microedition_rms_RecordStore* store, Object* filter, Object* comparator,
                                 bool keepUpdated)
{
    if (!tolv::nullCheck(store))
        return nullptr;
    auto* enumeration = tolv::allocObject<Enumeration>();
    if (!enumeration)
        return nullptr;
    enumeration->store = store;
    enumeration->filter = filter;
    enumeration->comparator = comparator;
    enumeration->kept = keepUpdated;
    enumeration->rebuild();
    if (tolv::exceptionPending())
        return nullptr;
    enumeration->reset();
    return enumeration;
}

void* Enumeration::castInterface(int32_t interfaceId)
{
    if (interfaceId == javax_microedition_rms_RecordEnumeration::kInterfaceId)
        return static_cast<javax_microedition_rms_RecordEnumeration*>(this);
    return nullptr;
}

int32_t Enumeration::numRecords()
{
    refresh();
    return recordCount;
}

ByteArray* Enumeration::nextRecord()
{
    refresh();
    int32_t id = 0;
    if (tolv::exceptionPending() || !idAt(index, id))
        return nullptr;
    ByteArray* record = store->getRecord(id);
    if (tolv::exceptionPending())
        return nullptr;
    ++index;
    return record;
}

int32_t Enumeration::nextRecordId()
{
    refresh();
    int32_t id = 0;
    if (tolv::exceptionPending() || !idAt(index, id))
        return 0;
    ++index;
    return id;
}

ByteArray* Enumeration::previousRecord()
{
    refresh();
    int32_t id = 0;
    if (tolv::exceptionPending() || !idAt(index - 1, id))
        return nullptr;
    ByteArray* record = store->getRecord(id);
    if (tolv::exceptionPending())
        return nullptr;
    --index;
    return record;
}

int32_t Enumeration::previousRecordId()
{
    refresh();
    int32_t id = 0;
    if (tolv::exceptionPending() || !idAt(index - 1, id))
        return 0;
    --index;
    return id;
}

bool Enumeration::hasNextElement()
{
    refresh();
    return index < recordCount;
}

bool Enumeration::hasPreviousElement()
{
    refresh();
    return index > 0;
}

void Enumeration::reset()
{
    index = 0;
}

void Enumeration::rebuild()
{
    // A closed store keeps what was gathered last.
    if (!store->isOpen())
        return;
    uint64_t changes = store->changeCount();
    std::vector<int32_t> ids = store->recordIds();
    std::vector<int32_t> chosen;
    if (!filter && !comparator)
        chosen = std::move(ids);
    else if (!gather(ids, chosen))
        return;
    auto count = static_cast<int32_t>(chosen.size());
    IntArray* list = IntArray::create(count);
    if (!list)
        return;
    for (int32_t i = 0; i < count; ++i)
        list->set(i, chosen[static_cast<size_t>(i)]);
    records = list;
    recordCount = count;
    builtAt = changes;
    index = std::min(index, recordCount);
}

void Enumeration::keepUpdated(bool keepUpdated)
{
    kept = keepUpdated;
    if (kept)
        rebuild();
}

bool Enumeration::isKeptUpdated()
{
    return kept;
}

void Enumeration::destroy()
{
}

void Enumeration::refresh()
{
    bool follows = kept || (!filter && !comparator);
    if (follows && store->isOpen() && store->changeCount() != builtAt)
        rebuild();
}

bool Enumeration::idAt(int32_t position, int32_t& id)
{
    if (position >= 0 && position < recordCount) {
        id = records->get(position);
        return true;
    }
    std::u16string text;
    if (String* lead = StaticClass::stringConstant(26))
        text = lead->toU16String();
    std::string digits = tolv::decimalText(position);
    text.append(digits.begin(), digits.end());
    tolv::raiseNew(tolv::exc::InvalidRecordIDException, String::create(text));
    return false;
}

bool Enumeration::gather(const std::vector<int32_t>& ids, std::vector<int32_t>& chosen)
{
    auto count = static_cast<int32_t>(ids.size());
    ObjectArray* data = ObjectArray::create(ByteArray::kClassId, count);
    if (!data)
        return false;
    auto* accepts = tolv::asInterface<javax_microedition_rms_RecordFilter>(filter);
    std::vector<int32_t> order;
    for (int32_t i = 0; i < count; ++i) {
        ByteArray* record = store->getRecord(ids[static_cast<size_t>(i)]);
        // A record deleted by another thread since the ids were taken is simply left out.
        if (tolv::catchPending({ tolv::exc::InvalidRecordIDException }))
            continue;
        if (tolv::exceptionPending())
            return false;
        data->set(i, record);
        if (accepts) {
            bool keep = accepts->matches(record);
            if (tolv::exceptionPending())
                return false;
            if (!keep)
                continue;
        }
        order.push_back(i);
    }
    if (comparator && !sortByComparator(data, order))
        return false;
    chosen.clear();
    for (int32_t position : order)
        chosen.push_back(ids[static_cast<size_t>(position)]);
    return true;
}

bool Enumeration::sortByComparator(ObjectArray* data, std::vector<int32_t>& order)
{
    auto* orders = tolv::asInterface<javax_microedition_rms_RecordComparator>(comparator);
    if (!orders)
        return true;
    // A stable bottom-up merge sort: it stays in bounds whatever the comparator answers, and a
    // record moves ahead of an earlier one only when the earlier one FOLLOWS it.
    size_t n = order.size();
    std::vector<int32_t> merged(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t low = 0; low < n; low += 2 * width) {
            size_t middle = std::min(low + width, n);
            size_t high = std::min(low + 2 * width, n);
            size_t left = low;
            size_t right = middle;
            size_t out = low;
            while (left < middle && right < high) {
                auto* first = static_cast<ByteArray*>(data->get(order[left]));
                auto* second = static_cast<ByteArray*>(data->get(order[right]));
                int32_t answer = orders->compare(first, second);
                if (tolv::exceptionPending())
                    return false;
                merged[out++] = answer > 0 ? order[right++] : order[left++];
            }
            while (left < middle)
                merged[out++] = order[left++];
            while (right < high)
                merged[out++] = order[right++];
        }
        order.swap(merged);
    }
    return true;
}
