/*
 * Encodes and decodes serialised arrays. writeArray checks the count, chooses the count width and,
 * using fits and narrowestWidth, the element width. It then writes the header byte and count,
 * followed by the elements, or, for an Object[], each child through itself with the default
 * layout. decodeLevel reverses this under a depth limit, and decodeArray runs it from a position
 * in a buffer. describeArray renders short text, and kindName names kinds in that text and in
 * errors.
 */
#include "tools/formats/SerialisedArray.h"

#include "tools/formats/ByteReader.h"
#include "tools/formats/FormatError.h"

#include <algorithm>

namespace tools {

namespace {

constexpr int32_t kKindBytes = 0;
constexpr int32_t kKindShorts = 1;
constexpr int32_t kKindInts = 2;
constexpr uint8_t kWideCountBit = 8;

bool fits(int32_t value, int32_t width)
{
    switch (width) {
    case 0:
        return value >= -128 && value <= 127;
    case 1:
        return value >= -32768 && value <= 32767;
    default:
        return true;
    }
}

const char* kindName(SerialisedArray::Kind kind)
{
    switch (kind) {
    case SerialisedArray::Kind::Bytes:
        return "byte";
    case SerialisedArray::Kind::Shorts:
        return "short";
    case SerialisedArray::Kind::Ints:
        return "int";
    default:
        return "Object";
    }
}

}

int32_t narrowestWidth(const SerialisedArray& array)
{
    if (array.kind == SerialisedArray::Kind::Bytes || array.kind == SerialisedArray::Kind::Nested)
        return 0;
    int32_t width = 0;
    for (int32_t v : array.values) {
        // Width only grows, so the result is the widest that any value needs. For {5, 300,
        // -70000}: 5 fits 0, 300 raises the width to 1 and -70000 raises it to 2.
        while (!fits(v, width))
            ++width;
    }
    return width;
}

void writeArray(ByteWriter& out, const SerialisedArray& array, const ArrayLayout& layout)
{
    using Kind = SerialisedArray::Kind;
    const size_t count = array.count();
    if (count > 65535)
        throw FormatError(std::string(kindName(array.kind)) + "[" + std::to_string(count)
                          + "]: a serialised array holds at most 65,535 elements");
    // With -1 the count width follows the count: 255 takes one byte and 256 takes two. An explicit
    // one-byte count above 255 fails on the next check.
    const bool wideCount = layout.wideCount < 0 ? count > 255 : layout.wideCount == 1;
    if (!wideCount && count > 255)
        throw FormatError(std::string(kindName(array.kind)) + "[" + std::to_string(count) + "]: a one-byte count holds at most 255");

    int32_t kind = kKindBytes;
    int32_t width = 0;
    switch (array.kind) {
    case Kind::Bytes:
        for (int32_t v : array.values) {
            // Both signed and unsigned byte values are accepted, and each is stored as its low 8
            // bits, so 255 and -1 both write FF.
            if (v < -128 || v > 255)
                throw FormatError("byte[]: " + std::to_string(v) + " is not a byte");
        }
        break;
    case Kind::Shorts:
    case Kind::Ints: {
        kind = array.kind == Kind::Shorts ? kKindShorts : kKindInts;
        const int32_t narrowest = narrowestWidth(array);
        width = layout.width < 0 ? narrowest : layout.width;
        if (width < 0 || width > 2 || (array.kind == Kind::Shorts && width > 1))
            throw FormatError(std::string(kindName(array.kind)) + "[]: element width " + std::to_string(width) + " cannot be stored");
        // A chosen width narrower than the values need is rejected rather than truncated.
        if (narrowest > width)
            throw FormatError(std::string(kindName(array.kind)) + "[]: a value needs more than "
                              + std::to_string(width == 0 ? 1 : width == 1 ? 2 : 4) + " bytes");
        break;
    }
    case Kind::Nested:
        kind = layout.nestedKind;
        // An Object[] keeps width 0, so its header is just the chosen kind plus the count bit.
        if (kind < 3 || kind > 7)
            throw FormatError("Object[]: kind " + std::to_string(kind) + " is not one of 3..7");
        break;
    }

    // The header packs width, count bit and kind; an int[] of width 2 with 300 elements writes 2
    // << 4 | 8 | 2 = 0x2A, then the count as u16, 2C 01.
    out.u8(static_cast<uint8_t>(width << 4 | (wideCount ? kWideCountBit : 0) | kind));
    if (wideCount)
        out.u16le(static_cast<uint16_t>(count));
    else
        out.u8(static_cast<uint8_t>(count));

    if (array.kind == Kind::Nested) {
        // Children use the default layout: the narrowest width and a count width set by each
        // child's own count.
        for (const SerialisedArray& child : array.children)
            writeArray(out, child);
        return;
    }
    for (int32_t v : array.values) {
        if (array.kind == Kind::Bytes || width == 0)
            out.u8(static_cast<uint8_t>(v));
        else if (width == 1)
            out.i16le(static_cast<int16_t>(v));
        else
            out.i32le(v);
    }
}

std::vector<uint8_t> encodeArray(const SerialisedArray& array, const ArrayLayout& layout)
{
    ByteWriter out;
    writeArray(out, array, layout);
    return out.take();
}

namespace {

SerialisedArray decodeLevel(ByteReader& in, int32_t depth, int32_t maxDepth)
{
    // The depth is checked before the header is read; the top level is depth 0, so depths 0
    // through maxDepth are read.
    if (depth > maxDepth)
        throw FormatError("serialised array: nested deeper than " + std::to_string(maxDepth) + " levels at byte "
                          + std::to_string(in.position()));
    const uint8_t header = in.u8();
    const int32_t count = header & kWideCountBit ? in.u16le() : in.u8();
    const int32_t kind = header & 7;
    const int32_t width = header >> 4;
    SerialisedArray array;
    // Kinds 3..7 all become Nested and the exact kind is not kept, so re-encoding writes
    // layout.nestedKind instead.
    if (kind >= 3) {
        array.kind = SerialisedArray::Kind::Nested;
        for (int32_t i = 0; i < count; ++i)
            array.children.push_back(decodeLevel(in, depth + 1, maxDepth));
        return array;
    }
    array.kind = kind == kKindBytes ? SerialisedArray::Kind::Bytes : kind == kKindShorts ? SerialisedArray::Kind::Shorts
                                                                                        : SerialisedArray::Kind::Ints;
    for (int32_t i = 0; i < count; ++i) {
        int32_t v;
        // Byte elements are sign-extended, so FF reads as -1. A short[] with a width of 2 or more
        // still reads two bytes.
        if (kind == kKindBytes || width == 0)
            v = static_cast<int8_t>(in.u8());
        else if (width == 1 || kind == kKindShorts)
            v = static_cast<int16_t>(in.u16le());
        else
            v = in.i32le();
        array.values.push_back(v);
    }
    return array;
}

}

SerialisedArray decodeArray(std::span<const uint8_t> data, size_t& at, int32_t maxDepth)
{
    ByteReader in(data, "serialised array");
    // Reading starts at at, and at is moved past the array only when the decode completes without
    // throwing.
    in.seek(at);
    SerialisedArray array = decodeLevel(in, 0, maxDepth);
    at = in.position();
    return array;
}

std::string describeArray(const SerialisedArray& array, size_t maxValues)
{
    std::string text = std::string(kindName(array.kind)) + "[" + std::to_string(array.count()) + "]";
    if (maxValues == 0)
        return text;
    text += " {";
    // maxValues applies at every nesting level; an int[20] with maxValues 16 shows 16 values, then
    // ", ... (4 more)".
    const size_t shown = std::min(array.count(), maxValues);
    for (size_t i = 0; i < shown; ++i) {
        if (i)
            text += ", ";
        text += array.kind == SerialisedArray::Kind::Nested ? describeArray(array.children[i], maxValues)
                                                            : std::to_string(array.values[i]);
    }
    if (shown < array.count())
        text += ", ... (" + std::to_string(array.count() - shown) + " more)";
    return text + "}";
}

}
