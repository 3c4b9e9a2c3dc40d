#pragma once
// The Vorbis encoder of the archive builder, over libvorbisenc. Its library (tools_vorbis) must
// never be linked into a program that links the game's decoder (Tremor): both export the
// vorbis_* symbols. See OggMusic.h.

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Mono samples in -1..1 at rate, encoded at a fixed quality into one Ogg stream with the given
// serial number. The same input gives the same bytes. Empty with error set on failure.
std::vector<uint8_t> encodeVorbis(const std::vector<float>& samples, int32_t rate, uint32_t serial, std::string& error);

// Installs encodeVorbis as the builder's Vorbis encoder (installVorbisEncoder, OggMusic.h).
void useVorbisEncoder();

}
