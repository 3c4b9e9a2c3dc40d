#include "wince/WaveOut.h"

#include "wince/AudioOutput.h"
#include "wince/PcmConvert.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

namespace wince {

namespace {

std::atomic<DWORD> g_masterVolume { 0xFFFFFFFF };

// A buffer's samples in the mixer's format, with a copy of the bytes they were made from. A sound
// is converted once and its conversion reused for as long as the bytes written are the same, so
// starting it again (a write, or an unprepare and prepare in between) neither converts nor
// allocates, and what is heard is what a fresh conversion would give.
struct Conversion {
    std::vector<BYTE> source;
    std::vector<int16_t> frames;
};
using ConversionPtr = std::shared_ptr<const Conversion>;

struct PreparedBuffer {
    WAVEHDR* header = nullptr;
    ConversionPtr conversion;
};

// One open wave-out device: a voice of the mixer it was opened on.
struct WaveOutDevice {
    std::shared_ptr<AudioMixer> mixer;
    uint32_t voice = 0;
    PcmFormat format;
    WAVEOUTPROC proc = nullptr;
    DWORD_PTR instance = 0;
    std::atomic<DWORD> volume { 0xFFFFFFFF };
    // Headers written and not yet reported done, the headers prepared on this device, and the
    // last conversion made, kept after its header is unprepared (players unprepare between two
    // plays of one sound).
    std::mutex queueMutex;
    std::vector<WAVEHDR*> queued;
    std::vector<PreparedBuffer> prepared;
    ConversionPtr lastConversion;
    // The tags waveOutReset collects, kept between calls so a reset allocates nothing.
    std::vector<uintptr_t> dropped;
};

// Room for what a player does with its device, so that its calls allocate nothing.
constexpr size_t kHeadersReserve = 4;

struct Devices {
    std::mutex mutex;
    std::unordered_set<WaveOutDevice*> open;
};

Devices& devices()
{
    static Devices d;
    return d;
}

// The device behind a handle while it is open. Devices are deleted only by waveOutClose, which
// the caller does not run concurrently with its own other calls on the same handle.
WaveOutDevice* deviceOf(HWAVEOUT handle)
{
    auto* device = static_cast<WaveOutDevice*>(handle);
    Devices& d = devices();
    std::lock_guard lock(d.mutex);
    return d.open.count(device) ? device : nullptr;
}

uint32_t gainOf(WORD level)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(level) * AudioMixer::kUnityGain + 0x7FFF) / 0xFFFF);
}

// Removes the header from the queue; false when it was not queued (already reported).
bool takeQueued(WaveOutDevice& device, WAVEHDR* header)
{
    std::lock_guard lock(device.queueMutex);
    auto it = std::find(device.queued.begin(), device.queued.end(), header);
    if (it == device.queued.end())
        return false;
    device.queued.erase(it);
    return true;
}

void reportDone(WaveOutDevice& device, WAVEHDR* header)
{
    if (!takeQueued(device, header))
        return;
    if (device.proc)
        device.proc(&device, MM_WOM_DONE, device.instance, reinterpret_cast<DWORD_PTR>(header), 0);
}

void onBufferDone(void* context, uintptr_t tag)
{
    reportDone(*static_cast<WaveOutDevice*>(context), reinterpret_cast<WAVEHDR*>(tag));
}

bool validHeader(const WAVEHDR* header, UINT size)
{
    return header && size >= sizeof(WAVEHDR);
}

bool sameSource(const Conversion& conversion, const WAVEHDR& header)
{
    const size_t length = header.dwBufferLength;
    return conversion.source.size() == length && (length == 0 || (header.lpData && std::memcmp(conversion.source.data(), header.lpData, length) == 0));
}

ConversionPtr convert(const WAVEHDR& header, const PcmFormat& format)
{
    auto conversion = std::make_shared<Conversion>();
    if (header.lpData)
        conversion->source.assign(header.lpData, header.lpData + header.dwBufferLength);
    conversion->frames = convertToMixer(header.lpData, header.dwBufferLength, format);
    return conversion;
}

std::vector<PreparedBuffer>::iterator preparedLocked(WaveOutDevice& device, const WAVEHDR* header)
{
    return std::find_if(device.prepared.begin(), device.prepared.end(), [header](const PreparedBuffer& p) { return p.header == header; });
}

// The conversion of the header's present bytes: the one made when it was prepared or the
// device's last one when the bytes are still the same, else a new one (which becomes the last).
ConversionPtr conversionOf(WaveOutDevice& device, const WAVEHDR& header)
{
    ConversionPtr prepared;
    ConversionPtr last;
    {
        std::lock_guard lock(device.queueMutex);
        auto it = preparedLocked(device, &header);
        if (it != device.prepared.end())
            prepared = it->conversion;
        last = device.lastConversion;
    }
    // Conversions are never changed once made, so they are compared outside the lock.
    if (prepared && sameSource(*prepared, header))
        return prepared;
    if (last && sameSource(*last, header))
        return last;
    ConversionPtr made = convert(header, device.format);
    std::lock_guard lock(device.queueMutex);
    device.lastConversion = made;
    return made;
}

}

