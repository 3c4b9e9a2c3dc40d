/*
 * Releases a race in two stages. unloadRace frees every sprite slot the menus do not keep, queues
 * a stop and a free command on sound channel 0, and frees the menu music and three more sounds.
 * leaveRace wraps unloadRace, swallows any exception it leaves and drops the shared decode
 * buffers. resetRaceState frees the race font, the weather, spray and history data, the race music
 * and sounds, then the row, route and texture tables, the race sprites and the entities. After
 * each sound call, a pending exception ends the routine early and leaves the later statics
 * referenced.
 */
#include "game/race/cEntity.h"
#include "game/data/RaceUnload.h"
#include "game/sprites/SpriteBlocks.h"

#include "game/core/HalvixPlayer.h"
#include "game/core/Util.h"
#include "game/core/cGame.h"
#include "game/core/BuildDef.h"
#include "game/sprites/ASprite.h"

#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/System.h"
#include "runtime/Thread.h"

#include <algorithm>

namespace {

// Command kinds passed to HalvixPlayer::queueCommand; the stop kind has the same value as
// SoundSeam::kStop.
constexpr int32_t kStopCommand = 4;
constexpr int32_t kFreeCommand = 2;

// Slots 1, 4, 5 and 7 survive the first stage; the second stage keeps 1, 4, 7 and 10 instead, so
// slot 5 is freed there.
bool keptByTheMenus(int32_t slot) { return slot == 1 || slot == 4 || slot == 5 || slot == 7; }

}

void RaceUnload::unloadRace()
{
    // Sprites are freed before any sound call, so they are released even when a sound call leaves
    // an exception pending.
    for (int32_t s = 0; s < SpriteLoading::kSpriteSlots; ++s)
        if (!keptByTheMenus(s))
            SpriteLoading::freeSpriteSlot(s);
    HalvixPlayer::queueCommand(0, kStopCommand, -1, -1, -1, -1);
    if (tolv::exceptionPending())
        return;
    HalvixPlayer::queueCommand(0, kFreeCommand, -1, -1, -1, -1);
    if (tolv::exceptionPending())
        return;
    Util::freeSound(cGame::menuMusic);
    if (tolv::exceptionPending())
        return;
    // The sound data of buffer 1 is freed only when the player is enabled, and a collection
    // follows to reclaim it.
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
    cGame::screen17Text = nullptr;
}

void RaceUnload::leaveRace()
{
    unloadRace();
    // The exception is logged and cleared so that the buffer release below still runs, however far
    // unloadRace got.
    if (tolv::exceptionPending()) {
        tolv::log("cGame::leaveRace(): the race unload stopped early");
        tolv::clearPendingException();
    }
    ASprite::decodeBuffer = nullptr;
    SpriteBlocks::scratchPixels = nullptr;
    cGame::argbBuffer = nullptr;
    java_lang_System::gc();
    java_lang_Thread::yield();
}

