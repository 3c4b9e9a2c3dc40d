#pragma once
// The readable source of one text table (one entry of the text pack), content/texts/*.tsv.
// UTF-8, one item per line:
//
//   !table TAG COUNT   required, before any text: the table holds texts 0..COUNT-1; an id
//                      without a line of its own shows "TAG#id", so a screen that asks for a
//                      text nobody wrote says which one
//   N<TAB>text         text N; escapes as in constants.tsv (\\ \n \t \r \s \uXXXX)
//   # ...              comment; blank lines are ignored
//
// The same id means different things in different tables (the front end and the race each
// load their own), which is why each table is a file of its own.

#include "tools/formats/Issue.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct TextTableSource {
    std::string source;
    int tableLine = 0;
    std::string tag;
    int32_t count = 0;
    std::map<int32_t, std::u16string> texts;
    std::map<int32_t, int> lineOf;

    // Texts 0..count-1 with the placeholders filled in.
    std::vector<std::u16string> resolved() const;
};

inline constexpr int32_t kMaxTextTableCount = 32767;

// Syntax errors are appended to issues; the result holds the good lines.
TextTableSource parseTextTable(std::string_view text, const std::string& source, Issues& issues);

// Every listed id below the count, no text empty, no control character but the line feed, and
// every text writable in the game's text encoding (the string constant sc::kTextEncoding).
Issues lintTextTable(const TextTableSource& table, std::u16string_view encoding);

}
