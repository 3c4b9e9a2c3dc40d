/*
 * Mixes any number of voices into one signed 16-bit stereo stream. render works in pieces of at
 * most kChunkFrames and takes the mutex for each. mixLocked sums every voice's front buffers into
 * a 32-bit accumulator at the voice gain, counts the voices sounding in each frame and collects
 * finished buffers. limitLocked applies the master gains and the peak limiter into the output.
 * Collected callbacks then run with the mutex released, while m_delivering names their voices so
 * removeVoice and stopVoice can wait them out.
 */
#include "wince/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace wince {

namespace {

// Scratch for one render pass; longer renders are done in pieces of this size.
constexpr int32_t kChunkFrames = 4096;

int16_t clampSample(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

}

// The scratch is sized for one chunk and the vectors are reserved, so rendering in chunks of up to
// kChunkFrames reuses existing storage.
AudioMixer::AudioMixer()
{
    m_accumulator.resize(static_cast<size_t>(kChunkFrames) * kChannels);
    m_sounding.resize(static_cast<size_t>(kChunkFrames));
    m_completions.reserve(64);
    m_delivering.reserve(64);
    m_voices.reserve(16);
}

// Linear search; the caller holds m_mutex, and the pointer is good only until m_voices changes.
AudioMixer::Voice* AudioMixer::findLocked(uint32_t id)
{
    for (Voice& voice : m_voices) {
        if (voice.id == id)
            return &voice;
    }
    return nullptr;
}

uint32_t AudioMixer::addVoice(Callback callback)
{
    std::lock_guard lock(m_mutex);
    Voice voice;
    voice.id = m_nextId++;
    voice.callback = callback;
    voice.queue.reserve(kQueueReserve);
    m_voices.push_back(std::move(voice));
    return m_voices.back().id;
}

// Returns at once on the thread running the callbacks, so a callback that removes or stops its own
// voice does not wait for itself forever.
void AudioMixer::waitForCallbacksLocked(std::unique_lock<std::mutex>& lock, uint32_t id)
{
    if (m_deliveringThread == std::this_thread::get_id())
        return;
    m_callbacksDone.wait(lock, [&] { return std::find(m_delivering.begin(), m_delivering.end(), id) == m_delivering.end(); });
}

// The voice is erased before the wait, so no new completion for it can be collected; the wait only
// covers a delivery already under way.
void AudioMixer::removeVoice(uint32_t id)
{
    std::unique_lock lock(m_mutex);
    auto it = std::find_if(m_voices.begin(), m_voices.end(), [id](const Voice& v) { return v.id == id; });
    if (it != m_voices.end())
        m_voices.erase(it);
    waitForCallbacksLocked(lock, id);
}

bool AudioMixer::play(uint32_t id, std::vector<int16_t> frames, uint64_t loops, uintptr_t tag)
{
    return play(id, std::make_shared<const std::vector<int16_t>>(std::move(frames)), loops, tag);
}

bool AudioMixer::play(uint32_t id, Samples frames, uint64_t loops, uintptr_t tag)
{
    // A null sample pointer queues an empty buffer, which completes in the next render without
    // sounding.
    const size_t count = frames ? frames->size() / kChannels : 0;
    return play(id, std::move(frames), 0, count, loops, tag);
}

bool AudioMixer::play(uint32_t id, Samples frames, size_t first, size_t count, uint64_t loops, uintptr_t tag)
{
    std::lock_guard lock(m_mutex);
    Voice* voice = findLocked(id);
    if (!voice)
        return false;
    Buffer buffer;
    if (frames) {
        const size_t total = frames->size() / kChannels;
        // Clipped to the frames held: with 100 frames, first 120 becomes 100 with length 0, and
        // first 40 with count 100 gives length 60.
        first = std::min(first, total);
        buffer.data = frames->data() + first * kChannels;
        buffer.length = std::min(count, total - first);
    }
    // The buffer keeps a share of the samples, which keeps `data` pointing into live memory while
    // it is queued.
    buffer.samples = std::move(frames);
    buffer.loopsLeft = loops == 0 ? 1 : loops;
    buffer.tag = tag;
    voice->queue.push_back(std::move(buffer));
    return true;
}

std::vector<uintptr_t> AudioMixer::stopVoice(uint32_t id)
{
    std::vector<uintptr_t> dropped;
    stopVoice(id, dropped);
    return dropped;
}

// The voice stays registered; only its queue, position and played count are reset. Tags are
// appended front first.
void AudioMixer::stopVoice(uint32_t id, std::vector<uintptr_t>& dropped)
{
    std::unique_lock lock(m_mutex);
    if (Voice* voice = findLocked(id)) {
        for (const Buffer& buffer : voice->queue)
            dropped.push_back(buffer.tag);
        voice->queue.clear();
        voice->position = 0;
        voice->played = 0;
    }
    waitForCallbacksLocked(lock, id);
}

bool AudioMixer::hasVoice(uint32_t id)
{
    std::lock_guard lock(m_mutex);
    return findLocked(id) != nullptr;
}

void AudioMixer::setVoiceGain(uint32_t id, uint32_t gain)
{
    std::lock_guard lock(m_mutex);
    if (Voice* voice = findLocked(id))
        voice->gain = gain;
}

uint64_t AudioMixer::framesPlayed(uint32_t id)
{
    std::lock_guard lock(m_mutex);
    Voice* voice = findLocked(id);
    return voice ? voice->played : 0;
}

void AudioMixer::setMasterGain(uint32_t left, uint32_t right)
{
    std::lock_guard lock(m_mutex);
    m_masterLeft = left;
    m_masterRight = right;
}

void AudioMixer::mixLocked(int32_t* accumulator, int32_t frames)
{
    std::fill(accumulator, accumulator + static_cast<size_t>(frames) * kChannels, 0);
    std::fill(m_sounding.begin(), m_sounding.begin() + frames, 0);
    for (Voice& voice : m_voices) {
        int32_t done = 0;
        // When a pass of the front buffer ends, it loops again while loops remain; otherwise its
        // completion is recorded and it leaves the queue. A zero-length buffer completes at once
        // without counting a loop.
        while (done < frames && !voice.queue.empty()) {
            Buffer& buffer = voice.queue.front();
            const size_t length = buffer.length;
            if (voice.position >= length) {
                // The end of one pass: loop again, or report the buffer and go to the next.
                voice.position = 0;
                if (length > 0 && --buffer.loopsLeft > 0)
                    continue;
                m_completions.push_back({ voice.id, voice.callback, buffer.tag });
                voice.queue.erase(voice.queue.begin());
                continue;
            }
            // The frames left in the buffer or in this render, whichever is fewer.
            const int32_t n = static_cast<int32_t>(std::min<size_t>(length - voice.position, static_cast<size_t>(frames - done)));
            const int16_t* source = buffer.data + voice.position * kChannels;
            int32_t* target = accumulator + static_cast<size_t>(done) * kChannels;
            const int64_t gain = voice.gain;
            for (int32_t i = 0; i < n * kChannels; ++i)
                target[i] += static_cast<int32_t>((source[i] * gain) >> 16);
            uint8_t* sounding = m_sounding.data() + done;
            for (int32_t i = 0; i < n; ++i)
                sounding[i] = static_cast<uint8_t>(std::min(sounding[i] + 1, 2));
            voice.position += static_cast<size_t>(n);
            voice.played += static_cast<uint64_t>(n);
            done += n;
        }
        // A buffer that ended exactly at the end of this pass is reported now, not a pass late.
        while (!voice.queue.empty() && voice.position >= voice.queue.front().length) {
            Buffer& buffer = voice.queue.front();
            voice.position = 0;
            // A buffer with loops left stays at the front from position 0, and the voices behind
            // it wait.
            if (buffer.length > 0 && --buffer.loopsLeft > 0)
                break;
            m_completions.push_back({ voice.id, voice.callback, buffer.tag });
            voice.queue.erase(voice.queue.begin());
        }
    }
}

void AudioMixer::limitLocked(const int32_t* accumulator, int16_t* out, int32_t frames)
{
    // The release closes 1/4410 of the gap to unity per frame, a time constant of
    // kLimiterReleaseFrames.
    constexpr double release = 1.0 / kLimiterReleaseFrames;
    // Within this of unity the gain would change no sample: it becomes exactly 1 again.
    constexpr double unity = 1.0 - 1.0 / 65536;
    const int64_t left = m_masterLeft;
    const int64_t right = m_masterRight;
    double gain = m_limiterGain;
    int32_t hold = m_limiterHold;
    for (int32_t i = 0; i < frames; ++i) {
        // Master gains are 16.16 per channel, applied before the limiter looks at the frame.
        int64_t l = (accumulator[2 * static_cast<size_t>(i)] * left) >> 16;
        int64_t r = (accumulator[2 * static_cast<size_t>(i) + 1] * right) >> 16;
        const double loudest = static_cast<double>(std::max(l < 0 ? -l : l, r < 0 ? -r : r));
        // The limiter only engages on frames where two or more voices sound. Its gain drops at
        // once to what the frame needs: a peak of 40,000 gives 29203 / 40000 = 0.73, held for
        // kLimiterHoldFrames.
        if (m_sounding[static_cast<size_t>(i)] > 1 && loudest * gain > kPeakLimit) {
            gain = kPeakLimit / loudest;
            hold = kLimiterHoldFrames;
        }
        if (gain < 1.0) {
            // Rounded, then kept at the limit, so a frame held down never rounds past it.
            l = std::clamp<int64_t>(std::llround(static_cast<double>(l) * gain), -kPeakLimit, kPeakLimit);
            r = std::clamp<int64_t>(std::llround(static_cast<double>(r) * gain), -kPeakLimit, kPeakLimit);
            // Held while the crests of a loud passage come round again, so each meets the same
            // gain and touches the limit once; released after it.
            if (hold > 0) {
                --hold;
            } else {
                gain += (1.0 - gain) * release;
                if (gain >= unity)
                    gain = 1.0;
            }
        }
        // The clamp still matters for frames the limiter leaves alone, such as a lone voice under
        // master gains above unity.
        out[2 * i] = clampSample(l);
        out[2 * i + 1] = clampSample(r);
    }
    // Gain and hold carry over to the next render, so limiting runs on across chunk and call
    // boundaries.
    m_limiterGain = gain;
    m_limiterHold = hold;
}

void AudioMixer::render(int16_t* out, int32_t frames)
{
    // The mutex is taken per chunk, so other threads can queue or stop between chunks of one long
    // render.
    while (frames > 0) {
        const int32_t n = std::min(frames, kChunkFrames);
        std::unique_lock lock(m_mutex);
        // Only completions from this chunk are delivered; the vector is empty here except after a
        // callback left the mixer mid-delivery.
        m_completions.clear();
        mixLocked(m_accumulator.data(), n);
        limitLocked(m_accumulator.data(), out, n);
        out += static_cast<size_t>(n) * kChannels;
        frames -= n;
        if (m_completions.empty())
            continue;

        // Callbacks run outside the lock; removeVoice and stopVoice wait for them.
        m_delivering.clear();
        for (const Completion& c : m_completions)
            m_delivering.push_back(c.voice);
        m_deliveringThread = std::this_thread::get_id();
        // Swapping in and out moves the completions off the shared member for the unlocked calls
        // and later returns its storage, so delivery allocates nothing.
        std::vector<Completion> completions;
        completions.swap(m_completions);
        lock.unlock();
        for (const Completion& c : completions) {
            if (c.callback.function)
                c.callback.function(c.callback.context, c.tag);
        }
        lock.lock();
        m_delivering.clear();
        m_deliveringThread = std::thread::id();
        completions.clear();
        m_completions.swap(completions);
        lock.unlock();
        // Waiters in waitForCallbacksLocked are woken after m_delivering is cleared, so they see
        // no callback of their voice running.
        m_callbacksDone.notify_all();
    }
}

}
