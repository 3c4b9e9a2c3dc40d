/*
 * Loads the media-type table once from its own resource and answers lookups by index.
 * loadStringTable saves the pack reader's place, opens the resource and reads it whole into the
 * pack reader. readStrings then takes a one-byte count and that many length-prefixed byte strings.
 * On any failure the table becomes an empty array, and getResourceString decodes one entry per
 * call.
 */
#include "game/base/StringTable.h"

#include "classlib/io/InputStream.h"
#include "game/base/PackReader.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

namespace {

// Reads N, then N strings of (u8 L, L bytes) through the pack reader. Null on any failure.
ObjectArray* readStrings()
{
    const int32_t count = PackReader::packReadByte();
    if (tolv::exceptionPending())
        return nullptr;
    ObjectArray* strings = ObjectArray::create(ByteArray::kClassId, count);
    // A non-null array whose data is null for a positive count means the allocation failed; a
    // count of 0 has no data to check.
    if (!strings || (count > 0 && !strings->data))
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t length = PackReader::packReadByte();
        if (tolv::exceptionPending())
            return nullptr;
        ByteArray* bytes = ByteArray::create(length);
        if (!bytes || (length > 0 && !bytes->data))
            return nullptr;
        PackReader::packRead(bytes, 0, length);
        if (tolv::exceptionPending())
            return nullptr;
        strings->set(i, bytes);
    }
    return strings;
}

}

void StringTable::loadStringTable(String* name)
{
    // The empty fallback table is also non-null, so a failed load is never retried.
    if (packStrings.get())
        return;
    if (!tolv::nullCheck(name))
        return;

    // The pack reader is borrowed: whatever it was reading is put back afterwards.
    const PackReader::Place kept = PackReader::currentPlace();

    ObjectArray* strings = nullptr;
    java_io_InputStream* in = PackReader::openResource(name);
    if (!in) {
        tolv::log("string table %s: missing resource; no media types", name->toUtf8().c_str());
    } else {
        PackReader::readWholeStream(name, in);
        strings = readStrings();
        if (!strings) {
            tolv::log("string table %s: damaged at byte %d; no media types", name->toUtf8().c_str(), PackReader::packPos.get());
            // packPos is logged before the exception is dropped, so the line gives the position
            // where reading stopped; the exception never reaches the start-up code.
            tolv::catchPending({ tolv::exc::Exception });
        }
        PackReader::closeQuietly(in);
    }

    // The place is restored on every path, a missing resource included, so the borrowed pack
    // reader continues where its caller left it.
    PackReader::returnToPlace(kept);

    if (!strings)
        strings = ObjectArray::create(ByteArray::kClassId, 0);
    packStrings = strings;
}

String* StringTable::getResourceString(int32_t i)
{
    ObjectArray* strings = packStrings;
    // The range check covers a table still null and the empty fallback with count 0; both give the
    // empty text.
    if (!strings || i < 0 || i >= strings->count())
        return StaticClass::stringConstant(tolv::sc::kEmptyText);
    auto* bytes = static_cast<ByteArray*>(strings->get(i));
    if (!bytes)
        return StaticClass::stringConstant(tolv::sc::kEmptyText);
    // A new String is decoded on every call; nothing here keeps it.
    return String::create(bytes, StaticClass::stringConstant(tolv::sc::kTextEncoding));
}
