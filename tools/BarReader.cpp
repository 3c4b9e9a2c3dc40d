/*
 * Parses an archive index made of a signed big-endian 16-bit entry count, then one record per
 * entry. Each record holds a big-endian 16-bit name length, a modified UTF-8 name, and signed
 * big-endian 32-bit offset and size. readArchiveIndex stops at the first record it cannot parse,
 * then checks each parsed record's bounds, name and uniqueness, keeping problems as errors or
 * warnings instead of throwing. ArchiveIndex::find looks names up with ASCII case folded, and
 * entryData slices an entry's bytes. readArchiveEntry chains these and throws FormatError on the
 * first error, a missing name or data out of bounds.
 */
#include "tools/BarReader.h"

#include "tools/BarWriter.h"
#include "tools/FormatError.h"
#include "tools/ModifiedUtf8.h"

#include <map>

namespace tools {

namespace {

std::string describe(const ArchiveRecord& record)
{
    return "record " + std::to_string(record.number) + " \"" + utf16ToUtf8(record.name) + "\"";
}

// Examples: first 3 of total 4 gives "record 3 is lost", and first 1 of 4 gives "records 1..3 are
// lost".
std::string lostRecords(size_t first, size_t total)
{
    if (first + 1 == total)
        return "record " + std::to_string(first) + " is lost";
    return "records " + std::to_string(first) + ".." + std::to_string(total - 1) + " are lost";
}

// Big-endian and unsigned, so the caller picks the sign. The count is narrowed to int16, so bytes
// FF FF give -1, while name lengths stay within 0..65535.
uint32_t be16(std::span<const uint8_t> d, size_t at) { return static_cast<uint32_t>(d[at] << 8 | d[at + 1]); }

// Big-endian with a signed result, so a set top bit gives a negative offset or size (bytes FF FF
// FF FE give -2), which the bounds checks later report.
int32_t be32(std::span<const uint8_t> d, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | d[at + i];
    return static_cast<int32_t>(v);
}

}

const ArchiveRecord* ArchiveIndex::find(std::u16string_view request) const
{
    // The request and each record name are folded the same way. A record whose length differs is
    // skipped before folding, and the first record in index order wins, so later duplicates are
    // never returned.
    std::u16string wanted = foldAsciiCase(storedEntryName(request));
    for (const auto& record : records) {
        if (record.name.size() == wanted.size() && foldAsciiCase(record.name) == wanted)
            return &record;
    }
    return nullptr;
}

const ArchiveRecord* ArchiveIndex::find(std::string_view requestUtf8) const
{
    // The UTF-8 request is converted and then looked up like a UTF-16 one.
    return find(std::u16string_view(utf8ToUtf16(requestUtf8)));
}

ArchiveIndex readArchiveIndex(std::span<const uint8_t> archive)
{
    ArchiveIndex index;
    index.archiveSize = archive.size();
    // Problems go into the index rather than being thrown, so callers get a partial index along
    // with its errors.
    if (archive.size() < 2) {
        index.errors.push_back("the archive is " + std::to_string(archive.size())
                               + " bytes long; even the 2-byte entry count is missing");
        return index;
    }
    index.count = static_cast<int16_t>(be16(archive, 0));
    size_t pos = 2;
    // indexEnd starts right after the count and moves only past records that were fully parsed.
    index.indexEnd = pos;
    // A count of zero or less gives no records; a negative count only adds a warning.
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
        // Reports a cut-off index, with record i and every later record counted as lost.
        auto truncated = [&](const std::string& what) {
            index.errors.push_back("index truncated: record " + std::to_string(i) + " of " + std::to_string(total)
                                   + " starting at byte " + std::to_string(record.recordAt) + " " + what
                                   + " (the archive has " + std::to_string(archive.size()) + " bytes); "
                                   + lostRecords(i, total));
        };
        // pos never passes archive.size(), since it only advances over bytes already checked to
        // exist, so these subtractions cannot wrap.
        if (archive.size() - pos < 2) {
            truncated("has no room for its name length");
            break;
        }
        size_t length = be16(archive, pos);
        if (archive.size() - pos - 2 < length) {
            truncated("declares a name of " + std::to_string(length) + " bytes that runs past the end");
            break;
        }
        // A name that fails to decode stops parsing just as a truncation does, so this record and
        // all later ones are reported lost.
        auto decoded = decodeModifiedUtf8(archive.subspan(pos + 2, length));
        if (!decoded.ok()) {
            index.errors.push_back("record " + std::to_string(i) + " at byte " + std::to_string(pos)
                                   + ": the name is not valid modified UTF-8 (" + decoded.error + "); "
                                   + lostRecords(i, total));
            break;
        }
        record.name = std::move(decoded.text);
        if (archive.size() - pos - 2 - length < 8) {
            truncated("(\"" + utf16ToUtf8(record.name) + "\") has no room for its offset and size");
            break;
        }
        // Example: a 5-byte name at pos puts the offset at pos + 7, the size at pos + 11 and the
        // next record at pos + 15.
        record.offset = be32(archive, pos + 2 + length);
        record.size = be32(archive, pos + 6 + length);
        pos += 2 + length + 8;
        index.indexEnd = pos;
        index.records.push_back(std::move(record));
    }

