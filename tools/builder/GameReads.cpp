#include "tools/builder/GameReads.h"

#include "tools/formats/SourceText.h"

namespace tools {

// The text of runtime/StringConstants.h, embedded when the tools are built.
extern const char* const kStringConstantsHeader;

std::span<const SoundRead> soundsPlayed()
{
    static const SoundRead sounds[] = {
        { 0, "the menu music (SoundSettings::menuMusic, loaded with the front end)" },
        { 1, "the track map's music (StateMachine)" },
        { 2, "race music 1 (the music choice + 2, or Util::pickRandomMusic)" },
        { 3, "race music 2" },
        { 4, "race music 3" },
        { 5, "race music 4" },
        { 6, "the objective stamp (ObjectivePages); a race sound; the fifth music choice" },
        { 7, "the finish (RaceStates)" },
        { 8, "a front-end sound loaded with the menus (LoadStepMachines)" },
        { 9, "the select click (front end, pause menu, results tally)" },
        { 10, "the back click" },
        { 11, "the arrow tick (TouchInput)" },
        { 12, "the start signal (RaceStates)" },
        { 13, "the locked buzz (ScreenFurniture)" },
        { 14, "the taken cue (ScreenFurniture)" },
        { 15, "a bump (RiderStates)" },
        { 16, "carving (RiderMotion)" },
        { 17, "a landing (JumpRecords)" },
        { 18, "a launch off a ramp (ElementSweep)" },
        { 19, "the push off at the start (PlayerControl)" },
        { 20, "an object hit or a box (ModelCollisions, ElementSweep)" },
        { 21, "a rail (ElementSweep)" },
    };
    return sounds;
}

std::span<const TextRead> textsRead()
{
    static const TextRead texts[] = {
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
    return texts;
}

std::span<const FontRead> fontsRead()
{
    static const FontRead fonts[] = {
        { 1, 0, "font 0 (LoadStepMachines)" },
        { 2, 5, "font 2, built in palettes 0..5 (StartupStates, LoadStepMachines)" },
        { 3, 5, "font 1, the menu font, built in palettes 0..5 (LoadStepMachines, LevelLoad)" },
        { 5, 0, "the race font (LevelLoad)" },
    };
    return fonts;
}

std::vector<NamedConstant> parseNamedConstants(std::string_view text)
{
    static constexpr std::string_view kLead = "inline constexpr int32_t ";
    std::vector<NamedConstant> names;
    source::forEachLine(text, [&](int, std::string_view line) {
        const size_t at = line.find(kLead);
        if (at == std::string_view::npos)
            return;
        std::string_view rest = line.substr(at + kLead.size());
        const size_t equals = rest.find('=');
        const size_t semicolon = rest.find(';');
        if (equals == std::string_view::npos || semicolon == std::string_view::npos || semicolon < equals)
            return;
        auto trim = [](std::string_view s) {
            while (!s.empty() && s.front() == ' ')
                s.remove_prefix(1);
            while (!s.empty() && s.back() == ' ')
                s.remove_suffix(1);
            return s;
        };
        const std::string name(trim(rest.substr(0, equals)));
        const std::string value(trim(rest.substr(equals + 1, semicolon - equals - 1)));
        int32_t number = 0;
        if (name == "kMinimumPoolSize" || !source::parseNumber(value, 999999, number))
            return;
        names.push_back({ name, number });
    });
    return names;
}

std::span<const NamedConstant> namedConstants()
{
    static const std::vector<NamedConstant> names = parseNamedConstants(kStringConstantsHeader);
    return names;
}

}
