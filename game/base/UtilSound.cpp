/*
 * Handles sound for the game. A per-channel volume table in Util::channelVolume gates playback,
 * and every play, prepare, stop, pause, resume and free call is passed to HalvixPlayer for its
 * channel. initSound builds that table and sets up the player; until the table exists volumeOf
 * yields 0, so playSound queues nothing. The random generator set by seedRandom drives
 * pickRandomMusic.
 */
#include "game/base/Util.h"

#include "game/base/HalvixPlayer.h"
#include "game/base/SoundSettings.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

#include <string>

namespace {

int32_t playPriority(int32_t soundId)
{
    // Sound 12 ranks 0, sounds 7 and 8 and the music sound rank 1, and all others rank 2; the rank
    // is passed to queueCommand with each Play.
    if (soundId == 12)
        return 0;
    if (soundId == 7 || soundId == 8 || soundId == SoundSettings::musicSoundId)
        return 1;
    return 2;
}

// String constant 4 followed by the value in decimal.
String* volumeMessage(int32_t volume)
{
    String* head = StaticClass::stringConstant(tolv::sc::kSoundSettingsPrefix);
    std::u16string text = head ? head->toU16String() : std::u16string();
    for (char c : std::to_string(volume))
        text.push_back(static_cast<char16_t>(c));
    return tolv::newString(std::u16string_view(text));
}

int32_t volumeOf(int32_t channel)
{
    IntArray* volumes = Util::channelVolume;
    return tolv::nullCheck(volumes) ? volumes->get(channel) : 0;
}

}

void Util::initSound(int32_t soundCount, int32_t)
{
    Util::makeChannelVolumes();
    HalvixPlayer::init(soundCount);
}

void Util::seedRandom(int64_t seed)
{
    random = java_util_Random::create(seed);
}

void Util::setSoundVolume(int32_t channel, int32_t volume)
{
    // The message is built before the range check, even for valid volumes. check receives the
    // out-of-range condition, and an exception pending afterwards leaves the table unchanged.
    String* message = volumeMessage(volume);
    Util::check(volume < 0 || volume > 100, message);
    if (tolv::exceptionPending())
        return;
    IntArray* volumes = Util::channelVolume;
    if (!tolv::nullCheck(volumes))
        return;
    volumes->set(channel, volume);
    if (tolv::exceptionPending())
        return;
    const bool playing = HalvixPlayer::isPlaying(channel);
    // Only a drop to 0 affects playback; any other change just updates the table.
    if (playing && volume == 0)
        HalvixPlayer::requestStop(channel);
}

void Util::playSound(int32_t soundId, int32_t channel, int32_t loops)
{
    const int32_t volume = volumeOf(channel);
    // A muted channel or a failed volume read plays nothing. Negative ids are skipped as well, and
    // every play asks for volume 100.
    if (tolv::exceptionPending() || volume == 0)
        return;
    if (soundId >= 0)
        HalvixPlayer::queueCommand(channel, HalvixPlayer::Play, soundId, playPriority(soundId), 100, loops);
}

void Util::prepareSound(int32_t soundId, int32_t channel)
{
    if (soundId >= 0)
        HalvixPlayer::queueCommand(channel, HalvixPlayer::Prepare, soundId, 0, -1, -1);
}

void Util::stopSound(int32_t channel) { HalvixPlayer::requestStop(channel); }
void Util::pauseSound(int32_t channel) { HalvixPlayer::requestPause(channel); }
void Util::resumeSound(int32_t channel) { HalvixPlayer::requestResume(channel); }
void Util::freeChannel(int32_t channel) { HalvixPlayer::requestFree(channel); }

void Util::freeSound(int32_t slot)
{
    HalvixPlayer::freeSoundData(slot);
}

bool Util::isSoundPlayingGuarded(int32_t channel)
{
    const bool playing = HalvixPlayer::isPlaying(channel);
    // An Exception raised by isPlaying is caught here and reported as not playing.
    if (tolv::catchPending({ tolv::exc::Exception }))
        return false;
    return playing;
}

void Util::pickRandomMusic()
{
    java_util_Random* generator = random;
    if (!tolv::nullCheck(generator))
        return;
    const int32_t r = generator->nextInt(100);
    if (tolv::exceptionPending())
        return;
    // r is 0 to 99, so jrem(r, 4) + 2 is 2 to 5; for example, r 37 gives 3.
    SoundSettings::chooseRaceMusic(tolv::jrem(r, 4) + 2);
}
