#include "game/data/SpriteLoading.h"

#include "game/base/Util.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/PackReader.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/SpriteSlotNeeds.h"
#include "game/sprites/SpriteStandIn.h"

#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"

#include <string>

namespace {

// Reads slot `slot` of a table as a T*. A null table, or a slot outside 0..count-1, gives null, so
// the lookups below never index past the table's end.
template<typename T>
T* elementOf(ObjectArray* table, int32_t slot)
{
    if (!table || slot < 0 || slot >= table->count())
        return nullptr;
    return static_cast<T*>(table->get(slot));
}

// "entry 7 of /s.pk", for log lines.
std::string entryName(int32_t id)
{
    String* pack = PackReader::packName;
    // For example, id 7 with no open pack gives "entry 7 of the pack", so log lines still say
    // which entry failed.
    return "entry " + std::to_string(id) + " of " + (pack ? pack->toUtf8() : std::string("the pack"));
}

bool openPackIs(int32_t constant)
{
    String* pack = PackReader::packName;
    // With no pack open this is false for every constant, so needsOfEntry falls back to the plain
    // needs.
    return pack && pack->equals(StaticClass::stringConstant(constant));
}

// What the game reads of entry id of the open pack: its slot's needs in the sprite pack, a font's
// in the font pack, else only that it is a sprite.
SpriteSlotNeeds needsOfEntry(int32_t id)
{
    // The sprite pack is tested first. A sprite-pack id with no recorded needs falls through to
    // the plain needs below, not to the font needs.
    if (openPackIs(tolv::sc::kSpritePack)) {
        if (const SpriteSlotNeeds* needs = spriteSlotNeeds(id))
            return *needs;
    } else if (openPackIs(tolv::sc::kFontPack)) {
        return fontSpriteNeeds(id);
    }
    // Only the slot is set; every other field keeps its default, so the shortfall test asks
    // nothing beyond what a default needs.
    SpriteSlotNeeds plain;
    plain.slot = id;
    return plain;
}

// With a null table nothing is stored. The slot is not range-checked here, so the table's own set
// decides what happens to an out-of-range slot.
void storeIn(ObjectArray* table, int32_t slot, Object* value)
{
    if (!tolv::nullCheck(table))
        return;
    table->set(slot, value);
}

}

ASprite* SpriteLoading::loadSprite(int32_t id, int32_t paletteMask, int32_t alphaMode, int32_t alphaArg, int32_t firstModule,
                                   int32_t lastModule, bool buildCache, bool freeSource, bool cacheMode)
{
    // Cleared first, so that any early return leaves it false; loadFont reads it straight after
    // its call.
    lastLoadWasStandIn = false;
    ASprite* sprite = ASprite::create();
    if (!sprite)
        return nullptr;
    // A failed read returns null before any table is touched, so the caller's slot keeps its old
    // sprite.
    ByteArray* data = PackReader::packReadEntry(id);
    if (tolv::exceptionPending() || !data)
        return nullptr;
    const std::string entry = entryName(id);
    // The load is skipped for an empty entry, so the sprite stays unloaded and the shortfall test
    // below replaces it.
    if (data->count() == 0) {
        tolv::log("SpriteLoading::loadSprite(): %s is empty; the sprite is refused and draws nothing", entry.c_str());
    } else {
        // The source is set before load, so that the load's own refusal lines name this entry.
        ASprite::setLoadSource(entry);
        sprite->load(data, 0, 0x00FFFFFF, 1);
    }
    // A refused sprite (logged above or by the load), or one short of what the game reads of its
    // slot, gives way to a stand-in that draws nothing and answers the slot's queries.
    const SpriteSlotNeeds needs = needsOfEntry(id);
    // An empty shortfall means the sprite meets every need of its slot and is kept as loaded.
    const std::string shortfall = SpriteStandIn::shortfall(sprite, needs);
    if (!shortfall.empty()) {
        // Only a loaded sprite is logged here; a refused one was already logged, either above or
        // by load.
        if (sprite->isLoaded())
            tolv::log("SpriteLoading::loadSprite(): %s: the sprite %s; a stand-in that draws nothing takes its place", entry.c_str(),
                      shortfall.c_str());
        if (ASprite* standIn = SpriteStandIn::make(needs)) {
            sprite = standIn;
            lastLoadWasStandIn = true;
        }
    }
    data = nullptr;
    // Cache mode is set before the palette loop, so the module images built below are built with
    // it on.
    if (cacheMode)
        ASprite::setCacheMode(sprite, true);
    if (paletteMask != 0) {
        for (int32_t p = 0;; ++p) {
            // In alpha mode 2 the last palette is the alpha source and is not itself treated. With
            // paletteCount 3, palettes 0 and 1 are handled and palette 2 feeds them.
            const int32_t limit = alphaMode == kAlphaFromLastPalette ? sprite->paletteCount - 1 : sprite->paletteCount;
            // The loop stops once no set bit is left at or above p. With mask 0b101, p=0 is
            // handled, p=1 is skipped, p=2 is handled, and at p=3 the shifted mask is 0.
            // kAllPalettes covers 16 palettes.
            if (p >= limit || tolv::jshr(paletteMask, p) == 0)
                break;
            if ((tolv::jshr(paletteMask, p) & 1) == 0)
                continue;
            if (alphaMode == kAlphaSet)
                sprite->setPaletteAlpha(p, alphaArg, sprite->hasTransparency, sprite->hasTranslucency);
            else if (alphaMode == kAlphaFromLastPalette)
                sprite->applyAlphaPalette(p, sprite->paletteCount - 1);
            // An exception here returns null, so the caller stores nothing for the slot.
            if (tolv::exceptionPending())
                return nullptr;
            if (buildCache) {
                sprite->buildModuleImages(p, firstModule, lastModule, -1);
                if (tolv::exceptionPending())
                    return nullptr;
            }
        }
    }
    // The source data is dropped only when images were built. With buildCache false it stays for a
    // later build by buildFont or buildAndFree.
    if (buildCache && freeSource)
        sprite->freeSourceData();
    return sprite;
}

