#pragma once
// Java exceptions as a pending exception per thread: a raise stores the Throwable, translated
// code tests for it after the calls that can raise, and either handles it or returns.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class Object;
class String;
class java_lang_Throwable;

namespace tolv {

// What each runtime thread keeps of the exception protocol. The collector treats `pending` of
// every registered thread as a root.
struct ThreadState {
    java_lang_Throwable* pending = nullptr;
    int32_t label = 0;
    std::vector<const char*> methodNames;

    // The local-root stack (ObjectManager::pushLocalRoots): each level an array of addresses of
    // reference variables, which the collector marks from. Levels past the last are counted,
    // not kept, so pushes and pops stay paired.
    static constexpr int32_t kMaxLocalRootLevels = 256;
    Object** const* localRoots[kMaxLocalRootLevels] = {};
    int32_t localRootCounts[kMaxLocalRootLevels] = {};
    int32_t localRootDepth = 0;
};

ThreadState& threadState();

// Makes throwable pending (replacing any earlier one) after storing the stack trace in it.
// Returns the trace String.
String* raiseException(java_lang_Throwable* throwable);
// Creates an exception of class id with an optional message and raises it.
void raiseNew(int32_t classId, String* message = nullptr);

java_lang_Throwable* exceptionPending();
void clearPendingException();

// When an exception is pending, records label as its throw site and returns 1; else 0.
int32_t setExceptionLabel(int32_t label);

// Handler lookup over rows of {catch class id, first label, last label (exclusive)} ended by a
// single 0 class id. Returns the matching row and clears the pending exception, or -1.
int32_t findHandler(const int32_t* table);

// A catch clause for translated code: when the pending exception is of one of the classes (or
// a subclass, or implements it), clears it and returns it; else returns null and leaves it.
java_lang_Throwable* catchPending(std::initializer_list<int32_t> classIds);

// The method-name stack (at most 256 names are kept; deeper pushes are counted but not stored).
void pushMethodName(const char* name);
void popMethodName();

// "stacktrace:\n" then one line per method name, innermost first.
std::string stackTraceText();
String* stackTraceString();
void printStackTrace();

// The null-check convention: logs "NullPointer" and the stack trace. Returns false for null so
// the caller can take its fallback: `if (!tolv::nullCheck(p)) return 0;`
void nullPointer();
inline bool nullCheck(const void* reference)
{
    if (reference)
        return true;
    nullPointer();
    return false;
}

// A failed cast only logs "check cast" and the stack trace; returns whether the cast holds.
bool checkCast(Object* object, int32_t classId);

// Raises java_lang_ArrayIndexOutOfBoundsException for a bad index.
void raiseArrayIndexOutOfBounds(int32_t index);

}
