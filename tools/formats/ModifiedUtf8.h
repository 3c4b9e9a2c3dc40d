#pragma once
// Modified UTF-8, exactly as java.io.DataOutputStream.writeUTF writes it and
// DataInputStream.readUTF reads it, plus plain UTF-8 <-> UTF-16 conversion for the readable
// sources (which are ordinary UTF-8 text files).
//
// Encoding of one UTF-16 unit u:
//   u in 0x0001..0x007F  -> 1 byte
//   u == 0 or 0x0080..0x07FF -> 2 bytes (so U+0000 is C0 80, never a raw 00)
//   u in 0x0800..0xFFFF  -> 3 bytes (a supplementary character is two surrogate units, 3 bytes each;
//                           the 4-byte form of standard UTF-8 never appears)

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// writeUTF's limit: the length prefix is an unsigned 16-bit number.
inline constexpr size_t kMaxUtfBytes = 65535;

size_t modifiedUtf8Length(std::u16string_view text);

// The encoded bytes without the length prefix, however long.
std::vector<uint8_t> encodeModifiedUtf8(std::u16string_view text);

// writeUTF: u16 big-endian length + bytes. Throws FormatError when the bytes exceed 65,535.
std::vector<uint8_t> writeUtf(std::u16string_view text);

struct DecodedUtf {
    std::u16string text;
    std::string error; // empty when the bytes decoded
    size_t errorOffset = 0;
    bool ok() const { return error.empty(); }
};

// readUTF's body decoding, given exactly the length-prefixed bytes: lead bytes
// 0x80..0xBF and 0xF0..0xFF, continuation bytes not of the form 10xxxxxx, and multi-byte forms
// that run past the end are errors; a raw 00 byte and overlong forms are accepted as readUTF does.
DecodedUtf decodeModifiedUtf8(std::span<const uint8_t> bytes);

// Strict standard UTF-8 to UTF-16 (supplementary characters become surrogate pairs). Throws
// FormatError naming the byte offset of malformed input (overlong forms, encoded surrogates,
// values above U+10FFFF, truncated sequences).
std::u16string utf8ToUtf16(std::string_view utf8);

// UTF-16 to standard UTF-8; an unpaired surrogate becomes U+FFFD. For messages and listings.
std::string utf16ToUtf8(std::u16string_view text);

}
