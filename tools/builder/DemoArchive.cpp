#include "tools/builder/DemoArchive.h"

#include "runtime/StringConstants.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/ContentLint.h"
#include "tools/builder/DemoBuild.h"
#include "tools/builder/DemoEntries.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/builder/PackLint.h"
#include "tools/builder/PromoDemo.h"
#include "tools/formats/SourceText.h"
#include "tools/builder/SpriteSlotLint.h"

#include <array>
#include <optional>

namespace tools {

namespace sc = tolv::sc;

// The kinds of manifest entry, each one function that adds its entries to the archive.
std::span<const DemoEntryKind> demoEntryKinds()
{
    static const DemoEntryKind kinds[] = {
        { "constants", addConstantsEntry },
        { "jad", addJadEntry },
        { "file", addFileEntry },
        { "respack", addResourcePackEntry },
        { "strings", addStringTableEntry },
        { "promo", addPromoEntry },
    };
    return kinds;
}

// The packs the game reads in a known shape, by the constant that names them.
PackCheck packCheckFor(int32_t constant)
{
    struct Entry {
        int32_t constant;
        PackCheck check;
    };
    static const Entry checks[] = {
        { sc::kStartupPack, lintStartupPack },
        { sc::kTextPack, lintTextPack },
        { sc::kSpritePack, lintSpritePack },
    };
    for (const auto& entry : checks) {
        if (entry.constant == constant)
            return entry.check;
    }
    return nullptr;
}

namespace {

// The manifest's entries; nothing (reported) when the manifest cannot be read.
std::optional<std::vector<ManifestEntry>> readManifest(DemoBuild& build)
{
    auto bytes = source::readFile(build.contentDir / "manifest.txt");
    if (!bytes) {
        build.issues.push_back({ build.manifestName, 0, "cannot read the manifest" });
        return std::nullopt;
    }
    return parseManifest(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), build.manifestName,
                         build.issues);
}

// The runtime opens the pool and the descriptor by fixed names, and cannot start without either:
// exactly one entry of each kind, under that name. Returns the constants entry, if any.
const ManifestEntry* checkFixedEntries(DemoBuild& build, const std::vector<ManifestEntry>& entries)
{
    struct Fixed {
        const char* kind;
        const char* name;
        const char* whenMissing;
        const ManifestEntry* found = nullptr;
    };
    std::array<Fixed, 2> fixed { {
        { "constants", "constants.bin", "the runtime cannot start without constants.bin" },
        { "jad", "app.jad", "every app.jad key the game reads would be missing" },
    } };
    for (const auto& entry : entries) {
        for (auto& f : fixed) {
            if (entry.kind != f.kind)
                continue;
            if (f.found)
                build.report(entry, "a second \"" + entry.kind + "\" entry (the first is on line " + std::to_string(f.found->line) + ")");
            else
                f.found = &entry;
            if (entry.name != f.name)
                build.report(entry, "the \"" + entry.kind + "\" entry must be named " + f.name
                                        + " (the runtime opens it by that name)");
        }
    }
    for (const auto& f : fixed) {
        if (!f.found)
            build.issues.push_back({ build.manifestName, 0, "no \"" + std::string(f.kind) + "\" entry: " + f.whenMissing });
    }
    return fixed[0].found;
}

// The pool comes first: "@cN" names, texts and the descriptor's lint depend on it. It stays
// empty when the table has problems.
void loadPool(DemoBuild& build, const ManifestEntry& constants)
{
    auto bytes = build.readSource(constants);
    if (!bytes)
        return;
    const std::string source = (build.contentDir / constants.source).string();
    size_t before = build.issues.size();
    ConstantTable table = parseConstantsTsv(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                            source, build.issues);
    Issues lint = lintConstants(table);
    build.issues.insert(build.issues.end(), lint.begin(), lint.end());
    if (build.issues.size() == before)
        build.pool = table.toPool();
}

// The archive name of an entry: as written, or the text of constant N for "@cN". Nothing when
// the name is unusable (reported) or needs a pool that has problems of its own.
std::optional<DemoEntry> resolveEntry(DemoBuild& build, const ManifestEntry& manifest)
{
    std::string name = manifest.name;
    int32_t constant = -1;
    if (name.size() > 2 && name.compare(0, 2, "@c") == 0) {
        std::string digits = name.substr(2);
        if (!source::parseNumber(digits, 999999, constant)) {
            build.report(manifest, "\"" + name + "\" is not of the form @cN");
            return std::nullopt;
        }
        if (build.pool.empty())
            return std::nullopt; // the pool's own problems are reported already
        if (static_cast<size_t>(constant) >= build.pool.size()) {
            build.report(manifest, "\"" + name + "\" names constant " + std::to_string(constant) + ", beyond the pool's "
                                       + std::to_string(build.pool.size()));
            return std::nullopt;
        }
        name = utf16ToUtf8(build.pool[constant]);
    }
    std::u16string stored;
    try {
        stored = storedEntryName(utf8ToUtf16(name));
    } catch (const FormatError& error) {
        build.report(manifest, "entry name: " + std::string(error.what()));
        return std::nullopt;
    }
    if (auto problem = checkDemoEntryName(stored); !problem.empty()) {
        build.report(manifest, "entry \"" + name + "\": " + problem);
        return std::nullopt;
    }
    return DemoEntry { manifest, std::move(stored), constant, build.contentDir / manifest.source };
}

void addEntry(DemoBuild& build, const ManifestEntry& manifest)
{
    auto entry = resolveEntry(build, manifest);
    if (!entry)
        return;
    for (const auto& kind : demoEntryKinds()) {
        if (kind.name == manifest.kind) {
            kind.add(build, *entry);
            return;
        }
    }
}

}

DemoArchive buildDemoArchive(const std::filesystem::path& contentDir)
{
    DemoBuild build;
    build.contentDir = contentDir;
    build.manifestName = (contentDir / "manifest.txt").string();

    if (auto entries = readManifest(build)) {
        if (const ManifestEntry* constants = checkFixedEntries(build, *entries))
            loadPool(build, *constants);
        for (const auto& entry : *entries)
            addEntry(build, entry);
    }

    DemoArchive result;
    if (build.issues.empty()) {
        try {
            result.layout = build.writer.layout();
            result.bytes = build.writer.finish();
        } catch (const FormatError& error) {
            build.issues.push_back({ build.manifestName, 0, error.what() });
            result.layout.clear();
            result.bytes.clear();
        }
    }
    result.issues = std::move(build.issues);
    return result;
}

}
