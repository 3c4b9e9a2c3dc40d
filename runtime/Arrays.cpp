/*
 * Creates Java arrays. ObjectManager::newArray gets the header from tolv::allocObject, then
 * initArray stores the length, takes the body from allocArrayData and records `data` as the body's
 * owner. Every create, fillVarargs and the multi-dimensional path go through these allocators.
 * newMultiArray checks the descriptor against the counts, then fillMultiArray builds nested
 * ObjectArrays recursively, and the last counted dimension holds leaf arrays typed by the
 * descriptor letter. CharArray::toString copies its units out before it allocates the String.
 */
#include "runtime/Arrays.h"

#include "runtime/Class.h"
#include "runtime/Log.h"
#include "runtime/MemoryManager.h"
#include "runtime/ObjectManager.h"
#include "runtime/OperandStack.h"
#include "runtime/Runtime.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <cstring>
#include <vector>

// The ids match each class's kClassId and its row in the class table of Class.cpp.
TOLV_REGISTER_CLASS(ObjectArray, 4);
TOLV_REGISTER_CLASS(BoolArray, 5);
TOLV_REGISTER_CLASS(ByteArray, 6);
TOLV_REGISTER_CLASS(CharArray, 7);
TOLV_REGISTER_CLASS(ShortArray, 8);
TOLV_REGISTER_CLASS(IntArray, 9);
TOLV_REGISTER_CLASS(Long64Array, 10);
TOLV_REGISTER_CLASS(FloatArray, 11);
TOLV_REGISTER_CLASS(DoubleArray, 12);

void Array::release()
{
    // Nulling data afterwards makes count() report 0, so later accesses raise the index exception
    // and touch no freed body.
    tolv::freeMovable(data);
    data = nullptr;
}

void Array::initArray(int32_t elementCount)
{
    length = elementCount;
    // A negative count is only logged: length keeps it, allocArrayData returns null for it, so
    // count() gives 0 and every index check fails.
    if (elementCount < 0) {
        tolv::log("length of array should be >= 0");
        tolv::printStackTrace();
    }
    // The body must exist before its owner is recorded; setArrayDataOwner does nothing for a null
    // body.
    data = tolv::allocArrayData(this);
    tolv::setArrayDataOwner(this, &data);
}

namespace tolv {

void* allocArrayData(Array* array)
{
    if (!array || array->length < 1)
        return nullptr;
    // length is at least 1 here: an IntArray of 10 asks for 10 x 4 = 40 bytes.
    size_t bytes = static_cast<size_t>(array->length) * static_cast<size_t>(array->elementSize());
    void* body = allocMovable(bytes);
    if (!body)
        log("array body of %zu bytes could not be allocated", bytes);
    return body;
}

void setArrayDataOwner(Array* array, void* dataField)
{
    if (array && array->data)
        setBodyOwner(array->data, dataField);
}

}

template<typename T>
T* ObjectManager::newArray(int32_t length)
{
    T* array = tolv::allocObject<T>();
    // A failed header allocation returns null without raising any exception here.
    if (!array)
        return nullptr;
    array->initArray(length);
    return array;
}

// The element class is not recorded: elements are only known to be references.
ObjectArray* ObjectManager::newObjectArray(int32_t, int32_t length) { return newArray<ObjectArray>(length); }
BoolArray* ObjectManager::newBooleanArray(int32_t length) { return newArray<BoolArray>(length); }
ByteArray* ObjectManager::newByteArray(int32_t length) { return newArray<ByteArray>(length); }
CharArray* ObjectManager::newCharArray(int32_t length) { return newArray<CharArray>(length); }
ShortArray* ObjectManager::newShortArray(int32_t length) { return newArray<ShortArray>(length); }
IntArray* ObjectManager::newIntArray(int32_t length) { return newArray<IntArray>(length); }
Long64Array* ObjectManager::newLongArray(int32_t length) { return newArray<Long64Array>(length); }
FloatArray* ObjectManager::newFloatArray(int32_t length) { return newArray<FloatArray>(length); }
DoubleArray* ObjectManager::newDoubleArray(int32_t length) { return newArray<DoubleArray>(length); }

