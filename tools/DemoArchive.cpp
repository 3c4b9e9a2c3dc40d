/*
 * Turns the manifest and the sources it names into the demo archive's bytes, and collects every
 * problem as an issue instead of stopping at the first. parseManifest splits the manifest into
 * entries. buildDemoArchive then checks the constants and jad entries, builds and lints the
 * constant pool, and walks the entries in manifest order, building each one's bytes by its kind
 * and handing them to a single ArchiveWriter. The pool is the shared state: @cN names, text
 * encodings, sub-pack separators and the descriptor lint all read it, so a damaged pool quietly
 * skips everything that needs it. Bytes come out only when no issue at all was recorded.
 */
#include "tools/DemoArchive.h"
#include "tools/SourceText.h"

#include "tools/ConstantPool.h"
#include "tools/ConstantRoles.h"
#include "tools/ContentLint.h"
#include "tools/PackDefinition.h"
#include "tools/PackLint.h"
#include "tools/TrackPack.h"
#include "tools/FormatError.h"
#include "tools/ModifiedUtf8.h"

#include <fstream>
#include <iterator>
#include <optional>

namespace tools {

namespace {


// A pack's base file under its own name, then sub-pack file i as name + separator + i.
void addPackFiles(ArchiveWriter& writer, const std::u16string& stored, const PackFiles& pack, const std::u16string& separator,
                  const std::string& manifestName, int line, Issues& issues)
{
    // A FormatError anywhere in this block ends the whole pack: the files after the failing one
    // are not added, and a single issue names the manifest line.
    try {
        writer.add(std::u16string_view(stored), pack.base);
        // File 0 is the base, so sub-pack numbers start at 1. A pack of three files gives name,
        // then name + separator + 1 and name + separator + 2.
        for (size_t i = 1; i < pack.fileCount(); ++i) {
            std::u16string name = subPackName(stored, separator, static_cast<int32_t>(i));
            // The caller checked the base name, but the separator and number can make a sub-pack
            // name unfit. The first unfit name stops the pack's remaining files.
            if (auto problem = checkDemoEntryName(name); !problem.empty()) {
                issues.push_back({ manifestName, line, "sub-pack \"" + utf16ToUtf8(name) + "\": " + problem });
                return;
            }
            writer.add(std::u16string_view(name), pack.file(i));
        }
    } catch (const FormatError& error) {
        issues.push_back({ manifestName, line, error.what() });
    }
}


}

// Lines are counted from 1 and split on '\n' only, and everything from a '#' on is dropped, so a
// comment may follow the fields. Each bad line gives one issue and is left out while the others
// still parse. Names and kinds are not checked against each other here.
std::vector<ManifestEntry> parseManifest(std::string_view text, const std::string& sourceName, Issues& issues)
{
    std::vector<ManifestEntry> entries;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        auto words = source::words(line);
        if (words.empty())
            continue;
        if (words.size() != 3) {
            issues.push_back({ sourceName, lineNumber, "expected \"name kind source\", found "
                                                            + std::to_string(words.size()) + " fields" });
            continue;
        }
        if (words[1] != "constants" && words[1] != "jad" && words[1] != "file" && words[1] != "respack" && words[1] != "strings") {
            issues.push_back({ sourceName, lineNumber, "unknown kind \"" + words[1] + "\" (known: constants, jad, file, respack, strings)" });
            continue;
        }
        // Sources are later resolved against the content folder, so a path that could leave it is
        // refused here, before any file is opened.
        if (!source::safeRelativePath(words[2])) {
            issues.push_back({ sourceName, lineNumber, "source \"" + words[2]
                                                            + "\" must be a relative path inside the content folder" });
            continue;
        }
        entries.push_back({ lineNumber, words[0], words[1], words[2] });
    }
    return entries;
}

