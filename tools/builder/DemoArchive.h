#pragma once
// Builds the demo archive from the readable sources in content/ (what bargen runs; tests call it
// too). The manifest, content/manifest.txt (DemoManifest.h), lists the entries in archive order;
// each entry's kind decides how its source becomes archive entries (DemoArchive.cpp lists the
// kinds, DemoEntries.h describes the built-in ones).
//
// Packs named by a constant the game loads in a known shape are checked against what the game
// reads from them: the start-up tables and the text tables (PackLint.h).
//
// The result depends only on the bytes of the sources: no time, path or environment enters it.

#include "tools/formats/BarWriter.h"
#include "tools/builder/DemoManifest.h"
#include "tools/formats/Issue.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tools {

struct DemoArchive {
    std::vector<uint8_t> bytes; // empty when issues is not
    std::vector<ArchiveEntryInfo> layout;
    Issues issues;
    bool ok() const { return issues.empty(); }
};

DemoArchive buildDemoArchive(const std::filesystem::path& contentDir);

}
