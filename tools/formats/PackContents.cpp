#include "tools/formats/PackContents.h"

#include "tools/formats/ByteReader.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/PackWriter.h"

namespace tools {

namespace {

struct Header {
    int32_t entryCount = 0;
    std::vector<int32_t> first;
};

Header readHeader(ByteReader& in)
{
    Header header;
    header.entryCount = in.u16le();
    int32_t fileCount = static_cast<int16_t>(in.u16le());
    if (fileCount < 1)
        throw FormatError("pack: " + std::to_string(fileCount) + " files; a pack has at least one");
    for (int32_t i = 0; i < fileCount; ++i) {
        int32_t f = static_cast<int16_t>(in.u16le());
        if (i == 0 && f != 0)
            throw FormatError("pack: the base file starts at entry " + std::to_string(f) + ", not 0");
        if (i > 0 && f <= header.first.back())
            throw FormatError("pack: file " + std::to_string(i) + " starts at entry " + std::to_string(f)
                              + ", not after file " + std::to_string(i - 1) + "'s " + std::to_string(header.first.back()));
        if (i > 0 && f >= header.entryCount)
            throw FormatError("pack: file " + std::to_string(i) + " starts at entry " + std::to_string(f)
                              + ", beyond the pack's " + std::to_string(header.entryCount) + " entries");
        header.first.push_back(f);
    }
    return header;
}

}

int32_t packFileCount(std::span<const uint8_t> base)
{
    ByteReader in(base, "pack base file");
    return static_cast<int32_t>(readHeader(in).first.size());
}

PackContents readPack(const std::vector<std::span<const uint8_t>>& files)
{
    if (files.empty())
        throw FormatError("pack: no base file");
    ByteReader base(files[0], "pack base file");
    Header header = readHeader(base);
    const int32_t fileCount = static_cast<int32_t>(header.first.size());
    if (static_cast<size_t>(fileCount) != files.size())
        throw FormatError("pack: the header names " + std::to_string(fileCount) + " files, " + std::to_string(files.size())
                          + " given");

    PackContents pack;
    pack.entryCount = header.entryCount;
    pack.fileCount = fileCount;
    pack.firstEntries = header.first;
    for (int32_t file = 0; file < fileCount; ++file) {
        const std::string what = file == 0 ? "pack base file" : "pack sub-pack file " + std::to_string(file);
        const std::span<const uint8_t> bytes = files[static_cast<size_t>(file)];
        ByteReader sub(bytes, what);
        ByteReader& in = file == 0 ? base : sub;
        const int32_t begin = header.first[static_cast<size_t>(file)];
        const int32_t end = file + 1 < fileCount ? header.first[static_cast<size_t>(file) + 1] : header.entryCount;
        std::vector<uint32_t> offsets;
        for (int32_t k = begin; k <= end; ++k) {
            uint32_t offset = in.u32le();
            if (offset > static_cast<uint32_t>(kMaxPackFileBytes))
                throw FormatError(what + ": offset " + std::to_string(offset) + " of entry " + std::to_string(k)
                                  + " does not fit a signed 32-bit number");
            offsets.push_back(offset);
        }
        const size_t tableEnd = in.position();
        if (offsets.front() < tableEnd)
            throw FormatError(what + ": entry " + std::to_string(begin) + " starts at byte " + std::to_string(offsets.front())
                              + ", inside the header (which ends at " + std::to_string(tableEnd) + ")");
        if (offsets.back() > bytes.size())
            throw FormatError(what + ": the entries end at byte " + std::to_string(offsets.back()) + ", beyond the file's "
                              + std::to_string(bytes.size()) + " bytes");
        for (int32_t k = begin; k < end; ++k) {
            const uint32_t from = offsets[static_cast<size_t>(k - begin)];
            const uint32_t to = offsets[static_cast<size_t>(k - begin) + 1];
            if (to < from)
                throw FormatError(what + ": entry " + std::to_string(k) + " ends at byte " + std::to_string(to)
                                  + " before it starts at " + std::to_string(from));
            PackEntryView entry;
            entry.number = k;
            entry.file = file;
            entry.offset = from;
            entry.size = to - from;
            if (entry.size > 0) {
                entry.format = bytes[from];
                entry.payload = bytes.subspan(from + 1, entry.size - 1);
            }
            pack.entries.push_back(entry);
        }
    }
    return pack;
}

}
