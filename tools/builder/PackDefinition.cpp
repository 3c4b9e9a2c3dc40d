/*
 * Turns the text of a .pack file into a PackDefinition, then builds the pack's files from it; it
 * also builds the media-type string table. parsePackDefinition checks only syntax, numbering,
 * split order and the shape of each argument. buildPack reads the content files and runs each
 * entry's generator, adding the results to a PackWriter in entry order. It then applies the splits
 * and finishes the writer. Both builders record the size of the shared Issues list on entry and
 * fail when it has grown, so findings the caller held beforehand do not stop a build.
 */
#include "tools/builder/PackDefinition.h"

#include "tools/formats/FormatError.h"
#include "tools/builder/MathTables.h"
#include "tools/builder/RiderParamsSource.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/SerialisedArray.h"
#include "tools/sound/SoundSynth.h"
#include "tools/formats/SourceText.h"
#include "tools/art/FigureArt.h"
#include "tools/art/FontArt.h"
#include "tools/art/SceneArt.h"
#include "tools/art/ScreenArt.h"
#include "tools/art/SpriteArt.h"
#include "tools/art/SpriteSlot.h"
#include "tools/formats/TextPack.h"
#include "tools/builder/TextTableSource.h"

#include <fstream>
#include <iterator>

namespace tools {

namespace {


// The largest table a serialised array can hold.
constexpr int32_t kMaxArrayCount = 65535;

}

PackDefinition parsePackDefinition(std::string_view text, const std::string& source, Issues& issues)
{
    PackDefinition definition;
    definition.source = source;
    // Each line is handled on its own; a bad line is reported and skipped, and the rest of the
    // text is still checked.
    source::forEachLine(text, [&](int lineNumber, std::string_view line) {
        auto report = [&](const std::string& message) { issues.push_back({ source, lineNumber, message }); };
        auto words = source::words(line);
        if (words.empty())
            return;
        if (words[0] == "split") {
            int32_t first = 0;
            // N = 0 is refused along with out-of-range values, since a split there would leave
            // nothing before it.
            if (words.size() != 2 || !source::parseNumber(words[1], kMaxPackFirstEntry, first) || first == 0) {
                report("expected \"split N\" with N an entry number 1.." + std::to_string(kMaxPackFirstEntry));
                return;
            }
            // Splits must strictly ascend, so a repeated "split 4" is refused (4 <= 4). Whether a
            // split lies past the last entry is checked only in buildPack, since entries may still
            // follow it in the text.
            if (!definition.splits.empty() && first <= definition.splits.back().firstEntry) {
                report("split points must ascend (" + std::to_string(first) + " after "
                       + std::to_string(definition.splits.back().firstEntry) + ")");
                return;
            }
            definition.splits.push_back({ lineNumber, first });
            return;
        }

        PackDefinition::Entry entry;
        entry.line = lineNumber;
        if (!source::parseNumber(words[0], kMaxPackEntries - 1, entry.number)) {
            report("expected \"N FORMAT GENERATOR [ARGUMENT]\" or \"split N\", got \"" + words[0] + "\"");
            return;
        }
        // Expected is the count of entries accepted so far. A refused entry is never added, so
        // after a bad line for entry 3, the line for entry 4 is also reported out of order
        // (expected 3).
        const int32_t expected = static_cast<int32_t>(definition.entries.size());
        if (entry.number != expected) {
            report("entry " + std::to_string(entry.number) + " is out of order: entries are numbered from 0 without gaps (expected "
                   + std::to_string(expected) + ")");
            return;
        }
        if (words.size() < 3) {
            report("entry " + std::to_string(entry.number) + ": expected a format byte and a generator");
            return;
        }
        entry.generator = words[2];
        const bool empty = entry.generator == "empty";
        // An empty entry takes "-" in place of the format and keeps format = -1. Every other entry
        // needs a number 0..255.
        if (empty ? words[1] != "-" : !source::parseNumber(words[1], 255, entry.format)) {
            report("entry " + std::to_string(entry.number) + ": the format is "
                   + (empty ? std::string("\"-\" for an empty entry (it has no format byte)") : std::string("a number 0..255")));
            return;
        }
        // "N - empty" is three words; every other generator takes exactly one argument, making
        // four.
        const size_t wanted = empty ? 3 : 4;
        if (words.size() != wanted) {
            report("entry " + std::to_string(entry.number) + ": \"" + entry.generator + "\" takes "
                   + (empty ? std::string("no argument") : std::string("one argument")));
            return;
        }
        if (!empty)
            entry.argument = words[3];
        if (entry.generator == "cosine" || entry.generator == "sqrt") {
            // Any size 0..65535 passes here; the start-up pack lint checks later whether the table
            // is long enough.
            if (!source::parseNumber(entry.argument, kMaxArrayCount, entry.count)) {
                report("entry " + std::to_string(entry.number) + ": the table size is a number 0.." + std::to_string(kMaxArrayCount));
                return;
            }
        } else if (entry.generator == "texts" || entry.generator == "file" || entry.generator == "rider"
                   || entry.generator == "sound" || entry.generator == "sprite"
                   || entry.generator == "font" || entry.generator == "charmap" || entry.generator == "slot"
                   || entry.generator == "screen" || entry.generator == "figure" || entry.generator == "scene") {
            // Each file-based generator takes a path that must stay inside the content folder;
            // "empty" has no argument and skips this check.
            if (!source::safeRelativePath(entry.argument)) {
                report("entry " + std::to_string(entry.number) + ": \"" + entry.argument
                       + "\" must be a relative path inside the content folder");
                return;
            }
        } else if (!empty) {
            report("entry " + std::to_string(entry.number) + ": unknown generator \"" + entry.generator
                   + "\" (known: cosine, sqrt, texts, file, rider, sound, sprite, slot, screen, figure, scene, font, charmap, empty)");
            return;
        }
        definition.entries.push_back(std::move(entry));
    });
    return definition;
}

std::optional<PackFiles> buildPack(const PackDefinition& definition, const std::filesystem::path& contentDir,
                                   std::u16string_view encoding, Issues& issues)
{
    // Only findings added from here on decide whether the pack is built.
    const size_t before = issues.size();
    PackWriter pack;
    for (const PackDefinition::Entry& entry : definition.entries) {
        auto report = [&](const std::string& message) {
            issues.push_back({ definition.source, entry.line, "entry " + std::to_string(entry.number) + ": " + message });
        };
        // For an empty entry this would be 255, but addEmpty never uses it.
        const uint8_t format = static_cast<uint8_t>(entry.format);
        if (entry.generator == "empty") {
            // An empty entry takes up its number but holds no bytes at all.
            pack.addEmpty();
        } else if (entry.generator == "cosine") {
            pack.add(format, encodeArray(SerialisedArray::ints(cosineTable(entry.count))));
        } else if (entry.generator == "sqrt") {
            pack.add(format, encodeArray(SerialisedArray::ints(sqrtTable(entry.count))));
        } else if (entry.generator == "sprite") {
            // The art builders are passed issues so they can add their own findings. Only a
            // returned value is added to the pack.
            if (auto sprite = buildSpriteArtBytes(contentDir / entry.argument, issues))
                pack.add(format, std::move(*sprite));
        } else if (entry.generator == "slot") {
            if (auto sprite = buildSpriteSlotBytes(contentDir / entry.argument, issues))
                pack.add(format, std::move(*sprite));
        } else if (entry.generator == "screen") {
            if (auto sprite = buildScreenArtBytes(contentDir / entry.argument, issues))
                pack.add(format, std::move(*sprite));
        } else if (entry.generator == "figure") {
            if (auto sprite = buildFigureArtBytes(contentDir / entry.argument, issues))
                pack.add(format, std::move(*sprite));
        } else if (entry.generator == "scene") {
            if (auto sprite = buildSceneArtBytes(contentDir / entry.argument, issues))
                pack.add(format, std::move(*sprite));
        } else if (entry.generator == "font") {
            if (auto font = buildFontBytes(contentDir / entry.argument, issues))
                pack.add(format, std::move(*font));
        } else if (entry.generator == "charmap") {
            if (auto map = buildCharMapEntry(contentDir / entry.argument, issues))
                pack.add(format, std::move(*map));
        } else {
            // The remaining generators (file, rider, sound, texts) all start from the raw bytes of
            // their source file.
            const std::filesystem::path path = contentDir / entry.argument;
            auto bytes = source::readFile(path);
            if (!bytes) {
                report("cannot read " + path.string());
                // The finding makes the issue count differ, so no pack is returned. The loop goes
                // on to check the other entries.
                continue;
            }
            if (entry.generator == "file") {
                pack.add(format, std::move(*bytes));
                continue;
            }
            if (entry.generator == "rider") {
                if (auto rider = buildRiderEntry(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path.string(), issues))
                    pack.add(format, std::move(*rider));
                continue;
            }
            if (entry.generator == "sound") {
                if (auto wave = synthesiseSound(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path.string(), issues))
                    pack.add(format, std::move(*wave));
                continue;
            }
            // Counting from here ties the decision to this table alone: its text pack is written
            // only when parsing and linting it added nothing.
            const size_t tableIssues = issues.size();
            TextTableSource table = parseTextTable(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                                   path.string(), issues);
            Issues lint = lintTextTable(table, encoding);
            issues.insert(issues.end(), lint.begin(), lint.end());
            if (issues.size() != tableIssues)
                continue;
            std::vector<TextBytes> texts;
            // The order of resolved() sets the text ids in the pack. Each text is encoded in the
            // pool's encoding.
            for (const std::u16string& text : table.resolved())
                texts.push_back(encodeGameText(text, encoding));
            pack.add(format, writeTextPack(texts));
        }
    }
    for (const PackDefinition::Split& split : definition.splits) {
        // Splits are checked here, once the entry count is known. For example, with 5 entries,
        // "split 5" is refused because the last sub-pack would be empty.
        if (split.firstEntry >= static_cast<int32_t>(definition.entries.size())) {
            issues.push_back({ definition.source, split.line, "split at entry " + std::to_string(split.firstEntry)
                                                                  + ": the pack has only " + std::to_string(definition.entries.size())
                                                                  + " entries, so that sub-pack would be empty" });
            continue;
        }
        // Splits reach the writer in ascending order, as the parse guaranteed.
        pack.splitAt(split.firstEntry);
    }
    if (definition.entries.empty())
        issues.push_back({ definition.source, 0, "the pack has no entries" });
    if (issues.size() != before)
        return std::nullopt;
    try {
        // finish can still throw FormatError; that becomes a finding and the build returns
        // nothing.
        return pack.finish();
    } catch (const FormatError& error) {
        issues.push_back({ definition.source, 0, error.what() });
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> buildStringTable(std::string_view text, const std::string& source,
                                                     std::u16string_view encoding, Issues& issues)
{
    const size_t before = issues.size();
    std::vector<std::vector<uint8_t>> strings;
    source::forEachLine(text, [&](int lineNumber, std::string_view line) {
        // Only a '#' in the first column makes a comment line.
        if (source::isBlankLine(line) || line.front() == '#')
            return;
        // Encoding errors are caught line by line, so every bad line is reported in one run.
        try {
            std::vector<uint8_t> bytes = encodeGameText(utf8ToUtf16(line), encoding);
            if (bytes.size() > 255)
                issues.push_back({ source, lineNumber, "the string has " + std::to_string(bytes.size()) + " bytes; at most 255 fit" });
            strings.push_back(std::move(bytes));
        } catch (const FormatError& error) {
            issues.push_back({ source, lineNumber, error.what() });
        }
    });
    // More than 255 strings is refused, regardless of their lengths.
    if (strings.size() > 255)
        issues.push_back({ source, 0, std::to_string(strings.size()) + " strings; the table holds at most 255" });
    if (issues.size() != before)
        return std::nullopt;
    return writeStringTable(strings);
}

}
