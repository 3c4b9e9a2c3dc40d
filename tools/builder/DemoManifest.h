#pragma once
// The manifest of the demo archive, content/manifest.txt: one entry per line, in archive order.
//
//   # name        kind        source
//   constants.bin constants   constants.tsv
//   app.jad       jad         app.jad
//   @c289         strings     media-types.txt
//
// name: the archive name, or "@cN" for the text of string constant N (one leading '/' dropped),
// so that a resource and the constant that names it cannot drift apart.
// kind: one of the entry kinds the archive builder knows (DemoArchive.cpp lists them).
// source: a path relative to the content folder.

#include "tools/formats/Issue.h"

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

// The entries of the manifest text; lines with problems (field count, unknown kind, a source
// outside the content folder) are reported and left out.
std::vector<ManifestEntry> parseManifest(std::string_view text, const std::string& sourceName, Issues& issues);

}
