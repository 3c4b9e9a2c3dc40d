/*
 * Parses the manifest into entries, one for each non-blank line of exactly three words: archive
 * name, kind and source path. A line with another word count, a kind missing from demoEntryKinds,
 * or an unsafe source path is reported with its line number and left out, and parsing goes on.
 * Names are checked later, when the entries are resolved.
 */
#include "tools/builder/DemoManifest.h"

#include "tools/builder/DemoBuild.h"
#include "tools/formats/SourceText.h"

namespace tools {

namespace {

// Lists the kind names joined by ", ", for the unknown-kind message.
std::string knownKinds()
{
    std::string out;
    for (const auto& kind : demoEntryKinds())
        out += (out.empty() ? "" : ", ") + std::string(kind.name);
    return out;
}

bool isKnownKind(const std::string& word)
{
    for (const auto& kind : demoEntryKinds()) {
        if (kind.name == word)
            return true;
    }
    return false;
}

}

std::vector<ManifestEntry> parseManifest(std::string_view text, const std::string& sourceName, Issues& issues)
{
    std::vector<ManifestEntry> entries;
    source::forEachLine(text, [&](int lineNumber, std::string_view line) {
        auto words = source::words(line);
        if (words.empty())
            return;
        if (words.size() != 3) {
            issues.push_back({ sourceName, lineNumber, "expected \"name kind source\", found "
                                                            + std::to_string(words.size()) + " fields" });
            return;
        }
        if (!isKnownKind(words[1])) {
            issues.push_back({ sourceName, lineNumber, "unknown kind \"" + words[1] + "\" (known: " + knownKinds() + ")" });
            return;
        }
        if (!source::safeRelativePath(words[2])) {
            issues.push_back({ sourceName, lineNumber, "source \"" + words[2]
                                                            + "\" must be a relative path inside the content folder" });
            return;
        }
        entries.push_back({ lineNumber, words[0], words[1], words[2] });
    });
    return entries;
}

}
