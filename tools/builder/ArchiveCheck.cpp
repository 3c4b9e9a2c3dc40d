#include "tools/builder/ArchiveCheck.h"
#include "game/base/CareerTables.h"
#include "game/frontend/promo/FeaturedLayout.h"
#include "game/sprites/CharMapLayout.h"
#include "tools/builder/TextPlaceholder.h"

#include "runtime/StringConstants.h"
#include "tools/formats/AppJad.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ByteReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/PromoFileReader.h"
#include "tools/builder/CareerTextCheck.h"
#include "tools/builder/MathTables.h"
#include "tools/builder/PackLint.h"
#include "tools/builder/PromoPictureCheck.h"
#include "tools/formats/SerialisedArray.h"
#include "tools/sound/SoundHeaders.h"
#include "tools/formats/SpriteReader.h"
#include "tools/builder/SpriteSlotLint.h"
#include "tools/builder/TextFit.h"
#include "tools/formats/TextPack.h"
#include "tools/builder/TrackLint.h"
#include "tools/builder/TrackObjectLint.h"
#include "tools/formats/TrackReader.h"

#include <algorithm>
#include <optional>

namespace tools {

namespace sc = tolv::sc;

// The width the game opens the promotion screen with (cGame: Bazaro::initialize).
constexpr int32_t kPromoScreenWidth = 640;

namespace {

// A text for a finding, in quotes, its line feeds as '|'.
std::string quotedGameText(std::u16string_view text)
{
    std::string out = utf16ToUtf8(text);
    std::replace(out.begin(), out.end(), '\n', '|');
    return "\"" + out + "\"";
}

// Reads the archive's packs by the pool's names.
struct ArchiveReader {
    std::span<const uint8_t> bytes;
    ArchiveIndex index;
    std::vector<std::u16string> pool;
    std::string source;
    Issues issues;

    std::optional<std::span<const uint8_t>> entry(std::u16string_view name)
    {
        const ArchiveRecord* record = index.find(name);
        if (!record)
            return std::nullopt;
        return entryData(bytes, *record);
    }

    std::string describeConstant(int32_t constant) const
    {
        return "\"" + utf16ToUtf8(pool[static_cast<size_t>(constant)]) + "\" (string constant " + std::to_string(constant) + ")";
    }

    // The base file and the sub-pack files of the pack constant names.
    std::optional<PackFiles> pack(int32_t constant)
    {
        if (static_cast<size_t>(constant) >= pool.size())
            return std::nullopt; // reported with the pool
        const std::u16string& name = pool[static_cast<size_t>(constant)];
        auto base = entry(name);
        if (!base) {
            issues.push_back({ source, 0, "the pack " + describeConstant(constant) + " is missing" });
            return std::nullopt;
        }
        PackFiles files;
        files.base.assign(base->begin(), base->end());
        int32_t count = 0;
        try {
            count = packFileCount(*base);
        } catch (const FormatError& error) {
            issues.push_back({ source, 0, "the pack " + describeConstant(constant) + ": " + error.what() });
            return std::nullopt;
        }
        const std::u16string separator = static_cast<size_t>(sc::kSubPackSeparator) < pool.size() ? pool[sc::kSubPackSeparator] : u".";
        for (int32_t i = 1; i < count; ++i) {
            const std::u16string subName = subPackName(name, separator, i);
            auto sub = entry(subName);
            if (!sub) {
                issues.push_back({ source, 0, "the pack " + describeConstant(constant) + " has " + std::to_string(count)
                                                  + " files, but its sub-pack \"" + utf16ToUtf8(subName) + "\" is missing" });
                return std::nullopt;
            }
            files.subPacks.emplace_back(sub->begin(), sub->end());
        }
        // A pack the game refuses to open is found once, in the pack's own name; the checks that
        // read it beside another pack do not run on it, so they do not repeat the finding.
        std::vector<std::span<const uint8_t>> spans;
        for (size_t i = 0; i < files.fileCount(); ++i)
            spans.push_back(files.file(i));
        try {
            readPack(spans);
        } catch (const FormatError& error) {
            issues.push_back({ packSource(constant), 0, error.what() });
            return std::nullopt;
        }
        return files;
    }

    std::string packSource(int32_t constant) const
    {
        return source + " " + (static_cast<size_t>(constant) < pool.size() ? utf16ToUtf8(pool[static_cast<size_t>(constant)]) : "?");
    }

    void add(Issues found) { issues.insert(issues.end(), found.begin(), found.end()); }

