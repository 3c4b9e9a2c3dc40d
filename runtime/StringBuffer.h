#pragma once
// The growable UTF-16 text behind all string building. `value` is a movable body of `capacity`
// units owned by that field (null while the capacity is 0); the first `count` units are the
// text, and the unit at `count` is kept 0 whenever it lies inside the capacity.
//
// Growth doubles the capacity or takes what is needed plus one unit for the terminator,
// whichever is more, so repeated appends stay linear. Offsets are checked: a bad one raises
// java_lang_IndexOutOfBoundsException as the pending exception and changes nothing.

#include "runtime/Object.h"

#include <cstdint>
#include <string>
#include <string_view>

class CharArray;
class String;

class StringBuffer final : public Object {
public:
    static constexpr int32_t kClassId = 3;
    static constexpr int32_t kDefaultCapacity = 16;

    // `new StringBuffer(...)`; null when the heap is exhausted.
    static StringBuffer* create(int32_t capacity = kDefaultCapacity);
    static StringBuffer* create(String* s);

    // The constructor bodies. A negative capacity is taken as 0.
    void init(int32_t initialCapacity);
    // Capacity s.length() + 1, holding the characters of s.
    void init(String* s);

    void release() override;
    String* toString() override;

    int32_t length() const { return count; }
    // Shorter: the unit at n becomes 0. Longer: units between the old count and n keep whatever
    // they held before (zero unless an earlier, longer text left them). A negative n raises.
    void setLength(int32_t n);
    void ensureCapacity(int32_t minimum);

    // The core of every insert and append. `units` must not point into a managed body: growing
    // allocates and may move bodies.
    StringBuffer* insertUnits(int32_t offset, const char16_t* units, int32_t n);

    // null inserts "null"; booleans "true" or "false"; numbers as "%d", the 64-bit decimal and
    // "%f" (six decimals, any locale); a C string as ISO-8859-1.
    StringBuffer* insert(int32_t offset, String* s);
    StringBuffer* insert(int32_t offset, Object* object);
    StringBuffer* insert(int32_t offset, bool b);
    StringBuffer* insert(int32_t offset, char16_t c);
    StringBuffer* insert(int32_t offset, int32_t i);
    StringBuffer* insert(int32_t offset, int64_t l);
    StringBuffer* insert(int32_t offset, float f);
    StringBuffer* insert(int32_t offset, double d);
    StringBuffer* insert(int32_t offset, const char* narrow);
    // Java chars are char16_t; a plain char would silently insert a number.
    StringBuffer* insert(int32_t offset, char c) = delete;

    StringBuffer* append(String* s) { return insert(count, s); }
    StringBuffer* append(Object* object) { return insert(count, object); }
    StringBuffer* append(bool b) { return insert(count, b); }
    StringBuffer* append(char16_t c) { return insert(count, c); }
    StringBuffer* append(int32_t i) { return insert(count, i); }
    StringBuffer* append(int64_t l) { return insert(count, l); }
    StringBuffer* append(float f) { return insert(count, f); }
    StringBuffer* append(double d) { return insert(count, d); }
    StringBuffer* append(const char* narrow) { return insert(count, narrow); }
    StringBuffer* append(char c) = delete;

    // Java's delete(start, end): `end` is lowered to count, and nothing happens unless end > start.
    // A negative start raises.
    StringBuffer* deleteRange(int32_t start, int32_t end);
    StringBuffer* deleteCharAt(int32_t index);
    // Reverses the units one by one (surrogate pairs are not kept together).
    StringBuffer* reverse();
    // A bad source range raises IndexOutOfBoundsException, a bad destination range
    // ArrayIndexOutOfBoundsException; nothing is copied then.
    void getChars(int32_t srcBegin, int32_t srcEnd, CharArray* dst, int32_t dstBegin);

    // A native copy of the text.
    std::u16string toU16String() const;

    char16_t* value;
    int32_t capacity;
    int32_t count;

private:
    StringBuffer* insertText(int32_t offset, std::string_view latin1);
    // A new zeroed body holding the old units; false (nothing changed) when none could be had.
    bool grow(int64_t newCapacity);
    void terminate();
};
