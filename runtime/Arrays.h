#pragma once
// Java arrays: an object with the element count and a body in the movable heap owned by the
// `data` field. Every element access is bounds-checked: a bad index raises
// java_lang_ArrayIndexOutOfBoundsException as the pending exception and touches nothing.

#include "runtime/Exceptions.h"
#include "runtime/Object.h"
// java_lang_System::arraycopy belongs with the arrays it copies: this header brings it along.
#include "runtime/System.h"

#include <cstdint>
#include <initializer_list>

class Array : public Object {
public:
    void release() override;
    // Slot 6: bytes per element.
    virtual int32_t elementSize() = 0;

    // Elements that really exist: a negative creation count is kept in `length`, and a body
    // that could not be allocated leaves none.
    int32_t count() const { return data && length > 0 ? length : 0; }
    bool checkIndex(int32_t index)
    {
        if (static_cast<uint32_t>(index) < static_cast<uint32_t>(count()))
            return true;
        tolv::raiseArrayIndexOutOfBounds(index);
        return false;
    }
    bool checkRange(int32_t offset, int32_t n) const
    {
        return offset >= 0 && n >= 0 && static_cast<int64_t>(offset) + n <= count();
    }

    int32_t length;
    void* data;

protected:
    friend class ObjectManager;
    // The constructor's steps after the header: writes length (logging a negative count), then
    // the zeroed body (tolv::allocArrayData) and its owner (tolv::setArrayDataOwner).
    void initArray(int32_t elementCount);
};

// Arrays of one primitive element type.
template<typename E, int32_t Id>
class PrimitiveArray : public Array {
public:
    using Element = E;
    static constexpr int32_t kClassId = Id;

    int32_t elementSize() override { return sizeof(E); }

    E* elements() { return static_cast<E*>(data); }
    E get(int32_t index) { return checkIndex(index) ? elements()[index] : E {}; }
    void set(int32_t index, E value)
    {
        if (checkIndex(index))
            elements()[index] = value;
    }
};

// Each class's create(length) is ObjectManager's allocator of that class (newIntArray, ...).
class BoolArray final : public PrimitiveArray<int8_t, 5> {
public:
    static BoolArray* create(int32_t length);
};
class ByteArray final : public PrimitiveArray<int8_t, 6> {
public:
    static ByteArray* create(int32_t length);
    // An array literal: a new array of the values in order (an empty list gives length 0).
    static ByteArray* fillVarargs(std::initializer_list<int8_t> values);
};
class CharArray final : public PrimitiveArray<char16_t, 7> {
public:
    static CharArray* create(int32_t length);
    // The units up to the first 0 unit (or all of them).
    String* toString() override;
};
class ShortArray final : public PrimitiveArray<int16_t, 8> {
public:
    static ShortArray* create(int32_t length);
    static ShortArray* fillVarargs(std::initializer_list<int16_t> values);
};
class IntArray final : public PrimitiveArray<int32_t, 9> {
public:
    static IntArray* create(int32_t length);
    static IntArray* fillVarargs(std::initializer_list<int32_t> values);
};
class Long64Array final : public PrimitiveArray<int64_t, 10> {
public:
    static Long64Array* create(int32_t length);
};
class FloatArray final : public PrimitiveArray<float, 11> {
public:
    static FloatArray* create(int32_t length);
};
class DoubleArray final : public PrimitiveArray<double, 12> {
public:
    static DoubleArray* create(int32_t length);
};

// Reference arrays of every element type: 8-byte elements holding object starts.
class ObjectArray final : public Array {
public:
    static constexpr int32_t kClassId = 4;

    // The element class is not recorded: elements are only known to be references.
    static ObjectArray* create(int32_t elementClass, int32_t length);
    static ObjectArray* create(int32_t length) { return create(0, length); }

    int32_t elementSize() override { return sizeof(Object*); }
    Object** elements() { return static_cast<Object**>(data); }
    Object* get(int32_t index) { return checkIndex(index) ? elements()[index] : nullptr; }
    void set(int32_t index, Object* value)
    {
        if (checkIndex(index))
            elements()[index] = value;
    }
};

namespace tolv {

// An array's body: null when its length is below 1; else length x elementSize() zeroed bytes
// from the movable heap, or from the C library when the heap cannot give them (such a body has
// no owner and never moves). Null, logged, when neither can.
void* allocArrayData(Array* array);
// Records dataField (the array's `data`) as the owner of its body, so compaction rewrites it
// when the body moves. Nothing for a null body or one from the C library.
void setArrayDataOwner(Array* array, void* dataField);

// `multianewarray`: counts outermost first; the last dimension's element type follows the
// descriptor letter after the last counted '['; dimensions without a count stay null.
ObjectArray* newMultiArray(const char* descriptor, std::initializer_list<int32_t> counts);

}
