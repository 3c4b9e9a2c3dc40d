/*
 * Reads the resource archive's index once into the class's static tables and serves streams over
 * single entries. openArchiveEntry loads the index on the first lookup, matches the requested name
 * against entryNames, opens a fresh stream on the archive file, skips to the entry's offset and
 * wraps it with the entry's size. Each instance then counts pos against size, clipping reads and
 * skips so nothing past the entry is returned, and treats an early end of the underlying file as
 * truncation.
 */
#include "classlib/io/ResourceInputStream.h"

#include "classlib/io/DataInputStream.h"
#include "classlib/io/File.h"
#include "classlib/io/FileInputStream.h"
#include "classlib/io/ProductPaths.h"
#include "classlib/io/ShownText.h"
#include "classlib/io/StreamRange.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <string>
#include <vector>

TOLV_REGISTER_CLASS(javax_microedition_io_ResourceInputStream, 80);

tolv::Static<javax_microedition_io_File*> javax_microedition_io_ResourceInputStream::archiveFile;
tolv::Static<ObjectArray*> javax_microedition_io_ResourceInputStream::entryNames;
tolv::Static<IntArray*> javax_microedition_io_ResourceInputStream::entryOffsets;
tolv::Static<IntArray*> javax_microedition_io_ResourceInputStream::entrySizes;

namespace {

using Self = javax_microedition_io_ResourceInputStream;

// Unit counts must match first, then each unit after asciiLower, so "IMG.png" matches "img.PNG"
// while non-ASCII letters must match exactly; a null stored name never matches.
bool sameName(const String* stored, std::u16string_view request)
{
    if (!stored || stored->length() != static_cast<int32_t>(request.size()))
        return false;
    const char16_t* units = stored->units();
    for (size_t i = 0; i < request.size(); ++i) {
        if (tolv::asciiLower(units[i]) != tolv::asciiLower(request[i]))
            return false;
    }
    return true;
}

// The index records, read one by one. A record that cannot be read ends the index; the records
// behind it keep null names and zero offsets and sizes. Returns the number of records read.
int32_t readRecords(java_io_DataInputStream* data, FileInputStream* file, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        // Taken before the record is read, so the log names the byte where the bad record starts.
        int64_t recordAt = file->position();
        String* name = java_io_DataInputStream::readUTF(data);
        int32_t offset = 0;
        int32_t size = 0;
        // Each later read is skipped once an exception is pending, so the first failure decides
        // the message below.
        if (!tolv::exceptionPending())
            offset = data->readInt();
        if (!tolv::exceptionPending())
            size = data->readInt();
        // Any Exception is caught here, so none leaves the index load; e.g. a failure in record 3
        // of 10 keeps records 0–2 and returns 3.
        if (java_lang_Throwable* failure = tolv::catchPending({ tolv::exc::Exception })) {
            const char* what = failure->classId == tolv::exc::UTFDataFormatException ? "a malformed name"
                : failure->classId == tolv::exc::EOFException                         ? "the end of the file"
                                                                                       : "a read error";
            tolv::log("data.bar: index record %d of %d at byte %lld: %s; %d entries usable", i, count,
                static_cast<long long>(recordAt), what, i);
            return i;
        }
        Self::entryNames->set(i, name);
        Self::entryOffsets->set(i, offset);
        Self::entrySizes->set(i, size);
    }
    return count;
}

}

String* Self::archivePath()
{
    return tolv::newString(std::u16string_view(ProductPaths::toText(ProductPaths::archivePath())));
}

void Self::loadArchiveIndex()
{
    String* path = archivePath();
    if (!path)
        return;
    archiveFile = javax_microedition_io_File::create(path);
    if (!archiveFile.get())
        return;
    // Cast to FileInputStream so the index reader and the log can ask for position() and
    // fileSize().
    auto* file = static_cast<FileInputStream*>(archiveFile->openInputStream());
    if (!file) {
        tolv::log("data.bar: cannot open %s", tolv::shownText(ProductPaths::archivePath()).c_str());
        return;
    }
    java_io_DataInputStream* data = java_io_DataInputStream::create(file);
    if (!data) {
        file->close();
        return;
    }
    // A failed read leaves the file open: nothing reads it again, and the collector releases it
    // with its stream.
    int16_t count = data->readShort();
    if (tolv::catchPending({ tolv::exc::Exception })) {
        tolv::log("data.bar: the index count is missing (%lld bytes)", static_cast<long long>(file->fileSize()));
        return;
    }
    // A count of 0 or below is an archive without entries. A signed 16-bit count keeps the
    // tables within 32,767 records.
    int32_t records = std::max<int32_t>(count, 0);
    ObjectArray* names = ObjectArray::create(String::kClassId, records);
    IntArray* offsets = IntArray::create(records);
    IntArray* sizes = IntArray::create(records);
    // A non-empty table whose data storage is null counts as out of memory too; an empty table may
    // lack storage.
    if (!names || !offsets || !sizes || (records > 0 && (!names->data || !offsets->data || !sizes->data))) {
        tolv::log("data.bar: no memory for an index of %d entries", records);
        file->close();
        return;
    }
    // Published before the records are read, so a damaged index still leaves the records read so
    // far usable.
    entryNames = names;
    entryOffsets = offsets;
    entrySizes = sizes;
    // The file is closed only when every record was read; otherwise it stays open, as noted above.
    if (readRecords(data, file, records) == records)
        file->close();
}

