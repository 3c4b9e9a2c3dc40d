// The demo archive's sound pack, loaded and played the way the game does it: every sound id
// is a sound the queue can start (WAVE, Ogg Vorbis, and MIDI and AMR through the media graph),
// effects are short, music loops are whole bars long, and nothing is silent.

#include "game/base/HalvixPlayer.h"
#include "sound/SoundPlayerWAVE.h"
#include "sound/MediaInterfaces.h"
#include "sound/SoundPlayerOGG.h"
#include "game/base/Util.h"
#include "game/base/PackReader.h"
#include "game/base/StringTable.h"
#include "game/base/TextPack.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "wince/AudioOutput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class DemoSoundTest : public GameDataTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c = GameDataTest::config();
        c.objectsHeapSize = 2 << 20;
        c.movableHeapSize = 8 << 20;
        return c;
    }

    void SetUp() override
    {
        GameDataTest::SetUp();
        const std::filesystem::path built = QM_DEMO_ARCHIVE;
        ASSERT_TRUE(std::filesystem::exists(built)) << built << " has not been built";
        std::ifstream in(built, std::ios::binary);
        const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        writeArchiveBytes(archive);
        const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
        for (size_t i = 0; i < pool.size() && i < static_cast<size_t>(StaticClass::pool()->count()); ++i)
            setConstant(static_cast<int32_t>(i), pool[i]);
        TextPack::textEncoding = constant(game_test::kTextEncoding);
    }

    wince::ScopedManualAudio m_audio;
};

}

TEST_F(DemoSoundTest, EverySoundLoadsAndPlaysThroughTheQueue)
{
    StringTable::loadStringTable(constant(game_test::kStringTable));
    Util::initSound(22, 100);
    PackReader::packOpen(constant(3));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASSERT_EQ(PackReader::packEntryCount.get(), 22);
    // Formats: 0 audio/x-wav, 1 audio/ogg (the menu music, the first and third race tracks),
    // 2 audio/midi (the track-map music and the second race track), 3 audio/amr (the
    // objectives jingle and the take-off).
    auto formatOf = [](int32_t id) { return id == 0 || id == 2 || id == 4 ? 1 : id == 1 || id == 3 ? 2 : id == 6 || id == 18 ? 3 : 0; };
    for (int32_t id = 0; id < 22; ++id) {
        ByteArray* bytes = PackReader::packReadEntry(id);
        ASSERT_NE(bytes, nullptr) << id;
        ASSERT_EQ(PackReader::packEntryFormat.get(), formatOf(id)) << "sound " << id;
        HalvixPlayer::setSoundData(bytes, PackReader::packEntryFormat, id, 0);
    }
    PackReader::packClose();

    for (int32_t id = 0; id < 22; ++id) {
        SCOPED_TRACE(id);
        const int32_t channel = id <= 8 ? 0 : 1;
        HalvixPlayer::requestPlay(channel, id, 1, 100, 0);
        HalvixPlayer::update();
        ASSERT_TRUE(HalvixPlayer::isPlaying(channel)) << "state 400 on the manual sink";
        auto* player = media::asPlayer(HalvixPlayer::players->get(channel));
        // The media-graph player counts in 100 ns, the WAVE and Ogg players in microseconds.
        int64_t duration = formatOf(id) <= 1 ? player->getDuration() : player->getDuration() / 10;
        // The WAVE player's getDuration counts the whole file, header included, at one channel's
        // rate; how long an effect sounds comes from its samples.
        if (auto* wave = dynamic_cast<SoundPlayerWAVE*>(HalvixPlayer::players->get(channel)); wave && formatOf(id) == 0)
            duration = static_cast<int64_t>(wave->pcmLength()) * 1000000 / wave->waveFormat().nAvgBytesPerSec;
        if (id <= 5) {
            EXPECT_GE(duration, 4000000) << "a music loop of several seconds";
            EXPECT_LE(duration, 10000000);
        } else if (id <= 8) {
            EXPECT_GE(duration, 1000000) << "a jingle";
            EXPECT_LE(duration, 5000000);
        } else {
            EXPECT_LE(duration, 500000) << "an effect of at most half a second";
        }
        const std::vector<int16_t> out = m_audio.renderMs(100);
        int peak = 0;
        for (int16_t s : out)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 2000) << "audible within its first 100 ms (a whoosh swells)";
        HalvixPlayer::requestFree(channel);
        HalvixPlayer::update();
    }
}

