/*
 * Reads the index of an archive of named entries and hands out the entries' bytes. The index is a
 * big-endian 16-bit signed count, then one record per entry: a 16-bit name length, a modified
 * UTF-8 name, and a 32-bit signed offset and size. readArchiveIndex parses a head that may be
 * shorter than the archive; when the head runs out it sets needsMore rather than reporting damage.
 * readArchiveFile uses this to read a file in growing steps, then reads only up to neededBytes.
 * Name lookups ignore ASCII case, and the first record that matches wins.
 */
#include "tools/formats/BarReader.h"

#include "tools/formats/BarWriter.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {

namespace {

std::string describe(const ArchiveRecord& record)
{
    return "record " + std::to_string(record.number) + " \"" + utf16ToUtf8(record.name) + "\"";
}

// lostRecords(3, 5) gives "records 3..4 are lost", and lostRecords(4, 5) gives "record 4 is lost".
std::string lostRecords(size_t first, size_t total)
{
    if (first + 1 == total)
        return "record " + std::to_string(first) + " is lost";
    return "records " + std::to_string(first) + ".." + std::to_string(total - 1) + " are lost";
}

// d[at] is promoted to int before the shift, so the result is always 0..65535.
uint32_t be16(std::span<const uint8_t> d, size_t at) { return static_cast<uint32_t>(d[at] << 8 | d[at + 1]); }

// The value is built unsigned and cast at the end, so the bytes FF FF FF FF give -1.
int32_t be32(std::span<const uint8_t> d, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | d[at + i];
    return static_cast<int32_t>(v);
}

}

// Leaves out records whose data start inside the index, even though readArchiveIndex only warns
// about them.
size_t ArchiveIndex::usableCount() const
{
    return static_cast<size_t>(std::count_if(records.begin(), records.end(), [&](const ArchiveRecord& record) {
        return record.inBounds && static_cast<size_t>(record.offset) >= indexEnd;
    }));
}

// Gives the bytes readArchiveFile must hold: the index plus every entry that lies in bounds. A
// record out of bounds adds nothing, so it never asks for a read past the file.
size_t ArchiveIndex::neededBytes() const
{
    size_t needed = indexEnd;
    for (const auto& record : records) {
        if (record.inBounds)
            needed = std::max(needed, static_cast<size_t>(record.offset) + static_cast<size_t>(record.size));
    }
    return needed;
}

const ArchiveRecord* ArchiveIndex::find(std::u16string_view request) const
{
    std::u16string wanted = foldAsciiCase(storedEntryName(request));
    // Records are searched in index order, so the first match that ignores case wins, as the
    // warning about duplicate names states.
    for (const auto& record : records) {
        if (record.name.size() == wanted.size() && foldAsciiCase(record.name) == wanted)
            return &record;
    }
    return nullptr;
}

const ArchiveRecord* ArchiveIndex::find(std::string_view requestUtf8) const
{
    return find(std::u16string_view(utf8ToUtf16(requestUtf8)));
}

ArchiveIndex readArchiveIndex(std::span<const uint8_t> archive)
{
    return readArchiveIndex(archive, archive.size());
}

