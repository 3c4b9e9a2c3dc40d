/*
 * Checks an app.jad descriptor against the string pool and collects the findings as Issues.
 * lintAppJad starts from the descriptor's format findings and parses it. It then passes one
 * JadLint, bundling the parsed descriptor, the pool, the source name and the shared issue list,
 * through five checks: required keys, MIDlet-1, MIDlet-Version, the keys whose values are links,
 * and links embedded in any value. Each check only appends findings, so one run reports all of
 * them. Keys the game reads come from pool constants, so a pool that lacks one produces a finding
 * instead of a check.
 */
#include "tools/builder/AppJadLint.h"

#include "runtime/StringConstants.h"
#include "tools/formats/AppJad.h"
#include "tools/builder/ConstantRoles.h"
#include "tools/formats/ModifiedUtf8.h"

#include <algorithm>
#include <cctype>

namespace tools {

namespace {

namespace sc = tolv::sc;

// The descriptor with the pool it is checked against, and the findings so far.
struct JadLint {
    // All four members are references, so a JadLint must not outlive the objects it was built
    // from, as in lintAppJad.
    const AppJad& jad;
    const std::vector<std::u16string>& pool;
    const std::string& source;
    Issues& issues;

    // Returns the line of the last entry with that name, because the loop does not stop at the
    // first match. Returns 0 when the key is absent, the same line number used for findings about
    // the whole file.
    int lineOf(const std::string& key) const
    {
        int line = 0;
        for (const auto& entry : jad.lines) {
            if (entry.name == key)
                line = entry.line;
        }
        return line;
    }
    std::string constantText(int32_t n) const
    {
        // A constant outside the pool gives an empty string, which every caller treats as "not
        // defined".
        return n >= 0 && static_cast<size_t>(n) < pool.size() ? utf16ToUtf8(pool[n]) : std::string();
    }
    void report(int line, const std::string& message) { issues.push_back({ source, line, message }); }
};

// The text split at every separator; with trim, each field without blanks at its ends.
std::vector<std::string> fieldsOf(const std::string& text, char separator, bool trim)
{
    // There is always at least one field, and adjacent separators give empty fields. trim strips
    // spaces only: "a, ,b" split at ',' with trim gives "a", "" and "b", and empty text gives one
    // empty field.
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        std::string field = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (trim) {
            size_t b = field.find_first_not_of(' '), e = field.find_last_not_of(' ');
            field = b == std::string::npos ? std::string() : field.substr(b, e - b + 1);
        }
        fields.push_back(std::move(field));
        if (at == std::string::npos)
            return fields;
        start = at + 1;
    }
}

// The MIDlet attributes and every key the game reads, each with a value.
void checkRequiredKeys(JadLint& lint)
{
    struct Required {
        std::string key;
        std::string why;
    };
    // The MIDlet attributes come first. Each key from kPropertyKeys is appended only if not
    // already listed, so a key is checked once and keeps its first reason.
    std::vector<Required> required = {
        { "MIDlet-Name", "the usual MIDlet attribute" },
        { "MIDlet-Vendor", "the usual MIDlet attribute" },
        { "MIDlet-Version", "the usual MIDlet attribute" },
        { "MIDlet-1", "names the MIDlet class" },
    };
    for (int32_t n : roles::kPropertyKeys) {
        std::string key = lint.constantText(n);
        if (key.empty()) {
            lint.report(0, "cannot check the key of constant " + std::to_string(n) + ": the pool does not define it");
            continue;
        }
        if (std::none_of(required.begin(), required.end(), [&](const Required& r) { return r.key == key; }))
            required.push_back({ key, "the game reads it (the text of constant " + std::to_string(n) + ")" });
    }
    for (const auto& r : required) {
        const std::string* value = lint.jad.get(r.key);
        if (!value)
            lint.report(0, "property \"" + r.key + "\" is missing; " + r.why
                               + " (getAppProperty would answer \"PROPERTY VALUE EMPTY\")");
        else if (value->empty())
            lint.report(lint.lineOf(r.key), "property \"" + r.key + "\" has an empty value; " + r.why);
    }
}

// MIDlet-1 is "<name>, <icon>, <class>" and names the game's MIDlet class.
void checkMidletEntry(JadLint& lint)
{
    const std::string* midlet = lint.jad.get("MIDlet-1");
    if (!midlet)
        return;
    auto fields = fieldsOf(*midlet, ',', true);
    // Only fields 0 and 2 are tested, so an empty icon field passes: "Game, , <class>" is
    // accepted.
    if (fields.size() != 3 || fields[0].empty() || fields[2] != roles::kMidletClass)
        lint.report(lint.lineOf("MIDlet-1"), "MIDlet-1 must be \"<name>, <icon>, " + std::string(roles::kMidletClass)
                                                  + "\" (name, icon, MIDlet class), found \"" + *midlet + "\"");
}

// MIDlet-Version is major.minor[.micro], each 0..99 as MIDP 2.0 asks.
void checkMidletVersion(JadLint& lint)
{
    const std::string* version = lint.jad.get("MIDlet-Version");
    if (!version)
        return;
    auto parts = fieldsOf(*version, '.', false);
    bool good = parts.size() >= 2 && parts.size() <= 3;
    for (const auto& part : parts) {
        good = good && part.size() >= 1 && part.size() <= 2
               && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    if (!good)
        lint.report(lint.lineOf("MIDlet-Version"), "MIDlet-Version must be major.minor[.micro], found \"" + *version + "\"");
}

// Values handed to the browser as they stand, and the base link of the game entries with its
// placeholder filled in, must be demo links.
void checkLinkKeys(JadLint& lint)
{
    // Each link key with a non-empty value is checked exactly as written. Keys the pool does not
    // define are skipped here.
    for (int32_t n : roles::kLinkKeys) {
        std::string key = lint.constantText(n);
        const std::string* value = key.empty() ? nullptr : lint.jad.get(key);
        if (value && !value->empty()) {
            if (auto problem = checkDemoLink(*value); !problem.empty())
                lint.report(lint.lineOf(key), "property \"" + key + "\" (constant " + std::to_string(n)
                                                  + ") is a link handed to the browser: " + problem);
        }
    }
    std::string key = lint.constantText(sc::kPromoLinkTemplateKey);
    const std::string* value = key.empty() ? nullptr : lint.jad.get(key);
    if (!value || value->empty())
        return;
    // Only the first placeholder is replaced by "1", so checkDemoLink sees a filled-in link
    // instead of the placeholder text.
    std::string link = *value;
    std::string placeholder = lint.constantText(sc::kTemplatePlaceholder);
    if (!placeholder.empty()) {
        size_t at = link.find(placeholder);
        if (at != std::string::npos)
            link.replace(at, placeholder.size(), "1");
    }
    if (auto problem = checkDemoLink(link); !problem.empty())
        lint.report(lint.lineOf(key), "property \"" + key + "\" (constant " + std::to_string(sc::kPromoLinkTemplateKey)
                                          + ") is the base of every game link: " + problem);
}

// Any link inside any value (templates hold name=link; pairs) must be a demo link too.
void checkEmbeddedLinks(JadLint& lint)
{
    // The terminator ends a link inside name=link; pairs. With an empty terminator, only a byte at
    // or below 0x20 or the end of the value ends a link.
    const std::string terminator = lint.constantText(sc::kTemplateTerminator);
    auto schemeChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '.' || c == '-'; };
    for (const auto& entry : lint.jad.lines) {
        const std::string& value = entry.value;
        size_t at = 0;
        while ((at = value.find("://", at)) != std::string::npos) {
            size_t begin = at;
            while (begin > 0 && schemeChar(value[begin - 1]))
                --begin;
            size_t end = at + 3;
            while (end < value.size() && static_cast<unsigned char>(value[end]) > 0x20
                   && (terminator.empty() || value.compare(end, terminator.size(), terminator) != 0))
                ++end;
            std::string link = value.substr(begin, end - begin);
            if (auto problem = checkDemoLink(link); !problem.empty())
                lint.report(entry.line, "the link \"" + link + "\" in property \"" + entry.name + "\": " + problem);
            // The search resumes at the link's end, so no part of a link is scanned twice.
            at = end;
        }
    }
}

}

Issues lintAppJad(std::span<const uint8_t> bytes, const std::vector<std::u16string>& pool, const std::string& source)
{
    // The format findings come first in the list, followed by the lint findings in the order the
    // checks run.
    Issues issues = checkAppJadFormat(bytes, source);
    AppJad jad = parseAppJad(bytes);
    JadLint lint { jad, pool, source, issues };
    checkRequiredKeys(lint);
    checkMidletEntry(lint);
    checkMidletVersion(lint);
    checkLinkKeys(lint);
    checkEmbeddedLinks(lint);
    return issues;
}

}
