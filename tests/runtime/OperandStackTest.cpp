/*
 * Tests OperandStack, a stack of 64-bit slots that each carry a one-byte tag, mostly through
 * fixed-capacity OperandStackFrame<N> frames and once through a bare OperandStack given
 * caller-owned arrays via init. An int takes one value-tagged slot, a long takes two wide-tagged
 * slots, and a reference takes one slot tagged as a reference unless it is null. The tests cover
 * pushes, pops and peeks, comparisons and branch tests, the dup forms, arithmetic, call results,
 * field and array element access with their null, bounds and kind checks, multiANewArray, type
 * tests, athrow, creation by id, dump, overflow and underflow, and references that only the stack
 * holds during a collection. Out-of-bounds indexes and athrow leave a pending exception. Null and
 * wrong-kind operands only log and push zero or null.
 */
#include "RuntimeFixture.h"

#include "runtime/Exceptions.h"
#include "runtime/OperandStack.h"
#include "runtime/Throwable.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

using OperandStackTest = RuntimeTest;
using namespace tolv;

namespace {

// A reference slot holds the object's address, so this value compares directly with slotAt and
// peek.
uint64_t addressOf(const Object* object)
{
    return reinterpret_cast<uintptr_t>(object);
}

// Floats travel on the stack as raw int bits pushed with pushInt, so a float and its bit pattern
// go through the same slot.
int32_t floatBits(float value)
{
    return std::bit_cast<int32_t>(value);
}

// A managed-looking class for the field stores; the stores never need it in the heap.
class Holder final : public Object {
public:
    // The members have different widths (int, float, reference, byte), so each putField form must
    // write its own member and nothing around it.
    int32_t count = 0;
    float ratio = 0;
    Object* link = nullptr;
    int8_t flag = 0;
};

// A class the runtime does not know, bound from outside it as the game binds its own classes:
// class id 129 has an allocation initialiser, so `new` by id can make one.
class LaterBound final : public Object {
public:
    // Matches the id in TOLV_REGISTER_CLASS below. hashCode returns 129 so a test can tell that an
    // object made by id got LaterBound's method table.
    static constexpr int32_t kClassId = 129;
    int32_t hashCode() override { return 129; }
    // next is the single reference field reported for the class.
    static void listRefs(tolv::RefList& refs) { refs.add<LaterBound>(&LaterBound::next); }

    Object* next;
    int32_t value;
};

// Kept out of line so that, once it returns, the new String's address stays in the operand stack
// slot and not in the test's own locals.
[[gnu::noinline]] void pushFreshText(OperandStack& stack)
{
    stack.pushRef(newString(u"held by the operand stack only"));
}

TOLV_REGISTER_CLASS(LaterBound, 129);

// Zeroes 4096 bytes of machine stack, wiping stale copies of the String pointer left by
// pushFreshText. The volatile keeps the writes from being optimised away, so the collection can
// only find the string through the operand stack.
[[gnu::noinline]] void clobberStack()
{
    volatile uint8_t scratch[4096];
    for (auto& b : scratch)
        b = 0;
}

}

TEST_F(OperandStackTest, PeekReadsWholeLongsAndSignExtendsInts)
{
    const int64_t wide = 0x123456789ABCDEF0;
    // After the pushes, from the bottom up: the long's two wide slots, the int, then the
    // reference, for a size of 4. peek and slotAt count depth from the top.
    OperandStackFrame<8> stack;
    stack.pushLong(wide);
    stack.pushInt(-5);
    Object* object = StaticClass::stringConstant(3);
    stack.pushRef(object);

    EXPECT_EQ(stack.size(), 4);
    EXPECT_EQ(stack.peek(0), static_cast<int64_t>(addressOf(object))) << "a reference slot is read whole";
    // The int -5 reads back as a 64-bit -5 through sign extension.
    EXPECT_EQ(stack.peek(1), -5);
    EXPECT_EQ(stack.peek(2), wide) << "the upper half of a long reads the whole long";
    EXPECT_EQ(stack.tagAt(2), OperandStack::kTagWide);
    EXPECT_EQ(stack.tagAt(3), OperandStack::kTagWide);
    // Depth 3 is the bottom slot, which holds the long's low 32 bits.
    EXPECT_EQ(stack.slotAt(3), 0x9ABCDEF0u) << "low half in the lower slot";
    EXPECT_EQ(stack.size(), 4) << "peek pops nothing";

    // Pops in the reverse order of the pushes empty the stack.
    EXPECT_EQ(stack.popRef(), object);
    EXPECT_EQ(stack.popInt(), -5);
    EXPECT_EQ(stack.popLong(), wide);
}