ArchiveIndex readArchiveIndex(std::span<const uint8_t> head, size_t archiveSize)
{
    ArchiveIndex index;
    index.archiveSize = archiveSize;
    // The head ends before the archive does: what runs past it is not damage, just unread.
    auto headEndsEarly = [&] {
        if (head.size() >= archiveSize)
            return false;
        index.needsMore = true;
        return true;
    };
    // With fewer than 2 bytes, the error is reported only when the whole archive has been seen.
    if (head.size() < 2) {
        if (headEndsEarly())
            return index;
        index.errors.push_back("the archive is " + std::to_string(archiveSize)
                               + " bytes long; even the 2-byte entry count is missing");
        return index;
    }
    // The count is signed, so the bytes FF FE give -2, which is reported as a warning and leaves
    // no records.
    index.count = static_cast<int16_t>(be16(head, 0));
    size_t pos = 2;
    index.indexEnd = pos;
    if (index.count <= 0) {
        if (index.count < 0)
            index.warnings.push_back("the entry count is " + std::to_string(index.count)
                                     + "; a count of 0 or less means an archive without entries");
        return index;
    }

    const size_t total = static_cast<size_t>(index.count);
    for (size_t i = 0; i < total; ++i) {
        ArchiveRecord record;
        record.number = i;
        record.recordAt = pos;
        auto truncated = [&](const std::string& what) {
            index.errors.push_back("index truncated: record " + std::to_string(i) + " of " + std::to_string(total)
                                   + " starting at byte " + std::to_string(record.recordAt) + " " + what
                                   + " (the archive has " + std::to_string(archiveSize) + " bytes); "
                                   + lostRecords(i, total));
        };
        // pos never passes head.size(), because it advances only past bytes already checked, so
        // these subtractions cannot wrap.
        if (head.size() - pos < 2) {
            if (headEndsEarly())
                return index;
            truncated("has no room for its name length");
            break;
        }
        size_t length = be16(head, pos);
        // The earlier check guarantees head.size() - pos is at least 2, so this tests the name
        // length without adding it to pos.
        if (head.size() - pos - 2 < length) {
            if (headEndsEarly())
                return index;
            truncated("declares a name of " + std::to_string(length) + " bytes that runs past the end");
            break;
        }
        auto decoded = decodeModifiedUtf8(head.subspan(pos + 2, length));
        // An invalid name stops the walk, and every record from this one on is counted as lost.
        if (!decoded.ok()) {
            index.errors.push_back("record " + std::to_string(i) + " at byte " + std::to_string(pos)
                                   + ": the name is not valid modified UTF-8 (" + decoded.error + "); "
                                   + lostRecords(i, total));
            break;
        }
        record.name = std::move(decoded.text);
        if (head.size() - pos - 2 - length < 8) {
            if (headEndsEarly())
                return index;
            truncated("(\"" + utf16ToUtf8(record.name) + "\") has no room for its offset and size");
            break;
        }
        record.offset = be32(head, pos + 2 + length);
        record.size = be32(head, pos + 6 + length);
        // Skips the length field, the name, and the offset and size: a 5-byte name takes 2 + 5 + 8
        // = 15 bytes. indexEnd ends up after the last complete record.
        pos += 2 + length + 8;
        index.indexEnd = pos;
        index.records.push_back(std::move(record));
    }

    // This second pass runs after the walk, so indexEnd is final when it judges overlaps.
    std::map<std::u16string, size_t> firstByName;
    for (auto& record : index.records) {
        // The sum is taken in 64 bits, so offset 2147483647 plus size 1 cannot overflow.
        int64_t end = static_cast<int64_t>(record.offset) + record.size;
        record.inBounds = record.offset >= 0 && record.size >= 0 && end <= static_cast<int64_t>(archiveSize);
        // Only the first problem found in each record is reported; a data block of zero size
        // cannot overlap the index.
        if (record.offset < 0)
            index.errors.push_back(describe(record) + ": negative offset " + std::to_string(record.offset));
        else if (record.size < 0)
            index.errors.push_back(describe(record) + ": negative size " + std::to_string(record.size));
        else if (!record.inBounds)
            index.errors.push_back(describe(record) + ": offset " + std::to_string(record.offset) + " + size "
                                   + std::to_string(record.size) + " = " + std::to_string(end)
                                   + " runs past the end of the archive (" + std::to_string(archiveSize)
                                   + " bytes)");
        else if (record.size > 0 && static_cast<size_t>(record.offset) < index.indexEnd)
            index.warnings.push_back(describe(record) + ": its data at " + std::to_string(record.offset)
                                     + " overlaps the index, which ends at byte " + std::to_string(index.indexEnd));

        std::string problem = checkEntryName(record.name);
        if (!problem.empty())
            index.warnings.push_back(describe(record) + ": " + problem);
        // firstByName keeps the number of the first record under each folded name.
        auto [it, inserted] = firstByName.emplace(foldAsciiCase(record.name), record.number);
        if (!inserted)
            index.warnings.push_back(describe(record) + " is unreachable: record " + std::to_string(it->second)
                                     + " has the same name when ASCII case is ignored, and the first match wins");
    }
    return index;
}

