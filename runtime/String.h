#pragma once
// Immutable UTF-16 text. Texts of at most 14 units live in the inline buffer (with their
// terminating 0 unit); longer ones in a movable body owned by `chars`. `storedLength` counts the
// terminator, so it is the number of characters plus one. Read the text through `chars` only:
// a copy of another String keeps even a short text in a body.
//
// Where this class differs from java.lang.String it does so on purpose: case mapping is ASCII
// only, hashCode and compareTo count the terminating 0 unit, equalsIgnoreCase and the narrow
// comparisons test prefixes, and "SJIS" text keeps its two-byte codes as units.
//
// Index arguments are checked: a bad index or range raises java_lang_IndexOutOfBoundsException
// as the pending exception and nothing outside the text is read or written.

#include "runtime/Object.h"

#include <cstdint>
#include <string>
#include <string_view>

class ByteArray;
class CharArray;
class StringBuffer;

class String final : public Object {
public:
    static constexpr int32_t kClassId = 2;
    static constexpr int32_t kInlineUnits = 16;

    // `new String(...)`: a fresh String with the matching constructor run; null when the heap is
    // exhausted. A failed constructor (null array, bad range) leaves the empty text.
    static String* create(std::u16string_view units);
    static String* create(CharArray* chars, int32_t offset, int32_t count);
    static String* create(CharArray* chars);
    static String* create(ByteArray* bytes, int32_t offset, int32_t length);
    static String* create(ByteArray* bytes);
    static String* create(ByteArray* bytes, int32_t offset, int32_t length, String* encoding);
    static String* create(ByteArray* bytes, String* encoding);
    static String* create(String* original);
    static String* create(StringBuffer* buffer);

    // The constructor bodies. Bytes without an encoding are ISO-8859-1.
    void init(CharArray* chars, int32_t offset, int32_t count);
    void init(CharArray* chars);
    void init(ByteArray* bytes, int32_t offset, int32_t length);
    void init(ByteArray* bytes);
    // Encodings by name, matched when the fixed name begins with the given characters: "UTF-8"
    // and "UTF8" in any case, "ISO-8859-1" and "SJIS" in exact case; null is ISO-8859-1; any
    // other name gives the empty text.
    void init(ByteArray* bytes, int32_t offset, int32_t length, String* encoding);
    void init(ByteArray* bytes, String* encoding);
    // A copy always takes a body, even for a short text.
    void init(String* original);
    void init(StringBuffer* buffer);
    // Sets the text of a fresh String: inline when it fits, else a movable body. May allocate,
    // so `units` must not point into a managed body.
    void initFromUnits(const char16_t* units, int32_t count);
    // The units up to the first 0 unit.
    void initFromWide(const char16_t* text);
    // The bytes up to the first 0 byte, each widened (ISO-8859-1).
    void initFromNarrow(const char* text);

    void release() override;
    bool equals(Object* other) override;
    String* toString() override { return this; }
    // 31 × h + unit over every stored unit, the terminating 0 included.
    int32_t hashCode() override;

    int32_t length() const { return storedLength > 0 ? storedLength - 1 : 0; }
    bool isInline() const { return chars == inlineBuffer; }
    // Logs "charAt OOB" and raises IndexOutOfBoundsException outside the text.
    char16_t charAt(int32_t index);
    const char16_t* units() const { return chars; }

