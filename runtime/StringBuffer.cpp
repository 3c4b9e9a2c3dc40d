/*
 * Implements the StringBuffer methods. Every insert and append turns its value into UTF-16 units
 * held outside managed memory, through decodeLatin1 for narrow text or toU16String for a String,
 * and hands them to insertUnits. insertUnits checks the offset, grows the body, shifts the tail
 * right, copies the units in and rewrites the terminator. grow is the only place here that
 * allocates a body: it copies the old units, frees the old body and makes `value` its owner.
 * deleteRange, reverse and getChars work in place on `value`.
 */
#include "runtime/StringBuffer.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Numbers.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <cstring>
#include <limits>

TOLV_REGISTER_CLASS(StringBuffer, 3);

namespace {

// grow refuses anything larger, because `capacity` is an int32_t; callers compute sizes in int64_t
// and let this check catch overflow.
constexpr int64_t kMaxCapacity = std::numeric_limits<int32_t>::max();

void raiseIndexOutOfBounds()
{
    tolv::raiseNew(tolv::exc::IndexOutOfBoundsException);
}

}

StringBuffer* StringBuffer::create(int32_t initialCapacity)
{
    auto* buffer = tolv::allocObject<StringBuffer>();
    if (!buffer)
        return nullptr;
    buffer->init(initialCapacity);
    return buffer;
}

StringBuffer* StringBuffer::create(String* s)
{
    auto* buffer = tolv::allocObject<StringBuffer>();
    if (!buffer)
        return nullptr;
    buffer->init(s);
    return buffer;
}

void StringBuffer::init(int32_t initialCapacity)
{
    count = 0;
    // A capacity of 0 or less skips grow, so no body is allocated.
    if (initialCapacity > 0)
        grow(initialCapacity);
}

void StringBuffer::init(String* s)
{
    // A null String still leaves a usable buffer with the default capacity.
    if (!tolv::nullCheck(s)) {
        init(kDefaultCapacity);
        return;
    }
    // The text is copied out first, because growing allocates and may move the body of s.
    std::u16string text = s->toU16String();
    count = 0;
    // The capacity is length + 1. For "abc" that is 4, exactly the 3 + 0 + 1 that insertUnits
    // needs, so it does not grow again.
    if (!grow(static_cast<int64_t>(text.size()) + 1))
        return;
    insertUnits(0, text.data(), static_cast<int32_t>(text.size()));
}

void StringBuffer::release()
{
    tolv::freeMovable(value);
    value = nullptr;
}

String* StringBuffer::toString()
{
    return String::create(this);
}

std::u16string StringBuffer::toU16String() const
{
    if (!value)
        return {};
    return std::u16string(value, value + count);
}

bool StringBuffer::grow(int64_t newCapacity)
{
    if (newCapacity > kMaxCapacity) {
        tolv::log("StringBuffer: capacity of %lld units refused", static_cast<long long>(newCapacity));
        return false;
    }
    auto* body = static_cast<char16_t*>(tolv::allocMovable(static_cast<size_t>(newCapacity) * sizeof(char16_t)));
    if (!body) {
        tolv::log("StringBuffer: no memory for %lld units", static_cast<long long>(newCapacity));
        return false;
    }
    // `value` is read only now: the allocation may have moved the old body.
    if (value && capacity > 0)
        std::memcpy(body, value, static_cast<size_t>(capacity) * sizeof(char16_t));
    tolv::freeMovable(value);
    value = body;
    tolv::setBodyOwner(value, &value);
    capacity = static_cast<int32_t>(newCapacity);
    return true;
}

void StringBuffer::terminate()
{
    // When count equals capacity there is no slot left for the 0 unit, so none is written.
    if (count < capacity)
        value[count] = 0;
}

void StringBuffer::setLength(int32_t n)
{
    if (n < 0) {
        raiseIndexOutOfBounds();
        return;
    }
    // With capacity 16: n = 10 writes a 0 at 10; n = 16 neither writes nor grows; n = 20 grows to
    // 32; n = 40 grows to 40. A failed grow leaves count unchanged.
    if (n < capacity)
        value[n] = 0;
    else if (n > capacity && !grow(std::max<int64_t>(2 * static_cast<int64_t>(capacity), n)))
        return;
    count = n;
}

void StringBuffer::ensureCapacity(int32_t minimum)
{
    // This adds no unit for the terminator. Capacity 16 with minimum 20 grows to 32.
    if (capacity < minimum)
        grow(std::max<int64_t>(minimum, 2 * static_cast<int64_t>(capacity)));
}

