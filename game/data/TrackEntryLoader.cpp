/*
 * Reads one track entry of the track pack into the TrackTables statics, section by section in the
 * order the entry stores them: scene header, sprite-use list, element templates, surface types,
 * scenery, routes and race tables. loadTrack drives the sequence. Each reader pulls bytes through
 * the track_reading cursor and stops as soon as failed() reports a pending exception; loadTrack
 * then clears every table, so no half-read track is kept. The track sprites the entry names are
 * marked in SpriteLoading's use list for the sprite load. The fixed texture and gear-camera tables
 * are made once all the bytes are read.
 */
#include "game/data/SpriteLoading.h"
#include "game/sprites/CachedFrames.h"
#include "game/data/TrackEntryLoader.h"

#include "game/data/SceneSelection.h"
#include "game/data/TrackRaceTables.h"
#include "game/data/TrackReading.h"
#include "game/data/TrackRoutes.h"
#include "game/data/TrackTables.h"
#include "game/data/TrackTemplates.h"
#include "game/base/PackReader.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

using namespace track_reading;

namespace {

// Of the scene parameters, the header writes index 1, the layer id pairs at 2..7 and three u16
// values at 8..10.
constexpr int32_t kSceneParamCount = 13;
constexpr int32_t kLayerCount = 3;
constexpr int32_t kGearCount = 5;
// The texture layer ids of the first layer row: sprites 33 and 34.
constexpr int32_t kFirstLayerIds[2] = { 33, 34 };
// The white row of an entry without surface types.
constexpr int32_t kDefaultSurfaceColour = 0x00FFFFFF;

// u16 of a 4-byte header field whose last two bytes are skipped.
int32_t u16Skip2()
{
    // On failure this returns 0 without the skip, leaving the cursor where the failed read
    // stopped.
    const int32_t v = u16();
    if (failed())
        return 0;
    PackReader::packSkip(2);
    return v;
}

IntArray* newIntTable(int32_t n)
{
    IntArray* a = IntArray::create(n);
    // A null or data-less array is refused, so that failed() reports it; the caller must check
    // failed() before using the result.
    if (!a || (n > 0 && !a->data))
        refuse("no memory for a track table of ints", n);
    return a;
}

// int[rows][2], or null with IOException pending.
ObjectArray* newPairTable(int32_t rows)
{
    ObjectArray* table = tolv::newMultiArray("[[I", { rows, 2 });
    if (!table || failed()) {
        // The allocator's exception is cleared, so that refuse's own refusal line is the one left
        // pending.
        tolv::clearPendingException();
        refuse("no memory for a surface table, rows", rows);
        return nullptr;
    }
    return table;
}

void setPair(ObjectArray* table, int32_t row, int32_t a, int32_t b)
{
    auto* pair = static_cast<IntArray*>(table->get(row));
    if (!tolv::nullCheck(pair))
        return;
    pair->set(0, a);
    pair->set(1, b);
}

}

