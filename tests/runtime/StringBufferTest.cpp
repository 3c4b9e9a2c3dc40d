/*
 * Checks StringBuffer growth, appends of each value kind, insertion, deletion, reversal, setLength
 * and getChars, each on a fresh runtime. Bad offsets leave an exception pending instead of
 * throwing, which takePending reads as a class id and clears. Most checks also require a zero unit
 * right after the text whenever the capacity leaves room for one.
 */
#include "RuntimeFixture.h"

#include "runtime/Exceptions.h"
#include "runtime/StringBuffer.h"
#include "runtime/Throwable.h"

#include <limits>

using namespace tolv;

namespace {

class StringBuffers : public RuntimeTest {
protected:
    static StringBuffer* buffer(std::u16string_view text)
    {
        StringBuffer* b = StringBuffer::create();
        b->append(newString(text));
        return b;
    }

    // Returns 0 when nothing is pending and clears in every case, so each check sees only the
    // exception of the call just before it.
    static int32_t takePending()
    {
        java_lang_Throwable* pending = exceptionPending();
        clearPendingException();
        return pending ? pending->classId : 0;
    }

    // The unit at count is 0 whenever it lies inside the capacity.
    static bool terminated(StringBuffer* b) { return b->count >= b->capacity || b->value[b->count] == 0; }
};

}

// After 15 appends the buffer holds 15 of its 16 units; the 16th append doubles the capacity to
// 32, keeping room for the terminating zero.
TEST_F(StringBuffers, CapacityDoublesAtTheSixteenthSingleAppend)
{
    StringBuffer* b = StringBuffer::create();
    ASSERT_EQ(b->capacity, 16);
    ASSERT_EQ(b->count, 0);
    for (int32_t n = 1; n <= 17; ++n) {
        b->append(static_cast<char16_t>(u'a' + n - 1));
        EXPECT_EQ(b->capacity, n < 16 ? 16 : 32) << "after append " << n;
        EXPECT_TRUE(terminated(b));
    }
    EXPECT_EQ(b->toString()->toU16String(), u"abcdefghijklmnopq");

    // A large insert takes exactly what it needs when that is more than double.
    StringBuffer* small = StringBuffer::create(2);
    // The 21 units need 22 with the terminator, more than doubling 2 gives, so the capacity
    // becomes exactly 22.
    small->append(newString(u"twenty-one characters"));
    EXPECT_EQ(small->capacity, 22);

    // From a text the capacity is its length plus one, so 3 becomes 4. Asking for 5 doubles 4 to
    // 8, and 100 exceeds double 8, so it is taken exactly.
    StringBuffer* fromText = StringBuffer::create(newString(u"abc"));
    EXPECT_EQ(fromText->capacity, 4);
    EXPECT_EQ(fromText->count, 3);
    fromText->ensureCapacity(4);
    EXPECT_EQ(fromText->capacity, 4);
    fromText->ensureCapacity(5);
    EXPECT_EQ(fromText->capacity, 8);
    fromText->ensureCapacity(100);
    EXPECT_EQ(fromText->capacity, 100);
    EXPECT_EQ(fromText->toString()->toU16String(), u"abc");

    // A zero capacity allocates no units; the first append needs one unit plus the terminator,
    // giving 2. A negative capacity counts as 0.
    StringBuffer* empty = StringBuffer::create(0);
    EXPECT_EQ(empty->value, nullptr);
    empty->append(u'x');
    EXPECT_EQ(empty->capacity, 2);
    EXPECT_EQ(StringBuffer::create(-4)->capacity, 0);
}

