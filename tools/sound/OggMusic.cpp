/*
 * Keeps one process-wide Vorbis encoder pointer in an atomic. installVorbisEncoder sets it and
 * writeOgg encodes through it. A missing encoder or empty output is reported as an issue and gives
 * nullopt.
 */
#include "tools/sound/OggMusic.h"

#include <atomic>

namespace tools {

namespace {

std::atomic<VorbisEncoderFunction> s_encoder { nullptr };

}

void installVorbisEncoder(VorbisEncoderFunction encoder) { s_encoder.store(encoder); }

bool vorbisEncoderInstalled() { return s_encoder.load() != nullptr; }

std::optional<std::vector<uint8_t>> writeOgg(const std::vector<float>& samples, int32_t rate, uint32_t serial, const std::string& sourceName,
                                             Issues& issues)
{
    // The pointer is loaded once, so the check and the call use the same encoder.
    VorbisEncoderFunction encoder = s_encoder.load();
    if (!encoder) {
        issues.push_back({ sourceName, 0, "Ogg output needs the Vorbis encoder, which only the archive builder links (tools::useVorbisEncoder)" });
        return std::nullopt;
    }
    std::string error;
    std::vector<uint8_t> bytes = encoder(samples, rate, serial, error);
    if (bytes.empty()) {
        issues.push_back({ sourceName, 0, "the Vorbis encoder failed: " + (error.empty() ? std::string("no output") : error) });
        return std::nullopt;
    }
    return bytes;
}

}
