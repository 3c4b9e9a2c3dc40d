/*
 * Plays one RIFF WAVE sound through the wave-out device as a media player moving through
 * UNREALIZED, REALIZED, PREFETCHED, STARTED and CLOSED. realize reads the header from the file
 * copy, copies the samples into the buffer that m_waveHeader points to, and opens device 0 with a
 * callback whose instance word is the native DeviceReport. prefetch prepares that buffer and start
 * writes it. The callback only sets the report's flag, and getState and the state-changing calls
 * except close first turn that flag into STARTED → PREFETCHED through takeDeviceReport.
 */
#include "sound/SoundPlayerWAVE.h"

#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace wince;

namespace {

// Both flags on the single buffer make it a loop of its own, so one write plays it dwLoops times.
constexpr DWORD kLoopFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;

}

SoundPlayerWAVE* SoundPlayerWAVE::create(const uint8_t* bytes, int32_t size)
{
    SoundPlayerWAVE* player = tolv::allocObject<SoundPlayerWAVE>(javax_microedition_media_Player::kInterfaceId);
    if (player)
        player->construct(bytes, size);
    return player;
}

void SoundPlayerWAVE::construct(const uint8_t* bytes, int32_t size)
{
    m_state = UNREALIZED;
    m_level = 100;
    m_loopCount = 0;
    // A negative size counts as 0 and makes no copy; a failed malloc leaves m_pSoundFileData null,
    // so the later realize fails in readSoundFileHeader.
    m_soundFileDataSize = size > 0 ? static_cast<uint32_t>(size) : 0;
    if (size > 0 && bytes) {
        m_pSoundFileData = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
        if (m_pSoundFileData)
            std::memcpy(m_pSoundFileData, bytes, static_cast<size_t>(size));
        else
            tolv::log("SoundPlayerWAVE(): failed to allocate memory for %d bytes\n", size);
    }
}

void SoundPlayerWAVE::waveOutCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
    // Runs on the device's thread: the instance word is the m_report pointer given to waveOutOpen,
    // and the atomic store lets the player's thread see the end.
    if (message == MM_WOM_DONE && instance)
        reinterpret_cast<DeviceReport*>(instance)->done.store(true);
}

void SoundPlayerWAVE::takeDeviceReport()
{
    // exchange reads and clears the flag in one step, so one end report moves the state only once;
    // the flag is consumed only while STARTED, and start clears any leftover before it writes.
    if (m_state == STARTED && m_report && m_report->done.exchange(false))
        m_state = PREFETCHED;
}

bool SoundPlayerWAVE::readSoundFileHeader(media::WaveFileHeader& header)
{
    if (!m_pSoundFileData)
        return false;
    // A file that does not begin with "RIFF" fails the realize without a word.
    return media::readWaveHeader(m_pSoundFileData, m_soundFileDataSize, header);
}

bool SoundPlayerWAVE::initWaveFormat()
{
    media::WaveFileHeader header;
    if (!readSoundFileHeader(header))
        return false;
    m_waveFormat = WAVEFORMATEX {};
    m_waveFormat.wFormatTag = header.formatTag;
    m_waveFormat.nChannels = header.channels;
    m_waveFormat.nSamplesPerSec = header.samplesPerSec;
    m_waveFormat.nAvgBytesPerSec = header.avgBytesPerSec;
    m_waveFormat.nBlockAlign = header.blockAlign;
    m_waveFormat.wBitsPerSample = header.bitsPerSample;
    m_pcmDataLength = header.dataLength;
    m_pcmDataOffset = header.dataOffset;
    // The duration as the device's players reckon it: the whole file (header included) at the
    // bytes per millisecond of one channel, in whole milliseconds; 0 when that rate is 0.
    const uint32_t bytesPerMs = header.samplesPerSec / 1000 * header.bitsPerSample / 8;
    // Example: 22050 Hz, 16 bits, a 44144-byte file: 22050 / 1000 = 22, 22 * 16 / 8 = 44 bytes per
    // ms, 44144 / 44 = 1003, so 1003000; below 1000 samples per second the rate truncates to 0.
    m_duration = bytesPerMs ? static_cast<int64_t>(m_soundFileDataSize / bytesPerMs) * 1000 : 0;
    return true;
}

int32_t SoundPlayerWAVE::readSoundFilePcmData(uint8_t** data)
{
    if (!m_pSoundFileData) {
        tolv::log("SoundPlayerWAVE::readSoundFilePcmData(): m_pSoundFileData == NULL\n");
        return -1;
    }
    if (m_pcmDataLength == 0) {
        tolv::log("SoundPlayerWAVE::readSoundFilePcmData(): m_pcmDataLength <= 0\n");
        return -1;
    }
    // The block belongs to the caller: realize stores it in m_waveHeader.lpData, and realize's
    // failure path and close release it with free, matching this calloc.
    auto* block = static_cast<uint8_t*>(std::calloc(m_pcmDataLength, 1));
    if (!block) {
        tolv::log("SoundPlayerWAVE::readSoundFilePcmData(): *ppData == NULL\n  tried to calloc %d bytes", static_cast<int32_t>(m_pcmDataLength));
        return -1;
    }
    // The header reader cut the length to the bytes the file copy holds behind the header.
    std::memcpy(block, m_pSoundFileData + m_pcmDataOffset, m_pcmDataLength);
    *data = block;
    return static_cast<int32_t>(m_pcmDataLength);
}