ASprite* SpriteLoading::loadSpriteSlot(int32_t id, bool build)
{
    ASprite* sprite = loadSprite(id, kAllPalettes, kAlphaNone, 0, 0, -1, build, true, false);
    if (tolv::exceptionPending())
        return nullptr;
    storeIn(LifecycleStatics::sprites, id, sprite);
    return sprite;
}

ASprite* SpriteLoading::loadSpriteSlotAlpha(int32_t id, bool build)
{
    // Every palette below the last is given the last palette as its alpha palette, then built when
    // build is set.
    ASprite* sprite = loadSprite(id, kAllPalettes, kAlphaFromLastPalette, 0, 0, -1, build, true, false);
    if (tolv::exceptionPending())
        return nullptr;
    storeIn(LifecycleStatics::sprites, id, sprite);
    return sprite;
}

ASprite* SpriteLoading::loadTrackSprite(int32_t id, bool build)
{
    // Same load as loadSpriteSlot, but the result goes to trackSprites[id] rather than
    // sprites[id].
    ASprite* sprite = loadSprite(id, kAllPalettes, kAlphaNone, 0, 0, -1, build, true, false);
    if (tolv::exceptionPending())
        return nullptr;
    storeIn(LifecycleStatics::trackSprites, id, sprite);
    return sprite;
}

ASprite* SpriteLoading::loadSpriteAt(int32_t id, bool build, int32_t first, int32_t last)
{
    // first and last are the module range passed to buildModuleImages for each palette. The sprite
    // is not stored in any table.
    return loadSprite(id, kAllPalettes, kAlphaNone, 0, first, last, build, true, false);
}

ASprite* SpriteLoading::loadSpriteMasked(int32_t id, int32_t mask, bool build, bool freeSource)
{
    // Only the palettes whose bits are set in mask are built. freeSource is honoured only together
    // with build.
    return loadSprite(id, mask, kAlphaNone, 0, 0, -1, build, freeSource, false);
}

void SpriteLoading::loadFont(int32_t spriteId, int32_t fontSlot)
{
    // No images are built and the source is kept, so that buildFont can build the chosen palettes
    // later.
    ASprite* font = loadSprite(spriteId, kAllPalettes, kAlphaNone, 0, 0, -1, false, false, false);
    if (tolv::exceptionPending())
        return;
    // Read right after the load, before storeIn or the map read could change it.
    const bool standIn = lastLoadWasStandIn;
    storeIn(LifecycleStatics::fonts, fontSlot, font);
    if (tolv::exceptionPending())
        return;
    // kCharMapEntry is read from the same pack, which is still open from the sprite read.
    Object* map = PackReader::packReadArrayEntry(kCharMapEntry);
    if (tolv::exceptionPending())
        return;
    // A map that is not a short[] is no map: the font draws every character as its fallback glyph.
    ShortArray* shorts = map && map->classId == ShortArray::kClassId ? static_cast<ShortArray*>(map) : nullptr;
    if (!shorts)
        tolv::log("SpriteLoading::loadFont(): entry 0 of the font pack is not a character map");
    // A stand-in font has only its metrics frame and its fallback glyph: it takes no map, so every
    // character is the fallback glyph, which draws nothing and has no width.
    if (font)
        font->setCharMap(standIn ? nullptr : shorts, entryName(spriteId));
}

