#pragma once
// The wave-out device calls, over the process's mixer (AudioOutput.h). Each waveOutOpen is a
// voice of the mixer, so one device can be opened many times at once, as the device's software
// mixer allowed. Formats: PCM, 8-bit unsigned or 16-bit signed, mono or stereo, 4,000 to
// 96,000 samples per second. A buffer's samples are converted to the mixer's format when its
// header is prepared; the device keeps the conversion with a copy of the bytes it was made from,
// and a write or a later prepare whose bytes are still the same reuses it (a compare, no
// conversion, no allocation). Bytes changed in place are converted again when written.
//
// A written buffer plays its loop count times when it carries WHDR_BEGINLOOP | WHDR_ENDLOOP
// (a count of 0 plays once) and then the callback function gets MM_WOM_DONE with the header,
// on the mixer's thread. The header itself is never written from that thread: WHDR_DONE is not
// set, and whether a buffer is still queued is kept by the device. waveOutReset delivers
// MM_WOM_DONE for every dropped buffer on the calling thread before it returns, and after
// waveOutReset or waveOutClose returns no earlier callback of that device can still arrive.
//
// Volume: a device's volume is a linear gain from the low 16 bits, applied to both channels (the
// device does not report WAVECAPS_LRVOLUME). A null device handle reaches the master volume:
// left channel in the low 16 bits, right in the high 16 bits; it scales everything mixed and is
// never written by the devices. Playback rate is not supported.

#include "wince/WinTypes.h"

#include <cstddef>

namespace wince {

class AudioMixer;

using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using MMRESULT = UINT;

constexpr UINT MMSYSERR_NOERROR = 0;
constexpr UINT MMSYSERR_ERROR = 1;
constexpr UINT MMSYSERR_BADDEVICEID = 2;
constexpr UINT MMSYSERR_INVALHANDLE = 5;
constexpr UINT MMSYSERR_NODRIVER = 6;
constexpr UINT MMSYSERR_NOMEM = 7;
constexpr UINT MMSYSERR_NOTSUPPORTED = 8;
constexpr UINT MMSYSERR_INVALFLAG = 10;
constexpr UINT MMSYSERR_INVALPARAM = 11;
constexpr UINT WAVERR_BADFORMAT = 32;
constexpr UINT WAVERR_STILLPLAYING = 33;
constexpr UINT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;
constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD; // 957

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_BEGINLOOP = 0x04;
constexpr DWORD WHDR_ENDLOOP = 0x08;
constexpr DWORD WHDR_INQUEUE = 0x10;

constexpr DWORD WAVECAPS_PITCH = 0x01;
constexpr DWORD WAVECAPS_PLAYBACKRATE = 0x02;
constexpr DWORD WAVECAPS_VOLUME = 0x04;
constexpr DWORD WAVECAPS_LRVOLUME = 0x08;

constexpr UINT TIME_MS = 0x01;
constexpr UINT TIME_SAMPLES = 0x02;
constexpr UINT TIME_BYTES = 0x04;

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct WAVEHDR {
    BYTE* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};

struct WAVEOUTCAPS {
    WORD wMid;
    WORD wPid;
    DWORD vDriverVersion;
    WCHAR szPname[32];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;
};

struct MMTIME {
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u;
};

// The callback function of CALLBACK_FUNCTION: (device, message, instance, parameter 1, parameter 2).
using WAVEOUTPROC = void (*)(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCaps(UINT_PTR deviceId, WAVEOUTCAPS* caps, UINT size);
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutReset(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
MMRESULT waveOutGetPosition(HWAVEOUT device, MMTIME* time, UINT size);
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
MMRESULT waveOutGetPlaybackRate(HWAVEOUT device, DWORD* rate);
MMRESULT waveOutSetPlaybackRate(HWAVEOUT device, DWORD rate);

// Gives a newly opened mixer the current master volume (AudioOutput calls it).
void applyMasterVolume(AudioMixer& mixer);

}
