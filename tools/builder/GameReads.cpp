/*
 * Supplies the lists that the archive check compares an archive against. The first is a fixed
 * table of sound ids, each with a note on the code that plays it. The text and font lists are
 * returned as the game headers define them, in kTextsShown and kFontNeeds. The string-constant
 * names are parsed from the embedded StringConstants.h text. Every list is held in static storage,
 * so each returned span stays valid for the life of the program.
 */
#include "tools/builder/GameReads.h"

#include "tools/formats/SourceText.h"

namespace tools {

// The text of runtime/StringConstants.h, embedded when the tools are built.
extern const char* const kStringConstantsHeader;

std::span<const SoundRead> soundsPlayed()
{
    // Static storage keeps the span returned below valid after the call returns. The ids run 0..21
    // in order, one row each.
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
    return kTextsShown;
}

std::span<const FontRead> fontsRead()
{
    return kFontNeeds;
}

std::vector<NamedConstant> parseNamedConstants(std::string_view text)
{
    // The trailing space is part of the match, so only a declaration written with this exact
    // spacing is seen.
    static constexpr std::string_view kLead = "inline constexpr int32_t ";
    std::vector<NamedConstant> names;
    source::forEachLine(text, [&](int, std::string_view line) {
        const size_t at = line.find(kLead);
        if (at == std::string_view::npos)
            return;
        std::string_view rest = line.substr(at + kLead.size());
        const size_t equals = rest.find('=');
        const size_t semicolon = rest.find(';');
        // A declaration without both '=' and ';', or with ';' before '=', is skipped rather than
        // reported.
        if (equals == std::string_view::npos || semicolon == std::string_view::npos || semicolon < equals)
            return;
        // Only spaces are trimmed, not tabs.
        auto trim = [](std::string_view s) {
            while (!s.empty() && s.front() == ' ')
                s.remove_prefix(1);
            while (!s.empty() && s.back() == ' ')
                s.remove_suffix(1);
            return s;
        };
        const std::string name(trim(rest.substr(0, equals)));
        // For example, "inline constexpr int32_t kTitle = 12;" leaves rest "kTitle = 12;", with
        // equals at 7 and semicolon at 11, giving name "kTitle" and value "12".
        const std::string value(trim(rest.substr(equals + 1, semicolon - equals - 1)));
        int32_t number = 0;
        // A value that parseNumber refuses is dropped, such as a name standing for another
        // constant. kMinimumPoolSize is also dropped, whatever its value.
        if (name == "kMinimumPoolSize" || !source::parseNumber(value, 999999, number))
            return;
        names.push_back({ name, number });
    });
    return names;
}

std::span<const NamedConstant> namedConstants()
{
    // The embedded header is parsed on the first call only, and the vector lives on after it.
    static const std::vector<NamedConstant> names = parseNamedConstants(kStringConstantsHeader);
    return names;
}

}