DemoArchive buildDemoArchive(const std::filesystem::path& contentDir)
{
    DemoArchive result;
    Issues& issues = result.issues;
    const std::filesystem::path manifestPath = contentDir / "manifest.txt";
    const std::string manifestName = manifestPath.string();

    // Nothing else can be found without the manifest, so the result comes back with this one issue
    // and no bytes.
    auto manifestBytes = source::readFile(manifestPath);
    if (!manifestBytes) {
        issues.push_back({ manifestName, 0, "cannot read the manifest" });
        return result;
    }
    std::string manifestText(manifestBytes->begin(), manifestBytes->end());
    auto entries = parseManifest(manifestText, manifestName, issues);

    // These pointers into entries stay valid because the vector is not changed after parsing.
    const ManifestEntry* constantsEntry = nullptr;
    const ManifestEntry* jadEntry = nullptr;
    for (const auto& entry : entries) {
        // Only the constants and jad kinds must appear once. A second one is reported and the
        // first stays in use, and a wrong name is reported whichever entry it is on.
        const ManifestEntry** slot = entry.kind == "constants" ? &constantsEntry : entry.kind == "jad" ? &jadEntry : nullptr;
        if (!slot)
            continue;
        const char* wanted = entry.kind == "constants" ? "constants.bin" : "app.jad";
        if (*slot)
            issues.push_back({ manifestName, entry.line, "a second \"" + entry.kind + "\" entry (the first is on line "
                                                              + std::to_string((*slot)->line) + ")" });
        else
            *slot = &entry;
        if (entry.name != wanted)
            issues.push_back({ manifestName, entry.line, "the \"" + entry.kind + "\" entry must be named " + wanted
                                                              + " (the runtime opens it by that name)" });
    }
    if (!constantsEntry)
        issues.push_back({ manifestName, 0, "no \"constants\" entry: the runtime cannot start without constants.bin" });
    if (!jadEntry)
        issues.push_back({ manifestName, 0, "no \"jad\" entry: every app.jad key the game reads would be missing" });

    // The pool comes first: "@cN" names and the descriptor's lint depend on it.
    std::vector<std::u16string> pool;
    // Issues recorded before this point do not affect the pool. Only problems found while parsing
    // or linting the table leave it empty.
    if (constantsEntry) {
        auto path = contentDir / constantsEntry->source;
        auto bytes = source::readFile(path);
        if (!bytes) {
            issues.push_back({ manifestName, constantsEntry->line, "cannot read " + path.string() });
        } else {
            size_t before = issues.size();
            ConstantTable table = parseConstantsTsv(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                                    path.string(), issues);
            Issues lint = lintConstants(table);
            issues.insert(issues.end(), lint.begin(), lint.end());
            if (issues.size() == before)
                pool = table.toPool();
        }
    }

    ArchiveWriter writer;
    for (const auto& entry : entries) {
        std::string name = entry.name;
        int32_t role = -1;
        // "@c" with nothing after it is taken as a literal name. The six-digit limit keeps
        // std::stoul from overflowing. "@c289" gives n = 289, and with a 387-entry pool the entry
        // takes constant 289's text and role 289.
        if (name.size() > 2 && name.compare(0, 2, "@c") == 0) {
            std::string digits = name.substr(2);
            bool numeric = digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 6;
            size_t n = numeric ? std::stoul(digits) : 0;
            if (!numeric) {
                issues.push_back({ manifestName, entry.line, "\"" + name + "\" is not of the form @cN" });
                continue;
            }
            if (pool.empty())
                continue; // the pool's own problems are reported already
            if (n >= pool.size()) {
                issues.push_back({ manifestName, entry.line, "\"" + name + "\" names constant " + std::to_string(n)
                                                                  + ", beyond the pool's " + std::to_string(pool.size()) });
                continue;
            }
            name = utf16ToUtf8(pool[n]);
            // Only @cN names keep a role, so a pack given by its literal text is never linted as
            // the start-up or text pack.
            role = static_cast<int32_t>(n);
        }
        std::u16string stored;
        try {
            // The conversion or storedEntryName may refuse the name with a FormatError, and the
            // entry is then skipped.
            stored = storedEntryName(utf8ToUtf16(name));
        } catch (const FormatError& error) {
            issues.push_back({ manifestName, entry.line, "entry name: " + std::string(error.what()) });
            continue;
        }
        if (auto problem = checkDemoEntryName(stored); !problem.empty()) {
            issues.push_back({ manifestName, entry.line, "entry \"" + name + "\": " + problem });
            continue;
        }

        std::vector<uint8_t> bytes;
        auto path = contentDir / entry.source;
        if (entry.kind == "respack" || entry.kind == "strings") {
            if (pool.empty())
                continue; // texts need the encoding and sub-packs the separator of the pool
            auto file = source::readFile(path);
            if (!file) {
                issues.push_back({ manifestName, entry.line, "cannot read " + path.string() });
                continue;
            }
            std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
            // The index is inside the pool because a non-empty pool has passed the constants lint,
            // which asks for at least 387 constants.
            const std::u16string& encoding = pool[roles::kTextEncoding];
            if (entry.kind == "strings") {
                auto table = buildStringTable(text, path.string(), encoding, issues);
                if (!table)
                    continue;
                bytes = std::move(*table);
            } else if (role == roles::kTrackPack) {
                if (auto pack = buildTrackPack(text, path.string(), contentDir, issues))
                    addPackFiles(writer, stored, *pack, pool[roles::kSubPackSeparator], manifestName, entry.line, issues);
                continue;
            } else {
                PackDefinition definition = parsePackDefinition(text, path.string(), issues);
                auto pack = buildPack(definition, contentDir, encoding, issues);
                if (!pack)
                    continue;
                Issues lint = role == roles::kStartupPack ? lintStartupPack(*pack, path.string())
                    : role == roles::kTextPack            ? lintTextPack(*pack, path.string())
                                                          : Issues {};
                issues.insert(issues.end(), lint.begin(), lint.end());
                addPackFiles(writer, stored, *pack, pool[roles::kSubPackSeparator], manifestName, entry.line, issues);
                continue;
            }
        } else if (entry.kind == "constants") {
            if (pool.empty())
                continue;
            // constants.bin is written from the parsed pool, not copied from the TSV source.
            bytes = writeConstants(pool);
        } else {
            auto file = source::readFile(path);
            if (!file) {
                issues.push_back({ manifestName, entry.line, "cannot read " + path.string() });
                continue;
            }
            bytes = std::move(*file);
            // The descriptor is stored byte for byte either way. Only its lint against the pool is
            // skipped when the pool is empty.
            if (entry.kind == "jad" && !pool.empty()) {
                Issues lint = lintAppJad(bytes, pool, path.string());
                issues.insert(issues.end(), lint.begin(), lint.end());
            }
        }
        try {
            // A refusal from the writer becomes an issue for this entry, and later entries are
            // still tried.
            writer.add(std::u16string_view(stored), std::move(bytes));
        } catch (const FormatError& error) {
            issues.push_back({ manifestName, entry.line, error.what() });
        }
    }

    // Any issue, including ones from the manifest checks and the lints, leaves the bytes empty.
    if (!issues.empty())
        return result;
    try {
        result.layout = writer.layout();
        // If finish throws, the bytes are cleared so that a failed build carries no partial
        // archive.
        result.bytes = writer.finish();
    } catch (const FormatError& error) {
        issues.push_back({ manifestName, 0, error.what() });
        result.bytes.clear();
    }
    return result;
}

}
