/*
 * A graph decodes its sound once into mixer-format frames. It then plays the span from m_pausedAt
 * to m_stopFrame on one mixer voice. Every start or silence bumps m_generation, and a start tags
 * the voice's buffer with the new value, so a completion report from an earlier start is ignored.
 * A completion sets m_completed and queues EC_COMPLETE. Under default handling, the switch from
 * Running to Stopped is applied lazily by settleLocked whenever state or position is read. Methods
 * ending in Locked expect m_mutex to be held.
 */
#include "wince/MediaGraph.h"

#include "wince/AudioOutput.h"
#include "wince/PcmConvert.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace wince {

namespace {

constexpr int64_t kUnitsPerSecond = 10'000'000;

// Truncates, so a count turned into units and back through unitsToFrames returns the same frame.
int64_t framesToUnits(size_t frames)
{
    return static_cast<int64_t>(frames) * kUnitsPerSecond / AudioMixer::kRate;
}

// To the nearest frame. A frame is about 227 units, so a position read as units (truncated)
// comes back as the same frame: a stop position that is read and set again stays where it was,
// and a sound rewound to 0 still ends at its duration.
size_t unitsToFrames(int64_t units)
{
    if (units <= 0)
        return 0;
    // Whole seconds apart from the rest, so that no position a caller can pass overflows.
    const int64_t seconds = units / kUnitsPerSecond;
    const int64_t rest = units % kUnitsPerSecond;
    // rest is below 10^7, so rest * kRate stays small. Adding half of kUnitsPerSecond before
    // dividing rounds to the nearest frame.
    return static_cast<size_t>(seconds * AudioMixer::kRate + (rest * AudioMixer::kRate + kUnitsPerSecond / 2) / kUnitsPerSecond);
}

uint32_t gainOfVolume(long hundredthsOfDb)
{
    // -100 dB and anything below it is silence.
    if (hundredthsOfDb <= -10000)
        return 0;
    // The amplitude gain is 10^(dB/20), with dB being hundredths / 100. For example, -2000 gives
    // 0.1 of unity gain.
    return static_cast<uint32_t>(std::lround(std::pow(10.0, hundredthsOfDb / 2000.0) * AudioMixer::kUnityGain));
}

}

MediaGraph::MediaGraph()
    : m_mixer(audioMixer())
{
    // Without a mixer the graph still keeps its state and positions, but nothing sounds and a
    // running graph counts zero frames played.
    if (m_mixer)
        m_voice = m_mixer->addVoice({ &MediaGraph::onDone, this });
    // A graph queues one buffer a start.
    m_droppedTags.reserve(4);
}

MediaGraph::~MediaGraph()
{
    // Waits out a report of this graph the mixer may be running.
    if (m_mixer)
        m_mixer->removeVoice(m_voice);
}

HRESULT MediaGraph::renderBytes(const uint8_t* data, size_t size, const std::string& extension)
{
    DecodedPcm pcm;
    bool decoded = false;
    if (extension == "wav")
        decoded = decodeWave(data, size, pcm);
    else if (extension == "mid")
        decoded = decodeMidi(data, size, pcm);
    else if (extension == "amr")
        decoded = decodeAmr(data, size, pcm);
    if (!decoded)
        return VFW_E_CANNOT_RENDER;
    return renderPcm(std::move(pcm));
}

HRESULT MediaGraph::renderPcm(DecodedPcm pcm)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.samples.data());
    // The decoded samples go to the converter as raw bytes, described as 16-bit with the decoded
    // channel count and rate.
    std::vector<int16_t> frames = convertToMixer(bytes, pcm.samples.size() * sizeof(int16_t), { pcm.channels, 16, pcm.rate });
    if (frames.empty())
        return VFW_E_CANNOT_RENDER;
    std::lock_guard lock(m_mutex);
    m_frames = std::make_shared<const std::vector<int16_t>>(std::move(frames));
    m_rendered = true;
    // A render resets the positions to the whole sound but leaves m_state and any playing voice as
    // they were.
    m_startFrame = m_pausedAt = 0;
    // Counted in frames, not samples: the vector holds kChannels interleaved samples per frame.
    m_stopFrame = m_frames->size() / AudioMixer::kChannels;
    return S_OK;
}

