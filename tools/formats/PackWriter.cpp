/*
 * Builds a resource pack's bytes from entries added in order. add and addEmpty append to the entry
 * list after checkRoom caps its size, and splitAt records ascending entry numbers where new
 * sub-pack files begin. finish lays out every file at once from that shared state, so a split may
 * be recorded before the entries it cuts, as long as each split has an entry when finish runs.
 * subPackName gives the resource name that matches a sub-pack file.
 */
#include "tools/formats/PackWriter.h"

#include "tools/formats/ByteWriter.h"
#include "tools/formats/FormatError.h"

#include <string>

namespace tools {

std::u16string subPackName(std::u16string_view pack, std::u16string_view separator, int32_t i)
{
    std::u16string name(pack);
    name += separator;
    // std::to_string gives ASCII digits (with '-' for a negative i), and each is widened to one
    // UTF-16 unit; pack "p", separator "_" and i 12 give "p_12".
    for (char c : std::to_string(i))
        name.push_back(static_cast<char16_t>(c));
    return name;
}

void PackWriter::checkRoom() const
{
    // The check runs before the append, so the count stops at 65,535 and still fits the header's
    // u16.
    if (m_entries.size() >= static_cast<size_t>(kMaxPackEntries))
        throw FormatError("pack: more than " + std::to_string(kMaxPackEntries) + " entries (the count is a 16-bit number)");
}

void PackWriter::add(uint8_t format, std::vector<uint8_t> payload)
{
    checkRoom();
    m_entries.push_back(Entry { false, format, std::move(payload) });
}

void PackWriter::addEmpty()
{
    checkRoom();
    m_entries.push_back(Entry { true, 0, {} });
}

void PackWriter::splitAt(int32_t firstEntry)
{
    if (firstEntry <= 0)
        throw FormatError("pack: a sub-pack must start after entry 0 (split at " + std::to_string(firstEntry) + ")");
    if (firstEntry > kMaxPackFirstEntry)
        throw FormatError("pack: a sub-pack cannot start at entry " + std::to_string(firstEntry) + " (at most "
                          + std::to_string(kMaxPackFirstEntry) + ", a signed 16-bit number)");
    if (!m_splits.empty() && firstEntry <= m_splits.back())
        throw FormatError("pack: split points must ascend (" + std::to_string(firstEntry) + " after "
                          + std::to_string(m_splits.back()) + ")");
    m_splits.push_back(firstEntry);
}

PackFiles PackWriter::finish() const
{
    const int32_t entryCount = static_cast<int32_t>(m_entries.size());
    // File boundaries are entry 0 followed by every split; with 5 entries split at 2 and 4, first
    // is {0, 2, 4}, and the files hold entries 0-1, 2-3 and 4.
    std::vector<int32_t> first { 0 };
    first.insert(first.end(), m_splits.begin(), m_splits.end());
    // The splits ascend, so checking each split against the count gives every file at least one
    // entry.
    for (int32_t split : m_splits) {
        if (split >= entryCount)
            throw FormatError("pack: the sub-pack starting at entry " + std::to_string(split) + " has no entries (the pack has "
                              + std::to_string(entryCount) + ")");
    }

    PackFiles files;
    for (size_t file = 0; file < first.size(); ++file) {
        const int32_t begin = first[file];
        const int32_t end = file + 1 < first.size() ? first[file + 1] : entryCount;
        ByteWriter out;
        if (file == 0) {
            out.u16le(static_cast<uint16_t>(entryCount));
            out.i16le(static_cast<int16_t>(first.size()));
            for (int32_t f : first)
                out.i16le(static_cast<int16_t>(f));
        }
        const size_t tableAt = out.size();
        // Zeroed slots are reserved first because an entry's offset is known only once everything
        // before it is written; they are patched below. Example: 3 entries split at 2 give a base
        // header of 8 bytes, a 3-slot table at 8 and entry 0 at 20; in the sub-pack the entry sits
        // at 8.
        for (int32_t k = begin; k <= end; ++k)
            out.u32le(0);
        int64_t offset = static_cast<int64_t>(out.size());
        for (int32_t k = begin; k < end; ++k) {
            const Entry& entry = m_entries[static_cast<size_t>(k)];
            // The slot takes the current size, so an empty entry writes nothing and shares its
            // offset with the next.
            out.patchU32le(tableAt + 4 * static_cast<size_t>(k - begin), static_cast<uint32_t>(offset));
            if (!entry.empty) {
                out.u8(entry.format);
                out.bytes(entry.payload);
            }
            offset = static_cast<int64_t>(out.size());
            if (offset > kMaxPackFileBytes)
                throw FormatError("pack: file " + std::to_string(file) + " reaches 2 GiB at entry " + std::to_string(k));
        }
        // The extra slot marks the end of the last entry, so every entry's size is the difference
        // of neighbouring slots.
        out.patchU32le(tableAt + 4 * static_cast<size_t>(end - begin), static_cast<uint32_t>(offset));
        if (file == 0)
            files.base = out.take();
        else
            files.subPacks.push_back(out.take());
    }
    return files;
}

}
