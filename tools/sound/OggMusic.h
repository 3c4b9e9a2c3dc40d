#pragma once
// Ogg Vorbis output of the builder's synthesised music (SoundSynth.h, "output ogg").
//
// The Vorbis encoder (libvorbisenc) exports the same symbols as the game's Vorbis decoder
// (Tremor), so no program may link both. The encoder therefore lives in its own library,
// tools_vorbis (VorbisEncoder.h), linked only into the archive builder bargen and into the
// builder's own tests, which install it with tools::useVorbisEncoder(). This library only holds
// the installed encoder: where none is installed (a process that links the game), Ogg output is
// a finding and nothing is written.

#include "tools/formats/Issue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Mono samples in -1..1 at rate to a whole Ogg Vorbis stream with the given stream serial
// number; empty with error set when the encoder refuses.
using VorbisEncoderFunction = std::vector<uint8_t> (*)(const std::vector<float>& samples, int32_t rate, uint32_t serial, std::string& error);

void installVorbisEncoder(VorbisEncoderFunction encoder);
bool vorbisEncoderInstalled();

// The samples as Ogg Vorbis through the installed encoder; findings go to issues.
std::optional<std::vector<uint8_t>> writeOgg(const std::vector<float>& samples, int32_t rate, uint32_t serial, const std::string& sourceName,
                                             Issues& issues);

}
