#pragma once
// The process's sound output: one mixer and the sink that drains it. The wave-out calls play
// through the mixer open here; with no output open there is no wave-out device.
//
// The program opens the output once on the main thread: the SDL sink for the desktop, the null
// sink when no device opens or when it runs headless. Tests open a manual sink and render
// themselves.

#include "wince/AudioMixer.h"
#include "wince/AudioSinks.h"

#include <memory>
#include <string>

namespace wince {

// Replaces any open output with `sink`. On failure nothing is open and `error` says why.
bool openAudioOutput(std::unique_ptr<AudioSink> sink, std::string& error);
// The program's output: the SDL sink when `withDevice`, else (or when no device opens, with the
// reason in `error`) the null sink. Returns whether a device opened.
bool openDefaultAudioOutput(bool withDevice, std::string& error);
// Stops the sink. Open wave-out devices stay valid but no longer advance.
void closeAudioOutput();
// The open mixer, or null.
std::shared_ptr<AudioMixer> audioMixer();
// The name of the open sink, or "none".
std::string audioSinkName();

// Opens a manual sink for a scope (tests) and closes it after.
class ScopedManualAudio {
public:
    ScopedManualAudio();
    ~ScopedManualAudio();
    ScopedManualAudio(const ScopedManualAudio&) = delete;
    ScopedManualAudio& operator=(const ScopedManualAudio&) = delete;

    std::vector<int16_t> render(int32_t frames) { return m_sink->render(frames); }
    // Renders `ms` milliseconds of output.
    std::vector<int16_t> renderMs(int32_t ms) { return render(ms * AudioMixer::kRate / 1000); }

private:
    ManualAudioSink* m_sink = nullptr;
};

}