StringBuffer* StringBuffer::insertUnits(int32_t offset, const char16_t* units, int32_t n)
{
    if (offset < 0 || offset > count || n < 0) {
        raiseIndexOutOfBounds();
        return this;
    }
    // With count 16, n = 1 and capacity 16, needed is 18, so the body grows to 32.
    int64_t needed = static_cast<int64_t>(count) + n + 1;
    if (capacity < needed && !grow(std::max(needed, 2 * static_cast<int64_t>(capacity))))
        return this;
    // An empty insert is still validated and may still grow.
    if (n == 0)
        return this;
    // The ranges overlap, so the tail moves with memmove before the new units are written over the
    // gap.
    std::memmove(value + offset + n, value + offset, static_cast<size_t>(count - offset) * sizeof(char16_t));
    std::memcpy(value + offset, units, static_cast<size_t>(n) * sizeof(char16_t));
    count += n;
    terminate();
    return this;
}

StringBuffer* StringBuffer::insertText(int32_t offset, std::string_view latin1)
{
    // The units are decoded into a local string, so insertUnits never reads from a body that
    // growth could move.
    std::u16string units = tolv::decodeLatin1(latin1);
    return insertUnits(offset, units.data(), static_cast<int32_t>(units.size()));
}

StringBuffer* StringBuffer::insert(int32_t offset, String* s)
{
    if (!s)
        return insertText(offset, "null");
    std::u16string units = s->toU16String();
    return insertUnits(offset, units.data(), static_cast<int32_t>(units.size()));
}

StringBuffer* StringBuffer::insert(int32_t offset, Object* object)
{
    if (!object)
        return insertText(offset, "null");
    // If toString returns null, the String overload inserts "null".
    return insert(offset, object->toString());
}

StringBuffer* StringBuffer::insert(int32_t offset, bool b)
{
    return insertText(offset, b ? "true" : "false");
}

StringBuffer* StringBuffer::insert(int32_t offset, char16_t c)
{
    return insertUnits(offset, &c, 1);
}

StringBuffer* StringBuffer::insert(int32_t offset, int32_t i)
{
    return insertText(offset, tolv::decimalText(i));
}

StringBuffer* StringBuffer::insert(int32_t offset, int64_t l)
{
    return insertText(offset, tolv::decimalText(l));
}

StringBuffer* StringBuffer::insert(int32_t offset, float f)
{
    return insertText(offset, tolv::fixedText(static_cast<double>(f)));
}

StringBuffer* StringBuffer::insert(int32_t offset, double d)
{
    return insertText(offset, tolv::fixedText(d));
}

StringBuffer* StringBuffer::insert(int32_t offset, const char* narrow)
{
    return insertText(offset, narrow ? std::string_view(narrow) : std::string_view("null"));
}

StringBuffer* StringBuffer::deleteRange(int32_t start, int32_t end)
{
    if (start < 0) {
        raiseIndexOutOfBounds();
        return this;
    }
    // With count 5, deleteRange(2, 10) removes 3 units. A start at or past count removes nothing.
    end = std::min(end, count);
    if (end <= start)
        return this;
    std::memmove(value + start, value + end, static_cast<size_t>(count - end) * sizeof(char16_t));
    count -= end - start;
    terminate();
    return this;
}

StringBuffer* StringBuffer::deleteCharAt(int32_t index)
{
    // Using int64_t avoids overflow at index INT32_MAX. An index at or past count deletes nothing;
    // a negative index raises in deleteRange.
    return deleteRange(index, static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(index) + 1, count)));
}

StringBuffer* StringBuffer::reverse()
{
    // The guard skips an empty buffer, where `value` may still be null.
    if (count > 0)
        std::reverse(value, value + count);
    return this;
}

void StringBuffer::getChars(int32_t srcBegin, int32_t srcEnd, CharArray* dst, int32_t dstBegin)
{
    // The source range is checked first, then dst for null, then the destination range.
    if (srcBegin < 0 || srcBegin > srcEnd || srcEnd > count) {
        raiseIndexOutOfBounds();
        return;
    }
    if (!tolv::nullCheck(dst))
        return;
    int32_t n = srcEnd - srcBegin;
    if (!dst->checkRange(dstBegin, n)) {
        tolv::raiseArrayIndexOutOfBounds(dstBegin);
        return;
    }
    if (n > 0)
        std::memcpy(dst->elements() + dstBegin, value + srcBegin, static_cast<size_t>(n) * sizeof(char16_t));
}