void MediaGraph::onDone(void* self, uintptr_t tag)
{
    auto* graph = static_cast<MediaGraph*>(self);
    {
        std::lock_guard lock(graph->m_eventMutex);
        // A tag that is not the current generation belongs to an earlier start or a silenced
        // voice, and is dropped.
        if (tag != graph->m_generation.load())
            return;
        graph->m_completed = true;
        graph->m_queue.push_back(EC_COMPLETE);
    }
    // Waiters are woken after the event lock is released.
    graph->m_events.notify_all();
}

void MediaGraph::silenceVoiceLocked()
{
    // Bumping first makes any later report for the buffer being stopped stale.
    ++m_generation;
    if (m_mixer) {
        m_mixer->stopVoice(m_voice, m_droppedTags);
        // The dropped tags are never reported. Clearing them keeps the capacity reserved in the
        // constructor, so nothing is allocated here.
        m_droppedTags.clear();
    }
}

void MediaGraph::startVoiceLocked()
{
    silenceVoiceLocked();
    m_completed = false;
    // Resuming at or past the stop position starts at m_stopFrame with a count of 0.
    const size_t from = std::min(m_pausedAt, m_stopFrame);
    m_startFrame = from;
    // The rendered frames are shared, not copied: a start makes nothing.
    if (m_mixer)
        m_mixer->play(m_voice, m_frames, from, m_stopFrame - from, 1, m_generation.load());
    m_state = FilterState::Running;
}

// A run that reached its stop position: with default handling the graph stopped itself there.
void MediaGraph::settleLocked()
{
    // With default handling cancelled, a completed run stays Running and reports m_stopFrame as
    // its position.
    if (m_state == FilterState::Running && m_completed && m_defaultCompletion) {
        m_state = FilterState::Stopped;
        m_pausedAt = m_stopFrame;
    }
}

size_t MediaGraph::positionLocked()
{
    settleLocked();
    if (m_state != FilterState::Running)
        return m_pausedAt;
    if (m_completed)
        return m_stopFrame;
    const uint64_t played = m_mixer ? m_mixer->framesPlayed(m_voice) : 0;
    // For example, a start at 1000 with 500 frames played gives 1500, capped at the stop position.
    return std::min(m_startFrame + static_cast<size_t>(played), m_stopFrame);
}

HRESULT MediaGraph::run()
{
    std::lock_guard lock(m_mutex);
    if (!m_rendered)
        return VFW_E_NOT_CONNECTED;
    settleLocked();
    // A run that completed with default handling cancelled is still Running here, so run does
    // nothing for it.
    if (m_state == FilterState::Running)
        return S_OK;
    startVoiceLocked();
    return S_OK;
}

HRESULT MediaGraph::pause()
{
    std::lock_guard lock(m_mutex);
    if (!m_rendered)
        return VFW_E_NOT_CONNECTED;
    // The position is read before silencing, because silencing bumps the generation and stops the
    // voice whose played count the position comes from.
    m_pausedAt = positionLocked();
    silenceVoiceLocked();
    m_state = FilterState::Paused;
    return S_OK;
}

HRESULT MediaGraph::stop()
{
    std::lock_guard lock(m_mutex);
    if (!m_rendered)
        return VFW_E_NOT_CONNECTED;
    // Stop keeps the current position just as pause does; only the resulting state differs.
    m_pausedAt = positionLocked();
    silenceVoiceLocked();
    m_state = FilterState::Stopped;
    return S_OK;
}

