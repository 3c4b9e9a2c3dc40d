#include "game/race/cEntity.h"
#include "game/machine/LevelLoad.h"

#include "game/base/BuildDef.h"
#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/ObjectTables.h"
#include "game/base/RiderParams.h"
#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SoundSettings.h"
#include "game/data/TrackRaceTables.h"
#include "game/data/LoadStatics.h"
#include "game/base/PackReader.h"
#include "game/data/SceneSelection.h"
#include "game/data/SpriteLoading.h"
#include "game/data/StartupLoads.h"
#include "game/base/TextPack.h"
#include "game/data/TrackEntryLoader.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/render/Particles.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/race/EntityParams.h"
#include "game/render/RaceOverlays.h"
#include "game/render/TrackTexture.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/ASpriteInstance.h"
#include "game/base/GameState.h"
#include "game/race/RaceView.h"
#include "game/race/Spray.h"
#include "game/race/TouchControls.h"
#include "game/render/RaceHud.h"
#include "game/frontend/ScreenFurniture.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"

#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

#include <algorithm>

namespace {

using Image = javax_microedition_lcdui_Image;

constexpr int32_t kRows = RenderStatics::kVisibleRows;
constexpr int32_t kRowList = RenderStatics::kRowListLength;
constexpr int32_t kTextureW = RenderStatics::kTextureSourceWidth;
constexpr int32_t kTextureH = RenderStatics::kTextureSourceRows;
constexpr int32_t kTextureLayers = RenderStatics::kTextureLayers;
constexpr int32_t kTransparentKey = 0xFF00FF;
constexpr int32_t kCountdownAlpha = static_cast<int32_t>(0x80000000u);
constexpr int32_t kTrackObjectCacheBase = 27;
constexpr int32_t kAlwaysUsedCacheSlot = 22;
constexpr int32_t kSkyModule = 2;
constexpr int32_t kRaceSprites[] = { 25, 26, 27, 19, 20, 21 };
constexpr int32_t kRaceSounds[] = { 6, 7, 12, 15, 16 };
// Those of them that the race plays on the effects channel (6 and 7 go to the music channel).
constexpr int32_t kRaceEffects[] = { 12, 15, 16 };
// The music the finish line starts on the music channel.
constexpr int32_t kFinishMusic = 7;

bool failed() { return tolv::exceptionPending() != nullptr; }

// The visible-row tables the renderer fills every frame, the projected rows beside them, and the
// second draw list.
void makeRowTables()
{
    RenderStatics::makeRaceRows();
    RaceView::makeProjectedRows(kRows);
    const int32_t even = 2 * kRows + 2;
    LevelLoad::rowDrawCount2 = ShortArray::create(even);
    LevelLoad::rowDrawList2 = object_tables::newLists(even, kRowList);
}

void chooseRaceMusic()
{
    IntArray* list = GameTables::musicList;
    const int32_t choices = list ? list->count() : 0;
    if (SaveRecord::musicTrack < choices - 1)
        SoundSettings::chooseRaceMusic(SaveRecord::musicTrack + 2);
    else
        Util::pickRandomMusic();
}

void loadRaceSounds()
{
    PackReader::packOpenNamed(tolv::sc::kSoundPack);
    if (failed())
        return;
    chooseRaceMusic();
    if (failed())
        return;
    StartupLoads::loadSound(SoundSettings::musicSoundId);
    if (failed())
        return;
    for (int32_t id : kRaceSounds) {
        StartupLoads::loadSound(id);
        if (failed())
            return;
    }
    // The race's effects and the finish music get their kept players now, so neither an effect
    // that starts during the race nor the finish line makes one.
    for (int32_t id : kRaceEffects)
        HalvixPlayer::keepPlayer(id);
    HalvixPlayer::keepPlayer(kFinishMusic);
    LevelLoad::firstRaceSound = LevelLoad::kFirstRaceSound;
    for (int32_t id = LevelLoad::firstRaceSound; id <= LevelLoad::firstRaceSound + 4; ++id) {
        StartupLoads::loadSound(id);
        if (failed())
            return;
        HalvixPlayer::keepPlayer(id);
    }
    PackReader::packClose();
}

// The touch controls' marker lists, one per layout frame (32 in the air, 33 and 34 on the
// ground), each as long as its frame's points, so neither their paint nor a stylus press in the
// race has to make one.
void makeTouchMarkers()
{
    TouchControls::makeLayoutMarkers(SpriteLoading::spriteAt(RaceOverlays::kControlsSprite));
}

// Paints frame 0 of a texture sprite (in the sky variant's palette) into the scratch image and
// copies its top-left 87 x 22 pixels into target, bottom row first.
void captureTexture(ASprite* sprite, int32_t id, Image* scratch, IntArray* target)
{
    if (!tolv::nullCheck(scratch) || !tolv::nullCheck(target))
        return;
    if (sprite && sprite->getFrameCount() > 0) {
        javax_microedition_lcdui_Graphics* g = scratch->getGraphics();
        if (failed() || !tolv::nullCheck(g))
            return;
        sprite->setPalette(SceneSelection::skyVariant);
        sprite->paintFrame(g, 0, 0, 0, 0, 0, 0);
        if (failed())
            return;
    } else {
        tolv::log("LevelLoad::loadLevelStep(): texture sprite %d has no frame 0; its texture stays blank", id);
    }
    scratch->getRGB(target, 0, kTextureW, 0, 0, kTextureW, kTextureH);
    if (failed())
        return;
    for (int32_t top = 0, bottom = kTextureH - 1; top < bottom; ++top, --bottom) {
        for (int32_t x = 0; x < kTextureW; ++x) {
            const int32_t a = target->get(top * kTextureW + x);
            target->set(top * kTextureW + x, target->get(bottom * kTextureW + x));
            target->set(bottom * kTextureW + x, a);
        }
    }
}

ASprite* loadInSkyVariant(int32_t id)
{
    return SpriteLoading::loadSprite(id, tolv::jshl(1, SceneSelection::skyVariant), SpriteLoading::kAlphaNone, 0, 0, -1, true, true, false);
}

IntArray* textureTarget(int32_t pair, int32_t layer)
{
    ObjectArray* sources = RenderStatics::textureSources;
    if (!tolv::nullCheck(sources))
        return nullptr;
    auto* layers = static_cast<ObjectArray*>(sources->get(pair));
    if (failed() || !tolv::nullCheck(layers))
        return nullptr;
    return static_cast<IntArray*>(layers->get(layer));
}

// One texture layer pair: both sprites loaded in the sky variant, captured through one scratch
// image. The image is at least as large as the block it gives, so a small frame 0 cannot make
// the read fail; what the frame does not cover stays white.
void captureLayerPair(int32_t pair)
{
    IntArray* params = TrackTables::trackSceneParams;
    if (!tolv::nullCheck(params))
        return;
    const int32_t idA = params->get(2 * pair + 2);
    if (failed())
        return;
    const int32_t idB = params->get(2 * pair + 3);
    if (failed())
        return;
    ASprite* a = loadInSkyVariant(idA);
    if (failed())
        return;
    ASprite* b = loadInSkyVariant(idB);
    if (failed())
        return;
    const int32_t w = a && a->getFrameCount() > 0 ? a->getFrameWidth(0) : 0;
    const int32_t h = a && a->getFrameCount() > 0 ? a->getFrameHeight(0) : 0;
    if (w < kTextureW || h < kTextureH)
        tolv::log("LevelLoad::loadLevelStep(): frame 0 of texture sprite %d is %d x %d, less than %d x %d", idA, w, h, kTextureW, kTextureH);
    Image* scratch = Image::createImage(std::max(w, kTextureW), std::max(h, kTextureH));
    if (failed())
        return;
    LevelLoad::textureScratch = scratch;
    captureTexture(a, idA, scratch, textureTarget(pair, 0));
    if (failed())
        return;
    captureTexture(b, idB, scratch, textureTarget(pair, 1));
}

// A frame of a sprite into a cached frame, with the palette list {palette} (none when palette
// < 0). A missing sprite or frame is logged and leaves the cached frame as it was.
void flattenInto(int32_t cacheSlot, ASprite* sprite, const char* what, int32_t id, int32_t frame, int32_t palette)
{
    if (!sprite || frame >= sprite->getFrameCount()) {
        tolv::log("LevelLoad::loadLevelStep(): %s %d has no frame %d; cached frame %d is not made", what, id, frame, cacheSlot);
        return;
    }
    SpriteLoading::flattenFrameWith(cacheSlot, sprite, frame, palette);
}

void flattenSpriteFrame(int32_t cacheSlot, int32_t slot, int32_t frame, int32_t palette)
{
    flattenInto(cacheSlot, SpriteLoading::spriteAt(slot), "sprite", slot, frame, palette);
}

void flattenTrackSprite(int32_t cacheSlot, int32_t id)
{
    flattenInto(cacheSlot, SpriteLoading::trackSpriteAt(id), "track-object sprite", id, 0, SceneSelection::trackVariant);
}

// Builds palette 0 of a loaded sprite and drops its source data; a slot left empty is logged.
void buildSlot(int32_t slot)
{
    ASprite* sprite = SpriteLoading::spriteAt(slot);
    if (!sprite) {
        tolv::log("LevelLoad::loadLevelStep(): sprite slot %d is empty; nothing to build", slot);
        return;
    }
    SpriteLoading::buildAndFree(sprite, 0);
}

void flagRaceSprites()
{
    for (int32_t slot : kRaceSprites) {
        SpriteLoading::markSlotLoaded(slot);
        if (failed())
            return;
    }
    SpriteLoading::markTrackSpriteUsed(LevelLoad::kAlwaysUsedObject);
    SpriteLoading::loadSpriteSlotAlpha(22, true);
}

void makeRiders()
{
    cEntity* player = RaceStatics::makePlayer();
    if (!player)
        return;
    loadRiderParams(0, player);
    if (failed())
        return;
    LoadStatics::usePlayerSpriteSlot();
    SpriteLoading::markSlotLoaded(LoadStatics::playerSpriteSlot);
    if (failed())
        return;
    SpriteLoading::markSlotLoaded(RiderParams::shadowSpriteSlot);
    if (failed())
        return;
    RaceStatics::makeTrackObjectsAndOpponents();
}

void loadRaceFonts()
{
    PackReader::packOpenNamed(tolv::sc::kFontPack);
    if (failed())
        return;
    ObjectArray* fonts = LifecycleStatics::fonts;
    if (!tolv::nullCheck(fonts))
        return;
    fonts->set(0, nullptr);
    if (!SpriteLoading::fontAt(ScreenFurniture::kMenuFont)) {
        SpriteLoading::loadFont(3, ScreenFurniture::kMenuFont);
        if (failed())
            return;
        SpriteLoading::buildFont(ScreenFurniture::kMenuFont, 0, 5);
        if (failed())
            return;
    }
    SpriteLoading::loadFont(5, LevelLoad::kRaceFont);
    if (failed())
        return;
    SpriteLoading::buildFont(LevelLoad::kRaceFont, 0, 0);
    if (failed())
        return;
    PackReader::packClose();
}

void loadSky()
{
    PackReader::packOpenNamed(tolv::sc::kSpritePack);
    if (failed())
        return;
    IntArray* ids = GameTables::skySpriteIds;
    if (!tolv::nullCheck(ids))
        return;
    const int32_t id = ids->get(SceneSelection::selectedTrack);
    if (failed())
        return;
    ASprite* sky = loadInSkyVariant(id);
    if (failed())
        return;
    const bool hasModule = sky && sky->getModuleCount() > kSkyModule;
    const bool hasFrame = sky && sky->getFrameCount() > 0;
    if (!hasModule || !hasFrame)
        tolv::log("LevelLoad::loadLevelStep(): sky sprite %d lacks module %d or frame 0; its sizes are 0", id, kSkyModule);
    SceneLayerStatics::useSky(sky, hasFrame ? sky->getFrameWidth(0) : 0);
    // The sky band's height: the race places the far band and the painter the panorama by it.
    RaceTiming::fitFarBandToSky(hasModule ? sky->getModuleHeight(kSkyModule) & 0xFFFF : 0);
    RaceSetup::allocRowArrays();
    if (failed())
        return;
    Spray::initSprayArrays();
    if (failed())
        return;
    Particles::allocParticles();
}

// Loads the next flagged slot from `from` on; the slot it loaded, or -1 when none is left.
int32_t loadNextNeededSlot(int32_t from)
{
    BoolArray* needed = SpriteLoading::spriteNeeded;
    IntArray* alpha = SpriteLoading::spriteAlpha;
    if (!tolv::nullCheck(needed) || !tolv::nullCheck(alpha))
        return -1;
    int32_t s = std::max(from, 0);
    while (s < SpriteLoading::kSpriteSlots && !needed->get(s))
        ++s;
    if (s >= SpriteLoading::kSpriteSlots)
        return -1;
    ASprite* sprite = SpriteLoading::loadSpriteSlot(s, false);
    if (failed())
        return -1;
    const int32_t alphaByte = alpha->get(s);
    if (alphaByte > 0 && sprite) {
        SpriteLoading::recolourVisible(sprite, 0, alphaByte, false);
        SpriteLoading::buildAndFree(sprite, 0);
        if (failed())
            return -1;
    }
    if (s == LoadStatics::playerSpriteSlot)
        SpriteLoading::applyRiderChoices(Career::riderChoices, s, LevelLoad::kRiderPalette);
    return s;
}

void prepareShadow()
{
    ASprite* shadow = SpriteLoading::spriteAt(RiderParams::shadowSpriteSlot);
    cEntity::useShadowSprite(shadow);
    if (!shadow) {
        tolv::log("LevelLoad::loadLevelStep(): no shadow sprite in slot %d", static_cast<int32_t>(RiderParams::shadowSpriteSlot));
        return;
    }
    SpriteLoading::recolourVisible(shadow, 0, LevelLoad::kShadowColour, true);
    SpriteLoading::buildAndFree(shadow, 0);
}

void makeRaceInstances()
{
    Career::makeObjectiveFlags();
    if (failed())
        return;
    ASpriteInstance* objectivePopup = LevelLoad::instanceOver(25);
    if (failed())
        return;
    cEntity::useRiderSprite(SpriteLoading::spriteAt(LoadStatics::playerSpriteSlot));
    ASpriteInstance* scoreBurst = LevelLoad::instanceOver(21);
    if (failed())
        return;
    LoadStatics::keepRaceAnims(objectivePopup, scoreBurst, LevelLoad::instanceOver(26));
}

// The choice of part shifted by `shift`, modulo 6; -1 (the part left alone) for a part the
// record does not hold.
int32_t shiftedChoice(IntArray* choices, int32_t part, int32_t shift)
{
    if (!choices || part >= choices->count())
        return -1;
    return tolv::jrem(choices->get(part) + shift, 6);
}

// Three colour variants of the player's rider for the opponents: variant k shifts every choice
// by 2 + k (modulo 6; a negative result leaves the part alone), written into palette 0, and
// frames 13, 1 and 41 flattened into cached frames 3k, 3k + 1 and 3k + 2.
void makeOpponentVariants()
{
    const int32_t slot = LoadStatics::playerSpriteSlot;
    ASprite* rider = SpriteLoading::spriteAt(slot);
    if (!rider) {
        tolv::log("LevelLoad::loadLevelStep(): no rider sprite in slot %d; no opponent variants", slot);
        return;
    }
    rider->setPalette(0);
    IntArray* choices = Career::riderChoices;
    for (int32_t k = 0; k < 3; ++k) {
        int32_t c[7];
        for (int32_t j = 0; j < 7; ++j)
            c[j] = shiftedChoice(choices, j, 2 + k);
        SpriteLoading::applyRiderColours(c[1], c[0], c[3], c[4], c[2], c[6], c[5], slot, 0);
        const int32_t frames[] = { 13, 1, 41 };
        for (int32_t i = 0; i < 3; ++i) {
            flattenSpriteFrame(3 * k + i, slot, frames[i], 0);
            if (failed())
                return;
        }
    }
}

void makeCountdownFrames()
{
    BuildDef::resetHistory();
    if (failed())
        return;
    const int32_t frames[] = { 2, 1, 0, 3 };
    for (int32_t i = 0; i < 4; ++i) {
        flattenSpriteFrame(18 + i, 19, frames[i], -1);
        if (failed())
            return;
    }
}

// Palette 0 of sprite 19 at half alpha (the transparent key stays), then built.
void prepareCountdownSprite()
{
    ASprite* sprite = SpriteLoading::spriteAt(19);
    if (!sprite) {
        tolv::log("LevelLoad::loadLevelStep(): sprite slot 19 is empty; nothing to build");
        return;
    }
    if (IntArray* colours = sprite->getPalette(0)) {
        for (int32_t i = 0; i < colours->count(); ++i) {
            const int32_t c = colours->get(i);
            if ((c & 0x00FFFFFF) != kTransparentKey)
                colours->set(i, (c & 0x00FFFFFF) + kCountdownAlpha);
        }
        sprite->replacePalette(0, colours);
    }
    SpriteLoading::buildAndFree(sprite, 0);
    if (failed())
        return;
    SpriteLoading::prepareTrackObjectSprites(true);
}

// The first track-object id at or after `from` below `limit` that the route uses; every unused
// id passed over counts in `skipped`.
int32_t nextUsedObject(int32_t from, int32_t limit, int32_t& skipped)
{
    BoolArray* used = SpriteLoading::trackSpriteUsed;
    int32_t s = std::max(from, 0);
    while (s < limit && !(used && used->get(s))) {
        ++skipped;
        ++s;
    }
    return s;
}

void releaseTrackObjectSprites()
{
    flattenInto(kAlwaysUsedCacheSlot, SpriteLoading::trackSpriteAt(LevelLoad::kAlwaysUsedObject), "track-object sprite",
                LevelLoad::kAlwaysUsedObject, 0, SceneSelection::trackVariant);
    if (failed())
        return;
    SpriteLoading::clearSpriteSlot(LevelLoad::kAlwaysUsedObject);
    for (int32_t id = 0; id < SpriteLoading::kTrackSpriteSlots; ++id)
        SpriteLoading::clearSpriteSlot(id);
    SpriteLoading::dropTrackSpriteList();
}

// The steps that run more than once return true while they have more to do: the load then stays
// on the step.

// Step 0: the texts, then the save record.
void loadTextsAndSave()
{
    PackReader::packOpenNamed(tolv::sc::kTextPack);
    if (failed())
        return;
    TextPack::loadTextPackEntry(2);
    if (failed())
        return;
    PackReader::packClose();
    SaveRecord::saveLoad(true, true);
}

// Step 1: the load lists, then the track.
void makeLoadListsAndTrack()
{
    SpriteLoading::makeLoadLists();
    if (failed())
        return;
    TrackEntryLoader::loadTrack(SceneSelection::selectedTrack, SceneSelection::selectedEventSlot);
}

// Step 5: one texture layer pair a round.
bool captureNextLayerPair()
{
    PackReader::packOpenNamed(tolv::sc::kSpritePack);
    if (failed())
        return false;
    const int32_t pair = LoadStatics::loadSubStep;
    if (pair < TrackTables::trackLayerPairCount) {
        captureLayerPair(pair);
        if (failed())
            return false;
    }
    if (pair + 1 < TrackTables::trackLayerPairCount) {
        LoadStatics::setLoadSubStep(pair + 1);
        return true;
    }
    LoadStatics::setLoadSubStep(0);
    return false;
}

// Step 6: one track texture a round.
bool prerenderNextTexture()
{
    const int32_t texture = LoadStatics::loadSubStep;
    TrackTexture::prerenderTrackTexture(texture);
    if (failed())
        return false;
    if (texture + 1 < kTextureLayers) {
        LoadStatics::setLoadSubStep(texture + 1);
        return true;
    }
    LoadStatics::setLoadSubStep(0);
    LevelLoad::textureScratch = nullptr;
    return false;
}

// Step 13: one needed sprite slot a round, then the load lists go.
bool loadNextNeededSprite()
{
    const int32_t loaded = loadNextNeededSlot(LoadStatics::loadSubStep);
    if (failed())
        return false;
    if (loaded >= 0) {
        LoadStatics::setLoadSubStep(loaded + 1);
        return true;
    }
    LoadStatics::setLoadSubStep(0);
    PackReader::packClose();
    SpriteLoading::dropSpriteLists();
    return false;
}

// Steps 24..28: each loads a fifth of the used track-object sprites, one a round; the last
// closes the pack and drops the always-used object from the used list.
bool loadNextTrackObjectSprite(int32_t step, int32_t& skipped)
{
    const int32_t limit = SpriteLoading::kTrackSpriteSlots * (step - 23) / 5;
    const int32_t id = nextUsedObject(LoadStatics::loadSubStep, limit, skipped);
    if (id < limit) {
        SpriteLoading::loadTrackSprite(id, false);
        if (failed())
            return false;
        LoadStatics::setLoadSubStep(id + 1);
        return true;
    }
    LoadStatics::setLoadSubStep(id);
    if (step == 28) {
        LoadStatics::setLoadSubStep(0);
        PackReader::packClose();
        if (BoolArray* used = SpriteLoading::trackSpriteUsed)
            used->set(LevelLoad::kAlwaysUsedObject, 0);
    }
    return false;
}

// Steps 29..38: each flattens a tenth of the used track-object sprites, one a round.
bool flattenNextTrackObjectSprite(int32_t step, int32_t& skipped)
{
    const int32_t limit = SpriteLoading::kTrackSpriteSlots * (step - 28) / 10;
    const int32_t id = nextUsedObject(LoadStatics::loadSubStep, limit, skipped);
    if (id < limit) {
        flattenTrackSprite(kTrackObjectCacheBase + id, id);
        if (failed())
            return false;
        LoadStatics::setLoadSubStep(id + 1);
        return true;
    }
    LoadStatics::setLoadSubStep(step == 38 ? 0 : id);
    return false;
}

}

