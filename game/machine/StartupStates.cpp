// The handlers of the quit, boot and start-up logo states (0, 1, 2).

#include "game/machine/cGame.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/SaveRecord.h"
#include "game/machine/StateMachine.h"
#include "game/machine/StateDrawing.h"

#include "game/base/Util.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/PackReader.h"
#include "game/data/SpriteLoading.h"
#include "game/data/StartupLoads.h"
#include "game/base/TextPack.h"
#include "game/sprites/NumberFormat.h"
#include "game/frontend/FrontEndStatics.h"
#include "platform/lcdui/Graphics.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlots.h"
#include "game/base/GameState.h"

#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

namespace {

// The language the start-up loads: the text pack's entry and the number formats' index.
constexpr int32_t kStartupLanguage = 0;
constexpr int32_t kLogoX = 320;
constexpr int32_t kLogoY = 240;
// Animation frames of the logo from which the widening reveal shows.
constexpr int32_t kRevealFrom = 13;

// Frame aframe of the logo's animation anim, centred on the screen; nothing (logged) without a
// logo sprite.
void paintLogo(Object* logo, int32_t anim, int32_t aframe)
{
    if (ASprite* sprite = ASprite::fromSlot(logo))
        sprite->paintAnimFrame(GameState::currentGraphics, anim, aframe, kLogoX, kLogoY, 0, 0, 0);
}

// The frames of the logo's opening animation; 0 (logged) without a logo sprite.
int32_t logoFrameCount(Object* logo)
{
    ASprite* sprite = ASprite::fromSlot(logo);
    return sprite ? sprite->getAFrameCount(0) : 0;
}

}

// Quit: stop the front-end sounds, save, wait for the music channel to fall silent (at most
// kQuitSilenceTimeout: a player that never reports its end must not keep the game open), wait
// for the save, end.
void StateMachine::handleQuit()
{
    switch (GameState::subState) {
    case 0:
        blackScreen();
        if (HalvixPlayer::getCurrentSound(0) < 9)
            HalvixPlayer::stopAll();
        GameState::setSubState(1);
        break;
    case 1:
        SaveRecord::saveLoad(true, true);
        GameState::setSubState(2);
        break;
    case 2:
        GameState::setStateTicks(GameState::stateTicks + GameState::frameTick);
        if (!Util::isSoundPlayingGuarded(0) || GameState::stateTicks > kQuitSilenceTimeout)
            GameState::setSubState(3);
        break;
    default:
        if (SaveRecord::saveBusy == 0)
            GameState::setState(GameState::kStateEnd);
        break;
    }
}

void StateMachine::handleBoot()
{
    blackScreen();
    if (GameState::subState == 0) {
        GameState::setSubState(1);
        return;
    }
    cGame::initGameData();
    if (tolv::exceptionPending())
        return;
    PackReader::packOpenNamed(tolv::sc::kSpritePack);
    if (tolv::exceptionPending())
        return;
    SpriteLoading::loadSpriteSlot(0, true);
    if (tolv::exceptionPending())
        return;
    SpriteLoading::loadSpriteSlot(1, true);
    if (tolv::exceptionPending())
        return;
    PackReader::packClose();
    GameState::setState(GameState::kStateLogo);
    GameState::setSubState(1);
}

void StateMachine::handleLogo()
{
    Object* logo = state_drawing::spriteSlot(kLogoSprite);
    if (GameState::resumedThisFrame)
        whiteScreen();
    switch (GameState::subState) {
    case 0:
        whiteScreen();
        splashTimer = 0;
        splashFrame = 0;
        GameState::setSubState(1);
        break;
    case 1: {
        whiteScreen();
        if (splashFrame >= kRevealFrom) {
            int32_t opened = splashFrame - kRevealFrom;
            if (javax_microedition_lcdui_Graphics* g = GameState::currentGraphics)
                g->setClip(kLogoX - opened * 10, 0, opened * 20, 480);
            paintLogo(logo, 1, 0);
            state_drawing::fullClip();
        }
        paintLogo(logo, 0, splashFrame);
        if (splashTimer > 40) {
            splashFrame += 1;
            splashTimer = 0;
        }
        if (splashFrame >= logoFrameCount(logo))
            GameState::setSubState(2);
        splashTimer += GameState::frameTick;
        break;
    }
    case 2:
        whiteScreen();
        paintLogo(logo, 1, 0);
        splashTimer += GameState::frameTick;
        if (splashTimer > Util::fixedOne) {
            splashTimer = 0;
            GameState::setSubState(3);
        }
        break;
    default:
        splashTimer += GameState::frameTick;
        state_drawing::fullClip();
        whiteScreen();
        paintLogo(logo, 1, 0);
        if (GameState::loadStep <= 13) {
            startupLoadStep();
            if (tolv::exceptionPending())
                return;
            GameState::setLoadStep(GameState::loadStep + 1);
        } else if (splashTimer > Util::time2s) {
            SaveRecord::settleStartChoice();
            FrontEndStatics::useLoadingTitle(Util::getStringChars(4 + SaveRecord::startChoice));
            StartupLoads::loadTextTable();
            if (tolv::exceptionPending())
                return;
            GameState::setStateWithReturn(GameState::kStateFrontEndLoad, GameState::kStateSoundQuestion);
            SpriteLoading::freeSpriteSlot(kLogoSprite);
        }
        break;
    }
}

// One start-up load per frame, by loadStep.
void StateMachine::startupLoadStep()
{
    switch (GameState::loadStep) {
    case 1:
        SaveRecord::saveLoad(false, true);
        break;
    case 2:
        PackReader::packOpenNamed(tolv::sc::kStartupPack);
        break;
    case 3:
        StartupLoads::loadStartup(0, -1, -1);
        break;
    case 4:
    case 10:
    case 12:
        PackReader::packClose();
        break;
    case 5:
        PackReader::packOpenNamed(tolv::sc::kTextPack);
        break;
    case 6:
        // The game's one language: its texts are entry 0 of the pack, and the number formats
        // follow the same choice.
        TextPack::loadTextPackEntry(kStartupLanguage);
        NumberFormat::useLanguage(kStartupLanguage);
        if (!tolv::exceptionPending())
            PackReader::packClose();
        break;
    case 8:
        PackReader::packOpenNamed(tolv::sc::kFontPack);
        break;
    case 9: {
        SpriteLoading::loadFont(2, 2);
        if (tolv::exceptionPending())
            return;
        ObjectArray* fonts = LifecycleStatics::fonts;
        Object* font = fonts ? fonts->get(2) : nullptr;
        for (int32_t palette = 0; palette <= 5; ++palette) {
            if (ASprite* sprite = ASprite::fromSlot(font))
                sprite->buildModuleImages(palette, 0, -1, -1);
        }
        if (ASprite* sprite = ASprite::fromSlot(font))
            sprite->freeSourceData();
        break;
    }
    default:
        break;
    }
}
