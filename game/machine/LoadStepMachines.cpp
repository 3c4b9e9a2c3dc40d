/*
 * Runs three loading machines, one step per call, keyed on GameState::loadStep: the front-end
 * load, a reload of the front-end sprites and a reload of the rider and race sprites. A step that
 * completes advances loadStep by one and returns false. A step that leaves an exception pending
 * returns false with loadStep unchanged, so the next call repeats it. Each machine returns true at
 * its last step without advancing. Step numbers that match no case do nothing but still advance,
 * and the reload machines use such gaps between freeing and loading.
 */
#include "game/race/cEntity.h"
#include "game/machine/LoadStepMachines.h"

#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/RiderParams.h"
#include "game/data/SceneSelection.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/base/SoundSettings.h"
#include "game/data/LoadStatics.h"
#include "game/base/PackReader.h"
#include "game/data/SpriteLoading.h"
#include "game/data/StartupLoads.h"
#include "game/base/TextPack.h"
#include "game/race/RaceSetup.h"
#include "game/render/SceneLayerStatics.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/ASpriteInstance.h"
#include "game/base/GameState.h"
#include "game/sprites/SoftKeys.h"
#include "game/render/RaceHud.h"
#include "game/machine/LevelLoad.h"

#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"

namespace {

bool slotFilled(int32_t slot) { return SpriteLoading::spriteAt(slot) != nullptr; }

// A font slot that is already filled is left as it is, so repeating the step costs nothing. A
// failed load skips the build and leaves the exception for the caller.
void loadFontOnce(int32_t spriteId, int32_t fontSlot, int32_t lastPalette)
{
    if (SpriteLoading::fontAt(fontSlot))
        return;
    SpriteLoading::loadFont(spriteId, fontSlot);
    if (tolv::exceptionPending())
        return;
    SpriteLoading::buildFont(fontSlot, 0, lastPalette);
}

void emptySlot(int32_t slot) { SpriteLoading::freeSpriteSlot(slot); }

void gc() { java_lang_System::gc(); }

// Loads slot without images, builds the images of one palette, drops the source data.
void loadBuilt(int32_t slot, int32_t palette)
{
    ASprite* sprite = SpriteLoading::loadSpriteSlot(slot, false);
    if (tolv::exceptionPending())
        return;
    SpriteLoading::buildAndFree(sprite, palette);
}

// Returns -1 when the table is missing. Both callers test for a pending exception before they use
// the id.
int32_t skySpriteId()
{
    IntArray* ids = GameTables::skySpriteIds;
    const int32_t track = SceneSelection::selectedTrack;
    if (!tolv::nullCheck(ids))
        return -1;
    return ids->get(track);
}

// Empties the sprite slot of a race animation and lets go of the animation over it.
void dropInstance(ASpriteInstance* held, int32_t slot)
{
    emptySlot(slot);
    if (held)
        held->sprite = nullptr;
    LoadStatics::keepRaceAnim(slot, nullptr);
}

}

// Reaching kFrontEndSteps finishes the load: the rider-state flag is cleared, events are unlocked,
// and loadStep stays where it is.
bool LoadStepMachines::loadFrontEndStep()
{
    const int32_t step = GameState::loadStep;
    if (step == kFrontEndSteps) {
        LoadStatics::clearRiderStateFlag();
        Career::unlockEvents();
        return true;
    }
    frontEndStep(step);
    if (tolv::exceptionPending())
        return false;
    GameState::setLoadStep(step + 1);
    return false;
}

namespace {

// The front-end steps that load one sprite slot, and whether its module images are built.
struct SpriteSlotStep {
    int32_t step;
    int32_t slot;
    bool build;
};
// For example, step 6 loads slot 18 without building its images, while step 5 loads slot 7 and
// builds them.
constexpr SpriteSlotStep kSpriteSlotSteps[] = {
    { 5, 7, true }, { 6, 18, false }, { 7, 8, true }, { 8, 9, true },
    { 10, 11, true }, { 11, 12, false }, { 13, 15, true },
};

// The front-end steps that load one font sprite from the open font pack into its font slot.
struct FontStep {
    int32_t step;
    int32_t spriteId;
    int32_t fontSlot;
    int32_t lastPalette;
};
// Step 16 loads font sprite 2 into font slot 2, and step 17 loads font sprite 3 into font slot 1.
// Both need the font pack that step 15 opens.
constexpr FontStep kFontSteps[] = { { 16, 2, 2, 5 }, { 17, 3, 1, 5 } };

}

