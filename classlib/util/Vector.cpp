/*
 * Each Vector keeps its elements in slots 0 to elementCount-1 of elementData and changes them only
 * under its own monitor. Methods holding that monitor call others that take it again, such as
 * removeElement and lastIndexOf. Growth goes through ensureCapacityHelper, which copies into a
 * larger array, and every removal nulls the slots it vacates. size and capacity read without the
 * monitor, pairing with the atomic stores in setCount and setData.
 */
#include "classlib/util/Vector.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

TOLV_REGISTER_CLASS(java_util_Vector, 71);

java_util_Vector* java_util_Vector::create(int32_t initialCapacity, int32_t increment)
{
    auto* vector = tolv::allocObject<java_util_Vector>();
    if (!vector || !vector->init(initialCapacity, increment))
        return nullptr;
    return vector;
}

java_util_Vector* java_util_Vector::create(java_util_Vector* other)
{
    auto* vector = tolv::allocObject<java_util_Vector>();
    if (!vector || !vector->init(other))
        return nullptr;
    return vector;
}

bool java_util_Vector::init(int32_t initialCapacity, int32_t increment)
{
    if (initialCapacity < 0) {
        tolv::raiseNew(tolv::exc::IllegalArgumentException, StaticClass::stringConstant(tolv::sc::kNegativeCapacityMessage));
        return false;
    }
    capacityIncrement = increment;
    ObjectArray* storage = ObjectArray::create(initialCapacity);
    // A missing or short array is treated as an exhausted heap, so it is logged and init fails.
    if (!storage || storage->count() != initialCapacity) {
        tolv::log("Vector: no memory for %d elements", initialCapacity);
        return false;
    }
    setData(storage);
    setCount(0);
    return true;
}

bool java_util_Vector::init(java_util_Vector* other)
{
    if (!tolv::nullCheck(other))
        return false;
    // The capacity comes from one read of other's size and the loop bound from another. Each
    // element is then read under other's monitor alone, so if other shrinks meanwhile, elementAt
    // raises and init fails with that exception pending.
    if (!init(other->size(), 0))
        return false;
    int32_t n = other->size();
    for (int32_t i = 0; i < n; ++i) {
        Object* element = other->elementAt(i);
        if (tolv::exceptionPending())
            return false;
        addElement(element);
    }
    return true;
}

int32_t java_util_Vector::size()
{
    return std::atomic_ref<int32_t>(elementCount).load(std::memory_order_relaxed);
}

bool java_util_Vector::isEmpty()
{
    return size() == 0;
}

bool java_util_Vector::contains(Object* o)
{
    return indexOf(o, 0) >= 0;
}

void java_util_Vector::clear()
{
    removeAllElements();
}

int32_t java_util_Vector::capacity()
{
    // The acquire load pairs with setData's release store, so a new array is seen fully made.
    ObjectArray* storage = std::atomic_ref<ObjectArray*>(elementData).load(std::memory_order_acquire);
    return storage ? storage->count() : 0;
}

bool java_util_Vector::matches(Object* o, Object* element)
{
    // A null o matches only null elements; otherwise the match is decided by o's equals.
    return o ? o->equals(element) : element == nullptr;
}

bool java_util_Vector::checkIndex(int32_t index)
{
    if (index >= 0 && index < elementCount)
        return true;
    tolv::raiseArrayIndexOutOfBounds(index);
    return false;
}

int32_t java_util_Vector::indexOf(Object* o)
{
    return indexOf(o, 0);
}

int32_t java_util_Vector::indexOf(Object* o, int32_t index)
{
    tolv::Synchronized lock(this);
    // A negative start would read before the first slot.
    if (index < 0) {
        tolv::raiseArrayIndexOutOfBounds(index);
        return -1;
    }
    // A start at or past the count runs no pass and gives -1 without raising.
    for (int32_t i = index; i < elementCount; ++i) {
        if (matches(o, elementData->get(i)))
            return i;
    }
    return -1;
}

int32_t java_util_Vector::lastIndexOf(Object* o)
{
    // The count is read under the monitor: read before it, a concurrent removal could turn the
    // search into an IndexOutOfBoundsException.
    tolv::Synchronized lock(this);
    // On an empty Vector this searches from -1, which runs no pass and gives -1.
    return lastIndexOf(o, elementCount - 1);
}

int32_t java_util_Vector::lastIndexOf(Object* o, int32_t index)
{
    tolv::Synchronized lock(this);
    // Only an index past the end raises; a negative one runs no pass and gives -1.
    if (index >= elementCount) {
        tolv::raiseNew(tolv::exc::IndexOutOfBoundsException, String::valueOf(index));
        return -1;
    }
    for (int32_t i = index; i >= 0; --i) {
        if (matches(o, elementData->get(i)))
            return i;
    }
    return -1;
}

Object* java_util_Vector::elementAt(int32_t index)
{
    tolv::Synchronized lock(this);
    if (!checkIndex(index))
        return nullptr;
    return elementData->get(index);
}

Object* java_util_Vector::get(int32_t index)
{
    return elementAt(index);
}

Object* java_util_Vector::firstElement()
{
    tolv::Synchronized lock(this);
    return elementCount > 0 ? elementData->get(0) : nullptr;
}

