#include "game/data/TrackRaceTables.h"

#include "game/data/SpriteLoading.h"
#include "game/data/TrackEntryLoader.h"
#include "game/data/TrackReading.h"
#include "game/data/TrackRoutes.h"
#include "game/data/TrackTables.h"
#include "game/data/TrackTemplates.h"
#include "game/sprites/CachedFrames.h"
#include "runtime/JavaMath.h"

#include <vector>

using namespace track_reading;

namespace {

constexpr int32_t kPlacementKind = 0x1000;
constexpr int32_t kPickupKind = 0x4000;
constexpr int32_t kBlockKind = 0xB000;
constexpr int32_t kIdMask = 0x7FF;
constexpr int32_t kStyleMask = 0xFF;
constexpr int32_t kFullGrip = 100;
// The smallest row of each table, for the count checks before a table is made.
constexpr int32_t kKindRowBytes = 9;
constexpr int32_t kPlacementRowBytes = 3;
constexpr int32_t kZoneRowBytes = 9;
constexpr int32_t kBlockRowBytes = 8;
// Object kinds draw from cached frames 175 + kind, of the 348 the track entry makes.
constexpr int32_t kMaxObjectKinds = TrackEntryLoader::kTextureSlotBase + TrackEntryLoader::kTextureSlotExtra - TrackRaceTables::kObjectFrameBase;

IntArray* ints(int32_t n)
{
    IntArray* a = IntArray::create(n);
    if (!a || (n > 0 && !a->data))
        refuse("no memory for a race table of ints", n);
    return a;
}

// A track-object sprite id of the section, or 255 where `noneAllowed`: refused beyond the sprites.
bool trackSprite(int32_t id, bool noneAllowed, const char* what)
{
    if (noneAllowed && id == TrackRaceTables::kNoSprite)
        return true;
    if (id >= TrackTables::kTrackSpriteCount)
        return refuse(what, id);
    SpriteLoading::markTrackSpriteUsed(id);
    return !failed();
}

int32_t templateSlots()
{
    IntArray* used = TrackTables::usedElementTemplates;
    return used ? used->count() : 0;
}

bool readObjectKinds()
{
    const int32_t count = u8();
    if (failed())
        return false;
    if (count > kMaxObjectKinds)
        return refuse("more object kinds than cached frames for them", count);
    if (!countFits("more object kinds than the entry has bytes for", count, kKindRowBytes))
        return false;
    if (count == 0)
        return true;
    IntArray* widths = ints(count);
    IntArray* effects = widths ? ints(count) : nullptr;
    IntArray* heights = effects ? ints(count) : nullptr;
    IntArray* sprites = heights ? ints(count) : nullptr;
    IntArray* hits = sprites ? ints(2 * count) : nullptr;
    ObjectArray* params = hits ? ObjectArray::create(count) : nullptr;
    if (failed())
        return false;
    if (!params || !params->data)
        return refuse("no memory for the object kind parameters", count);
    TrackTables::keepObjectKinds(widths, effects, heights, sprites, hits, params);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t width = s16();
        const int32_t effect = u8();
        const int32_t height = s16();
        const int32_t sprite = u8();
        const int32_t hitSprite = u8();
        const int32_t hitAnim = u8();
        const int32_t paramCount = u8();
        if (failed() || !trackSprite(sprite, true, "an object kind's sprite is beyond the track-object sprites"))
            return false;
        if (hitSprite >= SpriteLoading::kSpriteSlots)
            return refuse("an object kind's hit sprite is beyond the sprite slots", hitSprite);
        if (!countFits("more object kind parameters than the entry has bytes for", paramCount, 2))
            return false;
        widths->set(k, width);
        effects->set(k, effect);
        heights->set(k, height);
        sprites->set(k, sprite == TrackRaceTables::kNoSprite ? -1 : sprite);
        hits->set(2 * k, hitSprite);
        hits->set(2 * k + 1, hitAnim);
        if (paramCount == 0)
            continue;
        IntArray* values = ints(paramCount);
        if (failed())
            return false;
        params->set(k, values);
        for (int32_t i = 0; i < paramCount; ++i) {
            const int32_t v = s16();
            if (failed())
                return false;
            values->set(i, v);
        }
    }
    return true;
}

bool readPlacements(int32_t kinds)
{
    const int32_t count = u16();
    if (failed() || !countFits("more placements than the entry has bytes for", count, kPlacementRowBytes))
        return false;
    if (count == 0)
        return true;
    IntArray* xs = ints(count);
    IntArray* kindOf = xs ? ints(count) : nullptr;
    if (failed())
        return false;
    TrackTables::keepPlacements(xs, kindOf);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = s16();
        const int32_t kind = u8();
        if (failed())
            return false;
        if (kind >= kinds)
            return refuse("a placement names an object kind beyond the kinds", kind);
        xs->set(i, x);
        kindOf->set(i, kind);
    }
    return true;
}

struct Zone {
    int32_t first, last, period, left, right, flags;
};

