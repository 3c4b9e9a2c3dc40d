#include "runtime/Throwable.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"

TOLV_REGISTER_CLASS(java_lang_Throwable, 20, 22, 25, 26, 27, 28, 32, 34, 35, 37, 38, 39, 41, 44, 45, 48, 52, 56, 62,
    73, 96, 104, 111, 112, 113, 114);

java_lang_Throwable* java_lang_Throwable::create(int32_t classId, String* message)
{
    auto* throwable = tolv::allocObject<java_lang_Throwable>(classId);
    if (!throwable)
        return nullptr;
    throwable->message = message;
    return throwable;
}

java_lang_Throwable* java_lang_Throwable::create(int32_t classId)
{
    // Fetch the constant first: a pool lookup never allocates, so the order cannot matter, but
    // keeping it first mirrors the constructor.
    String* empty = StaticClass::pool() ? StaticClass::stringConstant(26) : nullptr;
    return create(classId, empty);
}

String* java_lang_Throwable::toString()
{
    return message;
}

void java_lang_Throwable::printStackTrace()
{
    if (trace)
        tolv::log("%s", trace->toUtf8().c_str());
    else
        tolv::printStackTrace();
}
