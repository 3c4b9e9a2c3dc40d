#include "tools/builder/ContentLint.h"

#include "runtime/StringConstants.h"
#include "tools/formats/BarWriter.h"
#include "tools/builder/ConstantRoles.h"
#include "tools/formats/ModifiedUtf8.h"

#include <algorithm>
#include <functional>
#include <map>

namespace tools {

namespace sc = tolv::sc;

namespace {

// Puts the escapeConstant form of a text between double quotes, so that messages show exactly
// where the text starts and ends.
std::string quotedConstant(std::u16string_view text) { return "\"" + escapeConstant(text) + "\""; }

// Only the units a..z change; every other UTF-16 unit is copied as is, so "utf-8" becomes "UTF-8"
// and non-ASCII letters keep their case.
std::u16string upperAscii(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return out;
}

// Accepts only space through '~' (0x20..0x7E); control characters, DEL and anything non-ASCII
// fail. An empty text passes, because all_of over no elements is true.
bool isPrintableAscii(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c < 0x7F; });
}

// Callers pass only names that have already passed the printable-ASCII test, or fixed ASCII
// literals.
std::string narrow(std::u16string_view ascii) { return utf16ToUtf8(ascii); }

// Holds the table by reference, so the table must outlive the Linter. issues accumulates across
// all checks and is moved out once at the end.
struct Linter {
    const ConstantTable& table;
    Issues issues;

    int lineOf(int32_t n) const
    {
        auto it = table.lineOf.find(n);
        return it == table.lineOf.end() ? 0 : it->second;
    }
    void report(int32_t n, const std::string& message)
    {
        issues.push_back({ table.source, lineOf(n), "constant " + std::to_string(n) + ": " + message });
    }
    void reportFile(const std::string& message) { issues.push_back({ table.source, 0, message }); }
    // Points into the table's own map, or is nullptr when n is undefined. Most checks skip
    // undefined constants, because completeness already reports them.
    const std::u16string* text(int32_t n) const
    {
        auto it = table.texts.find(n);
        return it == table.texts.end() ? nullptr : &it->second;
    }

    // Reports missing numbers as runs rather than one issue each. The expected range is 0 up to
    // the larger of (highest number + 1) and kMinimumPoolSize. Example with a minimum of 6: if
    // only 0, 1 and 4 are defined, max is 4 and expectedEnd is 6. The loop reports "constants 2..3
    // are missing" as a hole below the highest number, then "constant 5 is missing" as needed for
    // the minimum size.
    void completeness()
    {
        // An empty table has no highest number, so rbegin below would be invalid; one file-wide
        // issue replaces the whole gap scan.
        if (table.texts.empty()) {
            reportFile("no constants at all; the pool needs constants 0.." + std::to_string(sc::kMinimumPoolSize - 1));
            return;
        }
        // texts is ordered by number, so its last key is the highest defined constant.
        int32_t max = table.texts.rbegin()->first;
        int32_t expectedEnd = std::max(max + 1, sc::kMinimumPoolSize);
        int32_t gapStart = -1;
        // Emits one issue for the open run gapStart..end-1 and resets the run. The reason depends
        // on whether the run lies above the highest defined number, where only the minimum size
        // requires it, or below it, where it is a hole.
        auto closeGap = [&](int32_t end) {
            if (gapStart < 0)
                return;
            std::string which = gapStart == end - 1 ? "constant " + std::to_string(gapStart) + " is"
                                                    : "constants " + std::to_string(gapStart) + ".." + std::to_string(end - 1) + " are";
            std::string why = gapStart > max
                ? "the pool must hold at least " + std::to_string(sc::kMinimumPoolSize) + " constants (0.."
                      + std::to_string(sc::kMinimumPoolSize - 1) + "), since the code uses numbers up to "
                      + std::to_string(sc::kMinimumPoolSize - 1) + " and never range-checks them"
                : "the pool must be complete from 0 to its highest number " + std::to_string(max);
            reportFile(which + " missing: " + why);
            gapStart = -1;
        };
        for (int32_t i = 0; i < expectedEnd; ++i) {
            if (table.texts.count(i) == 0) {
                if (gapStart < 0)
                    gapStart = i;
            } else {
                closeGap(i);
            }
        }
        // A run that reaches the end of the expected range is never closed inside the loop, so it
        // is closed here.
        closeGap(expectedEnd);
    }

