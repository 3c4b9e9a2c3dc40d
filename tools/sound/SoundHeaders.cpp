#include "tools/sound/SoundHeaders.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tools {

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return static_cast<uint32_t>(le16(p)) | static_cast<uint32_t>(le16(p + 2)) << 16; }

bool startsWith(std::span<const uint8_t> bytes, size_t at, const char* id, size_t length)
{
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, id, length) == 0;
}

// The WAVE player (sound/WaveFile.h) reads the first 44 bytes as a fixed header: it checks only
// "RIFF" at 0, hands the format fields at 20..35 to the device, plays the length at 40 (cut to
// the bytes behind the header) from byte 44, and looks at nothing else. A file is judged by what
// those bytes say; its own chunks count only where they say something else, because then the
// header the player reads is not the one describing the sound.
std::string checkWave(std::span<const uint8_t> b)
{
    constexpr size_t kHeader = 44;
    if (!startsWith(b, 0, "RIFF", 4))
        return "it does not begin with \"RIFF\", the only bytes the player checks";
    if (b.size() < kHeader)
        return std::to_string(b.size()) + " bytes: the player reads a 44-byte header and then has no sound to play";
    const uint16_t tag = le16(b.data() + 20), channels = le16(b.data() + 22), bits = le16(b.data() + 34);
    const uint32_t rate = le32(b.data() + 24);
    // What the wave-out device opens (wince/PcmConvert.h); it takes the rate as a signed number.
    if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || static_cast<int32_t>(rate) < 4000
        || rate > 96000)
        return "format " + std::to_string(tag) + ", " + std::to_string(channels) + " channels, " + std::to_string(bits) + " bits, "
            + std::to_string(rate) + " Hz at bytes 20..35: the device opens 8- or 16-bit PCM (format 1) of one or two channels at "
              "4,000 to 96,000 Hz";
    const uint32_t declared = le32(b.data() + 40);
    const uint64_t played = std::min<uint64_t>(declared, b.size() - kHeader);
    if (played < static_cast<uint64_t>(channels) * bits / 8)
        return "the data length at bytes 40..43 is " + std::to_string(declared) + " and " + std::to_string(b.size() - kHeader)
            + " bytes follow the header: the player has no whole sample to play";

    // The file's own chunks, where it has them: a "fmt " or "data" chunk anywhere but where the
    // fixed header has it means the player plays other bytes than the sound's.
    size_t at = 12;
    bool format = false;
    while (b.size() - at >= 8) {
        const uint64_t length = le32(b.data() + at + 4);
        if (startsWith(b, at, "fmt ", 4) && !std::exchange(format, true) && at != 12)
            return "its \"fmt \" chunk is at byte " + std::to_string(at)
                + ", but the player takes the format from bytes 20..35, where a \"fmt \" chunk at byte 12 has it";
        if (startsWith(b, at, "data", 4)) {
            if (at == 36)
                return {};
            return "its \"data\" chunk is at byte " + std::to_string(at) + ", but the player takes bytes 36..43 as the data header and plays "
                + std::to_string(played) + " bytes from byte 44 instead of the sound";
        }
        const uint64_t next = static_cast<uint64_t>(at) + 8 + length + (length & 1);
        if (next > b.size())
            break;
        at = static_cast<size_t>(next);
    }
    return {};
}

std::string checkOgg(std::span<const uint8_t> b)
{
    // Page header: "OggS", version 0, header type (bit 2: first page of the stream), granule
    // position (8), serial (4), sequence (4), CRC (4), segment count, segment table.
    if (!startsWith(b, 0, "OggS", 4) || b.size() < 27)
        return "not an Ogg stream (no \"OggS\" page at the start)";
    if (b[4] != 0)
        return "Ogg page version " + std::to_string(b[4]) + "; only version 0 exists";
    if ((b[5] & 0x02) == 0)
        return "the first Ogg page does not start a stream";
    const size_t segments = b[26];
    if (b.size() < 27 + segments)
        return "the first Ogg page's segment table is cut off";
    size_t packet = 0;
    for (size_t i = 0; i < segments; ++i) {
        packet += b[27 + i];
        if (b[27 + i] < 255)
            break;
    }
    const size_t at = 27 + segments;
    // Identification header: type 1, "vorbis", version (4), channels (1), rate (4), ...
    if (packet < 30 || b.size() < at + 30 || b[at] != 1 || std::memcmp(b.data() + at + 1, "vorbis", 6) != 0)
        return "the first Ogg packet is not a Vorbis identification header";
    if (le32(b.data() + at + 7) != 0)
        return "Vorbis version " + std::to_string(le32(b.data() + at + 7)) + "; the decoder reads version 0";
    if (b[at + 11] == 0 || le32(b.data() + at + 12) == 0)
        return "the Vorbis header gives no channels or no sample rate";
    return {};
}

// The device's MIDI decoder (wince/MediaDecoders.cpp) asks for "MThd" and 14 bytes; the rest
// is the synthesiser's to read.
std::string checkMidi(std::span<const uint8_t> b)
{
    if (!startsWith(b, 0, "MThd", 4) || b.size() < 14)
        return "not a MIDI file (no \"MThd\" and 14 bytes at the start)";
    return {};
}

std::string checkAmr(std::span<const uint8_t> b)
{
    // Payload bytes after the header byte, by frame type; -1: not a narrow-band frame type.
    static const int kPayload[16] = { 12, 13, 15, 17, 19, 20, 26, 31, 5, -1, -1, -1, -1, -1, -1, 0 };
    if (!startsWith(b, 0, "#!AMR\n", 6))
        return "not an AMR file (no \"#!AMR\\n\" at the start)";
    if (b.size() == 6)
        return "the AMR file has no frame";
    const int type = (b[6] >> 3) & 0x0F;
    if (kPayload[type] < 0)
        return "the first AMR frame has type " + std::to_string(type) + ", not a narrow-band frame";
    if (b.size() - 6 < static_cast<size_t>(1 + kPayload[type]))
        return "the first AMR frame is cut off";
    return {};
}

}

const char* describe(MediaPlayerKind kind)
{
    switch (kind) {
    case MediaPlayerKind::Wave: return "the WAVE player";
    case MediaPlayerKind::Ogg: return "the Ogg Vorbis player";
    case MediaPlayerKind::Midi: return "the MIDI player";
    case MediaPlayerKind::Amr: return "the AMR player";
    case MediaPlayerKind::Silent: return "the silent player";
    }
    return "no player";
}

std::string checkSoundHeader(MediaPlayerKind kind, std::span<const uint8_t> bytes)
{
    switch (kind) {
    case MediaPlayerKind::Wave: return checkWave(bytes);
    case MediaPlayerKind::Ogg: return checkOgg(bytes);
    case MediaPlayerKind::Midi: return checkMidi(bytes);
    case MediaPlayerKind::Amr: return checkAmr(bytes);
    case MediaPlayerKind::Silent: return "its media type selects no player that makes a sound";
    }
    return "unknown player";
}

}
