// The sound sources of the demo archive: what a source may say, the WAVE files made from it,
// and that the same source always gives the same bytes.

#include "tools/sound/SoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <cstring>

namespace {

uint32_t u32At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16
        | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t u16At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Mean absolute deviation from silence over [from, to) seconds.
double loudness(const std::vector<uint8_t>& wave, double from, double to, int rate)
{
    double sum = 0;
    const size_t a = 44 + static_cast<size_t>(from * rate);
    const size_t b = 44 + static_cast<size_t>(to * rate);
    for (size_t i = a; i < b && i < wave.size(); ++i)
        sum += std::abs(static_cast<int>(wave[i]) - 128);
    return sum / static_cast<double>(b - a);
}

}

TEST(SoundSynthTest, SourcesBecomeCanonicalWaveFilesOfTheRightLength)
{
    struct Case {
        const char* source;
        uint32_t samples;
    };
    const Case cases[] = {
        { "recipe click\nrate 11025\nseconds 0.06\npitch 2400\n", 661 },
        { "recipe beep\nrate 8000\nseconds 0.5\npitch 880\npitch2 1320\n", 4000 },
        { "recipe whoosh\nseconds 0.3\npitch 500\npitch2 2500\nseed 3\n", 3307 },
        { "recipe chime\nkey C5\nnotes 0,4,7\nseconds 1\n", 11025 },
        // Four bars of four beats at 120 per minute: exactly 8 s, so a loop restarts on the beat.
        { "recipe music\nstyle race\nkey A3\nmode minor\ntempo 120\nchords i,VI,III,VII\n", 88200 },
        // A jingle rings out for one more bar.
        { "recipe music\nstyle jingle\ntempo 120\nchords I,V\n", 66150 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        tools::Issues issues;
        auto wave = tools::synthesiseSound(c.source, "test.sound", issues);
        ASSERT_TRUE(wave) << (issues.empty() ? "" : issues[0].format());
        ASSERT_GE(wave->size(), 44u);
        EXPECT_EQ(std::memcmp(wave->data(), "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(wave->data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(u32At(*wave, 16), 16u);
        EXPECT_EQ(u16At(*wave, 20), 1) << "PCM";
        EXPECT_EQ(u16At(*wave, 22), 1) << "mono";
        EXPECT_EQ(u16At(*wave, 34), 8) << "8-bit";
        EXPECT_EQ(u32At(*wave, 28), u32At(*wave, 24)) << "bytes per second = rate";
        EXPECT_EQ(std::memcmp(wave->data() + 36, "data", 4), 0);
        EXPECT_EQ(u32At(*wave, 40), c.samples);
        EXPECT_EQ(u32At(*wave, 4), wave->size() - 8);

        tools::Issues again;
        EXPECT_EQ(tools::synthesiseSound(c.source, "test.sound", again), wave) << "the same source, the same bytes";
    }
}

TEST(SoundSynthTest, EnvelopesShapeTheSounds)
{
    tools::Issues issues;
    // A click is over almost at once; a grind holds; a thud is loudest at its start.
    auto click = tools::synthesiseSound("recipe click\nseconds 0.1\npitch 2000\n", "c", issues);
    auto grind = tools::synthesiseSound("recipe grind\nseconds 0.5\npitch 650\n", "g", issues);
    auto thud = tools::synthesiseSound("recipe thud\nseconds 0.4\npitch 120\n", "t", issues);
    ASSERT_TRUE(click && grind && thud);
    EXPECT_GT(loudness(*click, 0, 0.01, 11025), 10 * loudness(*click, 0.05, 0.1, 11025));
    EXPECT_GT(loudness(*grind, 0.35, 0.4, 11025), 0.4 * loudness(*grind, 0.1, 0.15, 11025));
    EXPECT_GT(loudness(*thud, 0, 0.08, 11025), 3 * loudness(*thud, 0.3, 0.38, 11025));
    // The race loop is loud throughout: the drums and bass never stop.
    auto race = tools::synthesiseSound("recipe music\nstyle race\ntempo 150\nchords i,VI,III,VII\nmode minor\nkey A3\n", "r", issues);
    ASSERT_TRUE(race);
    for (double t = 0; t < 6.0; t += 0.4)
        EXPECT_GT(loudness(*race, t, t + 0.4, 11025), 8) << t;
}

TEST(SoundSynthTest, MistakesInASourceAreReportedWithTheirLine)
{
    struct Case {
        const char* source;
        int line;
        const char* message;
    };
    const Case cases[] = {
        { "recipe click\npitch high\n", 2, "pitch must be a number" },
        { "recipe click\nrate 2000\n", 2, "rate must be a number" },
        { "recipe click\nloudness 3\n", 2, "unknown key \"loudness\"" },
        { "recipe click\nrecipe beep\n", 2, "given twice" },
        { "recipe click pop\n", 1, "expected \"key value\"" },
        { "recipe music\nchords I,IX\n", 2, "roman numerals" },
        { "recipe music\nkey H4\n", 2, "note name and octave" },
        { "recipe music\n", 0, "music needs chords" },
        { "recipe chime\n", 0, "a chime needs notes" },
        { "recipe organ\n", 0, "recipe is one of" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        tools::Issues issues;
        EXPECT_FALSE(tools::synthesiseSound(c.source, "bad.sound", issues));
        ASSERT_FALSE(issues.empty());
        EXPECT_EQ(issues[0].line, c.line);
        EXPECT_NE(issues[0].message.find(c.message), std::string::npos) << issues[0].message;
        EXPECT_EQ(issues[0].file, "bad.sound");
    }
}

// A MIDI tune carries its source's level: every channel it plays on gets a volume whose square
// (the synthesiser's volume curve) is the level, before its first note; the score's loudest part
// plays at full velocity whatever the level.
TEST(SoundSynthTest, MidiChannelVolumesCarryTheLevel)
{
    for (const double level : { 1.0, 0.8, 0.45 }) {
        SCOPED_TRACE(level);
        tools::Issues issues;
        const std::string source = "recipe music\noutput midi\nstyle race\nchords I,V\nlevel " + std::to_string(level) + "\n";
        auto midi = tools::synthesiseSound(source, "m", issues);
        ASSERT_TRUE(midi);
        int volume[16];
        std::fill(std::begin(volume), std::end(volume), -1);
        bool notes[16] = {};
        int loudest = 0;
        size_t at = 22;
        while (at < midi->size()) {
            while ((*midi)[at++] & 0x80);
            if ((*midi)[at] == 0xFF) {
                at += 3 + (*midi)[at + 2];
                continue;
            }
            const uint8_t status = (*midi)[at++];
            const int channel = status & 0x0F;
            if ((status & 0xF0) == 0xB0 && (*midi)[at] == 7 && !notes[channel])
                volume[channel] = (*midi)[at + 1];
            if ((status & 0xF0) == 0x90 && (*midi)[at + 1] > 0) {
                EXPECT_GE(volume[channel], 0) << "channel " << channel << " plays before its volume is set";
                notes[channel] = true;
                if (channel != 9)
                    loudest = std::max(loudest, static_cast<int>((*midi)[at + 1]));
            }
            at += (status & 0xF0) == 0xC0 ? 1 : 2;
        }
        for (int channel : { 0, 2, 3, 9 }) {
            ASSERT_TRUE(notes[channel]) << "channel " << channel;
            EXPECT_NEAR(std::pow(volume[channel] / 127.0, 2), level, 0.01) << "channel " << channel;
        }
        EXPECT_EQ(loudest, 127);
    }
}

TEST(SoundSynthTest, MusicAsMidiAndSoundsAsAmr)
{
    tools::Issues issues;
    // Four bars at 120 per minute: 4 x 4 x 480 ticks, and the tempo of 500,000 us per beat.
    auto midi = tools::synthesiseSound("recipe music\noutput midi\nstyle race\ntempo 120\nchords I,IV,V,I\n", "m", issues);
    ASSERT_TRUE(midi);
    ASSERT_GE(midi->size(), 30u);
    EXPECT_EQ(std::memcmp(midi->data(), "MThd\0\0\0\6\0\0\0\1\x01\xE0MTrk", 18), 0) << "format 0, one track, 480 ticks";
    const uint32_t trackLength = static_cast<uint32_t>((*midi)[18] << 24 | (*midi)[19] << 16 | (*midi)[20] << 8 | (*midi)[21]);
    EXPECT_EQ(trackLength, midi->size() - 22);
    EXPECT_EQ(std::memcmp(midi->data() + 22, "\0\xFF\x51\x03\x07\xA1\x20", 7), 0) << "tempo 500,000";
    EXPECT_EQ(std::memcmp(midi->data() + midi->size() - 3, "\xFF\x2F\x00", 3), 0);
    // Sum the delta times: the track ends at 7,680 ticks.
    uint64_t ticks = 0;
    size_t at = 22;
    uint8_t status = 0;
    while (at < midi->size()) {
        uint32_t delta = 0;
        do
            delta = delta << 7 | ((*midi)[at] & 0x7F);
        while ((*midi)[at++] & 0x80);
        ticks += delta;
        if ((*midi)[at] == 0xFF) {
            at += 3 + (*midi)[at + 2];
            continue;
        }
        status = (*midi)[at++];
        at += (status & 0xF0) == 0xC0 ? 1 : 2;
    }
    EXPECT_EQ(ticks, 7680u);

    // AMR: half a second at 8,000 Hz is 25 frames of 32 bytes at 12.2 kbit/s.
    auto amr = tools::synthesiseSound("recipe beep\noutput amr\nrate 8000\nseconds 0.5\npitch 880\n", "a", issues);
    ASSERT_TRUE(amr) << (issues.empty() ? "" : issues[0].format());
    EXPECT_EQ(std::memcmp(amr->data(), "#!AMR\n", 6), 0);
    EXPECT_EQ(amr->size(), 6u + 25 * 32);
    EXPECT_EQ((*amr)[6] >> 3 & 0x0F, 7) << "frame type 7: 12.2 kbit/s";

    tools::Issues wrong;
    EXPECT_FALSE(tools::synthesiseSound("recipe beep\noutput amr\nrate 11025\n", "b", wrong));
    EXPECT_FALSE(tools::synthesiseSound("recipe click\noutput midi\n", "c", wrong));
    ASSERT_EQ(wrong.size(), 2u);
    EXPECT_NE(wrong[0].message.find("rate 8000"), std::string::npos);
    EXPECT_NE(wrong[1].message.find("only music"), std::string::npos);
}
