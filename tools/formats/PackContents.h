#pragma once
// Reads a resource pack (format in PackWriter.h) from its files as the game's pack reader
// (game/base/PackReader.h) reads it, and never outside the bytes given.
//
// The pack is refused whole, with FormatError naming the file and what is wrong, only where the
// game refuses to open it: a header cut short, a file count below 1, a base file whose entries
// end before they start by more than one (no offset table has fewer than 0 offsets), or a base
// file cut inside its offset table. Everything else is an entry's own matter: each entry is read
// from the file the game's seek takes it from (the last file whose first entry is at or below
// it), and one the game refuses when it is sought carries the reason; the others carry what a
// whole read of them gives. So first entries may repeat, descend or be negative, the last file
// may start past the entry count, a file no entry is taken from is not read (it need not be
// given), and an entry may start inside the header or run past the end of its file.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tools {

struct PackEntryView {
    int32_t number = 0;      // global entry number
    int32_t file = 0;        // 0 = base file, i = sub-pack file i
    uint32_t offset = 0;     // in its file
    uint32_t size = 0;       // format byte included; 0 for an empty entry
    std::optional<uint8_t> format;
    // Behind the format byte, as a whole read gives it: the file's bytes, then 0 where the entry
    // runs past the end of its file.
    std::span<const uint8_t> payload;
    // The bytes of the entry behind the end of its file, 0 in the payload.
    uint32_t pastFile = 0;
    // Why the game refuses the entry when it is sought; empty when it reads. A refused entry has
    // no format byte and no payload.
    std::string refusal;
};

struct PackContents {
    int32_t entryCount = 0;
    int32_t fileCount = 0;
    std::vector<int32_t> firstEntries; // F[0..S-1]
    // Entry i at index i, for every i below the entry count.
    std::vector<PackEntryView> entries;
    // The payloads of entries that run past the end of their file, which the views point into.
    std::shared_ptr<std::deque<std::vector<uint8_t>>> paddedPayloads;
};

// An entry that runs past the end of its file and is larger than this is refused: the game
// cannot make an array of it in its heap (the default movable heap, 8 MiB).
inline constexpr uint32_t kMaxPaddedEntryBytes = 8u << 20;

// The header of a base file alone: how many files the pack has, so a caller can find them.
// Throws FormatError.
int32_t packFileCount(std::span<const uint8_t> base);

// files[0] is the base file, files[i] sub-pack file i; files the pack has past the ones given
// are missing, and so are the entries taken from them.
PackContents readPack(const std::vector<std::span<const uint8_t>>& files);

}