void TrackEntryLoader::readSceneHeader(IntArray* params)
{
    TrackTables::SceneHeader h{};
    h.sceneParams = params;
    // Layout: one skipped byte, three bytes, two skipped bytes, four u16 fields of four bytes
    // each, four skipped bytes, then four colours and a u16.
    PackReader::packSkip(1);
    const int32_t param1 = u8();
    h.headerByte2 = u8();
    h.headerByte3 = u8();
    if (failed())
        return;
    // Written only after all three bytes are read, so that a short entry leaves params untouched.
    params->set(1, param1);
    PackReader::packSkip(2);
    h.backgroundScrollBase = u16Skip2();
    h.headingDivisor = u16Skip2();
    h.backgroundScrollRange = u16Skip2();
    h.backgroundHeadingFactor = u16Skip2();
    if (failed())
        return;
    PackReader::packSkip(4);
    h.skyColour = rgb();
    h.skyColour2 = rgb();
    h.trackTintColour = rgb();
    h.trackTintColour2 = rgb();
    h.headerValue = u16();
    if (failed())
        return;

    IntArray* colours = newIntTable(kLayerCount);
    BoolArray* flags = BoolArray::create(kLayerCount);
    // failed() also covers newIntTable's refusal for the colours.
    if (failed() || !flags || !flags->data) {
        refuse("no memory for the layer tables", kLayerCount);
        return;
    }
    h.layerColours = colours;
    h.layerFlags = flags;
    for (int32_t k = 0; k < kLayerCount; ++k) {
        const int32_t colour = rgb();
        const int32_t flag = u8();
        if (failed())
            return;
        colours->set(k, colour);
        // Only a byte of exactly 1 sets the flag; any other value clears it.
        flags->set(k, flag == 1 ? 1 : 0);
        // Layer k's pair of texture layer ids: the first row names sprites 33 and 34.
        params->set(2 + 2 * k, k == 0 ? kFirstLayerIds[0] : kNoLayer);
        params->set(3 + 2 * k, k == 0 ? kFirstLayerIds[1] : kNoLayer);
    }
    // Counts the layers with both texture ids set. Only the first row is given ids above, so that
    // row is the one that can count.
    int32_t pairs = 0;
    for (int32_t k = 0; k < kLayerCount; ++k) {
        if (params->get(2 + 2 * k) != kNoLayer && params->get(3 + 2 * k) != kNoLayer)
            ++pairs;
    }
    h.layerPairCount = pairs;

    // Three u16 values go to parameters 8, 9 and 10.
    for (int32_t i = 8; i <= 10; ++i) {
        const int32_t v = u16();
        if (failed())
            return;
        params->set(i, v);
    }
    h.sceneColour3 = rgb();
    h.sceneColour4 = rgb();
    h.sceneColour5 = rgb();
    h.borderWidth = u16();
    h.sceneColour6 = rgb();
    h.sceneColour7 = rgb();
    const int32_t packed = u8();
    const int32_t flagB = u8();
    h.sceneColour8 = rgb();
    h.sceneColour9 = rgb();
    if (failed())
        return;
    // Example: packed 0xB5 gives headerFlagA true, bandCount 3 (bits 4..6) and bandMask 5 (bits
    // 0..3).
    h.headerFlagA = (packed & 0x80) != 0;
    h.bandCount = (packed >> 4) & 7;
    h.bandMask = packed & 15;
    h.headerFlagB = flagB != 0;
    // Read and discarded, which moves the cursor past the header's last field.
    u16();
    if (failed())
        return;

    // The heading divisor and the texture depth divisor are kept as read, 0 included: the
    // background scroll and the texture builder each leave their step out for a divisor of 0.
    TrackTables::keepSceneHeader(h);
}

void TrackEntryLoader::readSpriteUseList()
{
    // Each id is one byte. Ids past the track-sprite table are dropped by markTrackSpriteUsed.
    const int32_t count = u8();
    for (int32_t i = 0; i < count && !failed(); ++i) {
        const int32_t id = u8();
        if (failed())
            return;
        SpriteLoading::markTrackSpriteUsed(id);
    }
}

void TrackEntryLoader::readSurfaceTypes()
{
    const int32_t count = u16();
    // 9 is the byte count per row given to countFits, so a count the entry cannot hold is refused
    // before any table is made.
    if (failed() || !countFits("more surface types than the entry has bytes for", count, 9))
        return;
    // A count of 0 still gets one row, filled below with zero offsets, kind 0 and white. Readers
    // of row 0 therefore always find a value.
    const int32_t rows = count > 0 ? count : 1;
    ObjectArray* offsets = newPairTable(rows);
    // Each table is made only if the one before it was, so one refusal is left pending.
    ObjectArray* colours = offsets ? newPairTable(rows) : nullptr;
    IntArray* kinds = colours ? newIntTable(rows) : nullptr;
    if (failed())
        return;
    // The tables are kept before they are filled. A failure midway leaves partial rows, which
    // loadTrack's abandon then clears.
    TrackTables::keepSurfaceTypes(count, offsets, colours, kinds);
    if (count == 0) {
        setPair(offsets, 0, 0, 0);
        kinds->set(0, 0);
        setPair(colours, 0, kDefaultSurfaceColour, kDefaultSurfaceColour);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t side0 = s8();
        const int32_t side1 = s8();
        const int32_t kind = u8();
        const int32_t colour0 = rgb();
        const int32_t colour1 = rgb();
        if (failed())
            return;
        setPair(offsets, i, side0, side1);
        kinds->set(i, kind);
        setPair(colours, i, colour0, colour1);
    }
}