void SoundPlayerWAVE::realize()
{
    if (m_state != UNREALIZED)
        return;
    if (!initWaveFormat())
        return;
    m_waveHeader = WAVEHDR {};
    m_waveHeader.dwFlags = kLoopFlags;
    m_waveHeader.dwLoops = static_cast<DWORD>(m_loopCount);
    uint8_t* pcm = nullptr;
    if (readSoundFilePcmData(&pcm) == -1) {
        tolv::log("SoundPlayerWAVE::realize(): readSoundFilePcmData returned -1.\n");
        return;
    }
    m_waveHeader.lpData = pcm;
    m_waveHeader.dwBufferLength = m_pcmDataLength;

    if (waveOutGetNumDevs() >= 1) {
        // The report is made once and kept across failed attempts; it must exist before
        // waveOutOpen because its address is the callback's instance word.
        if (!m_report)
            m_report = new (std::nothrow) DeviceReport;
        if (!m_report)
            tolv::log("SoundPlayerWAVE::realize(): no memory for the device's report");
        else if (waveOutOpen(&m_hWaveOut, 0, &m_waveFormat, reinterpret_cast<DWORD_PTR>(&SoundPlayerWAVE::waveOutCallback),
                        reinterpret_cast<DWORD_PTR>(m_report), CALLBACK_FUNCTION)
            == MMSYSERR_NOERROR)
            m_state = REALIZED;
        WAVEOUTCAPS caps {};
        if (waveOutGetDevCaps(0, &caps, sizeof(caps)) == MMSYSERR_NOERROR && (caps.dwSupport & WAVECAPS_VOLUME))
            m_volumeSupported = 1;
    }
    if (m_state != REALIZED) {
        // Without a device the samples go again and the file copy stays, so a later realize
        // can still succeed.
        std::free(m_waveHeader.lpData);
        m_waveHeader.lpData = nullptr;
        m_hWaveOut = nullptr;
        return;
    }
    // From here the samples live in the buffer and no call returns the player to UNREALIZED, so
    // the file copy is no longer needed.
    m_loopCount = 1;
    std::free(m_pSoundFileData);
    m_pSoundFileData = nullptr;
}

void SoundPlayerWAVE::prefetch()
{
    // Taking the report first turns a finished player into PREFETCHED, which then returns at the
    // next check instead of preparing the buffer twice.
    takeDeviceReport();
    if (m_state == UNREALIZED)
        realize();
    if (m_state != REALIZED)
        return;
    if (waveOutPrepareHeader(m_hWaveOut, &m_waveHeader, sizeof(m_waveHeader)) != MMSYSERR_NOERROR)
        return;
    DWORD volume = 0;
    if (m_volumeSupported && waveOutGetVolume(m_hWaveOut, &volume) == MMSYSERR_NOERROR) {
        m_deviceVolume = volume;
        // The level follows the low word of the device volume: 0x8000 gives 32768 * 100 / 65535 =
        // 50; the raw value is kept for close to restore.
        m_level = static_cast<int32_t>(LOWORD(volume) * 100 / 65535);
    }
    m_state = PREFETCHED;
}

void SoundPlayerWAVE::start()
{
    takeDeviceReport();
    if (m_state == UNREALIZED) {
        realize();
        if (m_state != REALIZED)
            return;
    }
    if (m_state == REALIZED) {
        prefetch();
        if (m_state != PREFETCHED)
            return;
    }
    if (m_state != PREFETCHED || m_muted)
        return;
    // m_report exists here, since PREFETCHED is reached only after a successful realize; clearing
    // the flag keeps a report from an earlier write, such as one ended by stop's reset, from
    // ending this play.
    m_report->done.store(false);
    if (waveOutWrite(m_hWaveOut, &m_waveHeader, sizeof(m_waveHeader)) == MMSYSERR_NOERROR)
        m_state = STARTED;
}

void SoundPlayerWAVE::stop()
{
    takeDeviceReport();
    if (m_state != STARTED)
        return;
    waveOutReset(m_hWaveOut);
    m_state = PREFETCHED;
}

void SoundPlayerWAVE::deallocate()
{
    takeDeviceReport();
    if (m_state != PREFETCHED)
        return;
    waveOutUnprepareHeader(m_hWaveOut, &m_waveHeader, sizeof(m_waveHeader));
    m_state = REALIZED;
}

