#pragma once
// Writes the resource archive "data.bar":
//
//   s16 count | count x (u16 L, L bytes of modified UTF-8 name, s32 offset, s32 size) | entries
//
// all big-endian, offsets absolute from the start of the file, no header, padding or checksum.
// The writer places the entries right after the index, back to back, in the order they were
// added, uncompressed; the output depends on nothing but the names and bytes given.
//
// Name rules (a lookup drops one leading '/', compares equal lengths, ASCII letters without regard
// to case, and takes the first match): one leading '/' of a given name is dropped; the stored name
// must then be non-empty, must not start with '/', must not hold U+0000, must fit writeUTF's 65,535
// bytes, and must not equal an earlier name when ASCII case is ignored (it could never be found).
//
//   tools::ArchiveWriter w;
//   w.add("constants.bin", tools::writeConstants(pool));
//   w.add("app.jad", jadBytes);
//   std::vector<uint8_t> bar = w.finish();

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tools {

// Index limits: the count is a signed 16-bit number; offsets and sizes are signed 32-bit, and the
// platform's file streams keep 32-bit sizes, so the whole file stays below 2 GiB.
inline constexpr int32_t kMaxArchiveEntries = 32767;
inline constexpr int64_t kMaxArchiveBytes = 0x7FFFFFFF;

// The name as stored: the requested name without its first character when that is '/'.
std::u16string storedEntryName(std::u16string_view requested);

// Empty when a stored name is acceptable, else why not.
std::string checkEntryName(std::u16string_view stored);

// 'A'..'Z' mapped to 'a'..'z', every other unit kept: the lookup's notion of equal names.
std::u16string foldAsciiCase(std::u16string_view text);

struct ArchiveEntryInfo {
    std::u16string name;
    int32_t offset = 0;
    int32_t size = 0;
};

// Size of the index for the given stored names: 2 + sum(2 + L + 8).
int64_t archiveIndexSize(const std::vector<std::u16string>& names);

class ArchiveWriter {
public:
    // name is UTF-8. Throws FormatError when a name rule is broken or the archive is full.
    void add(std::string_view name, std::vector<uint8_t> bytes);
    void add(std::u16string_view name, std::vector<uint8_t> bytes);
    // An entry holding the bytes of text as they are (for example an ASCII app.jad).
    void addText(std::string_view name, std::string_view text);

    // For fixtures that need a broken archive (names differing only in case, a name with a
    // leading '/', an empty name): stores name exactly as given. Only the encoding limit of
    // 65,535 bytes and the entry count are enforced, since the index cannot express more.
    void addUnchecked(std::u16string_view name, std::vector<uint8_t> bytes);

    size_t entryCount() const { return m_entries.size(); }
    // Whether a lookup of name (UTF-8) would find an entry.
    bool contains(std::string_view name) const;

    // Names, offsets and sizes exactly as finish() writes them. Throws FormatError when the
    // archive would reach 2 GiB.
    std::vector<ArchiveEntryInfo> layout() const;

    // The archive bytes. May be called more than once; the result is the same every time.
    std::vector<uint8_t> finish() const;

private:
    struct Entry {
        std::u16string name;
        std::vector<uint8_t> bytes;
    };
    void checkRoom() const;

    std::vector<Entry> m_entries;
    std::unordered_map<std::u16string, size_t> m_indexByFoldedName; // first entry of each folded name
};

}
