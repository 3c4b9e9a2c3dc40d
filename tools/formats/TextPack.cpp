/*
 * Reads and writes the text pack payload and the one-byte-counted string table, and converts
 * between UTF-16 text and the bytes the game's String constructor decodes. Writing and listings go
 * through encodingNamed, which needs a whole known name and throws on any other, with
 * encodeGameText and decodeGameText. textEncodingNamed instead matches names by prefix, the way
 * the game picks, and feeds decodeGameBytes and undecodedBytes, which reproduce what the game
 * shows and report where that differs from what was written. ByteWriter and ByteReader carry the
 * little-endian layouts, and FormatError reports data that does not fit.
 */
#include "tools/formats/TextPack.h"

#include "tools/formats/ByteReader.h"
#include "tools/formats/ByteWriter.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"

namespace tools {

namespace {

// Has no Unknown member, unlike TextEncoding, because encodingNamed throws instead of returning
// one.
enum class Encoding { Utf8, Latin1, Sjis };

// Only ASCII a..z are raised, so the UTF-8 name test ignores case without touching any other
// character.
std::u16string upperAscii(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return out;
}

Encoding encodingNamed(std::u16string_view name)
{
    std::u16string upper = upperAscii(name);
    if (upper == u"UTF-8" || upper == u"UTF8")
        return Encoding::Utf8;
    // These two compare the name as given, so they match only in exact case and in full, unlike
    // the prefix rule of textEncodingNamed.
    if (name == u"ISO-8859-1")
        return Encoding::Latin1;
    if (name == u"SJIS")
        return Encoding::Sjis;
    throw FormatError("text encoding \"" + utf16ToUtf8(name) + "\" is not one the game's String knows (UTF-8, UTF8, ISO-8859-1, SJIS)");
}

std::string describeUnit(char16_t c)
{
    static const char* hex = "0123456789ABCDEF";
    std::string text = "U+";
    // Emits four hex digits from the top nibble down, so 0x00E9 gives "U+00E9".
    for (int shift = 12; shift >= 0; shift -= 4)
        text.push_back(hex[(c >> shift) & 15]);
    return text;
}

}

std::vector<uint8_t> writeTextPack(const std::vector<TextBytes>& texts)
{
    // Keeps the count a positive s32 and four times it within 31 bits.
    if (texts.size() > 0x7FFFFFFF / 4)
        throw FormatError("text pack: too many texts");
    ByteWriter out;
    out.i32le(static_cast<int32_t>(texts.size()));
    // Kept in 64 bits so the check below sees an overflow before the cast to s32.
    int64_t end = 0;
    for (const TextBytes& text : texts) {
        // An absent text adds no bytes, so its end equals the previous one. An empty text is
        // written the same way and reads back as absent.
        if (text)
            end += static_cast<int64_t>(text->size());
        // 4 * (C + 1) is the count word plus the C offsets, so this bounds the whole payload. For
        // {"Hello", absent, "Bye!"} the ends are 5, 5, 9 and the payload is 16 + 9 = 25 bytes.
        if (end + 4 * (static_cast<int64_t>(texts.size()) + 1) > 0x7FFFFFFF)
            throw FormatError("text pack: the texts do not fit 32-bit offsets");
        out.i32le(static_cast<int32_t>(end));
    }
    for (const TextBytes& text : texts) {
        if (text)
            out.bytes(*text);
    }
    return out.take();
}

std::vector<TextBytes> readTextPack(std::span<const uint8_t> payload)
{
    ByteReader in(payload, "text pack");
    const int32_t count = in.i32le();
    // Checked before any offset is read, so an impossible count fails at once.
    if (count < 0 || static_cast<int64_t>(count) * 4 > static_cast<int64_t>(in.remaining()))
        throw FormatError("text pack: " + std::to_string(count) + " texts cannot fit in " + std::to_string(payload.size()) + " bytes");
    // e[0] = 0 is implied, so text i spans ends[i] .. ends[i + 1].
    std::vector<int32_t> ends { 0 };
    for (int32_t i = 0; i < count; ++i)
        ends.push_back(in.i32le());
    // As the game reads them: the text bytes as far as the data holds them, and a text whose
    // range does not lie in them absent.
    const std::span<const uint8_t> data = payload.subspan(in.position());
    std::vector<TextBytes> texts;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t start = ends[static_cast<size_t>(i)];
        const int64_t end = ends[static_cast<size_t>(i) + 1];
        // end <= start covers both equal offsets (absent) and offsets that run backwards.
        if (start < 0 || end <= start || end > static_cast<int64_t>(data.size()))
            texts.push_back(std::nullopt);
        else
            texts.push_back(std::vector<uint8_t>(data.begin() + start, data.begin() + end));
    }
    return texts;
}

