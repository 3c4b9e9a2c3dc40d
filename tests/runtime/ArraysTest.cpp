/*
 * Tests the runtime's Java-style arrays: building multi-level arrays from a descriptor and a list
 * of counts, logging and pending exceptions on negative lengths and bad indexes, the bounds and
 * type checks of System.arraycopy, literal fillers, element sizes, and where array bodies live.
 * Bodies normally come from the movable heap and are owned by the array's data field, so
 * compaction can rewrite that field when a body moves. Bodies too large for that heap come from
 * the C library; the collector traces them but never moves them. Each check that raises an
 * exception clears it before the next check, so the next one starts with none pending.
 */
#include "RuntimeFixture.h"

#include <algorithm>

#include "runtime/Exceptions.h"
#include "runtime/MemoryManager.h"
#include "runtime/ObjectManager.h"
#include "runtime/Throwable.h"

using Arrays = RuntimeTest;
using namespace tolv;

TEST_F(Arrays, MultiArrays)
{
    // With two counts for a two-level descriptor, every level is allocated: an outer array of 2
    // rows, each an int array of length 3.
    ObjectArray* twoByThree = newMultiArray("[[I", { 2, 3 });
    ASSERT_NE(twoByThree, nullptr);
    ASSERT_EQ(twoByThree->length, 2);
    for (int i = 0; i < 2; ++i) {
        Object* row = twoByThree->get(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->classId, IntArray::kClassId);
        EXPECT_EQ(static_cast<IntArray*>(row)->length, 3);
    }

    // Three levels but only two counts: the outer two levels are built as object arrays, and the
    // innermost int level is left as null slots.
    ObjectArray* partial = newMultiArray("[[[I", { 2, 3 });
    ASSERT_NE(partial, nullptr);
    for (int i = 0; i < 2; ++i) {
        auto* row = static_cast<ObjectArray*>(partial->get(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->classId, ObjectArray::kClassId);
        ASSERT_EQ(row->length, 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(row->get(k), nullptr) << "the int level stays null";
    }

    // With counts {1, 2}, element 0 of the outer array is a row of length 2, and that row's class
    // id depends on the descriptor's leaf letter as listed here.
    struct Case {
        const char* descriptor;
        int32_t classId;
    } leaves[] = { { "[[B", 6 }, { "[[C", 7 }, { "[[D", 12 }, { "[[F", 11 }, { "[[J", 10 }, { "[[S", 8 }, { "[[Z", 5 }, { "[[LcEntity;", 4 } };
    for (const Case& c : leaves) {
        ObjectArray* array = newMultiArray(c.descriptor, { 1, 2 });
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->get(0)->classId, c.classId) << c.descriptor;
    }
}

TEST_F(Arrays, MultiArrayRefusesMoreCountsThanDimensions)
{
    LogCapture capture;
    // Three counts for a one-level descriptor are refused with null and a log line that names the
    // count and the descriptor. A descriptor with no element letter is refused as well.
    EXPECT_EQ(newMultiArray("[I", { 1, 2, 3 }), nullptr);
    EXPECT_EQ(newMultiArray("[[", { 1, 2 }), nullptr);
    EXPECT_TRUE(capture.contains("newMultiArray: 3 dimensions for [I"));
}

TEST_F(Arrays, NegativeCountLogsAndHasNoElements)
{
    LogCapture capture;
    // A negative length still yields an array object. It keeps the length as given, has no body,
    // logs the message with a stack trace and leaves an exception pending.
    IntArray* array = IntArray::create(-3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->length, -3);
    EXPECT_EQ(array->data, nullptr);
    EXPECT_TRUE(capture.contains("length of array should be >= 0\nstacktrace:\n"));
    // Reading the bodiless array returns 0 rather than reading memory. The exception pending
    // afterwards is cleared so that later checks start with none.
    EXPECT_EQ(array->get(0), 0);
    EXPECT_NE(exceptionPending(), nullptr);
    clearPendingException();
}

TEST_F(Arrays, OutOfRangeIndexRaisesAndTouchesNothing)
{
    ByteArray* bytes = ByteArray::create(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bytes->get(i), 0);
    // Each index here raises ArrayIndexOutOfBoundsException: below zero, equal to the length, far
    // past it, and INT32_MIN. The message carries the index in decimal, for example "Array index
    // out of range: -1".
    for (int32_t index : { -1, 5, 1 << 30, INT32_MIN }) {
        bytes->set(index, 9);
        java_lang_Throwable* pending = exceptionPending();
        ASSERT_NE(pending, nullptr) << index;
        EXPECT_EQ(pending->classId, exc::ArrayIndexOutOfBoundsException);
        EXPECT_EQ(pending->message->toUtf8(), "Array index out of range: " + std::to_string(index));
        clearPendingException();
    }
    // A zero-length array has no body, so data stays null. Release is called on it directly.
    IntArray* empty = IntArray::create(0);
    EXPECT_EQ(empty->data, nullptr);
    empty->release();
}

TEST_F(Arrays, ArrayCopy)
{
    CharArray* chars = CharArray::create(4);
    const char16_t abcd[] = u"abcd";
    for (int i = 0; i < 4; ++i)
        chars->set(i, abcd[i]);
    // Source and destination are the same array and overlap. Copying "abc" one slot to the right
    // gives "aabc", as if through a temporary; a plain forward copy would give "aaaa".
    java_lang_System::arraycopy(chars, 0, chars, 1, 3);
    EXPECT_EQ(std::u16string(chars->elements(), 4), u"aabc") << "overlap copies as through a temporary";

    DoubleArray* doubles = DoubleArray::create(3);
    DoubleArray* target = DoubleArray::create(3);
    doubles->set(2, 2.5);
    java_lang_System::arraycopy(doubles, 0, target, 0, 3);
    EXPECT_EQ(target->get(2), 2.5);

    struct Case {
        int32_t srcPos, dstPos, length;
    } bad[] = { { -1, 0, 1 }, { 0, -1, 1 }, { 2, 0, 3 }, { 0, 1, 3 }, { 0, 0, -1 }, { INT32_MAX, 0, 2 } };
    for (const Case& c : bad) {
        java_lang_System::arraycopy(doubles, c.srcPos, target, c.dstPos, c.length);
        ASSERT_NE(exceptionPending(), nullptr);
        EXPECT_EQ(exceptionPending()->classId, exc::ArrayIndexOutOfBoundsException);
        clearPendingException();
    }
    // Copying a char array into a double array raises ArrayStoreException because the element
    // types differ.
    java_lang_System::arraycopy(chars, 0, doubles, 0, 1);
    ASSERT_NE(exceptionPending(), nullptr);
    EXPECT_EQ(exceptionPending()->classId, exc::ArrayStoreException);
    clearPendingException();

    LogCapture capture;
    // A null source is only checked through its log line, which must contain "NullPointer".
    java_lang_System::arraycopy(nullptr, 0, target, 0, 1);
    EXPECT_TRUE(capture.contains("NullPointer"));
}

TEST_F(Arrays, CharArrayToStringStopsAtZero)
{
    CharArray* hi = CharArray::create(4);
    hi->set(0, u'h');
    hi->set(1, u'i');
    hi->set(3, u'x');
    // toString stops at the first zero unit. Slot 2 was never set, so the text reads "hi" and the
    // 'x' in slot 3 is dropped; an array with no zero uses its whole length.
    EXPECT_EQ(hi->toString()->toUtf8(), "hi");
    CharArray* ok = CharArray::create(2);
    ok->set(0, u'o');
    ok->set(1, u'k');
    EXPECT_EQ(ok->toString()->toUtf8(), "ok");
}

TEST_F(Arrays, ElementSizes)
{
    EXPECT_EQ(ObjectArray::create(1)->elementSize(), 8);
    EXPECT_EQ(BoolArray::create(1)->elementSize(), 1);
    EXPECT_EQ(CharArray::create(1)->elementSize(), 2);
    EXPECT_EQ(IntArray::create(1)->elementSize(), 4);
    EXPECT_EQ(Long64Array::create(1)->elementSize(), 8);
    // fillVarargs builds an int array from a literal list, so element 2 of {1, 2, 3} is 3.
    EXPECT_EQ(IntArray::fillVarargs({ 1, 2, 3 })->get(2), 3);
}

TEST_F(Arrays, ArrayLiteralFillers)
{
    IntArray* ints = IntArray::fillVarargs({ 0, 2, 1, 3, 5, 7, 3, 6 });
    ASSERT_NE(ints, nullptr);
    ASSERT_EQ(ints->length, 8);
    EXPECT_EQ(std::vector<int32_t>(ints->elements(), ints->elements() + 8), (std::vector<int32_t> { 0, 2, 1, 3, 5, 7, 3, 6 }));
    ShortArray* shorts = ShortArray::fillVarargs({ -1, 32767 });
    ASSERT_EQ(shorts->length, 2);
    EXPECT_EQ(shorts->get(0), -1);
    EXPECT_EQ(shorts->get(1), 32767);
    ByteArray* bytes = ByteArray::fillVarargs({ -128, 127, 5 });
    ASSERT_EQ(bytes->length, 3);
    EXPECT_EQ(bytes->get(0), -128);
    EXPECT_EQ(bytes->get(2), 5);
    // An empty list gives a length-0 array with no body, not a null pointer.
    ByteArray* none = ByteArray::fillVarargs({});
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->length, 0);
    EXPECT_EQ(none->data, nullptr) << "no values, nothing stored";
}