Object* java_util_Vector::lastElement()
{
    tolv::Synchronized lock(this);
    return elementCount > 0 ? elementData->get(elementCount - 1) : nullptr;
}

bool java_util_Vector::ensureCapacityHelper(int32_t minCapacity)
{
    int32_t oldCapacity = capacity();
    if (minCapacity <= oldCapacity)
        return true;
    // This grows by the increment when it is positive, else doubles, and never goes below
    // minCapacity. Capacity 10 becomes 13 with increment 3 and 20 with none, while a capacity of 0
    // doubles to 0 and so becomes minCapacity.
    int32_t newCapacity = capacityIncrement > 0 ? oldCapacity + capacityIncrement : oldCapacity * 2;
    if (newCapacity < minCapacity)
        newCapacity = minCapacity;
    ObjectArray* grown = ObjectArray::create(newCapacity);
    if (!grown || grown->count() != newCapacity) {
        tolv::log("Vector: no memory to grow to %d elements", newCapacity);
        return false;
    }
    // Only the live elements are copied, and the rest of the new array is left as made.
    java_lang_System::arraycopy(elementData, 0, grown, 0, elementCount);
    setData(grown);
    return true;
}

void java_util_Vector::addElement(Object* o)
{
    tolv::Synchronized lock(this);
    if (!ensureCapacityHelper(elementCount + 1))
        return;
    elementData->set(elementCount, o);
    setCount(elementCount + 1);
}

void java_util_Vector::add(Object* o)
{
    addElement(o);
}

void java_util_Vector::insertElementAt(Object* o, int32_t index)
{
    tolv::Synchronized lock(this);
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > elementCount) {
        tolv::raiseArrayIndexOutOfBounds(index);
        return;
    }
    if (!ensureCapacityHelper(elementCount + 1))
        return;
    java_lang_System::arraycopy(elementData, index, elementData, index + 1, elementCount - index);
    elementData->set(index, o);
    setCount(elementCount + 1);
}

void java_util_Vector::setElementAt(Object* o, int32_t index)
{
    tolv::Synchronized lock(this);
    if (checkIndex(index))
        elementData->set(index, o);
}

void java_util_Vector::set(int32_t index, Object* o)
{
    setElementAt(o, index);
}

void java_util_Vector::removeElementAt(int32_t index)
{
    tolv::Synchronized lock(this);
    if (!checkIndex(index))
        return;
    // Removing index 1 of 5 moves slots 2..4 down to 1..3, then nulls slot 4 so the array no
    // longer holds the moved-out reference.
    int32_t moved = elementCount - index - 1;
    if (moved > 0)
        java_lang_System::arraycopy(elementData, index + 1, elementData, index, moved);
    setCount(elementCount - 1);
    elementData->set(elementCount, nullptr);
}

bool java_util_Vector::removeElement(Object* o)
{
    // The monitor is held across the search and the removal, so the found index still names the
    // same element.
    tolv::Synchronized lock(this);
    int32_t i = indexOf(o, 0);
    if (i < 0)
        return false;
    removeElementAt(i);
    return true;
}

bool java_util_Vector::remove(Object* o)
{
    return removeElement(o);
}

void java_util_Vector::removeAllElements()
{
    tolv::Synchronized lock(this);
    for (int32_t i = 0; i < elementCount; ++i)
        elementData->set(i, nullptr);
    setCount(0);
}

void java_util_Vector::setSize(int32_t newSize)
{
    tolv::Synchronized lock(this);
    // A negative size would clear slots before the first one.
    if (newSize < 0) {
        tolv::raiseArrayIndexOutOfBounds(newSize);
        return;
    }
    // Storage is replaced only when newSize exceeds the capacity. Otherwise slots from newSize up
    // to the old count are nulled, which runs no pass when the size grows.
    if (newSize > elementCount && newSize > capacity()) {
        if (!ensureCapacityHelper(newSize))
            return;
    } else {
        for (int32_t i = newSize; i < elementCount; ++i)
            elementData->set(i, nullptr);
    }
    setCount(newSize);
}

void java_util_Vector::ensureCapacity(int32_t minCapacity)
{
    tolv::Synchronized lock(this);
    // A request at or below the capacity does nothing, and a failed growth only logs.
    if (minCapacity > capacity())
        ensureCapacityHelper(minCapacity);
}

void java_util_Vector::trimToSize()
{
    tolv::Synchronized lock(this);
    // When the allocation fails, the storage also stays as it is, with nothing logged here.
    if (elementCount >= capacity())
        return;
    ObjectArray* trimmed = ObjectArray::create(elementCount);
    if (!trimmed || trimmed->count() != elementCount)
        return;
    java_lang_System::arraycopy(elementData, 0, trimmed, 0, elementCount);
    setData(trimmed);
}

void java_util_Vector::copyInto(ObjectArray* array)
{
    tolv::Synchronized lock(this);
    if (!tolv::nullCheck(array))
        return;
    // A short array gets nothing: the first write, at the top index, would already be outside.
    if (array->count() < elementCount) {
        tolv::raiseArrayIndexOutOfBounds(elementCount - 1);
        return;
    }
    for (int32_t i = elementCount - 1; i >= 0; --i)
        array->set(i, elementData->get(i));
}