    // Over the shorter stored length, terminators included: the difference of the first units
    // that differ, else of the stored lengths. "ab" against "abc" is -'c'.
    int32_t compareTo(String* other);
    // True for an empty receiver; else whether `other` begins with this text, ASCII letters
    // compared without regard to case.
    bool equalsIgnoreCase(String* other);
    // A region may reach the terminating 0 unit of either text.
    bool regionMatches(bool ignoreCase, int32_t toffset, String* other, int32_t ooffset, int32_t len);
    bool startsWith(String* prefix);
    // False for a negative offset or one at or past the stored length.
    bool startsWith(String* prefix, int32_t offset);
    bool endsWith(String* suffix);
    // A negative `from` counts as 0; -1 when absent.
    int32_t indexOf(int32_t ch, int32_t from);
    int32_t indexOf(String* str, int32_t from);
    int32_t indexOf(String* str);
    // Searched downward from the terminating 0 unit, so lastIndexOf(0) is length().
    int32_t lastIndexOf(int32_t ch);
    // `from` is clamped to length(); a negative `from` gives -1.
    int32_t lastIndexOf(int32_t ch, int32_t from);
    // Null (with IndexOutOfBoundsException pending) for a range outside the text.
    String* substring(int32_t begin, int32_t end);
    String* substring(int32_t begin);
    // This String itself when `other` is empty.
    String* concat(String* other);
    // This String itself when nothing would change.
    String* replace(char16_t oldChar, char16_t newChar);
    // Always new Strings; only ASCII letters change case.
    String* toLowerCase();
    String* toUpperCase();
    // A new String without the leading and trailing units <= 32.
    String* trim();
    CharArray* toCharArray();
    // Copies [srcBegin, srcEnd) to dst from dstBegin. A bad source range raises
    // IndexOutOfBoundsException, a bad destination range ArrayIndexOutOfBoundsException; nothing
    // is copied then.
    void getChars(int32_t srcBegin, int32_t srcEnd, CharArray* dst, int32_t dstBegin);
    // Each unit cut to its low byte.
    ByteArray* getBytes();
    // UTF-8 (0 as two bytes, surrogates one unit at a time) for "UTF-8" or "UTF8"; null for
    // every other name.
    ByteArray* getBytes(String* encoding);

    // "%d", the 64-bit decimal, "%f" (six decimals, any locale), "true"/"false", one unit.
    static String* valueOf(int32_t i);
    static String* valueOf(int64_t l);
    static String* valueOf(float f);
    static String* valueOf(double d);
    static String* valueOf(bool b);
    static String* valueOf(char16_t c);
    // Java chars are char16_t; a plain char would silently print as a number.
    static String* valueOf(char c) = delete;
    // The units up to the first 0 unit.
    static String* valueOf(CharArray* chars);
    // The object's toString; "null" for null.
    static String* valueOf(Object* object);

    // Whether the C text begins with this String's characters (no case folding; an empty
    // String matches any text).
    bool equalsNarrow(const char* text) const;
    // The same with ASCII letters compared without regard to case.
    bool equalsIgnoreCaseNarrow(const char* text) const;

    std::u16string toU16String() const;
    // UTF-8 of the text (for logs, paths and host calls), as wince::toUtf8 writes it: a
    // surrogate pair is one character, an unpaired surrogate becomes U+FFFD.
    std::string toUtf8() const;
    // Low bytes of the units.
    std::string toNarrowBytes() const;

    char16_t inlineBuffer[kInlineUnits];
    char16_t* chars;
    int32_t storedLength;

private:
    // The unit at index, the terminator and anything past it reading as 0.
    char16_t unitAt(int32_t index) const { return index >= 0 && index < length() ? chars[index] : 0; }
    void setUnits(const char16_t* source, int32_t count, bool forceBody);
    // Raises IndexOutOfBoundsException and returns false unless 0 <= offset <= offset + count <= size.
    static bool checkRange(int32_t offset, int32_t count, int32_t size);
};

namespace tolv {

String* newString(std::u16string_view units);
// ISO-8859-1: every byte becomes one unit.
String* newString(std::string_view latin1);
String* newString(const char* latin1);

// The decoders behind String's byte constructors; each call has its own buffer.
std::u16string decodeLatin1(std::string_view bytes);
// Modified UTF-8 of at most three bytes per unit: stray bytes 0x80..0xBF and 0xF0..0xFF are
// skipped, continuation bytes are not tested, and a sequence cut off by the end is dropped.
std::u16string decodeUtf8(std::string_view bytes);
// Shift-JIS lead bytes (0x80..0x9F, 0xE0..0xFF) join the next byte into one unit b0 × 256 + b1,
// the code itself; other bytes are units of their own value. A lead byte at the end is dropped.
std::u16string decodeSjis(std::string_view bytes);
// The bytes String.getBytes("UTF-8") gives the game: one to three bytes per unit, each
// surrogate encoded on its own and U+0000 as two bytes (the form decodeUtf8 reads back). Text
// for the host is toUtf8.
std::string encodeUtf8(std::u16string_view units);

// A..Z to a..z; every other unit as it is (names compared ignoring ASCII case).
inline char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The units of part appended to text, or "null" for a null part, as string concatenation does.
void appendText(std::u16string& text, String* part);

}
