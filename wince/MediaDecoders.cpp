/*
 * Three decoders turn sound bytes into interleaved signed 16-bit PCM. WAVE uses a RIFF chunk
 * walker, MIDI an offline FluidSynth render, and AMR a frame loop over opencore-amrnb. Each fills
 * the DecodedPcm with samples, channel count and rate, and returns false when it refuses the bytes
 * or nothing decodes; MediaGraph then reports the sound as unrenderable.
 */
#include "wince/MediaGraph.h"

#include <fluidsynth.h>
#include <opencore-amrnb/interf_dec.h>

#include <cstring>
#include <filesystem>
#include <mutex>

namespace wince {

namespace {

// Little-endian reads as RIFF stores them; callers check that the bytes exist before reading.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return static_cast<uint32_t>(le16(p)) | static_cast<uint32_t>(le16(p + 2)) << 16; }

// MIDI renders at the mixer's rate; the sound ends a quarter second after the last event, so
// the final notes die away without a long silence before a loop starts again; at most ten
// minutes are kept.
constexpr int32_t kMidiRate = 44100;
// 11025 frames at 44100 Hz.
constexpr size_t kMidiTailFrames = kMidiRate / 4;
// 26,460,000 frames, which is 52,920,000 stereo samples.
constexpr size_t kMidiMaxFrames = static_cast<size_t>(kMidiRate) * 600;

}

bool decodeWave(const uint8_t* data, size_t size, DecodedPcm& out)
{
    // The RIFF header is 12 bytes: the tag, a 32-bit size that is not used here, and the form
    // type.
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    bool format = false;
    size_t at = 12;
    // Each pass needs a full 8-byte chunk header. size - at cannot underflow, because at only ever
    // advances to a value no larger than size.
    while (size - at >= 8) {
        // Held in 64 bits, so body + length + pad cannot wrap when size_t is 32 bits.
        const uint64_t length = le32(data + at + 4);
        const size_t body = at + 8;
        // Only format tag 1 (PCM) is accepted. A fmt chunk shorter than 16 bytes, or cut off by
        // the end of the data, is skipped like any unknown chunk.
        if (std::memcmp(data + at, "fmt ", 4) == 0 && length >= 16 && size - body >= 16) {
            if (le16(data + body) != 1)
                return false;
            channels = le16(data + body + 2);
            rate = le32(data + body + 4);
            bits = le16(data + body + 14);
            format = true;
        } else if (std::memcmp(data + at, "data", 4) == 0 && format) {
            if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 4000 || rate > 96000)
                return false;
            // A data chunk whose declared length runs past the end is cut to the bytes actually
            // present.
            const size_t present = std::min<uint64_t>(length, size - body);
            const size_t sampleCount = present / static_cast<size_t>(bits / 8);
            out.channels = channels;
            out.rate = static_cast<int32_t>(rate);
            // Drops a trailing partial frame. For example, 1003 bytes of 16-bit stereo give 501
            // samples, trimmed to 500.
            out.samples.resize(sampleCount - sampleCount % static_cast<size_t>(channels));
            for (size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = bits == 8 ? static_cast<int16_t>((data[body + i] - 128) * 256)
                                           : static_cast<int16_t>(le16(data + body + 2 * i));
            return !out.samples.empty();
        }
        // Chunks are padded to an even length, so a chunk of length 5 moves at forward by 8 + 5 +
        // 1 = 14 bytes.
        const uint64_t next = body + length + (length & 1);
        // A chunk that runs past the end stops the walk; without a data chunk by then, decoding
        // fails.
        if (next > size)
            break;
        at = static_cast<size_t>(next);
    }
    return false;
}

// The paths are tried in order and the first that exists wins. An error from exists counts as
// absent.
std::string midiSoundFont()
{
    for (const char* path : { "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2" }) {
        std::error_code ignored;
        if (std::filesystem::exists(path, ignored))
            return path;
    }
    return {};
}

bool decodeMidi(const uint8_t* data, size_t size, DecodedPcm& out)
{
    // 14 bytes covers the MThd tag, its 32-bit length and the 6-byte header body.
    if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0)
        return false;
    const std::string soundFont = midiSoundFont();
    if (soundFont.empty())
        return false;
    // FluidSynth's log handlers are cleared once per process, so decoding writes no log output.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        for (int level : { FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG })
            fluid_set_log_function(level, nullptr, nullptr);
    });
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings)
        return false;
    fluid_settings_setnum(settings, "synth.sample-rate", kMidiRate);
    // Sample timing makes the player advance by the samples rendered, not by wall time, so the
    // render runs as fast as it can.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setnum(settings, "synth.gain", 0.8);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = synth ? new_fluid_player(synth) : nullptr;
    // Each step runs only if the previous one succeeded. Any failure skips rendering but still
    // reaches the cleanup below.
    bool ok = player && fluid_synth_sfload(synth, soundFont.c_str(), 1) != FLUID_FAILED
        && fluid_player_add_mem(player, data, size) == FLUID_OK && fluid_player_play(player) == FLUID_OK;
    std::vector<int16_t> samples;
    if (ok) {
        // 512 stereo frames. The write calls put left at offset 0 and right at offset 1, each with
        // a stride of 2, so the block comes out interleaved.
        int16_t block[2 * 512];
        size_t frames = 0;
        // Up to the last event of the file (the player itself goes on while notes fade), so a
        // loop is as long as its music.
        while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && frames < kMidiMaxFrames
               && (frames == 0 || fluid_player_get_current_tick(player) < fluid_player_get_total_ticks(player))) {
            fluid_synth_write_s16(synth, 512, block, 0, 2, block, 1, 2);
            samples.insert(samples.end(), block, block + 1024);
            frames += 512;
        }
        // The tail adds whole blocks: 22 passes of 512 frames, 11264 frames in all, the first
        // multiple of 512 that is not below 11025.
        for (size_t tail = 0; tail < kMidiTailFrames; tail += 512) {
            fluid_synth_write_s16(synth, 512, block, 0, 2, block, 1, 2);
            samples.insert(samples.end(), block, block + 1024);
        }
        // The player is stopped and joined before it is deleted.
        fluid_player_stop(player);
        fluid_player_join(player);
    }
    // Freed in reverse order of creation, settings last. This cleanup runs on every path after the
    // settings were made.
    if (player)
        delete_fluid_player(player);
    if (synth)
        delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    if (!ok || samples.empty())
        return false;
    out.channels = 2;
    out.rate = kMidiRate;
    out.samples = std::move(samples);
    return true;
}

