#pragma once
// The demo sounds, synthesised from short readable sources (content/sounds/*.sound) into WAVE
// files (8-bit mono, the canonical 44-byte header, the samples) or, for music, MIDI files. One "key value" per line, '#'
// starts a comment:
//
//   recipe  click | beep | buzz | thud | whoosh | crunch | grind | clank | chime | music
//   rate    samples per second (4000..48000), default 11025
//   seconds length (effects; music takes its length from tempo and bars)
//   level   peak level 0..1, default 0.8 (a MIDI file carries it as its channels' volume)
//   pitch   Hz: the tone of click, beep, buzz, thud, grind and clank
//   pitch2  Hz: a second tone (beep: a rising two-tone; whoosh: the end of the sweep)
//   notes   semitones above the key, comma-separated (chime: the bell notes in order)
//   key     the key's root: a note name and octave, e.g. C4, F#3, Bb3
//   mode    major | minor
//   tempo   beats per minute (music)
//   chords  roman numerals of the key's triads, one per bar, comma-separated (music), e.g.
//           I,V,vi,IV; the case is only for the reader, the key's scale decides each triad
//   style   menu | race | jingle (music): what plays (see SoundSynth.cpp)
//   seed    a number that picks the melody and noise, so the same source gives the same bytes
//   output  wave (default) | midi | amr | ogg: music may be written as a standard MIDI file
//           instead, the same score played by General MIDI instruments, or synthesised as for
//           WAVE and encoded as Ogg Vorbis (mono, at its rate; needs the builder's Vorbis
//           encoder, OggMusic.h); any sound at rate 8000 may be encoded as AMR-NB (12.2 kbit/s)
//           instead
//
// What each recipe does is described where it is built. Findings go to issues; then nothing is
// returned.

#include "tools/formats/Issue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

std::optional<std::vector<uint8_t>> synthesiseSound(std::string_view source, const std::string& sourceName, Issues& issues);

// A mono WAVE file of samples in -1..1 at the given rate, 8-bit unsigned.
std::vector<uint8_t> writeWave8(const std::vector<float>& samples, int32_t rate);
// An AMR-NB file ("#!AMR\n" and 12.2 kbit/s frames) of samples in -1..1 at 8,000 Hz.
std::vector<uint8_t> writeAmr(const std::vector<float>& samples);

}