TEST_F(DemoSoundTest, OggMusicDecodesWhole)
{
    // The builder encodes the menu music and race tracks 1 and 3 as mono Ogg Vorbis at 22,050 Hz.
    PackReader::packOpen(constant(3));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    for (int32_t id : { 0, 2, 4 }) {
        SCOPED_TRACE(id);
        ByteArray* bytes = PackReader::packReadEntry(id);
        ASSERT_NE(bytes, nullptr);
        ASSERT_EQ(PackReader::packEntryFormat.get(), 1) << "audio/ogg";
        ASSERT_GE(bytes->count(), 4);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->elements()), 4), "OggS");
        SoundPlayerOGG* ogg = SoundPlayerOGG::create(reinterpret_cast<const uint8_t*>(bytes->elements()), bytes->count());
        ASSERT_NE(ogg, nullptr);
        javax_microedition_media_Player* player = media::asPlayer(ogg);
        player->realize();
        ASSERT_EQ(player->getState(), 200) << "the stream decodes";
        EXPECT_EQ(ogg->waveFormat().nChannels, 1);
        EXPECT_EQ(ogg->waveFormat().nSamplesPerSec, 22050u);
        const size_t frames = ogg->pcmLength() / ogg->waveFormat().nBlockAlign;
        EXPECT_GT(frames, 22050u * 4) << "a loop of several seconds";
        EXPECT_LT(frames, 22050u * 10);
        player->close();
    }
    PackReader::packClose();
}

TEST_F(DemoSoundTest, TheMenuMusicUnderTheMenuClicksNeverReachesFullScale)
{
    StringTable::loadStringTable(constant(game_test::kStringTable));
    Util::initSound(22, 100);
    PackReader::packOpen(constant(3));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    for (int32_t id : { 0, 9, 10, 11 }) {
        ByteArray* bytes = PackReader::packReadEntry(id);
        ASSERT_NE(bytes, nullptr) << id;
        HalvixPlayer::setSoundData(bytes, PackReader::packEntryFormat, id, 0);
    }
    PackReader::packClose();
    auto peakOf = [](const std::vector<int16_t>& samples) {
        int peak = 0;
        for (int16_t s : samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    };

    // The music alone keeps its own level: headroom is not bought by turning everything down.
    HalvixPlayer::requestPlay(0, 0, 1, 100, 0);
    HalvixPlayer::update();
    ASSERT_TRUE(HalvixPlayer::isPlaying(0));
    const int musicPeak = peakOf(m_audio.renderMs(4000));
    EXPECT_GT(musicPeak, 24000) << "the menu music is mastered near 0.75 of full scale";
    EXPECT_LT(musicPeak, 32767);

    // Then a player clicking through the menus: the select, back and arrow clicks, one every
    // 100 ms over the music for ten seconds, so many land on its loudest notes.
    int32_t next = 9;
    std::vector<int16_t> menu;
    for (int tap = 0; tap < 100; ++tap) {
        HalvixPlayer::requestPlay(1, next, 1, 100, 0);
        HalvixPlayer::update();
        next = next == 11 ? 9 : next + 1;
        const std::vector<int16_t> slice = m_audio.renderMs(100);
        menu.insert(menu.end(), slice.begin(), slice.end());
    }
    const size_t atFullScale = static_cast<size_t>(std::count_if(menu.begin(), menu.end(), [](int16_t s) { return s >= 32767 || s <= -32767; }));
    EXPECT_EQ(atFullScale, 0u) << "peak " << peakOf(menu);
    EXPECT_GT(peakOf(menu), musicPeak) << "the clicks are heard over the music";
    HalvixPlayer::requestFree(1);
    HalvixPlayer::requestFree(0);
    HalvixPlayer::update();
}