void applyMasterVolume(AudioMixer& mixer)
{
    const DWORD volume = g_masterVolume.load();
    mixer.setMasterGain(gainOf(LOWORD(volume)), gainOf(HIWORD(volume)));
}

UINT waveOutGetNumDevs()
{
    return audioMixer() ? 1 : 0;
}

MMRESULT waveOutGetDevCaps(UINT_PTR deviceId, WAVEOUTCAPS* caps, UINT size)
{
    if (!caps || size < sizeof(WAVEOUTCAPS))
        return MMSYSERR_INVALPARAM;
    if ((deviceId != 0 && deviceId != WAVE_MAPPER) || !audioMixer())
        return MMSYSERR_BADDEVICEID;
    *caps = WAVEOUTCAPS {};
    const char16_t name[] = u"Mixer";
    std::copy(std::begin(name), std::end(name), caps->szPname);
    caps->wChannels = 2;
    caps->dwSupport = WAVECAPS_VOLUME;
    return MMSYSERR_NOERROR;
}

namespace {

MMRESULT openDevice(HWAVEOUT* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags)
{
    if (!format)
        return MMSYSERR_INVALPARAM;
    if (deviceId != 0 && deviceId != WAVE_MAPPER)
        return MMSYSERR_BADDEVICEID;
    const DWORD callbackType = flags & CALLBACK_TYPEMASK;
    if (callbackType != CALLBACK_NULL && callbackType != CALLBACK_FUNCTION)
        return MMSYSERR_INVALFLAG;
    std::shared_ptr<AudioMixer> mixer = audioMixer();
    if (!mixer)
        return MMSYSERR_NODRIVER;
    PcmFormat pcm { format->nChannels, format->wBitsPerSample, static_cast<int32_t>(format->nSamplesPerSec) };
    if (format->wFormatTag != WAVE_FORMAT_PCM || !isSupportedPcm(pcm))
        return WAVERR_BADFORMAT;
    if (flags & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    if (!handle)
        return MMSYSERR_INVALPARAM;

    auto device = std::make_unique<WaveOutDevice>();
    device->mixer = mixer;
    device->format = pcm;
    device->proc = callbackType == CALLBACK_FUNCTION ? reinterpret_cast<WAVEOUTPROC>(callback) : nullptr;
    device->instance = instance;
    device->queued.reserve(kHeadersReserve);
    device->prepared.reserve(kHeadersReserve);
    device->dropped.reserve(kHeadersReserve);
    device->voice = mixer->addVoice({ &onBufferDone, device.get() });
    try {
        Devices& d = devices();
        std::lock_guard lock(d.mutex);
        d.open.insert(device.get());
    } catch (const std::bad_alloc&) {
        mixer->removeVoice(device->voice);
        throw;
    }
    *handle = device.release();
    return MMSYSERR_NOERROR;
}

MMRESULT prepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size)
{
    WaveOutDevice* device = deviceOf(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!validHeader(header, size) || (!header->lpData && header->dwBufferLength > 0))
        return MMSYSERR_INVALPARAM;
    PreparedBuffer buffer { header, conversionOf(*device, *header) };
    {
        std::lock_guard lock(device->queueMutex);
        auto it = preparedLocked(*device, header);
        if (it != device->prepared.end())
            std::swap(*it, buffer);
        else
            device->prepared.push_back(std::move(buffer));
    }
    header->dwFlags = (header->dwFlags | WHDR_PREPARED) & ~WHDR_DONE;
    return MMSYSERR_NOERROR;
}

}

// Opening a device and preparing a buffer allocate (the device record, the buffer's conversion
// to the mixer's format, which is as large as the sound): without the memory they report
// MMSYSERR_NOMEM, as the device's driver does, and change nothing.
MMRESULT waveOutOpen(HWAVEOUT* handle, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags)
{
    try {
        return openDevice(handle, deviceId, format, callback, instance, flags);
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    }
}

