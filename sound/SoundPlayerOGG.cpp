#include "sound/SoundPlayerOGG.h"

#include "runtime/Log.h"
#include "runtime/ObjectManager.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// Tremor reads the stream through the callbacks below, from the player's copy in memory. It is
// named outside the anonymous namespace because the player's Decoder, a member type of a class
// with external linkage, holds one.
struct OggMemoryStream {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

namespace {

using MemoryStream = OggMemoryStream;

size_t readMemory(void* target, size_t size, size_t count, void* source)
{
    auto* stream = static_cast<MemoryStream*>(source);
    if (size == 0)
        return 0;
    const size_t wanted = size * count / size == count ? size * count : 0;
    const size_t n = std::min(wanted, stream->size - stream->position) / size;
    std::memcpy(target, stream->data + stream->position, n * size);
    stream->position += n * size;
    return n;
}

int seekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* stream = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<ogg_int64_t>(stream->position); break;
    case SEEK_END: base = static_cast<ogg_int64_t>(stream->size); break;
    default: return -1;
    }
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(stream->size))
        return -1;
    stream->position = static_cast<size_t>(target);
    return 0;
}

int closeMemory(void*)
{
    return 0;
}

long tellMemory(void* source)
{
    return static_cast<long>(static_cast<MemoryStream*>(source)->position);
}

}

struct SoundPlayerOGG::Decoder {
    OggMemoryStream stream;
    OggVorbis_File file {};
    int32_t channels = 0;
    int32_t rate = 0;
    int64_t durationMs = 0;
};

std::atomic<int32_t> SoundPlayerOGG::s_fileCounter { 0 };

SoundPlayerOGG* SoundPlayerOGG::create(const uint8_t* bytes, int32_t size)
{
    SoundPlayerOGG* player = tolv::allocObject<SoundPlayerOGG>(javax_microedition_media_Player::kInterfaceId);
    if (!player)
        return nullptr;
    player->construct(bytes, size);
    ++s_fileCounter;
    return player;
}

int32_t SoundPlayerOGG::fileCounter()
{
    return s_fileCounter.load();
}

void SoundPlayerOGG::closeDecoder()
{
    if (!m_decoder)
        return;
    ov_clear(&m_decoder->file);
    delete m_decoder;
    m_decoder = nullptr;
}

bool SoundPlayerOGG::readSoundFileHeader(media::WaveFileHeader& header)
{
    if (!m_pSoundFileData)
        return false;
    closeDecoder();
    auto* decoder = new (std::nothrow) Decoder;
    if (!decoder) {
        tolv::log("SoundPlayerOGG: no memory for the decoder; the sound stays silent");
        return false;
    }
    decoder->stream = { m_pSoundFileData, m_soundFileDataSize, 0 };
    // Opened as a file is: seekable, so Tremor checks the stream through to its last page and
    // knows its length. A stream it does not accept leaves the sound silent.
    const ov_callbacks seekable { &readMemory, &seekMemory, &closeMemory, &tellMemory };
    if (ov_open_callbacks(&decoder->stream, &decoder->file, nullptr, 0, seekable) != 0) {
        // A failed open leaves nothing for ov_clear to release.
        delete decoder;
        tolv::log("SoundPlayerOGG: not an Ogg Vorbis stream; the sound stays silent");
        return false;
    }
    m_decoder = decoder;
    const vorbis_info* info = ov_info(&decoder->file, -1);
    decoder->channels = info ? info->channels : 0;
    decoder->rate = info ? static_cast<int32_t>(info->rate) : 0;
    decoder->durationMs = ov_time_total(&decoder->file, -1);
    // Whether the device plays these channels at this rate is for the device to say.
    header = media::WaveFileHeader {};
    header.formatTag = wince::WAVE_FORMAT_PCM;
    header.channels = static_cast<uint16_t>(decoder->channels);
    header.samplesPerSec = static_cast<uint32_t>(decoder->rate);
    header.bitsPerSample = 16;
    header.blockAlign = static_cast<uint16_t>(decoder->channels * 2);
    header.avgBytesPerSec = header.samplesPerSec * header.blockAlign;
    return true;
}

