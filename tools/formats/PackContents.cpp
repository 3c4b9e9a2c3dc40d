/*
 * Parses a multi-file pack into one PackEntryView per entry, throwing only for damage that refuses
 * the whole pack. readHeader takes the base file's entry count, file count and first-entry
 * numbers; the base file's offset table follows it and is read at once, while a sub-pack file's
 * table, at the start of that file, is read by the caching fileOf lambda when its first entry is
 * sought. Each entry is mapped to a file, checked in a fixed order, and given either a payload
 * view or a refusal; padded payloads live in the shared deque the views point into.
 */
#include "tools/formats/PackContents.h"

#include "tools/formats/ByteReader.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/PackWriter.h"

#include <algorithm>

namespace tools {

namespace {

struct Header {
    int32_t entryCount = 0;
    std::vector<int32_t> first;
};

Header readHeader(ByteReader& in)
{
    Header header;
    // The entry count is unsigned (0..65535), but the file count and first entries are signed
    // 16-bit, so 0x8000 and above read as negative.
    header.entryCount = in.u16le();
    int32_t fileCount = static_cast<int16_t>(in.u16le());
    if (fileCount < 1)
        throw FormatError("pack: " + std::to_string(fileCount) + " files; a pack has at least one");
    for (int32_t i = 0; i < fileCount; ++i)
        header.first.push_back(static_cast<int16_t>(in.u16le()));
    return header;
}

// The entries file `file` holds by the header: the next file's first entry, or the entry count
// for the last file, less its own first entry.
int32_t entriesOf(const Header& header, int32_t file)
{
    const size_t i = static_cast<size_t>(file);
    // First entries {0, 10} with 25 entries: file 0 holds 10, file 1 holds 15; descending first
    // entries give a negative count.
    const int32_t end = i + 1 < header.first.size() ? header.first[i + 1] : header.entryCount;
    return end - header.first[i];
}

// The n + 1 offsets at the reader's position, as the game reads them: signed 32-bit.
std::vector<int64_t> readOffsets(ByteReader& in, int32_t entries)
{
    std::vector<int64_t> offsets;
    // entries + 1 offsets, so a count of -1 or lower reads none.
    for (int32_t k = 0; k <= entries; ++k)
        offsets.push_back(static_cast<int32_t>(in.u32le()));
    return offsets;
}

struct File {
    std::span<const uint8_t> bytes;
    std::vector<int64_t> offsets;
    std::string missing; // why no entry of it is read; empty when the offsets are there
};

std::string fileName(int32_t file) { return file == 0 ? "pack base file" : "pack sub-pack file " + std::to_string(file); }

}

int32_t packFileCount(std::span<const uint8_t> base)
{
    ByteReader in(base, "pack base file");
    // Only the header is read, so a base file cut inside its offset table still gives a count
    // here, unlike readPack.
    return static_cast<int32_t>(readHeader(in).first.size());
}

PackContents readPack(const std::vector<std::span<const uint8_t>>& files)
{
    if (files.empty())
        throw FormatError("pack: no base file");
    ByteReader base(files[0], fileName(0));
    const Header header = readHeader(base);
    const int32_t fileCount = static_cast<int32_t>(header.first.size());
    // The base file's offsets are read on opening; the other files' only when an entry is sought
    // in them.
    const int32_t baseEntries = entriesOf(header, 0);
    // -1 gives an empty offset table; anything lower refuses the whole pack.
    if (baseEntries < -1)
        throw FormatError("pack: the base file's entries end at " + std::to_string(baseEntries + header.first[0]) + ", before they start at "
                          + std::to_string(header.first[0]) + ": it has no offset table");
    std::vector<std::optional<File>> read(static_cast<size_t>(fileCount));
    read[0] = File { files[0], readOffsets(base, baseEntries), {} };
    auto fileOf = [&](int32_t i) -> const File& {
        std::optional<File>& file = read[static_cast<size_t>(i)];
        if (file)
            return *file;
        file = File {};
        if (static_cast<size_t>(i) >= files.size() || files[static_cast<size_t>(i)].empty()) {
            file->missing = "its file, sub-pack file " + std::to_string(i) + ", is missing";
            return *file;
        }
        file->bytes = files[static_cast<size_t>(i)];
        try {
            ByteReader in(file->bytes, fileName(i));
            file->offsets = readOffsets(in, entriesOf(header, i));
        } catch (const FormatError& error) {
            // A sub-pack file cut inside its offset table refuses only the entries taken from it.
            file->missing = error.what();
        }
        return *file;
    };

    PackContents pack;
    pack.entryCount = header.entryCount;
    pack.fileCount = fileCount;
    pack.firstEntries = header.first;
    // Shared so that copies of the PackContents keep the padded payloads alive as long as the
    // views into them.
    pack.paddedPayloads = std::make_shared<std::deque<std::vector<uint8_t>>>();
    for (int32_t number = 0; number < header.entryCount; ++number) {
        PackEntryView entry;
        entry.number = number;
        // The entry is pushed as filled so far, so a refusal after the offset is set keeps its
        // file and offset.
        auto refuse = [&](std::string why) {
            entry.refusal = "entry " + std::to_string(number) + " " + why;
            pack.entries.push_back(entry);
        };
        if (number < header.first[0]) {
            refuse("lies in no file: the first file starts at entry " + std::to_string(header.first[0]));
            continue;
        }
        // The last file whose first entry is at or below number, down to file 0, checked above.
        // Every later file starts above number, so local + 1 stays within this file's entries + 1
        // offsets.
        int32_t i = fileCount - 1;
        while (i > 0 && header.first[static_cast<size_t>(i)] > number)
            --i;
        entry.file = i;
        const File& file = fileOf(i);
        if (!file.missing.empty()) {
            refuse("is not read: " + file.missing);
            continue;
        }
        const size_t local = static_cast<size_t>(number - header.first[static_cast<size_t>(i)]);
        const int64_t from = file.offsets[local];
        const int64_t to = file.offsets[local + 1];
        const int64_t fileSize = static_cast<int64_t>(file.bytes.size());
        // Drops the leading "pack " so messages read "the base file" or "the sub-pack file N".
        const std::string where = "the " + fileName(i).substr(5);
        // Offsets are signed as read; a negative one is printed back as its unsigned value.
        if (from < 0 || to < 0) {
            refuse("lies beyond 2 GiB of " + where + " (offsets " + std::to_string(static_cast<uint32_t>(from)) + ".."
                   + std::to_string(static_cast<uint32_t>(to)) + ")");
            continue;
        }
        entry.offset = static_cast<uint32_t>(from);
        if (from > fileSize) {
            refuse("starts past the end of " + where + " (byte " + std::to_string(from) + " of " + std::to_string(fileSize) + ")");
            continue;
        }
        if (to < from) {
            refuse("ends before it starts (bytes " + std::to_string(from) + ".." + std::to_string(to) + " of " + where + ")");
            continue;
        }
        entry.size = static_cast<uint32_t>(to - from);
        // An empty entry has no format byte and still reads.
        if (entry.size == 0) {
            pack.entries.push_back(entry);
            continue;
        }
        if (from == fileSize) {
            refuse("starts at the end of " + where + " (byte " + std::to_string(from) + "): its format byte is not there");
            continue;
        }
        entry.format = file.bytes[static_cast<size_t>(from)];
        // Inside the file the payload is a view of the size - 1 bytes after the format byte.
        if (to <= fileSize) {
            entry.payload = file.bytes.subspan(static_cast<size_t>(from) + 1, entry.size - 1);
        } else if (entry.size > kMaxPaddedEntryBytes) {
            // Cleared because a refused entry carries no format byte.
            entry.format.reset();
            refuse("runs past the end of " + where + " (byte " + std::to_string(to) + " of " + std::to_string(fileSize) + ") and is "
                   + std::to_string(entry.size) + " bytes, more than the game has room for");
            continue;
        } else {
            // A 100-byte file and bytes 90..120: bytes 91..99 are copied and zero-filled to 29,
            // with pastFile 20.
            std::vector<uint8_t> padded(file.bytes.begin() + from + 1, file.bytes.end());
            padded.resize(entry.size - 1, 0);
            entry.pastFile = static_cast<uint32_t>(to - fileSize);
            pack.paddedPayloads->push_back(std::move(padded)); // a deque: the earlier ones stay where they are
            entry.payload = pack.paddedPayloads->back();
        }
        pack.entries.push_back(entry);
    }
    return pack;
}

}
