#pragma once
// Seam to the sound command queue (HalvixPlayer) and the sound settings (Util's sound
// functions, cGame::applySoundSettings). The pause of the MIDlet calls stopAll on the main
// thread while the game thread may be inside update: the queue guards itself with its own lock.

#include "game/core/seams/Seam.h"

struct SoundSeam {
    struct Hooks {
        std::function<void(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)> queueCommand;
        std::function<void()> update;
        std::function<void()> stopAll;
        std::function<int32_t(int32_t)> getCurrentSound;
        std::function<void(int32_t, int32_t)> initSound;
        std::function<void(int32_t)> setMasterVolume;
        std::function<void(int32_t, int32_t, int32_t)> playSound;
        std::function<bool(int32_t)> isSoundPlayingGuarded;
        std::function<void()> applySoundSettings;
    };
    static Hooks& hooks();

    // Command kinds of the queue.
    static constexpr int32_t kPlay = 3;
    static constexpr int32_t kStop = 4;
    static constexpr int32_t kPause = 5;
    static constexpr int32_t kResume = 6;

    // HalvixPlayer::queueCommand (channel, kind, a, b, c, d).
    static void queueCommand(int32_t channel, int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d)
    {
        seam::call(hooks().queueCommand, "sound", "HalvixPlayer::queueCommand", channel, kind, a, b, c, d);
    }
    static void queueSimpleCommand(int32_t channel, int32_t kind) { queueCommand(channel, kind, -1, -1, -1, -1); }
    static void update() { seam::call(hooks().update, "sound", "HalvixPlayer::update"); }
    static void stopAll() { seam::call(hooks().stopAll, "sound", "HalvixPlayer::stopAll"); }
    // -1 (no sound) while unavailable.
    static int32_t getCurrentSound(int32_t channel)
    {
        return seam::call(hooks().getCurrentSound, "sound", "HalvixPlayer::getCurrentSound", int32_t { -1 }, channel);
    }
    static void initSound(int32_t count, int32_t volume) { seam::call(hooks().initSound, "sound", "Util::initSound", count, volume); }
    static void setMasterVolume(int32_t volume) { seam::call(hooks().setMasterVolume, "sound", "HalvixPlayer::setMasterVolume", volume); }
    static void playSound(int32_t id, int32_t channel, int32_t loops)
    {
        seam::call(hooks().playSound, "sound", "Util::playSound", id, channel, loops);
    }
    // false (silent) while unavailable.
    static bool isSoundPlayingGuarded(int32_t channel)
    {
        return seam::call(hooks().isSoundPlayingGuarded, "sound", "Util::isSoundPlayingGuarded", false, channel);
    }
    static void applySoundSettings() { seam::call(hooks().applySoundSettings, "sound", "cGame::applySoundSettings"); }
};
