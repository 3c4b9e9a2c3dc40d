// The handlers of the promotion states (3, 4, 5, 37), the sound question (10), the exit and
// reset confirmations (11, 38), the title (12) and the front-end screens (13, 15, 16, 17, 27,
// 35, 42, 59).

#include "game/machine/cGame.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/SaveRecord.h"
#include "game/base/SoundSettings.h"
#include "game/machine/StateMachine.h"

#include "game/base/Util.h"
#include "game/machine/FrameDriver.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/TouchInput.h"
#include "game/data/LoadStatics.h"
#include "game/machine/RaceUnload.h"
#include "game/machine/StateDrawing.h"
#include "game/data/SpriteLoading.h"
#include "game/frontend/ChoiceScreen.h"
#include "game/frontend/CreditsScreen.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/HelpScreen.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/MessageBox.h"
#include "game/frontend/OptionsScreen.h"
#include "game/frontend/ResultsScreen.h"
#include "game/frontend/ScreenFurniture.h"
#include "game/frontend/SelectionScreen.h"
#include "game/frontend/TrackMap.h"
#include "platform/lcdui/Graphics.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/GameText.h"
#include "game/sprites/SpriteBlocks.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/base/GameState.h"

#include "platform/lcdui/MIDlet.h"
#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

namespace {

// Frame `frame` of the sprite at (x, y) on the game's Graphics; nothing (logged) for a slot
// without a sprite.
void paintSpriteFrame(Object* sprite, int32_t frame, int32_t x, int32_t y)
{
    if (ASprite* s = ASprite::fromSlot(sprite))
        s->paintFrame(GameState::currentGraphics, frame, x, y, 0, 0, 0);
}

// Frames 0 and 1 of sprite 4: the menu background.
void paintMenuBackground()
{
    Object* background = state_drawing::spriteSlot(4);
    // Both frames are painted at the origin, frame 1 over frame 0.
    paintSpriteFrame(background, 0, 0, 0);
    paintSpriteFrame(background, 1, 0, 0);
}

// A play of `sound` on the effects channel, once, when that channel is on.
void playEffect(int32_t sound)
{
    IntArray* volumes = Util::channelVolume;
    // A missing array or a zero at index 1 means the effects channel is off, so nothing is queued.
    if (!volumes || volumes->get(1) == 0)
        return;
    // Priority is 1 when the sound is the one chosen as music (SoundSettings::musicSoundId), and 2
    // otherwise.
    int32_t priority = SoundSettings::musicSoundId == sound ? 1 : 2;
    HalvixPlayer::queueCommand(1, HalvixPlayer::Play, sound, priority, 100, 1);
}

bool isMissingProperty(String* value)
{
    // Null, empty and the sentinel text all count as missing. If the sentinel constant itself is
    // null, only null and empty do.
    if (!value || value->length() == 0)
        return true;
    String* sentinel = StaticClass::stringConstant(tolv::sc::kPropertyValueEmpty);
    return sentinel && value->equals(sentinel);
}

}

void StateMachine::handlePromoEnter()
{
    // Without Bazaro the handler does nothing, so the state stays as it is and the frame paints
    // nothing of its own.
    if (!Bazaro::isAvailable())
        return;
    HalvixPlayer::stopAll();
    RaceUnload::leaveRace();
    SaveRecord::markPromoMenuVisited();
    SaveRecord::saveLoad(true, true);
    CharArray* title = FrontEndStatics::loadingTitle;
    // Without a loading title, Bazaro::enter gets null text.
    String* text = title ? String::create(title) : nullptr;
    Bazaro::enter(text, 0);
    // A pending exception leaves the state unchanged, and the frame driver then ends the game by
    // it.
    if (tolv::exceptionPending())
        return;
    // Set directly: the previous state and the per-state flags stay as they were.
    GameState::switchStateInPlace(GameState::kStatePromo);
}

void StateMachine::handlePromo()
{
    if (!Bazaro::isAvailable())
        return;
    Bazaro::paint(GameState::currentGraphics);
    // A false update keeps the promo state for another frame. A true one leaves for the front-end
    // load.
    if (!Bazaro::update(0))
        return;
    // The scratch ARGB buffer is made again and shared with SpriteBlocks before the front-end load
    // restarts at step 0, sub-step 0 and sub-state 2, with the main menu to follow.
    LifecycleStatics::makeArgbBuffer(cGame::kScratchPixels);
    SpriteBlocks::shareScratchBuffer(LifecycleStatics::argbBuffer);
    FrontEndStatics::clearLoadingHint();
    GameState::setState(GameState::kStateFrontEndLoad);
    GameState::returnAfterwardsTo(GameState::kStateMainMenu);
    TouchInput::forgetRelease();
    GameState::setLoadStep(0);
    LoadStatics::setLoadSubStep(0);
    GameState::setSubState(2);
}

