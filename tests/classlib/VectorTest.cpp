/*
 * Exercises the runtime's java_util_Vector through the RuntimeTest fixture. It covers growth of
 * the backing array, resizing, insertion and removal, searches, copies, and collection while the
 * vector grows. Errors arrive as a pending Throwable rather than a C++ exception, so each check
 * reads and clears it through takeRaised, and a call expected to succeed is checked for class id
 * 0. The helpers build vectors of Strings that are equal by content but distinct objects, and
 * render the contents as text. monitorIsFree shows that a failing call still released the vector's
 * monitor.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/util/Vector.h"
#include "runtime/Monitor.h"
#include "runtime/Throwable.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class Vectors : public RuntimeTest {
protected:
    // Texts "e0", "e1", ... as elements: equal by content, distinct objects.
    static String* element(int i) { return tolv::newString("e" + std::to_string(i)); }

    // Builds a vector holding e0 to e(n-1) in order, with increment 0 so it grows by doubling. For
    // example, filled(3, 4) keeps capacity 4 with one free slot.
    static java_util_Vector* filled(int n, int32_t capacity = 10)
    {
        java_util_Vector* vector = java_util_Vector::create(capacity, 0);
        for (int i = 0; i < n; ++i)
            vector->addElement(element(i));
        return vector;
    }

    // The elements as text; null elements as "-".
    static std::string contents(java_util_Vector* vector)
    {
        std::string text;
        for (int32_t i = 0; i < vector->size(); ++i) {
            Object* e = vector->elementAt(i);
            // Elements are cast to String without a check, so only vectors of Strings and nulls
            // may be printed. Each element is followed by a space, so three elements give "e0 e1
            // e2 " with a trailing space.
            text += e ? static_cast<String*>(e)->toUtf8() : "-";
            text += ' ';
        }
        return text;
    }

    // The raised exception's class and message, clearing it; {0, ""} when none is pending.
    static std::pair<int32_t, std::string> takeRaised()
    {
        java_lang_Throwable* raised = tolv::exceptionPending();
        // Clearing happens before the result is built, so the next vector call starts with no
        // exception left pending, whichever way this returns.
        tolv::clearPendingException();
        if (!raised)
            return { 0, "" };
        // A Throwable without a message gives "(null)", which tells it apart from an empty
        // message.
        return { raised->classId, raised->getMessage() ? raised->getMessage()->toUtf8() : "(null)" };
    }

    // A monitor that was released on every way out is not held by this thread any more.
    static bool monitorIsFree(Object* object)
    {
        tolv::LogCapture log;
        // Exits the monitor once more. If the vector's call had left it held, this exit succeeds
        // quietly. If it was already released, the runtime logs the ownership complaint that makes
        // the result true.
        tolv::monitorExit(object);
        return log.contains("does not own");
    }
};

}

TEST_F(Vectors, GrowthByDoublingOrByTheIncrement)
{
    // Each row lists the capacity after each add. With increment 0 the capacity doubles, and
    // capacity 0 goes to 1 first (1, 2, 4, 4, 8). With increment 3 the fifth add grows 4 to 7 and
    // the eighth grows 7 to 10. A negative increment doubles like 0: 2, then 4 on the third add,
    // then 8 on the fifth.
    struct Case {
        int32_t capacity;
        int32_t increment;
        std::vector<int32_t> capacities; // after each addElement
    } cases[] = {
        { 10, 0, { 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20, 20 } },
        { 0, 0, { 1, 2, 4, 4, 8, 8, 8, 8, 16 } },
        { 4, 3, { 4, 4, 4, 4, 7, 7, 7, 10 } },
        { 1, 0, { 1, 2, 4, 4, 8 } },
        { 2, -5, { 2, 2, 4, 4, 8 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << "/" << c.increment);
        java_util_Vector* vector = java_util_Vector::create(c.capacity, c.increment);
        ASSERT_NE(vector, nullptr);
        EXPECT_EQ(vector->capacity(), c.capacity);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.capacities.size(); ++i) {
            vector->addElement(element(static_cast<int>(i)));
            seen.push_back(vector->capacity());
        }
        EXPECT_EQ(seen, c.capacities);
        EXPECT_EQ(vector->size(), static_cast<int32_t>(c.capacities.size()));
        // The rows differ in length, so only the first two elements, which every row has, are
        // compared.
        EXPECT_EQ(contents(vector).substr(0, 6), "e0 e1 ");
    }
    // The no-argument create starts at capacity 10.
    EXPECT_EQ(java_util_Vector::create()->capacity(), 10);
}

TEST_F(Vectors, SetSizeAndEnsureCapacityGrowAtLeastToTheRequest)
{
    java_util_Vector* vector = filled(5);
    // Growth takes the larger of the doubled capacity and the request. The new positions 5 to 29
    // read as null.
    vector->setSize(30);
    EXPECT_EQ(vector->capacity(), 30) << "doubling gives 20, below 30";
    EXPECT_EQ(vector->size(), 30);
    for (int32_t i = 5; i < 30; ++i)
        EXPECT_EQ(vector->elementAt(i), nullptr) << i;

    // Shrinking keeps the array but must null every slot past the new size, read here straight
    // from elementData, so dropped elements stay reachable through none of them.
    vector->setSize(2);
    EXPECT_EQ(vector->size(), 2);
    EXPECT_EQ(vector->capacity(), 30);
    for (int32_t i = 2; i < 30; ++i)
        EXPECT_EQ(vector->elementData->get(i), nullptr) << "slot " << i << " is cleared";

    java_util_Vector* small = filled(3, 4);
    // With capacity 4 and three elements, a request for 5 doubles the capacity to 8 rather than
    // taking 5. A request of 3, below the capacity, changes nothing. trimToSize then cuts the
    // capacity to the three elements.
    small->ensureCapacity(5);
    EXPECT_EQ(small->capacity(), 8);
    small->ensureCapacity(3);
    EXPECT_EQ(small->capacity(), 8);
    small->trimToSize();
    EXPECT_EQ(small->capacity(), 3);
    EXPECT_EQ(contents(small), "e0 e1 e2 ");
}

TEST_F(Vectors, NegativeCapacityRaisesWithItsMessage)
{
    // A negative capacity returns null and leaves IllegalArgumentException pending. Its message is
    // checked as it stands.
    EXPECT_EQ(java_util_Vector::create(-1, 0), nullptr);
    auto [classId, message] = takeRaised();
    EXPECT_EQ(classId, tolv::exc::IllegalArgumentException);
    EXPECT_EQ(message, "c325");
}

TEST_F(Vectors, InsertAndRemoveAtBothEnds)
{
    java_util_Vector* vector = filled(3);
    // Both ends are legal insertion points: index 0 and index size, which appends.
    vector->insertElementAt(element(9), 0);
    EXPECT_EQ(contents(vector), "e9 e0 e1 e2 ");
    vector->insertElementAt(element(8), vector->size());
    EXPECT_EQ(contents(vector), "e9 e0 e1 e2 e8 ");
    vector->insertElementAt(element(7), 2);
    EXPECT_EQ(contents(vector), "e9 e0 e7 e1 e2 e8 ");

    int32_t capacity = vector->capacity();
    vector->removeElementAt(0);
    EXPECT_EQ(contents(vector), "e0 e7 e1 e2 e8 ");
    // Removing from the front shifts everything left. The old last slot, 5, must then hold null
    // rather than a second reference to e8.
    EXPECT_EQ(vector->elementData->get(5), nullptr) << "the freed last slot is cleared";
    vector->removeElementAt(vector->size() - 1);
    EXPECT_EQ(contents(vector), "e0 e7 e1 e2 ");
    EXPECT_EQ(vector->elementData->get(4), nullptr);
    vector->removeElementAt(1);
    EXPECT_EQ(contents(vector), "e0 e1 e2 ");
    // Removals never shrink the array.
    EXPECT_EQ(vector->capacity(), capacity);
    EXPECT_EQ(takeRaised().first, 0);
}

TEST_F(Vectors, BadIndexesRaiseAndReleaseTheMonitor)
{
    java_util_Vector* vector = filled(3);
    String* x = element(99);
    // Most bad indexes raise ArrayIndexOutOfBoundsException with this prefix followed by the
    // index. lastIndexOf with a start at size instead raises IndexOutOfBoundsException with the
    // bare index.
    const std::string aioobe = "Array index out of range: ";
    struct Case {
        const char* operation;
        std::function<void()> call;
        int32_t classId;
        std::string message;
    } cases[] = {
        { "elementAt(-1)", [&] { vector->elementAt(-1); }, tolv::exc::ArrayIndexOutOfBoundsException, aioobe + "-1" },
        { "elementAt(size)", [&] { vector->elementAt(3); }, tolv::exc::ArrayIndexOutOfBoundsException, aioobe + "3" },
        { "get(size)", [&] { vector->get(3); }, tolv::exc::ArrayIndexOutOfBoundsException, aioobe + "3" },
        { "setElementAt(x, size)", [&] { vector->setElementAt(x, 3); }, tolv::exc::ArrayIndexOutOfBoundsException, aioobe + "3" },
        { "set(-2, x)", [&] { vector->set(-2, x); }, tolv::exc::ArrayIndexOutOfBoundsException, aioobe + "-2" },
        { "removeElementAt(size)", [&] { vector->removeElementAt(3); }, tolv::exc::ArrayIndexOutOfBoundsException, aioobe + "3" },
        { "insertElementAt(x, size + 1)", [&] { vector->insertElementAt(x, 4); }, tolv::exc::ArrayIndexOutOfBoundsException, aioobe + "4" },
        { "insertElementAt(x, -1)", [&] { vector->insertElementAt(x, -1); }, tolv::exc::ArrayIndexOutOfBoundsException, aioobe + "-1" },
        { "lastIndexOf(x, size)", [&] { vector->lastIndexOf(x, 3); }, tolv::exc::IndexOutOfBoundsException, "3" },
        { "indexOf(x, -1)", [&] { vector->indexOf(x, -1); }, tolv::exc::ArrayIndexOutOfBoundsException, aioobe + "-1" },
        { "setSize(-1)", [&] { vector->setSize(-1); }, tolv::exc::ArrayIndexOutOfBoundsException, aioobe + "-1" },
    };
    // After every failing call the vector must be unchanged, and its monitor must have been
    // released on the error path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        c.call();
        auto [classId, message] = takeRaised();
        EXPECT_EQ(classId, c.classId);
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(monitorIsFree(vector));
        EXPECT_EQ(contents(vector), "e0 e1 e2 ") << "nothing changed";
    }
    // A handler row that names the parent class, IndexOutOfBoundsException, catches the
    // ArrayIndexOutOfBoundsException of a bad index, as translated code's tables are read: rows
    // {class id, first label, end label} ended by 0, the access at label 2.
    const int32_t table[] = { tolv::exc::NullPointerException, 0, 10, tolv::exc::IndexOutOfBoundsException, 0, 10, 0 };
    // elementAt(5) on three elements leaves the exception pending. Once the throwing label 2 is
    // set, findHandler passes over the NullPointerException row and reports 1, and the pending
    // exception is gone afterwards.
    vector->elementAt(5);
    ASSERT_EQ(tolv::setExceptionLabel(2), 1);
    EXPECT_EQ(tolv::findHandler(table), 1);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(Vectors, SearchesUseEqualsAndMatchNullElements)
{
    java_util_Vector* vector = filled(4);
    vector->setElementAt(nullptr, 1);
    vector->addElement(element(2));
    vector->addElement(nullptr);
    // e0 - e2 e3 e2 -
    String* e2 = element(2);
    // The search targets are fresh Strings, so matching goes through equals, not identity. The
    // elements are e0 - e2 e3 e2 -: indexOf from 3 finds 4, and a start of 5 or past the end gives
    // -1 without raising.
    EXPECT_EQ(vector->indexOf(e2), 2);
    EXPECT_EQ(vector->indexOf(e2, 3), 4);
    EXPECT_EQ(vector->indexOf(e2, 5), -1);
    EXPECT_EQ(vector->indexOf(e2, 50), -1);
    EXPECT_EQ(vector->indexOf(nullptr), 1);
    // lastIndexOf searches backward from its start, so from 3 it finds 2. A negative start gives
    // -1 without raising, unlike a start at size.
    EXPECT_EQ(vector->lastIndexOf(e2), 4);
    EXPECT_EQ(vector->lastIndexOf(e2, 3), 2);
    EXPECT_EQ(vector->lastIndexOf(e2, -5), -1);
    EXPECT_EQ(vector->lastIndexOf(nullptr), 5);
    EXPECT_TRUE(vector->contains(element(3)));
    EXPECT_FALSE(vector->contains(element(7)));

    // removeElement and remove take out only the first match. remove(nullptr) drops the null at
    // position 1, and a missing element returns false.
    EXPECT_TRUE(vector->removeElement(e2));
    EXPECT_EQ(contents(vector), "e0 - e3 e2 - ") << "only the first match goes";
    EXPECT_TRUE(vector->remove(nullptr));
    EXPECT_EQ(contents(vector), "e0 e3 e2 - ");
    EXPECT_FALSE(vector->removeElement(element(7)));
    EXPECT_EQ(takeRaised().first, 0);
}

TEST_F(Vectors, FirstAndLastElementOfAnEmptyVectorAreNull)
{
    java_util_Vector* vector = java_util_Vector::create(0, 0);
    // On an empty vector, firstElement and lastElement return null and leave no exception pending.
    EXPECT_EQ(vector->firstElement(), nullptr);
    EXPECT_EQ(vector->lastElement(), nullptr);
    EXPECT_EQ(takeRaised().first, 0);
    EXPECT_TRUE(vector->isEmpty());
    vector->addElement(element(1));
    vector->addElement(element(2));
    EXPECT_EQ(static_cast<String*>(vector->firstElement())->toUtf8(), "e1");
    EXPECT_EQ(static_cast<String*>(vector->lastElement())->toUtf8(), "e2");
}

TEST_F(Vectors, ClearKeepsTheCapacityAndEmptiesEverySlot)
{
    // Fifteen elements in a default vector bring the capacity to 20, and clear must null all 20
    // slots, not only the 15 in use.
    java_util_Vector* vector = filled(15);
    int32_t capacity = vector->capacity();
    vector->clear();
    EXPECT_EQ(vector->size(), 0);
    EXPECT_EQ(vector->capacity(), capacity);
    for (int32_t i = 0; i < capacity; ++i)
        EXPECT_EQ(vector->elementData->get(i), nullptr);
}

TEST_F(Vectors, CopiesKeepTheOrder)
{
    java_util_Vector* original = filled(4, 2);
    // The copy is sized to the original's element count. filled(4, 2) grew from 2 to 4, and the
    // copy also has capacity 4 and shares the same element objects.
    java_util_Vector* copy = java_util_Vector::create(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(contents(copy), "e0 e1 e2 e3 ");
    EXPECT_EQ(copy->capacity(), 4);
    EXPECT_EQ(copy->elementAt(2), original->elementAt(2)) << "the same element objects";

    ObjectArray* exact = ObjectArray::create(4);
    original->copyInto(exact);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(exact->get(i), original->elementAt(i));

    // An array too short takes nothing.
    ObjectArray* shorter = ObjectArray::create(3);
    // The destination's length is checked before anything is copied: a 3-slot array raises at
    // index 3 and stays all null, with the monitor released.
    original->copyInto(shorter);
    auto [classId, message] = takeRaised();
    EXPECT_EQ(classId, tolv::exc::ArrayIndexOutOfBoundsException);
    EXPECT_EQ(message, "Array index out of range: 3");
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(shorter->get(i), nullptr);
    EXPECT_TRUE(monitorIsFree(original));
}

TEST_F(Vectors, ElementsSurviveCollectionsWhileTheVectorGrows)
{
    // Capacity 1 makes the array be replaced at each doubling up to 256. Forced collections
    // between adds check that each new array and the Strings, referenced only through the vector,
    // survive.
    java_util_Vector* vector = java_util_Vector::create(1, 0);
    for (int i = 0; i < 200; ++i) {
        vector->addElement(element(i));
        if (i % 50 == 0)
            objects().gc(GcFlags::Force);
    }
    objects().gc(GcFlags::Force);
    ASSERT_EQ(vector->size(), 200);
    for (int32_t i = 0; i < 200; ++i)
        EXPECT_EQ(static_cast<String*>(vector->elementAt(i))->toUtf8(), "e" + std::to_string(i));
}
