#include "game/data/RaceUnload.h"

#include "game/core/HalvixPlayer.h"
#include "game/core/Util.h"
#include "game/core/cGame.h"
#include "game/sprites/ASprite.h"

#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/System.h"
#include "runtime/Thread.h"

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
    Util::freeSound(cGame::menuMusic);
    if (tolv::exceptionPending())
        return;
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
    if (tolv::exceptionPending()) {
        tolv::log("cGame::leaveRace(): the race unload stopped early");
        tolv::clearPendingException();
    }
    ASprite::decodeBuffer = nullptr;
    cGame::argbBuffer = nullptr;
    java_lang_System::gc();
    java_lang_Thread::yield();
}
