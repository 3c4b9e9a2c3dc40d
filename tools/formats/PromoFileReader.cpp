/*
 * Reads the promotion file the way its screen does. PromoFileIndex copies the offset table once
 * and hands out bounds-checked views of sections. PromoCursor reads u16s, blocks and strings from
 * one section, and the first read that runs short sets a failure flag that makes every later read
 * return nothing. readPromoHeader drives a cursor over section 0.
 */
#include "tools/formats/PromoFileReader.h"

namespace tools {

PromoFileIndex::PromoFileIndex(std::span<const uint8_t> file)
    : m_file(file)
{
    if (file.size() < 2)
        return;
    const size_t count = file[0] | (file[1] << 8);
    if (file.size() < 2 + 4 * count)
        return;
    // Kept as the screen keeps them: offsets of 2^31 and above are negative, and so past the end.
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 2 + 4 * i;
        // The top byte is cast through int32_t, so an offset of 2^31 or more becomes negative and
        // section() rejects it.
        m_offsets.push_back(static_cast<int32_t>(file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (uint32_t(file[at + 3]) << 24)));
    }
    m_readable = true;
}

std::optional<std::span<const uint8_t>> PromoFileIndex::section(int32_t i) const
{
    const int64_t count = static_cast<int64_t>(m_offsets.size());
    // Section i spans offsets i and i + 1, so count offsets give count - 1 sections; 11 offsets
    // give sections 0..9, with the table ending at byte 46.
    if (i < 0 || i >= count - 1)
        return std::nullopt;
    const int64_t start = m_offsets[static_cast<size_t>(i)];
    const int64_t length = int64_t(m_offsets[static_cast<size_t>(i) + 1]) - start;
    const int64_t tableEnd = 2 + 4 * count;
    // Offsets count from the end of the table. 64-bit sums keep a huge offset from wrapping past
    // the size check.
    if (length <= 0 || start < 0 || tableEnd + start + length > static_cast<int64_t>(m_file.size()))
        return std::nullopt;
    return m_file.subspan(static_cast<size_t>(tableEnd + start), static_cast<size_t>(length));
}

std::optional<uint16_t> PromoCursor::u16()
{
    if (m_failed || m_data.size() - m_position < 2) {
        m_failed = true;
        return std::nullopt;
    }
    const uint16_t value = static_cast<uint16_t>(m_data[m_position] | (m_data[m_position + 1] << 8));
    m_position += 2;
    return value;
}

std::optional<std::span<const uint8_t>> PromoCursor::block()
{
    const auto length = u16();
    if (!length || *length > m_data.size() - m_position) {
        m_failed = true;
        return std::nullopt;
    }
    const auto bytes = m_data.subspan(m_position, *length);
    m_position += *length;
    return bytes;
}

std::optional<std::u16string> PromoCursor::string()
{
    const auto bytes = block();
    if (!bytes)
        return std::nullopt;
    // Each byte becomes the UTF-16 unit of the same value, which is the ISO-8859-1 mapping.
    return std::u16string(bytes->begin(), bytes->end());
}

std::vector<std::u16string> PromoCursor::strings()
{
    std::vector<std::u16string> list;
    const auto count = u16();
    // A missing count gives an empty list. A cut string ends the list but keeps the strings before
    // it.
    for (size_t i = 0; count && i < *count; ++i) {
        auto s = string();
        if (!s)
            break;
        list.push_back(std::move(*s));
    }
    return list;
}

PromoHeader readPromoHeader(std::span<const uint8_t> section)
{
    PromoCursor in(section);
    PromoHeader header;
    // The leading u16 and the header text are read only to move past them.
    in.u16();
    in.string();
    for (auto* list : { &header.contextNames, &header.entryNames, &header.listNamesA, &header.listNamesB, &header.listNamesC })
        *list = in.strings();
    // A missing value compares unequal to 1, so the flag stays clear once the cursor has failed.
    header.optionFlag0 = in.u16() == uint16_t(1);
    header.dataVersion = in.string();
    return header;
}

}
