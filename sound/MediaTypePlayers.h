#pragma once
// Which player a sound's media type gets: the one description the media Manager picks players by
// (Manager.cpp) and `bargen --check` judges the demo's sounds by (tools/sound/SoundHeaders.h).
//
// A type names a player when it begins that player's name, ASCII letter case ignored, and the
// first name in the table's order that it begins wins: "AUDIO/MID" is MIDI, "" and "audio/" are
// WAVE, and a type longer than every name it starts with ("audio/x-wav; rate=8000") or one that
// starts otherwise (" audio/x-wav", "audio/mpeg") names none and gets the silent player.
//
// Plain code with no dependence on the runtime, so that the tools include it too.

#include <cstddef>
#include <string_view>

enum class MediaPlayerKind { Wave, Ogg, Midi, Amr, Silent };

struct MediaTypeName {
    const char* name;
    MediaPlayerKind player;
};

// In the order they are tried.
inline constexpr MediaTypeName kMediaTypeNames[] = {
    { "audio/x-wav", MediaPlayerKind::Wave },
    { "audio/ogg", MediaPlayerKind::Ogg },
    { "audio/midi", MediaPlayerKind::Midi },
    { "audio/amr", MediaPlayerKind::Amr },
};

// The player of the first name that `begins(name)` accepts; silent when it accepts none. The
// Manager asks the type's String (equalsIgnoreCaseNarrow); text outside the runtime asks
// typeBeginsName below.
template <class Begins>
MediaPlayerKind firstMediaTypePlayer(Begins begins)
{
    for (const MediaTypeName& entry : kMediaTypeNames) {
        if (begins(entry.name))
            return entry.player;
    }
    return MediaPlayerKind::Silent;
}

// Whether every character of type is the character of name at its place, ASCII letter case
// ignored: the test String::equalsIgnoreCaseNarrow makes, on bytes.
inline bool typeBeginsName(std::string_view type, std::string_view name)
{
    if (type.size() > name.size())
        return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < type.size(); ++i) {
        if (lower(type[i]) != lower(name[i]))
            return false;
    }
    return true;
}

inline MediaPlayerKind mediaTypePlayer(std::string_view type)
{
    return firstMediaTypePlayer([type](const char* name) { return typeBeginsName(type, name); });
}