void SpriteLoading::buildFont(int32_t fontSlot, int32_t firstPalette, int32_t lastPalette)
{
    // Palettes firstPalette..lastPalette are built inclusive; for example, 0..2 builds three. An
    // exception stops the loop before freeSourceData, so the source stays.
    ASprite* font = fontAt(fontSlot);
    if (!tolv::nullCheck(font))
        return;
    for (int32_t p = firstPalette; p <= lastPalette; ++p) {
        font->buildModuleImages(p, 0, -1, -1);
        if (tolv::exceptionPending())
            return;
    }
    font->freeSourceData();
}

void SpriteLoading::makeLoadLists()
{
    // Fresh lists replace any earlier ones: 37 sprite flags, 37 alpha bytes and 148 track-sprite
    // flags, all zero.
    spriteNeeded = BoolArray::create(kSpriteSlots);
    spriteAlpha = IntArray::create(kSpriteSlots);
    trackSpriteUsed = BoolArray::create(kTrackSpriteSlots);
}

void SpriteLoading::dropSpriteLists()
{
    // trackSpriteUsed is kept; dropTrackSpriteList lets it go separately.
    spriteNeeded = nullptr;
    spriteAlpha = nullptr;
}

void SpriteLoading::markSlotLoaded(int32_t slot)
{
    // Marks the slot as needed and resets its alpha byte to 0, meaning unchanged. If either list
    // is null, nothing is marked.
    BoolArray* needed = spriteNeeded;
    IntArray* alpha = spriteAlpha;
    if (!tolv::nullCheck(needed) || !tolv::nullCheck(alpha))
        return;
    needed->set(slot, 1);
    if (tolv::exceptionPending())
        return;
    alpha->set(slot, 0);
}

void SpriteLoading::freeSpriteSlot(int32_t slot)
{
    ObjectArray* sprites = LifecycleStatics::sprites;
    // A slot outside the table is ignored silently, as is a null table.
    if (sprites && slot >= 0 && slot < sprites->count())
        sprites->set(slot, nullptr);
}

void SpriteLoading::markTrackSpriteUsed(int32_t id)
{
    BoolArray* used = trackSpriteUsed;
    // Ids outside 0..147 are ignored. Ids come from u8 bytes of the track entry, which can reach
    // 255.
    if (id >= 0 && id < kTrackSpriteSlots && tolv::nullCheck(used))
        used->set(id, 1);
}

// Clears trackSprites, not sprites, whatever the name says of slots.
void SpriteLoading::clearSpriteSlot(int32_t slot) { storeIn(LifecycleStatics::trackSprites, slot, nullptr); }

void SpriteLoading::applyColourChoice(int32_t spriteSlot, int32_t part, int32_t choice, int32_t palette)
{
    // Part `part` covers colourCount[part] palette entries starting at colourFirstIndex[part];
    // colourOptions[part][choice] holds their new colours.
    ASprite* sprite = spriteAt(spriteSlot);
    if (!sprite || !sprite->palettes)
        return;
    IntArray* colours = sprite->getPalette(palette);
    if (!colours)
        return;
    IntArray* counts = Util::colourCount;
    IntArray* firsts = Util::colourFirstIndex;
    ObjectArray* options = Util::colourOptions;
    // The part must index every table; the options table is bounds-checked by elementOf.
    if (!counts || !firsts || !options || part < 0 || part >= counts->count() || part >= firsts->count())
        return;
    ObjectArray* choices = elementOf<ObjectArray>(options, part);
    IntArray* chosen = choices ? elementOf<IntArray>(choices, choice) : nullptr;
    if (!chosen)
        return;
    const int32_t first = firsts->get(part);
    const int32_t count = counts->get(part);
    // Example: first 10, count 4, and a choice of three colours. Entries 10, 11 and 12 get the
    // choice's colours, and entry 13 is left alone.
    for (int32_t k = 0; k < count; ++k) {
        // A colour the palette or the choice does not have is left alone.
        if (k >= chosen->count() || first + k < 0 || first + k >= colours->count())
            continue;
        colours->set(first + k, chosen->get(k));
    }
}

