#pragma once
// Serialised arrays: the compact self-describing encoding of a byte[], short[] or int[], or of
// an Object[] of such arrays nested to any depth. All numbers little-endian.
//
//   u8 header h | count c (u8, or u16 when h & 8) | c elements
//
// h & 7 is the kind: 0 byte[], 1 short[], 2 int[], 3..7 Object[] (c nested arrays, each with
// its own header). h >> 4 is the width w of the stored elements of short[] and int[]: w = 0 one
// byte sign-extended, w = 1 two bytes sign-extended from 16 bits, w >= 2 four bytes (int[] only;
// short[] reads w >= 2 as w = 1). A byte[] stores one byte per element whatever w says.
//
// Examples: {-128, 1, -1} as byte[]: 00 03 80 01 FF. int[1] {32768}: 22 01 00 80 00 00.
// Object[2] {int[1] {5}, byte[0]}: 03 02 | 02 01 05 | 00 00.

#include "tools/formats/ByteWriter.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tools {

struct SerialisedArray {
    enum class Kind { Bytes, Shorts, Ints, Nested };

    Kind kind = Kind::Bytes;
    std::vector<int32_t> values;           // Bytes, Shorts, Ints
    std::vector<SerialisedArray> children; // Nested

    static SerialisedArray bytes(std::vector<int32_t> values) { return { Kind::Bytes, std::move(values), {} }; }
    static SerialisedArray shorts(std::vector<int32_t> values) { return { Kind::Shorts, std::move(values), {} }; }
    static SerialisedArray ints(std::vector<int32_t> values) { return { Kind::Ints, std::move(values), {} }; }
    static SerialisedArray nested(std::vector<SerialisedArray> children) { return { Kind::Nested, {}, std::move(children) }; }

    size_t count() const { return kind == Kind::Nested ? children.size() : values.size(); }
    bool operator==(const SerialisedArray&) const = default;
};

// The narrowest element width (0, 1 or 2) that holds every value of a short[] or int[] (0 for a
// byte[] and an Object[]).
int32_t narrowestWidth(const SerialisedArray& array);

// How the top level is written; nested arrays always take their narrowest form.
struct ArrayLayout {
    int32_t width = -1;   // -1: narrowest; else the element width to store (0, 1 or 2)
    int32_t wideCount = -1; // -1: a 16-bit count only when c > 255; 0: one byte; 1: two bytes
    int32_t nestedKind = 3; // 3..7: the kind written for an Object[]
};

// Throws FormatError when a value does not fit its element type or the chosen width, or a count
// does not fit 65,535 (or 255 for a one-byte count).
void writeArray(ByteWriter& out, const SerialisedArray& array, const ArrayLayout& layout = {});
std::vector<uint8_t> encodeArray(const SerialisedArray& array, const ArrayLayout& layout = {});

// Strict reader for inspection and tests: throws FormatError at the end of the data or past
// maxDepth levels of nesting. Advances `at` past the array.
SerialisedArray decodeArray(std::span<const uint8_t> data, size_t& at, int32_t maxDepth = 64);

// "int[3] {4096, 4096, 4096}"-style text of at most maxValues values per array; with maxValues
// 0 the type and count alone ("int[513]").
std::string describeArray(const SerialisedArray& array, size_t maxValues = 16);

}
