#include "game/data/TrackRaceTables.h"

#include "game/data/SpriteLoading.h"
#include "game/data/TrackReading.h"
#include "game/data/TrackRoutes.h"
#include "game/data/TrackTables.h"
#include "game/data/TrackTemplates.h"
#include "game/sprites/CachedFrames.h"
#include "runtime/JavaMath.h"

#include <vector>

using namespace track_reading;

namespace {

// The smallest row of each table, for the count checks before a table is made.
constexpr int32_t kKindRowBytes = 9;
constexpr int32_t kPlacementRowBytes = 3;
constexpr int32_t kZoneRowBytes = 9;
constexpr int32_t kBlockRowBytes = 8;

IntArray* ints(int32_t n)
{
    IntArray* a = IntArray::create(n);
    if (!a || (n > 0 && !a->data))
        refuse("no memory for a race table of ints", n);
    return a;
}

// A track-object sprite id of the section is loaded with the track; an id beyond the
// track-object sprites (255 among them, no sprite) loads nothing.
bool markSprite(int32_t id)
{
    SpriteLoading::markTrackSpriteUsed(id);
    return !failed();
}

bool readObjectKinds()
{
    const int32_t count = u8();
    if (failed())
        return false;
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
        if (failed() || !markSprite(sprite))
            return false;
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

bool readPlacements()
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
        xs->set(i, x);
        kindOf->set(i, kind);
    }
    return true;
}

struct Zone {
    int32_t first, last, period, left, right, flags;
};

// Reads every zone, keeps those of the loaded route. The painter and the rider states read a
// zone only over the route's segments, repeat it only with a period, and draw a model only from
// a template that is there, so a zone is kept as read whatever its numbers.
bool readZones(int32_t route)
{
    const int32_t count = u8();
    if (failed() || !countFits("more edge zones than the entry has bytes for", count, kZoneRowBytes))
        return false;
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
        if (zoneRoute != route)
            continue;
        for (int32_t model : { z.left, z.right }) {
            if (model == TrackRaceTables::kNoModel)
                continue;
            TrackTemplates::recordElementTemplate(model);
            if (failed())
                return false;
        }
        kept.push_back(z);
    }
    const int32_t n = static_cast<int32_t>(kept.size());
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
        if (failed() || !markSprite(texture))
            return false;
        textures->set(i, tolv::i2s(texture));
        // A flat top keeps its alpha byte, so even black stays apart from 0 (textured).
        tops->set(i, flat != 0 ? top : 0);
        walls->set(i, wall);
    }
    return true;
}

// The section as read: the race and the renderer look every placement id, object kind, style
// and sprite up where they use it, and pass by what the tables do not have. Bytes after the
// section are not read.
void readSection(int32_t route)
{
    if (!readObjectKinds() || !readPlacements())
        return;
    const int32_t zoom = u16();
    if (failed())
        return;
    if (!readZones(route))
        return;
    const int32_t fog = u16();
    const int32_t grip = u8();
    if (failed())
        return;
    TrackTables::keepZoomFogAndGrip(zoom, fog == TrackRaceTables::kNoFogStart ? TrackTables::kNoFog : fog, grip);
    readBlockStyles();
}

}

void TrackRaceTables::readAfterRoute(int32_t route)
{
    while (bytesLeft() >= 2) {
        const int32_t word = u16();
        if (failed())
            break;
        if (word == kMarker && bytesLeft() >= 2) {
            const int32_t tag = u16();
            if (!failed() && tag == kTag)
                readSection(route);
            // Another word: a route of 65535 segments, which no load ever read.
            return;
        }
        TrackRoutes::skipRouteAfterCount(word);
        if (failed())
            break;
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
        // A kind without a track-object sprite has no frame to share.
        if (sprite < 0 || sprite >= TrackTables::kTrackSpriteCount || to >= tiles->count() || from >= tiles->count() || to >= sizes->count())
            continue;
        tiles->set(to, tiles->get(from));
        sizes->set(to, sizes->get(from));
    }
}
