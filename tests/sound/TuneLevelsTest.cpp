// The demo's tunes as the game plays them: each one in the archive the build made, decoded the
// way its player decodes it (WAVE as it stands, Ogg Vorbis by the Ogg player through Tremor, MIDI
// through FluidSynth and the General MIDI sound font the media graph uses), and their loudness
// held together, so no tune plays markedly softer or louder than the one before it.

#include "tests/sound/SoundFixture.h"

#include "sound/SoundPlayerOGG.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PackContents.h"
#include "wince/MediaGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// The music: sounds 0 to 5 of the sound pack (the rest are effects and jingles).
constexpr int32_t kTunes = 6;

std::vector<uint8_t> demoArchive()
{
    std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sound pack's entries (string constant 3; the demo's packs are files of their own, without
// sub-packs).
std::vector<std::vector<uint8_t>> soundPack(const std::vector<uint8_t>& archive)
{
    const std::vector<std::u16string> pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
    const std::vector<uint8_t> base = tools::readArchiveEntry(archive, tools::utf16ToUtf8(pool.at(static_cast<size_t>(tolv::sc::kSoundPack))));
    std::vector<std::vector<uint8_t>> entries;
    for (const tools::PackEntryView& entry : tools::readPack({ std::span<const uint8_t>(base) }).entries)
        entries.emplace_back(entry.payload.begin(), entry.payload.end());
    return entries;
}

bool startsWith(const std::vector<uint8_t>& bytes, const char* magic)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), magic, 4) == 0;
}

// The 16-bit samples a tune plays, all channels, or nothing when its player cannot decode it.
std::optional<std::vector<int16_t>> decoded(const std::vector<uint8_t>& sound)
{
    wince::DecodedPcm pcm;
    if (startsWith(sound, "RIFF") && wince::decodeWave(sound.data(), sound.size(), pcm))
        return pcm.samples;
    if (startsWith(sound, "MThd") && wince::decodeMidi(sound.data(), sound.size(), pcm))
        return pcm.samples;
    if (!startsWith(sound, "OggS"))
        return std::nullopt;
    SoundPlayerOGG* ogg = SoundPlayerOGG::create(sound.data(), static_cast<int32_t>(sound.size()));
    uint8_t* data = nullptr;
    if (!ogg || !ogg->initWaveFormat())
        return std::nullopt;
    const int32_t bytes = ogg->readSoundFilePcmData(&data);
    if (bytes <= 0 || !data)
        return std::nullopt;
    std::vector<int16_t> samples(static_cast<size_t>(bytes) / 2);
    std::memcpy(samples.data(), data, samples.size() * 2);
    std::free(data);
    return samples;
}

// Root mean square in decibels below full scale.
double rmsDb(const std::vector<int16_t>& samples)
{
    double sum = 0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return 10 * std::log10(sum / static_cast<double>(samples.size()) / (32768.0 * 32768.0));
}

}

TEST_F(SoundTest, EveryTunePlaysAtTheLoudnessOfTheOthers)
{
    const std::vector<uint8_t> archive = demoArchive();
    ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
    const std::vector<std::vector<uint8_t>> sounds = soundPack(archive);
    ASSERT_GE(sounds.size(), static_cast<size_t>(kTunes));
    std::vector<double> levels;
    std::string report;
    for (int32_t id = 0; id < kTunes; ++id) {
        const std::optional<std::vector<int16_t>> samples = decoded(sounds[static_cast<size_t>(id)]);
        ASSERT_TRUE(samples && !samples->empty()) << "sound " << id << " does not decode";
        levels.push_back(rmsDb(*samples));
        char line[64];
        std::snprintf(line, sizeof line, "sound %d: %.1f dB (RMS %.3f)\n", id, levels.back(), std::pow(10.0, levels.back() / 20));
        report += line;
    }
    const auto [soft, loud] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LE(*loud - *soft, 2.0) << report;
    // Loud enough to carry over the effects, with room below full scale.
    EXPECT_GT(*soft, -16.0) << report;
    EXPECT_LT(*loud, -6.0) << report;
    std::printf("%s", report.c_str());
}
