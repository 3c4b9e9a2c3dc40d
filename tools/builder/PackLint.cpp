/*
 * Decodes built pack files the way the game does and checks the entries it reads by fixed number.
 * decodePack turns a FormatError from readPack into a finding. presentEntry refuses an entry that
 * is missing, unreadable or empty. lintStartupPack checks that the cosine and square-root entries
 * are int arrays long enough for the game's lookups. lintTextPack checks that text tables 0..2
 * each hold enough texts. Each lint starts its own Issues list and returns it, returning early
 * when the pack cannot be decoded.
 */
#include "tools/builder/PackLint.h"

#include "tools/formats/FormatError.h"
#include "tools/builder/MathTables.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/SerialisedArray.h"
#include "tools/formats/TextPack.h"

namespace tools {

std::optional<PackContents> decodePack(const PackFiles& files, const std::string& source, Issues& issues)
{
    // One span per sub-pack file, in file order, so readPack sees the files as a single pack.
    std::vector<std::span<const uint8_t>> spans;
    for (size_t i = 0; i < files.fileCount(); ++i)
        spans.push_back(files.file(i));
    try {
        return readPack(spans);
    } catch (const FormatError& error) {
        issues.push_back({ source, 0, error.what() });
        return std::nullopt;
    }
}

const PackEntryView* presentEntry(const PackContents& pack, int32_t number, const std::string& what, const std::string& source,
                                  Issues& issues)
{
    // Covers both a negative number and one past the last entry.
    if (number < 0 || number >= pack.entryCount) {
        issues.push_back({ source, 0, what + " is missing: the pack has " + std::to_string(pack.entryCount) + " entries" });
        return nullptr;
    }
    const PackEntryView& entry = pack.entries[static_cast<size_t>(number)];
    // A non-empty refusal means readPack could not read this entry; its text becomes part of the
    // finding.
    if (!entry.refusal.empty()) {
        issues.push_back({ source, 0, what + " cannot be read: " + entry.refusal });
        return nullptr;
    }
    // An entry written with no format byte (an empty entry) has no payload to check.
    if (!entry.format) {
        issues.push_back({ source, 0, what + " is empty" });
        return nullptr;
    }
    return &entry;
}

namespace {

// The serialised array at the start of an entry's payload, or a finding. Bytes after it are
// not read, as the game does not read them.
std::optional<SerialisedArray> arrayEntry(const PackContents& pack, int32_t number, const std::string& source, Issues& issues)
{
    const std::string name = "entry " + std::to_string(number);
    const PackEntryView* present = presentEntry(pack, number, name, source, issues);
    if (!present)
        return std::nullopt;
    const PackEntryView& entry = *present;
    try {
        // Decoding starts at byte 0. The position decodeArray leaves in at is not checked, so
        // trailing bytes are accepted.
        size_t at = 0;
        return decodeArray(entry.payload, at);
    } catch (const FormatError& error) {
        issues.push_back({ source, 0, name + ": " + error.what() });
        return std::nullopt;
    }
}

}

Issues lintStartupPack(const PackFiles& files, const std::string& source)
{
    Issues issues;
    auto pack = decodePack(files, source, issues);
    if (!pack)
        return issues;
    if (auto cosine = arrayEntry(*pack, roles::kCosineEntry, source, issues)) {
        // Both kind and length are checked. For example, a 512-int table fails, because the lookup
        // reads entry 512.
        if (cosine->kind != SerialisedArray::Kind::Ints || cosine->count() < static_cast<size_t>(kMinCosineEntries))
            issues.push_back({ source, 0, "entry 0, the cosine table, must be an int[] of at least " + std::to_string(kMinCosineEntries)
                                              + " values (the lookup reads entry 512); it is " + describeArray(*cosine, 0) });
    }
    if (auto root = arrayEntry(*pack, roles::kSqrtEntry, source, issues)) {
        if (root->kind != SerialisedArray::Kind::Ints || root->count() < static_cast<size_t>(kSqrtEntries))
            issues.push_back({ source, 0, "entry 1, the square-root table, must be an int[] of at least " + std::to_string(kSqrtEntries)
                                              + " values (the lookup reads entries up to 255); it is " + describeArray(*root, 0) });
    }
    return issues;
}

Issues lintTextPack(const PackFiles& files, const std::string& source)
{
    Issues issues;
    auto pack = decodePack(files, source, issues);
    if (!pack)
        return issues;
    // Tables 0..2, each against its own minimum text count.
    for (size_t number = 0; number < roles::kTextTableMinimum.size(); ++number) {
        const std::string name = "entry " + std::to_string(number);
        const int32_t minimum = roles::kTextTableMinimum[number];
        // A missing table is reported and the next one is still checked.
        if (static_cast<int32_t>(number) >= pack->entryCount) {
            issues.push_back({ source, 0, name + " is missing: the game loads text tables 0, 1 and 2" });
            continue;
        }
        const PackEntryView& entry = pack->entries[number];
        if (!entry.format) {
            issues.push_back({ source, 0, name + " is empty: the game loads it as a text table" });
            continue;
        }
        try {
            auto texts = readTextPack(entry.payload);
            // For example, a front-end table of 291 texts is reported, because the game asks for
            // ids up to 291.
            if (static_cast<int32_t>(texts.size()) < minimum)
                issues.push_back({ source, 0, name + " holds " + std::to_string(texts.size()) + " texts; the game asks for ids up to "
                                                  + std::to_string(minimum - 1) });
        } catch (const FormatError& error) {
            issues.push_back({ source, 0, name + ": " + error.what() });
        }
    }
    return issues;
}

}
