#include "runtime/Arrays.h"

#include "runtime/Class.h"
#include "runtime/Log.h"
#include "runtime/MemoryManager.h"
#include "runtime/ObjectManager.h"
#include "runtime/Runtime.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <cstring>
#include <vector>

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
    tolv::freeMovable(data);
    data = nullptr;
}

void Array::initArray(int32_t elementCount, int32_t bytesPerElement)
{
    length = elementCount;
    if (elementCount < 0) {
        tolv::log("length of array should be >= 0");
        tolv::printStackTrace();
    }
    if (elementCount < 1)
        return;
    size_t bytes = static_cast<size_t>(elementCount) * static_cast<size_t>(bytesPerElement);
    void* body = tolv::allocMovable(bytes);
    if (!body) {
        tolv::log("array body of %zu bytes could not be allocated", bytes);
        return;
    }
    data = body;
    tolv::setBodyOwner(data, &data);
}

#define DEFINE_CREATE(Type)                                  \
    Type* Type::create(int32_t n)                            \
    {                                                        \
        Type* array = tolv::allocObject<Type>();             \
        if (!array)                                          \
            return nullptr;                                  \
        array->initArray(n, sizeof(Type::Element));          \
        return array;                                        \
    }

DEFINE_CREATE(BoolArray)
DEFINE_CREATE(ByteArray)
DEFINE_CREATE(CharArray)
DEFINE_CREATE(ShortArray)
DEFINE_CREATE(IntArray)
DEFINE_CREATE(Long64Array)
DEFINE_CREATE(FloatArray)
DEFINE_CREATE(DoubleArray)

#undef DEFINE_CREATE

ObjectArray* ObjectArray::create(int32_t elementClass, int32_t n)
{
    ObjectArray* array = tolv::allocObject<ObjectArray>();
    if (!array)
        return nullptr;
    array->initArray(n, sizeof(Object*));
    return array;
}

namespace {

template<typename T, typename V>
T* fillArray(std::initializer_list<V> values)
{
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
    switch (letter) {
    case 'B':
        return ByteArray::create(n);
    case 'C':
        return CharArray::create(n);
    case 'D':
        return DoubleArray::create(n);
    case 'F':
        return FloatArray::create(n);
    case 'I':
        return IntArray::create(n);
    case 'J':
        return Long64Array::create(n);
    case 'S':
        return ShortArray::create(n);
    case 'Z':
        return BoolArray::create(n);
    default:
        return ObjectArray::create(n);
    }
}

// Fills `array` for the descriptor after its first '[' and the remaining counts.
void fillMultiArray(ObjectArray* array, const char* descriptor, const int32_t* counts, size_t remaining)
{
    if (remaining == 0)
        return;
    int32_t n = array->count();
    for (int32_t i = 0; i < n; ++i) {
        Object* element;
        if (remaining > 1) {
            ObjectArray* inner = ObjectArray::create(counts[0]);
            if (inner)
                fillMultiArray(inner, descriptor + 1, counts + 1, remaining - 1);
            element = inner;
        } else {
            element = newLeafArray(descriptor[1], counts[0]);
        }
        array->set(i, element);
    }
}

}

ObjectArray* newMultiArray(const char* descriptor, std::initializer_list<int32_t> counts)
{
    if (counts.size() == 0 || counts.size() > 10 || !descriptor)
        return nullptr;
    // Every counted dimension needs its '[' (the leaf type letter follows the last one).
    size_t depth = 0;
    while (descriptor[depth] == '[')
        ++depth;
    if (counts.size() > depth || descriptor[depth] == 0) {
        log("newMultiArray: %zu dimensions for %s", counts.size(), descriptor);
        return nullptr;
    }
    std::vector<int32_t> dims(counts);
    ObjectArray* outer = ObjectArray::create(dims[0]);
    if (!outer)
        return nullptr;
    fillMultiArray(outer, descriptor + 1, dims.data() + 1, dims.size() - 1);
    return outer;
}

}
