// The handset's clip API over a real WAVE player on the manual sink: its type and argument
// checks, and play's loop count.

#include "tests/sound/SoundFixture.h"

#include "runtime/Throwable.h"
#include "sound/AudioClip.h"
#include "sound/MediaInterfaces.h"
#include "sound/SoundPlayerWAVE.h"

#include <string>

using namespace sound_test;

namespace {

ByteArray* bytesOf(const std::vector<uint8_t>& bytes)
{
    ByteArray* array = ByteArray::create(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        array->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
    return array;
}

// The pending IllegalArgumentException's message, cleared; "none" when nothing of that class is
// pending.
std::u16string takeBadArgument()
{
    java_lang_Throwable* raised = tolv::catchPending({ tolv::exc::IllegalArgumentException });
    if (!raised || !raised->getMessage())
        return u"none";
    return raised->getMessage()->toU16String();
}

}

TEST_F(SoundTest, AudioClipRefusesAnUnknownTypeAndBadArguments)
{
    ByteArray* file = bytesOf(waveFile(stereoRamp(100), 2, 16, 44100));
    for (int32_t type : { 0, 4, -1 }) {
        EXPECT_EQ(com_samsung_util_AudioClip::create(type, file, 0, file->count()), nullptr) << type;
        const std::string number = std::to_string(type);
        EXPECT_EQ(takeBadArgument(), u"Invalid type: " + std::u16string(number.begin(), number.end()));
    }

    com_samsung_util_AudioClip* clip = com_samsung_util_AudioClip::create(1, file, 0, file->count());
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    struct Case {
        int32_t loop, volume;
        std::u16string message;
    } cases[] = {
        { 256, 3, u"Invalid loop: 256" },
        { -1, 3, u"Invalid loop: -1" },
        { 1, 6, u"Invalid volume: 6" },
        { 1, -1, u"Invalid volume: -1" },
    };
    javax_microedition_media_Player* player = media::asPlayer(clip->player);
    ASSERT_NE(player, nullptr);
    for (const Case& c : cases) {
        clip->play(c.loop, c.volume);
        EXPECT_EQ(takeBadArgument(), c.message);
        EXPECT_NE(player->getState(), 400) << "a refused play starts nothing";
    }
}

TEST_F(SoundTest, AudioClipPlaysOnceWithoutTouchingTheLoopCountAndLoopsAboveOne)
{
    // A WAVE clip made from the middle of a larger array: the copy is the clip's own.
    std::vector<uint8_t> file = waveFile(stereoRamp(100), 2, 16, 44100);
    std::vector<uint8_t> padded(7, 0xEE);
    padded.insert(padded.end(), file.begin(), file.end());
    padded.insert(padded.end(), 5, 0xEE);
    ByteArray* data = bytesOf(padded);
    com_samsung_util_AudioClip* clip = com_samsung_util_AudioClip::create(1, data, 7, static_cast<int32_t>(file.size()));
    ASSERT_NE(clip, nullptr);
    auto* wave = dynamic_cast<SoundPlayerWAVE*>(clip->player);
    ASSERT_NE(wave, nullptr) << "type 1 is WAVE";
    javax_microedition_media_Player* player = media::asPlayer(wave);

    // play(1, 3) starts the player once and leaves the loop count as it was.
    player->realize();
    player->prefetch();
    player->setLoopCount(5);
    clip->play(1, 3);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(player->getState(), 400);
    EXPECT_EQ(wave->bufferLoops(), 5u);
    clip->stop();
    EXPECT_EQ(player->getState(), 300);

    // A loop above 1 becomes the loop count.
    clip->play(3, 0);
    EXPECT_EQ(player->getState(), 400);
    EXPECT_EQ(wave->bufferLoops(), 3u);
    clip->stop();
}
