/*
 * Moves a string pool between constants.bin (an s32 count, then each string in writeUTF form) and
 * a text table of "N<TAB>text" lines using backslash escapes. parseConstantsTsv collects lines
 * into a ConstantTable keyed by number and reports bad lines to issues without stopping. toPool
 * then requires the numbers to run from 0 without gaps. readConstantsLenient keeps whatever it
 * could read together with an error message, and readConstants turns any error or leftover bytes
 * into a FormatError.
 */
#include "tools/formats/ConstantPool.h"
#include "tools/formats/SourceText.h"

#include "tools/formats/ByteReader.h"
#include "tools/formats/ByteWriter.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"

namespace tools {

std::vector<uint8_t> writeConstants(const std::vector<std::u16string>& pool)
{
    if (pool.size() > 0x7FFFFFFF)
        throw FormatError("constants.bin: too many strings for a signed 32-bit count");
    ByteWriter out;
    out.i32be(static_cast<int32_t>(pool.size()));
    for (size_t i = 0; i < pool.size(); ++i) {
        try {
            // An encoding that is too long is rethrown with the constant's index for context.
            out.utf(pool[i]);
        } catch (const FormatError& error) {
            throw FormatError("constants.bin: constant " + std::to_string(i) + ": " + error.what());
        }
    }
    return out.take();
}

ConstantsDump readConstantsLenient(std::span<const uint8_t> data)
{
    ConstantsDump dump;
    ByteReader in(data, "constants.bin");
    try {
        // Data shorter than four bytes fails here; the dump returns with count 0 and no texts.
        dump.count = in.i32be();
    } catch (const FormatError& error) {
        dump.error = error.what();
        return dump;
    }
    if (dump.count < 0) {
        dump.error = "constants.bin: negative count " + std::to_string(dump.count);
        return dump;
    }
    // The loop stops at the first broken string, and the strings before it stay in texts.
    for (int32_t i = 0; i < dump.count; ++i) {
        try {
            dump.texts.push_back(in.utf("constant " + std::to_string(i)));
        } catch (const FormatError& error) {
            dump.error = std::string(error.what()) + "; the count says " + std::to_string(dump.count) + ", "
                         + std::to_string(i) + " read";
            return dump;
        }
    }
    // Leftover bytes are only counted here; readConstants is the one that rejects them.
    dump.trailingBytes = in.remaining();
    return dump;
}

std::vector<std::u16string> readConstants(std::span<const uint8_t> data)
{
    ConstantsDump dump = readConstantsLenient(data);
    if (!dump.error.empty())
        throw FormatError(dump.error);
    if (dump.trailingBytes != 0)
        throw FormatError("constants.bin: " + std::to_string(dump.trailingBytes) + " bytes follow the last of its "
                          + std::to_string(dump.count) + " strings");
    return std::move(dump.texts);
}

std::vector<std::u16string> ConstantTable::toPool() const
{
    std::vector<std::u16string> pool;
    if (texts.empty())
        return pool;
    // The map is ordered, so rbegin holds the highest number. With keys {0, 1, 3}, max is 3 and
    // the missing 2 throws.
    int32_t max = texts.rbegin()->first;
    pool.reserve(static_cast<size_t>(max) + 1);
    for (int32_t i = 0; i <= max; ++i) {
        auto it = texts.find(i);
        if (it == texts.end())
            throw FormatError(source + ": constant " + std::to_string(i) + " is missing (the pool must be complete from 0 to "
                              + std::to_string(max) + ")");
        pool.push_back(it->second);
    }
    return pool;
}

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A constant number: decimal digits only, no sign, no leading zeros, small enough to be sane.
bool parseNumber(std::string_view text, int32_t& out)
{
    // Capping at six characters keeps value * 10 from overflowing; "100000" passes this test but
    // fails the 99999 check below. "0" is accepted and "07" is not.
    if (text.empty() || text.size() > 6)
        return false;
    if (text.size() > 1 && text[0] == '0')
        return false;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > 99999)
        return false;
    out = value;
    return true;
}

}

std::u16string unescapeConstant(std::string_view field)
{
    // Bytes of 0x80 and above gather in plain, so multibyte UTF-8 is converted whole; flush runs
    // before every escape so the output keeps the input's order.
    std::string plain; // UTF-8 runs between escapes are converted in one go
    std::u16string out;
    auto flush = [&] {
        if (!plain.empty()) {
            out += utf8ToUtf16(plain);
            plain.clear();
        }
    };
    for (size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            if (c == '\t')
                throw FormatError("raw tab inside the text (write it as \\t)");
            throw FormatError("raw control character " + std::to_string(byte) + " inside the text (use \\uXXXX)");
        }
        if (c != '\\') {
            plain.push_back(c);
            continue;
        }
        if (i + 1 >= field.size())
            throw FormatError("the text ends with a lone backslash (write a backslash as \\\\)");
        char e = field[++i];
        flush();
        switch (e) {
        case '\\': out.push_back(u'\\'); break;
        case 'n': out.push_back(u'\n'); break;
        case 't': out.push_back(u'\t'); break;
        case 'r': out.push_back(u'\r'); break;
        case 's': out.push_back(u' '); break;
        case 'u': {
            if (field.size() - i - 1 < 4)
                throw FormatError("\\u needs exactly four hex digits");
            int value = 0;
            for (int k = 1; k <= 4; ++k) {
                int digit = hexValue(field[i + k]);
                if (digit < 0)
                    throw FormatError("\\u needs exactly four hex digits");
                value = value * 16 + digit;
            }
            out.push_back(static_cast<char16_t>(value));
            i += 4;
            break;
        }
        default:
            throw FormatError(std::string("unknown escape \\") + e + " (known: \\\\ \\n \\t \\r \\s \\uXXXX)");
        }
    }
    flush();
    return out;
}

