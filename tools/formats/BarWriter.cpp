/*
 * Builds an archive in memory and serializes it on demand. add converts the name, drops one
 * leading '/', checks the name rules, and refuses a name that equals an earlier one once ASCII
 * case is folded. It then appends the entry to m_entries and records its folded name in
 * m_indexByFoldedName, whose values are positions in m_entries. layout places each entry right
 * after the index in insertion order, and finish writes the count, the index records and the entry
 * bytes from that layout. addUnchecked skips the name rules but still registers the folded name.
 */
#include "tools/formats/BarWriter.h"

#include "tools/formats/ByteWriter.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"

namespace tools {

// Only one '/' is removed, so "//x" is stored as "/x", which checkEntryName then refuses.
std::u16string storedEntryName(std::u16string_view requested)
{
    if (!requested.empty() && requested.front() == u'/')
        requested.remove_prefix(1);
    return std::u16string(requested);
}

std::string checkEntryName(std::u16string_view stored)
{
    if (stored.empty())
        return "the name is empty";
    if (stored.front() == u'/')
        return "the name starts with '/' even after one leading '/' is dropped, so no lookup can reach it";
    if (stored.find(u'\0') != std::u16string_view::npos)
        return "the name contains U+0000";
    // This counts encoded bytes, not UTF-16 units: 30000 units from U+0800 upward take three bytes
    // each, 90000 in all, and are refused.
    size_t length = modifiedUtf8Length(stored);
    if (length > kMaxUtfBytes)
        return "the name needs " + std::to_string(length) + " bytes of modified UTF-8; at most 65535 fit";
    return {};
}

// Only 'A'..'Z' change, so "É" (U+00C9) and "é" stay different names.
std::u16string foldAsciiCase(std::u16string_view text)
{
    std::u16string folded(text);
    for (char16_t& unit : folded) {
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit + (u'a' - u'A'));
    }
    return folded;
}

int64_t archiveIndexSize(const std::vector<std::u16string>& names)
{
    // The index is 2 bytes of count plus, per name, a 2-byte length, L name bytes and 4+4 for
    // offset and size. For "a" and "bc" this is 2 + 11 + 12 = 25, which is where the first entry
    // starts.
    int64_t size = 2;
    for (const auto& name : names)
        size += 2 + static_cast<int64_t>(modifiedUtf8Length(name)) + 8;
    return size;
}

void ArchiveWriter::checkRoom() const
{
    // This runs before the insert, so 32767 entries is full and the next add throws; the count
    // therefore always fits the s16 that finish writes.
    if (m_entries.size() >= static_cast<size_t>(kMaxArchiveEntries))
        throw FormatError("archive: more than 32767 entries do not fit the signed 16-bit count");
}

void ArchiveWriter::add(std::string_view name, std::vector<uint8_t> bytes)
{
    std::u16string wide;
    try {
        wide = utf8ToUtf16(name);
    } catch (const FormatError& error) {
        throw FormatError("archive entry name: " + std::string(error.what()));
    }
    add(std::u16string_view(wide), std::move(bytes));
}

void ArchiveWriter::add(std::u16string_view name, std::vector<uint8_t> bytes)
{
    // Every check comes before any change, so an add that throws leaves the entries and the map as
    // they were.
    std::u16string stored = storedEntryName(name);
    std::string problem = checkEntryName(stored);
    if (!problem.empty())
        throw FormatError("archive entry \"" + utf16ToUtf8(name) + "\" rejected: " + problem);
    std::u16string folded = foldAsciiCase(stored);
    if (auto it = m_indexByFoldedName.find(folded); it != m_indexByFoldedName.end())
        throw FormatError("archive entry \"" + utf16ToUtf8(stored) + "\" rejected: it equals the earlier entry \""
                          + utf16ToUtf8(m_entries[it->second].name)
                          + "\" when ASCII case is ignored, so it could never be found");
    checkRoom();
    // The value is the entry's position before push_back, which is the index it gets in m_entries.
    m_indexByFoldedName.emplace(std::move(folded), m_entries.size());
    m_entries.push_back({ std::move(stored), std::move(bytes) });
}

void ArchiveWriter::addText(std::string_view name, std::string_view text)
{
    add(name, std::vector<uint8_t>(text.begin(), text.end()));
}

void ArchiveWriter::addUnchecked(std::u16string_view name, std::vector<uint8_t> bytes)
{
    if (modifiedUtf8Length(name) > kMaxUtfBytes)
        throw FormatError("archive entry name longer than 65535 bytes of modified UTF-8 cannot be written");
    checkRoom();
    // Registered too, so that a checked name added later cannot shadow it unnoticed.
    m_indexByFoldedName.emplace(foldAsciiCase(name), m_entries.size());
    m_entries.push_back({ std::u16string(name), std::move(bytes) });
}

bool ArchiveWriter::contains(std::string_view name) const
{
    // The request is treated as a lookup would treat it (one '/' dropped, case folded). Because
    // unchecked names are registered too, they can match.
    return m_indexByFoldedName.count(foldAsciiCase(storedEntryName(utf8ToUtf16(name)))) != 0;
}

std::vector<ArchiveEntryInfo> ArchiveWriter::layout() const
{
    std::vector<std::u16string> names;
    names.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        names.push_back(entry.name);
    // Positions are int64 so the sum cannot overflow before the 2 GiB check. With a 25-byte index
    // and entries of 10 and 5 bytes, the offsets are 25 and 35 and the file is 40 bytes.
    int64_t position = archiveIndexSize(names);

    std::vector<ArchiveEntryInfo> infos;
    infos.reserve(m_entries.size());
    for (const auto& entry : m_entries) {
        int64_t size = static_cast<int64_t>(entry.bytes.size());
        if (position + size > kMaxArchiveBytes)
            throw FormatError("archive: entry \"" + utf16ToUtf8(entry.name) + "\" would end at byte "
                              + std::to_string(position + size) + "; the archive must stay below 2 GiB");
        infos.push_back({ entry.name, static_cast<int32_t>(position), static_cast<int32_t>(size) });
        position += size;
    }
    return infos;
}

std::vector<uint8_t> ArchiveWriter::finish() const
{
    auto infos = layout();
    ByteWriter out;
    out.i16be(static_cast<int16_t>(infos.size()));
    for (const auto& info : infos) {
        // The length prefix plus name bytes written here match what archiveIndexSize counted, so
        // the offsets from layout point at the entries written below.
        out.utf(info.name);
        out.i32be(info.offset);
        out.i32be(info.size);
    }
    // Entries follow in the same order layout used; since nothing here mutates state, repeated
    // calls give identical bytes.
    for (const auto& entry : m_entries)
        out.bytes(entry.bytes);
    return out.take();
}

}
