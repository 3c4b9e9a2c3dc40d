// The SDL sink on SDL's dummy audio driver (it opens without hardware and drains the mixer in
// real time, so a short buffer finishes and reports), and the null sink.

#include "wince/AudioOutput.h"
#include "wince/WaveOut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace wince;

namespace {

// Counts finished buffers; atomic because the test polls it in a loop while the callback fires
// from the sink's side.
std::atomic<int> g_done { 0 };

// Any other waveOut message reaching this callback is ignored, so the count is of finished buffers
// alone.
void onDone(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    if (message == MM_WOM_DONE)
        g_done++;
}

}

TEST(AudioSinkTest, OpensOnTheDummyDriverAndPlaysATwoHundredMillisecondTone)
{
    // Set before the sink opens so SDL picks the dummy driver, which needs no device and consumes
    // samples at the real rate.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    ASSERT_TRUE(openAudioOutput(std::make_unique<SdlAudioSink>(), error)) << error;
    EXPECT_EQ(audioSinkName(), "SDL");

    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 44100;
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(&onDone), 0, CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    std::vector<uint8_t> tone;
    // 22050 / 5 = 4,410 mono 16-bit samples, 200 ms at 22,050 Hz, each stored low byte first.
    for (int i = 0; i < 22050 / 5; ++i) {
        const int16_t v = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / 22050));
        tone.push_back(static_cast<uint8_t>(v & 0xFF));
        tone.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    WAVEHDR header {};
    header.lpData = tone.data();
    header.dwBufferLength = static_cast<DWORD>(tone.size());
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(waveOutWrite(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    // Polls with a 3 s ceiling so a sink that never reports fails the test instead of hanging it.
    while (g_done == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(g_done, 1);
    // 150 ms rather than 200 leaves slack for timer granularity, while a sink that reported at
    // once would fail.
    EXPECT_GE(elapsed, std::chrono::milliseconds(150)) << "the dummy device consumes in real time";
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    closeAudioOutput();
    // Once closed, no sink is active and the name reads "none".
    EXPECT_EQ(audioSinkName(), "none");
}

TEST(AudioSinkTest, NullSinkAdvancesWithTheClock)
{
    std::string error;
    ASSERT_TRUE(openAudioOutput(std::make_unique<NullAudioSink>(), error));
    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 8000;
    format.wBitsPerSample = 8;
    format.nBlockAlign = 1;
    format.nAvgBytesPerSec = 8000;
    HWAVEOUT device = nullptr;
    // Reset because the SDL test above leaves the counter at 1 and both tests share the process.
    g_done = 0;
    ASSERT_EQ(waveOutOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(&onDone), 0, CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    // 400 one-byte samples at 8,000 Hz make 50 ms; 200 sits above the unsigned 8-bit midpoint of
    // 128, so the buffer is not silence.
    std::vector<uint8_t> click(400, 200); // 50 ms
    WAVEHDR header {};
    header.lpData = click.data();
    header.dwBufferLength = static_cast<DWORD>(click.size());
    waveOutPrepareHeader(device, &header, sizeof(header));
    waveOutWrite(device, &header, sizeof(header));
    const auto start = std::chrono::steady_clock::now();
    while (g_done == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(g_done, 1);
    waveOutClose(device);
    closeAudioOutput();
}
