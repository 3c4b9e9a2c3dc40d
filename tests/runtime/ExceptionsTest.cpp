/*
 * Exercises the pending-exception machinery. Raising stores a per-thread pending exception
 * together with a trace built from a stack of method names, and setExceptionLabel records where it
 * was raised. findHandler or catchPending then match it against handler classes and either clear
 * it or leave it pending. The null and cast checks only log and raise nothing.
 */
#include "RuntimeFixture.h"

#include "runtime/Exceptions.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

#include <thread>

using Exceptions = RuntimeTest;
using namespace tolv;

TEST_F(Exceptions, HandlerTableMatchesBySubclassAndLabelRange)
{
    // Read as rows of three ending at a 0, a row's start label matches and its end label does not:
    // label 4 hits row 0 and label 6 misses it. The IOException case misses on class alone.
    const int32_t table[] = { 104, 3, 6, 111, 3, 6, 0 };
    struct Case {
        int32_t exceptionClass;
        int32_t label;
        int32_t expectedRow;
    } cases[] = {
        { exc::InvalidRecordIDException, 4, 0 },
        { exc::RecordStoreNotFoundException, 3, 1 },
        { exc::InvalidRecordIDException, 6, -1 },
        { exc::InvalidRecordIDException, 2, -1 },
        { exc::IOException, 4, -1 },
    };
    for (const Case& c : cases) {
        raiseException(java_lang_Throwable::create(c.exceptionClass));
        // Returns 1 here because an exception is pending.
        ASSERT_EQ(setExceptionLabel(c.label), 1);
        EXPECT_EQ(findHandler(table), c.expectedRow) << c.exceptionClass << " at " << c.label;
        EXPECT_EQ(exceptionPending() == nullptr, c.expectedRow >= 0) << "a match clears, a miss leaves it pending";
        // Clears a miss so that each case starts with nothing pending.
        clearPendingException();
    }
}

TEST_F(Exceptions, EmptyTableAndNothingPending)
{
    const int32_t empty[] = { 0 };
    raiseException(java_lang_Throwable::create(exc::Exception));
    setExceptionLabel(0);
    // A table holding only its terminating 0 matches nothing and leaves the exception pending.
    EXPECT_EQ(findHandler(empty), -1);
    EXPECT_NE(exceptionPending(), nullptr);
    clearPendingException();

    const int32_t table[] = { 35, 0, 10, 0 };
    raiseException(java_lang_Throwable::create(exc::Exception));
    setExceptionLabel(5);
    clearPendingException();
    EXPECT_EQ(setExceptionLabel(9), 0) << "nothing pending: the label stays";
    raiseException(java_lang_Throwable::create(exc::IOException));
    EXPECT_EQ(findHandler(table), 0) << "label 5 was kept";
}

TEST_F(Exceptions, RaiseReplacesAndStoresTheTrace)
{
    java_lang_Throwable* first = java_lang_Throwable::create(exc::IOException);
    java_lang_Throwable* second = java_lang_Throwable::create(exc::EOFException);
    raiseException(first);
    // Raising while one is pending replaces it, and the returned trace is also stored in the new
    // exception.
    String* trace = raiseException(second);
    EXPECT_EQ(exceptionPending(), second);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(second->trace, trace);
    // No method names are pushed, so the trace is only its header line.
    EXPECT_EQ(trace->toUtf8(), "stacktrace:\n");
    EXPECT_EQ(second->message, StaticClass::stringConstant(tolv::sc::kEmptyText)) << "the no-argument constructor stores the empty text";
    // Compared as pointers: toString hands back the stored message itself.
    EXPECT_EQ(second->toString(), second->message);
    clearPendingException();
}

TEST_F(Exceptions, CatchHelperMatchesSubclasses)
{
    raiseNew(exc::RecordStoreNotFoundException);
    // No listed class matches, so it returns null and the exception stays pending for the next
    // call.
    EXPECT_EQ(catchPending({ exc::IOException }), nullptr);
    // Matches through RecordStoreException, a superclass of the raised class, and clears the
    // pending exception.
    java_lang_Throwable* caught = catchPending({ exc::IOException, exc::RecordStoreException });
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(caught->classId, exc::RecordStoreNotFoundException);
    EXPECT_EQ(exceptionPending(), nullptr);
}

TEST_F(Exceptions, PendingExceptionBelongsToItsThread)
{
    raiseNew(exc::IOException);
    // A non-null sentinel, so a thread that never assigned cannot pass as having seen null.
    java_lang_Throwable* seenElsewhere = reinterpret_cast<java_lang_Throwable*>(1);
    std::thread other([&] { seenElsewhere = exceptionPending(); });
    other.join();
    EXPECT_EQ(seenElsewhere, nullptr);
    EXPECT_NE(exceptionPending(), nullptr);
    clearPendingException();
}

TEST_F(Exceptions, StackTraceTextsAndBoundedNameStack)
{
    EXPECT_EQ(stackTraceText(), "stacktrace:\n");
    pushMethodName("outer");
    pushMethodName("ObjectManager::gc()");
    // Names print most recent first.
    EXPECT_EQ(stackTraceText(), "stacktrace:\nObjectManager::gc()\nouter\n");
    for (int i = 0; i < 1000; ++i)
        pushMethodName("deep");
    // The 1000 pops undo the 1000 pushes, and the two earlier names remain however deep the
    // bounded stack went.
    for (int i = 0; i < 1000; ++i)
        popMethodName();
    EXPECT_EQ(stackTraceText(), "stacktrace:\nObjectManager::gc()\nouter\n");
    popMethodName();
    popMethodName();
    popMethodName(); // one too many is harmless
    EXPECT_EQ(stackTraceText(), "stacktrace:\n");
}

TEST_F(Exceptions, NullAndCastChecksOnlyLog)
{
    LogCapture capture;
    EXPECT_FALSE(nullCheck(nullptr));
    // The null check logs NullPointer, then the stack trace text, then an empty line.
    EXPECT_EQ(capture.text(), "NullPointer\nstacktrace:\n\n");
    capture.clear();
    Object* text = newString("x");
    // A String passes class id 2 and fails id 60, while null passes any cast. The failure is only
    // logged.
    EXPECT_TRUE(checkCast(text, 2));
    EXPECT_TRUE(checkCast(nullptr, 60));
    EXPECT_FALSE(checkCast(text, 60));
    EXPECT_TRUE(capture.contains("check cast\n"));
    EXPECT_EQ(exceptionPending(), nullptr);
}