void SpriteLoading::applyRiderColours(int32_t c1, int32_t c0, int32_t c3, int32_t c4, int32_t c2, int32_t c6, int32_t c5, int32_t spriteSlot,
                                      int32_t palette)
{
    // The two arrays pair by position, so each argument cN goes to part N, whatever its place in
    // the parameter list.
    const int32_t parts[] = { 1, 0, 3, 4, 2, 6, 5 };
    const int32_t choices[] = { c1, c0, c3, c4, c2, c6, c5 };
    for (int32_t i = 0; i < 7; ++i)
        if (choices[i] >= 0)
            applyColourChoice(spriteSlot, parts[i], choices[i], palette);
}

void SpriteLoading::applyRiderChoices(IntArray* choices, int32_t spriteSlot, int32_t palette)
{
    if (!tolv::nullCheck(choices))
        return;
    int32_t c[7];
    for (int32_t p = 0; p < 7; ++p)
        c[p] = p < choices->count() ? choices->get(p) : -1;
    // The arguments are reordered to match the parameter list, so that part p still gets
    // choices[p].
    applyRiderColours(c[1], c[0], c[3], c[4], c[2], c[6], c[5], spriteSlot, palette);
}

void SpriteLoading::flattenFrameWith(int32_t cacheSlot, ASprite* sprite, int32_t frame, int32_t palette)
{
    // A null list lets CachedFrames flatten without a palette list.
    IntArray* list = nullptr;
    if (palette >= 0) {
        list = IntArray::create(1);
        // If the one-element list cannot be made, nothing is flattened.
        if (!list)
            return;
        list->set(0, palette);
    }
    CachedFrames::flattenSpriteFrame(cacheSlot, sprite, frame, list);
}

void SpriteLoading::flattenFramePalette0(int32_t cacheSlot, int32_t spriteIndex, int32_t frame, bool fromTrackSprites)
{
    // An empty slot gives a null sprite, which is passed on as it is.
    ASprite* sprite = fromTrackSprites ? trackSpriteAt(spriteIndex) : spriteAt(spriteIndex);
    flattenFrameWith(cacheSlot, sprite, frame, 0);
}

void SpriteLoading::flattenSpriteFrame(int32_t cacheSlot, int32_t spriteIndex, int32_t frame)
{
    flattenFramePalette0(cacheSlot, spriteIndex, frame, false);
}

void SpriteLoading::prepareTrackObjectSprites(bool) { }

// Each lookup goes through elementOf, so an empty or out-of-range slot gives null.
ASprite* SpriteLoading::spriteAt(int32_t slot) { return elementOf<ASprite>(LifecycleStatics::sprites, slot); }
ASprite* SpriteLoading::fontAt(int32_t slot) { return elementOf<ASprite>(LifecycleStatics::fonts, slot); }
ASprite* SpriteLoading::trackSpriteAt(int32_t slot) { return elementOf<ASprite>(LifecycleStatics::trackSprites, slot); }

void SpriteLoading::recolourVisible(ASprite* sprite, int32_t palette, int32_t value, bool replace)
{
    IntArray* colours = sprite ? sprite->getPalette(palette) : nullptr;
    if (!colours)
        return;
    for (int32_t i = 0; i < colours->count(); ++i) {
        const int32_t c = colours->get(i);
        // The alpha byte is taken with an unsigned shift, so an entry with alpha 0 is left as it
        // is.
        if (tolv::jushr(c, 24) == 0)
            continue;
        // Example with replace false: c 0x80123456 and value 0x40 give 0x40123456. Only the low
        // byte of value becomes the alpha. With replace true the whole value is written.
        colours->set(i, replace ? value : (c & 0x00FFFFFF) | tolv::jshl(value, 24));
    }
}

void SpriteLoading::buildAndFree(ASprite* sprite, int32_t palette)
{
    if (!tolv::nullCheck(sprite))
        return;
    // An exception while building returns before freeSourceData, so the source stays.
    sprite->buildModuleImages(palette, 0, -1, -1);
    if (tolv::exceptionPending())
        return;
    sprite->freeSourceData();
}
