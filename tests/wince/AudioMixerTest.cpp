// The mixer's sum held under full scale: what fits plays exactly as summed, what does not is
// turned down just enough and comes back to unity once the burst has passed.

#include "wince/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace wince;

namespace {

// A stereo sine of `frames` frames at `hz`, both channels alike.
std::vector<int16_t> stereoSine(int32_t frames, double hz, double amplitude)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (int32_t f = 0; f < frames; ++f) {
        const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * f / AudioMixer::kRate)));
        out[2 * static_cast<size_t>(f)] = v;
        out[2 * static_cast<size_t>(f) + 1] = v;
    }
    return out;
}

int mixedPeak(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

}

TEST(AudioMixerTest, ASumOverTheLimitIsHeldUnderItAndTheGainComesBackToUnity)
{
    AudioMixer mixer;
    const uint32_t music = mixer.addVoice({});
    const uint32_t effect = mixer.addVoice({});
    constexpr int32_t kSecond = AudioMixer::kRate;
    std::vector<int16_t> out(static_cast<size_t>(kSecond) * 2);

    // Two voices whose sum fits (14,000 + 14,000 at the crests): sample for sample their sum.
    const std::vector<int16_t> quiet = stereoSine(kSecond / 10, 220, 14000);
    ASSERT_TRUE(mixer.play(music, quiet, 1, 1));
    ASSERT_TRUE(mixer.play(effect, quiet, 1, 2));
    mixer.render(out.data(), kSecond / 10);
    for (size_t i = 0; i < quiet.size(); ++i)
        ASSERT_EQ(out[i], 2 * quiet[i]) << "frame " << i / 2;

    // Two that do not (20,000 each, 40,000 at the crests): a hard clip would cut about half of
    // every cycle flat at full scale; held down, each crest touches the limit and no more.
    const std::vector<int16_t> loud = stereoSine(kSecond / 10, 220, 20000);
    ASSERT_TRUE(mixer.play(music, loud, 1, 3));
    ASSERT_TRUE(mixer.play(effect, loud, 1, 4));
    mixer.render(out.data(), kSecond / 10);
    const std::vector<int16_t> burst(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(loud.size()));
    EXPECT_EQ(mixedPeak(burst), AudioMixer::kPeakLimit);
    const auto atLimit = std::count_if(burst.begin(), burst.end(), [](int16_t s) { return std::abs(s) >= AudioMixer::kPeakLimit - 1; });
    const auto overFullScale = std::count_if(loud.begin(), loud.end(), [](int16_t s) { return 2 * std::abs(s) > 32767; });
    EXPECT_LT(atLimit, overFullScale / 10) << "crests held, not cut flat";
    // The shape is kept: after the first crest the whole wave is turned down alike, so a frame
    // of the second cycle at half the crest's height (19,800 in the sum, under the limit) is
    // turned down as much as the crest was, where a clip would leave it as it is.
    const double sum = 2.0 * loud[2 * 217];
    EXPECT_NEAR(burst[2 * 217] / sum, static_cast<double>(AudioMixer::kPeakLimit) / 40000, 0.02);

    // A second of silence, and the quiet pair again plays exactly as summed.
    mixer.render(out.data(), kSecond);
    ASSERT_TRUE(mixer.play(music, quiet, 1, 5));
    ASSERT_TRUE(mixer.play(effect, quiet, 1, 6));
    mixer.render(out.data(), kSecond / 10);
    for (size_t i = 0; i < quiet.size(); ++i)
        ASSERT_EQ(out[i], 2 * quiet[i]) << "frame " << i / 2 << " after the release";
}

TEST(AudioMixerTest, AVoiceAlonePlaysAsItIsWhateverItsLevel)
{
    // It cannot pass full scale by itself: its loud frames are the sound's own.
    AudioMixer mixer;
    const uint32_t voice = mixer.addVoice({});
    const std::vector<int16_t> loud = stereoSine(AudioMixer::kRate / 10, 220, 32000);
    ASSERT_TRUE(mixer.play(voice, loud, 1, 1));
    std::vector<int16_t> out(loud.size());
    mixer.render(out.data(), AudioMixer::kRate / 10);
    EXPECT_EQ(out, loud);
}

TEST(AudioMixerTest, TheMasterGainIsAppliedBeforeTheLimit)
{
    // Two full-scale voices at a quarter master volume sum to half scale: nothing to hold down.
    AudioMixer mixer;
    const uint32_t a = mixer.addVoice({});
    const uint32_t b = mixer.addVoice({});
    mixer.setMasterGain(AudioMixer::kUnityGain / 4, AudioMixer::kUnityGain / 4);
    const std::vector<int16_t> full(64, 32767);
    ASSERT_TRUE(mixer.play(a, full, 1, 1));
    ASSERT_TRUE(mixer.play(b, full, 1, 2));
    std::vector<int16_t> out(64);
    mixer.render(out.data(), 32);
    for (int16_t s : out)
        EXPECT_EQ(s, 16383);
}
