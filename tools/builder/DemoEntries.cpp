/*
 * Turns each resolved manifest entry into archive entries on the shared DemoBuild, reporting
 * problems into build.issues. Several kinds return quietly when build.pool is empty, because the
 * pool's own problems were reported when it was loaded, and the text encoding and sub-pack
 * separator come from the pool. The track-object check receives whatever build.trackObjectsLoaded
 * holds at that moment, which stays empty until the track pack has been built, so manifest order
 * decides what that check sees.
 */
#include "tools/builder/DemoEntries.h"

#include "runtime/StringConstants.h"
#include "tools/builder/AppJadLint.h"
#include "tools/formats/ConstantPool.h"
#include "tools/builder/ContentLint.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/builder/PackDefinition.h"
#include "tools/builder/TrackObjectLint.h"
#include "tools/builder/TrackPack.h"

namespace tools {

namespace {

// Views the bytes without copying them, so the vector must outlive the view.
std::string_view asText(const std::vector<uint8_t>& bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A pack's base file under its own name, then sub-pack file i as name + separator + i.
void addPackFiles(DemoBuild& build, const DemoEntry& entry, const PackFiles& pack)
{
    // Indexing needs a non-empty pool; the only caller returns earlier when the pool is empty.
    const std::u16string& separator = build.pool[tolv::sc::kSubPackSeparator];
    // The first FormatError or bad sub-pack name stops this pack, but files that were already
    // added stay in the writer.
    try {
        build.writer.add(std::u16string_view(entry.stored), pack.base);
        // File 0 is the base, so sub-pack numbers start at 1. For example, a fileCount of 3 adds
        // the base, then name + separator + 1 and name + separator + 2.
        for (size_t i = 1; i < pack.fileCount(); ++i) {
            std::u16string name = subPackName(entry.stored, separator, static_cast<int32_t>(i));
            if (auto problem = checkDemoEntryName(name); !problem.empty()) {
                build.report(entry.manifest, "sub-pack \"" + utf16ToUtf8(name) + "\": " + problem);
                return;
            }
            build.writer.add(std::u16string_view(name), pack.file(i));
        }
    } catch (const FormatError& error) {
        build.report(entry.manifest, error.what());
    }
}

}

// Writes the in-memory pool rather than copying the source file.
void addConstantsEntry(DemoBuild& build, const DemoEntry& entry)
{
    // The pool was read and linted before any entry was added; its problems are reported.
    if (!build.pool.empty())
        build.add(entry.manifest, entry.stored, writeConstants(build.pool));
}

void addJadEntry(DemoBuild& build, const DemoEntry& entry)
{
    auto bytes = build.readSource(entry.manifest);
    if (!bytes)
        return;
    // Without a pool, the descriptor is still stored; only its lint against the pool is skipped.
    if (!build.pool.empty()) {
        Issues lint = lintAppJad(*bytes, build.pool, entry.sourcePath.string());
        build.issues.insert(build.issues.end(), lint.begin(), lint.end());
    }
    build.add(entry.manifest, entry.stored, std::move(*bytes));
}

void addFileEntry(DemoBuild& build, const DemoEntry& entry)
{
    if (auto bytes = build.readSource(entry.manifest))
        build.add(entry.manifest, entry.stored, std::move(*bytes));
}

void addResourcePackEntry(DemoBuild& build, const DemoEntry& entry)
{
    if (build.pool.empty())
        return; // texts need the pool's encoding and sub-packs its separator
    auto file = build.readSource(entry.manifest);
    if (!file)
        return;
    const std::string source = entry.sourcePath.string();
    // The track pack records the track objects its races load before its files are added, for the
    // later track-object check.
    if (entry.constant == tolv::sc::kTrackPack) {
        // The track pack is built from its own list of track sources.
        if (auto pack = buildTrackPack(asText(*file), source, build.contentDir, build.issues)) {
            build.trackObjectsLoaded = trackObjectsLoaded(*pack, source, build.issues);
            addPackFiles(build, entry, *pack);
        }
        return;
    }
    PackDefinition definition = parsePackDefinition(asText(*file), source, build.issues);
    // Texts are encoded with constant kTextEncoding, which fixedRoles limited to names String
    // knows.
    auto pack = buildPack(definition, build.contentDir, build.pool[tolv::sc::kTextEncoding], build.issues);
    if (!pack)
        return;
    // Shape checks add issues but do not stop the pack from being added; buildDemoArchive
    // withholds all bytes whenever any issue exists.
    if (PackCheck check = packCheckFor(entry.constant)) {
        Issues lint = check(*pack, source);
        build.issues.insert(build.issues.end(), lint.begin(), lint.end());
    }
    if (entry.constant == tolv::sc::kTrackObjectPack) {
        Issues lint = lintTrackObjectPack(*pack, build.trackObjectsLoaded, source);
        build.issues.insert(build.issues.end(), lint.begin(), lint.end());
    }
    addPackFiles(build, entry, *pack);
}

void addStringTableEntry(DemoBuild& build, const DemoEntry& entry)
{
    if (build.pool.empty())
        return; // the texts need the pool's encoding
    auto file = build.readSource(entry.manifest);
    if (!file)
        return;
    auto table = buildStringTable(asText(*file), entry.sourcePath.string(), build.pool[tolv::sc::kTextEncoding], build.issues);
    if (table)
        build.add(entry.manifest, entry.stored, std::move(*table));
}

}
