#pragma once
// The one software mixer behind the wave-out stand-in. Output is signed 16-bit stereo at
// 44,100 Hz. Each open wave-out device is a voice; a voice plays a queue of buffers, already
// converted to the output format, each looped a number of times, and reports every finished
// buffer through its completion callback.
//
// Queued samples are shared and never written once queued, so a caller can keep one converted
// buffer and queue it again and again without copying it (the wave-out stand-in does this with
// every prepared header).
//
// Threads: a sink (SDL's audio thread, the null sink's thread or a test thread) calls render();
// everything else is called by the players' threads. One mutex guards the voices. Completion
// callbacks run on the rendering thread after the mutex is released, so a callback may call
// back into the mixer. removeVoice() and stopVoice() wait until no callback of that voice is
// running, so once they return no callback for it can arrive (except a callback that is itself
// the caller). The mixer allocates nothing while rendering unless a render is longer than its
// scratch block, and it never touches the managed heap. Queuing a shared buffer allocates nothing
// while the voice has fewer than kQueueReserve buffers queued.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace wince {

class AudioMixer {
public:
    static constexpr int32_t kRate = 44100;
    static constexpr int32_t kChannels = 2;
    // Unity gain in the mixer's 16.16 fixed point.
    static constexpr uint32_t kUnityGain = 0x10000;
    // Buffers a voice holds without growing its queue.
    static constexpr size_t kQueueReserve = 8;
    // The loudest sample a mix of voices gives out: 1 dB under full scale (32767 x 10^(-1/20)).
    // Voices that add up to more (music under a burst of effects) are held under it by a
    // limiter; a voice sounding alone cannot pass full scale and plays exactly as it is (at the
    // limiter's gain only while that is still coming back). The gain drops at once to what the
    // frame needs, stays there for kLimiterHoldFrames after the last frame that needed it and
    // then returns to unity with a time constant of kLimiterReleaseFrames, the same for both
    // channels. A mix that fits plays exactly as summed; one that does not keeps its shape
    // instead of being cut flat.
    static constexpr int32_t kPeakLimit = 29203;
    static constexpr int32_t kLimiterHoldFrames = kRate / 20;
    static constexpr int32_t kLimiterReleaseFrames = kRate / 10;

    // Interleaved stereo frames in the output format, shared by whoever queues them.
    using Samples = std::shared_ptr<const std::vector<int16_t>>;

    // Called once per finished buffer with the buffer's tag (see play()).
    struct Callback {
        void (*function)(void* context, uintptr_t tag) = nullptr;
        void* context = nullptr;
    };

    AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // A new voice, silent until a buffer is queued. Ids are never reused.
    uint32_t addVoice(Callback callback);
    // Drops the voice and its buffers without calling back, and waits until no callback of it
    // runs. Unknown ids are ignored.
    void removeVoice(uint32_t id);
    // Queues interleaved stereo frames, played `loops` times (0 counts as 1) before the voice's
    // callback reports `tag`. False for an unknown voice.
    bool play(uint32_t id, std::vector<int16_t> frames, uint64_t loops, uintptr_t tag);
    // The same for shared frames (null plays as empty); the mixer only reads them.
    bool play(uint32_t id, Samples frames, uint64_t loops, uintptr_t tag);
    // The same for `count` frames of shared frames from frame `first` (clipped to what they
    // hold). Queuing frames a caller already shares makes no copy of them.
    bool play(uint32_t id, Samples frames, size_t first, size_t count, uint64_t loops, uintptr_t tag);
    // Stops the voice at once: its queued buffers are dropped and their tags returned (oldest
    // first) so the caller can report them, its position goes back to 0, and any callback of it
    // that is running has finished when this returns.
    std::vector<uintptr_t> stopVoice(uint32_t id);
    // The same, appending the dropped tags to `dropped`, so a caller that keeps that vector
    // allocates nothing.
    void stopVoice(uint32_t id, std::vector<uintptr_t>& dropped);
    bool hasVoice(uint32_t id);
    // Per-voice gain (16.16, both channels).
    void setVoiceGain(uint32_t id, uint32_t gain);
    // Output frames the voice has played since it was added or last stopped, loops included.
    uint64_t framesPlayed(uint32_t id);
    // Master gains of the left and right channel (16.16).
    void setMasterGain(uint32_t left, uint32_t right);

    // Mixes `frames` output frames into `out` (interleaved stereo, overwritten) and then runs
    // the callbacks of the buffers that finished.
    void render(int16_t* out, int32_t frames);

private:
    struct Buffer {
        Samples samples;
        const int16_t* data = nullptr;
        size_t length = 0; // in frames
        uint64_t loopsLeft = 1;
        uintptr_t tag = 0;
    };
    struct Voice {
        uint32_t id = 0;
        Callback callback;
        std::vector<Buffer> queue; // front first; a handful at most
        size_t position = 0; // frame index in the front buffer
        uint32_t gain = kUnityGain;
        uint64_t played = 0;
    };
    struct Completion {
        uint32_t voice;
        Callback callback;
        uintptr_t tag;
    };

    Voice* findLocked(uint32_t id);
    void mixLocked(int32_t* accumulator, int32_t frames);
    // The accumulated frames, through the master gains and the limiter, into `out`.
    void limitLocked(const int32_t* accumulator, int16_t* out, int32_t frames);
    // Waits (with `lock` held) until no callback of voice id runs, unless this thread runs it.
    void waitForCallbacksLocked(std::unique_lock<std::mutex>& lock, uint32_t id);

    std::mutex m_mutex;
    std::condition_variable m_callbacksDone;
    std::vector<Voice> m_voices;
    uint32_t m_nextId = 1;
    uint32_t m_masterLeft = kUnityGain;
    uint32_t m_masterRight = kUnityGain;
    // The limiter's gain, 1 while nothing needs holding down.
    double m_limiterGain = 1.0;
    int32_t m_limiterHold = 0;
    std::vector<int32_t> m_accumulator;
    // Per frame of the accumulator: how many voices sound in it (0, 1, or 2 for more).
    std::vector<uint8_t> m_sounding;
    std::vector<Completion> m_completions;
    // Voices whose callbacks the rendering thread is running now, and that thread.
    std::vector<uint32_t> m_delivering;
    std::thread::id m_deliveringThread;
};

}
