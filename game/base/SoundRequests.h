#pragma once
// The sound requests: game code writes SoundRequests::playSound and the rest. Each request
// applies the player's settings and queues a command for HalvixPlayer.
//
// Channel volumes (Util::channelVolume) work as switches: 0 turns a channel off, so playSound
// queues nothing for it; they are all 0 until the settings are applied.
//
// Play priorities (smaller wins): 0 for sound 12 (the start signal), 1 for sounds 7 and 8 and
// for the current race music, 2 for everything else.

#include "classlib/util/Random.h"
#include "runtime/Statics.h"

#include <cstdint>

struct SoundRequests {
    // The generator the music choice draws from.
    static inline tolv::Static<java_util_Random*> random;
    // A new generator from `seed`.
    static void seedRandom(int64_t seed);

    static void initSound(int32_t soundCount, int32_t volume);
    // Raises Exception (after printing string constant 4 and the value) for a volume outside
    // 0..100; a playing channel set to 0 gets a stop.
    static void setSoundVolume(int32_t channel, int32_t volume);
    // loops 0 plays endlessly.
    static void playSound(int32_t soundId, int32_t channel, int32_t loops);
    static void prepareSound(int32_t soundId, int32_t channel);
    static void stopSound(int32_t channel);
    static void pauseSound(int32_t channel);
    static void resumeSound(int32_t channel);
    static void freeChannel(int32_t channel);
    static void freeSound(int32_t slot);
    // Whether the channel plays; false when asking raises an Exception.
    static bool isSoundPlayingGuarded(int32_t channel);
    // One of the race tracks 2..5 at random.
    static void pickRandomMusic();
};