bool decodeAmr(const uint8_t* data, size_t size, DecodedPcm& out)
{
    static const char kMagic[] = "#!AMR\n";
    // Payload bytes after the header byte, by frame type; -1: not a narrow-band frame type.
    static const int kPayload[16] = { 12, 13, 15, 17, 19, 20, 26, 31, 5, -1, -1, -1, -1, -1, -1, 0 };
    // kMagic holds 7 bytes with its terminator, so exactly the 6 magic bytes are compared.
    if (!data || size < 6 || std::memcmp(data, kMagic, 6) != 0)
        return false;
    void* decoder = Decoder_Interface_init();
    if (!decoder)
        return false;
    std::vector<int16_t> samples;
    size_t at = 6;
    while (at < size) {
        // The frame type is taken from bits 3 to 6 of the header byte, so it always indexes within
        // the 16-entry table.
        const int type = (data[at] >> 3) & 0x0F;
        const int payload = kPayload[type];
        // A frame whose bytes are not all there, or of an unknown type, ends the sound: the
        // decoder takes no length, so it is never handed a short frame.
        if (payload < 0 || size - at < static_cast<size_t>(1 + payload))
            break;
        // Each frame decodes to 160 samples, 20 ms at 8000 Hz.
        int16_t frame[160];
        Decoder_Interface_Decode(decoder, data + at, frame, 0);
        samples.insert(samples.end(), frame, frame + 160);
        at += static_cast<size_t>(1 + payload);
    }
    // The decoder is freed on every path after a successful init, including an early end on a
    // short frame.
    Decoder_Interface_exit(decoder);
    if (samples.empty())
        return false;
    out.channels = 1;
    out.rate = 8000;
    out.samples = std::move(samples);
    return true;
}

}
