#pragma once
// Reads and checks a resource archive (format in BarWriter.h). The reader never reads outside the
// bytes it is given. It keeps every index record it could read completely, like the runtime's
// loader, and reports what is wrong in words: a truncated index, a name that is not modified
// UTF-8, an entry whose offset or size points outside the file. Names that a lookup can never
// reach (a leading '/', a case-insensitive repeat of an earlier name) are warnings.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct ArchiveRecord {
    size_t number = 0;   // index position, from 0
    size_t recordAt = 0; // byte offset of the record in the index
    std::u16string name;
    int32_t offset = 0;
    int32_t size = 0;
    bool inBounds = false; // 0 <= offset, 0 <= size, offset + size <= archive size
};

struct ArchiveIndex {
    // An archive's offsets and sizes are s32: it is always smaller than this.
    static constexpr int64_t kMaxArchiveSize = int64_t { 1 } << 31;

    int16_t count = 0;     // as stored; <= 0 means no entries
    size_t indexEnd = 0;   // first byte after the last complete record
    size_t archiveSize = 0;
    std::vector<ArchiveRecord> records; // the records read completely, in index order
    std::vector<std::string> errors;    // damage: the archive is not what a writer makes
    std::vector<std::string> warnings;  // legal but suspicious (unreachable names, overlaps)
    // Set when the bytes given end before the index does, in an archive that is longer: read
    // more of the file and parse again.
    bool needsMore = false;

    bool ok() const { return errors.empty(); }
    // The records the program keeps: data inside the file and after the index. An archive
    // without any is one the program refuses to start on.
    size_t usableCount() const;
    // The end of the index or of the last entry inside the file, whichever is further: the
    // bytes a reader of every entry needs.
    size_t neededBytes() const;

    // The runtime's lookup: one leading '/' dropped, equal lengths, ASCII letters without regard to
    // case, first match in index order. Null when nothing matches.
    const ArchiveRecord* find(std::u16string_view request) const;
    const ArchiveRecord* find(std::string_view requestUtf8) const;
};

ArchiveIndex readArchiveIndex(std::span<const uint8_t> archive);
// The index of an archive of archiveSize bytes, of which `head` holds the first ones (at most
// archiveSize). Entries are checked against archiveSize; an index that runs past the head sets
// needsMore.
ArchiveIndex readArchiveIndex(std::span<const uint8_t> head, size_t archiveSize);

// An archive file, read as far as its index and entries need: never further, so a large file
// with a small index costs little.
struct ArchiveFile {
    std::string error;       // why the file could not be read; empty when it was
    bool unreadable = false; // the error is the file's (missing, not a regular file, unreadable), not the format's
    size_t fileSize = 0;
    std::vector<uint8_t> bytes; // the first neededBytes() bytes of the file
    ArchiveIndex index;
};

// Refuses, without blocking and without opening it, anything but a regular file (a folder, a
// FIFO, a device), and refuses a file of 2 GiB or more, which no index can describe.
ArchiveFile readArchiveFile(const std::string& path);

// The bytes of an entry, or nullopt when its range lies outside the archive.
std::optional<std::span<const uint8_t>> entryData(std::span<const uint8_t> archive, const ArchiveRecord& record);

// Convenience for tests: the bytes of the entry a lookup of name finds. Throws FormatError when
// the index is damaged, the entry is missing or lies outside the archive.
std::vector<uint8_t> readArchiveEntry(std::span<const uint8_t> archive, std::string_view name);

}
