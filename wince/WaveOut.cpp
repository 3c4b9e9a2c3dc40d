#include "wince/WaveOut.h"

#include <atomic>

namespace wince {

namespace {

std::atomic<DWORD> g_volume { 0xFFFFFFFF };

}

UINT waveOutGetVolume(HWAVEOUT, DWORD* volume)
{
    if (!volume)
        return MMSYSERR_INVALPARAM;
    *volume = g_volume.load(std::memory_order_relaxed);
    return MMSYSERR_NOERROR;
}

UINT waveOutSetVolume(HWAVEOUT, DWORD volume)
{
    g_volume.store(volume, std::memory_order_relaxed);
    return MMSYSERR_NOERROR;
}

}
