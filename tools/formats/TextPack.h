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
// The inverse, for listings; the same encodings. Undecodable bytes become U+FFFD, so that a
// listing shows them; decodeGameBytes below gives what the game itself shows.
std::u16string decodeGameText(std::span<const uint8_t> bytes, std::u16string_view encoding);

// The encodings of the game's String(byte[], int, int, String) (runtime/String.cpp), which
// decodes every text of the text pack with the name string constant 72 holds. It picks by the
// name as that constructor does: a beginning of "UTF-8" or "UTF8" in any letter case (the empty
// name too), else of "ISO-8859-1" or of "SJIS" in exact case; any other name makes every text
// the empty String.
enum class TextEncoding { Latin1, Utf8, Sjis, Unknown };
TextEncoding textEncodingNamed(std::u16string_view name);

// The text the game makes of the bytes. UTF-8 of at most three bytes: continuation bytes are not
// tested, a stray byte (0x80..0xBF, 0xF0..0xFF) is skipped and a character cut off by the end is
// dropped. SJIS: a lead byte (0x80..0x9F, 0xE0..0xFF) joins the next byte into one unit, the code
// itself, and a lead byte at the end is dropped. ISO-8859-1: a unit per byte. Unknown: nothing.
std::u16string decodeGameBytes(std::span<const uint8_t> bytes, TextEncoding encoding);

// Where the bytes are not text in the encoding, so that the game shows something else than was
// written: a stray byte, a character whose continuation bytes are not 10xxxxxx, a character cut
// off by the end. Empty when every byte decodes as written (UTF-8's two-byte form of U+0000,
// which the game writes, included).
std::string undecodedBytes(std::span<const uint8_t> bytes, TextEncoding encoding);

}
