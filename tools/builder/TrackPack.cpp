/*
 * Builds, prints and dumps track packs. writeTrackPack encodes tracks already in memory;
 * buildTrackPack reads a list naming one source file per entry, parses, lints and encodes each.
 * Both lint the whole pack at the end and return no pack if the call added any issue.
 * printTrackEntry and its helpers write an entry as readable text. dumpTrackPack finds the track
 * pack through a string constant, gathers its sub-pack files from the archive and prints every
 * entry, returning false on any read error.
 */
#include "tools/builder/TrackPack.h"

#include "tools/builder/ConstantRoles.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/SourceText.h"
#include "tools/builder/TrackLint.h"
#include "tools/formats/TrackReader.h"
#include "tools/builder/TrackSource.h"
#include "tools/formats/TrackWriter.h"

#include <iomanip>
#include <sstream>

namespace tools {

namespace {

// Zero-padded to width digits, e.g. hex(0x1A, 4) gives "0x001A".
std::string hex(uint32_t v, int width)
{
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << std::setw(width) << std::setfill('0') << v;
    return s.str();
}

// Only the low 24 bits print, e.g. 0xFF102030 gives "#102030".
std::string colour(Rgb c)
{
    std::ostringstream s;
    s << "#" << std::hex << std::uppercase << std::setw(6) << std::setfill('0') << (c & 0xFFFFFF);
    return s.str();
}

// One line per element; the fields printed depend on the element's kind, and most kinds show the
// low 11 bits of the type as their template or placement.
void printElement(std::ostream& out, const TrackElement& e)
{
    out << "      element type " << hex(e.type, 4);
    switch (e.kind()) {
    case kElementRamp:
        out << " (ramp, template " << (e.type & 0x7FF) << ") value " << e.value << " left " << e.left << " right " << e.right
            << " A " << int(e.paramA) << " B " << int(e.paramB) << " high " << int(e.high) << " low " << int(e.low);
        break;
    case kElementRail:
        out << " (rail, template " << (e.type & 0x7FF) << ") value " << e.value << " left " << e.left << " right " << e.right;
        break;
    case kElementModel:
        out << " (model " << (e.type & 0x7FF) << ((e.type & kElementMirror) ? ", mirrored" : "") << ") lateral " << e.value;
        break;
    case kElementPlacement:
        out << " (object, placement " << (e.type & 0x7FF) << ((e.type & kElementMirror) ? "" : ", mirrored") << ")";
        break;
    case kElementPickup:
        out << " (pickup, placement " << (e.type & 0x7FF) << ")";
        break;
    // Unknown kinds print the kind word and the low bits as a template, so nothing in the type is
    // hidden.
    default:
        if (e.type == kNoTemplate)
            out << " (no template)";
        else
            out << " (kind " << hex(e.kind(), 4) << ", template " << (e.type & 0x7FF) << ")";
        out << " value " << e.value;
        break;
    }
    out << "\n";
}

void printRoute(std::ostream& out, const TrackRoute& route, size_t number)
{
    out << "    route " << number << ": " << route.segments.size() << " segments, " << route.elementCount() << " elements, "
        << route.forks.size() << " forks, " << route.joins.size() << " joins\n";
    for (const auto& pair : route.valuePairs)
        out << "      pair key " << pair[0] << " value " << pair[1] << "\n";
    // Compares every field the segment line prints, so merged segments would each have printed the
    // same line.
    auto same = [](const TrackSegment& a, const TrackSegment& b) {
        return a.curve == b.curve && a.slope == b.slope && a.halfWidth == b.halfWidth && a.flag == b.flag && a.flags == b.flags;
    };
    const size_t n = route.segments.size();
    // Run-length output: an element-less segment absorbs the following element-less segments that
    // match it, e.g. six plain segments print once as "segment 4..9". A segment with elements
    // always prints alone.
    for (size_t i = 0; i < n;) {
        const TrackSegment& s = route.segments[i];
        size_t end = i + 1;
        if (s.elements.empty()) {
            while (end < n && route.segments[end].elements.empty() && same(route.segments[end], s))
                ++end;
        }
        out << "      segment " << i;
        if (end - i > 1)
            out << ".." << end - 1;
        out << ": curve " << s.curve << " slope " << s.slope << " half-width " << s.halfWidth << " flag " << int(s.flag)
            << " surface " << (s.flags & 0xFF) << " flags " << hex(s.flags, 4) << "\n";
        for (const TrackElement& e : s.elements)
            printElement(out, e);
        // Jumps past the whole run, so each segment is printed exactly once.
        i = end;
    }
    for (const auto& f : route.forks)
        out << "      fork " << f[0] << " " << f[1] << " -> left " << f[2] << ", right " << f[3] << "\n";
    for (const auto& j : route.joins)
        out << "      join " << j[0] << " " << j[1] << " -> " << j[2] << " (" << j[3] << ")\n";
}

void printRaceTables(std::ostream& out, const RaceTables& t)
{
    out << "    race tables: " << t.objectKinds.size() << " object kinds, " << t.placements.size() << " placements, "
        << t.zones.size() << " edge zones, " << t.blockStyles.size() << " block styles\n";
    out << "      object zoom " << t.objectZoom << ", fog start ";
    // kNoFogStart prints as "none" rather than its number.
    if (t.fogStart == kNoFogStart)
        out << "none";
    else
        out << t.fogStart;
    out << ", drift grip " << int(t.driftGripPercent) << "%\n";
    for (size_t k = 0; k < t.objectKinds.size(); ++k) {
        const ObjectKind& kind = t.objectKinds[k];
        out << "      object kind " << k << ": width " << kind.width << " effect " << int(kind.effect) << " height " << kind.height
            << " sprite ";
        if (kind.sprite == 255)
            out << "none";
        else
            out << int(kind.sprite);
        // A hit sprite of 0 counts as none, so the hit sprite and its animation are then left out.
        if (kind.hitSprite != 0)
            out << " hit sprite " << int(kind.hitSprite) << " anim " << int(kind.hitAnim);
        if (!kind.params.empty()) {
            out << " params";
            for (int16_t p : kind.params)
                out << " " << p;
        }
        out << "\n";
    }
    for (size_t i = 0; i < t.placements.size(); ++i)
        out << "      placement " << i << ": x " << t.placements[i].x << " kind " << int(t.placements[i].kind) << "\n";
    // 255 marks a zone side with no model.
    auto model = [](uint8_t m) { return m == 255 ? std::string("none") : std::to_string(m); };
    for (const EdgeZone& z : t.zones)
        out << "      zone route " << int(z.route) << " segments " << z.first << ".." << z.last << " every " << int(z.period)
            << ": left " << model(z.leftModel) << " right " << model(z.rightModel) << " flags " << int(z.flags) << "\n";
    for (size_t i = 0; i < t.blockStyles.size(); ++i) {
        const BlockStyle& b = t.blockStyles[i];
        out << "      block style " << i << ": texture " << int(b.texture) << " top "
            << (b.flatTop ? colour(b.topColour) : std::string("textured")) << " wall " << colour(b.wallColour) << "\n";
    }
}

}

// Prints the header, sprite list, templates, surfaces, scenery and routes in that order, then the
// race tables when the entry has them.
void printTrackEntry(std::ostream& out, const TrackEntry& entry)
{
    const TrackHeader& h = entry.header;
    // The int() casts keep byte fields from printing as characters.
    out << "    header: sceneParam1 " << int(h.sceneParam1) << ", headerByte2 " << int(h.headerByte2) << ", headerByte3 "
        << int(h.headerByte3) << ", background scroll base " << h.backgroundScrollBase << " range " << h.backgroundScrollRange
        << " heading factor " << h.backgroundHeadingFactor << ", heading divisor " << h.headingDivisor << "\n";
    out << "      sky " << colour(h.skyColour) << " " << colour(h.skyColour2) << ", tint " << colour(h.trackTintColour) << " "
        << colour(h.trackTintColour2) << ", header value " << h.headerValue << ", border width " << h.borderWidth << "\n";
    out << "      layers";
    for (const auto& layer : h.layers)
        out << " " << colour(layer.colour) << "/" << int(layer.flag);
    out << ", texture params " << h.textureParams[0] << " " << h.textureParams[1] << " " << h.textureParams[2] << "\n";
    out << "      scene colours";
    for (Rgb c : h.sceneColours)
        out << " " << colour(c);
    out << "\n      flag A " << h.flagA << ", bands " << int(h.bandCount) << " mask " << int(h.bandMask) << ", flag B "
        << int(h.flagB) << "\n";
    out << "    sprites:";
    for (uint8_t id : entry.spriteUse)
        out << " " << int(id);
    // Templates in use against the declared slot count; the two can differ.
    out << "\n    templates: " << entry.templates.size() << " in " << entry.templateSlots << " slots\n";
    for (const ElementTemplate& t : entry.templates) {
        out << "      template " << t.slot << ": " << t.records.size() << " records\n";
        for (const TemplateRecord& r : t.records) {
            out << "        type " << r.type << ":";
            for (int32_t v : r.values)
                out << " " << v;
            out << "\n";
        }
    }
    out << "    surfaces: " << entry.surfaces.size() << "\n";
    for (size_t i = 0; i < entry.surfaces.size(); ++i) {
        const SurfaceType& s = entry.surfaces[i];
        out << "      surface " << i << ": sides " << int(s.side0) << " " << int(s.side1) << " kind " << int(s.kind) << " colours "
            << colour(s.colour0) << " " << colour(s.colour1) << "\n";
    }
    out << "    scenery: " << entry.scenery.size() << "\n";
    for (const SceneryRow& row : entry.scenery)
        out << "      sprite " << int(row.sprite) << " A " << row.valueA << " B " << row.valueB << "\n";
    // Shows the stored count byte beside the number of routes read, so a mismatch is visible.
    out << "    routes: " << entry.routes.size() << " (count byte " << entry.routeCountByte << ")\n";
    for (size_t r = 0; r < entry.routes.size(); ++r)
        printRoute(out, entry.routes[r], r);
    if (entry.raceTables)
        printRaceTables(out, *entry.raceTables);
}

std::optional<PackFiles> writeTrackPack(const std::vector<TrackEntry>& tracks, const std::string& source, Issues& issues)
{
    // Only issues added by this call decide failure; earlier ones in the list do not.
    const size_t before = issues.size();
    PackWriter pack;
    for (size_t t = 0; t < tracks.size(); ++t) {
        // lintTrackEntry gets no warnings list, so its warnings are findings here and also keep
        // the pack from being written.
        Issues lint = lintTrackEntry(tracks[t], source + " (track " + std::to_string(t) + ")");
        issues.insert(issues.end(), lint.begin(), lint.end());
        try {
            // Every entry is added with format 0; an entry that fails to encode is reported and
            // left out, and the issue then stops the pack.
            pack.add(0, writeTrackEntry(tracks[t]));
        } catch (const FormatError& error) {
            issues.push_back({ source, 0, "track " + std::to_string(t) + ": " + error.what() });
        }
    }
    // Pack-wide checks run after every entry, so counts of tracks and routes see the whole list.
    Issues lint = lintTrackPack(tracks, source);
    issues.insert(issues.end(), lint.begin(), lint.end());
    if (issues.size() != before)
        return std::nullopt;
    try {
        // finish can still throw; that is the one failure reported after the issue check.
        return pack.finish();
    } catch (const FormatError& error) {
        issues.push_back({ source, 0, error.what() });
        return std::nullopt;
    }
}

// Each non-blank list line is "N FORMAT SOURCE"; the sources are parsed, linted and added in list
// order, then the whole list is linted as a pack.
std::optional<PackFiles> buildTrackPack(std::string_view listText, const std::string& listSource,
                                        const std::filesystem::path& contentDir, Issues& issues)
{
    const size_t before = issues.size();
    PackWriter pack;
    std::vector<TrackEntry> tracks;
    source::forEachLine(listText, [&](int lineNumber, std::string_view line) {
        auto words = source::words(line);
        if (words.empty())
            return;
        auto report = [&](const std::string& message) { issues.push_back({ listSource, lineNumber, message }); };
        int32_t number = 0, format = 0;
        // N must fit a pack entry number and FORMAT a byte; anything else, or a word count other
        // than 3, is rejected.
        if (words.size() != 3 || !source::parseNumber(words[0], kMaxPackEntries - 1, number)
            || !source::parseNumber(words[1], 255, format)) {
            report("expected \"N FORMAT SOURCE\"");
            return;
        }
        if (number != static_cast<int32_t>(tracks.size())) {
            report("entry " + std::to_string(number) + " is out of order (expected " + std::to_string(tracks.size()) + ")");
            return;
        }
        if (!source::safeRelativePath(words[2])) {
            report("\"" + words[2] + "\" must be a relative path inside the content folder");
            return;
        }
        const std::filesystem::path path = contentDir / words[2];
        auto bytes = source::readFile(path);
        if (!bytes) {
            report("cannot read " + path.string());
            // An unreadable file still takes its place in tracks so later numbers line up, e.g. if
            // entry 1 fails, the next line's 2 still matches; the issue keeps the pack from being
            // written.
            tracks.emplace_back();
            return;
        }
        auto entry = parseTrackSource(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                      path.string(), issues);
        // parseTrackSource reports its own findings into issues; only the placeholder is added
        // here.
        if (!entry) {
            tracks.emplace_back();
            return;
        }
        Issues lint = lintTrackEntry(*entry, path.string());
        issues.insert(issues.end(), lint.begin(), lint.end());
        try {
            // The entry is stored with the FORMAT byte from its list line.
            pack.add(static_cast<uint8_t>(format), writeTrackEntry(*entry));
        } catch (const FormatError& error) {
            issues.push_back({ path.string(), 0, error.what() });
        }
        // Moved only after encoding, since writeTrackEntry still reads *entry; tracks feeds the
        // pack-wide lint.
        tracks.push_back(std::move(*entry));
    });
    Issues lint = lintTrackPack(tracks, listSource);
    issues.insert(issues.end(), lint.begin(), lint.end());
    if (issues.size() != before)
        return std::nullopt;
    try {
        return pack.finish();
    } catch (const FormatError& error) {
        issues.push_back({ listSource, 0, error.what() });
        return std::nullopt;
    }
}

bool dumpTrackPack(std::ostream& out, std::span<const uint8_t> archive, const ArchiveIndex& index,
                   const std::vector<std::u16string>& pool)
{
    // A pool without the track-pack constant has nothing to dump and counts as success.
    if (pool.size() <= static_cast<size_t>(tolv::sc::kTrackPack))
        return true;
    const std::u16string& name = pool[static_cast<size_t>(tolv::sc::kTrackPack)];
    out << "\ntracks \"" << utf16ToUtf8(name) << "\" (constant " << tolv::sc::kTrackPack << ")";
    // A track pack absent from the archive is noted but is not an error.
    const ArchiveRecord* record = index.find(std::u16string_view(name));
    if (!record) {
        out << ": not in the archive\n";
        return true;
    }
    auto base = entryData(archive, *record);
    if (!base) {
        out << "\nERROR: the track pack lies outside the archive\n";
        return false;
    }
    bool good = true;
    try {
        // Base file first, then sub-pack files 1..fileCount-1, each found by a name built from the
        // pack name, the separator constant and its index.
        std::vector<std::span<const uint8_t>> files { *base };
        const int32_t fileCount = packFileCount(*base);
        for (int32_t i = 1; i < fileCount; ++i) {
            std::u16string subName = subPackName(name, pool[tolv::sc::kSubPackSeparator], i);
            const ArchiveRecord* sub = index.find(std::u16string_view(subName));
            auto data = sub ? entryData(archive, *sub) : std::nullopt;
            // Thrown so the outer catch reports it and the dump returns false.
            if (!data)
                throw FormatError("sub-pack file " + std::to_string(i) + " is missing");
            files.push_back(*data);
        }
        PackContents pack = readPack(files);
        out << ": " << pack.entryCount << " tracks\n";
        for (const PackEntryView& entry : pack.entries) {
            out << "  track " << entry.number << "\n";
            // An empty entry is an error but the dump goes on to the next track.
            if (!entry.format) {
                out << "ERROR: track " << entry.number << " is an empty entry\n";
                good = false;
                continue;
            }
            // A single track that fails to read marks the dump bad without stopping the others.
            try {
                printTrackEntry(out, readTrackEntry(entry.payload));
            } catch (const FormatError& error) {
                out << "ERROR: track " << entry.number << ": " << error.what() << "\n";
                good = false;
            }
        }
    } catch (const FormatError& error) {
        // Errors reading the pack itself end the dump at once.
        out << "\nERROR: " << error.what() << "\n";
        return false;
    }
    return good;
}

}
