/*
 * Tests the runtime's throwable family. Each class id in the table is built through the one create
 * call, and the test checks that it shares the plain Throwable's method table, that its
 * no-argument message is the pooled empty constant, and that instanceOf accepts its listed
 * ancestor. Further tests check that toString returns the message object itself, including null,
 * and that the array-index exception's message ends with the index. Last, an out-of-range element
 * read raises that exception, and a handler for its parent class catches it.
 */
#include "game/race/RaceConstants.h"
#include "RuntimeFixture.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

using namespace tolv;

namespace {

using Throwables = RuntimeTest;

// Every class of the family with one ancestor it must count as (itself for the roots).
struct Family {
    // The class id that create is given.
    int32_t classId;
    // A class id that instanceOf must accept for classId; a root lists itself.
    int32_t ancestor;
} const kFamily[] = {
    { exc::Throwable, exc::Throwable },
    { exc::Error, exc::Throwable },
    { exc::Exception, exc::Throwable },
    { exc::IOException, exc::Exception },
    { exc::EOFException, exc::IOException },
    { exc::UTFDataFormatException, exc::IOException },
    { exc::ConnectionNotFoundException, exc::IOException },
    { exc::ClassNotFoundException, exc::Exception },
    { exc::InterruptedException, exc::Exception },
    { exc::RuntimeException, exc::Exception },
    { exc::ArithmeticException, exc::RuntimeException },
    { exc::ArrayStoreException, exc::RuntimeException },
    { exc::IllegalArgumentException, exc::RuntimeException },
    { exc::NumberFormatException, exc::IllegalArgumentException },
    { exc::IllegalStateException, exc::RuntimeException },
    { exc::IndexOutOfBoundsException, exc::RuntimeException },
    { exc::ArrayIndexOutOfBoundsException, exc::IndexOutOfBoundsException },
    { exc::NullPointerException, exc::RuntimeException },
    { exc::EmptyStackException, exc::RuntimeException },
    { exc::NoSuchElementException, exc::RuntimeException },
    { exc::MediaException, exc::Exception },
    { exc::RecordStoreException, exc::Exception },
    { exc::InvalidRecordIDException, exc::RecordStoreException },
    { exc::RecordStoreFullException, exc::RecordStoreException },
    { exc::RecordStoreNotFoundException, exc::RecordStoreException },
    { exc::RecordStoreNotOpenException, exc::RecordStoreException },
};
// Pins the row count, so adding or dropping a class without updating this number stops the build.
static_assert(sizeof(kFamily) / sizeof(kFamily[0]) == 26);

}

TEST_F(Throwables, EveryClassSharesOneTableAndTheNoArgumentMessage)
{
    String* empty = StaticClass::stringConstant(tolv::sc::kEmptyText);
    java_lang_Throwable* first = java_lang_Throwable::create(exc::Throwable);
    for (const Family& f : kFamily) {
        java_lang_Throwable* e = java_lang_Throwable::create(f.classId);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->classId, f.classId);
        EXPECT_EQ(e->getMessage(), empty) << f.classId << ": the pooled constant itself, never null";
        EXPECT_EQ(e->toString(), empty);
        EXPECT_EQ(e->getTrace(), nullptr);
        EXPECT_TRUE(instanceOf(e, f.ancestor)) << f.classId;
        EXPECT_TRUE(instanceOf(e, exc::Throwable));
        // On common ABIs the first word of a polymorphic object is its vtable pointer, so equal
        // words mean every class id is the same C++ type.
        EXPECT_EQ(*reinterpret_cast<void**>(e), *reinterpret_cast<void**>(first)) << "one method table";
    }
    // Siblings are not ancestors: an Error is no Exception, and an IOException is no
    // RuntimeException.
    EXPECT_FALSE(instanceOf(java_lang_Throwable::create(exc::Error), exc::Exception));
    EXPECT_FALSE(instanceOf(java_lang_Throwable::create(exc::IOException), exc::RuntimeException));
}

TEST_F(Throwables, ToStringIsTheMessageAlone)
{
    String* text = newString(u"disk full");
    java_lang_Throwable* withText = java_lang_Throwable::create(exc::IOException, text);
    EXPECT_EQ(withText->toString(), text);
    EXPECT_EQ(withText->getMessage(), text);

    // An explicit null message stays null in both getters, unlike the no-argument create, which
    // gives the empty constant.
    java_lang_Throwable* withNull = java_lang_Throwable::create(exc::Exception, nullptr);
    EXPECT_EQ(withNull->getMessage(), nullptr);
    EXPECT_EQ(withNull->toString(), nullptr);
}

TEST_F(Throwables, ArrayIndexMessageIsConstant370AndTheIndex)
{
    struct Case {
        int32_t index;
        std::u16string_view expected;
    } cases[] = {
        { -1, u"Array index out of range: -1" },
        { 7, u"Array index out of range: 7" },
        { -2147483647 - 1, u"Array index out of range: -2147483648" },
    };
    for (const Case& c : cases) {
        java_lang_Throwable* e = java_lang_Throwable::createArrayIndexOutOfBounds(c.index);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->classId, exc::ArrayIndexOutOfBoundsException);
        ASSERT_NE(e->getMessage(), nullptr);
        EXPECT_EQ(e->getMessage()->toU16String(), c.expected);
    }

    // A bad element index raises the same exception, and a handler for its parent catches it.
    IntArray* array = IntArray::create(3);
    // The read's result is ignored: the bad index leaves an exception pending, and catchPending
    // with the parent's id takes and clears it.
    array->get(5);
    java_lang_Throwable* caught = catchPending({ exc::IndexOutOfBoundsException });
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(caught->classId, exc::ArrayIndexOutOfBoundsException);
    EXPECT_EQ(caught->getMessage()->toU16String(), u"Array index out of range: 5");
    // An exception raised by the runtime's own check carries a trace, where a directly created one
    // has none.
    EXPECT_NE(caught->getTrace(), nullptr);
}