void LevelLoad::dropSecondDrawList()
{
    rowDrawCount2 = nullptr;
    object_tables::emptyLists(rowDrawList2);
    rowDrawList2 = nullptr;
}

ASpriteInstance* LevelLoad::instanceOver(int32_t slot)
{
    ASpriteInstance* instance = ASpriteInstance::create();
    if (instance)
        instance->sprite = SpriteLoading::spriteAt(slot);
    return instance;
}

bool LevelLoad::loadLevelStep()
{
    const int32_t step = GameState::loadStep;
    int32_t skipped = 0;
    const Outcome outcome = levelStep(step, skipped);
    if (outcome == Outcome::Finished)
        return true;
    if (failed())
        return false;
    GameState::addLoadProgress(1 + skipped);
    GameState::setLoadStep(outcome == Outcome::Repeat ? step : step + 1);
    return false;
}

LevelLoad::Outcome LevelLoad::levelStep(int32_t step, int32_t& skipped)
{
    switch (step) {
    case 0:
        loadTextsAndSave();
        break;
    case 1:
        makeLoadListsAndTrack();
        break;
    case 2:
        makeRowTables();
        break;
    case 3:
        loadRaceSounds();
        break;
    case 4:
        RenderStatics::makeTrackTexture();
        if (!failed())
            LoadStatics::setLoadSubStep(0);
        break;
    case 5:
        if (captureNextLayerPair())
            return Outcome::Repeat;
        break;
    case 6:
        if (prerenderNextTexture())
            return Outcome::Repeat;
        break;
    case 7:
        PackReader::packClose();
        SpriteLoading::prepareTrackObjectSprites(false);
        break;
    case 8:
        flagRaceSprites();
        break;
    case 9:
        makeRiders();
        break;
    case 10:
        LoadStatics::setLoadSubStep(0);
        loadRaceFonts();
        break;
    case 11:
        loadSky();
        break;
    case 12:
        LoadStatics::setLoadSubStep(0);
        break;
    case 13:
        if (loadNextNeededSprite())
            return Outcome::Repeat;
        break;
    case 14:
        prepareShadow();
        break;
    case 15:
        buildSlot(25);
        if (failed())
            break;
        buildSlot(26);
        break;
    case 16:
        makeRaceInstances();
        if (!failed())
            LoadStatics::setLoadSubStep(0);
        break;
    case 18:
        makeOpponentVariants();
        break;
    case 19:
        makeCountdownFrames();
        break;
    case 20:
        prepareCountdownSprite();
        break;
    case 22:
        RaceSetup::initRace();
        RaceHud::resetRaceHud();
        if (!failed())
            LoadStatics::setLoadSubStep(0);
        break;
    case 23:
        LoadStatics::setLoadSubStep(0);
        PackReader::packOpenNamed(tolv::sc::kTrackObjectPack);
        break;
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
        if (loadNextTrackObjectSprite(step, skipped))
            return Outcome::Repeat;
        break;
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
        if (flattenNextTrackObjectSprite(step, skipped))
            return Outcome::Repeat;
        break;
    case 39:
        TrackRaceTables::shareObjectKindFrames();
        releaseTrackObjectSprites();
        break;
    case 40:
        PackReader::packClose();
        makeTouchMarkers();
        break;
    case kLastStep:
        return Outcome::Finished;
    default:
        break;
    }
    return Outcome::Advance;
}