TEST_F(StringBuffers, AppendOfEveryKind)
{
    // Floating values print with six decimals whatever their size, and a narrow string's byte 0xE9
    // becomes the single unit U+00E9.
    struct Case {
        StringBuffer* result;
        std::u16string_view expected;
    } cases[] = {
        { StringBuffer::create()->append(static_cast<String*>(nullptr)), u"null" },
        { StringBuffer::create()->append(static_cast<Object*>(nullptr)), u"null" },
        { StringBuffer::create()->append(true)->append(false), u"truefalse" },
        { StringBuffer::create()->append(u'\u20ac'), u"\u20ac" },
        { StringBuffer::create()->append(int32_t { -42 })->append(std::numeric_limits<int32_t>::min()), u"-42-2147483648" },
        { StringBuffer::create()->append(int64_t { -1 }), u"-1" },
        { StringBuffer::create()->append(int64_t { 1 } << 33), u"8589934592" },
        { StringBuffer::create()->append(1.5f), u"1.500000" },
        { StringBuffer::create()->append(-2.25), u"-2.250000" },
        { StringBuffer::create()->append(1e15), u"1000000000000000.000000" },
        { StringBuffer::create()->append("n\xe9"), u"n\u00e9" },
        { StringBuffer::create()->append(static_cast<Object*>(newString(u"obj"))), u"obj" },
        { StringBuffer::create()->append(static_cast<Object*>(buffer(u"other buffer"))), u"other buffer" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result->toString()->toU16String(), c.expected);
        EXPECT_TRUE(terminated(c.result));
    }

    // Appending the buffer to itself copies its two units before growing, giving "abab" with
    // nothing pending.
    StringBuffer* self = buffer(u"ab");
    self->append(static_cast<Object*>(self));
    EXPECT_EQ(self->toString()->toU16String(), u"abab") << "appending itself reads a copy";
    EXPECT_EQ(takePending(), 0);
}

TEST_F(StringBuffers, InsertAtOffsetsAndRefusesBadOnes)
{
    StringBuffer* b = buffer(u"ad");
    b->insert(1, newString(u"bc"));
    b->insert(0, int32_t { 7 });
    b->insert(b->length(), true);
    EXPECT_EQ(b->toString()->toU16String(), u"7abcdtrue");
    EXPECT_EQ(takePending(), 0);

    // Valid offsets run from 0 to the length, 9 here; -1, 10 and the largest int each leave an
    // IndexOutOfBoundsException and the text unchanged.
    for (int32_t offset : { -1, 10, std::numeric_limits<int32_t>::max() }) {
        b->insert(offset, newString(u"x"));
        EXPECT_EQ(takePending(), exc::IndexOutOfBoundsException) << offset;
        EXPECT_EQ(b->toString()->toU16String(), u"7abcdtrue");
    }
}