void SoundPlayerWAVE::close()
{
    if (m_state == CLOSED)
        return;
    // Stopping first lets the deallocate below find PREFETCHED, so the buffer is unprepared before
    // it is freed.
    static_cast<javax_microedition_media_Player*>(this)->stop();
    // A null device would be the master volume, which a player never changes.
    if (m_volumeSupported && m_hWaveOut)
        waveOutSetVolume(m_hWaveOut, m_deviceVolume);
    deallocate();
    std::free(m_waveHeader.lpData);
    m_waveHeader.lpData = nullptr;
    if (m_hWaveOut) {
        // Nothing may still be queued (a report of it could reach the freed record).
        waveOutReset(m_hWaveOut);
        waveOutClose(m_hWaveOut);
        m_hWaveOut = nullptr;
    }
    std::free(m_pSoundFileData);
    m_pSoundFileData = nullptr;
    delete m_report;
    m_report = nullptr;
    m_pcmDataLength = 0;
    // CLOSED matches none of the states that realize, prefetch, start, stop and deallocate act on,
    // so each of them returns at once from now on.
    m_state = CLOSED;
}

int64_t SoundPlayerWAVE::setMediaTime(int64_t now)
{
    if (now > 0)
        tolv::log("WARNING: setMediaTime(long64 now) not implemented for now > 0\n");
    else
        waveOutRestart(m_hWaveOut);
    return now;
}

int64_t SoundPlayerWAVE::getMediaTime()
{
    if (m_state == CLOSED) {
        tolv::raiseNew(tolv::exc::IllegalStateException);
        return 0;
    }
    MMTIME time {};
    time.wType = TIME_MS;
    // The device may answer in another format than the one asked for; only a millisecond answer is
    // used, scaled by 1000 as the duration is, and anything else gives -1.
    if (waveOutGetPosition(m_hWaveOut, &time, sizeof(time)) == MMSYSERR_NOERROR && time.wType == TIME_MS)
        return static_cast<int64_t>(time.u.ms) * 1000;
    return -1;
}

int32_t SoundPlayerWAVE::getState()
{
    takeDeviceReport();
    return m_state;
}

int64_t SoundPlayerWAVE::getDuration()
{
    if (m_state == CLOSED) {
        tolv::raiseNew(tolv::exc::IllegalStateException);
        return 0;
    }
    return m_duration;
}

String* SoundPlayerWAVE::getContentType()
{
    if (m_state == CLOSED || m_state == UNREALIZED) {
        tolv::raiseNew(tolv::exc::IllegalStateException);
        return nullptr;
    }
    return tolv::newString("audio/x-wav");
}

void SoundPlayerWAVE::setLoopCount(int32_t count)
{
    // Negative means endless and maps to the largest int32, and 0 maps to 1: -1 gives 2147483647,
    // 0 gives 1, 3 stays 3.
    m_loopCount = count < 0 ? 0x7FFFFFFF : count == 0 ? 1 : count;
    // Once the buffer exists the count goes straight into it, so a count set after realize
    // (as the sound queue does) is the one the next start plays.
    if (m_waveHeader.lpData)
        m_waveHeader.dwLoops = static_cast<DWORD>(m_loopCount);
}

int32_t SoundPlayerWAVE::setLevel(int32_t level)
{
    const int32_t before = m_level;
    // Example: 150 is clamped to 100; 50 becomes 50 * 65535 / 100 = 32767 in the low word, the
    // high word left 0. The level is stored and the old one returned even without volume support.
    level = std::clamp(level, 0, 100);
    m_level = level;
    if (m_volumeSupported && m_hWaveOut)
        waveOutSetVolume(m_hWaveOut, static_cast<DWORD>(level * 65535 / 100) & 0xFFFF);
    return before;
}

int32_t SoundPlayerWAVE::getRate()
{
    if (!m_hWaveOut)
        return -1;
    DWORD rate = 0;
    if (waveOutGetPlaybackRate(m_hWaveOut, &rate) != MMSYSERR_NOERROR)
        return -1;
    // The device rate is 16.16 fixed point: 0x10000 is 1.0 and gives 100000, 0x8000 gives 50000;
    // the clamp keeps the answer between getMinRate and getMaxRate.
    const float factor = std::clamp(static_cast<float>(rate) / 65536.0f, 0.5f, 2.0f);
    return static_cast<int32_t>(factor * 100000.0f);
}

int32_t SoundPlayerWAVE::setRate(int32_t rate)
{
    if (!m_hWaveOut || rate < 0)
        return -1;
    DWORD current = 0;
    if (waveOutGetPlaybackRate(m_hWaveOut, &current) != MMSYSERR_NOERROR)
        return -1;
    // Example: 150000 gives 1.5, written as 98304 after rounding with the added 0.5; 0 and 1000000
    // are clamped to 0.5 and 2.0. The rate read before the change is returned, unclamped.
    const float factor = std::clamp(static_cast<float>(rate) * 0.00001f, 0.5f, 2.0f);
    if (waveOutSetPlaybackRate(m_hWaveOut, static_cast<DWORD>(factor * 65536.0f + 0.5f)) != MMSYSERR_NOERROR)
        return -1;
    return static_cast<int32_t>(static_cast<float>(current) / 65536.0f * 100000.0f);
}
