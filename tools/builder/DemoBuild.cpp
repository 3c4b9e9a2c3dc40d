/*
 * Implements the DemoBuild helpers that tie problems to a manifest entry's line. Reading a source
 * relative to contentDir and adding an archive entry both report failure as an issue rather than
 * aborting the build.
 */
#include "tools/builder/DemoBuild.h"

#include "tools/formats/FormatError.h"
#include "tools/formats/SourceText.h"

namespace tools {

void DemoBuild::report(const ManifestEntry& entry, const std::string& message)
{
    issues.push_back({ manifestName, entry.line, message });
}

std::optional<std::vector<uint8_t>> DemoBuild::readSource(const ManifestEntry& entry)
{
    auto path = contentDir / entry.source;
    auto bytes = source::readFile(path);
    if (!bytes)
        report(entry, "cannot read " + path.string());
    return bytes;
}

void DemoBuild::add(const ManifestEntry& entry, std::u16string_view stored, std::vector<uint8_t> bytes)
{
    // A FormatError from the writer becomes an issue, so later entries are still added.
    try {
        writer.add(stored, std::move(bytes));
    } catch (const FormatError& error) {
        report(entry, error.what());
    }
}

}
