/*
 * Walks the two managed heaps block by block to measure memory, log a per-class summary and write
 * a binary dump file. forEachBlock reads each block's signed length word, which is negative for a
 * block in use, and steps from block to block. forEachObject narrows that to the in-use blocks of
 * the objects heap and hands out the object that follows each block header. contentSize and bodyOf
 * look inside Strings, StringBuffers and arrays for their character or element storage. dumpBytes
 * records that storage together with its block in the movable heap. The dump holds the class
 * names, one record per object, then the free blocks of both heaps.
 */
#include "runtime/Diagnostics.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Log.h"
#include "runtime/MemoryManager.h"
#include "runtime/ObjectManager.h"
#include "runtime/Runtime.h"
#include "runtime/StaticClass.h"
#include "runtime/Statics.h"
#include "runtime/String.h"
#include "runtime/StringBuffer.h"

#include <array>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace tolv {

namespace {

// First byte of the dump, followed by three zero bytes that fill the header out to four bytes.
constexpr uint8_t kDumpLayout = 1;
// The body block length of a body that lies outside the movable heap.
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

// Bytes for the dump: counts in the big-endian order of DataOutputStream, records in the
// little-endian word order of the device the format was made for.
class ByteWriter {
public:
    void byte(uint8_t value) { m_bytes.push_back(value); }
    void bigEndian16(uint16_t value)
    {
        byte(static_cast<uint8_t>(value >> 8));
        byte(static_cast<uint8_t>(value));
    }
    // Two big-endian halves, high half first: 0x11223344 goes out as 11 22 33 44.
    void bigEndian32(uint32_t value)
    {
        bigEndian16(static_cast<uint16_t>(value >> 16));
        bigEndian16(static_cast<uint16_t>(value));
    }
    // Lowest byte first: 0x11223344 goes out as 44 33 22 11.
    void littleEndian32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            byte(static_cast<uint8_t>(value >> shift));
    }
    void text(const char* chars, size_t n) { m_bytes.insert(m_bytes.end(), chars, chars + n); }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Visits every block of a heap as (offset in the arena, block length, in use). Stops at a block
// whose length cannot be right rather than walking off the arena.
template<typename F>
void forEachBlock(const MemoryManager& heap, F&& visit)
{
    const uint8_t* arena = heap.arena();
    size_t end = heap.heapSize();
    // A null arena yields no blocks. Each block starts with its length as a signed 64-bit word,
    // which memcpy reads without relying on its alignment. A negative length marks a block in use,
    // so -48 is a used block of 48 bytes.
    for (size_t offset = 0; arena && offset < end;) {
        int64_t length;
        std::memcpy(&length, arena + offset, sizeof length);
        size_t size = static_cast<size_t>(length < 0 ? -length : length);
        // A length below the minimum, off the alignment or past the arena's end would make the
        // next offset meaningless. The walk therefore logs the offset and ends early, leaving
        // later blocks unvisited.
        if (size < MemoryManager::kMinBlock || size % MemoryManager::kAlignment || size > end - offset) {
            log("heap walk: bad block length at offset %zu", offset);
            return;
        }
        visit(offset, size, length < 0);
        offset += size;
    }
}

// Every object of the objects heap with its block length.
template<typename F>
void forEachObject(Runtime& runtime, F&& visit)
{
    MemoryManager& heap = runtime.objectsHeap();
    forEachBlock(heap, [&](size_t offset, size_t length, bool used) {
        // The object begins after the block header, so its address is arena + offset + headerSize.
        if (used)
            visit(reinterpret_cast<Object*>(heap.arena() + offset + heap.headerSize()), length);
    });
}

bool isArray(const Object* object)
{
    return object->classId >= ObjectArray::kClassId && object->classId <= DoubleArray::kClassId;
}

// The body amount memorySize and the summary count for an object.
int64_t contentSize(Object* object)
{
    // String gives its length() in characters and StringBuffer its count, not byte sizes. Arrays
    // up to Long64Array give count times element size, so 10 elements of 4 bytes give 40. Any
    // other class adds nothing.
    switch (object->classId) {
    case String::kClassId:
        return static_cast<String*>(object)->length();
    case StringBuffer::kClassId:
        return static_cast<StringBuffer*>(object)->count;
    default:
        if (object->classId >= ObjectArray::kClassId && object->classId <= Long64Array::kClassId) {
            auto* array = static_cast<Array*>(object);
            return static_cast<int64_t>(array->count()) * array->elementSize();
        }
        return 0;
    }
}

struct Body {
    const void* data = nullptr;
    int64_t bytesInUse = 0;
};

// The movable body of a String, StringBuffer or array, if it has one.
Body bodyOf(Object* object)
{
    // A String whose chars are null or inline has no separate body. Characters take two bytes
    // each, so 5 characters give 10 bytes in use.
    if (object->classId == String::kClassId) {
        auto* text = static_cast<String*>(object);
        if (text->chars && !text->isInline())
            return { text->chars, static_cast<int64_t>(text->length()) * 2 };
    } else if (object->classId == StringBuffer::kClassId) {
        auto* buffer = static_cast<StringBuffer*>(object);
        if (buffer->value)
            return { buffer->value, static_cast<int64_t>(buffer->count) * 2 };
    } else if (isArray(object)) {
        auto* array = static_cast<Array*>(object);
        if (array->data)
            return { array->data, static_cast<int64_t>(array->count()) * array->elementSize() };
    }
    return {};
}

// The sum of all registered static slot sizes, reported as the StaticClass line of the summary.
int64_t staticsSize()
{
    int64_t total = 0;
    for (const StaticSlot& slot : registeredStatics())
        total += static_cast<int64_t>(slot.size);
    return total;
}

// An address as the record's 32-bit word holds it: its low 32 bits. Within one arena (far
// smaller than 4 GiB) these keep every difference between addresses, so a reader can still
// match bodies to blocks and measure distances.
uint32_t addressWord(const void* pointer)
{
    // Only the low 32 bits are kept: a pointer 0x7f0012345678 is written as 0x12345678.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// Record layout, all little-endian words: class id, object address, block length and a zero word.
// Then comes 1 and three more words when the object has a body, or 0 alone. Records are therefore
// five or eight words long, and a reader must test the fifth word before reading on.
void writeObjectRecord(ByteWriter& out, Runtime& runtime, Object* object, size_t blockLength)
{
    out.littleEndian32(object->classId);
    out.littleEndian32(addressWord(object));
    out.littleEndian32(static_cast<uint32_t>(blockLength));
    out.littleEndian32(0);
    Body body = bodyOf(object);
    out.littleEndian32(body.data ? 1 : 0);
    if (!body.data)
        return;
    MemoryManager& movable = runtime.movableHeap();
    out.littleEndian32(addressWord(body.data));
    // A body inside the movable heap is given its blockSize plus that heap's header size. A body
    // outside it gets kNoBlock.
    if (movable.contains(body.data))
        out.littleEndian32(static_cast<uint32_t>(movable.blockSize(body.data) + movable.headerSize()));
    else
        out.littleEndian32(kNoBlock);
    out.littleEndian32(static_cast<uint32_t>(body.bytesInUse));
}

void writeFreeBlocks(ByteWriter& out, const MemoryManager& heap)
{
    // Free blocks are gathered first because their count must precede them. Each is written as the
    // address just past its block header, followed by its length.
    std::vector<std::pair<size_t, size_t>> freeBlocks;
    forEachBlock(heap, [&](size_t offset, size_t length, bool used) {
        if (!used)
            freeBlocks.emplace_back(offset, length);
    });
    out.bigEndian32(static_cast<uint32_t>(freeBlocks.size()));
    for (auto [offset, length] : freeBlocks) {
        out.littleEndian32(addressWord(heap.arena() + offset + heap.headerSize()));
        out.littleEndian32(static_cast<uint32_t>(length));
    }
}

ByteWriter dumpBytes(Runtime& runtime)
{
    ByteWriter out;
    out.byte(kDumpLayout);
    out.byte(0);
    out.byte(0);
    out.byte(0);
    // The class count comes first. Then every class name follows from id 0 up, as a big-endian
    // 16-bit length and its characters without a terminator.
    out.bigEndian32(Class::kCount);
    for (int32_t id = 0; id < Class::kCount; ++id) {
        const char* name = StaticClass::classById(id)->name();
        size_t n = std::strlen(name);
        out.bigEndian16(static_cast<uint16_t>(n));
        out.text(name, n);
    }

    // Objects are counted in one pass and written in a second. The count in front therefore
    // matches the records only if the objects heap does not change between the passes.
    uint32_t objectCount = 0;
    forEachObject(runtime, [&](Object*, size_t) { ++objectCount; });
    out.bigEndian32(objectCount);
    forEachObject(runtime, [&](Object* object, size_t blockLength) { writeObjectRecord(out, runtime, object, blockLength); });

    // The objects heap's free blocks come first, then the movable heap's, each list with its own
    // count.
    writeFreeBlocks(out, runtime.objectsHeap());
    writeFreeBlocks(out, runtime.movableHeap());
    return out;
}

}

// Makes newHandler the std::new_handler, which operator new calls when a native allocation fails.
void installNewHandler()
{
    std::set_new_handler(&newHandler);
}

}