void StateMachine::handlePromoLink()
{
    SaveRecord::markPromoLinkVisited();
    SaveRecord::saveLoad(true, true);
    Bazaro::enterDirectMode(GameState::stateEntered);
    if (Bazaro::hasEntry())
        Bazaro::offerDirectLink();
    // The screen is done once the link was offered and not opened (or there is none): the
    // state leaves for the main menu, from which it was entered, instead of waiting for good.
    const bool done = Bazaro::update(0);
    // The result is taken before the paint and acted on after it, so the frame that finishes still
    // shows the promo screen.
    Bazaro::paint(GameState::currentGraphics);
    if (done)
        GameState::setState(GameState::kStateMainMenu);
}

void StateMachine::handleSoundQuestion()
{
    // After a resume the screen is blacked out and button 1 is selected again before the box is
    // painted.
    if (GameState::resumedThisFrame) {
        blackScreen();
        FrontEndStatics::selectMessageButton(1);
    }
    state_drawing::fullClip();
    blackScreen();
    // The box opens only on the state's first frame. Later frames paint it until messageResult
    // becomes non-zero.
    if (GameState::stateEntered)
        MessageBox::openMessageBox(Util::getStringChars(79), 0, -1);
    MessageBox::paintMessageScreen();
    if (GameState::messageResult == 0)
        return;
    // Any non-zero answer is stored and the sound settings applied before the title follows.
    SaveRecord::answerSoundQuestion(GameState::messageResult);
    SoundSettings::applySoundSettings();
    GameState::setState(GameState::kStateTitle);
}

void StateMachine::handleExitConfirm()
{
    if (GameState::stateEntered || GameState::resumedThisFrame) {
        MessageBox::openMessageBox(Util::getStringChars(80), 0, -1);
        GameState::requestRedraw();
    }
    state_drawing::fullClip();
    paintMenuBackground();
    IntArray* titles = GameState::menuTitleTexts;
    // With no title texts the count passed is 0. The returned y places the box 55 pixels above it.
    int32_t y = ScreenFurniture::paintTextLine(123, titles ? titles->count() : 0, -1, 3);
    MessageBox::paintMessageBox(80, y - 55);
    // A result of 1 quits. Any other non-zero result returns to the main menu at sub-state 0. A
    // result of 0 keeps asking.
    if (GameState::messageResult == 1) {
        GameState::setState(GameState::kStateQuit);
        GameState::setItemTouched(false);
    } else if (GameState::messageResult != 0) {
        GameState::setState(GameState::kStateMainMenu);
        GameState::setSubState(0);
        GameState::setItemTouched(false);
    }
}

void StateMachine::handleTitle()
{
    state_drawing::fullClip();
    blackScreen();
    auto paintTitle = [] {
        paintSpriteFrame(state_drawing::spriteSlot(2), 0, 0, 480);
        paintSpriteFrame(state_drawing::spriteSlot(3), 0, 0, 0);
    };
    // Sub-state 0 paints once and moves to 1. Sub-state 1 blinks the prompt and waits for a
    // release. Any later sub-state leaves for the main menu.
    switch (GameState::subState) {
    case 0:
        paintTitle();
        GameState::setSubState(1);
        break;
    case 1:
        paintTitle();
        // totalTime & 0x1FF runs from 0 to 511, so the prompt shows for the first 256 of every 512
        // counts. For example, 1300 gives 276, so the prompt is hidden.
        if ((FrameDriver::totalTime & 0x1FF) < 256) {
            GameText::selectFontPalette(ScreenFurniture::kMenuFont, 2);
            GameText::drawCharsFont(Util::getStringChars(2), ScreenFurniture::kMenuFont, 320, 455, 33);
        }
        if (TouchInput::pointerReleasedFlag) {
            // With titleTimer at 10000, the default branch on the next frame paints the title once
            // more before leaving.
            titleTimer = 10000;
            GameState::setSubState(2);
        }
        break;
    default:
        if (titleTimer >= 1)
            paintTitle();
        GameState::setState(GameState::kStateMainMenu);
        // Slot 2 is freed only after the last paint that draws from it.
        SpriteLoading::freeSpriteSlot(2);
        break;
    }
}

