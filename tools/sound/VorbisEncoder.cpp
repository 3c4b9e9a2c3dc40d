/*
 * Encodes mono float samples as one Ogg Vorbis stream at a fixed VBR quality, appending each Ogg
 * page's header and body to a byte vector. The three Vorbis header packets are queued and flushed
 * first; the samples then go into the analysis buffer in chunks, and after each chunk the drain
 * step turns ready blocks into packets and full pages. An empty write marks the end, and a last
 * flush emits the partial page. useVorbisEncoder hands encodeVorbis to installVorbisEncoder.
 */
#include "tools/sound/VorbisEncoder.h"

#include "tools/sound/OggMusic.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace tools {

namespace {

// Quality 0.2 of -0.1..1: music loops of a few seconds at 22,050 Hz mono stay near 40 kbit/s.
constexpr float kQuality = 0.2f;
// Samples handed to the analysis buffer per call; 2,500 samples go in as 1,024, 1,024 and 452.
constexpr size_t kChunk = 1024;

void appendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}

std::vector<uint8_t> encodeVorbis(const std::vector<float>& samples, int32_t rate, uint32_t serial, std::string& error)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // A non-zero result means libvorbisenc has no mode for one channel at this rate and quality;
    // only info needs clearing, since nothing else is initialised yet.
    if (vorbis_encode_init_vbr(&info, 1, rate, kQuality) != 0) {
        vorbis_info_clear(&info);
        error = "no Vorbis mode for mono at " + std::to_string(rate) + " Hz";
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));

    ogg_packet header, commentHeader, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // The audio starts on a page of its own, as decoders expect.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    // Runs every block the analysis has ready through analysis and bitrate management, and queues
    // each packet. pageout only yields full pages, so a part-filled page waits for more packets or
    // the final flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    appendPage(out, page);
            }
        }
    };
    for (size_t at = 0; at < samples.size(); at += kChunk) {
        const size_t n = std::min(kChunk, samples.size() - at);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            buffer[0][i] = std::clamp(samples[at + i], -1.0f, 1.0f);
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // Writing zero samples marks the end of the stream, so the analysis releases its last partial
    // block and the end-of-stream packet, which the drain after it collects.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    // Flushes whatever the last pageout left behind, so the final page is written even if it is
    // not full.
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    // Each state is cleared in the reverse of its initialisation.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

void useVorbisEncoder() { installVorbisEncoder(&encodeVorbis); }

}
