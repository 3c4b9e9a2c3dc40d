#pragma once
// The front-end screens' share of cGame: every screen's statics and static functions, one
// struct per screen. cGame inherits FrontEndScreens, so game code writes MainMenu::runMainMenu,
// LoadingScreen::paintLoadingBar, FrontEndStatics::messageText and so on.

#include "game/frontend/ChoiceScreen.h"
#include "game/frontend/CreditsScreen.h"
#include "game/frontend/HelpScreen.h"
#include "game/frontend/IconRows.h"
#include "game/frontend/LoadingScreen.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/MessageBox.h"
#include "game/frontend/ObjectivePages.h"
#include "game/frontend/OptionsScreen.h"
#include "game/frontend/RewardPages.h"
#include "game/frontend/StatsPages.h"
#include "game/frontend/TextBoxes.h"
#include "game/frontend/TrackMap.h"

struct FrontEndScreens : MainMenu,
                         OptionsScreen,
                         ChoiceScreen,
                         HelpScreen,
                         CreditsScreen,
                         LoadingScreen,
                         MessageBox,
                         TextBoxes,
                         IconRows,
                         TrackMap,
                         StatsPages,
                         ObjectivePages,
                         RewardPages {
};