void StateMachine::handleScreen(int32_t state)
{
    // Each screen runs its update and paint in its own order. Those that call clearPointers do so
    // after both have read the pointer.
    switch (state) {
    case GameState::kStateMainMenu: {
        bool chosen = MainMenu::mainMenuInput();
        MainMenu::runMainMenu(chosen);
        break;
    }
    case GameState::kStateOptions:
        OptionsScreen::updateOptions();
        OptionsScreen::paintOptions();
        TouchInput::clearPointers();
        break;
    case GameState::kStateHelp:
        HelpScreen::handleMenuTouch();
        HelpScreen::paintDescription();
        TouchInput::clearPointers();
        break;
    case GameState::kStateCredits:
        updateScreen17();
        CreditsScreen::paintScreen17();
        TouchInput::clearPointers();
        break;
    case GameState::kStateChoice:
        if (GameState::stateEntered)
            ChoiceScreen::enterChoiceScreen();
        ChoiceScreen::updateChoiceScreen();
        TouchInput::clearPointers();
        // The paint runs only when the update kept this state, so a frame that leaves the choice
        // screen does not paint it.
        if (GameState::gameState == GameState::kStateChoice)
            ChoiceScreen::paintChoiceScreen();
        break;
    case GameState::kStateTrackMap:
        TrackMap::updateTrackMap();
        // The track map gets the same check as the choice screen: no paint on the frame it is
        // left.
        if (GameState::gameState == GameState::kStateTrackMap)
            TrackMap::paintTrackMap();
        break;
    case GameState::kStateResults:
        ResultsScreen::paintResultsScreen();
        ResultsScreen::updateResultsScreen(GameState::frameTick);
        TouchInput::clearPointers();
        break;
    case GameState::kStateSelection:
        SelectionScreen::paintSelectScreen();
        SelectionScreen::updateSelectionScreen();
        TouchInput::clearPointers();
        break;
    default:
        break;
    }
}

// The information screen's own step: the version text on its first frame, then the right soft
// key back to the main menu. A missing version property reads as the sentinel text that
// getAppProperty gives for any missing key; that counts as missing, so the fallback shows.
void StateMachine::updateScreen17()
{
    if (GameState::stateEntered) {
        String* key = StaticClass::stringConstant(tolv::sc::kVersionKey);
        javax_microedition_midlet_MIDlet* midlet = javax_microedition_midlet_MIDlet::current;
        String* version = key && tolv::nullCheck(midlet) ? midlet->getAppProperty(key) : nullptr;
        if (isMissingProperty(version))
            version = StaticClass::stringConstant(tolv::sc::kVersionFallback);
        // If even the fallback constant is null, startCredits gets null chars.
        FrontEndStatics::startCredits(CreditsScreen::kStartY, version ? version->toCharArray() : nullptr);
    }
    // While screen17Pending is set, the back zone is not read and the state stays.
    if (SaveRecord::screen17Pending)
        return;
    // A release in zone 14 returns to the main menu at sub-state 0 and plays effect 10 when the
    // effects channel is on.
    if (TouchInput::isPointerInZone(14) && TouchInput::pointerReleasedFlag) {
        GameState::setState(GameState::kStateMainMenu);
        GameState::setSubState(0);
        playEffect(10);
    }
}

void StateMachine::handlePromoTeaser()
{
    if (!Bazaro::isAvailable())
        return;
    state_drawing::fullClip();
    paintMenuBackground();
    GameText::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    GameText::drawTextWrapped(Util::getStringChars(291), ScreenFurniture::kMenuFont, 320, 130, 620, 17);
    ScreenFurniture::paintSoftKeys(1, -1, false);
    // A release in zone 13 plays sound 9 and moves on to the promo entry state.
    if (TouchInput::isPointerInZone(13) && TouchInput::pointerReleasedFlag) {
        Util::playSound(9, 1, 1);
        GameState::setState(GameState::kStatePromoEnter);
    }
}

void StateMachine::handleResetConfirm()
{
    if (GameState::stateEntered || GameState::resumedThisFrame)
        MessageBox::openMessageBox(Util::getStringChars(81), 0, -1);
    state_drawing::fullClip();
    paintMenuBackground();
    MessageBox::paintMessageScreen();
    // Unlike the exit confirmation, only 1 and -1 act here. A result of 1 clears the progress,
    // saves it and returns to options. A result of -1 returns to options without a reset. Any
    // other value keeps the box open.
    if (GameState::messageResult == 1) {
        SaveRecord::resetProgress();
        SaveRecord::saveLoad(true, true);
        GameState::setState(GameState::kStateOptions);
    } else if (GameState::messageResult == -1) {
        GameState::setState(GameState::kStateOptions);
    }
}
