#pragma once
// The statics of the front-end screens (main menu, options, choice screen, help, credits, loading
// screens, message and text boxes).
//
// Several values the screens share are kept by the game-state machine and the touch input under
// their own names; the screens use those:
//   step of the current state          GameState::subState (setState clears it)
//   frame counter of the step          GameState::stateTicks (setState clears it; screens count it)
//   selected row of the screen's list  GameState::stateCounter (setState clears it)
//   a row is under the stylus          GameState::itemTouched
//   first frame of the state           GameState::stateEntered
//   stylus down / lifted this frame    TouchInput::pointerPressedFlag, TouchInput::pointerReleasedFlag
//   pressed / released point           TouchInput::pointerDownX/Y, TouchInput::pointerReleasedX/Y
//   message box answer (1, -1, 0)      GameState::messageAnswer
//   current music                      SoundSettings::musicSoundId
//
// Statics below that the rest of the game already knows by another name keep that name; the
// screens' own name is given beside it.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <cstdint>


struct FrontEndStatics {

    // Main menu: the item chosen by the last tap, and the item points of the last paint.
    static inline tolv::Static<int32_t> menuChosen;
    static inline tolv::Static<IntArray*> mainMenuPoints;

    // Message box. messageChoice is the button a touch selected (messageSelection), messageMode
    // the default given at opening (messageDefault: 1 preselects the first button).
    static inline tolv::Static<CharArray*> messageText;
    static inline tolv::Static<int32_t> messageType;
    static inline tolv::Static<int32_t> messageChoice;
    static inline tolv::Static<int32_t> messageMode;
    // Selects the message box's button (0 the first, 1 the second).
    static void selectMessageButton(int32_t button) { messageChoice = button; }
    // Selects the button the box opened with again.
    static void reselectDefaultButton() { messageChoice = messageMode != 1 ? 1 : 0; }
    static inline tolv::Static<int32_t> messageFrames;

    // Loading screens: the hint the state machine takes at each load (text and icon, and the
    // next index), the label beside the percentage (loadingLabel), the current tip's title, the
    // next tip, whether the tip advanced in this level load, and the wrapped description text
    // drawn under the tip.
    static inline tolv::Static<int32_t> loadingHintIndex;
    static inline tolv::Static<int32_t> loadingHintText;
    static inline tolv::Static<int32_t> loadingHintIcon;
    // A load shows hint row {text, icon} (none: the last one stays); the next load takes hint
    // `next`.
    static void takeLoadingHint(IntArray* hint, int32_t next)
    {
        if (hint) {
            loadingHintText = hint->get(0);
            loadingHintIcon = hint->get(1);
        }
        loadingHintIndex = next;
    }
    static inline tolv::Static<CharArray*> loadingTitle;
    // The next loading screen shows no hint.
    static void clearLoadingHint()
    {
        loadingHintText = 0;
        loadingHintIcon = 0;
    }
    // The title the loading screens show from now on.
    static void useLoadingTitle(CharArray* title) { loadingTitle = title; }
    static inline tolv::Static<String*> tipTitle;
    static inline tolv::Static<int32_t> loadingTipIndex;
    static inline tolv::Static<int8_t> tipShown;
    // The description text under a tip is GameTables::descriptionLines.

    // Choice screen: the category, the browsed item (choiceIndex), and the two-frame latch of a
    // change.
    static inline tolv::Static<int32_t> choiceCategory;
    static inline tolv::Static<int32_t> currentChoice;
    static inline tolv::Static<int8_t> choiceRepaintPending;

    // Help and credits: the page count and the first text (set by the help update), the y of
    // the first credits line and the version text after credits text 114.
    static inline tolv::Static<int32_t> helpPageCount;
    static inline tolv::Static<int32_t> helpFirstText;
    static inline tolv::Static<int32_t> creditsScroll;
    static inline tolv::Static<CharArray*> versionChars;
    // The version text let go with the race unload (the front-end load makes it again).
    static void dropVersionText();
    // The credits start again from their first line at y 392 (CreditsScreen::kStartY), with
    // version after text 114.
    static void startCredits(CharArray* version)
    {
        creditsScroll = 392;
        versionChars = version;
    }

    // Objective pages: the page shown (objectivePage) and the first row of the last rows page.
    static inline tolv::Static<int32_t> popupPage;
    static void showPopupPage(int32_t page) { popupPage = page; }
    static inline tolv::Static<int32_t> firstObjectiveRow;
};
