/*
 * Feeds an AudioMixer to an SDL audio device. Start opens the device at the mixer's rate and
 * channel count with native-order 16-bit samples, then unpauses it. SDL then calls callback on its
 * audio thread to fill each buffer from the mixer.
 */
#include "wince/AudioSinks.h"

#include <SDL.h>

namespace wince {

bool SdlAudioSink::start(std::shared_ptr<AudioMixer> mixer, std::string& error)
{
    // Starting again closes any open device first, so one sink holds at most one device.
    stop();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    m_mixer = std::move(mixer);
    SDL_AudioSpec wanted {};
    wanted.freq = AudioMixer::kRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = AudioMixer::kChannels;
    wanted.samples = 1024;
    wanted.callback = &SdlAudioSink::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained {};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0) {
        error = SDL_GetError();
        m_mixer.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlAudioSink::stop()
{
    if (m_device == 0)
        return;
    // Closing waits for a running callback, so none runs afterwards.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    m_mixer.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioSink::callback(void* self, uint8_t* stream, int bytes)
{
    auto* sink = static_cast<SdlAudioSink*>(self);
    // Frames from bytes: with two 16-bit channels, 4,096 bytes are 1,024 frames.
    const int32_t frames = bytes / static_cast<int32_t>(sizeof(int16_t) * AudioMixer::kChannels);
    sink->m_mixer->render(reinterpret_cast<int16_t*>(stream), frames);
}

}