    // Constant kEmptyText must be empty and every other constant must be non-empty. The message
    // for an empty constant suggests a placeholder built from its number, such as "c12".
    void emptiness()
    {
        for (const auto& [n, value] : table.texts) {
            if (n == sc::kEmptyText) {
                if (!value.empty())
                    report(n, "must be the empty text (it is every no-argument exception's message and the start of "
                              "many composed texts), found " + quotedConstant(value));
            } else if (value.empty()) {
                report(n, "is empty; only constant " + std::to_string(sc::kEmptyText) + " may be the empty text (use a placeholder such as \"c"
                              + std::to_string(n) + "\" when the role is unknown)");
            }
        }
    }

    // Joins the members of each "!same" group in a union-find, then groups the texts by value.
    // Within each value, the numbers are ascending because texts is ordered. Each later number is
    // reported against the first one unless both share a root. Example: if 5 and 9 both read "OK",
    // a group "9 5" gives root(9) == root(5) and nothing is reported; without that group, constant
    // 9 is reported against 5.
    void distinctness()
    {
        // Constants in one "!same" group may share a text.
        std::map<int32_t, int32_t> parent;
        // std::function lets the lambda call itself. A number that is not registered is its own
        // root, and each visited parent is rewritten to the root that is found (path compression).
        std::function<int32_t(int32_t)> root = [&](int32_t n) -> int32_t {
            auto it = parent.find(n);
            if (it == parent.end() || it->second == n)
                return n;
            return it->second = root(it->second);
        };
        for (size_t g = 0; g < table.sameGroups.size(); ++g) {
            const auto& group = table.sameGroups[g];
            for (int32_t n : group) {
                // The undefined number is still joined below, so the group's other members keep
                // their link.
                if (!text(n))
                    issues.push_back({ table.source, g < table.sameGroupLines.size() ? table.sameGroupLines[g] : 0,
                                       "!same names constant " + std::to_string(n) + ", which is not defined" });
                // emplace keeps an existing parent, so a constant that is listed in two groups
                // merges the two groups instead of leaving the first one.
                parent.emplace(n, n);
            }
            // Links roots rather than members, so that unions made by earlier groups are kept.
            for (size_t k = 1; k < group.size(); ++k)
                parent[root(group[k])] = root(group[0]);
        }

        std::map<std::u16string, std::vector<int32_t>> byText;
        for (const auto& [n, value] : table.texts) {
            // kEmptyText is left out because emptiness checks its value. Other empty constants
            // still group here under the empty text.
            if (n != sc::kEmptyText)
                byText[value].push_back(n);
        }
        for (const auto& [value, numbers] : byText) {
            if (numbers.size() < 2)
                continue;
            for (size_t k = 1; k < numbers.size(); ++k) {
                if (root(numbers[k]) == root(numbers[0]))
                    continue;
                report(numbers[k], "has the same text " + quotedConstant(value) + " as constant " + std::to_string(numbers[0])
                                       + "; game code compares constants, so give one of them another text, or declare "
                                         "\"!same " + std::to_string(numbers[0]) + " " + std::to_string(numbers[k])
                                       + "\" when both roles fix this value");
            }
        }
    }

