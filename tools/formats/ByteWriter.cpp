/*
 * Wider writes are built from narrower ones, high half first for big-endian (u64be from two u32be,
 * each from two u16be) and low half first for little-endian. The patch methods overwrite bytes in
 * place after checkPatch confirms that the whole width lies inside what has been written.
 */
#include "tools/formats/ByteWriter.h"

#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"

#include <string>

namespace tools {

void ByteWriter::u16be(uint16_t value)
{
    u8(static_cast<uint8_t>(value >> 8));
    u8(static_cast<uint8_t>(value));
}

void ByteWriter::u32be(uint32_t value)
{
    u16be(static_cast<uint16_t>(value >> 16));
    u16be(static_cast<uint16_t>(value));
}

void ByteWriter::u64be(uint64_t value)
{
    u32be(static_cast<uint32_t>(value >> 32));
    u32be(static_cast<uint32_t>(value));
}

void ByteWriter::u16le(uint16_t value)
{
    u8(static_cast<uint8_t>(value));
    u8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::u32le(uint32_t value)
{
    u16le(static_cast<uint16_t>(value));
    u16le(static_cast<uint16_t>(value >> 16));
}

void ByteWriter::bytes(std::span<const uint8_t> data)
{
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
}

void ByteWriter::ascii(std::string_view text)
{
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void ByteWriter::utf(std::u16string_view text)
{
    // The bytes from writeUtf hold both the length and the encoded text, which bytes appends as
    // one block.
    bytes(writeUtf(text));
}

void ByteWriter::checkPatch(size_t at, size_t width) const
{
    // Testing at first keeps size() - at from wrapping. With 10 bytes written, a 4-byte patch at 6
    // fits, and one at 7 has only 3 bytes and throws.
    if (at > m_bytes.size() || m_bytes.size() - at < width)
        throw FormatError("ByteWriter: patch of " + std::to_string(width) + " bytes at " + std::to_string(at)
                          + " lies outside the " + std::to_string(m_bytes.size()) + " bytes written");
}

void ByteWriter::patchU16be(size_t at, uint16_t value)
{
    checkPatch(at, 2);
    m_bytes[at] = static_cast<uint8_t>(value >> 8);
    m_bytes[at + 1] = static_cast<uint8_t>(value);
}

void ByteWriter::patchU32be(size_t at, uint32_t value)
{
    checkPatch(at, 4);
    for (int i = 0; i < 4; ++i)
        m_bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void ByteWriter::patchU32le(size_t at, uint32_t value)
{
    checkPatch(at, 4);
    // The shifts run 0, 8, 16, 24, so the least significant byte lands at at.
    for (int i = 0; i < 4; ++i)
        m_bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}
