// The wave-out calls over the mixer, rendered by hand through the manual sink.

#include "wince/AudioOutput.h"
#include "wince/WaveOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace wince;

namespace {

// Shared by a test and its callback through the instance value passed to waveOutOpen. The fields
// are atomics because reports can arrive on another thread, as in the test that renders on its own
// thread. done counts MM_WOM_DONE reports, closed is set by the test once waveOutClose has
// returned, and afterClose counts reports that came after that.
struct DoneCounter {
    std::atomic<int> done { 0 };
    std::atomic<bool> closed { false };
    std::atomic<int> afterClose { 0 };
};

// Callback for CALLBACK_FUNCTION devices; the instance value is the address of the DoneCounter
// given to openDevice. Any message other than MM_WOM_DONE is ignored, so done counts finished
// buffers only.
void countDone(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
    auto* counter = reinterpret_cast<DoneCounter*>(instance);
    if (message != MM_WOM_DONE)
        return;
    // Checked before done is raised, so a report that lands after the test set closed is counted
    // in both fields.
    if (counter->closed)
        counter->afterClose++;
    counter->done++;
}

// Derived fields follow the PCM rules, e.g. 2 channels of 16 bits at 44100 Hz give nBlockAlign 4
// and nAvgBytesPerSec 44100 × 4 = 176400.
WAVEFORMATEX pcmFormat(int channels, int bits, int rate)
{
    WAVEFORMATEX f {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = static_cast<WORD>(bits);
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

// A report that takes a while, so a close that does not wait for it would return meanwhile.
void countDoneSlowly(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR)
{
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    countDone(device, message, instance, header, 0);
}

// Checks with EXPECT_EQ rather than ASSERT_EQ because gtest's ASSERT macros need a function
// returning void; a failed open is still recorded as a failure.
HWAVEOUT openDevice(const WAVEFORMATEX& format, DoneCounter& counter, WAVEOUTPROC proc = &countDone)
{
    HWAVEOUT device = nullptr;
    EXPECT_EQ(waveOutOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(proc), reinterpret_cast<DWORD_PTR>(&counter),
                          CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    return device;
}

// The header is zeroed first so nothing from an earlier use carries over, and the one buffer is
// then marked as both the start and end of a loop played dwLoops times. The ASSERTs here return
// from this helper only, and the calling test goes on after a failure.
void writeLooped(HWAVEOUT device, WAVEHDR& header, std::vector<uint8_t>& data, DWORD loops)
{
    header = WAVEHDR {};
    header.lpData = data.data();
    header.dwBufferLength = static_cast<DWORD>(data.size());
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = loops;
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof(header)), MMSYSERR_NOERROR);
}

// A ramp of distinct values: 8-bit mono, or 16-bit stereo with a different right channel.
std::vector<uint8_t> ramp(int bits, int channels, int frames)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                // 8-bit values step by 7 and wrap within 20..219, e.g. frame 3 is 20 + 21 = 41;
                // the tests use 8-bit data in mono only.
                data.push_back(static_cast<uint8_t>(20 + (i * 7 + c * 50) % 200));
            } else {
                // 16-bit values step by 300 from -9000, with the right channel 4000 higher: frame
                // 0 is -9000 and -5000. They are stored little-endian, low byte first.
                const int16_t v = static_cast<int16_t>(i * 300 - 9000 + c * 4000);
                data.push_back(static_cast<uint8_t>(v & 0xFF));
                data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
            }
        }
    }
    return data;
}

// The source read as signed 16-bit values, frame by frame, both output channels.
double sourceSample(const std::vector<uint8_t>& data, int bits, int channels, int frame, int outChannel)
{
    // A mono source feeds both output channels from its one sample.
    const int c = channels == 1 ? 0 : outChannel;
    // 8-bit samples are unsigned around 128, so 128 is silence and 20 becomes (20 - 128) × 256 =
    // -27648.
    if (bits == 8)
        return (data[static_cast<size_t>(frame * channels + c)] - 128) * 256.0;
    const size_t at = static_cast<size_t>((frame * channels + c) * 2);
    // The two little-endian bytes are joined and read as a signed value.
    return static_cast<int16_t>(data[at] | data[at + 1] << 8);
}