TEST_F(Arrays, BodiesLargerThanTheMovableHeapComeFromTheCLibrary)
{
    MemoryManager& movable = m_runtime->movableHeap();
    LogCapture capture;
    // Half the movable heap in elements, plus 64. Shorts take 2 bytes each, so the body needs
    // slightly more than the whole heap; a 65536-byte heap gives 32832 shorts, which is 65664
    // bytes.
    int32_t count = static_cast<int32_t>(movable.heapSize() / 2 + 64);
    ShortArray* wide = ShortArray::create(count);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(wide->data, nullptr);
    EXPECT_FALSE(movable.contains(wide->data));
    EXPECT_FALSE(m_runtime->objectsHeap().contains(wide->data));
    EXPECT_TRUE(capture.contains("totalFragmentSizeNeeded=")) << "the heap's failure line";
    EXPECT_EQ(wide->get(0), 0);
    EXPECT_EQ(wide->get(count - 1), 0);
    wide->set(count - 1, 77);
    EXPECT_EQ(wide->get(count - 1), 77);

    // The collector traces such a body like any other, and never moves it.
    ObjectArray* refs = ObjectArray::create(static_cast<int32_t>(movable.heapSize() / sizeof(Object*) + 1));
    ASSERT_NE(refs, nullptr);
    ASSERT_FALSE(movable.contains(refs->data));
    void* body = refs->data;
    refs->set(0, newString(u"held only by a body outside the heaps"));
    // The collection must trace the string through the external body and must not move that body,
    // so data keeps its address.
    objects().collectForTorture();
    EXPECT_EQ(refs->data, body);
    ASSERT_NE(refs->get(0), nullptr);
    EXPECT_EQ(static_cast<String*>(refs->get(0))->toUtf8(), "held only by a body outside the heaps");
    // verify returns an empty string when the movable heap's own checks report nothing.
    EXPECT_EQ(movable.verify(), "");
    // Release gives the bodies back to the C library (the leak checker of the sanitizer
    // run sees any that stays).
}

