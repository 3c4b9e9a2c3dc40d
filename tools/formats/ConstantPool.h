#pragma once
// The string-constant pool "/constants.bin" and its readable source.
//
// Binary: s32 count (big-endian), then count strings as DataOutputStream.writeUTF writes them.
// Constant i is string i. The runtime never range-checks an index, so the pool must hold every
// number the code uses (at least kMinimumPoolSize strings, runtime/StringConstants.h).
//
// Readable source (content/constants.tsv), UTF-8, one item per line:
//   N<TAB>text      constant N; the text runs to the end of the line
//   N               constant N is the empty text (a trailing tab is optional)
//   # ...           comment;  blank lines are ignored
//   !same A B ...   constants A, B, ... may share one text (their roles fix the same value)
// Escapes in text: \\ \n \t \r, \s (a space; required for a trailing space, so that editors
// that strip trailing blanks cannot change a text), \uXXXX (one UTF-16 unit, 4 hex digits).
// Raw control characters are refused; any other character may appear as UTF-8.

#include "tools/formats/Issue.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// constants.bin bytes. Throws FormatError when a text exceeds writeUTF's 65,535 bytes.
std::vector<uint8_t> writeConstants(const std::vector<std::u16string>& pool);

// Strict reader: throws FormatError (with the string number and byte offset) on a negative
// count, a pool shorter than its count, malformed modified UTF-8 or bytes after the last string.
std::vector<std::u16string> readConstants(std::span<const uint8_t> data);

// Lenient reader for inspection: every string read before the damage, plus what went wrong.
struct ConstantsDump {
    int32_t count = 0;
    std::vector<std::u16string> texts;
    std::string error;   // empty when all count strings were read
    size_t trailingBytes = 0;
};
ConstantsDump readConstantsLenient(std::span<const uint8_t> data);

// The readable table, as parsed: it may have gaps, which the lint reports.
struct ConstantTable {
    std::string source;
    std::map<int32_t, std::u16string> texts;
    std::map<int32_t, int> lineOf;                // source line of each constant
    std::vector<std::vector<int32_t>> sameGroups; // from "!same" lines
    std::vector<int> sameGroupLines;

    // Pool of constants 0..max. Throws FormatError when a number is missing.
    std::vector<std::u16string> toPool() const;
};

// Parses the TSV text; syntax errors are appended to issues (the table holds the good lines).
ConstantTable parseConstantsTsv(std::string_view text, const std::string& source, Issues& issues);

// The text in the TSV escape form (ASCII only: non-ASCII as \uXXXX, trailing spaces as \s).
std::string escapeConstant(std::u16string_view text);

// Inverse of the escapes above on one TSV text field (UTF-8). Throws FormatError.
std::u16string unescapeConstant(std::string_view field);

// A TSV that parses back to exactly this pool.
std::string formatConstantsTsv(const std::vector<std::u16string>& pool);

}