    // Runs one check; whatever stops it is a finding, and the checks after it still run.
    template<typename Check>
    void run(const std::string& what, Check check)
    {
        try {
            check();
        } catch (const std::exception& error) {
            issues.push_back({ source, 0, what + ": " + error.what() + " (the check of it stopped there)" });
        }
    }
};

}

Issues checkNamedConstants(const std::vector<std::u16string>& pool, std::span<const NamedConstant> names, const std::string& source,
                           Issues* warnings)
{
    Issues issues;
    for (const NamedConstant& named : names) {
        const std::string which = "string constant " + std::to_string(named.index) + " (" + named.name + ")";
        if (named.index < 0 || static_cast<size_t>(named.index) >= pool.size()) {
            issues.push_back({ source, 0, which + " is beyond the pool's " + std::to_string(pool.size())
                                              + " constants; the code reads it" });
            continue;
        }
        if (pool[static_cast<size_t>(named.index)] == u"c" + utf8ToUtf16(std::to_string(named.index)))
            (warnings ? *warnings : issues).push_back({ source, 0, which + " is the placeholder \"c" + std::to_string(named.index)
                                              + "\"; the code uses it, so it needs the text of its role" });
    }
    return issues;
}

Issues checkTextsRead(const PackFiles& files, const std::string& source, Issues* warnings)
{
    Issues issues;
    auto pack = decodePack(files, source, issues);
    if (!pack)
        return issues;
    int32_t decodedTable = -1;
    std::vector<TextBytes> texts;
    bool usable = false;
    for (const TextRead& read : textsRead()) {
        if (read.table != decodedTable) {
            decodedTable = read.table;
            usable = false;
            const PackEntryView* entry = presentEntry(*pack, read.table, "text table " + std::to_string(read.table), source, issues);
            if (!entry)
                continue;
            try {
                texts = readTextPack(entry->payload);
                usable = true;
            } catch (const FormatError& error) {
                issues.push_back({ source, 0, "text table " + std::to_string(read.table) + ": " + error.what() });
            }
        }
        if (!usable)
            continue;
        for (int32_t id = read.first; id <= read.last; ++id) {
            const std::string which = "text table " + std::to_string(read.table) + ", text " + std::to_string(id) + ": ";
            if (static_cast<size_t>(id) >= texts.size())
                issues.push_back({ source, 0, which + "beyond the table's " + std::to_string(texts.size()) + " texts; the game shows "
                                                  + read.what });
            else if (!texts[static_cast<size_t>(id)] || texts[static_cast<size_t>(id)]->empty())
                issues.push_back({ source, 0, which + "absent or empty; the game shows " + read.what });
            else if (isPlaceholder(*texts[static_cast<size_t>(id)], id))
                (warnings ? *warnings : issues).push_back({ source, 0, which + "only a placeholder; the game shows " + read.what });
        }
    }
    return issues;
}

Issues checkFontPack(const PackFiles& files, const std::string& source)
{
    Issues issues;
    auto pack = decodePack(files, source, issues);
    if (!pack)
        return issues;
    // The map as the game reads it. Every font takes the whole map: a pair that names a frame a
    // font lacks only leaves that character blank in that font, so the frames the map names are
    // not held against any font.
    if (const PackEntryView* entry = presentEntry(*pack, kCharMapEntry, "entry 0, the character map,", source, issues)) {
        try {
            size_t at = 0;
            SerialisedArray array = decodeArray(entry->payload, at);
            if (array.kind != SerialisedArray::Kind::Shorts) {
                issues.push_back({ source, 0, "entry 0, the character map, is " + describeArray(array, 0)
                                                  + ", not a short[]: every character would show the fallback glyph" });
            } else {
                const std::vector<int32_t>& map = array.values;
                const CharMapLayout layout
                    = readCharMapLayout(static_cast<int32_t>(map.size()), [&map](int32_t i) { return map[static_cast<size_t>(i)]; });
                if (!layout.fault.empty())
                    issues.push_back({ source, 0, "entry 0, the character map: " + layout.fault
                                                      + ": no font has a map, every character would show the fallback glyph" });
                for (const std::string& skipped : layout.skipped)
                    issues.push_back({ source, 0, "entry 0, the character map: " + skipped });
            }
        } catch (const FormatError& error) {
            issues.push_back({ source, 0, "entry 0, the character map: " + std::string(error.what()) });
        }
    }
    for (const FontRead& font : fontsRead()) {
        const std::string which = "entry " + std::to_string(font.entry) + ", " + font.what;
        const PackEntryView* entry = presentEntry(*pack, font.entry, which, source, issues);
        if (!entry)
            continue;
        try {
            const sprite::Sprite s = sprite::readSprite(entry->payload);
            if (static_cast<int32_t>(s.palettes.size()) <= font.lastPalette)
                issues.push_back({ source, 0, which + ": " + std::to_string(s.palettes.size()) + " palettes; the game builds palettes 0.."
                                                  + std::to_string(font.lastPalette) });
            if (s.frames.size() < 2)
                issues.push_back({ source, 0, which + ": " + std::to_string(s.frames.size())
                                                  + " frames; frame 0 holds the metrics and frame 1 is the fallback glyph" });
        } catch (const FormatError& error) {
            issues.push_back({ source, 0, which + ": " + error.what() });
        }
    }
    return issues;
}

Issues checkSoundPack(const PackFiles& files, const std::vector<std::string>& mediaTypes, const std::string& source)
{
    Issues issues;
    auto pack = decodePack(files, source, issues);
    if (!pack)
        return issues;
    for (const SoundRead& sound : soundsPlayed()) {
        const std::string which = "sound " + std::to_string(sound.id) + " (" + sound.what + ")";
        const PackEntryView* entry = presentEntry(*pack, sound.id, which, source, issues);
        if (!entry)
            continue;
        if (*entry->format >= mediaTypes.size()) {
            issues.push_back({ source, 0, which + ": format " + std::to_string(*entry->format) + " names no line of the "
                                              + std::to_string(mediaTypes.size()) + "-line media-type table" });
            continue;
        }
        const std::string& type = mediaTypes[*entry->format];
        const MediaPlayerKind player = mediaTypePlayer(type);
        const std::string problem = checkSoundHeader(player, entry->payload);
        if (!problem.empty())
            issues.push_back({ source, 0, which + ", stored as \"" + type + "\" for " + describe(player) + ": " + problem });
    }
    return issues;
}

Issues checkRaceTablesUsed(const std::vector<TrackEntry>& tracks, const std::string& source, Issues* warnings)
{
    Issues issues;
    bool sectioned = false;
    bool upright = false, patch = false, hitEffect = false, pickup = false, zone = false, fog = false, block = false;
    for (const TrackEntry& track : tracks) {
        if (!track.raceTables)
            continue;
        sectioned = true;
        const RaceTables& t = *track.raceTables;
        zone = zone || !t.zones.empty();
        fog = fog || t.fogStart != kNoFogStart;
        for (const TrackRoute& route : track.routes) {
            for (const TrackSegment& segment : route.segments) {
                for (const TrackElement& e : segment.elements) {
                    const size_t id = e.type & 0x7FF;
                    if (e.kind() == kElementRail && (e.type & 0xFF) < t.blockStyles.size())
                        block = true;
                    if (e.kind() == kElementPickup && id < t.placements.size())
                        pickup = true;
                    if (e.kind() != kElementPlacement || id >= t.placements.size() || t.placements[id].kind >= t.objectKinds.size())
                        continue;
                    const ObjectKind& kind = t.objectKinds[t.placements[id].kind];
                    upright = upright || (kind.effect == 0 && kind.width > 0);
                    patch = patch || (kind.effect >= 1 && kind.effect <= 3 && kind.width > 0);
                    hitEffect = hitEffect || kind.hitSprite != 0;
                }
            }
        }
    }
    // An archive in the older layout (no track has the race tables) is not asked to use them.
    if (!sectioned)
        return issues;
    const std::pair<bool, const char*> uses[] = {
        { upright, "an upright object (object kind of effect 0) placed on a route" },
        { patch, "a patch on the snow (object kind of effect 1..3) placed on a route" },
        { hitEffect, "a placed object kind with a hit effect" },
        { pickup, "a pickup on a route" },
        { zone, "an edge zone" },
        { fog, "a fog start" },
        { block, "a 0xB000 element drawn with a block style" },
    };
    for (const auto& [used, what] : uses) {
        if (!used)
            (warnings ? *warnings : issues).push_back({ source, 0, std::string("race tables: no track has ") + what });
    }
    return issues;
}

// Named, not anonymous: unity builds put this file together with the other checks.
namespace kicker_reach {

namespace ct = career_tables;

// The objective kind that compares the count of ramps the player got onto with its target, and
// the comparison that asks for fewer than the target (met without a ramp).
constexpr int32_t kRampsEnteredKind = 13;
constexpr int32_t kOpLessThan = 2;
// Where a ride starts and where it finishes, in segments before the route's end (race set-up and
// the lap rule of the track position).
constexpr int32_t kStartBeforeEnd = 10;
constexpr int32_t kLapLineBeforeEnd = 28;
// The unit of a segment's half-width field.
constexpr int32_t kHalfWidthUnit = 40;

// The rise of a ramp over its segment as the race computes it: four quarter-steps whose slopes
// follow the profile's angles (degrees) from paramA to paramB, read from the start-up pack's
// cosine (2048 angle units a turn, a quarter wave stored).
int32_t rampRise(const TrackElement& e)
{
    static const std::vector<int32_t> cosine = cosineTable(kMinCosineEntries);
    const auto cosAt = [](int32_t angle) {
        const int32_t i = 2047 & (angle < 0 ? -angle : angle);
        if (i <= 512)
            return cosine[static_cast<size_t>(i)];
        if (i < 1024)
            return -cosine[static_cast<size_t>(1024 - i)];
        if (i <= 1536)
            return -cosine[static_cast<size_t>(i - 1024)];
        return cosine[static_cast<size_t>(2048 - i)];
    };
    const int32_t a = e.paramA;
    const int32_t b = e.paramB;
    const int32_t d = b - a;
    int32_t rise = 0;
    for (int32_t x : { a, a + d / 3, a + 2 * d / 3, b })
        rise += static_cast<int32_t>((int64_t { cosAt(512 - x * 2048 / 360) } * 256 + 2048) >> 12);
    return rise;
}

// Whether a rider on the snow gets onto a ramp somewhere along its segment, as the race lets
// him. A ramp on the snow (base 0) is ridden up from its foot. A raised one is got onto only from
// above, so only where its surface lies below the snow: its top runs from the base at the
// segment's start to the base and 255/256 of the rise at its end; elsewhere the rider meets it
// below its surface and is pushed aside. Coming down on a raised ramp out of a jump or off an
// earlier kicker is not counted on: whether the rider is above it there depends on his speed and
// timing, which a ride over the route does not hold.
bool gotOntoFromTheSnow(const TrackElement& e)
{
    const int32_t base = e.value * 4;
    return base <= 0 || base + rampRise(e) * 255 / 256 < 0;
}

// The ramps of a segment that reach into the band the player is kept in and that he gets onto
// from the snow: his body spans at most from the left border to the right one, and he gets onto a
// ramp his span overlaps.
int32_t rampsInReach(const TrackEntry& track, const TrackSegment& segment)
{
    const int32_t band = segment.halfWidth * kHalfWidthUnit + 2 * track.header.borderWidth;
    int32_t ramps = 0;
    for (const TrackElement& e : segment.elements) {
        if (e.kind() == kElementRamp && e.left <= band && e.right > -band && gotOntoFromTheSnow(e))
            ++ramps;
    }
    return ramps;
}

struct Ride {
    int32_t ramps = 0;
    std::vector<int32_t> segments; // the segments of its ramps, in the order it meets them
};

// The ride over the route that meets the most ramps between the start and the lap line.
Ride busiestRide(const TrackEntry& track, const TrackRoute& route)
{
    const int32_t n = static_cast<int32_t>(route.segments.size());
    if (n <= kLapLineBeforeEnd)
        return {}; // the track lint refuses a route this short
    // A place of the ride is a segment on lap 0 (before the route's end) or lap 1 (after it).
    const auto key = [n](int32_t segment, int32_t lap) { return static_cast<size_t>(lap * n + segment); };
    std::vector<int32_t> most(2 * static_cast<size_t>(n), -1);
    std::vector<int32_t> next(2 * static_cast<size_t>(n), -1);
    std::vector<bool> entered(2 * static_cast<size_t>(n), false);
    // The segments a rider leaving `segment` forwards may enter: a fork's two branches, a branch
    // end's join segment, else the next segment.
    const auto following = [&route, n](int32_t segment) {
        for (const SegmentRecord& f : route.forks) {
            if (f[0] == segment || f[1] == segment)
                return std::vector<int32_t> { f[2], f[3] };
        }
        for (const SegmentRecord& j : route.joins) {
            if (j[0] == segment || j[1] == segment)
                return std::vector<int32_t> { j[2] };
        }
        return std::vector<int32_t> { segment + 1 == n ? 0 : segment + 1 };
    };
    const auto walk = [&](const auto& self, int32_t segment, int32_t lap) -> int32_t {
        if (lap == 1 && segment == n - kLapLineBeforeEnd)
            return 0; // the finish
        const size_t at = key(segment, lap);
        if (most[at] >= 0)
            return most[at];
        if (entered[at])
            return 0; // a loop back onto the ride's own path meets nothing new
        entered[at] = true;
        int32_t best = 0;
        int32_t bestNext = -1;
        for (int32_t target : following(segment)) {
            if (target < 0 || target >= n)
                continue; // the track lint refuses it
            // Only the step off the route's last segment onto segment 0 starts the first lap.
            const int32_t nextLap = lap == 0 && segment == n - 1 && target == 0 ? 1 : lap;
            const int32_t ramps = self(self, target, nextLap);
            if (bestNext < 0 || ramps > best) {
                best = ramps;
                bestNext = static_cast<int32_t>(key(target, nextLap));
            }
        }
        most[at] = rampsInReach(track, route.segments[static_cast<size_t>(segment)]) + best;
        next[at] = bestNext;
        return most[at];
    };
    Ride ride;
    ride.ramps = walk(walk, n - kStartBeforeEnd, 0);
    // Its path, as far as it has ramps still to meet.
    int32_t left = ride.ramps;
    for (int32_t at = static_cast<int32_t>(key(n - kStartBeforeEnd, 0)); at >= 0 && left > 0; at = next[static_cast<size_t>(at)]) {
        const int32_t segment = at % n;
        if (const int32_t ramps = rampsInReach(track, route.segments[static_cast<size_t>(segment)]); ramps > 0) {
            ride.segments.push_back(segment);
            left -= ramps;
        }
    }
    return ride;
}

std::string segmentList(const std::vector<int32_t>& segments)
{
    std::string list;
    for (int32_t s : segments)
        list += (list.empty() ? "" : ", ") + std::to_string(s);
    return list;
}

}

Issues checkKickerObjectives(std::span<const TrackEntry> tracks, const std::string& source)
{
    using namespace kicker_reach;
    Issues issues;
    for (int32_t event = 0; event < ct::kEvents; ++event) {
        const size_t trackIndex = static_cast<size_t>(event / ct::kEventsPerTrack);
        const size_t routeIndex = static_cast<size_t>(event % ct::kEventsPerTrack);
        if (trackIndex >= tracks.size() || routeIndex >= tracks[trackIndex].routes.size())
            continue; // the track lint reports the missing route
        std::optional<Ride> ride;
        // An objective counting ramps, by what the finding calls it and the count it needs.
        const auto need = [&](const std::string& what, int32_t kindRow, int32_t target) {
            if (kindRow < 0 || kindRow >= ct::kObjectiveKindCount)
                return; // the career text check refuses the row
            const int32_t* kind = ct::kObjectiveKinds[kindRow];
            if (kind[1] != kRampsEnteredKind || kind[2] == kOpLessThan)
                return;
            if (!ride)
                ride = busiestRide(tracks[trackIndex], tracks[trackIndex].routes[routeIndex]);
            if (target <= ride->ramps)
                return;
            const std::string met = ride->ramps == 0 ? "no ramp"
                                                     : "at most " + std::to_string(ride->ramps) + (ride->ramps == 1 ? " ramp" : " ramps")
                                                           + " (segment" + (ride->segments.size() == 1 ? " " : "s ")
                                                           + segmentList(ride->segments) + ")";
            issues.push_back({ source, 0, describeEvent(event) + ", " + what + ": asks for " + std::to_string(target)
                                              + " kickers ridden over, but a ride on route " + std::to_string(routeIndex) + " of track "
                                              + std::to_string(trackIndex) + " gets onto " + met
                                              + " between the start and the lap line, within the track's borders" });
        };
        for (int32_t j = 0; j < 2; ++j) {
            const int32_t* row = ct::kEventGoals[event * 2 + j];
            for (int32_t tier = 0; tier < 3; ++tier)
                need("goal " + std::to_string(j + 1) + ", tier " + std::to_string(tier), row[0], row[1] == -1 ? row[3 + tier] : 0);
        }
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t* row = ct::kEventObjectives[event * 6 + k];
            // The count is the row's, or with an item list the parameter (none without one).
            const int32_t target = row[1] == -1 ? row[3] : row[1] >= 0 && row[2] >= 0 ? row[2] : 0;
            need("bonus objective " + std::to_string(k + 1), row[0], target);
        }
    }
    return issues;
}

