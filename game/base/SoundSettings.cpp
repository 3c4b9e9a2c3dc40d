/*
 * Turns the save record's switches into channel volumes, keeps the race music choice and runs the
 * vibration throttle and the screen-shake state. startMusicIfIdle plays whatever chooseRaceMusic
 * last stored. startScreenShake and vibrateIfEnabled reach vibrate only while
 * SaveRecord::vibrationOn is set.
 */
#include "game/base/SoundSettings.h"

#include "game/base/LifecycleStatics.h"
#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "runtime/Exceptions.h"
#include "runtime/Throwable.h"

void SoundSettings::chooseRaceMusic(int32_t soundId)
{
    musicSoundId = soundId;
}

void SoundSettings::applySoundSettings()
{
    Util::setSoundVolume(0, SaveRecord::musicOn ? 100 : 0);
    // The effects volume is set only when the music volume raised nothing, so a failure on channel
    // 0 skips channel 1 and is caught just below.
    if (!tolv::exceptionPending())
        Util::setSoundVolume(1, SaveRecord::effectsOn ? 100 : 0);
    if (java_lang_Throwable* caught = tolv::catchPending({ tolv::exc::Exception }))
        caught->printStackTrace();
}

void SoundSettings::startMusicIfIdle()
{
    if (!Util::isSoundPlayingGuarded(0))
        Util::playSound(musicSoundId, 0, 1);
}

void SoundSettings::vibrate(int32_t ms)
{
    // Example: with nextVibrationTime at 1200, calls at frame time 1150 or 1200 do nothing; one at
    // 1201 vibrates and moves the throttle to 1401.
    if (LifecycleStatics::frameTime.get() <= nextVibrationTime.get())
        return;
    javax_microedition_lcdui_Display* screen = LifecycleStatics::display;
    if (tolv::nullCheck(screen))
        screen->vibrate(ms);
    nextVibrationTime = LifecycleStatics::frameTime.get() + 200;
}

void SoundSettings::vibrateIfEnabled(int32_t ms)
{
    if (SaveRecord::vibrationOn)
        vibrate(ms);
}

void SoundSettings::startScreenShake(int32_t duration, int32_t ampX, int32_t ampY, int32_t strength)
{
    if (shakeTime >= 1 && shakeStrength > strength) {
        if (SaveRecord::vibrationOn)
            vibrate(shakeDuration);
        return;
    }
    shakeDuration = duration;
    shakeAmpX = ampX;
    shakeAmpY = ampY;
    shakeStrength = strength;
    shakeSign = 1;
    shakeTime = duration;
    if (SaveRecord::vibrationOn)
        vibrate(duration);
}
