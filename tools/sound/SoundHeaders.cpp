#include "tools/sound/SoundHeaders.h"

#include <cstring>

namespace tools {

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return static_cast<uint32_t>(le16(p)) | static_cast<uint32_t>(le16(p + 2)) << 16; }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) { return static_cast<uint32_t>(be16(p)) << 16 | be16(p + 2); }

bool startsWith(std::span<const uint8_t> bytes, size_t at, const char* id, size_t length)
{
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, id, length) == 0;
}

std::string checkWave(std::span<const uint8_t> b)
{
    if (!startsWith(b, 0, "RIFF", 4) || !startsWith(b, 8, "WAVE", 4))
        return "not a RIFF WAVE file";
    bool format = false;
    uint16_t tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t at = 12;
    while (b.size() - at >= 8) {
        const uint64_t length = le32(b.data() + at + 4);
        const size_t body = at + 8;
        if (startsWith(b, at, "fmt ", 4)) {
            if (length < 16 || b.size() - body < 16)
                return "the \"fmt \" chunk is shorter than 16 bytes";
            tag = le16(b.data() + body);
            channels = le16(b.data() + body + 2);
            rate = le32(b.data() + body + 4);
            bits = le16(b.data() + body + 14);
            format = true;
        } else if (startsWith(b, at, "data", 4)) {
            if (!format)
                return "the \"data\" chunk comes before any \"fmt \" chunk";
            if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 4000 || rate > 96000)
                return "format " + std::to_string(tag) + ", " + std::to_string(channels) + " channels, " + std::to_string(bits)
                    + " bits, " + std::to_string(rate) + " Hz: the player takes 8- or 16-bit PCM (format 1) of one or two "
                      "channels at 4,000 to 96,000 Hz";
            const uint64_t present = length < b.size() - body ? length : b.size() - body;
            if (present < static_cast<uint64_t>(channels) * bits / 8)
                return "the \"data\" chunk holds no whole sample";
            return {};
        }
        const uint64_t next = static_cast<uint64_t>(body) + length + (length & 1);
        if (next > b.size())
            break;
        at = static_cast<size_t>(next);
    }
    return format ? "no \"data\" chunk" : "no \"fmt \" chunk";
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

std::string checkMidi(std::span<const uint8_t> b)
{
    if (!startsWith(b, 0, "MThd", 4) || b.size() < 14)
        return "not a MIDI file (no \"MThd\" chunk)";
    const uint32_t length = be32(b.data() + 4);
    if (length < 6)
        return "the \"MThd\" chunk is shorter than 6 bytes";
    const uint16_t format = be16(b.data() + 8), tracks = be16(b.data() + 10), division = be16(b.data() + 12);
    if (format > 2)
        return "MIDI format " + std::to_string(format) + "; formats 0, 1 and 2 exist";
    if (tracks == 0)
        return "the MIDI file has no track";
    if (division == 0)
        return "the MIDI file's time division is 0";
    const uint64_t track = 8 + static_cast<uint64_t>(length);
    if (b.size() < track + 8 || std::memcmp(b.data() + track, "MTrk", 4) != 0)
        return "no \"MTrk\" chunk after the header";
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
