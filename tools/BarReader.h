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
    int16_t count = 0;     // as stored; <= 0 means no entries
    size_t indexEnd = 0;   // first byte after the last complete record
    size_t archiveSize = 0;
    std::vector<ArchiveRecord> records; // the records read completely, in index order
    std::vector<std::string> errors;    // damage: the archive is not what a writer makes
    std::vector<std::string> warnings;  // legal but suspicious (unreachable names, overlaps)

    bool ok() const { return errors.empty(); }

    // The runtime's lookup: one leading '/' dropped, equal lengths, ASCII letters without regard to
    // case, first match in index order. Null when nothing matches.
    const ArchiveRecord* find(std::u16string_view request) const;
    const ArchiveRecord* find(std::string_view requestUtf8) const;
};

ArchiveIndex readArchiveIndex(std::span<const uint8_t> archive);

// The bytes of an entry, or nullopt when its range lies outside the archive.
std::optional<std::span<const uint8_t>> entryData(std::span<const uint8_t> archive, const ArchiveRecord& record);

// Convenience for tests: the bytes of the entry a lookup of name finds. Throws FormatError when
// the index is damaged, the entry is missing or lies outside the archive.
std::vector<uint8_t> readArchiveEntry(std::span<const uint8_t> archive, std::string_view name);

}