TEST_F(OperandStackTest, PushedReferencesAreTaggedByNullness)
{
    OperandStackFrame<4> stack;
    stack.pushRef(nullptr);
    String* text = stack.pushStringConstant(5);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toUtf8(), "c5");
    // Depth 0 is the string, tagged as a reference. Depth 1 is the null, which pushRef tagged as a
    // plain value with a zero slot.
    EXPECT_EQ(stack.tagAt(0), OperandStack::kTagReference);
    EXPECT_EQ(stack.tagAt(1), OperandStack::kTagValue);
    EXPECT_EQ(stack.slotAt(1), 0u);

    // pushRefDup pushes the same reference twice, so the size goes from 2 to 4.
    stack.pushRefDup(text);
    EXPECT_EQ(stack.size(), 4);
    EXPECT_EQ(stack.slotAt(0), addressOf(text));
    EXPECT_EQ(stack.slotAt(1), addressOf(text));
}

TEST_F(OperandStackTest, LongAndFloatComparisons)
{
    struct LongCase {
        int64_t first, second;
        int32_t expected;
    } longs[] = {
        { std::numeric_limits<int64_t>::min(), 1, -1 },
        { 1, std::numeric_limits<int64_t>::min(), 1 },
        { -1, 0, -1 },
        { 0x100000000, 0xFFFFFFFF, 1 }, // differ only in the high half
        { 0x1FFFFFFFF, 0x100000000, 1 }, // equal high halves, the low half decides unsigned
        { 42, 42, 0 },
    };
    for (const LongCase& c : longs) {
        OperandStackFrame<4> stack;
        stack.pushLong(c.first);
        stack.pushLong(c.second);
        // lcmp pops two longs and pushes -1, 0 or 1 as one value slot. For 0x1FFFFFFFF against
        // 0x100000000 the high halves are both 1, and the low half 0xFFFFFFFF beats 0 compared
        // unsigned, so the result is 1.
        stack.lcmp();
        ASSERT_EQ(stack.size(), 1);
        EXPECT_EQ(stack.tagAt(0), OperandStack::kTagValue);
        EXPECT_EQ(stack.popInt(), c.expected) << c.first << " vs " << c.second;
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct FloatCase {
        float first, second;
        int32_t expected;
    } floats[] = {
        { nan, 1.0f, -1 }, { 1.0f, nan, -1 }, { nan, nan, -1 }, { 2.0f, 1.0f, 1 },
        { 1.0f, 2.0f, -1 }, { -0.0f, 0.0f, 0 }, { -3.5f, -7.0f, 1 },
    };
    for (const FloatCase& c : floats) {
        OperandStackFrame<2> stack;
        stack.pushInt(floatBits(c.first));
        stack.pushInt(floatBits(c.second));
        // fcmpl gives -1 whenever either operand is NaN, and treats -0.0 and 0.0 as equal.
        stack.fcmpl();
        EXPECT_EQ(stack.popInt(), c.expected) << c.first << " vs " << c.second;
    }
}

TEST_F(OperandStackTest, BranchTestsCompareSignedInts)
{
    struct Case {
        int32_t first, second;
        int32_t ge, le, lt, eq, ne;
    } cases[] = {
        { -1, 1, 0, 1, 1, 0, 1 },
        { 1, -1, 1, 0, 0, 0, 1 },
        { 5, 5, 1, 1, 0, 1, 0 },
        { std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0, 1, 1, 0, 1 },
    };
    using Test = int32_t (OperandStack::*)();
    for (const Case& c : cases) {
        std::pair<Test, int32_t> tests[] = {
            { &OperandStack::testGe, c.ge }, { &OperandStack::testLe, c.le }, { &OperandStack::testLt, c.lt },
            { &OperandStack::testEq, c.eq }, { &OperandStack::testNe, c.ne },
        };
        // Each test pops both ints and returns 1 or 0 for the deeper value against the top one.
        // For example, with -1 below 1, testLt gives 1. A fresh frame per test is needed because
        // the operands are consumed.
        for (int i = 0; i < 5; ++i) {
            OperandStackFrame<2> stack;
            stack.pushInt(c.first);
            stack.pushInt(c.second);
            EXPECT_EQ((stack.*tests[i].first)(), tests[i].second) << c.first << " vs " << c.second << " test " << i;
            EXPECT_EQ(stack.size(), 0);
        }
    }

    // if_acmp: equality of references compares whole slots.
    String* a = StaticClass::stringConstant(1);
    String* b = StaticClass::stringConstant(2);
    OperandStackFrame<2> stack;
    stack.pushRef(a);
    stack.pushRef(a);
    // On references, testEq and testNe compare whole 64-bit slots, so a reference compared with
    // null is unequal.
    EXPECT_EQ(stack.testEq(), 1);
    stack.pushRef(a);
    stack.pushRef(b);
    EXPECT_EQ(stack.testNe(), 1);
    stack.pushRef(a);
    stack.pushRef(nullptr);
    EXPECT_EQ(stack.testEq(), 0);
}

TEST_F(OperandStackTest, DupFormsMoveValuesButNotTags)
{
    String* r = StaticClass::stringConstant(7);
    const uint64_t R = addressOf(r);
    const uint8_t V = OperandStack::kTagValue, T = OperandStack::kTagReference, W = OperandStack::kTagWide;
    enum Kind { Int, Ref, Long };
    struct Push {
        Kind kind;
        int64_t value;
    };
    struct Case {
        const char* name;
        void (OperandStack::*op)();
        std::vector<Push> pushes;
        std::vector<uint64_t> slots; // bottom first
        std::vector<uint8_t> tags;
    } cases[] = {
        { "dup_x1", &OperandStack::dupX1, { { Int, 1 }, { Ref, 0 } }, { R, 1, R }, { V, T, T } },
        { "dup_x1 ref below", &OperandStack::dupX1, { { Ref, 0 }, { Int, 2 } }, { 2, R, 2 }, { T, V, V } },
        { "dup_x2", &OperandStack::dupX2, { { Ref, 0 }, { Int, 2 }, { Int, 3 } }, { 3, R, 2, 3 }, { T, V, V, V } },
        { "dup_x2 long below", &OperandStack::dupX2, { { Long, 0x500000004 }, { Int, 9 } }, { 9, 4, 5, 9 }, { W, W, V, V } },
        { "dup2 long", &OperandStack::dup2, { { Long, -2 } }, { 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF }, { W, W, W, W } },
        { "dup2 pair", &OperandStack::dup2, { { Ref, 0 }, { Int, 6 } }, { R, 6, R, 6 }, { T, V, T, V } },
        { "dup2_x1", &OperandStack::dup2X1, { { Int, 1 }, { Ref, 0 }, { Int, 3 } }, { R, 3, 1, R, 3 }, { V, T, V, T, V } },
        { "dup2_x1 long", &OperandStack::dup2X1, { { Int, 8 }, { Long, 0x200000001 } }, { 1, 2, 8, 1, 2 }, { V, W, W, W, W } },
    };
    // Slots and tags are listed bottom first. A dup moves values, while each tag stays with its
    // position. In "dup_x1", pushing int 1 and then the reference gives values R,1,R but tags
    // V,T,T, so the int now sits under a reference tag.
    for (const Case& c : cases) {
        OperandStackFrame<8> stack;
        for (const Push& p : c.pushes) {
            if (p.kind == Int)
                stack.pushInt(static_cast<int32_t>(p.value));
            else if (p.kind == Ref)
                stack.pushRef(r);
            else
                stack.pushLong(p.value);
        }
        (stack.*c.op)();
        ASSERT_EQ(stack.size(), static_cast<int32_t>(c.slots.size())) << c.name;
        for (size_t i = 0; i < c.slots.size(); ++i) {
            // Turns the bottom-first index into a top-first depth; with 3 slots, i=0 gives depth
            // 2.
            int32_t depth = stack.size() - 1 - static_cast<int32_t>(i);
            EXPECT_EQ(stack.slotAt(depth), c.slots[i]) << c.name << " slot " << i;
            EXPECT_EQ(stack.tagAt(depth), c.tags[i]) << c.name << " tag " << i;
        }
    }
}

TEST_F(OperandStackTest, IandAndLaddKeepTheLowerOperandsSlots)
{
    struct IandCase {
        int32_t first, second, expected;
    } ands[] = { { 0xF0F0, 0x0FF0, 0x00F0 }, { -1, 0x7FFFFFFF, 0x7FFFFFFF }, { -1, -2, -2 } };
    // iand pops two ints and pushes their bitwise and, for example 0xF0F0 & 0x0FF0 = 0x00F0.
    for (const IandCase& c : ands) {
        OperandStackFrame<2> stack;
        stack.pushInt(c.first);
        stack.pushInt(c.second);
        stack.iand();
        ASSERT_EQ(stack.size(), 1);
        EXPECT_EQ(stack.peek(0), c.expected);
    }

    struct LaddCase {
        int64_t first, second, expected;
    } adds[] = {
        { 0xFFFFFFFF, 1, 0x100000000 }, // the carry crosses the halves
        { std::numeric_limits<int64_t>::max(), 1, std::numeric_limits<int64_t>::min() },
        { -1, -1, -2 },
        { 0x123456789, -0x123456789, 0 },
    };
    // ladd adds across both halves and wraps: 0xFFFFFFFF + 1 carries into the high slot to give
    // 0x100000000, and INT64_MAX + 1 gives INT64_MIN. The result fills two wide slots.
    for (const LaddCase& c : adds) {
        OperandStackFrame<4> stack;
        stack.pushLong(c.first);
        stack.pushLong(c.second);
        stack.ladd();
        ASSERT_EQ(stack.size(), 2);
        EXPECT_EQ(stack.tagAt(0), OperandStack::kTagWide);
        EXPECT_EQ(stack.tagAt(1), OperandStack::kTagWide);
        EXPECT_EQ(stack.peek(0), c.expected) << c.first << " + " << c.second;
    }
}

TEST_F(OperandStackTest, CallResultsReplaceTheirArguments)
{
    OperandStackFrame<4> stack;
    stack.pushInt(11);
    stack.pushInt(1);
    stack.pushLong(2);
    // Pops three slots (the int 1 and the long's two) and pushes 7 above the 11 that lies below
    // them.
    stack.popArgsPushInt(7, 3);
    ASSERT_EQ(stack.size(), 2);
    EXPECT_EQ(stack.peek(0), 7);
    EXPECT_EQ(stack.peek(1), 11) << "slots below the arguments stay";

    // Pops the 7 and pushes null, tagged as a plain value. The next call pops nothing and pushes
    // text, giving 11, null, text.
    stack.popArgsPushRef(nullptr, 1);
    EXPECT_EQ(stack.tagAt(0), OperandStack::kTagValue);
    String* text = StaticClass::stringConstant(9);
    stack.popArgsPushRef(text, 0);
    EXPECT_EQ(stack.size(), 3);
    EXPECT_EQ(stack.popRef(), text);

    struct Case {
        int32_t value;
        int8_t expected;
    } booleans[] = { { 0, 0 }, { 1, 1 }, { 5, 1 }, { -1, 1 }, { 256, 1 } };
    // popBoolean pops one int and writes 1 for any nonzero value, including 256 and -1, and 0 for
    // zero. The 11 and the null stay below.
    for (const Case& c : booleans) {
        int8_t out = 42;
        stack.pushInt(c.value);
        stack.popBoolean(&out);
        EXPECT_EQ(out, c.expected) << c.value;
    }
    EXPECT_EQ(stack.size(), 2);
}

TEST_F(OperandStackTest, FieldStoresAndTheirNullCheck)
{
    // Holder lives on the C++ stack; the stores only need its address. putField pops the value and
    // then the object reference beneath it.
    Holder holder;
    String* text = StaticClass::stringConstant(4);
    OperandStackFrame<4> stack;
    stack.pushRef(&holder);
    stack.pushInt(-77);
    stack.putField(&Holder::count);
    stack.pushRef(&holder);
    stack.pushInt(floatBits(2.5f));
    stack.putField(&Holder::ratio);
    stack.pushRef(&holder);
    stack.pushRef(text);
    stack.putFieldRef(&Holder::link);
    stack.pushRef(&holder);
    stack.pushInt(9);
    // Any nonzero int stored as a boolean becomes 1, so 9 is stored as 1.
    stack.putFieldBoolean(&Holder::flag);
    EXPECT_EQ(stack.size(), 0);
    EXPECT_EQ(holder.count, -77);
    EXPECT_EQ(holder.ratio, 2.5f);
    EXPECT_EQ(holder.link, text);
    EXPECT_EQ(holder.flag, 1);

    LogCapture capture;
    // With a null object both slots are still popped. The store only logs a NullPointer report,
    // and no exception is left pending.
    stack.pushRef(nullptr);
    stack.pushInt(5);
    stack.putField(&Holder::count);
    EXPECT_EQ(stack.size(), 0) << "both slots are popped";
    EXPECT_TRUE(capture.contains("NullPointer\nstacktrace:\n"));
    EXPECT_EQ(exceptionPending(), nullptr) << "a null check only reports";
}

TEST_F(OperandStackTest, ElementLoadsAndStoresByKind)
{
    struct Case {
        const char* name;
        Array* array;
        void (OperandStack::*store)();
        void (OperandStack::*load)();
        int32_t stored;
        int32_t loaded;
    } cases[] = {
        { "int", IntArray::create(3), &OperandStack::storeIntElement, &OperandStack::loadIntElement, -123456, -123456 },
        { "float", FloatArray::create(3), &OperandStack::storeIntElement, &OperandStack::loadIntElement, floatBits(-1.5f), floatBits(-1.5f) },
        { "short", ShortArray::create(3), &OperandStack::storeCharElement, &OperandStack::loadShortElement, 0x1FFFF, -1 },
        { "char", CharArray::create(3), &OperandStack::storeCharElement, &OperandStack::loadCharElement, -1, 0xFFFF },
        { "byte", ByteArray::create(3), &OperandStack::storeByteElement, &OperandStack::loadByteElement, 0x180, -128 },
        { "boolean", BoolArray::create(3), &OperandStack::storeByteElement, &OperandStack::loadByteElement, 1, 1 },
    };
    // Each array gets element 2 through the store op, then elements 0 to 2 are read back, and
    // untouched elements read 0. The short and char arrays share storeCharElement, which keeps the
    // low 16 bits: 0x1FFFF becomes 0xFFFF and loads as short -1, while char -1 loads as 0xFFFF.
    // Byte 0x180 keeps 0x80 and loads as -128.
    for (const Case& c : cases) {
        ASSERT_NE(c.array, nullptr) << c.name;
        OperandStackFrame<4> stack;
        stack.pushRef(c.array);
        stack.pushInt(2);
        stack.pushInt(c.stored);
        (stack.*c.store)();
        ASSERT_EQ(stack.size(), 0) << c.name;
        for (int32_t index = 0; index < 3; ++index) {
            stack.pushRef(c.array);
            stack.pushInt(index);
            (stack.*c.load)();
            ASSERT_EQ(stack.size(), 1) << c.name;
            EXPECT_EQ(stack.tagAt(0), OperandStack::kTagValue);
            EXPECT_EQ(stack.popInt(), index == 2 ? c.loaded : 0) << c.name << " element " << index;
        }
    }

    String* text = StaticClass::stringConstant(8);
    ObjectArray* refs = ObjectArray::create(2);
    Long64Array* longs = Long64Array::create(2);
    DoubleArray* doubles = DoubleArray::create(2);
    OperandStackFrame<4> stack;
    stack.pushRef(refs);
    stack.pushInt(1);
    stack.pushRef(text);
    stack.storeRefElement();
    stack.pushRef(refs);
    stack.pushInt(1);
    stack.loadRefElement();
    EXPECT_EQ(stack.tagAt(0), OperandStack::kTagReference);
    EXPECT_EQ(stack.popRef(), text);
    stack.pushRef(refs);
    stack.pushInt(0);
    stack.loadRefElement();
    // A null element loads with the same value tag that pushRef gives null.
    EXPECT_EQ(stack.tagAt(0), OperandStack::kTagValue) << "a null element pushes tag 0";
    EXPECT_EQ(stack.popRef(), nullptr);

    stack.pushRef(longs);
    stack.pushInt(1);
    stack.pushLong(-0x123456789A);
    // storeWideElement pops the two-slot long and writes all 64 bits. The double array receives
    // the bits of -0.25 in the same way.
    stack.storeWideElement();
    EXPECT_EQ(longs->get(1), -0x123456789A);
    EXPECT_EQ(longs->get(0), 0);
    stack.pushRef(doubles);
    stack.pushInt(0);
    stack.pushLong(std::bit_cast<int64_t>(-0.25));
    stack.storeWideElement();
    EXPECT_EQ(doubles->get(0), -0.25);
    EXPECT_EQ(stack.size(), 0);
}

TEST_F(OperandStackTest, BadElementAccessesTouchNothing)
{
    IntArray* ints = IntArray::fillVarargs({ 10, 20, 30 });
    ByteArray* bytes = ByteArray::fillVarargs({ 1, 2 });
    struct Case {
        const char* name;
        Object* array;
        int32_t index;
        bool raises;
        const char* logged;
    } cases[] = {
        { "index -1", ints, -1, true, nullptr },
        { "index = length", ints, 3, true, nullptr },
        { "index INT_MIN", ints, std::numeric_limits<int32_t>::min(), true, nullptr },
        { "null array", nullptr, 0, false, "NullPointer\nstacktrace:\n" },
        { "wrong kind", bytes, 0, false, "check cast\n" },
    };
    // Each case stores 99 and then loads from the same array and index. The store must change
    // nothing, and the load must push 0. Bad indexes, including INT_MIN, leave
    // ArrayIndexOutOfBoundsException pending. A null array or a byte array read as ints only logs.
    for (const Case& c : cases) {
        LogCapture capture;
        OperandStackFrame<4> stack;
        stack.pushRef(c.array);
        stack.pushInt(c.index);
        stack.pushInt(99);
        stack.storeIntElement();
        stack.pushRef(c.array);
        stack.pushInt(c.index);
        stack.loadIntElement();
        ASSERT_EQ(stack.size(), 1) << c.name;
        EXPECT_EQ(stack.popInt(), 0) << c.name;
        if (c.raises) {
            java_lang_Throwable* pending = exceptionPending();
            ASSERT_NE(pending, nullptr) << c.name;
            EXPECT_EQ(pending->classId, exc::ArrayIndexOutOfBoundsException);
            // Cleared so the next case starts with no exception pending.
            clearPendingException();
        } else {
            EXPECT_EQ(exceptionPending(), nullptr) << c.name;
            EXPECT_TRUE(capture.contains(c.logged)) << c.name << ": " << capture.text();
        }
        EXPECT_EQ(ints->get(0), 10);
        EXPECT_EQ(ints->get(1), 20);
        EXPECT_EQ(ints->get(2), 30);
        EXPECT_EQ(bytes->get(0), 1);
        EXPECT_EQ(bytes->get(1), 2);
    }
}

TEST_F(OperandStackTest, ArrayLength)
{
    OperandStackFrame<2> stack;
    stack.pushRef(IntArray::create(7));
    stack.arrayLength();
    EXPECT_EQ(stack.popInt(), 7);

    LogCapture capture;
    stack.pushRef(nullptr);
    // On null, arrayLength logs NullPointer and pushes 0. On a String it logs a check-cast report
    // and pushes 0.
    stack.arrayLength();
    EXPECT_EQ(stack.popInt(), 0);
    EXPECT_TRUE(capture.contains("NullPointer"));
    capture.clear();
    stack.pushRef(StaticClass::stringConstant(1));
    stack.arrayLength();
    EXPECT_EQ(stack.popInt(), 0);
    EXPECT_TRUE(capture.contains("check cast"));
}

TEST_F(OperandStackTest, MultiANewArray)
{
    OperandStackFrame<12> stack;
    stack.pushInt(2);
    stack.pushInt(3);
    // The counts are pushed outermost first: "[[I" with 2 and 3 gives two rows of int[3].
    stack.multiANewArray("[[I", 2);
    ASSERT_EQ(stack.size(), 1);
    EXPECT_EQ(stack.tagAt(0), OperandStack::kTagReference);
    auto* grid = static_cast<ObjectArray*>(stack.popRef());
    ASSERT_EQ(grid->classId, ObjectArray::kClassId);
    ASSERT_EQ(grid->length, 2) << "the first count is the outermost";
    for (int i = 0; i < 2; ++i) {
        Object* row = grid->get(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->classId, IntArray::kClassId);
        EXPECT_EQ(static_cast<IntArray*>(row)->length, 3);
    }

    stack.pushInt(2);
    stack.pushInt(3);
    // With fewer counts than brackets, only that many levels are built: two object arrays of
    // length 3, whose elements stay null.
    stack.multiANewArray("[[[I", 2);
    auto* partial = static_cast<ObjectArray*>(stack.popRef());
    ASSERT_NE(partial, nullptr);
    ASSERT_EQ(partial->length, 2);
    for (int i = 0; i < 2; ++i) {
        auto* row = static_cast<ObjectArray*>(partial->get(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->classId, ObjectArray::kClassId);
        ASSERT_EQ(row->length, 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(row->get(k), nullptr) << "the int level stays null";
    }

    // Ten dimensions of one element each reach an int[1] at the bottom.
    for (int i = 0; i < 10; ++i)
        stack.pushInt(1);
    // Ten counts build nine object-array levels over a final int[1].
    stack.multiANewArray("[[[[[[[[[[I", 10);
    Object* level = stack.popRef();
    for (int depth = 0; depth < 9; ++depth) {
        ASSERT_NE(level, nullptr) << depth;
        ASSERT_EQ(level->classId, ObjectArray::kClassId) << depth;
        level = static_cast<ObjectArray*>(level)->get(0);
    }
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->classId, IntArray::kClassId);

    struct Bad {
        const char* descriptor;
        int32_t dims;
    } bad[] = { { "[[[[[[[[[[[I", 11 }, { "[I", 2 }, { "[[I", 0 } };
    // Rejected cases: eleven dimensions, more counts than brackets, and zero counts. Each still
    // pops its counts, pushes null and logs a "multiANewArray:" report.
    for (const Bad& c : bad) {
        LogCapture capture;
        OperandStackFrame<12> counts;
        for (int i = 0; i < c.dims; ++i)
            counts.pushInt(1);
        counts.multiANewArray(c.descriptor, c.dims);
        ASSERT_EQ(counts.size(), 1) << c.descriptor << " the counts are consumed";
        EXPECT_EQ(counts.popRef(), nullptr) << c.descriptor;
        EXPECT_TRUE(capture.contains("multiANewArray:")) << c.descriptor;
    }

    LogCapture capture;
    stack.pushInt(-1);
    stack.pushInt(4);
    // A negative outer count logs the length message and still yields an empty, non-null array.
    stack.multiANewArray("[[I", 2);
    auto* empty = static_cast<ObjectArray*>(stack.popRef());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0);
    EXPECT_TRUE(capture.contains("length of array should be >= 0"));
}

TEST_F(OperandStackTest, TypeTestsAndThrow)
{
    String* text = StaticClass::stringConstant(2);
    struct Case {
        Object* object;
        int32_t classId;
        int32_t expected;
    } cases[] = { { text, String::kClassId, 1 }, { text, Object::kClassId, 1 }, { text, IntArray::kClassId, 0 }, { nullptr, Object::kClassId, 0 } };
    for (const Case& c : cases) {
        OperandStackFrame<1> stack;
        stack.pushRef(c.object);
        // instanceOf pops the reference and pushes 1 or 0; null is never an instance.
        stack.instanceOf(c.classId);
        EXPECT_EQ(stack.popInt(), c.expected) << c.classId;
    }

    LogCapture capture;
    OperandStackFrame<2> stack;
    stack.pushRef(text);
    stack.checkCast(String::kClassId);
    stack.pushRef(nullptr);
    // checkCast leaves the reference in place. A null passes any cast without a log line, and a
    // mismatch only logs.
    stack.checkCast(IntArray::kClassId);
    EXPECT_FALSE(capture.contains("check cast"));
    stack.popRef();
    stack.checkCast(IntArray::kClassId);
    EXPECT_TRUE(capture.contains("check cast\nstacktrace:\n"));
    EXPECT_EQ(stack.size(), 1) << "checkCast leaves the reference";

    java_lang_Throwable* thrown = java_lang_Throwable::create(exc::IllegalStateException);
    stack.popRef();
    stack.pushRef(thrown);
    // athrow pops a Throwable and makes it the pending exception. A null logs NullPointer, and a
    // non-Throwable logs a check-cast report; neither sets a pending exception.
    stack.athrow();
    EXPECT_EQ(stack.size(), 0);
    EXPECT_EQ(exceptionPending(), thrown);
    clearPendingException();

    capture.clear();
    stack.pushRef(nullptr);
    stack.athrow();
    EXPECT_EQ(exceptionPending(), nullptr);
    EXPECT_TRUE(capture.contains("NullPointer"));
    capture.clear();
    stack.pushRef(text);
    stack.athrow();
    EXPECT_EQ(exceptionPending(), nullptr) << "only Throwables are raised";
    EXPECT_TRUE(capture.contains("check cast"));
}

TEST_F(OperandStackTest, NewInstanceById)
{
    OperandStackFrame<8> stack;
    // The object is registered with the heap, collectable and marked, and it is zeroed without any
    // constructor running.
    stack.newInstance(129);
    ASSERT_EQ(stack.tagAt(0), OperandStack::kTagReference);
    auto* made = reinterpret_cast<Object*>(static_cast<uintptr_t>(stack.slotAt(0)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classId, 129);
    EXPECT_EQ(made->collectable, 1);
    EXPECT_TRUE(made->isMarked());
    EXPECT_EQ(made->hashCode(), 129) << "the bound class's method table";
    EXPECT_TRUE(objects().isRegistered(made));
    EXPECT_EQ(static_cast<LaterBound*>(made)->next, nullptr) << "zeroed, no constructor run";

    // Without an allocation initialiser (Class, Stack, Quorvex, ids past the table), or bound
    // to nothing: null, tagged as a primitive.
    for (int32_t id : { 1, 64, 125, 130, 134, -1 }) {
        // Each failed id pushes a zero slot with a value tag. popRef removes it so every id is
        // checked at depth 0.
        stack.newInstance(id);
        EXPECT_EQ(stack.slotAt(0), 0u) << "class " << id;
        EXPECT_EQ(stack.tagAt(0), OperandStack::kTagValue) << "class " << id;
        stack.popRef();
    }
}

TEST_F(OperandStackTest, DumpListsTopFirstWithEachSlotsAddress)
{
    String* text = StaticClass::stringConstant(6);
    alignas(8) uint64_t values[4] {};
    uint8_t tags[4] {};
    OperandStack stack;
    // The slots live in the test's own arrays, so the addresses that dump prints can be computed
    // here. Depth -1 is the top. Only a reference-tagged slot holding an object gets a class name;
    // the null and the int print "?".
    stack.init(values, tags, 4);
    stack.pushInt(0x1234);
    stack.pushRef(nullptr);
    stack.pushRef(text);
    LogCapture capture;
    stack.dump();
    // The lines give where each slot lies, not what it holds: the class name alone tells a
    // reference.
    char expected[512];
    std::snprintf(expected, sizeof expected,
        "OperandStack dump:\n\t-1 value=0x%" PRIxPTR " class=String\n\t-2 value=0x%" PRIxPTR " class=?\n\t-3 value=0x%" PRIxPTR
        " class=?\n",
        reinterpret_cast<uintptr_t>(&values[2]), reinterpret_cast<uintptr_t>(&values[1]), reinterpret_cast<uintptr_t>(&values[0]));
    EXPECT_EQ(capture.text(), expected);
    EXPECT_FALSE(capture.contains("value=0x1234")) << "a slot's contents are not listed";

    // After dup_x1 the reference tag stays on the slot that now holds the int: the listing
    // must not read it as an object.
    alignas(8) uint64_t movedValues[4] {};
    uint8_t movedTags[4] {};
    OperandStack moved;
    moved.init(movedValues, movedTags, 4);
    moved.pushInt(0x51);
    moved.pushRef(text);
    // Leaves values text, 0x51, text with tags V,T,T, so the middle slot holds the int under a
    // reference tag.
    moved.dupX1();
    ASSERT_EQ(movedValues[1], 0x51u);
    ASSERT_EQ(movedTags[1], OperandStack::kTagReference);
    capture.clear();
    moved.dump();
    char line[128];
    std::snprintf(line, sizeof line, "\t-2 value=0x%" PRIxPTR " class=?\n", reinterpret_cast<uintptr_t>(&movedValues[1]));
    // dump must print "?" for that slot instead of treating 0x51 as an object.
    EXPECT_TRUE(capture.contains(line)) << capture.text();
}

TEST_F(OperandStackTest, OverflowAndUnderflowStayInsideTheArea)
{
    LogCapture capture;
    OperandStackFrame<2> stack;
    stack.pushInt(1);
    stack.pushInt(2);
    // Capacity is 2, so the third push logs overflow and is dropped. The later pushLong and dup2
    // are also dropped, which leaves 1 and 2.
    stack.pushInt(3);
    EXPECT_TRUE(capture.contains("OperandStack overflow"));
    EXPECT_EQ(stack.size(), 2);
    stack.pushLong(5);
    stack.dup2();
    EXPECT_EQ(stack.size(), 2);
    EXPECT_EQ(stack.popInt(), 2);
    EXPECT_EQ(stack.popInt(), 1);

    capture.clear();
    // On an empty stack, pops and peek return 0, and dupX1 and popArgsPushInt leave the stack
    // empty; each logs underflow.
    EXPECT_EQ(stack.popInt(), 0);
    EXPECT_EQ(stack.popLong(), 0);
    EXPECT_EQ(stack.peek(0), 0);
    stack.dupX1();
    stack.popArgsPushInt(1, 1);
    EXPECT_EQ(stack.size(), 0);
    EXPECT_TRUE(capture.contains("OperandStack underflow"));
}

TEST_F(OperandStackTest, ReferencesHeldOnlyInTheStackSurviveACollection)
{
    OperandStackFrame<2> stack;
    // After pushFreshText, the only live reference to the string is in the frame's slot.
    pushFreshText(stack);
    clobberStack();
    objects().gc(ObjectManager::kFlagForce);
    // Enough allocation to reuse any freed block.
    for (int i = 0; i < 50; ++i)
        newString(u"filler text that needs a body of its own");
    // The string must still be registered with its text intact after the forced collection and the
    // reuse pressure, which shows the collector counted the operand stack slot as a reference.
    auto* text = static_cast<String*>(stack.popRef());
    ASSERT_TRUE(objects().isRegistered(text));
    EXPECT_EQ(text->toUtf8(), "held by the operand stack only");
}
