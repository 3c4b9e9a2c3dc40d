#pragma once
// java_lang_Throwable and its whole family: every exception class shares this one layout and
// method table; the class id of each instance says which exception it is.

#include "runtime/Object.h"

class String;

class java_lang_Throwable : public Object {
public:
    static constexpr int32_t kClassId = 52;

    // An exception of class id with the given detail message (null stays null).
    static java_lang_Throwable* create(int32_t classId, String* message);
    // An exception of class id made by its no-argument constructor.
    static java_lang_Throwable* create(int32_t classId);
    // java_lang_ArrayIndexOutOfBoundsException(int).
    static java_lang_Throwable* createArrayIndexOutOfBounds(int32_t index);

    // The constructor bodies. The no-argument one stores the empty text (sc::kEmptyText) as the message, so
    // an exception made without text still has a (pooled, empty) message.
    void init();
    void init(String* text);
    // The message is sc::kIndexMessage followed by the index in decimal.
    void initArrayIndexOutOfBounds(int32_t index);

    // The message alone: no class name, no separator; null when the message is null.
    String* toString() override;

    String* getMessage() { return message; }
    String* getTrace() { return trace; }
    // Prints the trace on System.err, then a line feed through the stream under it; an
    // IOException raised meanwhile is dropped. System.err's console stream discards every byte,
    // so nothing appears. A trace that was never recorded prints as "null". Defined with
    // System's class-library side (classlib/lang/System.cpp).
    void printStackTrace();

    static void listRefs(tolv::RefList& refs) { refs.add<java_lang_Throwable>(&java_lang_Throwable::message, &java_lang_Throwable::trace); }

    String* message;
    String* trace;
};

// Class ids of the exception family.
namespace tolv::exc {
constexpr int32_t EOFException = 20;
constexpr int32_t IOException = 22;
constexpr int32_t UTFDataFormatException = 25;
constexpr int32_t ArithmeticException = 26;
constexpr int32_t ArrayIndexOutOfBoundsException = 27;
constexpr int32_t ArrayStoreException = 28;
constexpr int32_t ClassNotFoundException = 32;
constexpr int32_t Error = 34;
constexpr int32_t Exception = 35;
constexpr int32_t IllegalArgumentException = 37;
constexpr int32_t IllegalStateException = 38;
constexpr int32_t IndexOutOfBoundsException = 39;
constexpr int32_t InterruptedException = 41;
constexpr int32_t NullPointerException = 44;
constexpr int32_t NumberFormatException = 45;
constexpr int32_t RuntimeException = 48;
constexpr int32_t Throwable = 52;
constexpr int32_t EmptyStackException = 56;
constexpr int32_t NoSuchElementException = 62;
constexpr int32_t ConnectionNotFoundException = 73;
constexpr int32_t MediaException = 96;
constexpr int32_t InvalidRecordIDException = 104;
constexpr int32_t RecordStoreException = 111;
constexpr int32_t RecordStoreFullException = 112;
constexpr int32_t RecordStoreNotFoundException = 113;
constexpr int32_t RecordStoreNotOpenException = 114;
}
