/*
 * Checks the track-object pack against the objects that races actually load. trackObjectsLoaded
 * reads every non-empty entry of the track pack and asks loadedBy, route by route, for the ids
 * that route's load pulls in. It unions them and reports ramps whose top object their own route
 * does not load. lintTrackObjectPack takes that set, or only the gap banner when the track pack
 * could not be read. Each required entry must parse as a sprite with enough palettes and a frame 0
 * whose image modules fit a cached frame; entries outside the set are not checked.
 */
#include "tools/builder/TrackObjectLint.h"

#include "tools/formats/FormatError.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/SpriteReader.h"
#include "tools/formats/TrackReader.h"

#include <vector>

namespace tools {

namespace {

// Template record type whose first value's low byte names a track object that the route loads.
constexpr int32_t kSpriteRecord = 12;

// The files go to readPack in index order, base file first; contentsOf catches nothing, so a
// FormatError reaches the caller.
PackContents contentsOf(const PackFiles& files)
{
    std::vector<std::span<const uint8_t>> spans;
    for (size_t i = 0; i < files.fileCount(); ++i)
        spans.push_back(files.file(i));
    return readPack(spans);
}

// The objects one route's race loads: the track's sprite list and scenery rows, and the sprite
// records of the templates the route's elements name.
std::set<int32_t> loadedBy(const TrackEntry& track, size_t routeNumber)
{
    // routeNumber must be below track.routes.size(); the zone filter below compares against it.
    const TrackRoute& route = track.routes[routeNumber];
    // Seeded with the banner, so a route with no sprite list, scenery or templates still yields
    // one id.
    std::set<int32_t> ids { kGapBannerObject };
    // Ids outside 0..147 never enter the set, so a sprite-use byte of 200 adds nothing.
    auto mark = [&](int32_t id) {
        if (id >= 0 && id < kTrackObjectCount)
            ids.insert(id);
    };
    for (uint8_t id : track.spriteUse)
        mark(id);
    for (const SceneryRow& row : track.scenery)
        mark(row.sprite);
    // Template slots, not object ids; they only select which templates' sprite records count
    // below.
    std::set<int32_t> named;
    // Every element except kNoTemplate contributes its low 11 bits whatever its kind, e.g. type
    // 0x3005 names slot 5.
    for (const TrackSegment& segment : route.segments)
        for (const TrackElement& element : segment.elements)
            if (element.type != kNoTemplate)
                named.insert(element.type & 0x7FF);
    // The race tables: the objects drawn for object kinds and on block tops, and the models of
    // the route's edge zones.
    if (track.raceTables) {
        for (const ObjectKind& kind : track.raceTables->objectKinds)
            if (kind.sprite != 255)
                mark(kind.sprite);
        for (const BlockStyle& style : track.raceTables->blockStyles)
            mark(style.texture);
        for (const EdgeZone& zone : track.raceTables->zones) {
            if (zone.route != routeNumber)
                continue;
            // Zone models are template slots, so they join named and their sprite records are
            // loaded too.
            for (uint8_t model : { zone.leftModel, zone.rightModel })
                if (model != 255)
                    named.insert(model);
        }
    }
    for (const ElementTemplate& t : track.templates) {
        if (!named.count(t.slot))
            continue;
        // Only the low byte of the first value is an object id, e.g. a value of 0x1234 marks
        // object 0x34 (52).
        for (const TemplateRecord& record : t.records)
            if (record.type == kSpriteRecord && !record.values.empty())
                mark(record.values[0] & 0xFF);
    }
    return ids;
}

}

std::optional<std::set<int32_t>> trackObjectsLoaded(const PackFiles& trackPack, const std::string& source, Issues& issues)
{
    // Starts with the banner, so even a pack with no tracks yields a non-empty set.
    std::set<int32_t> all { kGapBannerObject };
    try {
        const PackContents pack = contentsOf(trackPack);
        for (const PackEntryView& entry : pack.entries) {
            if (!entry.format)
                continue;
            // A FormatError here abandons the whole pack, including ids already gathered, and the
            // function returns nothing.
            const TrackEntry track = readTrackEntry(entry.payload);
            for (size_t r = 0; r < track.routes.size(); ++r) {
                const std::set<int32_t> ids = loadedBy(track, r);
                all.insert(ids.begin(), ids.end());
                for (const TrackSegment& segment : track.routes[r].segments) {
                    for (const TrackElement& element : segment.elements) {
                        // The ramp's object is the low byte of its type, e.g. a type ending in
                        // 0x52 gives 82, the banner, which every route loads.
                        const int32_t texture = element.type & 0xFF;
                        if (element.kind() == kElementRamp && !ids.count(texture))
                            issues.push_back({ source, 0, "track " + std::to_string(entry.number) + " route " + std::to_string(r)
                                                              + ": a ramp's top is track object " + std::to_string(texture)
                                                              + ", which the route does not load (name it in the track's sprite list)" });
                    }
                }
            }
        }
    } catch (const FormatError& error) {
        // Ramp findings pushed before the failure stay in issues.
        issues.push_back({ source, 0, std::string("the track pack: ") + error.what() });
        return std::nullopt;
    }
    return all;
}

Issues lintTrackObjectPack(const PackFiles& files, const std::optional<std::set<int32_t>>& loaded, const std::string& source)
{
    Issues issues;
    auto report = [&](int32_t id, const std::string& what) {
        issues.push_back({ source, 0, "track object " + std::to_string(id) + ": " + what });
    };
    PackContents pack;
    try {
        // A pack that cannot be read ends the lint with that single finding.
        pack = contentsOf(files);
    } catch (const FormatError& error) {
        issues.push_back({ source, 0, error.what() });
        return issues;
    }
    // A short pack is reported but the entries it has are still checked.
    if (pack.entryCount < kTrackObjectCount)
        issues.push_back({ source, 0, "the pack has " + std::to_string(pack.entryCount) + " entries; the level load indexes "
                                          + std::to_string(kTrackObjectCount) });
    const std::set<int32_t> required = loaded ? *loaded : std::set<int32_t> { kGapBannerObject };
    for (const PackEntryView& entry : pack.entries) {
        if (!required.count(entry.number))
            continue; // never loaded: may be empty or hold anything
        if (!entry.format) {
            report(entry.number, "is empty, but a race loads it (the sprite loader would read past its end)");
            continue;
        }
        sprite::Sprite s;
        try {
            s = sprite::readSprite(entry.payload);
        } catch (const FormatError& error) {
            report(entry.number, error.what());
            continue;
        }
        // Too few palettes is reported without skipping, so the frame checks below still run.
        if (static_cast<int32_t>(s.palettes.size()) < kLightingVariants)
            report(entry.number, "has " + std::to_string(s.palettes.size()) + " palettes; it is flattened in the palette of the lighting variant, 0.."
                                     + std::to_string(kLightingVariants - 1));
        // Every later check reads frame 0, so an entry without it stops here.
        if (s.frames.empty()) {
            report(entry.number, "has no frame 0");
            continue;
        }
        // A part counts only if its module index is in range and that module is an image; an
        // out-of-range index is passed over.
        bool images = false;
        for (const sprite::FrameModule& part : s.frames[0].parts)
            images = images
                || (part.module >= 0 && part.module < static_cast<int32_t>(s.modules.size())
                    && s.modules[static_cast<size_t>(part.module)].kind == sprite::ModuleKind::Image);
        if (!images)
            report(entry.number, "frame 0 has no image module, so its cached frame stays empty");
        // r holds the top-left in r[0], r[1] and the far corner in r[2], r[3], e.g. {-10, -20,
        // 250, 30} gives 260 x 50 and is reported.
        const auto r = sprite::measureFrame(s, s.frames[0]);
        const int32_t w = r[2] - r[0], h = r[3] - r[1];
        // Skipped without image modules, which were already reported just above.
        if (images && (w > 255 || h > 255 || r[0] < -128 || r[0] > 127 || r[1] < -128 || r[1] > 127))
            report(entry.number, "frame 0 (" + std::to_string(w) + " x " + std::to_string(h) + " at " + std::to_string(r[0]) + ", "
                                     + std::to_string(r[1]) + ") does not fit a cached frame (255 x 255, top-left within -128..127)");
    }
    // Required ids at or beyond the entry count had no entry to visit above, e.g. id 120 in a pack
    // of 100 entries.
    for (int32_t id : required)
        if (id >= pack.entryCount)
            report(id, "is missing, but a race loads it");
    return issues;
}

}
