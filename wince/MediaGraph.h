#pragma once
// The stand-in for the device's media filter graph: it renders a sound held in memory (the
// device rendered a file by name) by decoding it to PCM, then plays that PCM as one voice of the
// process's mixer. It answers the calls the media player makes of the graph: run, pause, stop
// and the filter state; position, duration and stop position in units of 100 ns; end-of-stream
// events (with default handling, the graph stops itself at the end; with it cancelled, it stays
// running and only reports); and the volume in hundredths of a decibel (0 full, -10,000
// silence).
//
// Decoders, by the file extension the player derives from the content type:
//   "wav"  PCM RIFF WAVE (8- or 16-bit, mono or stereo)
//   "mid"  a standard MIDI file, rendered offline with FluidSynth and the GM soundfont
//   "amr"  AMR-NB ("#!AMR\n" and frames), decoded with opencore-amrnb
// Anything else, or data a decoder refuses, cannot be rendered.
//
// Threads: any thread may call; one mutex guards the graph. End of stream is reported from the
// mixer's thread into the event queue; waiting for an event takes a time-out and a cancel
// flag, so a waiting thread can always be stopped and joined.

#include "wince/AudioMixer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wince {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218);
constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209);
constexpr HRESULT VFW_E_TIMEOUT = static_cast<HRESULT>(0x8004027E);
constexpr long EC_COMPLETE = 1;

enum class FilterState { Stopped = 0, Paused = 1, Running = 2 };

// Decoded sound: interleaved signed 16-bit samples.
struct DecodedPcm {
    std::vector<int16_t> samples;
    int32_t channels = 0;
    int32_t rate = 0;
};

bool decodeWave(const uint8_t* data, size_t size, DecodedPcm& out);
bool decodeMidi(const uint8_t* data, size_t size, DecodedPcm& out);
bool decodeAmr(const uint8_t* data, size_t size, DecodedPcm& out);
// The soundfont MIDI renders with; empty when none is installed.
std::string midiSoundFont();

class MediaGraph {
public:
    MediaGraph();
    ~MediaGraph();
    MediaGraph(const MediaGraph&) = delete;
    MediaGraph& operator=(const MediaGraph&) = delete;

    // Renders the bytes by extension; VFW_E_CANNOT_RENDER when no decoder takes them.
    HRESULT renderBytes(const uint8_t* data, size_t size, const std::string& extension);
    // For tests: a graph over given PCM.
    HRESULT renderPcm(DecodedPcm pcm);

    HRESULT run();
    HRESULT pause();
    HRESULT stop();
    HRESULT getState(FilterState& state);

    HRESULT getCurrentPosition(int64_t& position);
    HRESULT getDuration(int64_t& duration);
    HRESULT getStopPosition(int64_t& position);
    HRESULT setPositions(int64_t current, int64_t stopAt);

    // Waits up to timeoutMs for an event, or until *cancel is set (E_ABORT); VFW_E_TIMEOUT when
    // none came.
    HRESULT getEvent(long& code, uint32_t timeoutMs, const std::atomic<bool>* cancel);
    // Wakes every waiter so it can see its cancel flag.
    void wakeWaiters();
    HRESULT cancelDefaultHandling(long code);
    HRESULT restoreDefaultHandling(long code);

    HRESULT getVolume(long& hundredthsOfDb);
    HRESULT putVolume(long hundredthsOfDb);

private:
    static void onDone(void* self, uintptr_t tag);
    void startVoiceLocked();
    void silenceVoiceLocked();
    void settleLocked();
    size_t positionLocked();

    std::mutex m_mutex;
    // The event queue has a lock of its own: the mixer's report takes only this one, so the
    // graph may wait for the mixer while holding m_mutex.
    std::mutex m_eventMutex;
    std::condition_variable m_events;
    std::deque<long> m_queue;
    std::atomic<bool> m_completed { false };
    std::shared_ptr<AudioMixer> m_mixer;
    uint32_t m_voice = 0;
    // The rendered sound in mixer format, made once and shared with the mixer at every start.
    AudioMixer::Samples m_frames;
    bool m_rendered = false;
    FilterState m_state = FilterState::Stopped;
    bool m_defaultCompletion = true;
    // Where the voice started, and the stop position, in mixer frames.
    size_t m_startFrame = 0;
    size_t m_stopFrame = 0;
    size_t m_pausedAt = 0;
    std::atomic<uintptr_t> m_generation { 0 };
    long m_volume = 0;
    // The tags of a stopped voice's dropped buffers, which the graph does not report: kept with
    // room for them, so a stop or a start over a sound still playing allocates nothing.
    std::vector<uintptr_t> m_droppedTags;
};

}
