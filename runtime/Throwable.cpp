/*
 * Builds exception objects for any class id in the Throwable family. Each create allocates the
 * object for its id and runs the matching constructor body, which clears the trace and sets the
 * message. Message constants come from the string pool through constantOrNull, so an exception
 * raised before the pool has loaded gets a null message, or the bare index.
 */
#include "runtime/Throwable.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringBuffer.h"
#include "runtime/StringConstants.h"

// The ids are exactly those listed in tolv::exc, the exception classes that share this one layout.
TOLV_REGISTER_CLASS(java_lang_Throwable, 20, 22, 25, 26, 27, 28, 32, 34, 35, 37, 38, 39, 41, 44, 45, 48, 52, 56, 62,
    73, 96, 104, 111, 112, 113, 114);

namespace {

// A constant, or null before the pool has loaded (exceptions raised while it loads).
String* constantOrNull(int32_t index)
{
    return StaticClass::pool() ? StaticClass::stringConstant(index) : nullptr;
}

}

java_lang_Throwable* java_lang_Throwable::create(int32_t classId, String* message)
{
    auto* throwable = tolv::allocObject<java_lang_Throwable>(classId);
    // A null allocation goes back to the caller as null, with no constructor body run.
    if (!throwable)
        return nullptr;
    throwable->init(message);
    return throwable;
}

java_lang_Throwable* java_lang_Throwable::create(int32_t classId)
{
    auto* throwable = tolv::allocObject<java_lang_Throwable>(classId);
    if (!throwable)
        return nullptr;
    throwable->init();
    return throwable;
}

java_lang_Throwable* java_lang_Throwable::createArrayIndexOutOfBounds(int32_t index)
{
    auto* throwable = tolv::allocObject<java_lang_Throwable>(tolv::exc::ArrayIndexOutOfBoundsException);
    if (!throwable)
        return nullptr;
    throwable->initArrayIndexOutOfBounds(index);
    return throwable;
}

void java_lang_Throwable::init()
{
    init(constantOrNull(tolv::sc::kEmptyText));
}

void java_lang_Throwable::init(String* text)
{
    // The trace starts null; printStackTrace prints such a trace as "null".
    trace = nullptr;
    message = text;
}

void java_lang_Throwable::initArrayIndexOutOfBounds(int32_t index)
{
    // The fields are reset first, so the exception is complete, with a null message, even when the
    // buffer below cannot be made.
    init(nullptr);
    StringBuffer* text = StringBuffer::create();
    if (!text)
        return;
    if (String* prefix = constantOrNull(tolv::sc::kIndexMessage))
        text->append(prefix);
    // For index 5 the message is the prefix constant's text followed by "5"; before the pool has
    // loaded it is just "5".
    text->append(index);
    message = text->toString();
}

String* java_lang_Throwable::toString()
{
    return message;
}