// The two tables are searched before the switch, so a step listed in a table never reaches the
// switch. Steps 0 and 18 appear nowhere and only advance.
void LoadStepMachines::frontEndStep(int32_t step)
{
    for (const SpriteSlotStep& s : kSpriteSlotSteps) {
        if (s.step == step) {
            SpriteLoading::loadSpriteSlot(s.slot, s.build);
            return;
        }
    }
    for (const FontStep& f : kFontSteps) {
        if (f.step == step) {
            loadFontOnce(f.spriteId, f.fontSlot, f.lastPalette);
            return;
        }
    }
    switch (step) {
    case 1:
        TextPack::loadTextPackEntry(1);
        break;
    case 2:
        SaveRecord::saveLoad(true, true);
        break;
    case 3: {
        PackReader::packOpenNamed(tolv::sc::kSpritePack);
        if (tolv::exceptionPending())
            return;
        const int32_t previous = GameState::previousState;
        // Slot 2 is skipped when the previous state was leaving a race or the promo.
        if (previous != GameState::kStateLeaveRace && previous != GameState::kStatePromo) {
            SpriteLoading::loadSpriteSlot(2, true);
            if (tolv::exceptionPending())
                return;
        }
        SpriteLoading::loadSpriteSlot(3, true);
        break;
    }
    case 4:
        // Slots 4 and 5 are loaded only when empty. The sprite reload machine may already have
        // refilled slot 4.
        if (!slotFilled(4)) {
            SpriteLoading::loadSpriteSlot(4, true);
            if (tolv::exceptionPending())
                return;
        }
        if (!slotFilled(5))
            SpriteLoading::loadSpriteSlot(5, true);
        break;
    case 9:
        // Slot 10 is emptied first, so it is always loaded afresh rather than kept.
        emptySlot(10);
        SpriteLoading::loadSpriteSlot(10, true);
        break;
    case 12:
        SpriteLoading::loadSpriteSlot(13, false);
        if (tolv::exceptionPending())
            return;
        SpriteLoading::loadSpriteSlotAlpha(14, true);
        break;
    case 14:
        // The hud sprite is set up only once. It is loaded without images, built, handed to
        // SoftKeys, stripped of its source data, and then its slot is emptied. Later front-end
        // loads skip this step.
        if (!static_cast<ASprite*>(SoftKeys::hudSprite)) {
            ASprite* keys = SpriteLoading::loadSpriteSlot(16, false);
            if (tolv::exceptionPending())
                return;
            if (keys) {
                keys->buildModuleImages(0, 0, -1, -1);
                if (tolv::exceptionPending())
                    return;
            }
            SoftKeys::useSprite(keys);
            if (keys)
                keys->freeSourceData();
            emptySlot(16);
        }
        break;
    case 15:
        PackReader::packOpenNamed(tolv::sc::kFontPack);
        if (tolv::exceptionPending())
            return;
        // Font sprite 1 goes into font slot 0, with 0 as the last palette.
        loadFontOnce(1, 0, 0);
        break;
    case 19: {
        PackReader::packOpenNamed(tolv::sc::kSoundPack);
        if (tolv::exceptionPending())
            return;
        // The pack is closed only after the whole list is loaded. A failure keeps the step at 19,
        // so a retry opens the pack again and loads the list from the start.
        const int32_t sounds[] = { SoundSettings::menuMusic, 1, 8, 9, 10, 11, 13, 14 };
        for (int32_t id : sounds) {
            StartupLoads::loadSound(id);
            if (tolv::exceptionPending())
                return;
        }
        PackReader::packClose();
        break;
    }
    case 20:
        // The sound the front end plays: menuMusic is never assigned elsewhere, so it stays 0.
        if (GameState::returnState != GameState::kStateResults)
            Util::prepareSound(SoundSettings::menuMusic, 0);
        break;
    default:
        break;
    }
}

namespace {

// One step of a reload machine: its action, then the next step unless the action finished the
// machine or left an exception pending (the step is then kept).
template<typename Action>
bool runReloadStep(Action action)
{
    // An action that returns true ends the machine without advancing loadStep, so later calls keep
    // returning true.
    const int32_t step = GameState::loadStep;
    if (action(step))
        return true;
    if (tolv::exceptionPending())
        return false;
    GameState::setLoadStep(step + 1);
    return false;
}

}

bool LoadStepMachines::reloadSpritesStep() { return runReloadStep(reloadSpritesAction); }

bool LoadStepMachines::reloadSpritesAction(int32_t step)
{
    switch (step) {
    case 0:
        // The same command, 4, is queued for the first arguments 0 and 1 before anything is freed.
        HalvixPlayer::queueCommand(0, 4, -1, -1, -1, -1);
        HalvixPlayer::queueCommand(1, 4, -1, -1, -1, -1);
        break;
    case 1: {
        // The rider and shadow slots are emptied and cEntity's references to them are cleared.
        // This way no entity keeps a pointer into a freed sprite.
        emptySlot(LoadStatics::playerSpriteSlot);
        cEntity::useRiderSprite(nullptr);
        emptySlot(RiderParams::shadowSpriteSlot);
        cEntity::useShadowSprite(nullptr);
        emptySlot(22);
        dropInstance(LoadStatics::anim25, 25);
        dropInstance(LoadStatics::anim21, 21);
        dropInstance(LoadStatics::anim26, 26);
        // The sky slot is looked up through the selected track before the sky layer drops its
        // sprite.
        const int32_t sky = skySpriteId();
        if (tolv::exceptionPending())
            return false;
        emptySlot(sky);
        SceneLayerStatics::dropSky();
        break;
    }
    case 2:
        // Collection runs in its own step, after the frees of step 1 and before the sprite pack is
        // opened at step 4.
        gc();
        break;
    case 4:
        PackReader::packOpenNamed(tolv::sc::kSpritePack);
        if (tolv::exceptionPending())
            return false;
        if (!slotFilled(4))
            loadBuilt(4, 0);
        break;
    case 6:
        // Slot 8 is built with palette 1, while slots 4 and 15 are built with palette 0.
        if (!slotFilled(8))
            loadBuilt(8, 1);
        break;
    case 7:
        if (!slotFilled(15))
            loadBuilt(15, 0);
        break;
    case 8:
        // The pack opened at step 4 stays open through steps 6 and 7 and is closed here.
        PackReader::packClose();
        gc();
        break;
    case kReloadSpritesLast:
        return true;
    default:
        break;
    }
    return false;
}

