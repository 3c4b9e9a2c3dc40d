#pragma once
// Writes a resource pack: a numbered list of entries, split over one base file and any number of
// sub-pack files. All numbers little-endian.
//
//   base file:     u16 E (entries of all files) | s16 S (files) | S x s16 F[i] (first entry of file
//                  i) | (n0 + 1) x u32 offsets | entries of file 0
//   sub-pack file: (ni + 1) x u32 offsets | entries of file i
//
// ni = F[i+1] - F[i] (E - F[i] for the last file). Offsets count from the start of the file that
// holds them (the base file's header included); offset[ni] is the end of the last entry. Every
// non-empty entry is one format byte followed by its payload; an empty entry has no bytes at all
// (equal offsets). Sub-pack file i is the archive resource named pack + separator + i in decimal
// (the separator is the sub-pack separator constant).
//
//   tools::PackWriter pack;
//   pack.add(0, tools::encodeArray(cosine));   // entry 0: format byte 0 + payload
//   pack.addEmpty();                           // entry 1: no bytes
//   pack.splitAt(2);                           // entries from 2 on go to sub-pack file 1
//   pack.add(7, bytes);
//   tools::PackFiles files = pack.finish();    // files.base, files.subPacks[0] (file 1), ...

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The header holds E as u16 and every F[i] as s16; offsets are u32 but the game keeps them in
// signed 32-bit fields, so a file stays below 2 GiB.
inline constexpr int32_t kMaxPackEntries = 65535;
inline constexpr int32_t kMaxPackFirstEntry = 32767;
inline constexpr int64_t kMaxPackFileBytes = 0x7FFFFFFF;

struct PackFiles {
    std::vector<uint8_t> base;
    std::vector<std::vector<uint8_t>> subPacks; // subPacks[i - 1] is sub-pack file i

    size_t fileCount() const { return 1 + subPacks.size(); }
    const std::vector<uint8_t>& file(size_t i) const { return i == 0 ? base : subPacks[i - 1]; }
};

// The resource name of sub-pack file i (i >= 1): pack + separator + i in decimal.
std::u16string subPackName(std::u16string_view pack, std::u16string_view separator, int32_t i);

class PackWriter {
public:
    // An entry of one format byte and the payload behind it. Throws FormatError when the pack
    // is full.
    void add(uint8_t format, std::vector<uint8_t> payload);
    // An entry without a single byte: the reader answers size 0 and no format byte.
    void addEmpty();

    // Starts a new file at entry firstEntry: every entry numbered from there on (up to the next
    // split) goes to the next sub-pack file. Splits must ascend strictly, start above 0, and
    // stay at most 32,767 (the header holds them as signed 16-bit numbers). A split at or past
    // the entry count when finish() runs is an error: a file without entries. Throws FormatError.
    void splitAt(int32_t firstEntry);

    size_t entryCount() const { return m_entries.size(); }
    const std::vector<int32_t>& splits() const { return m_splits; }

    // The files' bytes. Throws FormatError when a split has no entries or a file reaches 2 GiB.
    // May be called more than once; the result depends only on what was added.
    PackFiles finish() const;

private:
    struct Entry {
        bool empty = false;
        uint8_t format = 0;
        std::vector<uint8_t> payload;
    };
    void checkRoom() const;

    std::vector<Entry> m_entries;
    std::vector<int32_t> m_splits;
};

}