// Reads every zone, keeps those of the loaded route; `routes` is the number of routes the entry has.
bool readZones(int32_t route, int32_t routes)
{
    const int32_t count = u8();
    if (failed() || !countFits("more edge zones than the entry has bytes for", count, kZoneRowBytes))
        return false;
    const int32_t segments = TrackTables::trackSegmentCount;
    const int32_t slots = templateSlots();
    std::vector<Zone> kept;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t zoneRoute = u8();
        Zone z;
        z.first = u16();
        z.last = u16();
        z.period = u8();
        z.left = u8();
        z.right = u8();
        z.flags = u8();
        if (failed())
            return false;
        if (zoneRoute >= routes)
            return refuse("an edge zone names a route the entry does not have", zoneRoute);
        if (z.period == 0)
            return refuse("an edge zone repeats every 0 segments", i);
        if (z.first > z.last)
            return refuse("an edge zone ends before it starts", z.first);
        if (zoneRoute != route)
            continue;
        if (z.last >= segments)
            return refuse("an edge zone names a segment beyond the route", z.last);
        for (int32_t model : { z.left, z.right }) {
            if (model == TrackRaceTables::kNoModel)
                continue;
            if (model >= slots)
                return refuse("an edge zone names a model beyond the template slots", model);
            TrackTemplates::recordElementTemplate(model);
            if (failed())
                return false;
        }
        kept.push_back(z);
    }
    const int32_t n = static_cast<int32_t>(kept.size());
    if (n > TrackRaceTables::kMaxZones)
        return refuse("more edge zones on the route than the zone count holds", n);
    if (n == 0)
        return true;
    IntArray* tables[6] = {};
    for (IntArray*& t : tables) {
        t = ints(n);
        if (failed())
            return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        const Zone& z = kept[static_cast<size_t>(i)];
        const int32_t values[6] = { z.first, z.last, z.period, z.left, z.right, z.flags };
        for (int32_t f = 0; f < 6; ++f)
            tables[f]->set(i, values[f]);
    }
    TrackTables::keepZones(tolv::i2b(n), tables[0], tables[1], tables[2], tables[3], tables[4], tables[5]);
    return true;
}

bool readBlockStyles()
{
    const int32_t count = u8();
    if (failed() || !countFits("more block styles than the entry has bytes for", count, kBlockRowBytes))
        return false;
    if (count == 0)
        return true;
    ShortArray* textures = ShortArray::create(count);
    if (!textures || !textures->data)
        return refuse("no memory for the block styles", count);
    IntArray* tops = ints(count);
    IntArray* walls = tops ? ints(count) : nullptr;
    if (failed())
        return false;
    TrackTables::keepBlockStyles(textures, tops, walls);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t texture = u8();
        const int32_t flat = u8();
        const int32_t top = rgb();
        const int32_t wall = rgb();
        if (failed() || !trackSprite(texture, false, "a block texture is beyond the track-object sprites"))
            return false;
        textures->set(i, tolv::i2s(texture));
        // A flat top keeps its alpha byte, so even black stays apart from 0 (textured).
        tops->set(i, flat != 0 ? top : 0);
        walls->set(i, wall);
    }
    return true;
}

// The loaded route's placement, pickup and block elements against the section's tables.
bool checkRouteElements()
{
    ShortArray* types = TrackTables::elementType;
    IntArray* placements = TrackTables::placementX;
    ShortArray* styles = TrackTables::blockTexture;
    const int32_t placementCount = placements ? placements->count() : 0;
    for (int32_t e = 0; types && e < types->count(); ++e) {
        const int32_t type = types->get(e) & 0xFFFF;
        const int32_t kind = type & track_reading::kElementKindMask;
        if ((kind == kPlacementKind || kind == kPickupKind) && (type & kIdMask) >= placementCount)
            return refuse("a placement or pickup element names a placement beyond the placements", type & kIdMask);
        if (kind == kBlockKind && styles && (type & kStyleMask) != TrackRaceTables::kNoStyle && (type & kStyleMask) >= styles->count())
            return refuse("a block element names a style beyond the block styles", type & kStyleMask);
    }
    return true;
}

void readSection(int32_t route, int32_t routes)
{
    if (!readObjectKinds())
        return;
    const int32_t kinds = TrackTables::objectKindWidth ? TrackTables::objectKindWidth->count() : 0;
    if (!readPlacements(kinds))
        return;
    const int32_t zoom = u16();
    if (failed())
        return;
    if (!readZones(route, routes))
        return;
    const int32_t fog = u16();
    const int32_t grip = u8();
    if (failed())
        return;
    if (grip > kFullGrip) {
        refuse("a drift grip above 100 percent", grip);
        return;
    }
    TrackTables::keepZoomFogAndGrip(zoom, fog == TrackRaceTables::kNoFogStart ? TrackTables::kNoFog : fog, grip);
    if (!readBlockStyles())
        return;
    if (bytesLeft() != 0) {
        refuse("bytes after the race tables", bytesLeft());
        return;
    }
    checkRouteElements();
}

}

void TrackRaceTables::readAfterRoute(int32_t route)
{
    int32_t routes = route + 1;
    while (bytesLeft() >= 2) {
        const int32_t word = u16();
        if (failed())
            break;
        if (word == kMarker && bytesLeft() >= 2) {
            const int32_t tag = u16();
            if (!failed() && tag == kTag)
                readSection(route, routes);
            // Another word: a route of 65535 segments, which no load ever read.
            return;
        }
        TrackRoutes::skipRouteAfterCount(word);
        if (failed())
            break;
        ++routes;
    }
    // The routes after the loaded one end without the section, or are damaged: loads never read
    // them before the section existed, so neither refuses the entry.
    tolv::clearPendingException();
}

void TrackRaceTables::shareObjectKindFrames()
{
    IntArray* sprites = TrackTables::objectKindSprite;
    ObjectArray* tiles = CachedFrames::textureTiles;
    ObjectArray* sizes = CachedFrames::textureSizes;
    if (!sprites || !tiles || !sizes)
        return;
    for (int32_t k = 0; k < sprites->count(); ++k) {
        const int32_t sprite = sprites->get(k);
        const int32_t to = kObjectFrameBase + k;
        const int32_t from = kTrackSpriteFrameBase + sprite;
        if (sprite < 0 || to >= tiles->count() || from >= tiles->count() || to >= sizes->count())
            continue;
        tiles->set(to, tiles->get(from));
        sizes->set(to, sizes->get(from));
    }
}