namespace {

constexpr int32_t kRaceFont = 6;
constexpr int32_t kSoundBuffer = 6;

bool keptForTheFrontEnd(int32_t slot) { return slot == 1 || slot == 4 || slot == 7 || slot == 10; }

// Every element of an Object[] of Object[] cleared, then every row.
void emptyGrid(ObjectArray* grid)
{
    // A null grid is skipped; a null row is skipped too, but its slot is still cleared.
    for (int32_t r = 0; grid && r < grid->count(); ++r) {
        if (auto* row = static_cast<ObjectArray*>(grid->get(r))) {
            for (int32_t i = 0; i < row->count(); ++i)
                row->set(i, nullptr);
        }
        grid->set(r, nullptr);
    }
}

void emptyTable(ObjectArray* table)
{
    for (int32_t i = 0; table && i < table->count(); ++i)
        table->set(i, nullptr);
}

void dropRowTables()
{
    cGame::rowSegment = nullptr;
    cGame::rowX = nullptr;
    cGame::rowZ = nullptr;
    cGame::rowY = nullptr;
    cGame::rowStepX = nullptr;
    cGame::rowStepZ = nullptr;
    cGame::rowStepY = nullptr;
    cGame::rowHeading = nullptr;
    cGame::rowScale = nullptr;
    cGame::rowQuarterScale = nullptr;
    cGame::rowClipLimit = nullptr;
    cGame::rowClipLeft = nullptr;
    cGame::rowClipWidth = nullptr;
    cGame::rowEntityCount = nullptr;
    emptyGrid(cGame::rowEntities);
    cGame::rowEntities = nullptr;
    cGame::rowDrawCount2 = nullptr;
    emptyGrid(cGame::rowDrawList2);
    cGame::rowDrawList2 = nullptr;
    cGame::rowScreenX = nullptr;
    cGame::rowScreenY = nullptr;
    cGame::rowScreenWidth = nullptr;
    cGame::rowDrop = nullptr;
    cGame::rowDropScreen = nullptr;
    cGame::rowDropScreenNext = nullptr;
    cGame::rowLeftSide = nullptr;
    cGame::rowRightSide = nullptr;
}

void dropRouteTables()
{
    cGame::skySprite = nullptr;
    cGame::segmentCurve = nullptr;
    cGame::segmentSlope = nullptr;
    cGame::segmentHalfWidth = nullptr;
    cGame::segmentMarked = nullptr;
    cGame::segmentValuePairs = nullptr;
    cGame::segmentFlags = nullptr;
    cGame::elementType = nullptr;
    cGame::elementValue = nullptr;
    cGame::elementLeft = nullptr;
    cGame::elementRight = nullptr;
    cGame::elementParamA = nullptr;
    cGame::elementParamB = nullptr;
    cGame::trackForks = nullptr;
    cGame::trackJoins = nullptr;
}

void dropTrackTexture()
{
    cGame::trackTextureImage = nullptr;
    cGame::trackTextureWidths = nullptr;
    cGame::elementTemplateSizes = nullptr;
    cGame::elementTemplateFlagged = nullptr;
    emptyGrid(cGame::elementTemplates);
    cGame::elementTemplates = nullptr;
}

void releaseEntity(Object* object)
{
    if (object && object->classId == cEntity::kClassId)
        static_cast<cEntity*>(object)->dropParams();
}

// The riders' and track objects' tables released and the entities dropped: the player, the
// opponents that raced and every track object.
void dropEntities()
{
    releaseEntity(static_cast<cEntity*>(cGame::player));
    cGame::player = nullptr;
    ObjectArray* opponents = cGame::opponents;
    // Only the first opponentCount entries are released, capped at the array's length: with
    // opponentCount 5 and an array of 3, three entries go, and later entries are not released
    // before the array is dropped.
    const int32_t raced = opponents ? std::min<int32_t>(RaceProgressStatics::opponentCount, opponents->count()) : 0;
    for (int32_t i = 0; i < raced; ++i) {
        releaseEntity(opponents->get(i));
        opponents->set(i, nullptr);
    }
    ObjectArray* objects = cGame::trackObjects;
    for (int32_t i = 0; objects && i < objects->count(); ++i) {
        releaseEntity(objects->get(i));
        objects->set(i, nullptr);
    }
    cGame::opponents = nullptr;
    cGame::trackObjects = nullptr;
}

}

void RaceUnload::resetRaceState()
{
    // The race font is unloaded before its slot in cGame::fonts is cleared, while the object is
    // still reachable.
    if (ASprite* font = SpriteLoading::fontAt(kRaceFont))
        font->unload();
    if (ObjectArray* fonts = cGame::fonts)
        fonts->set(kRaceFont, nullptr);
    cGame::objectives = nullptr;
    cGame::trackSceneParams = nullptr;
    cGame::rowProfileA = nullptr;
    cGame::rowProfileB = nullptr;
    cGame::rowProfileC = nullptr;
    cGame::freeWeatherArrays();
    cGame::freeSprayArrays();
    BuildDef::dropHistory();

    // From here on each sound call is checked; a pending exception returns before the tables below
    // are dropped.
    HalvixPlayer::queueCommand(0, kStopCommand, -1, -1, -1, -1);
    if (tolv::exceptionPending())
        return;
    Util::freeSound(cGame::musicSoundId);
    if (tolv::exceptionPending())
        return;
    if (HalvixPlayer::enabled) {
        HalvixPlayer::freeSoundData(kSoundBuffer);
        if (tolv::exceptionPending())
            return;
        java_lang_System::gc();
    }
    // firstRaceSound is read at the time of the call, so its current value joins the fixed ids in
    // the free list.
    const int32_t sounds[] = { 7, 12, 15, 16, cGame::firstRaceSound, 18, 19, 20, 21 };
    for (int32_t id : sounds) {
        Util::freeSound(id);
        if (tolv::exceptionPending())
            return;
    }

    // The tables are dropped only after every sound was freed without an exception.
    dropRowTables();
    dropRouteTables();
    dropTrackTexture();
    cGame::hudBanner = nullptr;
    cGame::cameraDistanceByGear = nullptr;
    cGame::focalByGear = nullptr;
    cGame::cameraLiftByGear = nullptr;
    cEntity::riderSprite = nullptr;
    cEntity::shadowSprite = nullptr;
    for (int32_t s = 0; s < SpriteLoading::kSpriteSlots; ++s)
        if (!keptForTheFrontEnd(s))
            SpriteLoading::freeSpriteSlot(s);
    cGame::anim25 = nullptr;
    cGame::anim21 = nullptr;
    cGame::anim26 = nullptr;
    dropEntities();
    emptyTable(cGame::textureSizes);
    cGame::textureSizes = nullptr;
    emptyTable(cGame::textureTiles);
    cGame::textureTiles = nullptr;
    cGame::freeTextPack();
    // surfaceColours stays referenced when freeTextPack leaves an exception pending.
    if (!tolv::exceptionPending())
        cGame::surfaceColours = nullptr;
}
