/*
 * Reads a text table's source into a TextTableSource, checks the parsed table, and expands it into
 * the dense list of texts the text pack holds. parseTextTable goes through the lines in order. It
 * keeps the first `!table` line's tag and count, and each good `N<TAB>text` line with the line it
 * came from. Every bad line goes to the caller's issues and is skipped. lintTextTable then checks
 * the parsed texts, using `lineOf` to point at each one's line. resolved() turns the map into
 * texts 0..count-1, writing a placeholder for each id with no line.
 */
#include "tools/builder/TextTableSource.h"

#include "tools/formats/ConstantPool.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/SourceText.h"
#include "tools/formats/TextPack.h"

namespace tools {

// Ids at or above count are left out. Each missing id gets `tag#id`, widened one byte per char16_t
// unit. For example, tag "FE", count 3 and only text 1 written give {"FE#0", text 1, "FE#2"}.
std::vector<std::u16string> TextTableSource::resolved() const
{
    std::vector<std::u16string> out;
    for (int32_t id = 0; id < count; ++id) {
        auto it = texts.find(id);
        if (it != texts.end()) {
            out.push_back(it->second);
            continue;
        }
        std::string placeholder = tag + "#" + std::to_string(id);
        out.emplace_back(placeholder.begin(), placeholder.end());
    }
    return out;
}

TextTableSource parseTextTable(std::string_view text, const std::string& source, Issues& issues)
{
    TextTableSource table;
    table.source = source;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        issues.push_back({ source, 1, "the file starts with a byte-order mark; save it as UTF-8 without one" });
        text.remove_prefix(3);
    }
    source::forEachLine(text, [&](int lineNumber, std::string_view line) {
        auto report = [&](const std::string& message) { issues.push_back({ source, lineNumber, message }); };
        if (source::isBlankLine(line) || line.front() == '#')
            return;
        if (line.front() == '!') {
            auto words = source::words(line);
            int32_t count = 0;
            if (words.size() != 3 || words[0] != "!table" || !source::parseNumber(words[2], kMaxTextTableCount, count) || count < 1) {
                report("expected \"!table TAG COUNT\" with COUNT 1.." + std::to_string(kMaxTextTableCount));
                return;
            }
            // The first `!table` line stays in force. A repeat is reported and its tag and count
            // are ignored.
            if (table.tableLine) {
                report("a second !table line (the first is line " + std::to_string(table.tableLine) + ")");
                return;
            }
            table.tableLine = lineNumber;
            table.tag = words[1];
            table.count = count;
            return;
        }
        // Text lines met before the `!table` line are reported and dropped, not kept for later.
        if (!table.tableLine) {
            report("texts before the \"!table TAG COUNT\" line");
            return;
        }
        size_t tab = line.find('\t');
        int32_t id = 0;
        // The id is everything before the first tab. Everything after it, including any further
        // tabs, is the field.
        if (tab == std::string_view::npos || !source::parseNumber(line.substr(0, tab), kMaxTextTableCount, id)) {
            report("expected \"N<TAB>text\" with N a text id (no sign, no leading zeros)");
            return;
        }
        std::string_view field = line.substr(tab + 1);
        // A trailing blank would be invisible in the file. For example, "5<TAB>Press " is refused,
        // while "5<TAB>Press\s" is accepted.
        if (!field.empty() && (field.back() == ' ' || field.back() == '\t')) {
            report("text " + std::to_string(id) + ": the text ends in a raw blank; write a trailing space as \\s");
            return;
        }
        std::u16string value;
        try {
            value = unescapeConstant(field);
        } catch (const FormatError& error) {
            report("text " + std::to_string(id) + ": " + error.what());
            return;
        }
        // On a repeated id the first text stays, and its line from `lineOf` is named in the
        // report.
        auto [it, inserted] = table.texts.emplace(id, std::move(value));
        if (!inserted) {
            report("text " + std::to_string(id) + " is written twice (first on line " + std::to_string(table.lineOf[id]) + ")");
            return;
        }
        table.lineOf[id] = lineNumber;
    });
    if (!table.tableLine)
        issues.push_back({ source, 0, "no \"!table TAG COUNT\" line: the table's size is unknown" });
    return table;
}

// Each text gets at most one finding: after the first problem, `continue` moves on to the next id.
// The checks run in order: id within count, not empty, no control character, encodable. Tab and
// carriage return written as escapes count as control characters here, and so does 0x7F.
Issues lintTextTable(const TextTableSource& table, std::u16string_view encoding)
{
    Issues issues;
    for (const auto& [id, value] : table.texts) {
        auto report = [&](const std::string& message) {
            issues.push_back({ table.source, table.lineOf.at(id), "text " + std::to_string(id) + ": " + message });
        };
        if (id >= table.count) {
            report("lies beyond the table's " + std::to_string(table.count) + " texts (raise the count on the !table line)");
            continue;
        }
        if (value.empty()) {
            report("is empty; the game reads an empty text as \"no text\", which its screens do not expect");
            continue;
        }
        bool control = false;
        for (char16_t c : value)
            control = control || (c < 0x20 && c != u'\n') || c == 0x7F;
        if (control) {
            report("holds a control character other than the line feed");
            continue;
        }
        try {
            encodeGameText(value, encoding);
        } catch (const FormatError& error) {
            report(error.what());
        }
    }
    // The tag must be non-empty and made only of 0x21..0x7E, so a space is refused. The check runs
    // only when a `!table` line was read, because the parser has already reported a missing one.
    bool asciiTag = !table.tag.empty();
    for (char c : table.tag)
        asciiTag = asciiTag && c > 0x20 && c < 0x7F;
    if (table.tableLine && !asciiTag)
        issues.push_back({ table.source, table.tableLine, "the tag \"" + table.tag + "\" must be printable ASCII: it is part of every placeholder" });
    return issues;
}

}