namespace {

// The promotion font's glyph widths by character code, read from the promotion file as the
// screen reads them (game/frontend/promo/PromoFile.h: the data version of section 0 picks four-
// or six-byte glyph records, section 2 holds them); nothing when the file has no font to read.
std::optional<std::vector<int32_t>> promoGlyphWidths(std::span<const uint8_t> file, std::u16string_view wideVersion)
{
    const PromoFileIndex index(file);
    const auto headerBytes = index.section(0);
    const auto fontBytes = index.section(2);
    if (!headerBytes || !fontBytes)
        return std::nullopt;
    const bool wide = readPromoHeader(*headerBytes).dataVersion == wideVersion;
    try {
        const size_t record = wide ? 6 : 4;
        const size_t widthAt = wide ? 4 : 2;
        ByteReader font(*fontBytes, "the promotion font");
        font.bytes(font.u16le());
        const size_t entries = font.u16le() / (record + 2);
        std::vector<int32_t> widths(font.u16le() + size_t(1), 0);
        for (size_t e = 0; e < entries; ++e) {
            const size_t code = font.u16le();
            const auto glyph = font.bytes(record);
            if (code < widths.size())
                widths[code] = glyph[widthAt];
        }
        return widths;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

}

Issues checkFeaturedText(std::u16string_view text, std::span<const int32_t> glyphWidths, int32_t screenWidth, const std::string& source)
{
    // String.toUpperCase of the runtime: ASCII letters only.
    std::u16string upper(text);
    for (char16_t& c : upper)
        c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    auto widthOf = [&](char16_t c) { return c < glyphWidths.size() ? glyphWidths[c] : 0; };
    const promo::FeaturedLayout layout = promo::layoutFeatured(upper, widthOf, screenWidth, u"\n");
    if (!layout.fault)
        return {};
    std::string why = layout.fault;
    if (layout.character)
        why += " (U+" + std::to_string(int(layout.character)) + ")";
    return { { source, 0, "the promotion's featured text \"" + utf16ToUtf8(text) + "\" " + why + " (" + std::to_string(screenWidth)
                              + " px): the screen shows none of it" } };
}

Issues checkTextEncoding(const PackFiles& files, std::u16string_view encodingName, const std::string& source)
{
    Issues issues;
    const TextEncoding encoding = textEncodingNamed(encodingName);
    if (encoding == TextEncoding::Unknown) {
        issues.push_back({ source, 0, "the text encoding \"" + utf16ToUtf8(encodingName) + "\" (string constant "
                                          + std::to_string(sc::kTextEncoding)
                                          + ") is none the game's String decodes (a beginning of UTF-8 or UTF8 in any case, of "
                                            "ISO-8859-1 or of SJIS): every text would be empty" });
        return issues;
    }
    auto pack = decodePack(files, source, issues);
    if (!pack)
        return issues;
    for (const PackEntryView& entry : pack->entries) {
        if (!entry.format)
            continue;
        std::vector<TextBytes> texts;
        try {
            texts = readTextPack(entry.payload);
        } catch (const FormatError&) {
            continue; // the text pack lint reports it
        }
        for (size_t id = 0; id < texts.size(); ++id) {
            if (!texts[id])
                continue;
            const std::string problem = undecodedBytes(*texts[id], encoding);
            if (!problem.empty())
                issues.push_back({ source, 0, "text table " + std::to_string(entry.number) + ", text " + std::to_string(id) + ": not "
                                                  + utf16ToUtf8(encodingName) + ": " + problem + ", and shows "
                                                  + quotedGameText(decodeGameBytes(*texts[id], encoding)) });
        }
    }
    return issues;
}

Issues checkArchive(std::span<const uint8_t> bytes, const std::string& source, Issues* warnings)
{
    ArchiveReader a { bytes, readArchiveIndex(bytes), {}, source, {} };
    for (const std::string& error : a.index.errors)
        a.issues.push_back({ source, 0, error });
    if (!a.index.ok())
        return std::move(a.issues);

    auto constants = a.entry(u"constants.bin");
    if (!constants) {
        a.issues.push_back({ source, 0, "constants.bin is missing: the runtime cannot start" });
        return std::move(a.issues);
    }
    try {
        a.pool = readConstants(*constants);
    } catch (const FormatError& error) {
        a.issues.push_back({ source, 0, "constants.bin: " + std::string(error.what()) });
        return std::move(a.issues);
    }
    a.run(source + " constants.bin", [&] { a.add(checkNamedConstants(a.pool, namedConstants(), source + " constants.bin", warnings)); });

    // The texts and the media types are decoded as the game's String decodes them, in the
    // encoding the pool names (a pool without it is reported above; its texts are read as UTF-8).
    const std::u16string encodingName = static_cast<size_t>(sc::kTextEncoding) < a.pool.size() ? a.pool[sc::kTextEncoding] : u"UTF-8";
    const TextEncoding encoding = textEncodingNamed(encodingName);

    a.run(a.packSource(sc::kStartupPack), [&] {
        if (auto pack = a.pack(sc::kStartupPack))
            a.add(lintStartupPack(*pack, a.packSource(sc::kStartupPack)));
    });
    a.run(a.packSource(sc::kTextPack), [&] {
        if (auto pack = a.pack(sc::kTextPack)) {
            a.add(lintTextPack(*pack, a.packSource(sc::kTextPack)));
            a.add(checkTextEncoding(*pack, encodingName, a.packSource(sc::kTextPack)));
            a.add(checkTextsRead(*pack, a.packSource(sc::kTextPack), warnings));
            a.add(checkCareerTexts(*pack, a.packSource(sc::kTextPack), warnings));
        }
    });
    a.run(a.packSource(sc::kSpritePack), [&] {
        if (auto pack = a.pack(sc::kSpritePack))
            a.add(lintSpritePack(*pack, a.packSource(sc::kSpritePack)));
    });
    a.run(a.packSource(sc::kFontPack), [&] {
        if (auto pack = a.pack(sc::kFontPack))
            a.add(checkFontPack(*pack, a.packSource(sc::kFontPack)));
    });

    // The texts the screens draw in a box, against the fonts and the panels (TextFit.h); a pack
    // that is missing was reported above.
    ArchiveReader quiet { bytes, a.index, a.pool, source, {} };
    a.run(a.packSource(sc::kTextPack) + " (the texts drawn in a box)", [&] {
        if (auto texts = quiet.pack(sc::kTextPack), fonts = quiet.pack(sc::kFontPack), sprites = quiet.pack(sc::kSpritePack);
            texts && fonts && sprites)
            a.add(checkTextFit(textBoxes(), *texts, encoding, *fonts, *sprites, a.packSource(sc::kTextPack)));
    });
    a.run(a.packSource(sc::kSpritePack) + " (the objective pop-up's card)", [&] {
        if (auto sprites = quiet.pack(sc::kSpritePack))
            a.add(checkPopupCard(*sprites, a.packSource(sc::kSpritePack)));
    });
    a.run(a.packSource(sc::kTextPack) + " (the underlines)", [&] {
        if (auto texts = quiet.pack(sc::kTextPack), fonts = quiet.pack(sc::kFontPack); texts && fonts)
            a.add(checkUnderlines(*texts, encoding, *fonts, a.packSource(sc::kTextPack)));
    });
    a.run(a.packSource(sc::kSpritePack) + " (the icon rows)", [&] {
        if (auto sprites = quiet.pack(sc::kSpritePack))
            a.add(checkIconRows(iconRows(), *sprites, a.packSource(sc::kSpritePack)));
    });
    a.run(a.packSource(sc::kTextPack) + " (the icon lists)", [&] {
        if (auto texts = quiet.pack(sc::kTextPack), sprites = quiet.pack(sc::kSpritePack); texts && sprites)
            a.add(checkIconLists(iconLists(), *texts, encoding, *sprites, a.packSource(sc::kTextPack)));
    });
    a.run(a.packSource(sc::kTextPack) + " (the trick names)", [&] {
        if (auto texts = quiet.pack(sc::kTextPack), fonts = quiet.pack(sc::kFontPack), sprites = quiet.pack(sc::kSpritePack);
            texts && fonts && sprites && static_cast<size_t>(sc::kTimesPrefix) < a.pool.size())
            a.add(checkTrickLines(trickLineRoom(), a.pool[sc::kTrickNameSeparator], a.pool[sc::kTimesPrefix], *texts, encoding, *fonts,
                                  *sprites, a.packSource(sc::kTextPack)));
    });

    a.run(a.packSource(sc::kSoundPack), [&] {
        auto pack = a.pack(sc::kSoundPack);
        if (!pack)
            return;
        std::vector<std::string> types;
        const std::string tableName = static_cast<size_t>(sc::kMediaTypeTable) < a.pool.size() ? a.describeConstant(sc::kMediaTypeTable)
                                                                                                 : "the media-type table";
        auto table = static_cast<size_t>(sc::kMediaTypeTable) < a.pool.size() ? a.entry(a.pool[sc::kMediaTypeTable]) : std::nullopt;
        if (!table) {
            a.issues.push_back({ source, 0, tableName + " is missing: no sound has a media type" });
        } else {
            try {
                // The Manager compares a type's characters with the ASCII names of its players:
                // a character beyond ASCII matches none of them.
                for (const auto& type : readStringTable(*table)) {
                    std::string narrow;
                    for (char16_t c : decodeGameBytes(type, encoding))
                        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '\x80');
                    types.push_back(std::move(narrow));
                }
            } catch (const FormatError& error) {
                a.issues.push_back({ source, 0, tableName + ": " + error.what() });
            }
        }
        a.add(checkSoundPack(*pack, types, a.packSource(sc::kSoundPack)));
    });

    // The featured text: the descriptor's value (the game reads "app.jad" by that name) in the
    // promotion file's font, at the width the game opens the promotion with.
    a.run(source + " app.jad", [&] {
        if (static_cast<size_t>(sc::kPromoWideGlyphVersion) >= a.pool.size())
            return;
        auto jad = a.entry(u"app.jad");
        auto promoFile = a.entry(a.pool[sc::kPromotionFile]);
        const AppJad descriptor = jad ? parseAppJad(*jad) : AppJad {};
        const std::string* featured = descriptor.get(utf16ToUtf8(a.pool[sc::kPromoFeaturedTextKey]));
        if (featured && promoFile) {
            if (auto widths = promoGlyphWidths(*promoFile, a.pool[sc::kPromoWideGlyphVersion])) {
                const std::u16string text(featured->begin(), featured->end()); // ISO-8859-1, one character per byte
                a.add(checkFeaturedText(text, *widths, kPromoScreenWidth, source + " app.jad"));
            }
        }
    });

    // The promotion file's pictures, each decoded as the game decodes it.
    if (static_cast<size_t>(sc::kPromoOverlayContextB) < a.pool.size()) {
        const std::string promoSource = source + " " + utf16ToUtf8(a.pool[sc::kPromotionFile]);
        a.run(promoSource, [&] {
            if (auto promoFile = a.entry(a.pool[sc::kPromotionFile])) {
                const std::u16string overlayContexts[] = { a.pool[sc::kPromoOverlayContextA], a.pool[sc::kPromoOverlayContextB] };
                a.add(checkPromoPictures(*promoFile, overlayContexts, promoSource));
            }
        });
    }

    std::optional<std::set<int32_t>> objectsLoaded;
    a.run(a.packSource(sc::kTrackPack), [&] {
        auto pack = a.pack(sc::kTrackPack);
        if (!pack)
            return;
        const std::string trackSource = a.packSource(sc::kTrackPack);
        auto contents = decodePack(*pack, trackSource, a.issues);
        if (!contents)
            return;
        std::vector<TrackEntry> tracks;
        bool readable = true;
        // Whether tracks[t] is entry t, the track the map numbers t.
        bool numbered = true;
        for (const PackEntryView& entry : contents->entries) {
            if (!entry.format)
                continue;
            numbered = numbered && entry.number == static_cast<int32_t>(tracks.size());
            try {
                tracks.push_back(readTrackEntry(entry.payload));
                a.add(lintTrackEntry(tracks.back(), trackSource + " (track " + std::to_string(entry.number) + ")", warnings));
            } catch (const FormatError& error) {
                a.issues.push_back({ trackSource, 0, "track " + std::to_string(entry.number) + ": " + error.what() });
                readable = false;
            }
        }
        if (readable) {
            a.add(lintTrackPack(tracks, trackSource));
            a.add(checkRaceTablesUsed(tracks, trackSource, warnings));
            if (numbered)
                a.add(checkKickerObjectives(tracks, trackSource));
            objectsLoaded = trackObjectsLoaded(*pack, trackSource, a.issues);
        }
    });
    a.run(a.packSource(sc::kTrackObjectPack), [&] {
        if (auto pack = a.pack(sc::kTrackObjectPack))
            a.add(lintTrackObjectPack(*pack, objectsLoaded, a.packSource(sc::kTrackObjectPack)));
    });
    return std::move(a.issues);
}

}