ObjectArray* ObjectArray::create(int32_t elementClass, int32_t n) { return ObjectManager::newObjectArray(elementClass, n); }
BoolArray* BoolArray::create(int32_t n) { return ObjectManager::newBooleanArray(n); }
ByteArray* ByteArray::create(int32_t n) { return ObjectManager::newByteArray(n); }
CharArray* CharArray::create(int32_t n) { return ObjectManager::newCharArray(n); }
ShortArray* ShortArray::create(int32_t n) { return ObjectManager::newShortArray(n); }
IntArray* IntArray::create(int32_t n) { return ObjectManager::newIntArray(n); }
Long64Array* Long64Array::create(int32_t n) { return ObjectManager::newLongArray(n); }
FloatArray* FloatArray::create(int32_t n) { return ObjectManager::newFloatArray(n); }
DoubleArray* DoubleArray::create(int32_t n) { return ObjectManager::newDoubleArray(n); }

namespace {

template<typename T, typename V>
T* fillArray(std::initializer_list<V> values)
{
    // If the body could not be allocated, count() is 0 and each set below raises
    // ArrayIndexOutOfBounds as the pending exception.
    T* array = T::create(static_cast<int32_t>(values.size()));
    if (!array)
        return nullptr;
    int32_t i = 0;
    for (V v : values)
        array->set(i++, v);
    return array;
}

}

ByteArray* ByteArray::fillVarargs(std::initializer_list<int8_t> values) { return fillArray<ByteArray>(values); }
ShortArray* ShortArray::fillVarargs(std::initializer_list<int16_t> values) { return fillArray<ShortArray>(values); }
IntArray* IntArray::fillVarargs(std::initializer_list<int32_t> values) { return fillArray<IntArray>(values); }

String* CharArray::toString()
{
    int32_t n = 0;
    int32_t total = count();
    // Stops at the first 0 unit, or after count() units when there is none.
    while (n < total && elements()[n] != 0)
        ++n;
    // Copy out first: the String's allocation may move this array's body.
    std::u16string units(elements(), elements() + n);
    return tolv::newString(std::u16string_view(units));
}

namespace tolv {

namespace {

Array* newLeafArray(char letter, int32_t n)
{
    // Any letter other than the eight primitive ones, such as 'L' or '[', gives an array of
    // references tagged with Object's class id.
    switch (letter) {
    case 'B':
        return ObjectManager::newByteArray(n);
    case 'C':
        return ObjectManager::newCharArray(n);
    case 'D':
        return ObjectManager::newDoubleArray(n);
    case 'F':
        return ObjectManager::newFloatArray(n);
    case 'I':
        return ObjectManager::newIntArray(n);
    case 'J':
        return ObjectManager::newLongArray(n);
    case 'S':
        return ObjectManager::newShortArray(n);
    case 'Z':
        return ObjectManager::newBooleanArray(n);
    default:
        return ObjectManager::newObjectArray(Object::kClassId, n);
    }
}

}

}

// descriptor[0] is the '[' of this array's element type and descriptor[1] the letter after it. For
// "[[I" with counts {2, 3}, the outer array gets "[I" and {3}, and each of its 2 elements becomes
// newLeafArray('I', 3).
void OperandStack::fillMultiArray(ObjectArray* array, const char* descriptor, const int32_t* counts, size_t remaining)
{
    // With no count left, the elements stay null.
    if (remaining == 0)
        return;
    int32_t n = array->count();
    for (int32_t i = 0; i < n; ++i) {
        Object* element;
        if (remaining > 1) {
            // An inner array that cannot be created is stored as a null element.
            ObjectArray* inner = ObjectArray::create(counts[0]);
            if (inner)
                fillMultiArray(inner, descriptor + 1, counts + 1, remaining - 1);
            element = inner;
        } else {
            element = tolv::newLeafArray(descriptor[1], counts[0]);
        }
        array->set(i, element);
    }
}

namespace tolv {

ObjectArray* newMultiArray(const char* descriptor, std::initializer_list<int32_t> counts)
{
    // Rejects a null descriptor, no counts, or more than 10 counts.
    if (counts.size() == 0 || counts.size() > 10 || !descriptor)
        return nullptr;
    // Every counted dimension needs its '[' (the leaf type letter follows the last one).
    size_t depth = 0;
    while (descriptor[depth] == '[')
        ++depth;
    // Needs at least as many '[' as counts, followed by a letter: "[[I" with three counts has
    // depth 2 and is rejected, while "[[[I" with two counts leaves the innermost dimension null.
    if (counts.size() > depth || descriptor[depth] == 0) {
        log("newMultiArray: %zu dimensions for %s", counts.size(), descriptor);
        return nullptr;
    }
    // The copy gives fillMultiArray a pointer to the counts after the first.
    std::vector<int32_t> dims(counts);
    ObjectArray* outer = ObjectArray::create(dims[0]);
    if (!outer)
        return nullptr;
    OperandStack::fillMultiArray(outer, descriptor + 1, dims.data() + 1, dims.size() - 1);
    return outer;
}

}
