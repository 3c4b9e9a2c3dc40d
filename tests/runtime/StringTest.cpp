/*
 * Checks the runtime's String type against exact expected values. It covers where text is stored:
 * inline up to fourteen units, in a separate body beyond that, and across compaction. It covers
 * how comparison, hashing, searching and substrings treat the stored terminating 0 unit, and how
 * byte, char and number conversions and encodings behave. Failing calls report through the
 * runtime's pending exception, not C++ exceptions, so each check of a raising call is followed by
 * takePending. That keeps the exception from leaking into the next check.
 */
#include "RuntimeFixture.h"

#include "runtime/Exceptions.h"
#include "runtime/StringBuffer.h"
#include "runtime/Throwable.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace tolv;

namespace {

// Fixture helpers used by every test below: str makes a runtime String from a UTF-16 view, and
// bytes builds a ByteArray from literal byte values.
class Strings : public RuntimeTest {
protected:
    static String* str(std::u16string_view text) { return newString(text); }

    // The class id of the pending exception (0 when none), which is cleared.
    static int32_t takePending()
    {
        // The pointer is read before clearing so its class id can still be returned; clearing
        // leaves nothing pending for the next call.
        java_lang_Throwable* pending = exceptionPending();
        clearPendingException();
        return pending ? pending->classId : 0;
    }

    // Values above 127 are stored through int8_t, so 0xe9 lands in the array as -23, the same bit
    // pattern the decoders read back.
    static ByteArray* bytes(std::initializer_list<uint8_t> values)
    {
        ByteArray* array = ByteArray::create(static_cast<int32_t>(values.size()));
        int32_t i = 0;
        for (uint8_t v : values)
            array->set(i++, static_cast<int8_t>(v));
        return array;
    }
};

}

TEST_F(Strings, FourteenUnitsStayInlineFifteenTakeABodyAndBothSurviveCompaction)
{
    String* fourteen = str(u"abcdefghijklmn");
    String* fifteen = str(u"abcdefghijklmno");
    // String::create of an existing String makes a second String; the assertion below expects that
    // copy to use a body even for 14 units.
    String* copy = String::create(fourteen);
    ASSERT_TRUE(fourteen->isInline());
    ASSERT_FALSE(fifteen->isInline());
    ASSERT_FALSE(copy->isInline()) << "a copy keeps even a short text in a body";
    EXPECT_EQ(fourteen->length(), 14);
    EXPECT_EQ(fifteen->length(), 15);

    // Three rounds of making garbage and running the torture collection move the bodies during
    // compaction; the checks after the loop show the inline text, the body text and the copy all
    // kept their units.
    for (int i = 0; i < 3; ++i) {
        str(u"a text long enough for a body of its own"); // garbage below the next bodies
        objects().collectForTorture();
    }
    EXPECT_EQ(fourteen->toU16String(), u"abcdefghijklmn");
    EXPECT_EQ(fifteen->toU16String(), u"abcdefghijklmno");
    EXPECT_EQ(copy->toU16String(), u"abcdefghijklmn");
    // Index 15 is one past the last unit of the 15-unit text, where the terminating 0 is stored
    // inside the body.
    EXPECT_EQ(fifteen->chars[15], 0) << "the terminator moves with the body";
    EXPECT_TRUE(fifteen->equals(String::create(fifteen)));
}

TEST_F(Strings, CompareToCountsTheTerminator)
{
    // The expected values show compareTo running through the terminating 0: for "ab" against "abc"
    // the first difference is 0 against 'c', so 0 - 99 = -99 rather than a length difference of
    // -1.
    struct Case {
        std::u16string_view a;
        std::u16string_view b;
        int32_t expected;
    } cases[] = {
        { u"ab", u"abc", -99 },
        { u"abc", u"ab", 99 },
        { u"b", u"a", 1 },
        { u"abc", u"abc", 0 },
        { u"", u"a", -97 },
        { u"", u"", 0 },
        { std::u16string_view(u"a\0", 2), u"a", 1 }, // equal up to the shorter terminator: the stored lengths decide
        { u"\u4e2d", u"a", 0x4e2d - 97 },
    };
    // Each case also checks that equals agrees with compareTo returning 0.
    for (const Case& c : cases) {
        EXPECT_EQ(str(c.a)->compareTo(str(c.b)), c.expected) << std::string(c.a.begin(), c.a.end());
        EXPECT_EQ(str(c.a)->equals(str(c.b)), c.expected == 0);
    }
    // equals is false both for null and for an object that is not a String, here a StringBuffer.
    EXPECT_FALSE(str(u"x")->equals(nullptr));
    EXPECT_FALSE(str(u"x")->equals(StringBuffer::create()));
}

