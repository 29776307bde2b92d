/*
 * Encodes interleaved 16-bit PCM into an Ogg Vorbis byte stream in memory, and can write that
 * stream to a file. Encode sets up an SEncoder and puts the three header packets on pages of their
 * own. It then feeds the samples in blocks and drains finished blocks into pages after each one.
 * Last, it marks the end of the stream and flushes what is left. WriteFile only wraps Encode
 * around WriteFileSafely.
 */
#include "platform/CSoundOggWriter.h"

#include "core/SafeFileWrite.h"

#include <vorbis/vorbisenc.h>

namespace {

// Fixed, not random, so the stream's serial number never makes two encodings of the same samples
// differ.
const int kSerialNumber = 0x4d4f5256;
// Frames handed to the analysis buffer per call; 10000 frames go in as 4096, 4096 and 1808.
const int kFramesPerBlock = 4096;

// An Ogg page is its header bytes followed by its body bytes.
void AppendPage(const ogg_page& page, std::vector<uint8_t>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// The encoder's state, released in one place whatever happens.
struct SEncoder {
    vorbis_info m_info;
    vorbis_comment m_comment;
    vorbis_dsp_state m_dsp;
    vorbis_block m_block;
    ogg_stream_state m_stream;
    int m_bAnalysis = 0;
    int m_bStream = 0;

    SEncoder()
    {
        vorbis_info_init(&m_info);
        vorbis_comment_init(&m_comment);
    }
    ~SEncoder()
    {
        if (m_bStream) ogg_stream_clear(&m_stream);
        if (m_bAnalysis) {
            vorbis_block_clear(&m_block);
            vorbis_dsp_clear(&m_dsp);
        }
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }

    // Moves every finished block through the bit-rate manager into pages.
    void Drain(std::vector<uint8_t>& out)
    {
        // Each ready block is analysed and passed through the bit-rate manager; pageout gives only
        // full pages, and the rest waits in the stream for a later page or the final flush.
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet)) {
                ogg_stream_packetin(&m_stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&m_stream, &page)) AppendPage(page, out);
            }
        }
    }
};

} // namespace

int CSoundOggWriter::Encode(const int16_t* pSamples, int64_t nFrames, int nChannels, int nRate,
                            float fQuality, std::vector<uint8_t>& out)
{
    // Zero frames with null samples passes, and gives a stream of headers only.
    if ((nChannels != 1 && nChannels != 2) || nRate <= 0 || nFrames < 0 || (nFrames > 0 && !pSamples))
        return 0;
    SEncoder encoder;
    // Returning here leaves m_bAnalysis at 0, so the destructor clears only info and comment.
    if (vorbis_encode_init_vbr(&encoder.m_info, nChannels, nRate, fQuality) != 0) return 0;
    vorbis_comment_add_tag(&encoder.m_comment, "ENCODER", "soundgen");
    // m_bAnalysis is set only once both the dsp and the block exist.
    if (vorbis_analysis_init(&encoder.m_dsp, &encoder.m_info) != 0) return 0;
    vorbis_block_init(&encoder.m_dsp, &encoder.m_block);
    encoder.m_bAnalysis = 1;
    ogg_stream_init(&encoder.m_stream, kSerialNumber);
    encoder.m_bStream = 1;

    ogg_packet header, comment, codebooks;
    // The identification, comment and codebook packets must enter the stream in this order.
    vorbis_analysis_headerout(&encoder.m_dsp, &encoder.m_comment, &header, &comment, &codebooks);
    ogg_stream_packetin(&encoder.m_stream, &header);
    ogg_stream_packetin(&encoder.m_stream, &comment);
    ogg_stream_packetin(&encoder.m_stream, &codebooks);
    ogg_page page;
    // The audio starts on a page of its own.
    while (ogg_stream_flush(&encoder.m_stream, &page)) AppendPage(page, out);

    for (int64_t nDone = 0; nDone < nFrames;) {
        // nBlock is the smaller of the frames left and kFramesPerBlock, so the cast to int cannot
        // overflow.
        int nBlock = static_cast<int>(nFrames - nDone < kFramesPerBlock ? nFrames - nDone : kFramesPerBlock);
        float** ppBuffer = vorbis_analysis_buffer(&encoder.m_dsp, nBlock);
        for (int i = 0; i < nBlock; ++i) {
            for (int c = 0; c < nChannels; ++c) {
                // Splits the interleaved frames into per-channel planes, scaled so that -32768
                // maps to -1.0.
                ppBuffer[c][i] = pSamples[(nDone + i) * nChannels + c] / 32768.0f;
            }
        }
        vorbis_analysis_wrote(&encoder.m_dsp, nBlock);
        encoder.Drain(out);
        nDone += nBlock;
    }
    // Writing 0 frames marks the end, so the encoder releases its last blocks.
    vorbis_analysis_wrote(&encoder.m_dsp, 0);
    encoder.Drain(out);
    while (ogg_stream_flush(&encoder.m_stream, &page)) AppendPage(page, out);
    return 1;
}

int CSoundOggWriter::WriteFile(const char* pszPath, const int16_t* pSamples, int64_t nFrames, int nChannels,
                               int nRate, float fQuality)
{
    if (!pszPath) return 0;
    std::vector<uint8_t> bytes;
    if (!Encode(pSamples, nFrames, nChannels, nRate, fQuality, bytes)) return 0;
    // The answer is WriteFileSafely's own.
    return WriteFileSafely(pszPath, bytes.data(), bytes.size());
}
