/*
 * Reads entries out of a pack resource. Its header holds an entry count, a file count and each
 * file's first entry, and each file begins with a table of little-endian 32-bit offsets. Files
 * after the first are separate resources named from the pack name, a separator constant and the
 * file's index. All position state lives in PackReader's statics, so packOpen must come before
 * packSeekEntry, which sets the entry bound that packRead, packReadByte and packReadEntryByte
 * respect. Streams only go forward: a forward seek skips by reading, and a backward one closes and
 * reopens the file. Failures log a line, kept as lastRefusal, and leave IOException or
 * EOFException pending.
 */
#include "game/base/PackReader.h"

#include "classlib/io/ClassResources.h"
#include "classlib/io/InputStream.h"
#include "game/base/SerialisedArrays.h"
#include "game/base/StreamReaders.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Numbers.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <cstdarg>
#include <string>

namespace {

// Skipping reads through one shared 256-byte buffer, chunk by chunk.
constexpr int32_t kSkipChunk = 256;

std::string currentPackName()
{
    String* name = PackReader::packName;
    return name ? name->toUtf8() : std::string("(no pack)");
}

// One log line about the current pack: "pack /name: ...".
void logPack(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into 512 bytes, truncating anything longer, prefixes the pack name, and goes through
// logRefusal so the line is also kept.
void logPack(const char* format, ...)
{
    char message[512];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    PackReader::logRefusal("pack %s: %s", currentPackName().c_str(), message);
}

// The stream's size when it can tell, else -1.
int32_t streamSize(java_io_InputStream* in)
{
    // available() is taken as the file's size. Zero, a negative value or an exception gives -1,
    // and -1 switches off every check against packFileSize.
    int32_t available = in->available();
    if (tolv::catchPending({ tolv::exc::Exception }))
        return -1;
    return available > 0 ? available : -1;
}

}

// Logs the line, truncated at 1024 bytes, and keeps it as a string in lastRefusal.
void PackReader::logRefusal(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    tolv::log("%s", line);
    // A pending exception must survive the allocation of the kept line.
    tolv::ThreadState& state = tolv::threadState();
    java_lang_Throwable* earlier = state.pending;
    state.pending = nullptr;
    lastRefusal = tolv::newString(line);
    // If making the string raised, lastRefusal is left null, and restoring `earlier` below
    // replaces that exception with whatever was pending before.
    if (tolv::exceptionPending())
        lastRefusal = nullptr;
    state.pending = earlier;
}

// Captures only the stream position statics. The pack tables, packSubPack and packEntryNumber are
// neither captured nor restored by returnToPlace.
PackReader::Place PackReader::currentPlace()
{
    return { packName, packStream, packPos, packEntryEnd, packFileSize, packPastFile };
}

void PackReader::returnToPlace(const Place& place)
{
    packName = place.name;
    packStream = place.stream;
    packPos = place.pos;
    packEntryEnd = place.entryEnd;
    packFileSize = place.fileSize;
    packPastFile = place.pastFile;
}

// Points the reader at any stream, with no entry bound and an unknown size, and leaves the pack
// tables as they are.
void PackReader::readWholeStream(String* name, java_io_InputStream* in)
{
    packName = name;
    packStream = in;
    packPos = 0;
    packEntryEnd = -1;
    packFileSize = -1;
    packPastFile = 0;
}

// Sets aside an exception already pending, closes the stream, catches any Exception from close,
// then puts the earlier exception back.
void PackReader::closeQuietly(java_io_InputStream* in)
{
    if (!in)
        return;
    tolv::ThreadState& state = tolv::threadState();
    java_lang_Throwable* earlier = state.pending;
    state.pending = nullptr;
    in->close();
    tolv::catchPending({ tolv::exc::Exception });
    if (earlier)
        state.pending = earlier;
}

// Null both when the lookup raised, with the exception left pending, and when it found no
// resource.
java_io_InputStream* PackReader::openResource(String* name)
{
    java_io_InputStream* in = ClassResources::getResourceAsStream(name);
    if (tolv::exceptionPending())
        return nullptr;
    return in;
}

java_io_InputStream* PackReader::openResource(Object*, String* name)
{
    return openResource(name);
}

void PackReader::openPack(String* name)
{
    packOpen(name);
}

int32_t PackReader::seekEntry(int32_t entry)
{
    return packSeekEntry(entry);
}

// Forgets the whole pack, including its name and tables, whereas packClose keeps them for a
// reopen.
void PackReader::resetPack()
{
    if (java_io_InputStream* in = packStream)
        closeQuietly(in);
    packStream = nullptr;
    packName = nullptr;
    packPos = 0;
    packEntryCount = 0;
    packSubPackCount = 0;
    packFirstEntry = nullptr;
    packSubPack = 0;
    packOffsets = nullptr;
    packEntryEnd = -1;
    packEntryNumber = -1;
    packFileSize = -1;
    packPastFile = 0;
}

void PackReader::packOpenNamed(int32_t nameConstant)
{
    packOpen(StaticClass::stringConstant(nameConstant));
}

// A name equal to the open pack's does nothing and keeps the current position. Any other name
// closes and resets the pack, opens the resource, reads the header and then the base file's
// offsets.
void PackReader::packOpen(String* name)
{
    if (!tolv::nullCheck(name))
        return;
    String* current = packName;
    if (current && current->compareTo(name) == 0)
        return;
    packClose();
    resetPack();

    java_io_InputStream* in = openResource(name);
    if (!in) {
        logRefusal("pack %s: missing resource", name->toUtf8().c_str());
        tolv::raiseNew(tolv::exc::IOException);
        return;
    }
    packName = name;
    packStream = in;
    // Set before the header is read so that the checks below can use the size.
    packFileSize = streamSize(in);

    // The header damage this catches would otherwise index outside F or the offsets.
    auto damaged = [](const char* what, int32_t value) {
        // Clears whatever the failed read left pending, such as EOFException, so that only the
        // IOException remains, and resets the pack.
        logPack("damaged header: %s (%d); the pack is not opened", what, value);
        tolv::clearPendingException();
        resetPack();
        tolv::raiseNew(tolv::exc::IOException);
    };
    // The entry count is unsigned 16-bit (0..65535). The file count is read as signed, so values
    // from 0x8000 up are negative and refused.
    const int32_t entryCount = packReadU16LE();
    const int32_t fileCount = static_cast<int16_t>(packReadU16LE());
    if (tolv::exceptionPending())
        return damaged("the file ends inside the counts", packPos);
    if (fileCount < 1)
        return damaged("file count", fileCount);
    // The counts take 4 bytes and each file takes 2 bytes of first-entry table. Example: 3 files
    // need 10 bytes.
    if (packFileSize >= 0 && 4 + 2 * fileCount > packFileSize)
        return damaged("more files than the header has room for", fileCount);

    ShortArray* first = ShortArray::create(fileCount);
    if (!first || !first->data)
        return damaged("no memory for the first-entry table of files", fileCount);
    packFirstEntry = first;
    for (int32_t i = 0; i < fileCount; ++i) {
        // First entries are signed 16-bit.
        const int32_t f = static_cast<int16_t>(packReadU16LE());
        if (tolv::exceptionPending())
            return damaged("the file ends inside the first-entry table at file", i);
        first->set(i, static_cast<int16_t>(f));
    }
    // First entries need not ascend: the seek takes the last file that starts at or below the
    // entry, so a file with fewer entries than one (a later file starting at or below its start)
    // is never sought, and neither is a last file that starts past the entry count. The base file
    // is different: its offsets are read here, and a count below -1 gives no table at all.
    const int32_t baseEnd = fileCount > 1 ? first->get(1) : entryCount;
    if (baseEnd - first->get(0) < -1)
        return damaged("the base file's entries end before they start, at entry", baseEnd);
    // The counts are committed only after the checks pass. The base file's offsets follow the
    // header, at the current packPos.
    packEntryCount = entryCount;
    packSubPackCount = static_cast<int16_t>(fileCount);
    packSubPack = 0;
    packReadOffsets();
}

// Drops the stream but keeps the name, tables, packSubPack and packFileSize. packPos goes back to
// 0 for the next open.
void PackReader::packClose()
{
    if (java_io_InputStream* in = packStream) {
        closeQuietly(in);
        packStream = nullptr;
    }
    packPos = 0;
    packEntryEnd = -1;
    packPastFile = 0;
    java_lang_System::gc();
}

// Reads count + 1 offsets from packPos, and entry k of the file spans offsets[k]..offsets[k+1].
// Example: first entries {0, 40, 70}, file 1 of 3 gives count 30, so 31 offsets in 124 bytes.
void PackReader::packReadOffsets()
{
    ShortArray* first = packFirstEntry;
    const int32_t file = packSubPack;
    const int32_t fileCount = packSubPackCount;
    if (!first || file < 0 || file >= fileCount) {
        logPack("no offsets to read: no file of the pack is current");
        tolv::raiseNew(tolv::exc::IOException);
        return;
    }
    auto damaged = [file](const char* what, int32_t value) {
        logPack("damaged offsets of file %d: %s (%d); the pack is closed", file, what, value);
        tolv::clearPendingException();
        resetPack();
        tolv::raiseNew(tolv::exc::IOException);
    };
    const int32_t begin = first->get(file);
    // The last file's entries run up to the pack's entry count.
    const int32_t end = file == fileCount - 1 ? packEntryCount.get() : first->get(file + 1);
    const int32_t count = end - begin;
    if (count < -1)
        return damaged("the file's entries end before they start, entries", count);
    const int32_t tableEnd = packPos + 4 * (count + 1);
    if (packFileSize >= 0 && tableEnd > packFileSize)
        return damaged("the offset table is longer than the file, entries", count);

    IntArray* offsets = IntArray::create(count + 1);
    // A count of -1 makes an empty array whose data may be null, and that is accepted.
    if (!offsets || (count >= 0 && !offsets->data))
        return damaged("no memory for the offsets, entries", count);
    packOffsets = offsets;
    // No entry is current while the table is read, so those reads have no entry bound.
    packEntryEnd = -1;
    // The offsets are kept as read: an entry is checked when it is sought, so one whose bytes do
    // not lie in the file is refused alone and the others read.
    for (int32_t k = 0; k <= count; ++k) {
        const int32_t offset = packReadS32LE();
        if (tolv::exceptionPending())
            return damaged("the file ends inside the offset table at entry", begin + k);
        offsets->set(k, offset);
    }
}

// Opens the file named pack name + separator + decimal index at position 0. It returns false with
// nothing raised when the name cannot be built, and false with IOException and the pack reset when
// the resource is missing.
bool PackReader::openSubPackFile(int32_t index)
{
    String* pack = packName;
    String* separator = StaticClass::stringConstant(tolv::sc::kSubPackSeparator);
    if (!pack || !separator)
        return false;
    std::u16string text = pack->toU16String() + separator->toU16String();
    tolv::appendDecimal(text, index);
    String* name = tolv::newString(std::u16string_view(text));
    if (!name)
        return false;
    java_io_InputStream* in = openResource(name);
    if (!in) {
        logPack("missing sub-pack file %s", name->toUtf8().c_str());
        resetPack();
        tolv::raiseNew(tolv::exc::IOException);
        return false;
    }
    packStream = in;
    packPos = 0;
    packEntryEnd = -1;
    packFileSize = streamSize(in);
    return true;
}

// Returns to the start of the current file by opening it again. The base file is reopened without
// reading its header, so packPos 0 is the start of the header and the loaded offsets stay.
void PackReader::reopenCurrentFile()
{
    const int32_t file = packSubPack;
    packClose();
    if (file > 0) {
        openSubPackFile(file);
        return;
    }
    String* name = packName;
    java_io_InputStream* in = name ? openResource(name) : nullptr;
    if (!in) {
        logPack("cannot reopen the base file");
        resetPack();
        tolv::raiseNew(tolv::exc::IOException);
        return;
    }
    packStream = in;
    packFileSize = streamSize(in);
}

int32_t PackReader::packSeekEntry(int32_t entry)
{
    String* name = packName;
    ShortArray* first = packFirstEntry;
    const int32_t fileCount = packSubPackCount;
    if (!name || !first || fileCount < 1) {
        logRefusal("pack: seek to entry %d with no pack open", entry);
        tolv::raiseNew(tolv::exc::IOException);
        return 0;
    }
    // Entries below the base file's first entry, or at or past the entry count, are refused.
    if (entry < 0 || entry >= packEntryCount || entry < first->get(0)) {
        logPack("no entry %d (entries %d..%d)", entry, first->get(0), packEntryCount - 1);
        tolv::raiseNew(tolv::exc::IOException);
        return 0;
    }
    // Takes the last file whose first entry is at or below the entry, and file 0 when none
    // qualifies. Example: first entries {0, 40, 70} put entry 55 in file 1 and entry 70 in file 2.
    int32_t file = fileCount - 1;
    while (file > 0 && first->get(file) > entry)
        --file;

    if (file != packSubPack || !packStream.get()) {
        const bool switching = file != packSubPack;
        packSubPack = file;
        packClose();
        // Clearing packName defeats packOpen's same-name shortcut, so the base file is reopened
        // and its header and offsets read again.
        if (file == 0) {
            // The base file is read again from its header.
            packName = nullptr;
            packOpen(name);
        } else if (openSubPackFile(file) && switching) {
            packReadOffsets();
        }
        if (tolv::exceptionPending())
            return 0;
    }

    // Reopening the base file read its header again into new tables.
    first = packFirstEntry;
    IntArray* offsets = packOffsets;
    if (!first || !offsets) {
        logPack("no offsets for entry %d", entry);
        tolv::raiseNew(tolv::exc::IOException);
        return 0;
    }
    // Example: entry 55 in file 1 with first entry 40 gives local 15, whose bytes run from
    // offsets[15] to offsets[16].
    const int32_t local = entry - first->get(file);
    const int32_t offset = offsets->get(local);
    const int32_t end = offsets->get(local + 1);
    // Offsets are unsigned 32-bit: one of 2 GiB or more lies past any file.
    if (offset < 0 || end < 0) {
        logPack("entry %d lies beyond 2 GiB of file %d (offsets %u..%u)", entry, file, static_cast<uint32_t>(offset), static_cast<uint32_t>(end));
        tolv::raiseNew(tolv::exc::IOException);
        return 0;
    }
    // An entry that ends before it starts has a size below 0, which is returned as it is: every
    // read of it meets its end at once.
    const int32_t size = end - offset;
    // One that starts past the end of the file is not read up to: nothing of it is there.
    if (packFileSize >= 0 && offset > packFileSize) {
        logPack("entry %d starts past the end of file %d (byte %d of %d)", entry, file, offset, packFileSize.get());
        tolv::raiseNew(tolv::exc::EOFException);
        return 0;
    }
    // Skips forward, or reopens the file for a backward seek.
    packSeek(offset);
    if (tolv::exceptionPending())
        return 0;
    // Set after the seek because packSeek clears packEntryEnd.
    packEntryNumber = entry;
    packEntryEnd = end;
    if (size < 0)
        logPack("entry %d ends before it starts (size %d)", entry, size);
    // With a size of 0 or less no format byte is read, and packEntryFormat keeps its earlier
    // value.
    if (size < 1)
        return size;
    // Each entry's first byte is its format, and the size returned excludes it. Example: offsets
    // 100..110 give the format byte at 100 and 9 payload bytes.
    const int32_t format = packReadByte();
    if (tolv::exceptionPending())
        return 0;
    packEntryFormat = format & 0xFF;
    return size - 1;
}

// Returns the entry's payload after the format byte, in a buffer of exactly the returned size.
ByteArray* PackReader::packReadEntry(int32_t entry)
{
    const int32_t size = packSeekEntry(entry);
    if (tolv::exceptionPending())
        return nullptr;
    // An entry whose size is below 0 has no buffer to make.
    if (size < 0) {
        tolv::raiseNew(tolv::exc::IOException);
        return nullptr;
    }
    // An entry that runs past the end of its file is read as far as the file goes, and the rest
    // of its buffer stays 0: what a whole read of it gives when the file ends.
    int32_t present = size;
    // Example: size 9, entry end 110 and file size 105 give present = max(0, 9 - 5) = 4.
    if (packFileSize >= 0 && packEntryEnd > packFileSize) {
        present = std::max(0, size - (packEntryEnd - packFileSize));
        // Nothing is refused: the line is not kept as a refusal.
        tolv::log("pack %s: entry %d ends past the end of file %d (byte %d of %d): its last %d bytes read as 0", currentPackName().c_str(),
                  entry, packSubPack.get(), packEntryEnd.get(), packFileSize.get(), size - present);
    }
    // With the file's size unknown, the claimed size is capped at kMaxEntryBytes before anything
    // is allocated.
    if (packFileSize < 0 && size > kMaxEntryBytes) {
        logPack("entry %d claims %d bytes in a file of unknown size", entry, size);
        tolv::raiseNew(tolv::exc::IOException);
        return nullptr;
    }
    ByteArray* buffer = ByteArray::create(size);
    if (!buffer || (size > 0 && !buffer->data)) {
        logPack("no memory for entry %d (%d bytes)", entry, size);
        tolv::raiseNew(tolv::exc::IOException);
        return nullptr;
    }
    packRead(buffer, 0, present);
    if (tolv::exceptionPending())
        return nullptr;
    return buffer;
}

// SerialisedArrays reads the stream directly, past packRead's entry bound. Restarting the byte
// count and adding streamBytesRead afterwards keep packPos in step with the stream.
Object* PackReader::packReadArrayEntry(int32_t entry)
{
    packSeekEntry(entry);
    if (tolv::exceptionPending())
        return nullptr;
    StreamReaders::restartByteCount();
    java_io_InputStream* in = packStream;
    Object* array = SerialisedArrays::readArray(in);
    packPos += StreamReaders::streamBytesRead;
    return array;
}

// Clears the entry bound first. An equal offset with a stream open does nothing. A backward seek,
// or one with no stream, reopens the file at 0; the reader then skips forward. Example: packPos
// 500 and offset 200 reopen the file and skip 200 bytes.
void PackReader::packSeek(int32_t offset)
{
    packEntryEnd = -1;
    packPastFile = 0;
    if (offset < 0) {
        logPack("seek to offset %d", offset);
        tolv::raiseNew(tolv::exc::IOException);
        return;
    }
    if (packStream.get() && offset == packPos)
        return;
    if (!packStream.get() || offset < packPos) {
        reopenCurrentFile();
        if (tolv::exceptionPending())
            return;
    }
    packSkip(offset - packPos);
}

// Example: n = 600 reads 256, 256, then 88 bytes, discarded into the shared buffer.
void PackReader::packSkip(int32_t n)
{
    if (n <= 0)
        return;
    if (!packSkipBuffer.get()) {
        ByteArray* buffer = ByteArray::create(kSkipChunk);
        if (!buffer || !buffer->data) {
            tolv::raiseNew(tolv::exc::IOException);
            return;
        }
        packSkipBuffer = buffer;
    }
    int32_t left = n;
    while (left > kSkipChunk) {
        packRead(packSkipBuffer, 0, kSkipChunk);
        if (tolv::exceptionPending())
            return;
        left -= kSkipChunk;
    }
    packRead(packSkipBuffer, 0, left);
}

// Refuses at or past packEntryEnd with EOFException. An exception from the stream returns 0 and
// leaves it pending, and the end of the stream returns -1 with EOFException.
int32_t PackReader::packReadByte()
{
    java_io_InputStream* in = packStream;
    if (!in) {
        logPack("read with no file open");
        tolv::raiseNew(tolv::exc::IOException);
        return -1;
    }
    if (packEntryEnd >= 0 && packPos >= packEntryEnd) {
        logPack("read past the end of entry %d (byte %d)", packEntryNumber.get(), packPos.get());
        tolv::raiseNew(tolv::exc::EOFException);
        return -1;
    }
    const int32_t c = in->read();
    if (tolv::exceptionPending())
        return 0;
    if (c < 0) {
        logPack("read past the end of file %d (byte %d)", packSubPack.get(), packPos.get());
        tolv::raiseNew(tolv::exc::EOFException);
        return -1;
    }
    packPos += 1;
    return c;
}

// Unlike packReadByte, a file that ends inside the entry logs once, then returns -1 for each
// remaining byte up to the entry end. packPastFile counts those bytes. With no entry bound it
// falls back to packReadByte.
int32_t PackReader::packReadEntryByte()
{
    java_io_InputStream* in = packStream;
    const int32_t end = packEntryEnd;
    if (!in || end < 0)
        return packReadByte();
    // packPos + packPastFile is the position within the entry, counting the bytes missing from the
    // file.
    if (packPos + packPastFile >= end) {
        logPack("read past the end of entry %d (byte %d)", packEntryNumber.get(), packPos + packPastFile);
        tolv::raiseNew(tolv::exc::EOFException);
        return -1;
    }
    if (packPastFile == 0) {
        const int32_t c = in->read();
        if (tolv::exceptionPending())
            return 0;
        if (c >= 0) {
            packPos += 1;
            return c;
        }
        // Nothing is refused: the line is not kept as a refusal.
        tolv::log("pack %s: entry %d ends past the end of file %d (byte %d of %d): its last %d bytes read as 0xFF", currentPackName().c_str(),
                  packEntryNumber.get(), packSubPack.get(), end, packPos.get(), end - packPos);
    }
    packPastFile += 1;
    return -1;
}

// Loops until the wanted bytes are stored, because a stream read may return fewer. A length past
// the entry is clamped, the remainder read, and EOFException raised afterwards. The result is the
// count actually stored.
int32_t PackReader::packRead(ByteArray* buf, int32_t off, int32_t len)
{
    if (!tolv::nullCheck(buf))
        return 0;
    if (!buf->checkRange(off, len)) {
        tolv::raiseNew(tolv::exc::IndexOutOfBoundsException);
        return 0;
    }
    java_io_InputStream* in = packStream;
    if (!in) {
        logPack("read with no file open");
        tolv::raiseNew(tolv::exc::IOException);
        return 0;
    }
    int32_t wanted = len;
    // Example: entry end 110, packPos 105 and len 8 give wanted 5, then EOFException once those 5
    // are read.
    const bool pastEntry = packEntryEnd >= 0 && len > packEntryEnd - packPos;
    if (pastEntry)
        wanted = std::max(packEntryEnd - packPos, 0);

    int32_t stored = 0;
    while (stored < wanted) {
        const int32_t k = in->read(buf, off + stored, wanted - stored);
        if (tolv::exceptionPending())
            break;
        if (k <= 0) {
            tolv::raiseNew(tolv::exc::EOFException);
            break;
        }
        stored += k;
    }
    packPos += stored;
    if (stored < wanted) {
        logPack("a read of file %d stopped at byte %d, %d bytes short", packSubPack.get(), packPos.get(), wanted - stored);
    } else if (pastEntry) {
        logPack("read of %d bytes past the end of entry %d (byte %d)", len, packEntryNumber.get(), packPos.get());
        tolv::raiseNew(tolv::exc::EOFException);
    }
    return stored;
}

// Example: bytes 0x34, 0x12 give 0x1234.
int32_t PackReader::packReadU16LE()
{
    const int32_t b0 = packReadByte();
    if (tolv::exceptionPending())
        return 0;
    const int32_t b1 = packReadByte();
    if (tolv::exceptionPending())
        return 0;
    return (b0 & 0xFF) | (b1 & 0xFF) << 8;
}

// Assembled unsigned, then cast, so a top byte of 0x80 or more gives a negative value.
// packSeekEntry refuses such offsets.
int32_t PackReader::packReadS32LE()
{
    uint32_t value = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const int32_t b = packReadByte();
        if (tolv::exceptionPending())
            return 0;
        value |= static_cast<uint32_t>(b & 0xFF) << shift;
    }
    return static_cast<int32_t>(value);
}
