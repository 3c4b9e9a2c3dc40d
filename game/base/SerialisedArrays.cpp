#include "game/base/SerialisedArrays.h"

#include "game/base/StreamReaders.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Throwable.h"

#include <vector>

namespace {

constexpr int32_t kKindBytes = 0;
constexpr int32_t kKindShorts = 1;
constexpr int32_t kKindInts = 2;
constexpr int32_t kWideCountBit = 8;

// One read: the stream, the bytes it may still give, and whether it has failed. After a failure
// every further read fails at once, so no level goes on reading behind it.
class ArrayReader {
public:
    ArrayReader(java_io_InputStream* in, int32_t limit)
        : m_in(in)
        , m_left(limit)
    {
    }

    bool failed() const { return m_failed; }
    int32_t left() const { return m_left; }

    // The next byte 0..255, or -1 after a failure (which it reports once).
    int32_t next()
    {
        if (m_failed)
            return -1;
        if (m_left <= 0)
            return fail("the data ends inside the array");
        int32_t c = StreamReaders::readByte(m_in);
        if (tolv::catchPending({ tolv::exc::Exception }))
            return fail("the stream failed inside the array");
        if (c < 0)
            return fail("the stream ends inside the array");
        --m_left;
        return c;
    }

    // Little-endian values of 2 and 4 bytes; meaningless after a failure.
    int32_t nextShortLE()
    {
        int32_t b0 = next();
        int32_t b1 = next();
        return static_cast<int16_t>(static_cast<uint16_t>((b0 & 0xFF) | (b1 & 0xFF) << 8));
    }
    int32_t nextIntLE()
    {
        uint32_t value = 0;
        for (int32_t shift = 0; shift < 32; shift += 8)
            value |= static_cast<uint32_t>(next() & 0xFF) << shift;
        return static_cast<int32_t>(value);
    }

    int32_t fail(const char* why)
    {
        if (!m_failed)
            tolv::log("readArray: %s; no array", why);
        m_failed = true;
        return -1;
    }

private:
    java_io_InputStream* m_in;
    int32_t m_left;
    bool m_failed = false;
};

// Whether an array of count elements taking at least bytesEach stored bytes each can come from
// what is left; reports the failure otherwise.
bool fitsInData(ArrayReader& reader, int32_t count, int32_t bytesEach)
{
    if (static_cast<int64_t>(count) * bytesEach <= reader.left())
        return true;
    tolv::log("readArray: %d elements of %d bytes cannot come from the %d bytes left", count, bytesEach, reader.left());
    reader.fail("the count exceeds the data");
    return false;
}

template<typename ArrayType, typename ReadElement>
Object* readPrimitive(ArrayReader& reader, int32_t count, int32_t bytesEach, ReadElement readElement)
{
    if (!fitsInData(reader, count, bytesEach))
        return nullptr;
    ArrayType* array = ArrayType::create(count);
    if (!array || (count > 0 && !array->data)) {
        reader.fail("no memory for the array");
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto value = readElement();
        if (reader.failed())
            return nullptr;
        array->set(i, static_cast<typename ArrayType::Element>(value));
    }
    return array;
}

// One array from its header on: a primitive array filled, or an Object[] made empty, for the
// caller to fill.
Object* readHeaderAndArray(ArrayReader& reader)
{
    const int32_t header = reader.next();
    const int32_t count = header & kWideCountBit ? reader.nextShortLE() & 0xFFFF : reader.next();
    if (reader.failed())
        return nullptr;
    const int32_t kind = header & 7;
    const int32_t width = header >> 4;

    if (kind == kKindBytes)
        return readPrimitive<ByteArray>(reader, count, 1, [&] { return reader.next(); });
    if (kind == kKindShorts) {
        if (width == 0)
            return readPrimitive<ShortArray>(reader, count, 1, [&] { return static_cast<int8_t>(reader.next()); });
        return readPrimitive<ShortArray>(reader, count, 2, [&] { return reader.nextShortLE(); });
    }
    if (kind == kKindInts) {
        if (width == 0)
            return readPrimitive<IntArray>(reader, count, 1, [&] { return static_cast<int8_t>(reader.next()); });
        if (width == 1)
            return readPrimitive<IntArray>(reader, count, 2, [&] { return reader.nextShortLE(); });
        return readPrimitive<IntArray>(reader, count, 4, [&] { return reader.nextIntLE(); });
    }

    // Kinds 3..7: an Object[] of nested arrays, each at least a header and a count byte.
    if (!fitsInData(reader, count, 2))
        return nullptr;
    ObjectArray* array = ObjectArray::create(count);
    if (!array || (count > 0 && !array->data)) {
        reader.fail("no memory for the array");
        return nullptr;
    }
    return array;
}

// An Object[] being filled: the next element goes to index `next`.
struct OpenLevel {
    ObjectArray* array;
    int32_t next;
};

// The nesting is followed with a list of the open Object[]s instead of recursion, so no depth of
// nesting can run the stack out; the bytes left bound it (two at least per level). Each array is
// stored in its parent as soon as it is made, so every one of them is reachable from the outermost
// array, which stays in a local of the caller's frame while the rest are made.
Object* readNested(ArrayReader& reader)
{
    Object* root = readHeaderAndArray(reader);
    if (reader.failed() || !root || root->classId != ObjectArray::kClassId)
        return reader.failed() ? nullptr : root;
    std::vector<OpenLevel> open { { static_cast<ObjectArray*>(root), 0 } };
    while (!open.empty()) {
        OpenLevel& level = open.back();
        if (level.next >= level.array->count()) {
            open.pop_back();
            continue;
        }
        Object* element = readHeaderAndArray(reader);
        if (reader.failed())
            return nullptr;
        level.array->set(level.next++, element);
        if (element->classId == ObjectArray::kClassId)
            open.push_back({ static_cast<ObjectArray*>(element), 0 });
    }
    return root;
}

}

Object* SerialisedArrays::readArray(java_io_InputStream* in)
{
    if (!tolv::nullCheck(in))
        return nullptr;
    return readArray(in, StreamReaders::bytesLeft(in));
}

Object* SerialisedArrays::readArray(java_io_InputStream* in, int32_t limit)
{
    if (!tolv::nullCheck(in))
        return nullptr;
    ArrayReader reader(in, limit);
    return readNested(reader);
}