Self* Self::openArchiveEntry(String* name)
{
    if (!tolv::nullCheck(name))
        return nullptr;
    if (!archiveFile.get())
        loadArchiveIndex();
    ObjectArray* names = entryNames;
    // Null when the load stopped before the tables were published.
    if (!names)
        return nullptr;
    std::u16string request = name->toU16String();
    std::u16string_view wanted(request);
    // Only one leading '/' is dropped: "//a" looks for "/a".
    if (!wanted.empty() && wanted.front() == u'/')
        wanted.remove_prefix(1);
    int32_t found = -1;
    // A linear search that stops at the first match, so a duplicate name later in the index is
    // never reached.
    for (int32_t i = 0; i < names->count() && found < 0; ++i) {
        if (sameName(static_cast<String*>(names->elements()[i]), wanted))
            found = i;
    }
    if (found < 0)
        return nullptr;
    int32_t offset = entryOffsets->get(found);
    int32_t size = entrySizes->get(found);
    // Each entry gets its own stream on the archive, so its position is independent of other open
    // entries.
    java_io_InputStream* file = archiveFile->openInputStream();
    if (!file) {
        tolv::log("data.bar: cannot open %s for entry %d", tolv::shownText(ProductPaths::archivePath()).c_str(), found);
        return nullptr;
    }
    file->skip(offset);
    Self* stream = create(file, size);
    if (!stream)
        file->close();
    return stream;
}

Self* Self::create(java_io_InputStream* in, int32_t size)
{
    auto* stream = tolv::allocObject<Self>();
    if (!stream)
        return nullptr;
    stream->in = in;
    stream->size = size;
    return stream;
}

void Self::endTruncated()
{
    tolv::log("data.bar: the archive ends inside an entry at byte %d of %d", pos, size);
    // With pos at size every later read reports the end and available() returns 0.
    pos = size;
}

int32_t Self::read()
{
    // A negative size counts as already used up, since pos 0 is not below it.
    if (pos >= size)
        return -1;
    if (!tolv::nullCheck(in))
        return -1;
    int32_t c = in->read();
    // An exception from in stays pending for the caller, and pos is left unchanged.
    if (tolv::exceptionPending())
        return -1;
    if (c < 0) {
        endTruncated();
        return -1;
    }
    ++pos;
    return c;
}

int32_t Self::read(ByteArray* b, int32_t off, int32_t len)
{
    if (!b) {
        tolv::nullPointer();
        return -1;
    }
    if (!tolv::checkStreamRange(b, off, len))
        return -1;
    // Checked after the range, so even len 0 raises EOFException once the entry is used up.
    if (pos >= size) {
        tolv::raiseNew(tolv::exc::EOFException);
        return -1;
    }
    if (!tolv::nullCheck(in))
        return -1;
    // Clipped to what remains: len 100 with size 40 and pos 30 asks in for at most 10 bytes.
    int32_t wanted = std::min(len, size - pos);
    int32_t n = in->read(b, off, wanted);
    if (tolv::exceptionPending())
        return -1;
    // 0 or -1 when bytes were wanted means the archive ended early; len 0 returns 0 without
    // counting as truncation.
    if (n <= 0 && wanted > 0) {
        endTruncated();
        tolv::raiseNew(tolv::exc::EOFException);
        return -1;
    }
    // A negative n is not added, so pos only moves forward.
    pos += std::max(n, 0);
    return n;
}

int64_t Self::skip(int64_t n)
{
    // Computed in 64 bits so a large n compares without overflow; size 40, pos 30 and n 100 cut n
    // to 10.
    int64_t left = static_cast<int64_t>(size) - pos;
    if (n > left)
        n = left;
    if (n <= 0 || !tolv::nullCheck(in))
        return 0;
    int64_t skipped = in->skip(n);
    if (tolv::exceptionPending())
        return 0;
    // in's reply is held to 0..n, so pos never moves back or past the entry.
    skipped = std::clamp<int64_t>(skipped, 0, n);
    pos += static_cast<int32_t>(skipped);
    return skipped;
}

int32_t Self::available()
{
    // The entry's remaining bytes, never below 0 (a negative size gives 0); in itself is not
    // asked.
    return std::max(size - pos, 0);
}

void Self::close()
{
    if (tolv::nullCheck(in))
        in->close();
}

void Self::mark(int32_t readlimit)
{
    if (!tolv::nullCheck(in))
        return;
    in->mark(readlimit);
    // Saved beside in's mark so reset restores both together.
    markedPos = pos;
}

void Self::reset()
{
    if (!tolv::nullCheck(in))
        return;
    in->reset();
    pos = markedPos;
}

bool Self::markSupported()
{
    if (!tolv::nullCheck(in))
        return false;
    return in->markSupported();
}
