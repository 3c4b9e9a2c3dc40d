// Players whose C++ allocations fail: the realize fails and the player stays UNREALIZED, nothing
// is thrown into the caller, and the same player realizes and plays once memory is back.

#include "tests/sound/FailingNew.h"
#include "tests/sound/SoundFixture.h"

#include "sound/SoundPlayerOGG.h"
#include "sound/SoundPlayerWAVE.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace sound_test;

namespace {

// Reads the fixture from the directory the build passes in QM_SOUND_FIXTURES; a missing file gives
// an empty vector, which the test asserts against.
std::vector<uint8_t> oggFixture()
{
    std::ifstream in(std::filesystem::path(QM_SOUND_FIXTURES) / "mono22050.ogg", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}

// Both players are created before FailingNew makes allocations fail, so only realize and start run
// out of memory. Inside the scope each must swallow the failure and stay at 100. Once the scope
// ends, a single start realizes, prefetches and plays the very same player, so the failed attempt
// left nothing half done.
TEST_F(SoundTest, APlayerWithoutMemoryFailsItsRealizeAndNeverThrows)
{
    const std::vector<uint8_t> wave = waveFile(stereoRamp(441), 2, 16, 44100);
    const std::vector<uint8_t> ogg = oggFixture();
    ASSERT_FALSE(ogg.empty());
    struct Case {
        const char* name;
        SoundPlayerWAVE* player;
    };
    const Case cases[] = {
        { "wave", SoundPlayerWAVE::create(wave.data(), static_cast<int32_t>(wave.size())) },
        { "ogg", SoundPlayerOGG::create(ogg.data(), static_cast<int32_t>(ogg.size())) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        javax_microedition_media_Player* p = media::asPlayer(c.player);
        ASSERT_NE(p, nullptr);
        {
            FailingNew failing;
            EXPECT_NO_THROW(p->realize());
            EXPECT_NO_THROW(p->start());
        }
        EXPECT_EQ(p->getState(), 100);
        p->start();
        EXPECT_EQ(p->getState(), 400) << "the sound plays once memory is back";
        p->close();
        EXPECT_EQ(p->getState(), 0);
    }
}

// A prefetch that can't allocate its buffer leaves the player at 200 rather than undoing the
// realize, and the next prefetch, with memory back, reaches 300.
TEST_F(SoundTest, APreparedBufferWithoutMemoryLeavesThePlayerRealized)
{
    const std::vector<uint8_t> wave = waveFile(stereoRamp(441), 2, 16, 44100);
    javax_microedition_media_Player* p = media::asPlayer(SoundPlayerWAVE::create(wave.data(), static_cast<int32_t>(wave.size())));
    p->realize();
    ASSERT_EQ(p->getState(), 200);
    {
        FailingNew failing;
        EXPECT_NO_THROW(p->prefetch());
    }
    EXPECT_EQ(p->getState(), 200);
    p->prefetch();
    EXPECT_EQ(p->getState(), 300);
    p->close();
}
