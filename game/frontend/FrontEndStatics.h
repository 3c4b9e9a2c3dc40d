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
//   message box answer (1, -1, 0)      GameState::messageResult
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

    // Message box (its text, type and frame count are MessageBox's). messageSelection is the
    // button a touch selected (0 the first, 1 the second), messageDefault the default given at
    // opening (1 preselects the first button, any other value the second).
    static inline tolv::Static<int32_t> messageSelection;
    static inline tolv::Static<int32_t> messageDefault;
    // Selects the message box's button (0 the first, 1 the second).
    static void selectMessageButton(int32_t button) { messageSelection = button; }
    // Selects the button the box opened with again.
    static void reselectDefaultButton() { messageSelection = messageDefault != 1 ? 1 : 0; }
    // A new box's default and the button it preselects (1 the first, anything else the second).
    static void presetMessageButtons(int32_t defaultButton)
    {
        messageDefault = defaultButton;
        messageSelection = defaultButton == 1 ? 0 : 1;
    }

    // Loading screens: the hint the state machine takes at each load (text and icon, and the
    // next index) and the label beside the percentage (loadingTitle). The tips are
    // LoadingScreen's; the description text under a tip is GameTables::descriptionLines.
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

    // Choice screen: the category and the browsed item; the state machine colours the rider
    // preview with them.
    static inline tolv::Static<int32_t> choiceCategory;
    static inline tolv::Static<int32_t> choiceIndex;
    static void browseCategory(int32_t category, int32_t item)
    {
        choiceCategory = category;
        choiceIndex = item;
    }
    static void browseChoice(int32_t item) { choiceIndex = item; }

    // Credits: the y of the first credits line and the version text after credits text 114.
    static inline tolv::Static<int32_t> creditsScroll;
    static void scrollCredits(int32_t by) { creditsScroll = creditsScroll - by; }
    static void startCreditsAt(int32_t y) { creditsScroll = y; }
    static inline tolv::Static<CharArray*> versionChars;
    // The version text let go with the race unload (the front-end load makes it again).
    static void dropVersionText();
    // The credits start again from their first line at startY, with version after text 114.
    static void startCredits(int32_t startY, CharArray* version)
    {
        creditsScroll = startY;
        versionChars = version;
    }

    // Objective pages: the page shown.
    static inline tolv::Static<int32_t> objectivePage;
    static void showObjectivePage(int32_t page) { objectivePage = page; }
};
