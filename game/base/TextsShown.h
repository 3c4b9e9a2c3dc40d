#pragma once
// The texts the game shows from each table of the text pack (string constant kTextPack) while that
// table is loaded: the one description of them. The text pack's loader checks that a table it
// loads reaches the last of them (TextPack.h); `bargen --check` checks every one of them is written
// (tools/builder/GameReads.h, ArchiveCheck.h). Each row says which code shows the texts; when that
// code changes, change the row.
//
// Plain data with no dependence on the rest of the game, so that the tools include it too.

#include <cstdint>

// Texts first..last of one text table (text-pack entry `table`).
struct TextsShown {
    int32_t table;
    int32_t first;
    int32_t last;
    const char* what;
};

inline constexpr TextsShown kTextsShown[] = {
    // Entry 0, loaded at boot.
    { 0, 4, 8, "the loading title, 4 + the start choice (StartupStates)" },
    // Entry 1, the front end.
    { 1, 0, 1, "the titles of the objective box's pages, the goals and the bonus objectives (TextBoxes::paintEventGoals, "
               "TextBoxes::paintObjectiveRows, on the event selection screen)" },
    { 1, 2, 2, "the title screen's prompt (StateMachine)" },
    { 1, 4, 12, "the main menu's items and the options and credits titles (GameTables::mainMenuTexts)" },
    { 1, 19, 20, "option rows (GameTables::optionTexts)" },
    { 1, 23, 24, "option rows and \"off\" (GameTables::optionTexts, OptionsScreen)" },
    { 1, 28, 34, "\"on\", option rows and the music choices (OptionsScreen, GameTables::musicList)" },
    { 1, 39, 43, "the selection screen's title, locked lines and the count of objectives still needed (SelectionScreen)" },
    { 1, 50, 62, "the help title and the loading hints (HelpScreen, GameTables::loadingHintIds, LoadingScreen)" },
    { 1, 79, 81, "the front end's questions (StateMachine)" },
    { 1, 95, 99, "the track names and the track map's description (SelectionScreen, TrackMap)" },
    { 1, 104, 110, "the event names and the place suffixes (SelectionScreen, ObjectivePages)" },
    { 1, 113, 176, "the credits, event names, result, objective, unit and reward pages (CreditsScreen, RewardPages, "
                   "ObjectivePages, GameTables::pageTextIds)" },
    { 1, 283, 291, "the track map's and the choice screen's titles, the six categories, the promotion teaser (TrackMap, "
                   "ChoiceScreen, StateMachine)" },
    // Entry 2, the race, its menus and its results.
    { 2, 0, 1, "the titles of the objective box's pages, the goals and the bonus objectives (TextBoxes, on the career's "
               "loading screen and the pause menu's objectives)" },
    { 2, 3, 9, "the pause menus, the options title and \"Continue\" (GameTables::stateListA/B, RaceMenuStates, "
               "LoadingStates)" },
    { 2, 11, 12, "race option rows (GameTables::stateListC)" },
    { 2, 18, 18, "the career pause menu's objectives item (GameTables::stateListA)" },
    { 2, 20, 22, "race option rows and the level load's title (GameTables::stateListC, LoadingStates)" },
    { 2, 29, 29, "\"off\" (RaceMenuStates)" },
    { 2, 33, 33, "\"on\" (RaceMenuStates)" },
    { 2, 36, 38, "the race's questions (RaceMenuStates)" },
    { 2, 76, 77, "trick names (GameTables::trickScores)" },
    { 2, 79, 90, "trick names (GameTables::trickScores)" },
    { 2, 107, 110, "the place suffixes (ObjectivePages)" },
    { 2, 121, 133, "event names, score rows and the results title (LoadingStates, RewardPages, Career::scoreRows, "
                   "ResultsScreen)" },
    { 2, 136, 155, "the objective pages' title, the statistics pages (ObjectivePages, StatsPages, Career::statsTable)" },
    { 2, 158, 159, "the results menus' first items (GameTables::menuRootA/B)" },
    { 2, 161, 165, "unit texts and the reward title (GameTables::pageTextIds, RewardPages)" },
    { 2, 170, 171, "the placing pages' titles (RewardPages)" },
};

// How many texts table `table` must hold for the game to find every text it shows from it: one
// past the highest id of its rows (0 for a table without rows).
constexpr int32_t textsNeeded(int32_t table)
{
    int32_t count = 0;
    for (const TextsShown& shown : kTextsShown)
        if (shown.table == table && shown.last + 1 > count)
            count = shown.last + 1;
    return count;
}
