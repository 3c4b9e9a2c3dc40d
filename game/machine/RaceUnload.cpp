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
#include "game/race/RaceProgressStatics.h"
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

#include <algorithm>

namespace {

constexpr int32_t kStopCommand = 4;
constexpr int32_t kFreeCommand = 2;

bool keptByTheMenus(int32_t slot) { return slot == 1 || slot == 4 || slot == 5 || slot == 7; }

}

void RaceUnload::unloadRace()
{
    for (int32_t s = 0; s < SpriteLoading::kSpriteSlots; ++s)
        if (!keptByTheMenus(s))
            SpriteLoading::freeSpriteSlot(s);
    HalvixPlayer::queueCommand(0, kStopCommand, -1, -1, -1, -1);
    if (tolv::exceptionPending())
        return;
    HalvixPlayer::queueCommand(0, kFreeCommand, -1, -1, -1, -1);
    if (tolv::exceptionPending())
        return;
    SoundRequests::freeSound(SoundSettings::menuMusic);
    if (tolv::exceptionPending())
        return;
    if (HalvixPlayer::enabled) {
        HalvixPlayer::freeSoundData(1);
        if (tolv::exceptionPending())
            return;
        java_lang_System::gc();
    }
    for (int32_t id : { 8, 13, 14 }) {
        SoundRequests::freeSound(id);
        if (tolv::exceptionPending())
            return;
    }
    FrontEndStatics::versionChars = nullptr;
}

void RaceUnload::leaveRace()
{
    unloadRace();
    if (tolv::exceptionPending()) {
        tolv::log("RaceUnload::leaveRace(): the race unload stopped early");
        tolv::clearPendingException();
    }
    ASprite::decodeBuffer = nullptr;
    SpriteBlocks::scratchPixels = nullptr;
    LifecycleStatics::argbBuffer = nullptr;
    java_lang_System::gc();
    java_lang_Thread::yield();
}

namespace {

constexpr int32_t kSoundBuffer = 6;

bool keptForTheFrontEnd(int32_t slot) { return slot == 1 || slot == 4 || slot == 7 || slot == 10; }

// Every element of an Object[] of Object[] cleared, then every row.
void emptyGrid(ObjectArray* grid)
{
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
    RenderStatics::rowSegment = nullptr;
    RaceView::rowX = nullptr;
    RaceView::rowZ = nullptr;
    RaceView::rowY = nullptr;
    RaceView::rowStepX = nullptr;
    RaceView::rowStepZ = nullptr;
    RaceView::rowStepY = nullptr;
    RenderStatics::rowHeading = nullptr;
    RenderStatics::rowScale = nullptr;
    RenderStatics::rowQuarterScale = nullptr;
    RenderStatics::rowClipLimit = nullptr;
    RenderStatics::rowClipLeft = nullptr;
    RenderStatics::rowClipWidth = nullptr;
    RenderStatics::rowEntityCount = nullptr;
    emptyGrid(RenderStatics::rowEntities);
    RenderStatics::rowEntities = nullptr;
    LoadStatics::rowDrawCount2 = nullptr;
    emptyGrid(LoadStatics::rowDrawList2);
    LoadStatics::rowDrawList2 = nullptr;
    RenderStatics::rowScreenX = nullptr;
    RenderStatics::rowScreenY = nullptr;
    RenderStatics::rowScreenWidth = nullptr;
    RaceView::rowDrop = nullptr;
    RenderStatics::rowDropScreen = nullptr;
    RenderStatics::rowDropScreenNext = nullptr;
    RenderStatics::rowLeftSide = nullptr;
    RenderStatics::rowRightSide = nullptr;
}

void dropRouteTables()
{
    SceneLayerStatics::skySprite = nullptr;
    TrackTables::segmentCurve = nullptr;
    TrackTables::segmentSlope = nullptr;
    TrackTables::segmentHalfWidth = nullptr;
    TrackTables::segmentWeatherFlag = nullptr;
    TrackTables::segmentValuePairs = nullptr;
    TrackTables::segmentFlags = nullptr;
    TrackTables::elementType = nullptr;
    TrackTables::elementHeight = nullptr;
    TrackTables::elementLeft = nullptr;
    TrackTables::elementRight = nullptr;
    TrackTables::elementProfileStart = nullptr;
    TrackTables::elementProfileEnd = nullptr;
    TrackTables::trackForks = nullptr;
    TrackTables::trackJoins = nullptr;
}

void dropTrackTexture()
{
    RenderStatics::trackTextureImage = nullptr;
    RenderStatics::trackTextureWidths = nullptr;
    TrackTables::elementTemplateSizes = nullptr;
    TrackTables::modelBoxesOnly = nullptr;
    emptyGrid(TrackTables::elementTemplates);
    TrackTables::elementTemplates = nullptr;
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
    releaseEntity(static_cast<cEntity*>(RaceStatics::player));
    RaceStatics::player = nullptr;
    ObjectArray* opponents = RaceStatics::opponents;
    const int32_t raced = opponents ? std::min<int32_t>(RaceProgressStatics::opponentCount, opponents->count()) : 0;
    for (int32_t i = 0; i < raced; ++i) {
        releaseEntity(opponents->get(i));
        opponents->set(i, nullptr);
    }
    ObjectArray* objects = RaceStatics::trackObjects;
    for (int32_t i = 0; objects && i < objects->count(); ++i) {
        releaseEntity(objects->get(i));
        objects->set(i, nullptr);
    }
    RaceStatics::opponents = nullptr;
    RaceStatics::trackObjects = nullptr;
}

}