std::vector<uint8_t> writeStringTable(const std::vector<std::vector<uint8_t>>& strings)
{
    if (strings.size() > 255)
        throw FormatError("string table: " + std::to_string(strings.size()) + " strings; the count is one byte");
    ByteWriter out;
    out.u8(static_cast<uint8_t>(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i) {
        if (strings[i].size() > 255)
            throw FormatError("string table: string " + std::to_string(i) + " has " + std::to_string(strings[i].size())
                              + " bytes; the length is one byte");
        out.u8(static_cast<uint8_t>(strings[i].size()));
        out.bytes(strings[i]);
    }
    return out.take();
}

std::vector<std::vector<uint8_t>> readStringTable(std::span<const uint8_t> data)
{
    ByteReader in(data, "string table");
    const int32_t count = in.u8();
    std::vector<std::vector<uint8_t>> strings;
    for (int32_t i = 0; i < count; ++i) {
        const size_t length = in.u8();
        // in.bytes throws FormatError when the length runs past the data.
        auto bytes = in.bytes(length, "string");
        strings.emplace_back(bytes.begin(), bytes.end());
    }
    // Bytes after the last string are not read, as the game does not read them.
    return strings;
}

std::vector<uint8_t> encodeGameText(std::u16string_view text, std::u16string_view encoding)
{
    const Encoding kind = encodingNamed(encoding);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // UTF-8 refuses U+0000 and surrogate halves, because at most three bytes encode one unit.
        // ISO-8859-1 takes 0x00..0xFF, zero included. SJIS takes only non-zero ASCII.
        const bool fits = kind == Encoding::Utf8 ? c != 0 && (c < 0xD800 || c > 0xDFFF)
            : kind == Encoding::Latin1           ? c <= 0xFF
                                                 : c != 0 && c < 0x80;
        if (!fits)
            throw FormatError("character " + std::to_string(i) + " (" + describeUnit(c) + ") cannot be written in "
                              + utf16ToUtf8(encoding) + " as the game decodes it");
        // In ISO-8859-1 and SJIS each unit is written as its own single byte.
        if (kind != Encoding::Utf8 || c < 0x80) {
            out.push_back(static_cast<uint8_t>(c));
        } else if (c < 0x800) {
            // For U+00E9 this gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
            out.push_back(static_cast<uint8_t>(0xC0 | c >> 6));
            out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        } else {
            // For U+20AC this gives E2, 82, AC.
            out.push_back(static_cast<uint8_t>(0xE0 | c >> 12));
            out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string decodeGameText(std::span<const uint8_t> bytes, std::u16string_view encoding)
{
    const Encoding kind = encodingNamed(encoding);
    std::u16string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = bytes[i];
        if (kind == Encoding::Latin1 || b < 0x80) {
            out.push_back(b);
        } else if (kind == Encoding::Sjis) {
            // Reached only for b >= 0x80, so the lead bytes are 0x80..0x9F and 0xE0..0xFF.
            // 0xA0..0xDF stand alone as one unit.
            const bool lead = b <= 0x9F || b >= 0xE0;
            if (lead && i + 1 < bytes.size()) {
                // The unit is the two-byte code itself, lead byte high, not a Unicode code point.
                out.push_back(static_cast<char16_t>(b << 8 | bytes[i + 1]));
                ++i;
            } else {
                out.push_back(lead ? u'\uFFFD' : b);
            }
        } else if (b >= 0xC0 && b <= 0xDF && i + 1 < bytes.size()) {
            out.push_back(static_cast<char16_t>((b & 0x1F) << 6 | (bytes[i + 1] & 0x3F)));
            ++i;
        } else if (b >= 0xE0 && b <= 0xEF && i + 2 < bytes.size()) {
            out.push_back(static_cast<char16_t>((b & 0x0F) << 12 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F)));
            i += 2;
        } else {
            // Stray bytes and the lead of a sequence cut off by the end each become U+FFFD. The
            // bytes after a cut-off lead are then decoded one by one.
            out.push_back(u'\uFFFD');
        }
    }
    return out;
}


TextEncoding textEncodingNamed(std::u16string_view name)
{
    // String::equalsNarrow and equalsIgnoreCaseNarrow: every character of the name is the fixed
    // name's at its place.
    const auto begins = [name](std::string_view fixed, bool anyCase) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        // A name longer than the fixed one fails, and a shorter one matches when it is a prefix.
        // So "utf" and the empty name both select UTF-8.
        if (name.size() > fixed.size())
            return false;
        for (size_t i = 0; i < name.size(); ++i) {
            // Going through uint8_t keeps a char from sign-extending into the unit.
            const char16_t f = static_cast<uint8_t>(fixed[i]);
            if (anyCase ? lower(name[i]) != lower(f) : name[i] != f)
                return false;
        }
        return true;
    };
    if (begins("UTF-8", true) || begins("UTF8", true))
        return TextEncoding::Utf8;
    if (begins("ISO-8859-1", false))
        return TextEncoding::Latin1;
    if (begins("SJIS", false))
        return TextEncoding::Sjis;
    return TextEncoding::Unknown;
}

