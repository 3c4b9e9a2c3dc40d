#pragma once
// Reads a resource pack (format in PackWriter.h) from its files, strictly: the header, every
// offset table and every entry range is checked, and damage throws FormatError naming the file
// and what is wrong. Nothing is read outside the bytes given.

#include <cstdint>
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
    std::span<const uint8_t> payload; // behind the format byte
};

struct PackContents {
    int32_t entryCount = 0;
    int32_t fileCount = 0;
    std::vector<int32_t> firstEntries; // F[0..S-1]
    std::vector<PackEntryView> entries;
};

// The header of a base file alone: how many files the pack has, so a caller can find them.
// Throws FormatError.
int32_t packFileCount(std::span<const uint8_t> base);

// files[0] is the base file, files[i] sub-pack file i; exactly S files must be given.
PackContents readPack(const std::vector<std::span<const uint8_t>>& files);

}
