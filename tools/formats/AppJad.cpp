/*
 * Writes, parses and checks the app.jad descriptor, whose lines are name: value pairs. writeAppJad
 * refuses any property that parseAppJad would read back differently, so whatever it writes parses
 * back to the same pairs. parseAppJad splits lines at LF, keeps every line in order and keeps the
 * last value for each name. checkAppJadFormat does not parse; it walks the raw bytes once and
 * reports each break of the demo rules. checkDemoLink stands apart: it checks a link string by its
 * scheme and host.
 */
#include "tools/formats/AppJad.h"

#include "tools/formats/FormatError.h"

#include <algorithm>
#include <set>

namespace tools {

namespace {

// Every byte up to 0x20, control characters included, counts as a blank, which is how the parser
// trims. The cast stops bytes from 0x80 up, which are negative as a signed char, from passing as
// blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Accepts 0x20 through 0x7E only. A byte from 0x80 up is negative as a signed char, so it fails
// the first test either way.
bool printableAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Folds only ASCII A..Z; every other byte is kept as it is.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}

std::vector<uint8_t> writeAppJad(const AppProperties& properties)
{
    std::string text;
    std::set<std::string> seen;
    for (const auto& [name, value] : properties) {
        // fail throws, so the first check that fails ends the write, and no text for any property
        // is returned.
        auto fail = [&](const std::string& why) { throw FormatError("app.jad property \"" + name + "\": " + why); };
        if (name.empty())
            fail("the name is empty");
        if (!printableAscii(name) || !printableAscii(value))
            fail("only printable ASCII is allowed in names and values");
        if (name.find(':') != std::string::npos)
            fail("a name cannot contain ':' (the first colon ends the name)");
        // Compares the trimmed name with itself, so " key" or "key\t" fails here.
        if (trim(name) != name)
            fail("the name has blanks at its ends, which the parser trims");
        if (trim(value) != value)
            fail("the value has blanks at its ends, which the parser trims");
        if (!seen.insert(name).second)
            fail("the name is repeated");
        // CR LF follows every property, the last one too, as checkAppJadFormat demands. Properties
        // keep the order they were given in.
        text += name + ": " + value + "\r\n";
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Points into properties, so the pointer is valid only while this AppJad lives and properties is
// not changed.
const std::string* AppJad::get(const std::string& name) const
{
    auto it = properties.find(name);
    return it == properties.end() ? nullptr : &it->second;
}

AppJad parseAppJad(std::span<const uint8_t> bytes)
{
    AppJad jad;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t pos = 0;
    int lineNumber = 0;
    // Each pass takes one line. For a last line without LF, eol is text.size() and pos becomes
    // size + 1, which ends the loop.
    while (pos < text.size()) {
        ++lineNumber;
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        // Only a CR right before the LF is removed here. A CR inside the line stays part of the
        // name or the value.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The first colon splits the line: "a: b:c" gives the name "a" and the value "b:c".
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            jad.skipped.push_back({ "", lineNumber, line.empty() ? "empty line skipped" : "line without ':' skipped" });
            continue;
        }
        AppJadLine entry { lineNumber, std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))) };
        // A later duplicate overwrites the value in the map, while lines keeps both entries.
        jad.properties[entry.name] = entry.value;
        jad.lines.push_back(std::move(entry));
    }
    return jad;
}

Issues checkAppJadFormat(std::span<const uint8_t> bytes, const std::string& source)
{
    Issues issues;
    auto report = [&](int line, const std::string& message) { issues.push_back({ source, line, message }); };
    if (bytes.empty()) {
        report(0, "the descriptor is empty");
        return issues;
    }
    size_t start = 0;
    // Once reported, the mark is skipped, so its three bytes are not also reported as non-ASCII.
    // lineStart still begins at 0, so the first name in the duplicate check includes them.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        report(1, "starts with a UTF-8 byte-order mark; the parser would make it part of the first name");
        start = 3;
    }

    int line = 1;
    size_t lineStart = 0;
    std::set<std::string> names;
    for (size_t i = start; i < bytes.size(); ++i) {
        uint8_t b = bytes[i];
        if (b == '\n') {
            // The i == 0 test guards bytes[i - 1]. An LF as the very first byte has no CR before
            // it.
            if (i == 0 || bytes[i - 1] != '\r')
                report(line, "line ends in LF without CR (the demo descriptor uses CR LF)");
            std::string_view content(reinterpret_cast<const char*>(bytes.data()) + lineStart, i - lineStart);
            if (!content.empty() && content.back() == '\r')
                content.remove_suffix(1);
            // Content is judged only when an LF is reached. A last line without an LF gets only
            // the end-of-file report below.
            if (content.empty()) {
                report(line, "empty line: the parser's colon search would run into the next line");
            } else {
                size_t colon = content.find(':');
                if (colon == std::string_view::npos) {
                    report(line, "no ':' on the line: the parser's colon search would run into the next line");
                } else {
                    std::string name(trim(content.substr(0, colon)));
                    if (name.empty())
                        report(line, "empty property name");
                    else if (!names.insert(name).second)
                        report(line, "property \"" + name + "\" is defined twice (the later value would win)");
                }
            }
            ++line;
            lineStart = i + 1;
            continue;
        }
        // A CR is not judged as a control character. It is fine only when an LF follows it.
        if (b == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n')
                report(line, "CR not followed by LF");
            continue;
        }
        // The offset counts from the start of the file, any byte-order mark included. For example,
        // 0xE9 at offset 5 is reported as "byte 233 at offset 5 is not ASCII".
        if (b >= 0x80)
            report(line, "byte " + std::to_string(b) + " at offset " + std::to_string(i) + " is not ASCII");
        else if (b < 0x20 || b == 0x7F)
            report(line, "control character " + std::to_string(b) + " at offset " + std::to_string(i));
    }
    // lineStart falls short of the end only when bytes follow the last LF.
    if (lineStart < bytes.size())
        report(line, "the last line does not end in CR LF");
    return issues;
}

std::string checkDemoLink(std::string_view text)
{
    // Each test returns the first reason it finds, so length is judged before emptiness.
    if (text.size() > 2048)
        return "longer than 2,048 characters";
    if (text.empty())
        return "empty";
    // Bytes from 0x80 up fail one of the two tests whether char is signed or not.
    for (char c : text) {
        if (c <= 0x20 || c >= 0x7F)
            return "contains a blank, a control character or non-ASCII";
    }
    std::string lowered = lower(text);
    std::string_view rest;
    if (lowered.rfind("https://", 0) == 0)
        rest = std::string_view(lowered).substr(8);
    else if (lowered.rfind("http://", 0) == 0)
        rest = std::string_view(lowered).substr(7);
    else
        return "not an http or https link";
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos)
        return "carries a user name";
    std::string_view host = authority.substr(0, authority.find(':'));
    if (host.empty())
        return "has no host";
    if (host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-") != std::string_view::npos)
        return "the host is not a plain domain name";
    for (std::string_view domain : { "example.org", "example.com", "example.net" }) {
        if (host == domain || endsWith(host, "." + std::string(domain)))
            return {};
    }
    for (std::string_view tld : { ".example", ".test", ".invalid" }) {
        if (endsWith(host, tld))
            return {};
    }
    return "the host \"" + std::string(host) + "\" is not under a reserved example domain (example.org, ...)";
}

}
