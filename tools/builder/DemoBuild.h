#pragma once
// The state the demo archive is built in, and the shape of one kind of manifest entry. Each kind
// is a function that turns one entry into archive entries; DemoArchive.cpp lists the kinds and
// the checks of packs the game reads.

#include "tools/formats/BarWriter.h"
#include "tools/builder/DemoManifest.h"
#include "tools/formats/Issue.h"
#include "tools/formats/PackWriter.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct DemoBuild {
    std::filesystem::path contentDir;
    std::string manifestName;
    // The string-constant pool; empty when the constant table has problems (they are reported
    // already, and entries that need the pool are skipped).
    std::vector<std::u16string> pool;
    ArchiveWriter writer;
    Issues issues;
    // The track objects the track pack's races load, once the track pack is built (the
    // track-object pack is checked against it).
    std::optional<std::set<int32_t>> trackObjectsLoaded;

    void report(const ManifestEntry& entry, const std::string& message);
    // The bytes of the entry's source, or nothing (reported) when it cannot be read.
    std::optional<std::vector<uint8_t>> readSource(const ManifestEntry& entry);
    // Adds one archive entry; a name or size the archive refuses is reported.
    void add(const ManifestEntry& entry, std::u16string_view stored, std::vector<uint8_t> bytes);
};

// One manifest entry with its archive name resolved.
struct DemoEntry {
    const ManifestEntry& manifest;
    std::u16string stored;  // the archive name, checked
    int32_t constant = -1;  // N when the manifest names it "@cN"
    std::filesystem::path sourcePath;
};

struct DemoEntryKind {
    std::string_view name;
    void (*add)(DemoBuild& build, const DemoEntry& entry);
};

// Every kind a manifest entry may have.
std::span<const DemoEntryKind> demoEntryKinds();

// The check of a built pack against what the game reads from it, by the constant that names the
// pack; nullptr when the game's use of that pack is not checked.
using PackCheck = Issues (*)(const PackFiles& pack, const std::string& source);
PackCheck packCheckFor(int32_t constant);

}
