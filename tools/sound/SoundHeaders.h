#pragma once
// Whether a sound entry's bytes are what the media player of its type decodes: the player is
// picked by the media type the entry's format byte names (the media-type string table), by the
// game's own rule (sound/MediaTypePlayers.h), so a WAVE file stored under "audio/ogg" is as
// silent as a broken one. Only the headers are read: enough to know the player accepts the file
// and finds sound in it.
//
//   audio/x-wav  RIFF WAVE: a "fmt " chunk of 8- or 16-bit PCM, one or two channels, 4,000 to
//                96,000 Hz, before a non-empty "data" chunk
//   audio/ogg    an Ogg page starting the stream whose first packet is a Vorbis
//                identification header with channels and a sample rate
//   audio/midi   an "MThd" chunk of at least 6 bytes (format 0..2, at least one track, a
//                non-zero division), then an "MTrk" chunk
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