void TrackEntryLoader::readScenery()
{
    // A signed count; 0 or below keeps that count with null tables and reads no rows.
    const int32_t count = s8();
    if (failed())
        return;
    if (count <= 0) {
        TrackTables::keepScenery(tolv::i2b(count), nullptr, nullptr, nullptr);
        return;
    }
    if (!countFits("more scenery rows than the entry has bytes for", count, 9))
        return;
    ShortArray* sprites = ShortArray::create(count);
    IntArray* valuesA = newIntTable(count);
    IntArray* valuesB = newIntTable(count);
    if (failed() || !sprites || !sprites->data) {
        if (!failed())
            refuse("no memory for the scenery tables", count);
        return;
    }
    TrackTables::keepScenery(tolv::i2b(count), sprites, valuesA, valuesB);
    // Each row is a sprite byte and two s32 values, and its sprite is also marked for loading.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t sprite = u8();
        const int32_t a = s32();
        const int32_t b = s32();
        if (failed())
            return;
        sprites->set(i, tolv::i2s(sprite));
        valuesA->set(i, a);
        valuesB->set(i, b);
        SpriteLoading::markTrackSpriteUsed(sprite);
    }
}

void TrackEntryLoader::makeFixedTables()
{
    // The texture table size is the extra slot count plus kTextureSlotBase.
    const int32_t tiles = TrackTables::textureSlotExtra + kTextureSlotBase;
    ObjectArray* textureTiles = ObjectArray::create(tiles);
    ObjectArray* textureSizes = ObjectArray::create(tiles);
    IntArray* distance = newIntTable(kGearCount);
    IntArray* focal = newIntTable(kGearCount);
    IntArray* lift = newIntTable(kGearCount);
    if (failed() || !textureTiles || !textureTiles->data || !textureSizes || !textureSizes->data) {
        if (!failed())
            refuse("no memory for the texture tables", tiles);
        return;
    }
    CachedFrames::holdTextures(textureTiles, textureSizes);
    const int32_t d = kCameraDistanceBase;
    // The camera eases in for the higher gears. Gear 2 is kCameraDistanceBase minus 20 with a lift
    // of 10; gears 3 and 4 are minus 30 with a lift of 20.
    const int32_t distances[kGearCount] = { d, d, d - 20, d - 30, d - 30 };
    const int32_t lifts[kGearCount] = { 0, 0, 10, 20, 20 };
    for (int32_t g = 0; g < kGearCount; ++g) {
        distance->set(g, distances[g]);
        // Every gear shares the same focal value.
        focal->set(g, focalBase);
        lift->set(g, lifts[g]);
    }
    TrackTables::keepGearCameras(distance, focal, lift);
}

void TrackEntryLoader::loadTrack(int32_t track, int32_t route)
{
    // Also the start of the values every load resets: the element cursor, the segment count and
    // the zone state at 0, the marker segment at -1.
    TrackTables::clearTrackTables();
    // Every failed step ends here, so no step's tables survive a later step's failure.
    auto abandon = [track, route]() {
        tolv::log("track %d route %d: the load stops; no track tables are kept", track, route);
        TrackTables::clearTrackTables();
    };

    // Made before the pack opens, so a memory refusal ends the load before any read.
    IntArray* params = newIntTable(kSceneParamCount);
    if (failed())
        return abandon();
    PackReader::packOpenNamed(tolv::sc::kTrackPack);
    if (failed())
        return abandon();
    PackReader::packSeekEntry(track);
    if (failed())
        return abandon();

    readSceneHeader(params);
    if (failed())
        return abandon();
    // Runs once the header is kept, before any later section is read.
    SceneSelection::selectScene(track);
    if (failed())
        return abandon();
    IntArray* rowState = newIntTable(3);
    if (failed())
        return abandon();
    TrackTables::keepRowState(rowState);
    TrackTables::setTextureSlots(kTextureSlotBase, kTextureSlotExtra);

    readSpriteUseList();
    if (failed())
        return abandon();
    TrackTemplates::readElementTemplates();
    if (failed())
        return abandon();
    readSurfaceTypes();
    if (failed())
        return abandon();
    readScenery();
    if (failed())
        return abandon();

    IntArray* counters = newIntTable(3);
    if (failed())
        return abandon();
    TrackTables::keepRaceCounters(counters);
    u8(); // the route count: the route argument alone says where the route is
    // Example: route 2 skips routes 0 and 1, then readRoute reads route 2.
    for (int32_t r = 0; r < route && !failed(); ++r)
        TrackRoutes::skipRoute();
    if (failed())
        return abandon();
    TrackRoutes::readRoute();
    if (failed())
        return abandon();
    TrackRaceTables::readAfterRoute(route);
    if (failed())
        return abandon();

    makeFixedTables();
    if (failed())
        return abandon();
    // Templates are pruned only after everything else succeeded.
    TrackTemplates::pruneElementTemplates();
    if (failed())
        return abandon();
    // The pack is closed only on this path, after every step succeeded.
    PackReader::packClose();
}
