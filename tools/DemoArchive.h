#pragma once
// Builds the demo archive from the readable sources in content/ (what bargen runs; tests call it
// too). The manifest, content/manifest.txt, lists the entries in archive order:
//
//   # name        kind        source
//   constants.bin constants   constants.tsv
//   app.jad       jad         app.jad
//   @c289         file        types.bin
//
// name: the archive name, or "@cN" for the text of string constant N (one leading '/' dropped),
// so that a resource and the constant that names it cannot drift apart.
// kind: "constants" (the TSV table, linted, written as constants.bin), "jad" (the descriptor,
// linted against the pool, stored as it is), "file" (stored as it is), "respack" (a resource
// pack built from a pack definition, PackDefinition.h; its sub-pack files follow it in the
// archive, named name + string constant 291 + i) or "strings" (the media-type string table, one
// string per line).
// source: a path relative to the content folder.
//
// Texts of text packs and string tables are written in the encoding string constant 72 names.
// Packs named by a role constant are checked against what the game reads from them: "@c1" (the
// start-up tables) and "@c2" (the text tables), PackLint.h.
//
// The result depends only on the bytes of the sources: no time, path or environment enters it.

#include "tools/BarWriter.h"
#include "tools/Issue.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct ManifestEntry {
    int line = 0;
    std::string name; // as written (may be "@cN")
    std::string kind;
    std::string source;
};

std::vector<ManifestEntry> parseManifest(std::string_view text, const std::string& sourceName, Issues& issues);

struct DemoArchive {
    std::vector<uint8_t> bytes; // empty when issues is not
    std::vector<ArchiveEntryInfo> layout;
    Issues issues;
    bool ok() const { return issues.empty(); }
};

DemoArchive buildDemoArchive(const std::filesystem::path& contentDir);

}
