/*
 * Implements the Java String over a zero-terminated UTF-16 buffer. storedLength counts the units
 * plus the terminator. Short texts sit in the object's inline buffer, and longer ones sit in a
 * movable-heap body whose owning field is passed to setBodyOwner. Each constructor allocates the
 * object first, then runs an init that gathers its text in a native std::u16string before setUnits
 * copies it in. Methods that make new strings likewise copy their units before calling newString,
 * because allocating may move bodies. The tolv helpers at the end create strings and convert
 * Latin-1, UTF-8 and Shift-JIS bytes.
 */
#include "runtime/String.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Numbers.h"
#include "runtime/ObjectManager.h"
#include "runtime/StringBuffer.h"
#include "runtime/Throwable.h"
#include "wince/Utf16.h"

#include <algorithm>
#include <cstring>

TOLV_REGISTER_CLASS(String, 2);

using tolv::asciiLower;

namespace {

enum class Encoding {
    Latin1,
    Utf8,
    Sjis,
    Unknown,
};

// A null name means no encoding was given and selects Latin-1. UTF-8 is matched ignoring case and
// the other names exactly; any other name yields Unknown.
Encoding encodingNamed(String* name)
{
    if (!name)
        return Encoding::Latin1;
    if (name->equalsIgnoreCaseNarrow("UTF-8") || name->equalsIgnoreCaseNarrow("UTF8"))
        return Encoding::Utf8;
    if (name->equalsNarrow("ISO-8859-1"))
        return Encoding::Latin1;
    if (name->equalsNarrow("SJIS"))
        return Encoding::Sjis;
    return Encoding::Unknown;
}

char16_t asciiUpper(char16_t c)
{
    // Only a to z change; every other unit is returned as it is.
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// The low bytes of a byte[] range as a native copy (bodies move when something allocates).
std::string copyBytes(ByteArray* bytes, int32_t offset, int32_t length)
{
    // Callers have already range-checked offset and length against the array.
    if (length == 0)
        return {};
    const auto* first = reinterpret_cast<const char*>(bytes->elements()) + offset;
    return std::string(first, static_cast<size_t>(length));
}

}

// --- construction -------------------------------------------------------------------------

String* String::create(std::u16string_view units)
{
    // Null when the heap is exhausted. The units are copied only after the object, and any body it
    // needs, have been allocated.
    String* string = tolv::allocObject<String>();
    if (!string)
        return nullptr;
    string->initFromUnits(units.data(), static_cast<int32_t>(units.size()));
    return string;
}

namespace {

// `new String(args)`: allocate, then run the constructor body.
template<typename... Args>
String* allocAndInit(Args... args)
{
    String* string = tolv::allocObject<String>();
    if (!string)
        return nullptr;
    // A failed allocation skips the constructor body and returns null.
    string->init(args...);
    return string;
}

}

String* String::create(CharArray* chars, int32_t offset, int32_t count) { return allocAndInit(chars, offset, count); }
String* String::create(CharArray* chars) { return allocAndInit(chars); }
String* String::create(ByteArray* bytes, int32_t offset, int32_t length) { return allocAndInit(bytes, offset, length); }
String* String::create(ByteArray* bytes) { return allocAndInit(bytes); }
String* String::create(ByteArray* bytes, int32_t offset, int32_t length, String* encoding) { return allocAndInit(bytes, offset, length, encoding); }
String* String::create(ByteArray* bytes, String* encoding) { return allocAndInit(bytes, encoding); }
String* String::create(String* original) { return allocAndInit(original); }
String* String::create(StringBuffer* buffer) { return allocAndInit(buffer); }

bool String::checkRange(int32_t offset, int32_t count, int32_t size)
{
    // The sum is taken in 64 bits, because offset 2000000000 with count 2000000000 would wrap to a
    // negative int and pass the test.
    if (offset >= 0 && count >= 0 && static_cast<int64_t>(offset) + count <= size)
        return true;
    tolv::raiseNew(tolv::exc::IndexOutOfBoundsException);
    return false;
}

void String::init(CharArray* source, int32_t offset, int32_t count)
{
    // After a failed check the string is left empty, with the check's report already made.
    if (!tolv::nullCheck(source) || !checkRange(offset, count, source->count())) {
        initFromUnits(nullptr, 0);
        return;
    }
    // The units are copied out first, because setUnits may allocate a body, which can move the
    // array's body before the memcpy.
    std::u16string copy(source->elements() + offset, source->elements() + offset + count);
    initFromUnits(copy.data(), count);
}

void String::init(CharArray* source)
{
    // A null array passes count 0 and is then reported by nullCheck in the three-argument init.
    init(source, 0, source ? source->count() : 0);
}

void String::init(ByteArray* bytes, int32_t offset, int32_t length)
{
    init(bytes, offset, length, nullptr);
}

void String::init(ByteArray* bytes)
{
    init(bytes, 0, bytes ? bytes->count() : 0, nullptr);
}

void String::init(ByteArray* bytes, int32_t offset, int32_t length, String* encoding)
{
    if (!tolv::nullCheck(bytes) || !checkRange(offset, length, bytes->count())) {
        initFromUnits(nullptr, 0);
        return;
    }
    // An unknown encoding leaves text empty, so the result is an empty string without an
    // exception.
    std::string raw = copyBytes(bytes, offset, length);
    std::u16string text;
    switch (encodingNamed(encoding)) {
    case Encoding::Latin1:
        text = tolv::decodeLatin1(raw);
        break;
    case Encoding::Utf8:
        text = tolv::decodeUtf8(raw);
        break;
    case Encoding::Sjis:
        text = tolv::decodeSjis(raw);
        break;
    case Encoding::Unknown:
        break;
    }
    initFromUnits(text.data(), static_cast<int32_t>(text.size()));
}

void String::init(ByteArray* bytes, String* encoding)
{
    init(bytes, 0, bytes ? bytes->count() : 0, encoding);
}

void String::init(String* original)
{
    std::u16string copy;
    if (tolv::nullCheck(original))
        copy = original->toU16String();
    // forceBody puts even a short copy in a movable body rather than the inline buffer.
    setUnits(copy.data(), static_cast<int32_t>(copy.size()), true);
}

void String::init(StringBuffer* buffer)
{
    std::u16string copy;
    if (tolv::nullCheck(buffer))
        copy = buffer->toU16String();
    initFromUnits(copy.data(), static_cast<int32_t>(copy.size()));
}

void String::initFromUnits(const char16_t* source, int32_t count)
{
    setUnits(source, count, false);
}

void String::initFromWide(const char16_t* text)
{
    std::u16string_view view = text ? std::u16string_view(text) : std::u16string_view();
    initFromUnits(view.data(), static_cast<int32_t>(view.size()));
}

void String::initFromNarrow(const char* text)
{
    std::u16string units = tolv::decodeLatin1(text ? std::string_view(text) : std::string_view());
    initFromUnits(units.data(), static_cast<int32_t>(units.size()));
}

void String::setUnits(const char16_t* source, int32_t count, bool forceBody)
{
    if (count < 0)
        count = 0;
    // For "abc" storedLength is 4. The text fits inline only while storedLength is below
    // kInlineUnits, and a negative count is treated as 0.
    storedLength = count + 1;
    if (storedLength < kInlineUnits && !forceBody) {
        chars = inlineBuffer;
    } else {
        auto* body = static_cast<char16_t*>(tolv::allocMovable(static_cast<size_t>(storedLength) * sizeof(char16_t)));
        // On allocation failure the string becomes an empty inline string and the failure is only
        // logged.
        if (!body) {
            tolv::log("String: no memory for %d units", count);
            storedLength = 1;
            chars = inlineBuffer;
            chars[0] = 0;
            return;
        }
        chars = body;
        // Tells the body which field points at it.
        tolv::setBodyOwner(chars, &chars);
    }
    if (count > 0)
        std::memcpy(chars, source, static_cast<size_t>(count) * sizeof(char16_t));
    // The terminator is written in every case, including an empty text.
    chars[count] = 0;
}

void String::release()
{
    // An inline buffer belongs to the object and is never freed. chars is nulled, so a second
    // release does nothing.
    if (chars && !isInline())
        tolv::freeMovable(chars);
    chars = nullptr;
}

// --- comparison ---------------------------------------------------------------------------

bool String::equals(Object* other)
{
    if (other == this)
        return true;
    // Only an object with exactly String's class id can be equal; compareTo then decides.
    if (!other || other->classId != kClassId)
        return false;
    return compareTo(static_cast<String*>(other)) == 0;
}

int32_t String::hashCode()
{
    // The terminating 0 unit takes part, which makes every hash 31 times the usual one.
    int32_t hash = 0;
    // For "a" the loop walks 97 and then 0: 31*97 + 0 = 3007. The empty string hashes to 0.
    for (int32_t i = 0; i < storedLength; ++i)
        hash = 31 * hash + unitAt(i);
    return hash;
}

char16_t String::charAt(int32_t index)
{
    if (index < 0 || index >= length()) {
        tolv::log("charAt OOB");
        tolv::raiseNew(tolv::exc::IndexOutOfBoundsException);
        return 0;
    }
    return chars[index];
}

int32_t String::compareTo(String* other)
{
    if (!tolv::nullCheck(other))
        return 0;
    // Comparing the terminators too decides the case where one string is a prefix of the other.
    // "ab" against "abc" meets 0 against 'c' at index 2 and returns -99. A null other returns 0
    // after nullCheck.
    int32_t n = std::min(storedLength, other->storedLength);
    for (int32_t i = 0; i < n; ++i) {
        int32_t difference = static_cast<int32_t>(unitAt(i)) - static_cast<int32_t>(other->unitAt(i));
        if (difference != 0)
            return difference;
    }
    return storedLength - other->storedLength;
}

bool String::equalsIgnoreCase(String* other)
{
    if (length() == 0)
        return true;
    if (!other)
        return false;
    // Walks this string's units and stops with false at a 0 unit of other. Units are compared
    // through asciiLower.
    for (int32_t i = 0; i < length(); ++i) {
        char16_t theirs = other->unitAt(i);
        if (theirs == 0 || asciiLower(theirs) != asciiLower(chars[i]))
            return false;
    }
    return true;
}

bool String::regionMatches(bool ignoreCase, int32_t toffset, String* other, int32_t ooffset, int32_t len)
{
    if (!tolv::nullCheck(other))
        return false;
    if (toffset < 0 || ooffset < 0)
        return false;
    // The bounds use storedLength, so a region may end on the terminator. The 64-bit arithmetic
    // keeps storedLength - len from overflowing when len is very negative.
    if (toffset > static_cast<int64_t>(storedLength) - len || ooffset > static_cast<int64_t>(other->storedLength) - len)
        return false;
    for (int32_t i = 0; i < len; ++i) {
        char16_t mine = unitAt(toffset + i);
        char16_t theirs = other->unitAt(ooffset + i);
        if (mine == theirs)
            continue;
        // Folding goes through asciiUpper and then asciiLower, so only ASCII letters match across
        // case.
        if (ignoreCase && asciiLower(asciiUpper(mine)) == asciiLower(asciiUpper(theirs)))
            continue;
        return false;
    }
    return true;
}

bool String::startsWith(String* prefix)
{
    // A released string, whose chars is null, starts with nothing.
    if (!prefix || !chars || storedLength <= 0)
        return false;
    return startsWith(prefix, 0);
}

bool String::startsWith(String* prefix, int32_t offset)
{
    // offset may equal length(), where only an empty prefix matches: "abc" with offset 3 and ""
    // gives true.
    if (offset < 0 || offset >= storedLength || !prefix)
        return false;
    if (static_cast<int64_t>(offset) + prefix->length() > length())
        return false;
    // std::equal compares prefix->length() units from offset, and the check above keeps them
    // inside this string.
    return std::equal(prefix->chars, prefix->chars + prefix->length(), chars + offset);
}

bool String::endsWith(String* suffix)
{
    if (!tolv::nullCheck(suffix))
        return false;
    // A suffix longer than this string gives a negative offset, which startsWith rejects:
    // "ab".endsWith("abc") tests offset -1.
    return startsWith(suffix, length() - suffix->length());
}

bool String::equalsNarrow(const char* text) const
{
    if (!text)
        return false;
    // Each byte is widened as unsigned, so bytes 0x80 to 0xFF compare with Latin-1 units. A 0 byte
    // before the string's end fails the match.
    for (int32_t i = 0; i < length(); ++i) {
        if (text[i] == 0 || static_cast<char16_t>(static_cast<uint8_t>(text[i])) != chars[i])
            return false;
    }
    return true;
}

bool String::equalsIgnoreCaseNarrow(const char* text) const
{
    if (!text)
        return false;
    for (int32_t i = 0; i < length(); ++i) {
        if (text[i] == 0 || asciiLower(static_cast<char16_t>(static_cast<uint8_t>(text[i]))) != asciiLower(chars[i]))
            return false;
    }
    return true;
}

// --- search -------------------------------------------------------------------------------

int32_t String::indexOf(int32_t ch, int32_t from)
{
    // A negative from starts at 0, and a ch outside 0..0xFFFF never equals a unit.
    for (int32_t i = std::max(from, 0); i < length(); ++i) {
        if (chars[i] == ch)
            return i;
    }
    return -1;
}

int32_t String::indexOf(String* str, int32_t from)
{
    if (!tolv::nullCheck(str))
        return -1;
    from = std::max(from, 0);
    int32_t n = str->length();
    // A one-unit needle uses the character search. An empty needle is found at from when from is
    // at most length(): "abc" gives 3 for from 3 and -1 for from 5.
    if (n == 1)
        return indexOf(str->chars[0], from);
    if (n == 0)
        return from <= length() ? from : -1;
    // The last start tried is length() - n, where the needle just fits.
    for (int32_t i = from; i <= length() - n; ++i) {
        if (std::equal(str->chars, str->chars + n, chars + i))
            return i;
    }
    return -1;
}

int32_t String::indexOf(String* str)
{
    return indexOf(str, 0);
}

int32_t String::lastIndexOf(int32_t ch)
{
    return lastIndexOf(ch, length());
}

int32_t String::lastIndexOf(int32_t ch, int32_t from)
{
    // The search starts at min(from, length()) and walks down to 0, so a negative from finds
    // nothing.
    for (int32_t i = std::min(from, length()); i >= 0; --i) {
        if (unitAt(i) == ch)
            return i;
    }
    return -1;
}

// --- new texts ----------------------------------------------------------------------------

String* String::substring(int32_t begin, int32_t end)
{
    // The units are copied out before newString allocates, since the allocation may move this
    // string's body.
    if (begin < 0 || end < begin || end > length()) {
        tolv::raiseNew(tolv::exc::IndexOutOfBoundsException);
        return nullptr;
    }
    std::u16string part(chars + begin, chars + end);
    return tolv::newString(std::u16string_view(part));
}

String* String::substring(int32_t begin)
{
    return substring(begin, length());
}

String* String::concat(String* other)
{
    // A null or empty other gives this string back without allocating.
    if (!tolv::nullCheck(other) || other->length() == 0)
        return this;
    std::u16string both = toU16String() + other->toU16String();
    return tolv::newString(std::u16string_view(both));
}

String* String::replace(char16_t oldChar, char16_t newChar)
{
    // When nothing would change, the same object is returned.
    if (oldChar == newChar || indexOf(oldChar, 0) < 0)
        return this;
    std::u16string copy = toU16String();
    std::replace(copy.begin(), copy.end(), oldChar, newChar);
    return tolv::newString(std::u16string_view(copy));
}

String* String::toLowerCase()
{
    std::u16string copy = toU16String();
    // Only ASCII letters change case.
    std::transform(copy.begin(), copy.end(), copy.begin(), asciiLower);
    return tolv::newString(std::u16string_view(copy));
}

String* String::toUpperCase()
{
    std::u16string copy = toU16String();
    std::transform(copy.begin(), copy.end(), copy.begin(), asciiUpper);
    return tolv::newString(std::u16string_view(copy));
}

String* String::trim()
{
    int32_t begin = 0;
    int32_t end = length();
    // Any unit up to U+0020 counts as white space, control units included, so " a b\n" trims to "a
    // b".
    while (begin < end && chars[begin] <= u' ')
        ++begin;
    while (end > begin && chars[end - 1] <= u' ')
        --end;
    std::u16string part(chars + begin, chars + end);
    return tolv::newString(std::u16string_view(part));
}

CharArray* String::toCharArray()
{
    CharArray* array = CharArray::create(length());
    if (!array)
        return nullptr;
    // `chars` is read after the allocation: a body may have moved meanwhile.
    if (array->count() > 0)
        std::memcpy(array->elements(), chars, static_cast<size_t>(array->count()) * sizeof(char16_t));
    return array;
}

void String::getChars(int32_t srcBegin, int32_t srcEnd, CharArray* dst, int32_t dstBegin)
{
    // The source range is checked before dst's null check, so a bad range raises IndexOutOfBounds
    // even with a null dst.
    if (srcBegin < 0 || srcEnd < srcBegin || srcEnd > length()) {
        tolv::raiseNew(tolv::exc::IndexOutOfBoundsException);
        return;
    }
    if (!tolv::nullCheck(dst))
        return;
    int32_t n = srcEnd - srcBegin;
    // A destination range failure raises ArrayIndexOutOfBounds at dstBegin and copies nothing.
    if (!dst->checkRange(dstBegin, n)) {
        tolv::raiseArrayIndexOutOfBounds(dstBegin);
        return;
    }
    if (n > 0)
        std::memcpy(dst->elements() + dstBegin, chars + srcBegin, static_cast<size_t>(n) * sizeof(char16_t));
}

ByteArray* String::getBytes()
{
    ByteArray* array = ByteArray::create(length());
    if (!array)
        return nullptr;
    // Each unit keeps only its low byte: U+00E9 becomes -23 and U+3042 becomes 0x42.
    for (int32_t i = 0; i < array->count(); ++i)
        array->elements()[i] = static_cast<int8_t>(static_cast<uint8_t>(chars[i]));
    return array;
}

ByteArray* String::getBytes(String* encoding)
{
    // Only UTF-8 is encoded; a null or any other encoding yields null without an exception. The
    // bytes are encoded before the array is allocated.
    if (!encoding || encodingNamed(encoding) != Encoding::Utf8)
        return nullptr;
    std::string bytes = tolv::encodeUtf8(toU16String());
    ByteArray* array = ByteArray::create(static_cast<int32_t>(bytes.size()));
    if (!array)
        return nullptr;
    if (array->count() > 0)
        std::memcpy(array->elements(), bytes.data(), static_cast<size_t>(array->count()));
    return array;
}

// --- valueOf ------------------------------------------------------------------------------

String* String::valueOf(int32_t i)
{
    return tolv::newString(tolv::decimalText(i));
}

String* String::valueOf(int64_t l)
{
    return tolv::newString(tolv::decimalText(l));
}

String* String::valueOf(float f)
{
    // The float is widened to double and printed by the same fixedText as a double.
    return tolv::newString(tolv::fixedText(static_cast<double>(f)));
}

String* String::valueOf(double d)
{
    return tolv::newString(tolv::fixedText(d));
}

String* String::valueOf(bool b)
{
    return tolv::newString(b ? "true" : "false");
}

String* String::valueOf(char16_t c)
{
    return tolv::newString(std::u16string_view(&c, 1));
}

String* String::valueOf(CharArray* chars)
{
    if (!tolv::nullCheck(chars))
        return nullptr;
    // A null array yields null after nullCheck; otherwise the result is the array's own toString.
    return chars->toString();
}

String* String::valueOf(Object* object)
{
    // A null object gives the text "null", as Java's String.valueOf does.
    if (!object)
        return tolv::newString("null");
    return object->toString();
}

// --- native views -------------------------------------------------------------------------

std::u16string String::toU16String() const
{
    if (!chars)
        return {};
    return std::u16string(chars, chars + length());
}

std::string String::toUtf8() const
{
    // A null chars gives a zero-length view and so an empty result.
    return wince::toUtf8(std::u16string_view(chars, chars ? static_cast<size_t>(length()) : 0));
}

std::string String::toNarrowBytes() const
{
    std::string out;
    out.reserve(static_cast<size_t>(length()));
    // Units above 0xFF keep only their low byte.
    for (int32_t i = 0; i < length(); ++i)
        out += static_cast<char>(static_cast<uint8_t>(chars[i]));
    return out;
}

namespace tolv {

String* newString(std::u16string_view units)
{
    return String::create(units);
}

String* newString(std::string_view latin1)
{
    return String::create(decodeLatin1(latin1));
}

String* newString(const char* latin1)
{
    // A null C string gives an empty String.
    return newString(std::string_view(latin1 ? latin1 : ""));
}

std::u16string decodeLatin1(std::string_view bytes)
{
    std::u16string units;
    units.reserve(bytes.size());
    // The cast goes through uint8_t, so byte 0xE9 becomes U+00E9 rather than a sign-extended unit.
    for (char c : bytes)
        units += static_cast<char16_t>(static_cast<uint8_t>(c));
    return units;
}

std::u16string decodeUtf8(std::string_view bytes)
{
    std::u16string units;
    size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        uint32_t b0 = static_cast<uint8_t>(bytes[i]);
        if (b0 < 0x80) {
            units += static_cast<char16_t>(b0);
            i += 1;
        } else if (b0 >= 0xC0 && b0 <= 0xDF) {
            if (i + 1 >= n)
                break;
            uint32_t b1 = static_cast<uint8_t>(bytes[i + 1]);
            units += static_cast<char16_t>((b0 & 0x1F) << 6 | (b1 & 0x3F));
            i += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (i + 2 >= n)
                break;
            uint32_t b1 = static_cast<uint8_t>(bytes[i + 1]);
            uint32_t b2 = static_cast<uint8_t>(bytes[i + 2]);
            // The lead byte is not masked, but the cast to char16_t drops its high bits: E3 81 82
            // gives 0x3000 | 0x40 | 0x02 = 0x3042.
            units += static_cast<char16_t>(b0 << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F));
            i += 3;
        } else {
            i += 1; // a stray continuation byte or a four-byte lead: skipped
        }
    }
    return units;
}

