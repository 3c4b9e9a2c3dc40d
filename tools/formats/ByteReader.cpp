/*
 * Every read calls need before touching the span, and the position moves only after that check
 * passes, so a failed read throws FormatError and leaves the position where it was. bytes returns
 * views into the caller's span, so they are valid only as long as that data is. utf combines a
 * u16be length, a bytes read and decodeModifiedUtf8.
 */
#include "tools/formats/ByteReader.h"

#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"

namespace tools {

void ByteReader::need(size_t count, std::string_view field) const
{
    // Reads and seek keep m_pos at most m_data.size(), so remaining() cannot wrap below zero.
    if (remaining() < count)
        throw FormatError(m_what + ": " + std::string(field) + " at byte " + std::to_string(m_pos) + " needs "
                          + std::to_string(count) + " byte" + (count == 1 ? "" : "s") + ", only "
                          + std::to_string(remaining()) + " left (" + std::to_string(m_data.size())
                          + " bytes in all)");
}

uint8_t ByteReader::u8()
{
    need(1, "byte");
    return m_data[m_pos++];
}

uint16_t ByteReader::u16be()
{
    need(2, "16-bit value");
    // Big-endian: the bytes 12 34 give 0x1234.
    uint16_t value = static_cast<uint16_t>(m_data[m_pos] << 8 | m_data[m_pos + 1]);
    m_pos += 2;
    return value;
}

uint32_t ByteReader::u32be()
{
    need(4, "32-bit value");
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | m_data[m_pos + i];
    m_pos += 4;
    return value;
}

uint16_t ByteReader::u16le()
{
    need(2, "16-bit value");
    // Little-endian: the bytes 12 34 give 0x3412.
    uint16_t value = static_cast<uint16_t>(m_data[m_pos] | m_data[m_pos + 1] << 8);
    m_pos += 2;
    return value;
}

uint32_t ByteReader::u32le()
{
    need(4, "32-bit value");
    uint32_t value = 0;
    // Starting from the last byte, 01 02 03 04 gives 0x04030201.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | m_data[m_pos + i];
    m_pos += 4;
    return value;
}

std::span<const uint8_t> ByteReader::bytes(size_t count, std::string_view field)
{
    need(count, field);
    auto view = m_data.subspan(m_pos, count);
    m_pos += count;
    return view;
}

std::u16string ByteReader::utf(std::string_view field)
{
    // The start is taken before the length is read, so a decoding error points at the length
    // field. A body that runs past the end is reported by bytes with its own position.
    size_t start = m_pos;
    uint16_t length = u16be();
    auto body = bytes(length, std::string(field) + " of " + std::to_string(length) + " bytes");
    auto decoded = decodeModifiedUtf8(body);
    if (!decoded.ok())
        throw FormatError(m_what + ": " + std::string(field) + " at byte " + std::to_string(start)
                          + " is not valid modified UTF-8: " + decoded.error);
    return decoded.text;
}

void ByteReader::seek(size_t position)
{
    // Seeking to exactly m_data.size() is allowed and leaves atEnd() true.
    if (position > m_data.size())
        throw FormatError(m_what + ": seek to byte " + std::to_string(position) + " beyond the end ("
                          + std::to_string(m_data.size()) + " bytes)");
    m_pos = position;
}

}