std::u16string decodeGameBytes(std::span<const uint8_t> bytes, TextEncoding encoding)
{
    std::u16string units;
    const size_t n = bytes.size();
    // With Unknown the loop never runs, so every text decodes to the empty string.
    for (size_t i = 0; i < n && encoding != TextEncoding::Unknown;) {
        const uint32_t b0 = bytes[i];
        if (encoding == TextEncoding::Latin1) {
            units += static_cast<char16_t>(b0);
            i += 1;
        } else if (encoding == TextEncoding::Sjis) {
            if ((b0 >= 0x80 && b0 <= 0x9F) || b0 >= 0xE0) {
                // A lead byte as the last byte ends decoding, which drops it.
                if (i + 1 >= n)
                    break;
                units += static_cast<char16_t>(b0 * 256 + bytes[i + 1]);
                i += 2;
            } else {
                units += static_cast<char16_t>(b0);
                i += 1;
            }
        } else if (b0 < 0x80) {
            units += static_cast<char16_t>(b0);
            i += 1;
        } else if (b0 >= 0xC0 && b0 <= 0xDF) {
            if (i + 1 >= n)
                break;
            units += static_cast<char16_t>((b0 & 0x1F) << 6 | (bytes[i + 1] & 0x3F));
            i += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            // A cut-off sequence ends the loop, dropping its lead and the bytes after it.
            if (i + 2 >= n)
                break;
            // b0 << 12 is not masked; the cast to char16_t drops bits above 15, leaving b0's low
            // four bits. For example 0xE3 gives 0xE3000, which becomes 0x3000.
            units += static_cast<char16_t>(b0 << 12 | (bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F));
            i += 3;
        } else {
            // A stray byte yields no unit at all.
            i += 1;
        }
    }
    return units;
}

std::string undecodedBytes(std::span<const uint8_t> bytes, TextEncoding encoding)
{
    const auto at = [&](size_t i) {
        static const char* digits = "0123456789ABCDEF";
        return "byte " + std::to_string(i) + " (0x" + digits[bytes[i] >> 4] + digits[bytes[i] & 15] + ")";
    };
    const size_t n = bytes.size();
    // Walks the bytes as decodeGameBytes does and names only the first byte where the two differ.
    // Encodings other than SJIS and UTF-8 accept every byte here.
    for (size_t i = 0; i < n;) {
        const uint32_t b0 = bytes[i];
        if (encoding == TextEncoding::Sjis) {
            const bool lead = (b0 >= 0x80 && b0 <= 0x9F) || b0 >= 0xE0;
            if (lead && i + 1 >= n)
                return at(i) + " begins a two-byte code that the text's end cuts off: the game drops it";
            i += lead ? 2 : 1;
            continue;
        }
        if (encoding != TextEncoding::Utf8 || b0 < 0x80) {
            i += 1;
            continue;
        }
        // A length of 0 marks a stray byte, 0x80..0xBF or 0xF0..0xFF.
        const size_t length = b0 >= 0xC0 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : 0;
        if (length == 0)
            return at(i) + " begins no UTF-8 character: the game skips it";
        if (i + length > n)
            return at(i) + " begins a " + std::to_string(length) + "-byte character that the text's end cuts off: the game drops it";
        for (size_t k = 1; k < length; ++k) {
            // C0 80 passes this test, since 0x80 is a continuation byte, so the two-byte form of
            // U+0000 counts as decoded.
            if ((bytes[i + k] & 0xC0) != 0x80)
                return at(i) + " begins a " + std::to_string(length) + "-byte character, but " + at(i + k)
                    + " does not continue it: the game takes that byte into the character";
        }
        i += length;
    }
    return {};
}

}
