#pragma once
// Reads integers and byte strings from a byte span, never past its end: a read that does not fit
// throws FormatError naming the position, what was wanted and what was left.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tools {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data, std::string_view what = "data")
        : m_data(data)
        , m_what(what)
    {
    }

    uint8_t u8();
    uint16_t u16be();
    int16_t i16be() { return static_cast<int16_t>(u16be()); }
    uint32_t u32be();
    int32_t i32be() { return static_cast<int32_t>(u32be()); }
    uint16_t u16le();
    uint32_t u32le();
    int32_t i32le() { return static_cast<int32_t>(u32le()); }

    // The next count bytes, as a view into the data.
    std::span<const uint8_t> bytes(size_t count, std::string_view field = "bytes");

    // DataInputStream.readUTF: a big-endian u16 length, then modified UTF-8 decoded exactly as
    // DataInputStream.readUTF decodes it (FormatError on malformed input).
    std::u16string utf(std::string_view field = "string");

    size_t position() const { return m_pos; }
    size_t remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos == m_data.size(); }
    void seek(size_t position);

private:
    void need(size_t count, std::string_view field) const;

    std::span<const uint8_t> m_data;
    std::string m_what;
    size_t m_pos = 0;
};

}