bool LoadStepMachines::reloadPlayerSpritesStep() { return runReloadStep(reloadPlayerAction); }

bool LoadStepMachines::reloadPlayerAction(int32_t step)
{
    const int32_t player = LoadStatics::playerSpriteSlot;
    const int32_t shadow = RiderParams::shadowSpriteSlot;
    switch (step) {
    case 0:
        HalvixPlayer::queueCommand(0, 4, -1, -1, -1, -1);
        HalvixPlayer::queueCommand(1, 4, -1, -1, -1, -1);
        break;
    case 1:
        // The front-end sprites are freed first, making room for the rider and race sprites loaded
        // from step 4 on.
        emptySlot(4);
        emptySlot(10);
        emptySlot(15);
        emptySlot(8);
        break;
    case 2:
        gc();
        break;
    case 4:
        PackReader::packOpenNamed(tolv::sc::kSpritePack);
        if (tolv::exceptionPending())
            return false;
        // The rider is loaded without images here and coloured in the next step.
        if (!slotFilled(player))
            SpriteLoading::loadSpriteSlot(player, false);
        break;
    case 5:
        // The rider is painted with palette 1, which the level load colours: the reload colours
        // and selects the same palette, so a restart shows the chosen colours.
        if (ASprite* rider = SpriteLoading::spriteAt(player)) {
            SpriteLoading::applyRiderChoices(Career::riderChoices, player, LevelLoad::kRiderPalette);
            rider->setPalette(LevelLoad::kRiderPalette);
            cEntity::useRiderSprite(rider);
        }
        break;
    case 6:
        if (!slotFilled(shadow))
            SpriteLoading::loadSpriteSlot(shadow, false);
        break;
    case 7:
        if (ASprite* s = SpriteLoading::spriteAt(shadow)) {
            // The shadow's visible pixels take kShadowColour before its images are built. Its
            // source data is freed only after cEntity has taken the sprite.
            SpriteLoading::recolourVisible(s, 0, LevelLoad::kShadowColour, true);
            s->buildModuleImages(0, 0, -1, -1);
            if (tolv::exceptionPending())
                return false;
            cEntity::useShadowSprite(s);
            s->freeSourceData();
        }
        break;
    case 8:
        // Each race animation is loaded only when its slot is empty, and it is kept with a new
        // instance over it. That instance may be null when the heap is exhausted.
        if (!slotFilled(25)) {
            SpriteLoading::loadSpriteSlot(25, true);
            if (tolv::exceptionPending())
                return false;
            LoadStatics::keepRaceAnim(25, LevelLoad::instanceOver(25));
        }
        break;
    case 10:
        if (!slotFilled(21)) {
            SpriteLoading::loadSpriteSlot(21, true);
            if (tolv::exceptionPending())
                return false;
            LoadStatics::keepRaceAnim(21, LevelLoad::instanceOver(21));
            // Slot 22 goes through the alpha loader together with animation 21, so an
            // already-filled slot 21 also skips slot 22.
            SpriteLoading::loadSpriteSlotAlpha(22, true);
        }
        break;
    case 11:
        if (!slotFilled(26)) {
            SpriteLoading::loadSpriteSlot(26, true);
            if (tolv::exceptionPending())
                return false;
            LoadStatics::keepRaceAnim(26, LevelLoad::instanceOver(26));
        }
        break;
    case 12: {
        const int32_t sky = skySpriteId();
        if (tolv::exceptionPending())
            return false;
        // The second argument is a single bit chosen by skyVariant; for example, variant 2 gives 1
        // << 2 = 4.
        ASprite* s = SpriteLoading::loadSprite(sky, tolv::jshl(1, SceneSelection::skyVariant), SpriteLoading::kAlphaNone, 0, 0, -1, true, true, false);
        if (tolv::exceptionPending())
            return false;
        SceneLayerStatics::useSkySprite(s);
        break;
    }
    case 13:
        PackReader::packClose();
        gc();
        break;
    case 14:
        // The race set-up and the HUD reset run only after the pack is closed and collection has
        // run.
        RaceSetup::initRace();
        RaceHud::resetRaceHud();
        break;
    case kReloadPlayerLast:
        return true;
    default:
        break;
    }
    return false;
}