std::u16string decodeSjis(std::string_view bytes)
{
    std::u16string units;
    size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        uint32_t b0 = static_cast<uint8_t>(bytes[i]);
        // Lead bytes 0x80 to 0x9F and 0xE0 to 0xFF take the next byte and yield the pair as one
        // unit, b0*256+b1, so 82 A0 gives 0x82A0. Other bytes are widened as they are, and a lead
        // byte at the very end stops decoding.
        bool lead = (b0 >= 0x80 && b0 <= 0x9F) || b0 >= 0xE0;
        if (!lead) {
            units += static_cast<char16_t>(b0);
            i += 1;
            continue;
        }
        if (i + 1 >= n)
            break;
        uint32_t b1 = static_cast<uint8_t>(bytes[i + 1]);
        units += static_cast<char16_t>(b0 * 256 + b1);
        i += 2;
    }
    return units;
}

void appendText(std::u16string& text, String* part)
{
    // A null part appends "null", as Java string concatenation does.
    if (part)
        text += part->toU16String();
    else
        text += u"null";
}

std::string encodeUtf8(std::u16string_view units)
{
    std::string out;
    for (char16_t unit : units) {
        uint32_t u = unit;
        // Unit 0 fails the first test and is written as the two bytes C0 80. Surrogate units each
        // take the three-byte form.
        if (u >= 1 && u <= 0x7F) {
            out += static_cast<char>(u);
        } else if (u <= 0x7FF) {
            // For u up to 0x7FF, u >> 6 fits the five payload bits, so U+00E9 gives C3 A9.
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

}
