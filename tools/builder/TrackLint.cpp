#include "tools/builder/TrackLint.h"

#include <set>

namespace tools {

namespace {

// This is the most elements one route may hold.
constexpr int32_t kMaxElements = 32767;
// The lap line and the start are placed by counting back from the route's end. For example, with n
// = 200 segments the lap line is segment 172 and the start is segment 190.
constexpr int32_t kLapLineBeforeEnd = 28;
constexpr int32_t kStartBeforeEnd = 10;

// A placement or pickup element's low 11 bits index the race tables' placements. A pickup also
// needs an object kind with at least two parameters. A kind index past objectKinds is skipped here
// because lintRaceTables reports it.
template <typename Report, typename Warn>
void lintPlacementElement(const TrackEntry& entry, const TrackElement& e, const std::string& at, Report&& report, Warn&& warn)
{
    // For example, a type of 0x8123 gives placement id 0x123.
    const int32_t id = e.type & 0x7FF;
    const bool pickup = e.kind() == kElementPickup;
    if (!entry.raceTables) {
        warn(at + (pickup ? "a pickup" : "a placed object") + " without the race tables: the race ignores it");
        return;
    }
    const RaceTables& t = *entry.raceTables;
    if (static_cast<size_t>(id) >= t.placements.size()) {
        report(at + "placement " + std::to_string(id) + " is beyond the " + std::to_string(t.placements.size()) + " placements");
        return;
    }
    const size_t kind = t.placements[static_cast<size_t>(id)].kind;
    if (pickup && kind < t.objectKinds.size() && t.objectKinds[kind].params.size() < 2)
        report(at + "a pickup of object kind " + std::to_string(kind) + ", which has no second parameter to give");
}

// Every finding is prefixed "race tables:". A track without race tables is skipped here;
// lintPlacementElement warns about its placed elements instead.
void lintRaceTables(const TrackEntry& entry, const std::string& source, Issues& issues)
{
    if (!entry.raceTables)
        return;
    const RaceTables& t = *entry.raceTables;
    auto report = [&](const std::string& message) { issues.push_back({ source, 0, "race tables: " + message }); };
    if (t.objectKinds.size() > static_cast<size_t>(kMaxObjectKinds))
        report(std::to_string(t.objectKinds.size()) + " object kinds; cached frames hold at most " + std::to_string(kMaxObjectKinds));
    for (size_t k = 0; k < t.objectKinds.size(); ++k) {
        const ObjectKind& kind = t.objectKinds[k];
        const std::string at = "object kind " + std::to_string(k) + ": ";
        // Sprite 255 means the kind has no sprite, so it is exempt from the range check.
        if (kind.sprite != 255 && kind.sprite >= kTrackSpriteCount)
            report(at + "sprite " + std::to_string(kind.sprite) + " is beyond the track-object sprites");
        if (kind.hitSprite >= kSpriteSlotCount)
            report(at + "hit sprite " + std::to_string(kind.hitSprite) + " is beyond the " + std::to_string(kSpriteSlotCount)
                   + " sprite slots");
        // A kind with no sprite, a non-zero width and an effect of 3 or lower is refused.
        if (kind.sprite == 255 && kind.width != 0 && kind.effect <= 3)
            report(at + "riders hit it but nothing is drawn for it (no sprite)");
    }
    for (size_t i = 0; i < t.placements.size(); ++i) {
        if (t.placements[i].kind >= t.objectKinds.size())
            report("placement " + std::to_string(i) + ": object kind " + std::to_string(t.placements[i].kind) + " is beyond the "
                   + std::to_string(t.objectKinds.size()) + " kinds");
    }
    // These are the template slots that are defined, which a zone's left and right models must
    // name.
    std::set<int32_t> slots;
    for (const auto& tpl : entry.templates)
        slots.insert(tpl.slot);
    // Zones are counted per route against the limit of 127 checked after the loop.
    std::vector<int32_t> perRoute(entry.routes.size(), 0);
    for (size_t i = 0; i < t.zones.size(); ++i) {
        const EdgeZone& z = t.zones[i];
        const std::string at = "edge zone " + std::to_string(i) + ": ";
        // A zone with an unknown route skips its remaining checks. That keeps both the segment
        // lookup and perRoute inside their ranges.
        if (z.route >= entry.routes.size()) {
            report(at + "route " + std::to_string(z.route) + " is beyond the " + std::to_string(entry.routes.size()) + " routes");
            continue;
        }
        ++perRoute[z.route];
        const size_t n = entry.routes[z.route].segments.size();
        if (z.period == 0)
            report(at + "period 0; the zone repeats its models every period segments");
        // The zone's range first..last is inclusive and must lie in 0..n-1.
        if (z.first > z.last || z.last >= n)
            report(at + "segments " + std::to_string(z.first) + ".." + std::to_string(z.last) + " are not within route "
                   + std::to_string(z.route) + "'s " + std::to_string(n) + " segments");
        // 255 marks a side with no model. Any other value must be a defined template slot.
        for (uint8_t model : { z.leftModel, z.rightModel }) {
            if (model != 255 && !slots.count(model))
                report(at + "model " + std::to_string(model) + " is not a defined template");
        }
        if (z.leftModel == 255 && z.rightModel == 255)
            report(at + "neither side has a model");
    }
    for (size_t r = 0; r < perRoute.size(); ++r) {
        if (perRoute[r] > 127)
            report("route " + std::to_string(r) + ": " + std::to_string(perRoute[r]) + " edge zones; at most 127");
    }
    if (t.driftGripPercent > 100)
        report("drift grip " + std::to_string(t.driftGripPercent) + " percent; at most 100");
    for (size_t i = 0; i < t.blockStyles.size(); ++i) {
        if (t.blockStyles[i].texture >= kTrackSpriteCount)
            report("block style " + std::to_string(i) + ": texture " + std::to_string(t.blockStyles[i].texture)
                   + " is beyond the track-object sprites");
    }
}

// Findings are prefixed with the route number. Warnings go to whichever list lintTrackEntry passed
// in.
void lintRoute(const TrackEntry& entry, size_t number, const std::string& source, Issues& issues, Issues& warnings)
{
    const TrackRoute& route = entry.routes[number];
    auto report = [&](const std::string& message) {
        issues.push_back({ source, 0, "route " + std::to_string(number) + ": " + message });
    };
    auto warn = [&](const std::string& message) {
        warnings.push_back({ source, 0, "route " + std::to_string(number) + ": " + message });
    };
    const int32_t n = static_cast<int32_t>(route.segments.size());
    if (n < kMinimumSegments)
        report(std::to_string(n) + " segments; a race needs at least " + std::to_string(kMinimumSegments));
    if (route.elementCount() > static_cast<size_t>(kMaxElements))
        report(std::to_string(route.elementCount()) + " elements; at most " + std::to_string(kMaxElements) + " fit");

    std::set<int32_t> slots;
    for (const auto& t : entry.templates)
        slots.insert(t.slot);
    // When the track has no surface rows, only surface type 0 passes.
    const size_t surfaceLimit = entry.surfaces.empty() ? 1 : entry.surfaces.size();
    const size_t blockStyles = entry.raceTables ? entry.raceTables->blockStyles.size() : 0;
    for (int32_t i = 0; i < n; ++i) {
        const TrackSegment& s = route.segments[static_cast<size_t>(i)];
        const std::string at = "segment " + std::to_string(i) + ": ";
        // The low byte of the flags is the segment's surface type. One out of range is only warned
        // about.
        if ((s.flags & 0xFF) >= surfaceLimit)
            warn(at + "surface type " + std::to_string(s.flags & 0xFF) + " is beyond the " + std::to_string(surfaceLimit)
                 + " surface rows (loaded as read; the race and the renderer read no surface row for it)");
        for (const TrackElement& e : s.elements) {
            // Elements without a template are skipped entirely.
            if (e.type == kNoTemplate)
                continue;
            const int32_t id = e.type & 0x7FF;
            if (e.kind() == kElementPlacement || e.kind() == kElementPickup) {
                lintPlacementElement(entry, e, at, report, warn);
                continue;
            }
            // The painter reads the style's texture and colours unchecked: a style the track does
            // not define draws the rail with black walls and the first track sprite on its top.
            if (e.kind() == kElementRail && (e.type & 0xFF) != 255 && (e.type & 0xFF) >= blockStyles)
                report(at + "a 0xB000 element's style " + std::to_string(e.type & 0xFF) + " is beyond the "
                       + std::to_string(blockStyles) + " block styles");
            // Only a model draws its low bits as a template; for a ramp they are its texture and
            // for a block its style.
            if (e.kind() != kElementModel || entry.templates.empty())
                continue;
            // An id at or above templateSlots gets the "beyond the slots" report. A smaller id
            // with no defined template gets "not defined". These checks run only when the track
            // defines templates.
            if (id >= entry.templateSlots)
                report(at + "an element names template " + std::to_string(id) + ", beyond the "
                       + std::to_string(entry.templateSlots) + " slots");
            else if (!slots.count(id))
                report(at + "an element names template " + std::to_string(id) + ", which is not defined");
        }
    }

    // Every segment number in each fork and join record must be below n.
    for (const auto* list : { &route.forks, &route.joins }) {
        const char* what = list == &route.forks ? "fork" : "join";
        for (const SegmentRecord& record : *list) {
            for (uint16_t segment : record) {
                if (segment >= n)
                    report(std::string(what) + " names segment " + std::to_string(segment) + ", beyond the route's "
                           + std::to_string(n));
            }
        }
    }
    // The pairwise branch check below runs only over the first min(forks, joins) pairs.
    if (route.forks.size() != route.joins.size())
        report(std::to_string(route.forks.size()) + " forks but " + std::to_string(route.joins.size())
               + " joins; each fork needs the join of the same number");
    // A branch is segments f2 .. j1 (both branches together); the lap line and the start must lie
    // on the main line, or a rider on a branch never crosses them.
    for (size_t k = 0; k < route.forks.size() && k < route.joins.size(); ++k) {
        // For example, a fork with fields 2 and 3 equal to 50 and 80, and a join of {70, 100},
        // give branches 50..100. With n = 120, the lap line at 92 falls inside and is reported,
        // while the start at 110 is not.
        const int32_t first = route.forks[k][2] < route.forks[k][3] ? route.forks[k][2] : route.forks[k][3];
        const int32_t last = route.joins[k][0] > route.joins[k][1] ? route.joins[k][0] : route.joins[k][1];
        for (int32_t line : { n - kLapLineBeforeEnd, n - kStartBeforeEnd }) {
            if (line >= first && line <= last)
                report("segment " + std::to_string(line) + " (the lap line or the start) lies on the branches of fork "
                       + std::to_string(k) + " (" + std::to_string(first) + ".." + std::to_string(last) + ")");
        }
    }
}

}

// When warnings is null, softer findings land in the returned issues alongside the hard ones.
Issues lintTrackEntry(const TrackEntry& entry, const std::string& source, Issues* warnings)
{
    Issues issues;
    auto report = [&](const std::string& message) { issues.push_back({ source, 0, message }); };
    auto warn = [&](const std::string& message) { (warnings ? *warnings : issues).push_back({ source, 0, message }); };
    const TrackHeader& h = entry.header;
    if (h.headingDivisor == 0)
        report("headingDivisor is 0: the background does not turn with the track (the race leaves its scroll out)");
    if (h.textureParams[0] == 0)
        report("the texture depth divisor (textureParams first value) is 0: the track texture is not built");
    // Only 1 to 7 bands pass.
    if (h.bandCount < 1 || h.bandCount > 7)
        report("band count " + std::to_string(h.bandCount) + "; 1..7 bands of textured rows are needed");

    for (uint8_t id : entry.spriteUse) {
        if (id >= kTrackSpriteCount)
            warn("sprite-use id " + std::to_string(id) + " is beyond the " + std::to_string(kTrackSpriteCount)
                 + " track-object sprites (the game ignores it)");
    }
    if (entry.scenery.size() > 127)
        report(std::to_string(entry.scenery.size()) + " scenery rows; at most 127");
    for (const SceneryRow& row : entry.scenery) {
        if (row.sprite >= kTrackSpriteCount)
            report("scenery sprite " + std::to_string(row.sprite) + " is beyond the track-object sprites");
    }

    std::set<int32_t> seen;
    for (const ElementTemplate& t : entry.templates) {
        const std::string at = "template " + std::to_string(t.slot) + ": ";
        // A slot out of range is warned about and never entered in `seen`. So a duplicate is
        // reported only among slots in range.
        if (t.slot < 0 || t.slot >= entry.templateSlots || t.slot > 255)
            warn(at + "slot beyond the " + std::to_string(entry.templateSlots) + " slots (and 256): the game reads its records past");
        else if (!seen.insert(t.slot).second)
            warn(at + "defined twice (the second replaces the first)");
        if (t.records.size() > 32767)
            report(at + std::to_string(t.records.size()) + " records; at most 32767");
        // A record's expected value count can depend on the frame count set by the most recent
        // type-8 record in the same template. The count starts at 0 for each template. A negative
        // result from templateValueCount means the record should have no values.
        int32_t frames = 0;
        for (const TemplateRecord& r : t.records) {
            const int32_t wanted = templateValueCount(static_cast<int8_t>(r.type), frames);
            if (static_cast<int32_t>(r.values.size()) != (wanted < 0 ? 0 : wanted))
                report(at + "a type-" + std::to_string(r.type) + " record has " + std::to_string(r.values.size()) + " values, not "
                       + std::to_string(wanted < 0 ? 0 : wanted));
            if (r.type == 8 && !r.values.empty())
                frames = r.values[0];
            // Only the low byte of a type-12 record's first value is checked as a sprite id.
            if (r.type == 12 && !r.values.empty() && (r.values[0] & 0xFF) >= kTrackSpriteCount)
                warn(at + "sprite record names sprite " + std::to_string(r.values[0] & 0xFF)
                     + ", beyond the track-object sprites: it marks nothing");
        }
    }
    lintRaceTables(entry, source, issues);
    if (entry.routes.empty())
        report("no routes");
    for (size_t r = 0; r < entry.routes.size(); ++r)
        lintRoute(entry, r, source, issues, warnings ? *warnings : issues);
    return issues;
}

// Only shortfalls are reported: fewer tracks than kTrackCount, or a track with fewer routes than
// kRoutesPerTrack. Extra tracks or routes pass.
Issues lintTrackPack(const std::vector<TrackEntry>& tracks, const std::string& source)
{
    Issues issues;
    if (tracks.size() < static_cast<size_t>(kTrackCount))
        issues.push_back({ source, 0, std::to_string(tracks.size()) + " tracks; the game offers " + std::to_string(kTrackCount) });
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (tracks[t].routes.size() < static_cast<size_t>(kRoutesPerTrack))
            issues.push_back({ source, 0, "track " + std::to_string(t) + ": " + std::to_string(tracks[t].routes.size())
                                              + " routes; every track has " + std::to_string(kRoutesPerTrack) + " events" });
    }
    return issues;
}

}
