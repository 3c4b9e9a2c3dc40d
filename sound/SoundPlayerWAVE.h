#pragma once
// The WAVE player: one sound held in memory as a RIFF WAVE file, played through the wave-out
// device. Realize takes the samples out of the file copy into one device buffer (and drops the
// copy), prefetch prepares the buffer, start writes it; the device loops it as often as the loop
// count says and reports the end, after which the player is PREFETCHED again and can be
// started anew from the beginning.
//
//   100 --realize--> 200 --prefetch--> 300 --start--> 400 --end of sound or stop--> 300
//   300 --deallocate--> 200;  any but 0 --close--> 0
//
// The end of a sound is reported on the mixer's thread, which never touches the managed heap:
// the callback only sets a flag in a native record of the player, and the player turns it into
// state 300 the next time it is asked anything. A reset (stop) and the close wait until no
// report of the device is under way, so a report of an old buffer never lands after the next
// start.
//
// The three steps that produce the format and the samples are virtual so that a player for
// another encoding can decode to PCM and be a WAVE player from then on.
//
// Most of its failure reports end in a line break of their own; the log adds one, so each of
// those is followed by an empty line.

#include "sound/MediaInterfaces.h"
#include "sound/WaveFile.h"
#include "wince/WaveOut.h"

#include <atomic>
#include <cstdint>

class SoundPlayerWAVE : public FullMediaPlayer {
public:
    // A new player holding a copy of size bytes from `bytes` (class id 97), in state 100; null
    // when the heap is exhausted. Without a copy (no memory) it is a player whose realize fails.
    static SoundPlayerWAVE* create(const uint8_t* bytes, int32_t size);

    void realize() override;
    void prefetch() override;
    void start() override;
    void stop() override;
    void deallocate() override;
    void close() override;
    int64_t setMediaTime(int64_t now) override;
    int64_t getMediaTime() override;
    int32_t getState() override;
    int64_t getDuration() override;
    String* getContentType() override;
    void setLoopCount(int32_t count) override;

    int32_t getLevel() override { return m_level; }
    bool isMuted() override { return m_muted != 0; }
    int32_t setLevel(int32_t level) override;
    void setMute(bool mute) override { m_muted = mute ? 1 : 0; }

    int32_t getMinRate() override { return 50000; }
    int32_t getMaxRate() override { return 200000; }
    int32_t getRate() override;
    int32_t setRate(int32_t rate) override;
    int32_t setTempo(int32_t tempo) override { return setRate(tempo); }
    int32_t getTempo() override { return getRate(); }

    void release() override { close(); }

    // The steps of realize. readSoundFileHeader: the file's format and where its samples are
    // (false without a file copy or for a file that does not begin with "RIFF"). initWaveFormat:
    // fills the wave format, the PCM length and the duration. readSoundFilePcmData: a new
    // block of the PCM length holding the samples, or -1.
    virtual bool readSoundFileHeader(media::WaveFileHeader& header);
    virtual bool initWaveFormat();
    virtual int32_t readSoundFilePcmData(uint8_t** data);

    // For tests: the loop count the next start plays (after setLoopCount's mapping), the format
    // and the length of the samples.
    uint32_t bufferLoops() const { return m_waveHeader.dwLoops; }
    const wince::WAVEFORMATEX& waveFormat() const { return m_waveFormat; }
    uint32_t pcmLength() const { return m_pcmDataLength; }

protected:
    void construct(const uint8_t* bytes, int32_t size);
    // A finished sound (reported by the device) makes a started player prefetched again.
    void takeDeviceReport();

    // The native record the device's callback writes.
    struct DeviceReport {
        std::atomic<bool> done { false };
    };
    static void waveOutCallback(wince::HWAVEOUT device, wince::UINT message, wince::DWORD_PTR instance,
                                wince::DWORD_PTR header, wince::DWORD_PTR);

    uint8_t* m_pSoundFileData;
    wince::WAVEFORMATEX m_waveFormat;
    wince::HWAVEOUT m_hWaveOut;
    wince::WAVEHDR m_waveHeader;
    uint32_t m_soundFileDataSize;
    uint32_t m_pcmDataLength;
    size_t m_pcmDataOffset;
    int32_t m_state;
    int32_t m_loopCount;
    int32_t m_level;
    uint32_t m_deviceVolume;
    uint8_t m_volumeSupported;
    uint8_t m_muted;
    int64_t m_duration;
    DeviceReport* m_report;
};