int64_t ObjectManager::memorySize()
{
    int64_t total = 0;
    // Each object counts as sizeof(Object) plus its content size, whatever its real block length.
    tolv::forEachObject(m_runtime, [&](Object* object, size_t) { total += static_cast<int64_t>(sizeof(Object)) + tolv::contentSize(object); });
    return total;
}

void ObjectManager::logMemorySummary()
{
    std::array<int64_t, Class::kCount> bytes {};
    std::array<int32_t, Class::kCount> counts {};
    MemoryManager& heap = m_runtime.objectsHeap();
    // Class ids at or past kCount would fall outside the per-class arrays and are left out. Unlike
    // memorySize, each object here counts its heap block size plus its content size.
    tolv::forEachObject(m_runtime, [&](Object* object, size_t) {
        if (object->classId >= Class::kCount)
            return;
        bytes[object->classId] += static_cast<int64_t>(heap.blockSize(object)) + tolv::contentSize(object);
        ++counts[object->classId];
    });

    int64_t totalBytes = 0;
    int32_t totalCount = 0;
    tolv::log("Memory allocation:");
    // Only classes with at least one object get a line. The statics total is added to the TOTAL
    // bytes but not to the object count.
    for (int32_t id = 0; id < Class::kCount; ++id) {
        if (counts[id] == 0)
            continue;
        tolv::log("\t%s: %d (%d)", StaticClass::classById(id)->name(), static_cast<int>(bytes[id]), counts[id]);
        totalBytes += bytes[id];
        totalCount += counts[id];
    }
    int64_t statics = tolv::staticsSize();
    tolv::log("\tStaticClass: %d", static_cast<int>(statics));
    tolv::log("\tTOTAL: %d (%d)", static_cast<int>(totalBytes + statics), totalCount);
}

bool ObjectManager::dumpMemory(const std::filesystem::path& folder)
{
    tolv::ByteWriter out = tolv::dumpBytes(m_runtime);
    std::filesystem::path path = folder / "memdump.dat";
    // trunc replaces an earlier dump. When the file cannot be opened, nothing is written and close
    // leaves the stream failed, so the call logs and returns false. A failed write reaches the
    // same branch.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char*>(out.bytes().data()), static_cast<std::streamsize>(out.bytes().size()));
    file.close();
    if (!file) {
        tolv::log("dumpMemory: %s could not be written", path.string().c_str());
        return false;
    }
    return true;
}
