#pragma once
// Whether a sound entry's bytes are what the media player of its type decodes: the player is
// picked by the media type the entry's format byte names (the media-type string table), by the
// game's own rule (sound/MediaTypePlayers.h), so a WAVE file stored under "audio/ogg" is as
// silent as a broken one. Only the headers are read: enough to know the player accepts the file
// and finds sound in it.
//
//   audio/x-wav  what the WAVE player reads of the first 44 bytes: "RIFF" at 0, a format the device
//                opens at 20..35 (8- or 16-bit PCM, one or two channels, 4,000 to 96,000 Hz), a
//                data length at 40 that leaves a whole sample behind the header; and, where the
//                file's own chunks say otherwise (a "fmt " chunk not at 12, a "data" chunk not at
//                36), the finding that the player plays other bytes than the sound
//   audio/ogg    an Ogg page starting the stream whose first packet is a Vorbis
//                identification header with channels and a sample rate
//   audio/midi   "MThd" and at least 14 bytes, what the device's MIDI decoder asks
//   audio/amr    "#!AMR\n", then at least one whole narrow-band frame

#include "sound/MediaTypePlayers.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tools {

const char* describe(MediaPlayerKind kind);

// Empty when the bytes are a file the player of that kind decodes, else what is wrong.
std::string checkSoundHeader(MediaPlayerKind kind, std::span<const uint8_t> bytes);

}