    // Each test runs only when its constant is defined. The encoding test ignores ASCII case only
    // for the UTF-8 spellings: "utf8" passes, but "sjis" and "iso-8859-1" are reported. The
    // missing-property text is compared after upperAscii, so "Property Value Empty" passes.
    void fixedRoles()
    {
        if (auto t = text(sc::kZeroDigit); t && *t != u"0")
            report(sc::kZeroDigit, "is the zero digit put before one-digit seconds; it must be \"0\"");
        if (auto t = text(sc::kLineSeparator); t && *t != u"\n")
            report(sc::kLineSeparator, "is the line feed the wrapper inserts; it must be \"\\n\"");
        if (auto t = text(sc::kTextEncoding)) {
            std::u16string upper = upperAscii(*t);
            bool known = upper == u"UTF-8" || upper == u"UTF8" || *t == u"ISO-8859-1" || *t == u"SJIS";
            if (!known)
                report(sc::kTextEncoding, "names the text encoding; String knows only \"UTF-8\"/\"UTF8\" "
                                             "(any case), \"ISO-8859-1\" and \"SJIS\", found " + quotedConstant(*t)
                                             + " (every text would come out empty)");
        }
        if (auto t = text(sc::kPropertyValueEmpty); t && upperAscii(*t) != u"PROPERTY VALUE EMPTY")
            report(sc::kPropertyValueEmpty, "is the link literal the promotion refuses; it must equal the "
                                        "text getAppProperty returns for a missing key, \"PROPERTY VALUE EMPTY\", or a "
                                        "missing property would pass the link check");
        // size() counts UTF-16 units, so a single character outside the Basic Multilingual Plane,
        // which takes two units, is reported as well.
        if (auto t = text(sc::kTemplateSeparator); t && t->size() != 1)
            report(sc::kTemplateSeparator, "is the template separator; the template scan skips exactly one "
                                              "character after a name, so it must be one character");
    }

    // Stored names (one leading '/' dropped) of every resource constant.
    void resourceNames()
    {
        // Records whether a name belongs to a pack, because only packs get sub-pack files whose
        // names can collide.
        struct Name {
            int32_t constant;
            std::u16string stored;
            bool isPack;
        };
        std::vector<Name> names;
        // Skips undefined or empty texts, which are reported elsewhere. A name that fails the
        // archive rules, or that clashes with the fixed pool or descriptor name, is reported and
        // not collected, so the later pairwise checks see only valid names.
        auto collect = [&](int32_t n, bool isPack) {
            const std::u16string* t = text(n);
            if (!t || t->empty())
                return;
            std::u16string stored = storedEntryName(*t);
            std::string problem = checkDemoEntryName(stored);
            if (!problem.empty()) {
                report(n, "names an archive resource " + quotedConstant(*t) + ": " + problem);
                return;
            }
            std::u16string folded = foldAsciiCase(stored);
            if (folded == u"constants.bin" || folded == u"app.jad") {
                report(n, "names an archive resource " + quotedConstant(*t) + " that clashes with " + narrow(folded));
                return;
            }
            names.push_back({ n, stored, isPack });
        };
        for (int32_t n : roles::kPackNames)
            collect(n, true);
        for (int32_t n : roles::kResourceNames)
            collect(n, false);

        // Compares every pair. Packs are collected first, so when a pack and a plain resource
        // clash, the plain resource is the one reported.
        for (size_t a = 0; a < names.size(); ++a) {
            for (size_t b = a + 1; b < names.size(); ++b) {
                if (foldAsciiCase(names[a].stored) == foldAsciiCase(names[b].stored))
                    report(names[b].constant, "names the same archive resource as constant "
                                                  + std::to_string(names[a].constant) + " when ASCII case is ignored");
            }
        }

        const std::u16string* separator = text(sc::kSubPackSeparator);
        if (!separator || separator->empty())
            return; // reported as empty already
        // Tests the separator inside a sample name, "x" + separator + "1". A character in the
        // separator that archive names forbid is then reported once here rather than once per
        // pack.
        if (auto problem = checkDemoEntryName(u"x" + *separator + u"1"); !problem.empty())
            report(sc::kSubPackSeparator, "is the sub-pack separator, part of archive names: " + problem);

        // Sub-pack i of pack P is P + separator + i: no other resource may be named like that.
        std::vector<std::pair<int32_t, std::u16string>> others;
        // The candidates for a collision are every collected name, folded, plus the two fixed
        // entry names, which are marked with constant -1.
        for (const auto& name : names)
            others.push_back({ name.constant, foldAsciiCase(name.stored) });
        others.push_back({ -1, u"constants.bin" });
        others.push_back({ -1, u"app.jad" });
        // For pack P, another name collides when it is longer than P + separator, starts with it
        // ignoring case, and ends in digits only. With pack "maps" and separator "_", "maps_12" is
        // reported, while "maps_" (not longer) and "maps_a" are not. The pack never matches
        // itself, because its own name is shorter than the prefix.
        for (const auto& pack : names) {
            if (!pack.isPack)
                continue;
            std::u16string prefix = foldAsciiCase(pack.stored + *separator);
            for (const auto& [constant, other] : others) {
                if (other.size() <= prefix.size() || other.compare(0, prefix.size(), prefix) != 0)
                    continue;
                std::u16string_view rest = std::u16string_view(other).substr(prefix.size());
                bool digits = std::all_of(rest.begin(), rest.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
                if (digits)
                    report(pack.constant, "its sub-packs " + quotedConstant(pack.stored + *separator + u"<i>") + " would collide with "
                                              + (constant < 0 ? narrow(other) : "constant " + std::to_string(constant)));
            }
        }
    }

    // Checks each non-empty store name for printable ASCII, no blanks or forbidden file-name
    // characters, and not "." or "..". Duplicates are found after folding. The first constant in
    // roles::kStoreNames order is kept in seen, and a name that failed the first test still takes
    // part in the duplicate test. Path pieces need only printable ASCII, so an empty piece passes.
    void storeNames()
    {
        std::map<std::u16string, int32_t> seen;
        for (int32_t n : roles::kStoreNames) {
            const std::u16string* t = text(n);
            if (!t || t->empty())
                continue;
            if (!isPrintableAscii(*t) || t->find_first_of(u"/\\:*?<>|\" ") != std::u16string::npos || *t == u"." || *t == u"..")
                report(n, "is a record-store name and becomes part of a file name; use printable ASCII without "
                          "blanks or any of / \\ : * ? < > | \"");
            auto [it, inserted] = seen.emplace(foldAsciiCase(*t), n);
            if (!inserted)
                report(n, "names the same record store as constant " + std::to_string(it->second)
                              + " (store file names are lower-cased)");
        }
        for (int32_t n : roles::kStorePathPieces) {
            const std::u16string* t = text(n);
            if (t && !isPrintableAscii(*t))
                report(n, "is part of every record-store file name; use printable ASCII");
        }
    }

    void propertyKeys()
    {
        for (int32_t n : roles::kPropertyKeys) {
            const std::u16string* t = text(n);
            if (!t || t->empty())
                continue;
            // front() and back() are safe here because empty keys were skipped. Blanks are refused
            // only at the ends: " key" is reported, but "my key" passes.
            if (!isPrintableAscii(*t) || t->find(u':') != std::u16string::npos || t->front() == u' ' || t->back() == u' ')
                report(n, "is an app.jad key " + quotedConstant(*t)
                              + "; a key must be printable ASCII without ':' and without blanks at its ends");
        }
    }
};

}