// One pass of the buffer at 44,100 Hz: linear interpolation between source frames, the last held.
std::vector<double> reference(const std::vector<uint8_t>& data, int bits, int channels, int rate, int frames)
{
    // The output length rounds up: 100 frames give 200 at 22050, 100 at 44100, and ceil(551.25) =
    // 552 at 8000.
    const int out = (frames * 44100 + rate - 1) / rate;
    std::vector<double> result;
    for (int j = 0; j < out; ++j) {
        // Output frame j falls at j × rate / 44100 source frames. At 22050, frame 3 falls at 1.5,
        // so t is 0.5 and the value is the mean of source frames 1 and 2.
        const double position = static_cast<double>(j) * rate / 44100.0;
        const int i = static_cast<int>(position);
        const double t = position - i;
        // At the last source frame, next stays on it, so the tail holds the final value and never
        // reads past the buffer.
        const int next = i + 1 < frames ? i + 1 : i;
        for (int c = 0; c < 2; ++c)
            result.push_back(sourceSample(data, bits, channels, i, c) * (1 - t) + sourceSample(data, bits, channels, next, c) * t);
    }
    return result;
}

}

TEST(WaveOutTest, LoopedBuffersRenderConvertedSamplesAndReportOnceAfterTheLastLoop)
{
    struct Case {
        int bits, channels, rate;
        DWORD loops;
    };
    const Case cases[] = {
        { 8, 1, 22050, 1 },
        { 8, 1, 22050, 3 },
        { 16, 2, 44100, 1 },
        { 16, 2, 44100, 3 },
        { 8, 1, 22050, 0 }, // a loop count of 0 plays once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << "-bit " << c.channels << " ch " << c.rate << " Hz, loops " << c.loops);
        ScopedManualAudio audio;
        DoneCounter counter;
        const WAVEFORMATEX format = pcmFormat(c.channels, c.bits, c.rate);
        HWAVEOUT device = openDevice(format, counter);
        std::vector<uint8_t> data = ramp(c.bits, c.channels, 100);
        WAVEHDR header;
        writeLooped(device, header, data, c.loops);

        const std::vector<double> pass = reference(data, c.bits, c.channels, c.rate, 100);
        const int passFrames = static_cast<int>(pass.size() / 2);
        // Example: 8-bit mono at 22050 with 3 loops gives 200 frames per pass and 600 in all; a
        // count of 0 is treated as one pass.
        const int loops = c.loops == 0 ? 1 : static_cast<int>(c.loops);
        const int total = passFrames * loops;
        // Rendering all but the final frame first shows that the report waits for the very last
        // frame of the last loop, not the end of the first pass or a frame early.
        std::vector<int16_t> out = audio.render(total - 1);
        EXPECT_EQ(counter.done, 0) << "reported before the last frame of the last loop";
        std::vector<int16_t> last = audio.render(1);
        out.insert(out.end(), last.begin(), last.end());
        EXPECT_EQ(counter.done, 1);
        for (int f = 0; f < total; ++f) {
            for (int ch = 0; ch < 2; ++ch) {
                // Every loop must repeat the single-pass reference, so frame f is compared with
                // pass frame f % passFrames.
                const double expected = pass[static_cast<size_t>((f % passFrames) * 2 + ch)];
                ASSERT_NEAR(out[static_cast<size_t>(f * 2 + ch)], expected, 1.0) << "frame " << f << " channel " << ch;
            }
        }
        MMTIME time {};
        time.wType = TIME_MS;
        ASSERT_EQ(waveOutGetPosition(device, &time, sizeof(time)), MMSYSERR_NOERROR);
        // For 600 frames this is 600 × 1000 / 44100 = 13 ms in integer division, counted over all
        // loops rather than one pass.
        EXPECT_EQ(time.u.ms, static_cast<DWORD>(total * 1000 / 44100)) << "position counts every loop";

        // Once the buffer has ended, the device outputs silence and sends no second report.
        const std::vector<int16_t> after = audio.render(500);
        for (int16_t s : after)
            ASSERT_EQ(s, 0);
        EXPECT_EQ(counter.done, 1);
        // Unprepare succeeds now because the buffer has been reported done.
        EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    }
}

