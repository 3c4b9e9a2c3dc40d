/*
 * Reads the string-constant pool from a class resource and installs it in the statics block. It
 * refuses a resource whose count is negative, below the minimum, or more than the remaining bytes
 * can hold. load() opens the stream, wraps it in a DataInputStream and reads the count. It then
 * allocates and roots the pool and reads each string with readUTF. Each refusal logs its reason
 * and stores it under a mutex for failure() to return. fail() clears the pending exception and
 * closes the stream on every error path.
 */
#include "classlib/io/StringConstantLoader.h"

#include "classlib/io/ClassResources.h"
#include "classlib/io/DataInputStream.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

constexpr const char16_t* kPoolResource = u"/constants.bin";

std::mutex g_failureMutex;
std::string g_failure;

void setFailure(std::string text)
{
    std::lock_guard lock(g_failureMutex);
    g_failure = std::move(text);
}

// Logs the reason and keeps it for the start-up message.
__attribute__((format(printf, 1, 2))) void refuse(const char* format, ...)
{
    // A reason longer than 511 bytes is truncated by vsnprintf.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    tolv::log("%s", text);
    setFailure(text);
}

// Clears the exception the failed step left pending, so the error is reported only through the
// false return and the stored reason.
bool fail(java_io_InputStream* stream)
{
    tolv::clearPendingException();
    stream->close();
    return false;
}

}

void StringConstantLoader::install()
{
    setFailure({});
    StaticClass::setPoolLoader(&StringConstantLoader::load);
}

std::string StringConstantLoader::failure()
{
    std::lock_guard lock(g_failureMutex);
    return g_failure;
}

bool StringConstantLoader::load()
{
    setFailure({});
    java_io_InputStream* stream = ClassResources::getResourceAsStream(kPoolResource);
    if (!stream) {
        tolv::clearPendingException();
        refuse("constants.bin: missing");
        return false;
    }
    java_io_DataInputStream* data = java_io_DataInputStream::create(stream);
    // No reason is stored on this path, so failure() stays empty after this refusal.
    if (!data)
        return fail(stream);
    int32_t count = data->readInt();
    if (tolv::exceptionPending()) {
        refuse("constants.bin: the count of strings is cut short");
        return fail(stream);
    }
    if (count < 0) {
        refuse("constants.bin: read 0 of %d strings (a negative count)", count);
        return fail(stream);
    }
    if (count < tolv::sc::kMinimumPoolSize) {
        refuse("constants.bin holds %d strings; the game needs at least %d", count, tolv::sc::kMinimumPoolSize);
        return fail(stream);
    }
    // Every string takes at least its two length bytes: a count the rest of the resource cannot
    // hold is refused before the pool of that size is asked for.
    int32_t left = stream->available();
    // Example: with 100 bytes left at most 50 strings fit, so a count of 51 is refused.
    if (count > left / 2) {
        refuse("constants.bin: read 0 of %d strings (the %d bytes after the count hold at most %d)", count, left, left / 2);
        return fail(stream);
    }
    ObjectArray* pool = ObjectArray::create(String::kClassId, count);
    if (!pool || (count > 0 && !pool->data)) {
        refuse("constants.bin: no memory for %d strings", count);
        return fail(stream);
    }
    // The pool is a root from here on, so a collection while the strings load keeps them.
    StaticClass::setPool(pool);
    for (int32_t i = 0; i < count; ++i) {
        String* text = java_io_DataInputStream::readUTF(data);
        if (tolv::exceptionPending() || !text) {
            refuse("constants.bin: read %d of %d strings", i, count);
            return fail(stream);
        }
        // Marked before it is stored, so the collector never frees a pooled string.
        text->collectable = 0;
        pool->set(i, text);
    }
    stream->close();
    return true;
}