TEST_F(StringBuffers, DeleteAndDeleteCharAt)
{
    // Only a negative start is refused: an end past the count is lowered to it, and an empty or
    // reversed range deletes nothing without an exception.
    struct Case {
        int32_t start;
        int32_t end;
        std::u16string_view expected;
    } cases[] = {
        { 2, 100, u"ab" },   // end is lowered to the count
        { 0, 6, u"" },
        { 1, 3, u"adef" },
        { 4, 2, u"abcdef" }, // end before start: nothing
        { 6, 9, u"abcdef" },
        { 9, 12, u"abcdef" },
    };
    for (const Case& c : cases) {
        StringBuffer* b = buffer(u"abcdef");
        b->deleteRange(c.start, c.end);
        EXPECT_EQ(b->toString()->toU16String(), c.expected) << c.start << ".." << c.end;
        EXPECT_TRUE(terminated(b));
        EXPECT_EQ(takePending(), 0);
    }
    StringBuffer* b = buffer(u"abcdef");
    b->deleteRange(-1, 3);
    EXPECT_EQ(takePending(), exc::IndexOutOfBoundsException);
    EXPECT_EQ(b->toString()->toU16String(), u"abcdef");

    // Removing unit 0 of "abcdef", then unit 4 of "bcdef", leaves "bcde"; an index at or past the
    // count is ignored silently, while -1 raises an exception.
    b->deleteCharAt(0)->deleteCharAt(4);
    EXPECT_EQ(b->toString()->toU16String(), u"bcde");
    b->deleteCharAt(4);
    EXPECT_EQ(b->toString()->toU16String(), u"bcde");
    b->deleteCharAt(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(takePending(), 0);
    b->deleteCharAt(-1);
    EXPECT_EQ(takePending(), exc::IndexOutOfBoundsException);
    EXPECT_EQ(b->toString()->toU16String(), u"bcde");
}

// Units swap one by one, so U+4E2D stays whole but a surrogate pair comes out with its halves
// swapped.
TEST_F(StringBuffers, ReverseMovesUnitsWhole)
{
    struct Case {
        std::u16string_view text;
        std::u16string_view reversed;
    } cases[] = {
        { u"\u4e2dA", u"A\u4e2d" },
        { u"", u"" },
        { u"abc", u"cba" },
        { u"\U0001F600", u"\xde00\xd83d" }, // a surrogate pair is reversed unit by unit
    };
    for (const Case& c : cases)
        EXPECT_EQ(buffer(c.text)->reverse()->toString()->toU16String(), c.reversed);
}

TEST_F(StringBuffers, SetLength)
{
    StringBuffer* b = buffer(u"abcdef");
    b->setLength(0);
    b->append(newString(u"x"));
    EXPECT_EQ(b->toString()->toU16String(), u"x");

    // Lengthening inside the capacity shows what the units held before.
    StringBuffer* stale = buffer(u"abcdef");
    stale->setLength(2);
    stale->setLength(5);
    EXPECT_EQ(stale->toString()->toU16String(), std::u16string(u"ab\0de", 5));

    // 40 exceeds 16 doubled, so the capacity becomes exactly 40 with a zeroed tail; 41 then
    // doubles it to 80. A negative length leaves the count at 41.
    StringBuffer* grown = buffer(u"ab");
    grown->setLength(40);
    EXPECT_EQ(grown->capacity, 40);
    EXPECT_EQ(grown->count, 40);
    EXPECT_EQ(grown->toString()->toU16String(), u"ab" + std::u16string(38, u'\0'));
    grown->setLength(41);
    EXPECT_EQ(grown->capacity, 80);

    grown->setLength(-1);
    EXPECT_EQ(takePending(), exc::IndexOutOfBoundsException);
    EXPECT_EQ(grown->count, 41);
}

TEST_F(StringBuffers, GetChars)
{
    StringBuffer* b = buffer(u"hello");
    CharArray* target = CharArray::create(3);
    b->getChars(1, 4, target, 0);
    EXPECT_EQ(target->toString()->toU16String(), u"ell");
    EXPECT_EQ(takePending(), 0);

    struct Bad {
        int32_t srcBegin;
        int32_t srcEnd;
        int32_t dstBegin;
        int32_t expected;
    } bad[] = {
        { -1, 1, 0, exc::IndexOutOfBoundsException },
        { 2, 1, 0, exc::IndexOutOfBoundsException },
        { 0, 6, 0, exc::IndexOutOfBoundsException },
        { 0, 2, 2, exc::ArrayIndexOutOfBoundsException },
    };
    // Reversed or out-of-range source bounds raise IndexOutOfBoundsException, a destination too
    // short raises ArrayIndexOutOfBoundsException, and the target keeps a fresh array's text.
    for (const Bad& c : bad) {
        CharArray* untouched = CharArray::create(3);
        b->getChars(c.srcBegin, c.srcEnd, untouched, c.dstBegin);
        EXPECT_EQ(takePending(), c.expected);
        EXPECT_EQ(untouched->toString()->toU16String(), u"");
    }
}

// Each round drops a garbage string and runs collectForTorture, so the units may move between
// growths; the text of 0 to 39 with commas must survive.
TEST_F(StringBuffers, TextSurvivesGrowthUnderCompaction)
{
    StringBuffer* b = StringBuffer::create();
    std::u16string expected;
    for (int32_t i = 0; i < 40; ++i) {
        b->append(i);
        b->append(u',');
        for (char digit : std::to_string(i))
            expected += static_cast<char16_t>(digit);
        expected += u',';
        newString("garbage that leaves holes below the body");
        objects().collectForTorture();
    }
    EXPECT_EQ(b->toString()->toU16String(), expected);
    EXPECT_TRUE(terminated(b));
}