void RaceUnload::resetRaceState()
{
    if (ASprite* font = SpriteLoading::fontAt(LevelLoad::kRaceFont))
        font->unload();
    if (ObjectArray* fonts = LifecycleStatics::fonts)
        fonts->set(LevelLoad::kRaceFont, nullptr);
    Career::objectives = nullptr;
    TrackTables::trackSceneParams = nullptr;
    RaceSetup::rowProfileA = nullptr;
    RaceSetup::rowProfileB = nullptr;
    RaceSetup::rowProfileC = nullptr;
    Particles::freeWeatherArrays();
    Spray::freeSprayArrays();
    BuildDef::dropHistory();

    HalvixPlayer::queueCommand(0, kStopCommand, -1, -1, -1, -1);
    if (tolv::exceptionPending())
        return;
    SoundRequests::freeSound(SoundSettings::musicSoundId);
    if (tolv::exceptionPending())
        return;
    if (HalvixPlayer::enabled) {
        HalvixPlayer::freeSoundData(kSoundBuffer);
        if (tolv::exceptionPending())
            return;
        java_lang_System::gc();
    }
    const int32_t sounds[] = { 7, 12, 15, 16, LoadStatics::firstRaceSound, 18, 19, 20, 21 };
    for (int32_t id : sounds) {
        SoundRequests::freeSound(id);
        if (tolv::exceptionPending())
            return;
    }

    dropRowTables();
    dropRouteTables();
    dropTrackTexture();
    RaceView::hudBanner = nullptr;
    TrackTables::cameraDistanceByGear = nullptr;
    TrackTables::focalByGear = nullptr;
    TrackTables::cameraLiftByGear = nullptr;
    cEntity::riderSprite = nullptr;
    cEntity::shadowSprite = nullptr;
    for (int32_t s = 0; s < SpriteLoading::kSpriteSlots; ++s)
        if (!keptForTheFrontEnd(s))
            SpriteLoading::freeSpriteSlot(s);
    LoadStatics::objectivePopupAnim = nullptr;
    LoadStatics::scoreBurstAnim = nullptr;
    LoadStatics::balanceWarningAnim = nullptr;
    dropEntities();
    emptyTable(CachedFrames::textureSizes);
    CachedFrames::textureSizes = nullptr;
    emptyTable(CachedFrames::textureTiles);
    CachedFrames::textureTiles = nullptr;
    TextPack::freeTextPack();
    if (!tolv::exceptionPending())
        TrackTables::surfaceColours = nullptr;
}
