/*
 * Implements the manual sink, which renders only on its caller's thread, and the null sink, whose
 * thread turns elapsed clock ticks into frames, renders and discards them, and records the loudest
 * sample in a peak shared by every null sink.
 */
#include "wince/AudioSinks.h"

#include "wince/Clock.h"

#include <chrono>
#include <cstdlib>

namespace wince {

namespace {

std::atomic<int32_t> g_nullPeak { 0 };

void notePeak(const std::vector<int16_t>& samples)
{
    int32_t peak = g_nullPeak.load(std::memory_order_relaxed);
    for (int16_t s : samples) {
        const int32_t magnitude = std::abs(static_cast<int32_t>(s));
        if (magnitude > peak)
            peak = magnitude;
    }
    // The compare-exchange only ever raises the shared peak, retrying while another thread's
    // stored value is still smaller; the int32_t cast above lets -32768 count as 32768.
    int32_t seen = g_nullPeak.load(std::memory_order_relaxed);
    while (peak > seen && !g_nullPeak.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) {
    }
}

}

int32_t NullAudioSink::peakSample()
{
    return g_nullPeak.load(std::memory_order_relaxed);
}

bool ManualAudioSink::start(std::shared_ptr<AudioMixer> mixer, std::string&)
{
    std::lock_guard lock(m_mutex);
    m_mixer = std::move(mixer);
    return true;
}

void ManualAudioSink::stop()
{
    std::lock_guard lock(m_mutex);
    m_mixer.reset();
}

std::vector<int16_t> ManualAudioSink::render(int32_t frames)
{
    std::shared_ptr<AudioMixer> mixer;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock so rendering runs unlocked and a concurrent stop() cannot free the
        // mixer mid-render.
        mixer = m_mixer;
    }
    std::vector<int16_t> out(static_cast<size_t>(frames > 0 ? frames : 0) * AudioMixer::kChannels);
    if (mixer && frames > 0)
        mixer->render(out.data(), frames);
    return out;
}

bool NullAudioSink::start(std::shared_ptr<AudioMixer> mixer, std::string&)
{
    stop();
    m_mixer = std::move(mixer);
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void NullAudioSink::stop()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    // Reset only after the join, so run() never renders from a null mixer.
    m_mixer.reset();
}

void NullAudioSink::run()
{
    std::vector<int16_t> scratch;
    uint32_t last = clock().tickMs();
    uint64_t owedMs = 0;
    while (m_running) {
        // Real time between looks; the clock decides how much sound time passed, so a test
        // on a virtual clock moves the sounds along with it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const uint32_t now = clock().tickMs();
        // Unsigned subtraction survives the 32-bit tick wrap: last 0xFFFFFFF0 and now 0x10 add 32
        // ms.
        owedMs += static_cast<uint32_t>(now - last);
        last = now;
        // Whole milliseconds are turned into frames; long jumps are rendered in pieces.
        while (owedMs > 0 && m_running) {
            // 250 ms owed renders as 100, 100 and 50, and stop() is noticed between pieces.
            const uint64_t ms = owedMs < 100 ? owedMs : 100;
            owedMs -= ms;
            const int32_t frames = static_cast<int32_t>(ms * AudioMixer::kRate / 1000);
            scratch.resize(static_cast<size_t>(frames) * AudioMixer::kChannels);
            m_mixer->render(scratch.data(), frames);
            notePeak(scratch);
        }
    }
}

}
