// A media graph started again, or stopped while it plays, makes nothing on the C++ heap: the
// rendered frames are shared with the mixer, not copied, and the buffers a stop drops are not
// collected anew, so a sound effect started or cut during a race takes nothing. A start from a
// seek position plays from that frame.

#include "tests/platform/NewCounter.h"
#include "wince/AudioOutput.h"
#include "wince/MediaGraph.h"

#include <gtest/gtest.h>

using namespace wince;

TEST(GraphStartTest, AStartSharesTheRenderedFramesAndPlaysFromItsPosition)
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
    ASSERT_EQ(graph.renderPcm(pcm), S_OK);
    int64_t duration = 0;
    graph.getDuration(duration);
    // A first run and its end, so the mixer's voice has queued a buffer once.
    ASSERT_EQ(graph.run(), S_OK);
    audio.render(5000);

    struct Case {
        int64_t from; // 100-ns units
        int16_t firstLeft;
    };
    // 0 s and 0.05 s (frame 2205).
    for (const Case c : { Case { 0, 0 }, Case { 500'000, 2205 } }) {
        SCOPED_TRACE(c.from);
        graph.setPositions(c.from, duration);
        const uint64_t before = test_support::newCallsOfThisThread();
        ASSERT_EQ(graph.run(), S_OK);
        EXPECT_EQ(test_support::newCallsOfThisThread(), before) << "C++ allocations in a start";
        const std::vector<int16_t> out = audio.render(4);
        EXPECT_EQ(out[0], c.firstLeft);
        EXPECT_EQ(out[2], c.firstLeft + 1);
        // Stopped while it plays: the dropped buffer is not reported, and nothing is made.
        const uint64_t beforeStop = test_support::newCallsOfThisThread();
        graph.stop();
        EXPECT_EQ(test_support::newCallsOfThisThread(), beforeStop) << "C++ allocations in a stop of a playing sound";
    }
    // Started again over itself while it plays, as an effect repeated in a race is.
    ASSERT_EQ(graph.run(), S_OK);
    audio.render(4);
    const uint64_t before = test_support::newCallsOfThisThread();
    ASSERT_EQ(graph.run(), S_OK);
    EXPECT_EQ(test_support::newCallsOfThisThread(), before) << "C++ allocations in a start over a playing sound";
}
