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

    // The item points of the last paint of the main menu or the track map.
    static inline tolv::Static<IntArray*> mainMenuPoints;
    static void keepItemPoints(IntArray* points) { mainMenuPoints = points; }

    // Message box (its text, type and frame count are MessageBox's). messageChoice is the button a
    // touch selected (messageSelection), messageMode the default given at opening (messageDefault:
    // 1 preselects the first button).
    static inline tolv::Static<int32_t> messageChoice;
    static inline tolv::Static<int32_t> messageMode;
    // A new box's default and the button it preselects (1 the first, anything else the second).
    static void presetMessageButtons(int32_t defaultButton)
    {
        messageMode = defaultButton;
        messageChoice = defaultButton == 1 ? 0 : 1;
    }
    static void selectMessageButton(int32_t button) { messageChoice = button; }

    // Loading screens: the hint the state machine takes at each load (text and icon, and the
    // next index) and the label beside the percentage (loadingLabel). The tips are
    // LoadingScreen's; the description text under a tip is GameTables::descriptionLines.
    static inline tolv::Static<int32_t> loadingHintIndex;
    static inline tolv::Static<int32_t> loadingHintText;
    static inline tolv::Static<int32_t> loadingHintIcon;
    static inline tolv::Static<CharArray*> loadingTitle;

    // Choice screen: the category and the browsed item (choiceIndex); the state machine colours
    // the rider preview with them.
    static inline tolv::Static<int32_t> choiceCategory;
    static inline tolv::Static<int32_t> currentChoice;
    static void browseCategory(int32_t category, int32_t item)
    {
        choiceCategory = category;
        currentChoice = item;
    }
    static void browseChoice(int32_t item) { currentChoice = item; }

    // Credits: the y of the first credits line and the version text after credits text 114.
    static inline tolv::Static<int32_t> creditsScroll;
    static void scrollCredits(int32_t by) { creditsScroll = creditsScroll - by; }
    static void startCreditsAt(int32_t y) { creditsScroll = y; }
    static inline tolv::Static<CharArray*> versionChars;

    // Objective pages: the page shown (objectivePage).
    static inline tolv::Static<int32_t> popupPage;
    static void showPopupPage(int32_t page) { popupPage = page; }
};
