#pragma once
// The device's master volume word: left channel in the low 16 bits, right in the high 16 bits.
// Only the stored value exists here; the sound output reads it as its master gain.

#include "wince/WinTypes.h"

namespace wince {

constexpr UINT MMSYSERR_NOERROR = 0;
constexpr UINT MMSYSERR_INVALPARAM = 11;

// `device` is ignored: there is one master volume. Full volume until set.
UINT waveOutGetVolume(HWAVEOUT device, DWORD* volume);
UINT waveOutSetVolume(HWAVEOUT device, DWORD volume);

}