TEST_F(Strings, HashCodeIsThirtyOneTimesTheUsualOne)
{
    // Each expected value is 31 times the usual s[0]*31^(n-1)+...+s[n-1], wrapped to 32 bits: "a"
    // gives 31*97 = 3007, and "hello" gives 31*99162322 = 3074031982, which wraps to -1220935314.
    struct Case {
        std::u16string_view text;
        int32_t expected;
    } cases[] = {
        { u"", 0 },
        { u"a", 31 * 97 },
        { u"\uffff", 31 * 0xffff },
        { u"hello", -1220935314 },
        { u"Hello, world!", 1848160939 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(c.text)->hashCode(), c.expected) << std::string(c.text.begin(), c.text.end());
    // A copy in a body hashes the same as the original, so the hash depends only on the units and
    // not on where they are stored.
    EXPECT_EQ(str(u"a long text that lives in a body")->hashCode(), String::create(str(u"a long text that lives in a body"))->hashCode());
}

TEST_F(Strings, EqualsIgnoreCaseIsAnAsciiPrefixTest)
{
    // The cases show the receiver only has to match a prefix of the other text, ignoring ASCII
    // case: "Ab" matches "aBc", the empty receiver matches anything, and a receiver longer than
    // the other fails.
    struct Case {
        std::u16string_view receiver;
        std::u16string_view other;
        bool expected;
    } cases[] = {
        { u"", u"anything", true },
        { u"Ab", u"aBc", true },
        { u"abc", u"ab", false },
        { u"abc", u"ABC", true },
        { u"a", u"b", false },
        { u"\u00c9", u"\u00e9", false }, // Latin-1 letters keep their case
        { u"[", u"{", false },            // only letters fold
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(c.receiver)->equalsIgnoreCase(str(c.other)), c.expected) << std::string(c.receiver.begin(), c.receiver.end());
    // A null other behaves as empty text, so it matches only an empty receiver.
    EXPECT_TRUE(str(u"")->equalsIgnoreCase(nullptr));
    EXPECT_FALSE(str(u"a")->equalsIgnoreCase(nullptr));
}

TEST_F(Strings, NarrowComparisonsArePrefixTests)
{
    // Like equalsIgnoreCase, both narrow forms accept a receiver that is a prefix of the C string.
    // Each unit must equal the byte as a whole value, not just in its low byte.
    struct Case {
        std::u16string_view receiver;
        const char* text;
        bool exact;
        bool ignoringCase;
    } cases[] = {
        { u"", "VolumeControl", true, true },
        { u"Volume", "VolumeControl", true, true },
        { u"volumecontrol", "VolumeControl", false, true },
        { u"VolumeControls", "VolumeControl", false, false },
        { u"\u0156", "V", false, false }, // 0x156 is not 'V' even though its low byte is
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(c.receiver)->equalsNarrow(c.text), c.exact) << c.text;
        EXPECT_EQ(str(c.receiver)->equalsIgnoreCaseNarrow(c.text), c.ignoringCase) << c.text;
    }
    // A null C string never matches, not even an empty receiver, unlike equalsIgnoreCase with a
    // null String above.
    EXPECT_FALSE(str(u"")->equalsNarrow(nullptr));
}

