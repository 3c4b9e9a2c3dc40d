/*
 * Keeps the per-thread exception state that translated code polls. A raise stores the Throwable,
 * with its trace text, as the thread's pending exception. setExceptionLabel marks where it was
 * thrown, and findHandler or catchPending clear it when a handler matches. A separate stack of
 * method names, pushed and popped around calls, supplies the trace text. Null references, failed
 * casts and division by zero only log a message and the trace, while a bad array index raises a
 * real exception.
 */
#include "runtime/Exceptions.h"

#include "runtime/Class.h"
#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

namespace tolv {

namespace {

constexpr size_t kMaxMethodNames = 256;

// Each thread has its own state, so an exception pending on one thread is not seen by another.
thread_local ThreadState t_state;
// The true call depth, kept apart from methodNames.size() so that pushes past kMaxMethodNames
// still pair with their pops.
thread_local size_t t_methodDepth = 0;

}

ThreadState& threadState()
{
    return t_state;
}

String* raiseException(java_lang_Throwable* throwable)
{
    // A null throwable is logged as a null pointer, and nothing becomes pending.
    if (!nullCheck(throwable))
        return nullptr;
    // The trace String is made before the exception becomes pending: its allocation may collect,
    // and the throwable is then still held by the caller's frame.
    String* trace = stackTraceString();
    throwable->trace = trace;
    t_state.pending = throwable;
    return trace;
}

void raiseNew(int32_t classId, String* message)
{
    java_lang_Throwable* throwable = message ? java_lang_Throwable::create(classId, message) : java_lang_Throwable::create(classId);
    // When create returns null, nothing is raised and the caller finds no exception pending.
    if (throwable)
        raiseException(throwable);
}

java_lang_Throwable* exceptionPending()
{
    return t_state.pending;
}

void clearPendingException()
{
    t_state.pending = nullptr;
}

int32_t setExceptionLabel(int32_t label)
{
    if (!t_state.pending)
        return 0;
    t_state.label = label;
    return 1;
}

int32_t findHandler(const int32_t* table)
{
    if (!table)
        return -1;
    // Rows are three ints, and the first row with a zero class id ends the table. The label range
    // is half-open: with label 7, a row {id, 3, 7} is skipped and a row {id, 7, 9} is tried. The
    // first matching row wins.
    for (int32_t row = 0; table[row * 3] != 0; ++row) {
        const int32_t* entry = table + row * 3;
        java_lang_Throwable* pending = t_state.pending;
        // With nothing pending no row can match, so the loop runs to the end and returns -1.
        if (!pending)
            continue;
        if (t_state.label < entry[1] || t_state.label >= entry[2])
            continue;
        if (instanceOf(pending, entry[0])) {
            t_state.pending = nullptr;
            return row;
        }
    }
    return -1;
}

java_lang_Throwable* catchPending(std::initializer_list<int32_t> classIds)
{
    java_lang_Throwable* pending = t_state.pending;
    if (!pending)
        return nullptr;
    // Ids are tried in the given order, and the first match clears the exception.
    for (int32_t classId : classIds) {
        if (instanceOf(pending, classId)) {
            t_state.pending = nullptr;
            return pending;
        }
    }
    return nullptr;
}

void pushMethodName(const char* name)
{
    if (t_methodDepth < kMaxMethodNames)
        t_state.methodNames.push_back(name);
    ++t_methodDepth;
}

void popMethodName()
{
    // A pop with no matching push is ignored, so the depth never goes below zero.
    if (t_methodDepth == 0)
        return;
    --t_methodDepth;
    // Names are popped only once the depth falls back under the limit. A pop from depth 257 leaves
    // the vector alone, while a pop from 256 removes the 256th name.
    if (t_methodDepth < kMaxMethodNames && !t_state.methodNames.empty())
        t_state.methodNames.pop_back();
}

std::string stackTraceText()
{
    std::string text = "stacktrace:\n";
    const auto& names = t_state.methodNames;
    // Reverse order puts the innermost kept name first. Only the first 256 pushes are stored, so a
    // deeper stack shows just its outermost 256 frames.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        text += *it;
        text += '\n';
    }
    return text;
}

String* stackTraceString()
{
    return newString(stackTraceText());
}

void printStackTrace()
{
    std::string text = stackTraceText();
    log("%s", text.c_str());
}

void nullPointer()
{
    log("NullPointer");
    printStackTrace();
}

bool checkCast(Object* object, int32_t classId)
{
    // A null reference passes any cast.
    if (!object || instanceOf(object, classId))
        return true;
    log("check cast");
    printStackTrace();
    return false;
}

void raiseArrayIndexOutOfBounds(int32_t index)
{
    java_lang_Throwable* throwable = java_lang_Throwable::createArrayIndexOutOfBounds(index);
    if (throwable)
        raiseException(throwable);
}

void reportDivisionByZero()
{
    log("ArithmeticException");
    printStackTrace();
}

}