TEST(WaveOutTest, ResetStopsMidBufferAndReportsItOnceBeforeReturning)
{
    ScopedManualAudio audio;
    DoneCounter counter;
    HWAVEOUT device = openDevice(pcmFormat(2, 16, 44100), counter);
    // 1000 frames at 44100 make a pass of 1000 output frames, so 700 rendered frames stop partway
    // through the first of 5 loops.
    std::vector<uint8_t> data = ramp(16, 2, 1000);
    WAVEHDR header;
    writeLooped(device, header, data, 5);
    audio.render(700);
    // While the buffer is still queued, both unprepare and close are refused.
    EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(header)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);

    // Reset drops the buffer and reports it before returning, so done is checked straight after
    // without rendering.
    ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    EXPECT_EQ(counter.done, 1) << "the dropped buffer is reported on the resetting thread";
    for (int16_t s : audio.render(3000))
        ASSERT_EQ(s, 0);
    EXPECT_EQ(counter.done, 1);
    MMTIME time { TIME_MS, {} };
    waveOutGetPosition(device, &time, sizeof(time));
    EXPECT_EQ(time.u.ms, 0u) << "reset rewinds the position";

    // A following write starts from its beginning and completes on its own.
    writeLooped(device, header, data, 1);
    // One pass is exactly 1000 output frames, so this covers the whole buffer and its report. The
    // first left sample is ramp's first value, -9000, which shows play restarted at the buffer's
    // start and not at the dropped position.
    std::vector<int16_t> out = audio.render(1000);
    EXPECT_EQ(out[0], static_cast<int16_t>(-9000));
    EXPECT_EQ(counter.done, 2);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST(WaveOutTest, VolumeHalvesBothChannelsAndMasterVolumeScalesTheMix)
{
    ScopedManualAudio audio;
    DoneCounter counter;
    HWAVEOUT device = openDevice(pcmFormat(2, 16, 44100), counter);
    std::vector<uint8_t> data = ramp(16, 2, 50);
    // 0x8000 is about half of 0xFFFF. With a zero high word it still halves both channels, so the
    // device volume is taken as one value for both sides.
    EXPECT_EQ(waveOutSetVolume(device, 0x8000), MMSYSERR_NOERROR);
    DWORD volume = 0;
    waveOutGetVolume(device, &volume);
    EXPECT_EQ(volume, 0x8000u);
    WAVEHDR header;
    writeLooped(device, header, data, 1);
    std::vector<int16_t> out = audio.render(50);
    for (int f = 0; f < 50; ++f) {
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(out[static_cast<size_t>(f * 2 + c)], sourceSample(data, 16, 2, f, c) / 2, 1.0) << f;
    }

    // Master volume: left at full, right at a quarter; the device's own volume stays.
    waveOutSetVolume(device, 0xFFFF);
    // A null handle sets the master volume. The low word 0xFFFF keeps the left channel at full and
    // the high word 0x4000 brings the right to a quarter. This is applied on top of the device
    // volume, which was put back to 0xFFFF just above.
    waveOutSetVolume(nullptr, 0x4000FFFF);
    writeLooped(device, header, data, 1);
    out = audio.render(50);
    // The master volume is restored right after rendering and before the ASSERTs, so a failing
    // check cannot leave it lowered for later code.
    waveOutSetVolume(nullptr, 0xFFFFFFFF);
    for (int f = 0; f < 50; ++f) {
        ASSERT_NEAR(out[static_cast<size_t>(f * 2)], sourceSample(data, 16, 2, f, 0), 1.0);
        ASSERT_NEAR(out[static_cast<size_t>(f * 2 + 1)], sourceSample(data, 16, 2, f, 1) / 4, 1.0);
    }
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST(WaveOutTest, TwoDevicesMixAndAreHeldUnderFullScaleInsteadOfWrapping)
{
    ScopedManualAudio audio;
    DoneCounter a, b;
    const WAVEFORMATEX format = pcmFormat(1, 16, 44100);
    HWAVEOUT first = openDevice(format, a);
    HWAVEOUT second = openDevice(format, b);
    // Samples are little-endian, so bytes 0x00, 0x60 are 0x6000.
    std::vector<uint8_t> loud = { 0x00, 0x60, 0x00, 0x60 };  // 24576 twice
    std::vector<uint8_t> small = { 0x10, 0x00, 0x10, 0x00 }; // 16 twice
    WAVEHDR h1, h2;
    writeLooped(first, h1, loud, 1);
    writeLooped(second, h2, small, 1);
    // Mono sources go to both output channels, so out[0] is the left channel of frame 0 and out[2]
    // the left channel of frame 1. 24576 + 16 = 24592 shows the two devices summed.
    std::vector<int16_t> out = audio.render(2);
    EXPECT_EQ(out[0], 24592);
    writeLooped(first, h1, loud, 1);
    writeLooped(second, h2, loud, 1);
    // 24576 + 24576 exceeds 32767; kept as a 16-bit value it would wrap to -16384.
    out = audio.render(2);
    // 49152 is held at the mixer's limit, which stays under full scale.
    EXPECT_EQ(out[0], AudioMixer::kPeakLimit);
    EXPECT_EQ(out[2], AudioMixer::kPeakLimit);
    EXPECT_EQ(waveOutClose(first), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(second), MMSYSERR_NOERROR);
}

TEST(WaveOutTest, FormatsAndHandlesTheDeviceRefuses)
{
    WAVEFORMATEX good = pcmFormat(1, 8, 11025);
    HWAVEOUT device = nullptr;
    DoneCounter counter;
    // Before any ScopedManualAudio exists there is no output, so the count is 0 and opening fails
    // with no driver.
    EXPECT_EQ(waveOutGetNumDevs(), 0u) << "no output open";
    EXPECT_EQ(waveOutOpen(&device, 0, &good, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);

    ScopedManualAudio audio;
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    WAVEOUTCAPS caps {};
    ASSERT_EQ(waveOutGetDevCaps(0, &caps, sizeof(caps)), MMSYSERR_NOERROR);
    // The mask keeps only the three bits under test. Volume is offered, while separate left/right
    // volume and playback-rate control are not, which matches the NOTSUPPORTED answer for the
    // playback rate below.
    EXPECT_EQ(caps.dwSupport & (WAVECAPS_VOLUME | WAVECAPS_LRVOLUME | WAVECAPS_PLAYBACKRATE), WAVECAPS_VOLUME);

    struct Bad {
        WORD tag, channels, bits;
        DWORD rate;
    };
    // Each row breaks one field of an otherwise valid format: tag 2 instead of PCM, 3 channels, 24
    // bits, a rate just below 4000, a rate just above 96000, and 0 channels.
    const Bad bad[] = { { 2, 1, 16, 22050 }, { 1, 3, 16, 22050 }, { 1, 1, 24, 22050 }, { 1, 1, 16, 3999 }, { 1, 1, 16, 96001 }, { 1, 0, 8, 8000 } };
    for (const Bad& b : bad) {
        WAVEFORMATEX f = pcmFormat(b.channels, b.bits, static_cast<int>(b.rate));
        f.wFormatTag = b.tag;
        EXPECT_EQ(waveOutOpen(&device, 0, &f, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT) << b.tag << " " << b.channels << " " << b.bits << " " << b.rate;
    }
    // Only device 0 exists, as the count of 1 above shows.
    EXPECT_EQ(waveOutOpen(&device, 1, &good, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);

    device = openDevice(good, counter);
    std::vector<uint8_t> data(10, 128);
    WAVEHDR header {};
    header.lpData = data.data();
    header.dwBufferLength = 10;
    // A header that was never prepared is refused by write.
    EXPECT_EQ(waveOutWrite(device, &header, sizeof(header)), WAVERR_UNPREPARED);
    DWORD rate = 0;
    EXPECT_EQ(waveOutGetPlaybackRate(device, &rate), MMSYSERR_NOTSUPPORTED);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_INVALHANDLE) << "a closed handle is refused, not used";
    EXPECT_EQ(waveOutReset(device), MMSYSERR_INVALHANDLE);
}

TEST(WaveOutTest, NoCallbackArrivesAfterCloseWhileAnotherThreadRenders)
{
    ScopedManualAudio audio;
    std::atomic<bool> rendering { true };
    // Renders without pause on its own thread, so mixer reports arrive on that thread while the
    // main thread resets and closes.
    std::thread renderer([&] {
        while (rendering)
            audio.render(64);
    });
    const WAVEFORMATEX format = pcmFormat(1, 16, 44100);
    // Each counter is heap-allocated and kept to the end, so a late callback still finds a live
    // object at the address given to waveOutOpen even as the vector grows.
    std::vector<std::unique_ptr<DoneCounter>> counters;
    std::vector<uint8_t> data = ramp(16, 1, 40);
    int reported = 0;
    for (int i = 0; i < 300; ++i) {
        counters.push_back(std::make_unique<DoneCounter>());
        DoneCounter& counter = *counters.back();
        // The slow callback makes any report still running when close returns land after closed is
        // set, where afterClose catches it.
        HWAVEOUT device = openDevice(format, counter, &countDoneSlowly);
        WAVEHDR header;
        // Loop counts cycle through 1, 2 and 3, and every other iteration yields. Reset therefore
        // meets buffers at different points: not started, playing or already finished.
        writeLooped(device, header, data, 1 + i % 3);
        if (i % 2)
            std::this_thread::yield();
        // Reset comes first because close is refused with WAVERR_STILLPLAYING while a buffer is
        // queued.
        ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        counter.closed = true;
        // Summed right after close: a total of 300 means every buffer was already reported by the
        // time close returned, whether by the mixer or by the reset.
        reported += counter.done;
    }
    // The last callbacks would have come by now if any were still on their way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rendering = false;
    renderer.join();
    for (const auto& counter : counters) {
        EXPECT_EQ(counter->afterClose, 0);
        EXPECT_EQ(counter->done, 1) << "each write is reported exactly once, by the mixer or by the reset";
    }
    EXPECT_EQ(reported, 300);
}

namespace {

// One play of a prepared header from a silent device: writes it, renders its frames and checks
// that it was reported.
std::vector<int16_t> playOnce(ScopedManualAudio& audio, HWAVEOUT device, WAVEHDR& header, DoneCounter& counter, int frames)
{
    // Read before the write so that only this play's report is counted.
    const int doneBefore = counter.done;
    EXPECT_EQ(waveOutWrite(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    std::vector<int16_t> out = audio.render(frames);
    EXPECT_EQ(counter.done, doneBefore + 1);
    return out;
}

void expectMatches(const std::vector<int16_t>& out, const std::vector<double>& expected)
{
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], expected[i], 1.0) << "sample " << i;
}

}

// A device converts a sound once and plays that conversion again for as long as the bytes are
// the same; bytes changed in place are what the next start plays, whether the header is written
// again as it is or unprepared and prepared again in between.
TEST(WaveOutTest, StartingAgainPlaysTheBytesTheHeaderHoldsNow)
{
    struct Case {
        int bits, channels, rate;
    };
    // 8-bit mono at half the output rate, 16-bit stereo at the output rate, and 16-bit mono at
    // 8000, where each source frame spans about 5.5 output frames.
    const Case cases[] = { { 8, 1, 22050 }, { 16, 2, 44100 }, { 16, 1, 8000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << "-bit " << c.channels << " ch " << c.rate << " Hz");
        ScopedManualAudio audio;
        DoneCounter counter;
        HWAVEOUT device = openDevice(pcmFormat(c.channels, c.bits, c.rate), counter);
        std::vector<uint8_t> data = ramp(c.bits, c.channels, 100);
        const std::vector<double> first = reference(data, c.bits, c.channels, c.rate, 100);
        const int frames = static_cast<int>(first.size() / 2);
        // No loop flags, so each write plays the buffer once.
        WAVEHDR header {};
        header.lpData = data.data();
        header.dwBufferLength = static_cast<DWORD>(data.size());
        ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);

        const std::vector<int16_t> once = playOnce(audio, device, header, counter, frames);
        expectMatches(once, first);
        // The second play is compared exactly with the first, not just to within 1 of the
        // reference.
        EXPECT_EQ(playOnce(audio, device, header, counter, frames), once) << "the same bytes play the same";

        // Changed in place, written again without a new prepare.
        std::reverse(data.begin(), data.end());
        // The reference is recomputed from the reversed bytes. For 16-bit data, reversing also
        // swaps each sample's two bytes and the channel order, and whatever the bytes now say is
        // what must play.
        expectMatches(playOnce(audio, device, header, counter, frames), reference(data, c.bits, c.channels, c.rate, 100));

        // Unprepared, changed, prepared again.
        ASSERT_EQ(waveOutUnprepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        // Flipping one bit in the first and middle bytes changes only a few samples, so the match
        // depends on those bytes being read as they are now.
        data[0] = static_cast<uint8_t>(data[0] ^ 0x40);
        data[data.size() / 2] = static_cast<uint8_t>(data[data.size() / 2] ^ 0x40);
        ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        expectMatches(playOnce(audio, device, header, counter, frames), reference(data, c.bits, c.channels, c.rate, 100));

        // Unprepared and prepared again unchanged, as a player does between two plays of a sound.
        ASSERT_EQ(waveOutUnprepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        expectMatches(playOnce(audio, device, header, counter, frames), reference(data, c.bits, c.channels, c.rate, 100));

        // Other bytes of another length behind the same header.
        std::vector<uint8_t> shorter = ramp(c.bits, c.channels, 40);
        // The header stays prepared while lpData and dwBufferLength now describe 40 frames, which
        // make 80 output frames at 22050, 40 at 44100 and 221 at 8000.
        header.lpData = shorter.data();
        header.dwBufferLength = static_cast<DWORD>(shorter.size());
        const std::vector<double> expected = reference(shorter, c.bits, c.channels, c.rate, 40);
        expectMatches(playOnce(audio, device, header, counter, static_cast<int>(expected.size() / 2)), expected);

        EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    }
}

// A header written to a device it was not prepared on plays that device's conversion of it.
TEST(WaveOutTest, AHeaderPreparedOnOneDevicePlaysInTheFormatOfTheDeviceItIsWrittenTo)
{
    ScopedManualAudio audio;
    DoneCounter first, second;
    HWAVEOUT eightBit = openDevice(pcmFormat(1, 8, 22050), first);
    HWAVEOUT sixteenBit = openDevice(pcmFormat(1, 16, 11025), second);
    std::vector<uint8_t> data = ramp(8, 1, 100);
    WAVEHDR header {};
    header.lpData = data.data();
    header.dwBufferLength = static_cast<DWORD>(data.size());
    ASSERT_EQ(waveOutPrepareHeader(eightBit, &header, sizeof(header)), MMSYSERR_NOERROR);
    // The 100 bytes read as 16-bit mono make 50 frames; at 11025 Hz each frame spans 4 output
    // frames, 200 in all.
    const std::vector<double> expected = reference(data, 16, 1, 11025, 50);
    expectMatches(playOnce(audio, sixteenBit, header, second, static_cast<int>(expected.size() / 2)), expected);
    // The report goes to the device the header was written to, not the one it was prepared on, and
    // unprepare on the preparing device still succeeds.
    EXPECT_EQ(first.done, 0);
    EXPECT_EQ(waveOutUnprepareHeader(eightBit, &header, sizeof(header)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(eightBit), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(sixteenBit), MMSYSERR_NOERROR);
}

namespace {

// Collects the header address of each finished buffer in the order the reports arrive.
struct DoneOrder {
    std::vector<DWORD_PTR> headers;
};

void recordDone(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR header, DWORD_PTR)
{
    if (message == MM_WOM_DONE)
        reinterpret_cast<DoneOrder*>(instance)->headers.push_back(header);
}

}

// Every buffer queued when the device is reset is reported before the reset returns, in the
// order written, however many there are; a second reset has nothing left to report.
TEST(WaveOutTest, ResetReportsEveryQueuedBufferInOrder)
{
    for (int buffers : { 1, 4, 5, 9 }) {
        SCOPED_TRACE(testing::Message() << buffers << " buffers");
        ScopedManualAudio audio;
        DoneOrder order;
        const WAVEFORMATEX format = pcmFormat(1, 8, 22050);
        HWAVEOUT device = nullptr;
        ASSERT_EQ(waveOutOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(&recordDone), reinterpret_cast<DWORD_PTR>(&order),
                              CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        std::vector<uint8_t> data = ramp(8, 1, 200);
        // Sized once and never grown, so the header addresses pushed into written stay valid for
        // the comparison.
        std::vector<WAVEHDR> headers(static_cast<size_t>(buffers));
        std::vector<DWORD_PTR> written;
        for (WAVEHDR& header : headers) {
            // All headers share the same 200-byte buffer; only the order of the reports is under
            // test.
            header.lpData = data.data();
            header.dwBufferLength = static_cast<DWORD>(data.size());
            ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
            ASSERT_EQ(waveOutWrite(device, &header, sizeof(header)), MMSYSERR_NOERROR);
            written.push_back(reinterpret_cast<DWORD_PTR>(&header));
        }
        // 100 output frames at 22050 use 50 of the first buffer's 200 frames, so no buffer has
        // finished yet.
        audio.render(100);
        EXPECT_TRUE(order.headers.empty());
        ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
        EXPECT_EQ(order.headers, written);
        // The queue is empty now, so the second reset adds no reports.
        ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
        EXPECT_EQ(order.headers.size(), written.size());
        for (WAVEHDR& header : headers)
            EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    }
}
