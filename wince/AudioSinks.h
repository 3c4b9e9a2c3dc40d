#pragma once
// Where the mixer's output goes. A sink pulls frames from the mixer on a thread of its own
// (the SDL sink on SDL's audio thread, the null sink on a thread that keeps time) or, for the
// manual sink, on whichever thread calls render(): tests render on their own thread and so
// decide exactly when buffers finish and callbacks run.

#include "wince/AudioMixer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wince {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Starts pulling from `mixer`, which outlives the sink's use of it (until stop()).
    virtual bool start(std::shared_ptr<AudioMixer> mixer, std::string& error) = 0;
    // Stops pulling; no render runs after this returns.
    virtual void stop() = 0;
    virtual const char* name() const = 0;
};

// Renders only when told to.
class ManualAudioSink final : public AudioSink {
public:
    bool start(std::shared_ptr<AudioMixer> mixer, std::string& error) override;
    void stop() override;
    const char* name() const override { return "manual"; }

    // Renders `frames` frames on the calling thread and returns them (interleaved stereo).
    std::vector<int16_t> render(int32_t frames);

private:
    std::mutex m_mutex;
    std::shared_ptr<AudioMixer> m_mixer;
};

// Stands in for a device when none opens: a thread consumes the output as fast as a device
// would, by the installed clock's tick, and drops it, so sounds still end and report it. What it
// drops is measured: peakSample() is the largest magnitude of a sample any null sink of the
// process has consumed (0 to 32768), so a headless run can tell how loud its sound went.
class NullAudioSink final : public AudioSink {
public:
    ~NullAudioSink() override { stop(); }
    bool start(std::shared_ptr<AudioMixer> mixer, std::string& error) override;
    void stop() override;
    const char* name() const override { return "null"; }

    static int32_t peakSample();

private:
    void run();

    std::shared_ptr<AudioMixer> m_mixer;
    std::atomic<bool> m_running { false };
    std::thread m_thread;
};

// The host's sound device through SDL2 audio (signed 16-bit stereo, 44,100 Hz, 1,024-frame
// periods; SDL converts if the device wants something else). Start and stop on the main thread.
class SdlAudioSink final : public AudioSink {
public:
    ~SdlAudioSink() override { stop(); }
    bool start(std::shared_ptr<AudioMixer> mixer, std::string& error) override;
    void stop() override;
    const char* name() const override { return "SDL"; }

private:
    static void callback(void* self, uint8_t* stream, int bytes);

    std::shared_ptr<AudioMixer> m_mixer;
    uint32_t m_device = 0;
};

}