std::optional<std::span<const uint8_t>> entryData(std::span<const uint8_t> archive, const ArchiveRecord& record)
{
    // Bounds are checked against the archive passed in, not against inBounds.
    int64_t end = static_cast<int64_t>(record.offset) + record.size;
    if (record.offset < 0 || record.size < 0 || end > static_cast<int64_t>(archive.size()))
        return std::nullopt;
    return archive.subspan(static_cast<size_t>(record.offset), static_cast<size_t>(record.size));
}

std::vector<uint8_t> readArchiveEntry(std::span<const uint8_t> archive, std::string_view name)
{
    ArchiveIndex index = readArchiveIndex(archive);
    // The read throws on the first index error, even when the error is about some other record.
    if (!index.ok())
        throw FormatError("damaged archive: " + index.errors.front());
    const ArchiveRecord* record = index.find(name);
    if (!record)
        throw FormatError("archive has no entry \"" + std::string(name) + "\"");
    auto data = entryData(archive, *record);
    if (!data)
        throw FormatError("archive entry \"" + std::string(name) + "\" lies outside the archive");
    return std::vector<uint8_t>(data->begin(), data->end());
}

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Extends bytes with the file's bytes up to `size`. False, with error set, when that fails.
bool readUpTo(int fd, std::vector<uint8_t>& bytes, size_t size, std::string& error)
{
    // Bytes already held are not read again. Reads resume at bytes.size(), so repeated calls
    // extend the same buffer.
    size_t done = bytes.size();
    if (size <= done)
        return true;
    bytes.resize(size);
    while (done < size) {
        // pread takes an explicit offset, so the file position never matters.
        ssize_t n = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // n == 0 means the file ended before the size fstat reported.
            error = n < 0 ? std::string(std::strerror(errno)) : "the file ended at byte " + std::to_string(done);
            // The buffer shrinks back to the bytes actually read, so it never holds bytes that
            // were never filled.
            bytes.resize(done);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}

ArchiveFile readArchiveFile(const std::string& path)
{
    ArchiveFile file;
    // unreadable is false only for a file that is too large; every other failure sets it.
    auto fail = [&](const std::string& why, bool unreadable) {
        file.error = path + ": " + why;
        file.unreadable = unreadable;
        return file;
    };
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return fail(std::string("cannot open (") + std::strerror(errno) + ")", true);
    // Checked before the open, so a FIFO or a device is never opened, let alone waited on.
    if (!S_ISREG(info.st_mode))
        return fail(std::string("is ") + kindOf(info.st_mode) + ", not an archive file", true);
    // O_NONBLOCK stops open from waiting if the path has been swapped for a FIFO since the stat;
    // the fstat below then rejects it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(std::string("cannot open (") + std::strerror(errno) + ")", true);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    // The type is checked again on the open descriptor, since the path may name a different file
    // than it did at the stat.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return fail("is not a regular file", true);
    if (info.st_size >= ArchiveIndex::kMaxArchiveSize)
        return fail("is " + std::to_string(info.st_size) + " bytes; an archive is below 2 GiB (2147483648 bytes), as its "
                    "offsets and sizes are 32-bit signed numbers",
                    false);
    file.fileSize = static_cast<size_t>(info.st_size);

    // The index first, read in growing steps until it ends inside what was read.
    std::string error;
    // A 1 MiB file is read as 64 KiB, then 256 KiB, then all of it. A file under 64 KiB is read
    // whole in one step.
    size_t want = std::min<size_t>(file.fileSize, 64 * 1024);
    while (true) {
        if (!readUpTo(fd, file.bytes, want, error))
            return fail("cannot read (" + error + ")", true);
        file.index = readArchiveIndex(file.bytes, file.fileSize);
        // needsMore is set only while the head ends before the file. Once want reaches fileSize
        // the head holds the whole file, so the loop ends.
        if (!file.index.needsMore)
            break;
        want = std::min(file.fileSize, want * 4);
    }
    // Then the entries that lie inside the file, and nothing after the last of them.
    if (!readUpTo(fd, file.bytes, file.index.neededBytes(), error))
        return fail("cannot read (" + error + ")", true);
    return file;
}

}