TEST_F(Strings, RegionMatches)
{
    String* hello = str(u"Hello");
    // Negative offsets fail, and a negative length matches without comparing anything. The
    // terminating 0 counts as a unit of a region, so "Hello" from offset 3 with length 3 compares
    // 'l', 'o', 0 against "lo" and its terminator. The cases agree with offset + len being allowed
    // up to length() + 1: 6 + 0 passes for "Hello" and 7 + 0 fails.
    struct Case {
        bool ignoreCase;
        int32_t toffset;
        std::u16string_view other;
        int32_t ooffset;
        int32_t len;
        bool expected;
    } cases[] = {
        { true, 0, u"hELLO world", 0, 5, true },
        { false, 0, u"hELLO world", 0, 5, false },
        { false, 1, u"xell", 1, 3, true },
        { false, -1, u"Hello", 0, 1, false },
        { false, 0, u"Hello", -1, 1, false },
        { false, 3, u"lo", 0, 3, true },   // both regions end with the terminating 0 unit
        { false, 3, u"lo", 0, 4, false },  // longer than what is left of either text
        { false, 5, u"x", 1, 1, true },    // both regions are just the terminators
        { false, 6, u"x", 0, 0, true },    // the bound is the stored length
        { false, 7, u"x", 0, 0, false },
        { false, 0, u"abc", 0, -3, true }, // nothing to compare
    };
    for (const Case& c : cases)
        EXPECT_EQ(hello->regionMatches(c.ignoreCase, c.toffset, str(c.other), c.ooffset, c.len), c.expected) << c.toffset << " " << c.ooffset << " " << c.len;
}

