#pragma once
// Appends integers and byte strings to a growing buffer. The archive index, constants.bin and the
// record stores are big-endian (Java's DataOutputStream); the resource packs are little-endian,
// so both byte orders are offered and every method names its own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

class ByteWriter {
public:
    ByteWriter() = default;

    void u8(uint8_t value) { m_bytes.push_back(value); }
    void i8(int8_t value) { u8(static_cast<uint8_t>(value)); }

    void u16be(uint16_t value);
    void i16be(int16_t value) { u16be(static_cast<uint16_t>(value)); }
    void u32be(uint32_t value);
    void i32be(int32_t value) { u32be(static_cast<uint32_t>(value)); }
    void u64be(uint64_t value);
    void i64be(int64_t value) { u64be(static_cast<uint64_t>(value)); }

    void u16le(uint16_t value);
    void i16le(int16_t value) { u16le(static_cast<uint16_t>(value)); }
    void u32le(uint32_t value);
    void i32le(int32_t value) { u32le(static_cast<uint32_t>(value)); }

    void bytes(std::span<const uint8_t> data);
    // The bytes of the text as they are (no length, no terminator).
    void ascii(std::string_view text);

    // DataOutputStream.writeUTF: a big-endian u16 byte length, then the modified UTF-8 bytes.
    // Throws FormatError when the encoding is longer than 65,535 bytes.
    void utf(std::u16string_view text);

    // Overwrites bytes already written (back-patching a size or an offset).
    void patchU16be(size_t at, uint16_t value);
    void patchU32be(size_t at, uint32_t value);
    void patchI32be(size_t at, int32_t value) { patchU32be(at, static_cast<uint32_t>(value)); }
    void patchU32le(size_t at, uint32_t value);

    size_t size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& data() const { return m_bytes; }
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    void checkPatch(size_t at, size_t width) const;

    std::vector<uint8_t> m_bytes;
};

}
