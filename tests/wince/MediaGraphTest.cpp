// The media-graph stand-in: its decoders (WAVE, MIDI through FluidSynth, AMR through opencore)
// and its run, seek and end-of-stream behaviour on the manual sink.

#include "wince/AudioOutput.h"
#include "wince/MediaGraph.h"

#include <gtest/gtest.h>

#include <opencore-amrnb/interf_enc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace wince;

namespace {

// One second of a 440 Hz tone, encoded at test time in mode MR122 (32-byte frames).
std::vector<uint8_t> amrTone()
{
    std::vector<uint8_t> file = { '#', '!', 'A', 'M', 'R', '\n' };
    void* encoder = Encoder_Interface_init(0);
    for (int f = 0; f < 50; ++f) {
        short pcm[160];
        for (int i = 0; i < 160; ++i)
            pcm[i] = static_cast<short>(8000 * std::sin(2 * M_PI * 440 * (f * 160 + i) / 8000.0));
        unsigned char frame[64];
        const int n = Encoder_Interface_Encode(encoder, MR122, pcm, frame, 0);
        file.insert(file.end(), frame, frame + n);
    }
    Encoder_Interface_exit(encoder);
    return file;
}

// A standard MIDI file of one track: middle C on the piano, held one second (at 500,000 us
// per quarter note and 480 ticks per quarter, 960 ticks).
std::vector<uint8_t> oneNoteMidi()
{
    return { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
             'M', 'T', 'r', 'k', 0, 0, 0, 13,
             0x00, 0x90, 60, 100,        // note on
             0x87, 0x40, 0x80, 60, 0,    // 960 ticks later: note off
             0x00, 0xFF, 0x2F, 0x00 };   // end of track
}

int peakOf(const std::vector<int16_t>& s)
{
    int peak = 0;
    for (int16_t v : s)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

}

TEST(MediaGraphTest, AmrDecodesOneSecondAndStopsAtATruncatedFrame)
{
    std::vector<uint8_t> amr = amrTone();
    DecodedPcm pcm;
    ASSERT_TRUE(decodeAmr(amr.data(), amr.size(), pcm));
    EXPECT_EQ(pcm.rate, 8000);
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_NEAR(static_cast<double>(pcm.samples.size()), 8000, 160);
    EXPECT_GT(peakOf(pcm.samples), 2000);

    // The last frame cut short: it is not decoded (and nothing past the bytes is read).
    std::vector<uint8_t> cut(amr.begin(), amr.end() - 10);
    DecodedPcm shorter;
    ASSERT_TRUE(decodeAmr(cut.data(), cut.size(), shorter));
    EXPECT_EQ(shorter.samples.size(), pcm.samples.size() - 160);
    const uint8_t bad[] = { '#', '!', 'A', 'M', 'R', '\n', 0x48 }; // frame type 9: unknown
    EXPECT_FALSE(decodeAmr(bad, sizeof(bad), shorter));
    EXPECT_FALSE(decodeAmr(reinterpret_cast<const uint8_t*>("#!AMR"), 5, shorter));
}

TEST(MediaGraphTest, AOneNoteMidiFileRendersItsLength)
{
    if (midiSoundFont().empty())
        GTEST_SKIP() << "no GM soundfont installed";
    const std::vector<uint8_t> midi = oneNoteMidi();
    DecodedPcm pcm;
    ASSERT_TRUE(decodeMidi(midi.data(), midi.size(), pcm));
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.rate, 44100);
    // One second of the note and the quarter-second tail.
    const double seconds = static_cast<double>(pcm.samples.size() / 2) / 44100.0;
    EXPECT_NEAR(seconds, 1.25, 0.05);
    EXPECT_GT(peakOf(pcm.samples), 1000) << "the note sounds";

    std::vector<uint8_t> damaged = midi;
    damaged[0] = 'X';
    EXPECT_FALSE(decodeMidi(damaged.data(), damaged.size(), pcm));
}

TEST(MediaGraphTest, RunSeekAndEndOfStream)
{
    ScopedManualAudio audio;
    MediaGraph graph;
    DecodedPcm pcm;
    pcm.channels = 2;
    pcm.rate = 44100;
    for (int i = 0; i < 4410; ++i) {
        pcm.samples.push_back(static_cast<int16_t>(i));
        pcm.samples.push_back(static_cast<int16_t>(-i));
    }
    EXPECT_EQ(graph.run(), VFW_E_NOT_CONNECTED) << "nothing rendered yet";
    ASSERT_EQ(graph.renderPcm(pcm), S_OK);
    int64_t duration = 0;
    graph.getDuration(duration);
    EXPECT_EQ(duration, 1'000'000); // 0.1 s in 100-ns units

    ASSERT_EQ(graph.run(), S_OK);
    audio.render(2205);
    int64_t position = 0;
    graph.getCurrentPosition(position);
    EXPECT_EQ(position, 500'000);
    FilterState state;
    graph.getState(state);
    EXPECT_EQ(state, FilterState::Running);
    audio.render(3000);
    long code = 0;
    std::atomic<bool> cancel { false };
    ASSERT_EQ(graph.getEvent(code, 0, &cancel), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    graph.getState(state);
    EXPECT_EQ(state, FilterState::Stopped) << "by default the graph stops at the end";

    // With the default handling cancelled it keeps running; a rewind plays from 0 again.
    graph.cancelDefaultHandling(EC_COMPLETE);
    graph.setPositions(0, duration);
    graph.run();
    std::vector<int16_t> out = audio.render(10);
    EXPECT_EQ(out[2], 1);
    audio.render(5000);
    graph.getState(state);
    EXPECT_EQ(state, FilterState::Running);
    graph.getCurrentPosition(position);
    EXPECT_EQ(position, duration);
    // A stop position past any sound's length (the largest a caller can pass) ends at the sound's.
    int64_t stop = 0;
    graph.setPositions(0, INT64_MAX);
    graph.getStopPosition(stop);
    EXPECT_EQ(stop, duration);
    graph.setPositions(0, duration);

    // A waiter is released by its cancel flag, even with an event queued.
    cancel = true;
    EXPECT_EQ(graph.getEvent(code, 5000, &cancel), E_ABORT);
    cancel = false;
    EXPECT_EQ(graph.getEvent(code, 0, &cancel), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);

    // Volume in hundredths of a decibel: -602 is half the amplitude.
    EXPECT_EQ(graph.putVolume(-602), S_OK);
    EXPECT_EQ(graph.putVolume(100), E_FAIL);
    graph.setPositions(0, duration);
    graph.run();
    out = audio.render(2000);
    EXPECT_NEAR(out[2 * 1000], 500, 2);
    graph.putVolume(-10000);
    graph.setPositions(0, duration);
    graph.run();
    EXPECT_EQ(peakOf(audio.render(2000)), 0);
}
