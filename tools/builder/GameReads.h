#pragma once
// What the game code reads from the archive by fixed number, beyond the sprite slots
// (SpriteSlotLint.h), the tracks (TrackLint.h) and the track objects (TrackObjectLint.h): the
// sounds it plays, the texts it shows from each text table, the fonts it builds and the string
// constants it names. ArchiveCheck.h checks an archive against these lists, so an archive that
// lacks one of them fails the build instead of showing a placeholder, staying silent or reading
// out of range. Each row says which code reads it; when that code changes, change the row.

#include "game/base/TextsShown.h"
#include "game/sprites/SpriteSlotNeeds.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// A sound id the game plays or loads for playing (sound pack, string constant 3).
struct SoundRead {
    int32_t id;
    const char* what;
};
std::span<const SoundRead> soundsPlayed();

// Texts first..last of one text table (text-pack entry `table`) that the game shows while that
// table is loaded, as the game describes them (game/base/TextsShown.h).
using TextRead = TextsShown;
std::span<const TextRead> textsRead();

// Font-pack entries: the character map and the fonts the game builds, as the game describes them
// (game/sprites/SpriteSlotNeeds.h).
using FontRead = FontNeeds;
std::span<const FontRead> fontsRead();

// A string constant the code names (runtime/StringConstants.h).
struct NamedConstant {
    std::string name;
    int32_t index = 0;
};
// The names of a StringConstants.h text: every "inline constexpr int32_t kName = N;" with a
// number (aliases of another name and kMinimumPoolSize, which is a count, are left out).
std::vector<NamedConstant> parseNamedConstants(std::string_view headerText);
// The names of the StringConstants.h the tools were built with.
std::span<const NamedConstant> namedConstants();

}