TEST_F(Strings, StartsWithAndEndsWith)
{
    String* abc = str(u"abc");
    EXPECT_TRUE(abc->startsWith(str(u"ab")));
    EXPECT_TRUE(abc->startsWith(str(u"")));
    EXPECT_FALSE(abc->startsWith(str(u"abcd")));
    // A null prefix is never a match, with or without an offset.
    EXPECT_FALSE(abc->startsWith(nullptr));
    // With an offset, the empty prefix is accepted up to offset 3, which is length() of "abc", but
    // not at 4; a negative offset always fails.
    struct Case {
        std::u16string_view prefix;
        int32_t offset;
        bool expected;
    } cases[] = {
        { u"b", 1, true },
        { u"bc", 1, true },
        { u"bcd", 1, false },
        { u"", 3, true },
        { u"", 4, false }, // at the stored length
        { u"a", -1, false },
        { u"c", 2, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(abc->startsWith(str(c.prefix), c.offset), c.expected) << c.offset;
    EXPECT_FALSE(abc->startsWith(nullptr, 0));
    // endsWith needs the whole suffix at the very end: "b" occurs in "abc" but not last, and a
    // suffix longer than the receiver fails.
    EXPECT_TRUE(abc->endsWith(str(u"bc")));
    EXPECT_TRUE(abc->endsWith(str(u"")));
    EXPECT_TRUE(abc->endsWith(str(u"abc")));
    EXPECT_FALSE(abc->endsWith(str(u"xabc")));
    EXPECT_FALSE(abc->endsWith(str(u"b")));
}

TEST_F(Strings, IndexOfAndLastIndexOfWithOffsets)
{
    String* hello = str(u"hello");
    // A negative from searches from 0 and a from past the end finds nothing. A char above 0xFFFF
    // never matches, even though its low 16 bits are 'h'.
    struct CharCase {
        int32_t ch;
        int32_t from;
        int32_t expected;
    } forward[] = {
        { u'l', 0, 2 }, { u'l', 3, 3 }, { u'l', 4, -1 }, { u'h', -5, 0 }, { u'z', 0, -1 }, { u'o', 100, -1 },
        { 0x10000 + u'h', 0, -1 },
    };
    for (const CharCase& c : forward)
        EXPECT_EQ(hello->indexOf(c.ch, c.from), c.expected) << c.ch << " from " << c.from;

    struct TextCase {
        std::u16string_view text;
        int32_t from;
        int32_t expected;
    } texts[] = {
        { u"lo", 0, 3 }, { u"l", 3, 3 }, { u"ll", 3, -1 }, { u"", 2, 2 }, { u"", 5, 5 }, { u"", 6, -1 },
        { u"", -3, 0 }, { u"xyz", 0, -1 }, { u"hello!", 0, -1 }, { u"hello", 0, 0 }, { u"el", -9, 1 },
    };
    // The empty text is found at from itself for every from up to length() = 5, not at 6, and at 0
    // for a negative from; "hello!" is longer than the receiver and is never found.
    for (const TextCase& c : texts)
        EXPECT_EQ(hello->indexOf(str(c.text), c.from), c.expected) << std::string(c.text.begin(), c.text.end()) << " from " << c.from;
    EXPECT_EQ(hello->indexOf(str(u"llo")), 2);

    // The search runs backward from from, clamped to the terminator's index 5. The 0 unit is found
    // at 5 when searching from 100, but not from 4, because the search starts below it.
    CharCase backward[] = {
        { u'l', 100, 3 }, { u'l', 2, 2 }, { u'l', 1, -1 }, { u'h', -1, -1 }, { u'o', 4, 4 }, { 0, 100, 5 }, { 0, 4, -1 },
    };
    for (const CharCase& c : backward)
        EXPECT_EQ(hello->lastIndexOf(c.ch, c.from), c.expected) << c.ch << " from " << c.from;
    EXPECT_EQ(hello->lastIndexOf(u'l'), 3);
    EXPECT_EQ(hello->lastIndexOf(0), 5) << "the search starts at the terminating 0 unit";
    EXPECT_EQ(hello->lastIndexOf(u'x'), -1);
}

TEST_F(Strings, SubstringsAndBadRanges)
{
    String* hello = str(u"hello");
    // substring(begin, end) takes units begin to end - 1; end may equal length(), and begin may
    // equal end for an empty result.
    EXPECT_EQ(hello->substring(1, 3)->toU16String(), u"el");
    EXPECT_EQ(hello->substring(2)->toU16String(), u"llo");
    EXPECT_EQ(hello->substring(5)->toU16String(), u"");
    EXPECT_NE(hello->substring(0), hello) << "always a new String";
    EXPECT_EQ(takePending(), 0);

    struct Case {
        int32_t begin;
        int32_t end;
    } bad[] = { { -1, 2 }, { 3, 2 }, { 0, 6 }, { 6, 6 }, { std::numeric_limits<int32_t>::min(), 0 } };
    for (const Case& c : bad) {
        EXPECT_EQ(hello->substring(c.begin, c.end), nullptr);
        EXPECT_EQ(takePending(), exc::IndexOutOfBoundsException) << c.begin << ".." << c.end;
    }
    // charAt refuses index 5 even though the terminator is stored there; the refused call returns
    // 0 and leaves IndexOutOfBoundsException pending.
    EXPECT_EQ(hello->charAt(5), 0);
    EXPECT_EQ(takePending(), exc::IndexOutOfBoundsException);
    EXPECT_EQ(hello->charAt(4), u'o');
}

TEST_F(Strings, NewTextsAndWhenTheReceiverIsKept)
{
    String* hello = str(u"hello");
    // Pointer comparisons: concat with an empty text, and replace where nothing changes (same
    // char, or a char not present), return the receiver itself.
    EXPECT_EQ(hello->concat(str(u"")), hello);
    EXPECT_EQ(hello->concat(str(u", world"))->toU16String(), u"hello, world");
    EXPECT_EQ(hello->replace(u'l', u'l'), hello);
    EXPECT_EQ(hello->replace(u'x', u'y'), hello);
    EXPECT_EQ(hello->replace(u'l', u'L')->toU16String(), u"heLLo");
    EXPECT_EQ(hello->toU16String(), u"hello") << "the receiver never changes";

    struct Case {
        std::u16string_view text;
        std::u16string_view lower;
        std::u16string_view upper;
        std::u16string_view trimmed;
    } cases[] = {
        { u"AbZ\u00c9z", u"abz\u00c9z", u"ABZ\u00c9Z", u"AbZ\u00c9z" },
        { u"  a b \t\n", u"  a b \t\n", u"  A B \t\n", u"a b" },
        { u"\u0001 \t ", u"\u0001 \t ", u"\u0001 \t ", u"" },
        { u"", u"", u"", u"" },
        { u"\u00a0x\u00a0", u"\u00a0x\u00a0", u"\u00a0X\u00a0", u"\u00a0x\u00a0" }, // only units <= 32 are blank
    };
    for (const Case& c : cases) {
        String* text = str(c.text);
        EXPECT_EQ(text->toLowerCase()->toU16String(), c.lower);
        EXPECT_EQ(text->toUpperCase()->toU16String(), c.upper);
        EXPECT_EQ(text->trim()->toU16String(), c.trimmed);
        // trim returns a new String even when it removes nothing, unlike concat and replace above.
        EXPECT_NE(text->trim(), text);
    }
}

TEST_F(Strings, CharAndByteConversions)
{
    String* text = str(u"A\u0141\u00e9");
    CharArray* chars = text->toCharArray();
    ASSERT_EQ(chars->length, 3);
    EXPECT_EQ(chars->get(1), u'\u0141');

    // Without an encoding name each unit is cut to its low byte: U+0141 becomes 0x41, and U+00E9
    // becomes 0xE9, read back as int8_t -23.
    ByteArray* low = text->getBytes();
    ASSERT_EQ(low->length, 3);
    EXPECT_EQ(low->get(1), 0x41) << "each unit cut to its low byte";
    EXPECT_EQ(low->get(2), static_cast<int8_t>(0xe9));

    // Here only the UTF-8 names produce bytes; "ISO-8859-1" and a null name both give null.
    EXPECT_EQ(text->getBytes(str(u"ISO-8859-1")), nullptr);
    EXPECT_EQ(text->getBytes(nullptr), nullptr);
    // The UTF-8 name is matched ignoring case and the hyphen. The encoder writes the 0 unit as
    // 0xC0 0x80, so no 0 byte appears in the output, and U+20AC takes three bytes.
    for (std::u16string_view name : { u"UTF-8", u"utf8", u"Utf-8" }) {
        ByteArray* utf8 = str(std::u16string_view(u"A\0\u00e9\u20ac", 4))->getBytes(str(name));
        ASSERT_NE(utf8, nullptr);
        std::vector<uint8_t> got;
        for (int32_t i = 0; i < utf8->length; ++i)
            got.push_back(static_cast<uint8_t>(utf8->get(i)));
        EXPECT_EQ(got, (std::vector<uint8_t> { 0x41, 0xc0, 0x80, 0xc3, 0xa9, 0xe2, 0x82, 0xac }));
    }

    CharArray* target = CharArray::create(5);
    // getChars copies units 1 to 3 of "hello" into target indices 2 to 4.
    str(u"hello")->getChars(1, 4, target, 2);
    // CharArray's toString ends at the first 0 unit, which here is unit 0, so it reads as empty
    // although units 2 to 4 hold "ell".
    EXPECT_EQ(target->toString()->toU16String(), u"") << "units 0 and 1 stay 0";
    EXPECT_EQ(target->get(2), u'e');
    EXPECT_EQ(target->get(4), u'l');
    EXPECT_EQ(takePending(), 0);

    // A bad source range raises IndexOutOfBoundsException, and a destination that would overrun
    // raises ArrayIndexOutOfBoundsException; dstBegin 3 with three units needs indices 3 to 5 of a
    // 5-unit array. The check inside the loop shows nothing is written in any failing case.
    struct Bad {
        int32_t srcBegin;
        int32_t srcEnd;
        int32_t dstBegin;
        int32_t expected;
    } bad[] = {
        { -1, 2, 0, exc::IndexOutOfBoundsException },
        { 3, 2, 0, exc::IndexOutOfBoundsException },
        { 0, 6, 0, exc::IndexOutOfBoundsException },
        { 0, 3, 3, exc::ArrayIndexOutOfBoundsException },
        { 0, 1, -1, exc::ArrayIndexOutOfBoundsException },
    };
    for (const Bad& c : bad) {
        CharArray* untouched = CharArray::create(5);
        str(u"hello")->getChars(c.srcBegin, c.srcEnd, untouched, c.dstBegin);
        EXPECT_EQ(takePending(), c.expected) << c.srcBegin << " " << c.srcEnd << " " << c.dstBegin;
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(untouched->get(i), 0);
    }
}

TEST_F(Strings, ByteConstructorsAndEncodings)
{
    // For SJIS the expected unit joins a lead byte and its trail byte as high and low byte, as in
    // 0x82 0xa0 to U+82A0, while 0x41 and 0xb1 each stand alone. The UTF-8 decoder turns 0xC0 0x80
    // into a 0 unit. A null name and exactly "ISO-8859-1" map each byte to one unit, and other
    // unknown names give empty text.
    struct Case {
        std::vector<uint8_t> bytes;
        const char16_t* encoding; // null: no name
        std::u16string expected;
    } cases[] = {
        { { 0x82, 0xa0 }, u"SJIS", u"\u82a0" },
        { { 0x41, 0xb1 }, u"SJIS", u"\u0041\u00b1" },
        { { 0xe0, 0x40, 0x9f }, u"SJIS", u"\ue040" }, // a lead byte without its partner is dropped
        { { 0x41, 0x85, 0x42 }, u"UTF-8", u"AB" },    // a stray continuation byte is skipped
        { { 0xc3, 0xa9, 0xe2, 0x82, 0xac }, u"UTF8", u"\u00e9\u20ac" },
        { { 0xc3, 0xa9 }, u"utf-8", u"\u00e9" },
        { { 0xf0, 0x9f, 0x98, 0x80, 0x41 }, u"UTF-8", u"A" }, // four-byte leads and their tails are skipped
        { { 0x41, 0xe2, 0x82 }, u"UTF-8", u"A" },             // a sequence cut off by the end
        { { 0xc0, 0x80 }, u"UTF-8", std::u16string(1, u'\0') },
        { { 0xe9, 0x41 }, nullptr, u"\u00e9A" },
        { { 0xe9, 0x41 }, u"ISO-8859-1", u"\u00e9A" },
        { { 0xe9, 0x41 }, u"iso-8859-1", u"" }, // exact case only
        { { 0x41 }, u"Shift_JIS", u"" },
        { { 0x41 }, u"U", u"A" }, // a prefix of "UTF-8" names it
    };
    for (const Case& c : cases) {
        ByteArray* array = ByteArray::create(static_cast<int32_t>(c.bytes.size()));
        for (size_t i = 0; i < c.bytes.size(); ++i)
            array->set(static_cast<int32_t>(i), static_cast<int8_t>(c.bytes[i]));
        String* encoding = c.encoding ? str(c.encoding) : nullptr;
        String* decoded = String::create(array, encoding);
        // create never returns null in these cases, even for an unknown encoding name.
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->toU16String(), c.expected) << (c.encoding ? std::string(c.encoding, c.encoding + std::char_traits<char16_t>::length(c.encoding)) : "null");
    }

    ByteArray* hello = bytes({ 'h', 'e', 'l', 'l', 'o' });
    EXPECT_EQ(String::create(hello)->toU16String(), u"hello");
    EXPECT_EQ(String::create(hello, 1, 3)->toU16String(), u"ell");
    EXPECT_EQ(String::create(hello, 1, 3, str(u"UTF-8"))->toU16String(), u"ell");
    EXPECT_EQ(takePending(), 0);
    // Each bad offset and length pair gives an empty String, not null, with
    // IndexOutOfBoundsException pending; offset 3 plus length 3 runs past the 5-byte array.
    for (auto [offset, length] : { std::pair { -1, 2 }, std::pair { 3, 3 }, std::pair { 0, -1 } }) {
        EXPECT_EQ(String::create(hello, offset, length)->toU16String(), u"");
        EXPECT_EQ(takePending(), exc::IndexOutOfBoundsException) << offset << "+" << length;
    }
}

TEST_F(Strings, CharConstructorsAndNativeForms)
{
    CharArray* chars = CharArray::create(4);
    chars->set(0, u'h');
    chars->set(1, u'i');
    chars->set(3, u'!');
    // Creating from a CharArray copies every unit, 0 units included, unlike valueOf of a CharArray
    // further down.
    EXPECT_EQ(String::create(chars)->toU16String(), std::u16string(u"hi\0!", 4)) << "the whole array, 0 units included";
    EXPECT_EQ(String::create(chars, 1, 1)->toU16String(), u"i");
    // Offset 2 with count 3 needs units up to index 4 of a 4-unit array, so the result is empty
    // and IndexOutOfBoundsException is pending.
    EXPECT_EQ(String::create(chars, 2, 3)->toU16String(), u"");
    EXPECT_EQ(takePending(), exc::IndexOutOfBoundsException);

    StringBuffer* buffer = StringBuffer::create();
    buffer->append(str(u"from a buffer"));
    EXPECT_EQ(String::create(buffer)->toU16String(), u"from a buffer");

    String* wide = allocObject<String>();
    // initFromWide stops at the first 0 unit, so "tail" is dropped. initFromNarrow widens each
    // byte, 0xE9 to U+00E9, and toNarrowBytes keeps only each unit's low byte, U+0141 to 'A'.
    wide->initFromWide(u"wide\0tail");
    EXPECT_EQ(wide->toU16String(), u"wide");
    String* narrow = allocObject<String>();
    narrow->initFromNarrow("n\xe9");
    EXPECT_EQ(narrow->toU16String(), u"n\u00e9");
    EXPECT_EQ(str(u"\u0141x")->toNarrowBytes(), "Ax");

    // The host's UTF-8 and the game's bytes differ on purpose: a pair is one character for the
    // host, each unit is encoded alone for the game; an unpaired surrogate is U+FFFD for the host.
    const std::u16string pairAndLone = std::u16string(u"\U0001F600") + char16_t(0xD800) + u"a";
    // The pair takes four bytes from toUtf8 but six from encodeUtf8, and the lone surrogate
    // becomes U+FFFD's three bytes in one and its own three bytes in the other.
    EXPECT_EQ(str(pairAndLone)->toUtf8(), "\xF0\x9F\x98\x80\xEF\xBF\xBD" "a");
    EXPECT_EQ(encodeUtf8(pairAndLone), "\xED\xA0\xBD\xED\xB8\x80\xED\xA0\x80" "a");
}

TEST_F(Strings, ValueOfEveryType)
{
    // Floating values come out with six decimals, as printf's %f prints them, including "nan",
    // "-inf" and "-0.000000"; float and double 0.1 both print as "0.100000".
    struct Case {
        String* value;
        std::u16string_view expected;
    } cases[] = {
        { String::valueOf(int32_t { -5 }), u"-5" },
        { String::valueOf(std::numeric_limits<int32_t>::min()), u"-2147483648" },
        { String::valueOf(int64_t { 1 } << 40), u"1099511627776" },
        { String::valueOf(int64_t { -1 }), u"-1" },
        { String::valueOf(std::numeric_limits<int64_t>::min()), u"-9223372036854775808" },
        { String::valueOf(1.5f), u"1.500000" },
        { String::valueOf(0.1f), u"0.100000" },
        { String::valueOf(0.1), u"0.100000" },
        { String::valueOf(2.0 / 3.0), u"0.666667" },
        { String::valueOf(0.0078125), u"0.007812" }, // the exact half rounds to even, as printf does
        { String::valueOf(-0.0), u"-0.000000" },
        { String::valueOf(1e20), u"100000000000000000000.000000" },
        { String::valueOf(std::nan("")), u"nan" },
        { String::valueOf(-std::numeric_limits<double>::infinity()), u"-inf" },
        { String::valueOf(true), u"true" },
        { String::valueOf(false), u"false" },
        { String::valueOf(u'\u20ac'), u"\u20ac" },
        { String::valueOf(static_cast<Object*>(nullptr)), u"null" },
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.value, nullptr);
        EXPECT_EQ(c.value->toU16String(), c.expected);
    }
    // The largest double has 309 integer digits, plus the point and six decimals, 316 units in
    // all.
    EXPECT_EQ(String::valueOf(std::numeric_limits<double>::max())->length(), 309 + 7);

    CharArray* chars = CharArray::create(4);
    chars->set(0, u'o');
    chars->set(1, u'k');
    // valueOf of a CharArray ends at the first 0 unit, so the two unset units are dropped.
    EXPECT_EQ(String::valueOf(chars)->toU16String(), u"ok");
    String* self = str(u"self");
    // valueOf of an Object that is already a String returns that same String, while a null Object
    // gives the text "null".
    EXPECT_EQ(String::valueOf(static_cast<Object*>(self)), self);
}
