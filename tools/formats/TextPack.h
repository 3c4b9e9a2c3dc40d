#pragma once
// The text pack entry and the media-type string table.
//
// Text pack payload (behind the entry's format byte), little-endian:
//   s32 C | C x s32 end offsets e[1..C] | e[C] bytes of text, all texts back to back
// Text i is bytes e[i] .. e[i+1] (e[0] = 0 is not stored); equal offsets mean "no text". The bytes
// are in the encoding named by the string constant sc::kTextEncoding; no terminators.
// Example, C = 3, {"Hello", absent, "Bye!"}:
//   03 00 00 00 05 00 00 00 05 00 00 00 09 00 00 00 48 65 6C 6C 6F 42 79 65 21
//
// String table (a resource of its own, named by the string constant sc::kMediaTypeTable):
//   u8 N | N x (u8 L, L bytes)

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

using TextBytes = std::optional<std::vector<uint8_t>>; // nullopt: the text is absent

// Throws FormatError when the texts do not fit 32-bit offsets.
std::vector<uint8_t> writeTextPack(const std::vector<TextBytes>& texts);
// As the game reads it: throws FormatError only on a count whose offsets the payload cannot
// hold; a text whose range does not lie in the text bytes (offsets out of order, or past the
// data) is absent, and bytes after the last text are not read.
std::vector<TextBytes> readTextPack(std::span<const uint8_t> payload);

// Throws FormatError when there are more than 255 strings or one is longer than 255 bytes.
std::vector<uint8_t> writeStringTable(const std::vector<std::vector<uint8_t>>& strings);
// Throws FormatError when a string runs past the data; bytes after the last string are not read.
std::vector<std::vector<uint8_t>> readStringTable(std::span<const uint8_t> data);

// The bytes the game's String(byte[], offset, length, encoding) turns back into `text`, for the
// encoding names that constructor knows: "UTF-8"/"UTF8" in any case (sequences of at most three
// bytes, so only characters of the Basic Multilingual Plane, and U+0000 never appears),
// "ISO-8859-1" (characters up to U+00FF) and "SJIS" (its one-byte characters: ASCII only).
// Throws FormatError naming the first character that cannot be written, or an unknown encoding.
std::vector<uint8_t> encodeGameText(std::u16string_view text, std::u16string_view encoding);
// The inverse, for listings; the same encodings. Undecodable bytes become U+FFFD.
std::u16string decodeGameText(std::span<const uint8_t> bytes, std::u16string_view encoding);

}