    // These checks run after parsing, so the overlap test sees the final indexEnd.
    std::map<std::u16string, size_t> firstByName;
    for (auto& record : index.records) {
        // The sum is taken in 64 bits so two large 32-bit values cannot overflow.
        int64_t end = static_cast<int64_t>(record.offset) + record.size;
        record.inBounds = record.offset >= 0 && record.size >= 0 && end <= static_cast<int64_t>(archive.size());
        // Each record gets at most one of these reports, in this order. Any of the three errors
        // means inBounds is false. Data of nonzero size starting before indexEnd is only a
        // warning, and an empty entry there passes.
        if (record.offset < 0)
            index.errors.push_back(describe(record) + ": negative offset " + std::to_string(record.offset));
        else if (record.size < 0)
            index.errors.push_back(describe(record) + ": negative size " + std::to_string(record.size));
        else if (!record.inBounds)
            index.errors.push_back(describe(record) + ": offset " + std::to_string(record.offset) + " + size "
                                   + std::to_string(record.size) + " = " + std::to_string(end)
                                   + " runs past the end of the archive (" + std::to_string(archive.size())
                                   + " bytes)");
        else if (record.size > 0 && static_cast<size_t>(record.offset) < index.indexEnd)
            index.warnings.push_back(describe(record) + ": its data at " + std::to_string(record.offset)
                                     + " overlaps the index, which ends at byte " + std::to_string(index.indexEnd));

        std::string problem = checkEntryName(record.name);
        if (!problem.empty())
            index.warnings.push_back(describe(record) + ": " + problem);
        // Keyed by folded name, so a later record that folds to the same key gets a warning naming
        // the first record's number, matching the first-match order of find.
        auto [it, inserted] = firstByName.emplace(foldAsciiCase(record.name), record.number);
        if (!inserted)
            index.warnings.push_back(describe(record) + " is unreachable: record " + std::to_string(it->second)
                                     + " has the same name when ASCII case is ignored, and the first match wins");
    }
    return index;
}

std::optional<std::span<const uint8_t>> entryData(std::span<const uint8_t> archive, const ArchiveRecord& record)
{
    int64_t end = static_cast<int64_t>(record.offset) + record.size;
    // Bounds are checked again from offset and size alone, so this works on any record whether or
    // not inBounds was set. The result is a view into archive.
    if (record.offset < 0 || record.size < 0 || end > static_cast<int64_t>(archive.size()))
        return std::nullopt;
    return archive.subspan(static_cast<size_t>(record.offset), static_cast<size_t>(record.size));
}

std::vector<uint8_t> readArchiveEntry(std::span<const uint8_t> archive, std::string_view name)
{
    ArchiveIndex index = readArchiveIndex(archive);
    // Any index error aborts the read with the first error, even one that does not concern the
    // requested entry.
    if (!index.ok())
        throw FormatError("damaged archive: " + index.errors.front());
    const ArchiveRecord* record = index.find(name);
    if (!record)
        throw FormatError("archive has no entry \"" + std::string(name) + "\"");
    auto data = entryData(archive, *record);
    if (!data)
        throw FormatError("archive entry \"" + std::string(name) + "\" lies outside the archive");
    // The bytes are copied so the result does not depend on the archive buffer staying alive.
    return std::vector<uint8_t>(data->begin(), data->end());
}

}

