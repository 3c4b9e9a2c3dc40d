#pragma once
// Sprite and font loading: turning an entry of the open resource pack into a loaded ASprite,
// with the palettes it prepares, the alpha treatment it applies, the module images it builds and
// the source data it drops; the slot bookkeeping of the load sequences; the rider colour choices
// written into palettes.
//
// The palette loop of loadSprite runs p = 0, 1, ... while p is below the palette count (one
// less in alpha mode 2, whose last palette is the alpha palette) and some bit of the mask is
// left at or above p; the count is read again each round. For each set bit it applies the alpha
// mode (1: setPaletteAlpha with the sprite's own two option flags, 2: the last palette as alpha
// palette) and, when building, the module images of that palette. A sprite without palettes is
// therefore neither treated nor built, but its source data is still dropped when asked to.
//
// Failures: a missing or unreadable entry leaves the pack reader's exception pending and the
// target slot unchanged. An empty entry (no bytes at all) is no sprite: it is refused with a log
// line, as a damaged one is (ASprite::load refuses those). A sprite of the sprite pack or the font
// pack is then checked against what the game reads of its entry (game/sprites/SpriteSlotNeeds.h):
// one that was refused or falls short (logged once, with the entry and what it lacks) gives way
// to a stand-in that draws nothing and answers every query of its slot (SpriteStandIn.h). A
// refused sprite of another pack gives way to a stand-in of one frame, animation and palette.
//
// Colour choices come from the save record: a part, choice or palette index outside the tables,
// or a colour index past the palette's end, is skipped instead of read or written.
//
// The tables themselves (LifecycleStatics::sprites, LifecycleStatics::trackSprites,
// LifecycleStatics::fonts) are made by the game-data set-up.

#include "game/sprites/ASprite.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class ASprite;

struct SpriteLoading {
    static constexpr int32_t kSpriteSlots = 37;
    static constexpr int32_t kTrackSpriteSlots = 148;
    static constexpr int32_t kFontSlots = 7;
    static constexpr int32_t kAllPalettes = 0xFFFF;

    // Alpha treatments of loadSprite.
    enum AlphaMode : int32_t { kAlphaNone = 0, kAlphaSet = 1, kAlphaFromLastPalette = 2 };

    // The load lists of the level load: which sprite slots its sprite step loads, each one's
    // alpha byte (0: unchanged), and which track-object sprites it loads.
    static inline tolv::Static<BoolArray*> spriteNeeded;
    static inline tolv::Static<IntArray*> spriteAlpha;
    static inline tolv::Static<BoolArray*> trackSpriteUsed;
    // The level load's lists, made empty (needed, alpha, then track-object sprites); the two
    // sprite lists let go once the sprites are loaded; the track-object list let go.
    static void makeLoadLists();
    static void dropSpriteLists();
    static void dropTrackSpriteList() { trackSpriteUsed = nullptr; }
    // Whether the last loadSprite gave a stand-in in place of the entry's sprite.
    static inline tolv::Static<bool> lastLoadWasStandIn;

    // Loads entry id of the open pack (see above). Null with an exception pending when the
    // entry cannot be read.
    static ASprite* loadSprite(int32_t id, int32_t paletteMask, int32_t alphaMode, int32_t alphaArg, int32_t firstModule,
                               int32_t lastModule, bool buildCache, bool freeSource, bool cacheMode);

    // Every palette, all modules, source dropped when built; stored in sprites[id].
    static ASprite* loadSpriteSlot(int32_t id, bool build);
    // The same with the last palette as alpha palette.
    static ASprite* loadSpriteSlotAlpha(int32_t id, bool build);
    // Into trackSprites[id], unless an exception is pending.
    static ASprite* loadTrackSprite(int32_t id, bool build);
    static ASprite* loadSpriteAt(int32_t id, bool build, int32_t first, int32_t last);
    static ASprite* loadSpriteMasked(int32_t id, int32_t mask, bool build, bool freeSource);

    // fonts[fontSlot] := sprite spriteId of the open pack (every palette, no images), with the
    // character map of entry 0 of the same pack, which every font of the pack shares whatever
    // frames it names (a character whose frame a font lacks draws nothing in that font,
    // ASprite::setCharMap); a stand-in font takes no map.
    static void loadFont(int32_t spriteId, int32_t fontSlot);
    // Builds the module images of palettes first..last of a font and drops its source data.
    static void buildFont(int32_t fontSlot, int32_t firstPalette, int32_t lastPalette);

    static void markSlotLoaded(int32_t slot);
    static void freeSpriteSlot(int32_t slot);
    static void markTrackSpriteUsed(int32_t id);
    static void clearSpriteSlot(int32_t slot);

    // Colours of rider part `part` in palette `palette` of sprites[spriteSlot] := choice `choice`.
    static void applyColourChoice(int32_t spriteSlot, int32_t part, int32_t choice, int32_t palette);
    // Parts in the order 1, 0, 3, 4, 2, 6, 5; a negative choice leaves its part alone.
    static void applyRiderColours(int32_t c1, int32_t c0, int32_t c3, int32_t c4, int32_t c2, int32_t c6, int32_t c5, int32_t spriteSlot,
                                  int32_t palette);
    // applyRiderColours with the seven choices of `choices` (part p gets choices[p]).
    static void applyRiderChoices(IntArray* choices, int32_t spriteSlot, int32_t palette);

    // Flattens frame `frame` of sprites[spriteIndex] (or trackSprites[spriteIndex]) into cache
    // slot cacheSlot with palette 0.
    static void flattenFramePalette0(int32_t cacheSlot, int32_t spriteIndex, int32_t frame, bool fromTrackSprites);
    // The same from sprites[spriteIndex].
    static void flattenSpriteFrame(int32_t cacheSlot, int32_t spriteIndex, int32_t frame);
    // Flattens with the palette list {palette}; without a palette list when palette < 0.
    static void flattenFrameWith(int32_t cacheSlot, ASprite* sprite, int32_t frame, int32_t palette);
    // Works on per-kind tables of track-object frames that nothing creates: changes nothing.
    static void prepareTrackObjectSprites(bool build);

    // The sprite in sprites[slot] (or fonts, trackSprites), or null.
    static ASprite* spriteAt(int32_t slot);
    static ASprite* fontAt(int32_t slot);
    static ASprite* trackSpriteAt(int32_t slot);
    // Every colour of palette 0 whose alpha byte is not 0 gets alpha `alpha` (replace = false)
    // or becomes `colour` (replace = true).
    static void recolourVisible(ASprite* sprite, int32_t palette, int32_t value, bool replace);
    // Module images of one palette of every module, then the source data dropped.
    static void buildAndFree(ASprite* sprite, int32_t palette);
};
