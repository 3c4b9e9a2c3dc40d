// Music written as Ogg Vorbis by the builder: a whole Ogg stream with the Vorbis headers, the
// same bytes from the same source, and findings where Ogg cannot be written.

#include "tests/tools/IssueText.h"
#include "tools/sound/OggMusic.h"
#include "tools/sound/SoundSynth.h"
#include "tools/sound/VorbisEncoder.h"

#include <gtest/gtest.h>

#include <string>

using namespace tools;

namespace {

using tools::test::joined;

const char* kMusic = "recipe music\noutput ogg\nstyle race\nrate 22050\nkey A3\nmode minor\ntempo 150\nchords i,VI\nseed 3\n";

// The number of Ogg pages, walking the page headers; -1 when the bytes are not a run of pages.
int pagesOf(const std::vector<uint8_t>& b)
{
    int pages = 0;
    size_t at = 0;
    while (at < b.size()) {
        if (b.size() - at < 27 || std::string(b.begin() + at, b.begin() + at + 4) != "OggS")
            return -1;
        const size_t segments = b[at + 26];
        if (b.size() - at < 27 + segments)
            return -1;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += b[at + 27 + i];
        at += 27 + segments + body;
        ++pages;
    }
    return at == b.size() ? pages : -1;
}

}

TEST(OggMusicTest, MusicBecomesAnOggVorbisStream)
{
    ASSERT_TRUE(vorbisEncoderInstalled()) << "the builder's tests run with the encoder";
    Issues issues;
    auto first = synthesiseSound(kMusic, "race.sound", issues);
    auto second = synthesiseSound(kMusic, "race.sound", issues);
    ASSERT_TRUE(first && second) << joined(issues);
    EXPECT_EQ(*first, *second) << "the same source gives the same bytes";
    // Two bars at 150 beats per minute: 3.2 s, a few kilobytes a second.
    EXPECT_GT(first->size(), 4000u);
    EXPECT_LT(first->size(), 60000u);
    EXPECT_GE(pagesOf(*first), 3) << "header pages and audio pages";
    // The first page carries the identification header: "\x01vorbis", mono, 22,050 Hz.
    const std::vector<uint8_t>& b = *first;
    const size_t packet = 27 + b[26];
    ASSERT_GT(b.size(), packet + 16);
    EXPECT_EQ(std::string(b.begin() + packet, b.begin() + packet + 7), std::string("\x01vorbis", 7));
    EXPECT_EQ(b[packet + 11], 1);
    EXPECT_EQ(b[packet + 12] | b[packet + 13] << 8 | b[packet + 14] << 16, 22050);
}

TEST(OggMusicTest, WhatCannotBeOggIsAFinding)
{
    Issues issues;
    EXPECT_FALSE(synthesiseSound("recipe beep\noutput ogg\n", "beep.sound", issues));
    ASSERT_EQ(issues.size(), 1u) << joined(issues);
    EXPECT_NE(issues[0].message.find("only music"), std::string::npos);

    // A program without the encoder (one that links the game's decoder) cannot write Ogg.
    issues.clear();
    installVorbisEncoder(nullptr);
    EXPECT_FALSE(synthesiseSound(kMusic, "race.sound", issues));
    useVorbisEncoder();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_NE(issues[0].message.find("Vorbis encoder"), std::string::npos);
}
