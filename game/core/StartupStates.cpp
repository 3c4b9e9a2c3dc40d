// The handlers of the quit, boot and start-up logo states (0, 1, 2).

#include "game/core/HalvixPlayer.h"
#include "game/core/SaveRecord.h"
#include "game/core/StateMachine.h"

#include "game/core/Util.h"
#include "game/core/cGame.h"
#include "game/sprites/ASprite.h"

#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

namespace {

constexpr int32_t kLogoSprite = 0;
// Centre of the 640 by 480 screen: the logo is painted here and the reveal band widens out from
// this x.
constexpr int32_t kLogoX = 320;
constexpr int32_t kLogoY = 240;
// Animation frames of the logo from which the widening reveal shows.
constexpr int32_t kRevealFrom = 13;

// Null when there is no sprite table, which paintLogo and logoFrameCount then handle as their
// comments say.
Object* spriteSlot(int32_t slot)
{
    ObjectArray* sprites = LifecycleStatics::sprites;
    return sprites ? sprites->get(slot) : nullptr;
}

// Frame aframe of the logo's animation anim, centred on the screen; nothing (logged) without a
// logo sprite.
void paintLogo(Object* logo, int32_t anim, int32_t aframe)
{
    if (ASprite* sprite = ASprite::fromSlot(logo))
        sprite->paintAnimFrame(FrameDriver::currentGraphics, anim, aframe, kLogoX, kLogoY, 0, 0, 0);
}

// The frames of the logo's opening animation; 0 (logged) without a logo sprite.
int32_t logoFrameCount(Object* logo)
{
    ASprite* sprite = ASprite::fromSlot(logo);
    return sprite ? sprite->getAFrameCount(0) : 0;
}

// Undoes the narrow clip of the logo's reveal band, so later painting covers the whole screen.
void fullClip()
{
    if (javax_microedition_lcdui_Graphics* g = FrameDriver::currentGraphics)
        g->setClip(0, 0, 640, 480);
}

}

// Quit: stop the front-end sounds, save, wait for the music channel to fall silent (at most
// kQuitSilenceTimeout: a player that never reports its end must not keep the game open), wait
// for the save, end.
void StateMachine::handleQuit()
{
    // Each case runs on its own frame and then moves on, so the save starts only on the frame
    // after the sounds are stopped.
    switch (subState) {
    case 0:
        blackScreen();
        if (HalvixPlayer::getCurrentSound(0) < 9)
            HalvixPlayer::stopAll();
        subState = 1;
        break;
    case 1:
        SaveRecord::saveLoad(true, true);
        subState = 2;
        break;
    case 2:
        // setState zeroed stateTicks, so this counts from the state's entry; at 50 ms frames
        // frameTick is 204, so the 12288 timeout passes after 61 frames.
        stateTicks += frameTick;
        if (!Util::isSoundPlayingGuarded(0) || stateTicks > kQuitSilenceTimeout)
            subState = 3;
        break;
    default:
        // The game ends only once the save started in case 1 is no longer busy.
        if (SaveRecord::saveBusy == 0)
            setState(kStateEnd);
        break;
    }
}

void StateMachine::handleBoot()
{
    blackScreen();
    // The first frame only paints black, so one black frame shows before the loads run.
    if (subState == 0) {
        subState = 1;
        return;
    }
    cGame::initGameData();
    // A pending exception stops the frame here and leaves the state as it was.
    if (tolv::exceptionPending())
        return;
    PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
    if (tolv::exceptionPending())
        return;
    SpriteLoading::loadSpriteSlot(0, true);
    if (tolv::exceptionPending())
        return;
    SpriteLoading::loadSpriteSlot(1, true);
    if (tolv::exceptionPending())
        return;
    PackReader::packClose();
    setState(kStateLogo);
    // Overrides the 0 that setState wrote, so the logo starts in case 1 and case 0's reset of
    // splashTimer and splashFrame is skipped.
    subState = 1;
}

void StateMachine::handleLogo()
{
    Object* logo = spriteSlot(kLogoSprite);
    if (FrameDriver::resumedThisFrame)
        whiteScreen();
    switch (subState) {
    case 0:
        whiteScreen();
        splashTimer = 0;
        splashFrame = 0;
        subState = 1;
        break;
    case 1: {
        whiteScreen();
        if (splashFrame >= kRevealFrom) {
            // The band widens by 10 pixels a side for each frame past kRevealFrom: splashFrame 16
            // gives opened 3 and a clip from x 290, 60 wide.
            int32_t opened = splashFrame - kRevealFrom;
            if (javax_microedition_lcdui_Graphics* g = FrameDriver::currentGraphics)
                g->setClip(kLogoX - opened * 10, 0, opened * 20, 480);
            paintLogo(logo, 1, 0);
            fullClip();
        }
        paintLogo(logo, 0, splashFrame);
        // With a 50 ms frame frameTick is 204, which is past 40 after one frame, so the animation
        // steps about one logo frame per game frame.
        if (splashTimer > 40) {
            splashFrame += 1;
            splashTimer = 0;
        }
        // With no logo sprite the count is 0, so this moves on at once.
        if (splashFrame >= logoFrameCount(logo))
            subState = 2;
        splashTimer += frameTick;
        break;
    }
    case 2:
        whiteScreen();
        paintLogo(logo, 1, 0);
        splashTimer += frameTick;
        if (splashTimer > Util::fixedOne) {
            splashTimer = 0;
            subState = 3;
        }
        break;
    default:
        splashTimer += frameTick;
        fullClip();
        whiteScreen();
        paintLogo(logo, 1, 0);
        // One load per frame while loadStep is at most 13; the exit test on splashTimer, which
        // keeps counting during the loads, comes only after them.
        if (loadStep <= 13) {
            startupLoadStep();
            if (tolv::exceptionPending())
                return;
            loadStep += 1;
        } else if (splashTimer > Util::time2s) {
            // -1 and every positive choice become 0, so the title string read is index 4 for them.
            if (SaveRecord::startChoice == -1 || SaveRecord::startChoice > 0)
                SaveRecord::startChoice = 0;
            FrontEndStatics::loadingTitle = Util::getStringChars(4 + SaveRecord::startChoice);
            StartupLoads::loadTextTable();
            if (tolv::exceptionPending())
                return;
            setStateWithReturn(kStateFrontEndLoad, kStateSoundQuestion);
            // The logo sprite is freed only after the new state is set, because it is painted up
            // to this frame.
            SpriteLoading::freeSpriteSlot(kLogoSprite);
        }
        break;
    }
}

// One start-up load per frame, by loadStep.
void StateMachine::startupLoadStep()
{
    // Steps without a case (0, 7, 11 and 13) load nothing and only use up a frame; each pack is
    // opened on one step and read on a later one.
    switch (loadStep) {
    case 1:
        SaveRecord::saveLoad(false, true);
        break;
    case 2:
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kStartupPack));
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
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kTextPack));
        break;
    case 6:
        TextPack::loadTextPackEntry(0);
        // The text pack is closed here only when its entry loaded without an exception.
        if (!tolv::exceptionPending())
            PackReader::packClose();
        break;
    case 8:
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kFontPack));
        break;
    case 9: {
        SpriteLoading::loadFont(2, 2);
        if (tolv::exceptionPending())
            return;
        ObjectArray* fonts = LifecycleStatics::fonts;
        Object* font = fonts ? fonts->get(2) : nullptr;
        // Images are built for palettes 0 to 5 from the font's source data, which is freed only
        // after the sixth palette.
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