// The format's own checkEntryName runs first, so its message wins. '/' is not in the demo's
// forbidden set, so a name such as "a/b" passes these rules. The ".bar" test runs on the folded
// name, so ".BAR" is refused as well, and the size guard keeps compare within bounds.
std::string checkDemoEntryName(std::u16string_view stored)
{
    std::string problem = checkEntryName(stored);
    if (!problem.empty())
        return problem;
    if (!isPrintableAscii(stored))
        return "use printable ASCII only in archive names";
    if (stored.find_first_of(u" \\:*?\"<>|") != std::u16string_view::npos)
        return "archive names must not contain blanks or any of \\ : * ? \" < > |";
    std::u16string folded = foldAsciiCase(stored);
    if (folded.size() >= 4 && folded.compare(folded.size() - 4, 4, u".bar") == 0)
        return "a name ending in \".bar\" is first looked up as a loose file beside the archive";
    return {};
}

// Every check runs whatever the earlier ones found, so one run reports all problems; the order
// only decides the order of the messages.
Issues lintConstants(const ConstantTable& table)
{
    Linter linter { table, {} };
    linter.completeness();
    linter.emptiness();
    linter.distinctness();
    linter.fixedRoles();
    linter.resourceNames();
    linter.storeNames();
    linter.propertyKeys();
    return std::move(linter.issues);
}

}