TEST_F(Arrays, BodiesReadBackAfterCompaction)
{
    ByteArray* bytes = ByteArray::create(100);
    for (int i = 0; i < 100; ++i)
        bytes->set(i, static_cast<int8_t>(i * 3));
    String* text = newString(u"fifteen units!!");
    // The 15-unit text is not stored inline while the 14-unit one is, so both string layouts are
    // read back after compaction.
    ASSERT_FALSE(text->isInline());
    String* inlineText = newString(u"fourteen units");
    ASSERT_TRUE(inlineText->isInline());
    // Drop a body below both, then compact everything.
    ByteArray* filler = ByteArray::create(300);
    (void)filler;
    // Compaction may move every body. Each array and string must then read the same contents
    // through its rewritten pointer.
    objects().collectForTorture();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(bytes->get(i), static_cast<int8_t>(i * 3));
    EXPECT_EQ(text->toUtf8(), "fifteen units!!");
    EXPECT_EQ(inlineText->toUtf8(), "fourteen units");
}

TEST_F(Arrays, ObjectManagerAllocatorsMakeEveryArrayClass)
{
    MemoryManager& movable = m_runtime->movableHeap();
    struct Case {
        const char* name;
        Array* (*allocate)(int32_t length);
        int32_t classId;
        int32_t elementSize;
    } cases[] = {
        { "newObjectArray", [](int32_t n) -> Array* { return ObjectManager::newObjectArray(String::kClassId, n); }, 4, 8 },
        { "newBooleanArray", [](int32_t n) -> Array* { return ObjectManager::newBooleanArray(n); }, 5, 1 },
        { "newByteArray", [](int32_t n) -> Array* { return ObjectManager::newByteArray(n); }, 6, 1 },
        { "newCharArray", [](int32_t n) -> Array* { return ObjectManager::newCharArray(n); }, 7, 2 },
        { "newShortArray", [](int32_t n) -> Array* { return ObjectManager::newShortArray(n); }, 8, 2 },
        { "newIntArray", [](int32_t n) -> Array* { return ObjectManager::newIntArray(n); }, 9, 4 },
        { "newLongArray", [](int32_t n) -> Array* { return ObjectManager::newLongArray(n); }, 10, 8 },
        { "newFloatArray", [](int32_t n) -> Array* { return ObjectManager::newFloatArray(n); }, 11, 4 },
        { "newDoubleArray", [](int32_t n) -> Array* { return ObjectManager::newDoubleArray(n); }, 12, 8 },
    };
    // Each allocator must make a collectable, registered array of its class, with a zeroed body in
    // the movable heap owned by its data field. Lengths 0 and -2 give arrays with no body, and the
    // negative length is logged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Array* array = c.allocate(5);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->classId, c.classId);
        EXPECT_EQ(array->collectable, 1);
        EXPECT_TRUE(objects().isRegistered(array));
        EXPECT_EQ(array->length, 5);
        EXPECT_EQ(array->elementSize(), c.elementSize);
        ASSERT_TRUE(movable.contains(array->data));
        // The owner is the address of the data field, which compaction rewrites when the body
        // moves.
        EXPECT_EQ(movable.owner(array->data), &array->data) << "the body is owned by the data field";
        auto* bytes = static_cast<const uint8_t*>(array->data);
        EXPECT_TRUE(std::all_of(bytes, bytes + 5 * c.elementSize, [](uint8_t b) { return b == 0; }));

        Array* empty = c.allocate(0);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->data, nullptr);
        LogCapture capture;
        Array* negative = c.allocate(-2);
        ASSERT_NE(negative, nullptr);
        EXPECT_EQ(negative->length, -2);
        EXPECT_EQ(negative->data, nullptr);
        EXPECT_TRUE(capture.contains("length of array should be >= 0"));
    }
}

