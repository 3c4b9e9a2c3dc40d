#pragma once
// Small pieces shared by the parsers of the readable sources: lines, blank-separated words and
// plain decimal numbers.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::source {

// Calls visit(lineNumber, line) for every line, the line without its CR LF or LF.
template<typename Visit>
void forEachLine(std::string_view text, Visit visit)
{
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        visit(lineNumber, line);
    }
}

inline bool isBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The blank-separated words of a line, up to a '#' that starts a comment.
inline std::vector<std::string> words(std::string_view line)
{
    if (size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < line.size()) {
        size_t start = line.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        size_t end = line.find_first_of(" \t", start);
        out.emplace_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        pos = end == std::string_view::npos ? line.size() : end;
    }
    return out;
}

// The whole file, or nothing when it cannot be read.
inline std::optional<std::vector<uint8_t>> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// A path named by a source must stay inside the content folder: relative, without "..".
inline bool safeRelativePath(const std::string& text)
{
    std::filesystem::path path(text);
    if (text.empty() || path.is_absolute() || path.has_root_name() || path.has_root_directory())
        return false;
    for (const auto& part : path) {
        if (part == "..")
            return false;
    }
    return true;
}

// A decimal number 0..max without sign or leading zeros.
inline bool parseNumber(std::string_view text, int32_t max, int32_t& out)
{
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return false;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > max)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

}