std::string escapeConstant(std::u16string_view text)
{
    // trailing marks where the final run of spaces begins. For "a b  " it is 3, so the inner space
    // stays raw and the output is "a b\s\s", which parseConstantsTsv accepts because no raw blank
    // ends the line.
    size_t trailing = text.size();
    while (trailing > 0 && text[trailing - 1] == u' ')
        --trailing;
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (unit == u' ' && i >= trailing)
            out += "\\s";
        else if (unit == u'\\')
            out += "\\\\";
        else if (unit == u'\n')
            out += "\\n";
        else if (unit == u'\t')
            out += "\\t";
        else if (unit == u'\r')
            out += "\\r";
        else if (unit >= 0x20 && unit < 0x7F)
            out.push_back(static_cast<char>(unit));
        else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out.push_back(hex[(unit >> shift) & 0xF]);
        }
    }
    return out;
}

std::string formatConstantsTsv(const std::vector<std::u16string>& pool)
{
    std::string out;
    for (size_t i = 0; i < pool.size(); ++i) {
        out += std::to_string(i);
        // An empty text is written as the bare number; parsing finds no tab, reads an empty field,
        // and restores the empty string.
        if (!pool[i].empty())
            out += "\t" + escapeConstant(pool[i]);
        out += "\n";
    }
    return out;
}

ConstantTable parseConstantsTsv(std::string_view text, const std::string& source, Issues& issues)
{
    ConstantTable table;
    table.source = source;
    // The byte-order mark is reported, then skipped so the rest of the file is still parsed.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        issues.push_back({ source, 1, "the file starts with a byte-order mark; save it as UTF-8 without one" });
        text.remove_prefix(3);
    }
    source::forEachLine(text, [&](int lineNumber, std::string_view line) {
        auto report = [&](const std::string& message) { issues.push_back({ source, lineNumber, message }); };

        // Lines holding only spaces and tabs, and lines starting with '#', are skipped.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#')
            return;

        if (line.front() == '!') {
            // "!same A B ..." (numbers separated by blanks); "# ..." after them is a comment.
            std::vector<std::string> words = source::words(line);
            if (words.empty() || words[0] != "!same") {
                report("unknown directive (the only one is \"!same A B ...\")");
                return;
            }
            std::vector<int32_t> group;
            bool good = true;
            for (size_t k = 1; k < words.size(); ++k) {
                int32_t number;
                if (!parseNumber(words[k], number)) {
                    report("\"" + std::string(words[k]) + "\" is not a constant number");
                    good = false;
                    break;
                }
                group.push_back(number);
            }
            // A group is kept only if every word is a valid number and there are at least two;
            // otherwise the whole directive is dropped after the report.
            if (good && group.size() < 2) {
                report("!same needs at least two constant numbers");
                good = false;
            }
            if (good) {
                table.sameGroups.push_back(std::move(group));
                table.sameGroupLines.push_back(lineNumber);
            }
            return;
        }

        // With no tab, the whole line is the number and the text is empty.
        size_t tab = line.find('\t');
        std::string_view numberText = line.substr(0, tab);
        std::string_view field = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        int32_t number;
        if (!parseNumber(numberText, number)) {
            report("expected \"N<TAB>text\" with N a constant number 0..99999 (no sign, no leading zeros), got \""
                   + std::string(numberText) + "\"");
            return;
        }
        // The line is reported and left out rather than having its trailing blank trimmed.
        if (!field.empty() && (field.back() == ' ' || field.back() == '\t')) {
            report("constant " + std::to_string(number)
                   + ": the text ends in a raw blank; write a trailing space as \\s so no editor can strip it");
            return;
        }
        std::u16string value;
        try {
            value = unescapeConstant(field);
        } catch (const FormatError& error) {
            report("constant " + std::to_string(number) + ": " + error.what());
            return;
        }
        // emplace keeps the first definition. lineOf is set only when an insert succeeds, so the
        // duplicate message names the line of that first definition.
        auto [it, inserted] = table.texts.emplace(number, std::move(value));
        if (!inserted) {
            report("constant " + std::to_string(number) + " is defined twice (first on line "
                   + std::to_string(table.lineOf[number]) + ")");
            return;
        }
        table.lineOf[number] = lineNumber;
    });
    return table;
}

}