TEST_F(Arrays, AllocArrayDataAndSetArrayDataOwner)
{
    MemoryManager& movable = m_runtime->movableHeap();
    IntArray* array = ObjectManager::newIntArray(0);
    ASSERT_NE(array, nullptr);
    // allocArrayData gives no body for a length of 0 or below.
    EXPECT_EQ(allocArrayData(array), nullptr) << "length 0 has no body";
    array->length = -3;
    EXPECT_EQ(allocArrayData(array), nullptr) << "nor has a negative length";
    // With no body, setArrayDataOwner records nothing and data stays null.
    setArrayDataOwner(array, &array->data);
    EXPECT_EQ(array->data, nullptr) << "no body, no owner";

    array->length = 6;
    // allocArrayData only allocates: it neither stores the body in data nor records an owner. The
    // caller does both, in this order, before a compaction can move the block.
    void* body = allocArrayData(array);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(movable.contains(body));
    // The block may be rounded up, so only a lower bound of 6 × 4 = 24 bytes is checked.
    EXPECT_GE(movable.blockSize(body), 6 * sizeof(int32_t));
    EXPECT_EQ(movable.owner(body), nullptr) << "no owner until one is recorded";
    array->data = body;
    setArrayDataOwner(array, &array->data);
    EXPECT_EQ(movable.owner(body), &array->data);
    EXPECT_EQ(array->get(5), 0);

    // The owner is what compaction rewrites: the body moves and the array still reads it.
    array->set(5, 1234);
    objects().collectForTorture();
    EXPECT_EQ(array->get(5), 1234);
    // After compaction the owner record still points at the data field, which now holds the body's
    // new address.
    EXPECT_EQ(movable.owner(array->data), &array->data);
}
