#include "classlib/io/StringConstantLoader.h"

#include "classlib/io/ClassResources.h"
#include "classlib/io/DataInputStream.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

namespace {

constexpr const char16_t* kPoolResource = u"/constants.bin";

bool fail(java_io_InputStream* stream)
{
    tolv::clearPendingException();
    stream->close();
    return false;
}

}

void StringConstantLoader::install()
{
    StaticClass::setPoolLoader(&StringConstantLoader::load);
}

bool StringConstantLoader::load()
{
    java_io_InputStream* stream = ClassResources::getResourceAsStream(kPoolResource);
    if (!stream) {
        tolv::clearPendingException();
        tolv::log("constants.bin: missing");
        return false;
    }
    java_io_DataInputStream* data = java_io_DataInputStream::create(stream);
    if (!data)
        return fail(stream);
    int32_t count = data->readInt();
    if (tolv::exceptionPending()) {
        tolv::log("constants.bin: the count of strings is cut short");
        return fail(stream);
    }
    if (count < 0) {
        tolv::log("constants.bin: read 0 of %d strings (a negative count)", count);
        return fail(stream);
    }
    ObjectArray* pool = ObjectArray::create(String::kClassId, count);
    if (!pool || (count > 0 && !pool->data)) {
        tolv::log("constants.bin: no memory for %d strings", count);
        return fail(stream);
    }
    // The pool is a root from here on, so a collection while the strings load keeps them.
    StaticClass::setPool(pool);
    for (int32_t i = 0; i < count; ++i) {
        String* text = java_io_DataInputStream::readUTF(data);
        if (tolv::exceptionPending() || !text) {
            tolv::log("constants.bin: read %d of %d strings", i, count);
            return fail(stream);
        }
        text->collectable = 0;
        pool->set(i, text);
    }
    stream->close();
    return true;
}