HRESULT MediaGraph::getState(FilterState& state)
{
    std::lock_guard lock(m_mutex);
    settleLocked();
    state = m_state;
    // The state is written even when nothing is rendered; it is then Stopped.
    return m_rendered ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT MediaGraph::getCurrentPosition(int64_t& position)
{
    std::lock_guard lock(m_mutex);
    if (!m_rendered)
        return VFW_E_NOT_CONNECTED;
    position = framesToUnits(positionLocked());
    return S_OK;
}

HRESULT MediaGraph::getDuration(int64_t& duration)
{
    std::lock_guard lock(m_mutex);
    if (!m_rendered)
        return VFW_E_NOT_CONNECTED;
    // The duration is the whole sound, whatever the stop position.
    duration = framesToUnits(m_frames->size() / AudioMixer::kChannels);
    return S_OK;
}

HRESULT MediaGraph::getStopPosition(int64_t& position)
{
    std::lock_guard lock(m_mutex);
    if (!m_rendered)
        return VFW_E_NOT_CONNECTED;
    position = framesToUnits(m_stopFrame);
    return S_OK;
}

HRESULT MediaGraph::setPositions(int64_t current, int64_t stopAt)
{
    std::lock_guard lock(m_mutex);
    if (!m_rendered)
        return VFW_E_NOT_CONNECTED;
    const size_t total = m_frames->size() / AudioMixer::kChannels;
    // Both values are clamped: stop to the sound's length and current to the stop. So a stopAt
    // past the end plays to the end, and a current past the stop starts at the stop.
    m_stopFrame = std::min(unitsToFrames(stopAt), total);
    m_pausedAt = std::min(unitsToFrames(current), m_stopFrame);
    // A running graph restarts at the new position, while a paused or stopped one only records it.
    if (m_state == FilterState::Running)
        startVoiceLocked();
    return S_OK;
}

HRESULT MediaGraph::getEvent(long& code, uint32_t timeoutMs, const std::atomic<bool>* cancel)
{
    std::unique_lock lock(m_eventMutex);
    auto ready = [&] { return !m_queue.empty() || (cancel && cancel->load()); };
    m_events.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    // Cancel wins over a queued event, which stays in the queue for a later call.
    if (cancel && cancel->load())
        return E_ABORT;
    if (m_queue.empty())
        return VFW_E_TIMEOUT;
    code = m_queue.front();
    m_queue.pop_front();
    return S_OK;
}

void MediaGraph::wakeWaiters()
{
    { std::lock_guard lock(m_eventMutex); }
    m_events.notify_all();
}

HRESULT MediaGraph::cancelDefaultHandling(long code)
{
    // Only EC_COMPLETE has default handling.
    if (code != EC_COMPLETE)
        return E_FAIL;
    std::lock_guard lock(m_mutex);
    // Takes effect at the next settle. A completed run that stays Running settles to Stopped once
    // handling is restored, because m_completed stays set.
    m_defaultCompletion = false;
    return S_OK;
}

HRESULT MediaGraph::restoreDefaultHandling(long code)
{
    if (code != EC_COMPLETE)
        return E_FAIL;
    std::lock_guard lock(m_mutex);
    m_defaultCompletion = true;
    return S_OK;
}

HRESULT MediaGraph::getVolume(long& hundredthsOfDb)
{
    std::lock_guard lock(m_mutex);
    hundredthsOfDb = m_volume;
    return S_OK;
}

HRESULT MediaGraph::putVolume(long hundredthsOfDb)
{
    // Outside 0 to -10,000, the volume is refused and nothing changes.
    if (hundredthsOfDb < -10000 || hundredthsOfDb > 0)
        return E_FAIL;
    std::lock_guard lock(m_mutex);
    m_volume = hundredthsOfDb;
    if (m_mixer)
        m_mixer->setVoiceGain(m_voice, gainOfVolume(hundredthsOfDb));
    return S_OK;
}

}