MMRESULT waveOutClose(HWAVEOUT handle)
{
    WaveOutDevice* device = deviceOf(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard lock(device->queueMutex);
        if (!device->queued.empty())
            return WAVERR_STILLPLAYING;
    }
    {
        Devices& d = devices();
        std::lock_guard lock(d.mutex);
        d.open.erase(device);
    }
    // Waits out a callback of this device that the mixer may be running.
    device->mixer->removeVoice(device->voice);
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size)
{
    try {
        return prepareHeader(handle, header, size);
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    }
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size)
{
    WaveOutDevice* device = deviceOf(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!validHeader(header, size))
        return MMSYSERR_INVALPARAM;
    PreparedBuffer released;
    {
        std::lock_guard lock(device->queueMutex);
        if (std::find(device->queued.begin(), device->queued.end(), header) != device->queued.end())
            return WAVERR_STILLPLAYING;
        auto it = preparedLocked(*device, header);
        if (it != device->prepared.end()) {
            released = std::move(*it);
            device->prepared.erase(it);
        }
    }
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size)
{
    WaveOutDevice* device = deviceOf(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!validHeader(header, size))
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    {
        std::lock_guard lock(device->queueMutex);
        if (std::find(device->queued.begin(), device->queued.end(), header) != device->queued.end())
            return WAVERR_STILLPLAYING;
        device->queued.push_back(header);
    }
    const bool looped = (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP);
    const uint64_t loops = looped ? header->dwLoops : 1;
    // The mixer plays the conversion's frames and keeps the conversion alive meanwhile.
    ConversionPtr conversion = conversionOf(*device, *header);
    AudioMixer::Samples frames(conversion, &conversion->frames);
    header->dwFlags &= ~WHDR_DONE;
    if (!device->mixer->play(device->voice, std::move(frames), loops, reinterpret_cast<uintptr_t>(header))) {
        takeQueued(*device, header);
        return MMSYSERR_ERROR;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT handle)
{
    WaveOutDevice* device = deviceOf(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    // The device's vector is borrowed to collect the tags and given back before any report, since
    // a report may close the device. A reset on another thread meanwhile uses a new vector.
    std::vector<uintptr_t> dropped;
    {
        std::lock_guard lock(device->queueMutex);
        dropped.swap(device->dropped);
    }
    dropped.clear();
    device->mixer->stopVoice(device->voice, dropped);
    if (dropped.size() > kHeadersReserve) {
        for (uintptr_t tag : dropped)
            reportDone(*device, reinterpret_cast<WAVEHDR*>(tag));
        return MMSYSERR_NOERROR;
    }
    uintptr_t tags[kHeadersReserve];
    const size_t count = dropped.size();
    std::copy(dropped.begin(), dropped.end(), tags);
    dropped.clear();
    {
        std::lock_guard lock(device->queueMutex);
        if (dropped.capacity() > device->dropped.capacity())
            device->dropped.swap(dropped);
    }
    for (size_t i = 0; i < count; ++i)
        reportDone(*device, reinterpret_cast<WAVEHDR*>(tags[i]));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT handle)
{
    // Nothing is ever paused here, so there is nothing to resume.
    return deviceOf(handle) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutGetPosition(HWAVEOUT handle, MMTIME* time, UINT size)
{
    WaveOutDevice* device = deviceOf(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!time || size < sizeof(MMTIME))
        return MMSYSERR_INVALPARAM;
    const uint64_t frames = device->mixer->framesPlayed(device->voice);
    const uint64_t sourceFrames = frames * static_cast<uint64_t>(device->format.sampleRate) / AudioMixer::kRate;
    switch (time->wType) {
    case TIME_SAMPLES:
        time->u.sample = static_cast<DWORD>(sourceFrames);
        break;
    case TIME_BYTES:
        time->u.cb = static_cast<DWORD>(sourceFrames * static_cast<uint64_t>(device->format.channels * device->format.bitsPerSample / 8));
        break;
    default:
        // Milliseconds are the answer for any format the device does not keep.
        time->wType = TIME_MS;
        time->u.ms = static_cast<DWORD>(frames * 1000 / AudioMixer::kRate);
        break;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT handle, DWORD* volume)
{
    if (!volume)
        return MMSYSERR_INVALPARAM;
    if (!handle) {
        *volume = g_masterVolume.load();
        return MMSYSERR_NOERROR;
    }
    WaveOutDevice* device = deviceOf(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    *volume = device->volume.load();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT handle, DWORD volume)
{
    if (!handle) {
        g_masterVolume.store(volume);
        if (std::shared_ptr<AudioMixer> mixer = audioMixer())
            applyMasterVolume(*mixer);
        return MMSYSERR_NOERROR;
    }
    WaveOutDevice* device = deviceOf(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    device->volume.store(volume);
    device->mixer->setVoiceGain(device->voice, gainOf(LOWORD(volume)));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPlaybackRate(HWAVEOUT handle, DWORD*)
{
    return deviceOf(handle) ? MMSYSERR_NOTSUPPORTED : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutSetPlaybackRate(HWAVEOUT handle, DWORD)
{
    return deviceOf(handle) ? MMSYSERR_NOTSUPPORTED : MMSYSERR_INVALHANDLE;
}

}
