#pragma once
// The sound settings:
//
// The music to play, the switches turned into channel volumes, vibration throttled to once per
// 200 ms, and the screen shake the race renderer reads each frame. Everything here queues sound
// commands (through Util's requests) or calls the Display; nothing talks to a player. The
// switches are the save record's (SaveRecord::musicOn, effectsOn, vibrationOn); the frame time
// and the Display are the canvas's (LifecycleStatics).

#include "runtime/Statics.h"

#include <cstdint>

struct SoundSettings {
    // The sound id of the race music (2..5).
    static inline tolv::Static<int32_t> musicSoundId;
    static void chooseMusic(int32_t soundId) { musicSoundId = soundId; }
    // The sound id of the front-end music. Nothing assigns it, so sound 0 is the front-end
    // music.
    static inline tolv::Static<int32_t> menuMusic;
    // The earliest frame time at which the next vibration may start.
    static inline tolv::Static<int64_t> nextVibrationTime;
    // The running screen shake: length, time left, amplitudes, the sign the renderer alternates
    // (1 at the start) and the strength that decides whether a new shake replaces it.
    static inline tolv::Static<int32_t> shakeDuration;
    static inline tolv::Static<int32_t> shakeTime;
    static inline tolv::Static<int32_t> shakeAmpX;
    static inline tolv::Static<int32_t> shakeAmpY;
    static inline tolv::Static<int32_t> shakeSign;
    static inline tolv::Static<int32_t> shakeStrength;

    // Channel 0 at 100 when music is on, else 0; channel 1 likewise for the effects. An
    // exception of the volume check is caught and its trace printed.
    static void applySoundSettings();
    // Plays the race music on channel 0 when nothing plays there.
    static void startMusicIfIdle();
    // Vibrates for ms when the frame time is past the throttle, and moves the throttle to
    // 200 ms after this frame.
    static void vibrate(int32_t ms);
    static void vibrateIfEnabled(int32_t ms);
    // Starts a shake unless a stronger one runs (then only vibrates for that one's length); a
    // shake of equal strength replaces the running one.
    static void startScreenShake(int32_t duration, int32_t ampX, int32_t ampY, int32_t strength);
};