bool SoundPlayerOGG::initWaveFormat()
{
    media::WaveFileHeader header;
    if (!readSoundFileHeader(header))
        return false;
    m_waveFormat = wince::WAVEFORMATEX {};
    m_waveFormat.wFormatTag = header.formatTag;
    m_waveFormat.nChannels = header.channels;
    m_waveFormat.nSamplesPerSec = header.samplesPerSec;
    m_waveFormat.nAvgBytesPerSec = header.avgBytesPerSec;
    m_waveFormat.nBlockAlign = header.blockAlign;
    m_waveFormat.wBitsPerSample = header.bitsPerSample;
    m_duration = m_decoder->durationMs > 0 ? m_decoder->durationMs * 1000 : 0;
    return true;
}

int32_t SoundPlayerOGG::readSoundFilePcmData(uint8_t** data)
{
    if (!m_decoder)
        return -1;
    // The decoded samples collect in a block that grows by 4096 bytes when a chunk does not fit;
    // it starts at the stream's announced size, when it has one, so it seldom grows at all.
    // Every allocation here is a plain one that can fail: a sound that does not fit in memory
    // fails the realize, it never throws into the game.
    constexpr size_t kStep = 4096;
    size_t capacity = kStep;
    const ogg_int64_t frames = ov_pcm_total(&m_decoder->file, -1);
    if (frames > 0)
        capacity = std::max<size_t>(kStep, static_cast<size_t>(std::min<ogg_int64_t>(frames * m_decoder->channels * 2, kMaxPcmBytes)));
    auto* decoded = static_cast<uint8_t*>(std::malloc(capacity));
    if (!decoded) {
        tolv::log("SoundPlayerOGG::readSoundFilePcmData(): decodedDataBuffer == NULL\n  tried to malloc %d bytes", static_cast<int>(capacity));
        closeDecoder();
        return -1;
    }
    size_t total = 0;
    uint8_t chunk[4096];
    int section = 0;
    for (;;) {
        const long n = ov_read(&m_decoder->file, reinterpret_cast<char*>(chunk), sizeof(chunk), &section);
        if (n == OV_HOLE)
            continue;
        if (n <= 0)
            break;
        if (total + static_cast<size_t>(n) > kMaxPcmBytes) {
            tolv::log("SoundPlayerOGG: the stream decodes to more than %u bytes; the rest is dropped", kMaxPcmBytes);
            break;
        }
        if (total + static_cast<size_t>(n) > capacity) {
            const size_t grown = capacity + kStep;
            auto* larger = static_cast<uint8_t*>(std::realloc(decoded, grown));
            if (!larger) {
                tolv::log("SoundPlayerOGG::readSoundFilePcmData(): decodedDataBuffer == NULL\n  tried to realloc %d bytes", static_cast<int>(grown));
                std::free(decoded);
                closeDecoder();
                return -1;
            }
            decoded = larger;
            capacity = grown;
        }
        std::memcpy(decoded + total, chunk, static_cast<size_t>(n));
        total += static_cast<size_t>(n);
    }
    closeDecoder();
    // Whole frames only.
    total -= total % static_cast<size_t>(m_waveFormat.nBlockAlign ? m_waveFormat.nBlockAlign : 1);
    m_pcmDataLength = static_cast<uint32_t>(total);
    if (total == 0) {
        std::free(decoded);
        return -1;
    }
    auto* block = static_cast<uint8_t*>(std::calloc(total, 1));
    if (!block) {
        tolv::log("SoundPlayerOGG::readSoundFilePcmData(): *ppData == NULL\n  tried to calloc %d bytes", static_cast<int>(m_pcmDataLength));
        std::free(decoded);
        return -1;
    }
    std::memcpy(block, decoded, total);
    std::free(decoded);
    *data = block;
    return static_cast<int32_t>(m_pcmDataLength);
}

void SoundPlayerOGG::close()
{
    if (m_state == CLOSED)
        return;
    --s_fileCounter;
    closeDecoder();
    SoundPlayerWAVE::close();
}
