#pragma once
// java.util.Vector: a growable array of references guarded by the Vector's own monitor. Every
// locked operation holds the monitor for its whole run and releases it on every way out, also
// when it raises.

#include "runtime/Object.h"

#include <atomic>
#include <cstdint>

class ObjectArray;

class java_util_Vector : public Object {
public:
    static constexpr int32_t kClassId = 71;

    // new Vector(initialCapacity, capacityIncrement): a negative capacity raises
    // IllegalArgumentException; then, as when the heap is exhausted, the result is null.
    static java_util_Vector* create(int32_t initialCapacity = 10, int32_t capacityIncrement = 0);
    // new Vector(other): other's elements in order, capacity other's size.
    static java_util_Vector* create(java_util_Vector* other);
    // The constructor bodies; false when the storage could not be made.
    bool init(int32_t initialCapacity, int32_t capacityIncrement);
    bool init(java_util_Vector* other);

    // Slots 6 to 9.
    virtual int32_t size();
    virtual bool isEmpty();
    virtual bool contains(Object* o);
    virtual void clear();

    int32_t capacity();
    int32_t indexOf(Object* o);
    int32_t indexOf(Object* o, int32_t index);
    int32_t lastIndexOf(Object* o);
    int32_t lastIndexOf(Object* o, int32_t index);
    Object* elementAt(int32_t index);
    Object* get(int32_t index);
    // Null on an empty Vector.
    Object* firstElement();
    Object* lastElement();

    void addElement(Object* o);
    void add(Object* o);
    void insertElementAt(Object* o, int32_t index);
    void setElementAt(Object* o, int32_t index);
    void set(int32_t index, Object* o);
    void removeElementAt(int32_t index);
    bool removeElement(Object* o);
    bool remove(Object* o);
    void removeAllElements();
    void setSize(int32_t newSize);
    void ensureCapacity(int32_t minCapacity);
    void trimToSize();
    void copyInto(ObjectArray* array);

    static void listRefs(tolv::RefList& refs) { refs.add<java_util_Vector>(&java_util_Vector::elementData); }

    ObjectArray* elementData;
    int32_t elementCount;
    int32_t capacityIncrement;

protected:
    // Raises ArrayIndexOutOfBoundsException unless 0 <= index < elementCount.
    bool checkIndex(int32_t index);

private:
    // The storage grown to at least minCapacity; false (logged) when the heap is exhausted.
    bool ensureCapacityHelper(int32_t minCapacity);
    bool matches(Object* o, Object* element);
    // size, isEmpty and capacity read without the monitor, so the fields they read are written
    // atomically (under the monitor).
    void setCount(int32_t count) { std::atomic_ref<int32_t>(elementCount).store(count, std::memory_order_relaxed); }
    void setData(ObjectArray* data) { std::atomic_ref<ObjectArray*>(elementData).store(data, std::memory_order_release); }
};
