/*
 * Converts UTF-16 text to and from Java's modified UTF-8, as writeUTF and readUTF use it, and
 * standard UTF-8 for the readable sources. modifiedUtf8Length sizes the encoding so writeUtf can
 * check the 65,535-byte limit first and encodeModifiedUtf8 can reserve its output. The decoders
 * fail differently: decodeModifiedUtf8 returns the text decoded so far with an error and offset,
 * while utf8ToUtf16 throws FormatError. utf16ToUtf8 never fails.
 */
#include "tools/formats/ModifiedUtf8.h"

#include "tools/formats/FormatError.h"

namespace tools {

size_t modifiedUtf8Length(std::u16string_view text)
{
    size_t length = 0;
    for (char16_t unit : text) {
        // Unit 0 falls to the two-byte case, so "a", U+0000, "é" measures 1 + 2 + 2 = 5 bytes;
        // each surrogate unit takes three.
        if (unit >= 0x0001 && unit <= 0x007F)
            length += 1;
        else if (unit <= 0x07FF)
            length += 2;
        else
            length += 3;
    }
    return length;
}

std::vector<uint8_t> encodeModifiedUtf8(std::u16string_view text)
{
    std::vector<uint8_t> out;
    out.reserve(modifiedUtf8Length(text));
    for (char16_t unit : text) {
        if (unit >= 0x0001 && unit <= 0x007F) {
            out.push_back(static_cast<uint8_t>(unit));
        } else if (unit <= 0x07FF) {
            // U+00E9 gives C3 A9; U+0000 gives C0 80.
            out.push_back(static_cast<uint8_t>(0xC0 | (unit >> 6)));
            out.push_back(static_cast<uint8_t>(0x80 | (unit & 0x3F)));
        } else {
            // Surrogate units are encoded one at a time, so U+1F600 (D83D DE00) becomes six bytes.
            out.push_back(static_cast<uint8_t>(0xE0 | (unit >> 12)));
            out.push_back(static_cast<uint8_t>(0x80 | ((unit >> 6) & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | (unit & 0x3F)));
        }
    }
    return out;
}

std::vector<uint8_t> writeUtf(std::u16string_view text)
{
    size_t length = modifiedUtf8Length(text);
    // Checked before encoding, so an oversized text is never encoded.
    if (length > kMaxUtfBytes)
        throw FormatError("text of " + std::to_string(text.size()) + " UTF-16 units needs " + std::to_string(length)
                          + " bytes of modified UTF-8; writeUTF allows at most 65535");
    std::vector<uint8_t> out;
    out.reserve(2 + length);
    // Big-endian length: 300 bytes gives 01 2C.
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(length));
    auto body = encodeModifiedUtf8(text);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

DecodedUtf decodeModifiedUtf8(std::span<const uint8_t> bytes)
{
    DecodedUtf result;
    size_t i = 0;
    // A failure keeps the units decoded before the bad byte in text; the offset counts from the
    // start of bytes.
    auto fail = [&](size_t at, std::string message) {
        result.error = std::move(message) + " at byte " + std::to_string(at) + " of " + std::to_string(bytes.size());
        result.errorOffset = at;
        return result;
    };
    auto isContinuation = [](uint8_t b) { return (b & 0xC0) == 0x80; };
    while (i < bytes.size()) {
        uint8_t c = bytes[i];
        // By high nibble: 0x0 to 0x7 is one byte (a raw 00 included), 0xC and 0xD two, 0xE three;
        // 0x8 to 0xB and 0xF reach the error.
        switch (c >> 4) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
            result.text.push_back(c);
            i += 1;
            break;
        case 12: case 13:
            if (bytes.size() - i < 2)
                return fail(i, "two-byte form runs past the end");
            if (!isContinuation(bytes[i + 1]))
                return fail(i + 1, "bad continuation byte");
            // Overlong forms are not checked, so C0 80 decodes to U+0000.
            result.text.push_back(static_cast<char16_t>((c & 0x1F) << 6 | (bytes[i + 1] & 0x3F)));
            i += 2;
            break;
        case 14:
            if (bytes.size() - i < 3)
                return fail(i, "three-byte form runs past the end");
            // A bad byte in either position is reported at the offset of the first continuation
            // byte.
            if (!isContinuation(bytes[i + 1]) || !isContinuation(bytes[i + 2]))
                return fail(i + 1, "bad continuation byte");
            result.text.push_back(
                static_cast<char16_t>((c & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F)));
            i += 3;
            break;
        default:
            return fail(i, c >= 0xF0 ? "four-byte lead byte (readUTF rejects it)" : "continuation byte in lead position");
        }
    }
    return result;
}

std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    size_t i = 0;
    auto fail = [&](const char* what) {
        throw FormatError(std::string("invalid UTF-8 (") + what + ") at byte " + std::to_string(i));
    };
    while (i < utf8.size()) {
        auto b0 = static_cast<uint8_t>(utf8[i]);
        uint32_t cp = 0;
        size_t extra = 0;
        uint32_t minimum = 0;
        if (b0 < 0x80) {
            cp = b0;
            extra = 0;
            minimum = 0;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            extra = 3;
            minimum = 0x10000;
        } else {
            fail("bad lead byte");
        }
        // Needs extra + 1 bytes from i: a lone E2 at the end leaves 1, which is not more than 2,
        // and fails.
        if (utf8.size() - i <= extra)
            fail("truncated sequence");
        for (size_t k = 1; k <= extra; ++k) {
            auto b = static_cast<uint8_t>(utf8[i + k]);
            if ((b & 0xC0) != 0x80)
                fail("bad continuation byte");
            cp = cp << 6 | (b & 0x3F);
        }
        // Unlike decodeModifiedUtf8, C0 80 is refused here as overlong; every message's offset is
        // the sequence's first byte.
        if (cp < minimum)
            fail("overlong form");
        if (cp >= 0xD800 && cp <= 0xDFFF)
            fail("encoded surrogate");
        if (cp > 0x10FFFF)
            fail("code point above U+10FFFF");
        // U+1F600 minus 0x10000 is 0xF600: 0x3D above and 0x200 below the tenth bit give D83D
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        // A high surrogate joins a following low one; any other surrogate unit becomes U+FFFD,
        // written EF BF BD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}
