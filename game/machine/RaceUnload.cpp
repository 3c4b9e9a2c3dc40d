/*
 * Tears down a race in two calls. unloadRace frees the sprite slots the menus do not keep, then
 * stops and frees the music and sounds. leaveRace runs it and then releases the shared buffers.
 * resetRaceState separately frees the race font, tables, sounds and the remaining sprite slots.
 * Every sound step returns at once on a pending exception, so the releases after it are skipped
 * for that call.
 */
#include "game/race/cEntity.h"
#include "game/machine/RaceUnload.h"
#include "game/sprites/SpriteBlocks.h"

#include "game/base/HalvixPlayer.h"
#include "game/base/Util.h"
#include "game/base/Career.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SoundSettings.h"
#include "game/data/LoadStatics.h"
#include "game/data/SpriteLoading.h"
#include "game/base/TextPack.h"
#include "game/data/TrackTables.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/render/Particles.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/sprites/CachedFrames.h"
#include "game/base/BuildDef.h"
#include "game/sprites/ASprite.h"
#include "game/race/RaceView.h"
#include "game/race/Spray.h"
#include "game/machine/LevelLoad.h"

#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/System.h"
#include "runtime/Thread.h"

namespace {

// Command codes sent to HalvixPlayer::queueCommand on channel 0. Both unload routines queue the
// stop before the free.
constexpr int32_t kStopCommand = 4;
constexpr int32_t kFreeCommand = 2;

// Slots 1, 4, 5 and 7 survive unloadRace. resetRaceState keeps a different set, so slot 5 is freed
// there and slot 10 is kept.
bool keptByTheMenus(int32_t slot) { return slot == 1 || slot == 4 || slot == 5 || slot == 7; }

}

void RaceUnload::unloadRace()
{
    for (int32_t s = 0; s < SpriteLoading::kSpriteSlots; ++s)
        if (!keptByTheMenus(s))
            SpriteLoading::freeSpriteSlot(s);
    // If an exception is pending after either command, the unload ends, and the sounds freed later
    // stay held.
    HalvixPlayer::queueCommand(0, kStopCommand, -1, -1, -1, -1);
    if (tolv::exceptionPending())
        return;
    HalvixPlayer::queueCommand(0, kFreeCommand, -1, -1, -1, -1);
    if (tolv::exceptionPending())
        return;
    Util::freeSound(SoundSettings::menuMusic);
    if (tolv::exceptionPending())
        return;
    // Sound-data buffer 1 is freed, followed by a collection, only while the player is enabled.
    if (HalvixPlayer::enabled) {
        HalvixPlayer::freeSoundData(1);
        if (tolv::exceptionPending())
            return;
        java_lang_System::gc();
    }
    for (int32_t id : { 8, 13, 14 }) {
        Util::freeSound(id);
        if (tolv::exceptionPending())
            return;
    }
    FrontEndStatics::dropVersionText();
}

void RaceUnload::leaveRace()
{
    unloadRace();
    // A failed unload is logged and its exception is cleared, so the shared buffers below are
    // still released.
    if (tolv::exceptionPending()) {
        tolv::log("RaceUnload::leaveRace(): the race unload stopped early");
        tolv::clearPendingException();
    }
    // No block is shared any more: the decoder's buffer, the painters' scratch and the canvas's
    // buffer are let go.
    SpriteBlocks::shareScratchBuffer(nullptr);
    LifecycleStatics::dropArgbBuffer();
    java_lang_System::gc();
    java_lang_Thread::yield();
}

namespace {

// The player's sound-data buffer freed by resetRaceState. unloadRace frees buffer 1 instead.
constexpr int32_t kSoundBuffer = 6;

bool keptForTheFrontEnd(int32_t slot) { return slot == 1 || slot == 4 || slot == 7 || slot == 10; }

}

void RaceUnload::resetRaceState()
{
    // Each of the two steps is skipped when its object is null.
    if (ASprite* font = SpriteLoading::fontAt(LevelLoad::kRaceFont))
        font->unload();
    if (ObjectArray* fonts = LifecycleStatics::fonts)
        fonts->set(LevelLoad::kRaceFont, nullptr);
    Career::dropEventObjectives();
    TrackTables::dropSceneParams();
    RaceSetup::freeRowArrays();
    Particles::freeWeatherArrays();
    Spray::freeSprayArrays();
    BuildDef::dropHistory();

    // An exception here ends the reset before any of the table and sprite drops below run.
    HalvixPlayer::queueCommand(0, kStopCommand, -1, -1, -1, -1);
    if (tolv::exceptionPending())
        return;
    Util::freeSound(SoundSettings::musicSoundId);
    if (tolv::exceptionPending())
        return;
    if (HalvixPlayer::enabled) {
        HalvixPlayer::freeSoundData(kSoundBuffer);
        if (tolv::exceptionPending())
            return;
        java_lang_System::gc();
    }
    const int32_t sounds[] = { 7, 12, 15, 16, LevelLoad::firstRaceSound, 18, 19, 20, 21 };
    for (int32_t id : sounds) {
        Util::freeSound(id);
        if (tolv::exceptionPending())
            return;
    }

    RenderStatics::dropRaceRows();
    RaceView::dropProjectedRows();
    LevelLoad::dropSecondDrawList();
    SceneLayerStatics::dropSky();
    TrackTables::dropRoute();
    RenderStatics::dropTrackTexture();
    TrackTables::dropElementTemplates();
    RaceView::dropHudBanner();
    TrackTables::dropGearTables();
    cEntity::dropRiderSprites();
    for (int32_t s = 0; s < SpriteLoading::kSpriteSlots; ++s)
        if (!keptForTheFrontEnd(s))
            SpriteLoading::freeSpriteSlot(s);
    LoadStatics::dropRaceAnims();
    RaceStatics::dropEntities();
    CachedFrames::dropTextures();
    TextPack::freeTextPack();
    // The surface colours are dropped only if nothing above left an exception pending.
    if (!tolv::exceptionPending())
        TrackTables::dropSurfaceColours();
}
