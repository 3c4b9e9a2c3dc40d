/*
 * Holds the process's single audio output, a mixer and the sink draining it, in one mutex-guarded
 * static record. Opening closes any previous output, starts the new sink on a fresh mixer and
 * publishes both only after the start succeeds, so a failed open leaves nothing open.
 */
#include "wince/AudioOutput.h"

#include "wince/WaveOut.h"

#include <mutex>

namespace wince {

namespace {

struct Output {
    std::mutex mutex;
    std::shared_ptr<AudioMixer> mixer;
    std::unique_ptr<AudioSink> sink;
};

Output& output()
{
    static Output o;
    return o;
}

}

bool openAudioOutput(std::unique_ptr<AudioSink> sink, std::string& error)
{
    closeAudioOutput();
    if (!sink) {
        error = "no sink";
        return false;
    }
    auto mixer = std::make_shared<AudioMixer>();
    applyMasterVolume(*mixer);
    if (!sink->start(mixer, error))
        return false;
    Output& o = output();
    std::lock_guard lock(o.mutex);
    o.mixer = std::move(mixer);
    o.sink = std::move(sink);
    return true;
}

bool openDefaultAudioOutput(bool withDevice, std::string& error)
{
    if (withDevice && openAudioOutput(std::make_unique<SdlAudioSink>(), error))
        return true;
    std::string ignored;
    openAudioOutput(std::make_unique<NullAudioSink>(), ignored);
    return false;
}

void closeAudioOutput()
{
    std::unique_ptr<AudioSink> sink;
    {
        Output& o = output();
        std::lock_guard lock(o.mutex);
        // The sink is stopped after the lock is released, so a stop that waits for a render thread
        // does not block audioMixer() or audioSinkName().
        sink = std::move(o.sink);
        o.mixer.reset();
    }
    if (sink)
        sink->stop();
}

std::shared_ptr<AudioMixer> audioMixer()
{
    Output& o = output();
    std::lock_guard lock(o.mutex);
    return o.mixer;
}

std::string audioSinkName()
{
    Output& o = output();
    std::lock_guard lock(o.mutex);
    return o.sink ? o.sink->name() : "none";
}

ScopedManualAudio::ScopedManualAudio()
{
    auto sink = std::make_unique<ManualAudioSink>();
    // The pointer stays valid after the move because the output owns the sink until the
    // destructor's closeAudioOutput().
    m_sink = sink.get();
    std::string error;
    openAudioOutput(std::move(sink), error);
}

ScopedManualAudio::~ScopedManualAudio()
{
    closeAudioOutput();
}

}
