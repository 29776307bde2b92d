#include "platform/CSoundOgg.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

IMPLEMENT_CLASS(CSoundOgg, CSound)

namespace {

typedef CSoundOgg::SDataSource SDataSource;

size_t SourceRead(void* pDestination, size_t nElementSize, size_t nCount, void* pDataSource)
{
    SDataSource* pSource = static_cast<SDataSource*>(pDataSource);
    if (nElementSize == 0 || nCount == 0) return 0;
    if (pSource->m_bIsFile) return std::fread(pDestination, nElementSize, nCount, pSource->m_pFile);
    int64_t nLeft = pSource->m_nSize - pSource->m_nPosition;
    if (nLeft <= 0) return 0;
    size_t nElements = std::min<size_t>(nCount, static_cast<size_t>(nLeft) / nElementSize);
    size_t nBytes = nElements * nElementSize;
    if (nBytes) std::memcpy(pDestination, pSource->m_pData + pSource->m_nPosition, nBytes);
    pSource->m_nPosition += static_cast<int64_t>(nBytes);
    return nElements;
}

int SourceSeek(void* pDataSource, ogg_int64_t nOffset, int nOrigin)
{
    SDataSource* pSource = static_cast<SDataSource*>(pDataSource);
    if (pSource->m_bIsFile)
        return fseeko(pSource->m_pFile, static_cast<off_t>(nOffset), nOrigin) == 0 ? 0 : -1;
    int64_t nBase = 0;
    switch (nOrigin) {
    case SEEK_SET:
        nBase = 0;
        break;
    case SEEK_CUR:
        nBase = pSource->m_nPosition;
        break;
    case SEEK_END:
        nBase = pSource->m_nSize;
        break;
    default:
        return -1;
    }
    // Offsets that would overflow are as far outside the data as any other.
    if ((nOffset > 0 && nBase > INT64_MAX - nOffset) || (nOffset < 0 && nBase + nOffset < 0)) return -1;
    pSource->m_nPosition = std::min<int64_t>(nBase + nOffset, pSource->m_nSize);
    return 0;
}

int SourceClose(void* pDataSource)
{
    // The file itself is closed by CSoundOgg::Close.
    SDataSource* pSource = static_cast<SDataSource*>(pDataSource);
    if (pSource->m_bIsFile)
        fseeko(pSource->m_pFile, 0, SEEK_SET);
    else
        pSource->m_nPosition = 0;
    return 0;
}

long SourceTell(void* pDataSource)
{
    SDataSource* pSource = static_cast<SDataSource*>(pDataSource);
    if (pSource->m_bIsFile) return static_cast<long>(ftello(pSource->m_pFile));
    return static_cast<long>(pSource->m_nPosition);
}

const ov_callbacks kCallbacks = {SourceRead, SourceSeek, SourceClose, SourceTell};

// Consecutive holes tolerated in one read before the data counts as ended.
const int kMaxHoles = 64;

} // namespace

CSoundOgg::CSoundOgg() = default;

CSoundOgg::~CSoundOgg() { Close(); }

void CSoundOgg::Close()
{
    if (m_pDecoder) ov_clear(m_pDecoder.get());
    m_pDecoder.reset();
    m_pSource.reset();
    std::vector<uint8_t>().swap(m_memory);
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
    m_bInMemory = 0;
    m_nDecodedSize = 0;
    m_nFileSize = 0;
    m_nFrequency = 0;
    m_nBitsPerSample = 0;
    m_nReadPosition = 0;
    m_nDecoderPosition = 0;
    m_nFormat = 0;
    m_nChannels = 0;
}

int CSoundOgg::Open(const char* pszPath, int bInMemory)
{
    Close();
    m_bInMemory = bInMemory ? 1 : 0;
    FILE* pFile = pszPath ? std::fopen(pszPath, "rb") : nullptr;
    if (!pFile) return 0;
    int64_t nSize = -1;
    if (fseeko(pFile, 0, SEEK_END) == 0) nSize = ftello(pFile);
    if (nSize < 0 || fseeko(pFile, 0, SEEK_SET) != 0) {
        std::fclose(pFile);
        Close();
        return 0;
    }
    m_nFileSize = nSize;
    m_pSource.reset(new SDataSource());
    if (m_bInMemory) {
        try {
            m_memory.resize(static_cast<size_t>(nSize));
        } catch (const std::bad_alloc&) {
            LogProblem("out of memory", pszPath);
            std::fclose(pFile);
            Close();
            return 0;
        }
        size_t nRead = nSize ? std::fread(m_memory.data(), 1, static_cast<size_t>(nSize), pFile) : 0;
        std::fclose(pFile);
        if (nRead != static_cast<size_t>(nSize)) {
            LogProblem("read error", pszPath);
            Close();
            return 0;
        }
        m_pSource->m_pData = m_memory.data();
    } else {
        m_pFile = pFile;
        m_pSource->m_pFile = pFile;
    }
    m_pSource->m_nSize = nSize;
    m_pSource->m_bIsFile = !m_bInMemory;

    m_pDecoder.reset(new OggVorbis_File());
    if (ov_open_callbacks(m_pSource.get(), m_pDecoder.get(), nullptr, 0, kCallbacks) < 0) {
        // A failed open has already cleared the decoder state.
        m_pDecoder.reset();
        LogProblem("not an Ogg Vorbis stream", pszPath);
        Close();
        return 0;
    }
    vorbis_info* pInfo = ov_info(m_pDecoder.get(), -1);
    ogg_int64_t nSamples = ov_pcm_total(m_pDecoder.get(), -1);
    if (!pInfo || nSamples < 0 || pInfo->rate <= 0 || pInfo->rate > INT_MAX || pInfo->channels <= 0) {
        LogProblem("Ogg Vorbis stream without a length or rate", pszPath);
        Close();
        return 0;
    }
    // The length comes from the file's last granule position: a forged one
    // must not overflow the decoded size.
    if (nSamples > INT64_MAX / (2 * static_cast<int64_t>(pInfo->channels))) {
        LogProblem("Ogg Vorbis stream longer than any sound", pszPath);
        Close();
        return 0;
    }
    m_nFrequency = static_cast<int>(pInfo->rate);
    m_nBitsPerSample = 16;
    m_nChannels = pInfo->channels;
    m_nDecodedSize = static_cast<int64_t>(nSamples) * 2 * m_nChannels;
    if (m_nChannels == 1)
        m_nFormat = kFormatMono16;
    else if (m_nChannels == 2)
        m_nFormat = kFormatStereo16;
    else
        LogProblem("only 1 or 2 channels are supported", pszPath);
    return 1;
}

int64_t CSoundOgg::Decode(uint8_t* pBuffer, int64_t nCount)
{
    int64_t nWritten = 0;
    int nHoles = 0;
    while (nWritten < nCount) {
        int nAsk = static_cast<int>(std::min<int64_t>(nCount - nWritten, 1 << 20));
        int nStream = 0;
        long nRead =
            ov_read(m_pDecoder.get(), reinterpret_cast<char*>(pBuffer + nWritten), nAsk, 0, 2, 1, &nStream);
        if (nRead == OV_HOLE) {
            // A gap in the data: the decoder goes on after it.
            if (++nHoles > kMaxHoles) break;
            continue;
        }
        if (nRead <= 0) break;
        nHoles = 0;
        vorbis_info* pInfo = ov_info(m_pDecoder.get(), nStream);
        if (!pInfo || pInfo->channels != m_nChannels) {
            // A chained stream that changes its layout: the rest is not this sound.
            std::memset(pBuffer + nWritten, 0, static_cast<size_t>(nRead));
            break;
        }
        nWritten += nRead;
    }
    return nWritten;
}

int64_t CSoundOgg::DecodePartialFrame(uint8_t* pBuffer, int64_t nSkip, int64_t nCount)
{
    uint8_t frame[4];
    int64_t nFrame = 2 * static_cast<int64_t>(m_nChannels);
    int64_t nDecoded = Decode(frame, nFrame);
    m_nDecoderPosition += nDecoded;
    int64_t nCopied = std::min(nCount, nDecoded - nSkip);
    if (nCopied <= 0) return 0;
    std::memcpy(pBuffer, frame + nSkip, static_cast<size_t>(nCopied));
    return nCopied;
}

int64_t CSoundOgg::Read(void* pBuffer, int64_t nPosition, int64_t nCount)
{
    int64_t nFrame = 2 * static_cast<int64_t>(m_nChannels);
    if (!m_pDecoder || !pBuffer || nFrame <= 0 || nFrame > 4 || nPosition < 0 || nPosition > m_nDecodedSize)
        return 0;
    if (nCount == -1) nCount = m_nDecodedSize;
    if (nCount <= 0) return 0;
    nCount = std::min(nCount, m_nDecodedSize - nPosition);
    int64_t nSkip = nPosition % nFrame;
    int64_t nAligned = nPosition - nSkip;
    if (nAligned != m_nDecoderPosition) {
        if (ov_pcm_seek(m_pDecoder.get(), nAligned / nFrame) != 0) return 0;
        m_nDecoderPosition = nAligned;
    }
    uint8_t* pOut = static_cast<uint8_t*>(pBuffer);
    std::memset(pOut, 0, static_cast<size_t>(nCount));
    int64_t nWritten = 0;
    int bEnded = 0;
    // A position inside a sample frame: the frame's later bytes first.
    if (nSkip) {
        nWritten = DecodePartialFrame(pOut, nSkip, nCount);
        bEnded = nWritten < std::min(nCount, nFrame - nSkip);
    }
    if (!bEnded) {
        int64_t nWhole = (nCount - nWritten) - (nCount - nWritten) % nFrame;
        int64_t nDecoded = Decode(pOut + nWritten, nWhole);
        m_nDecoderPosition += nDecoded;
        nWritten += nDecoded;
        // A count that ends inside a sample frame: the frame's first bytes.
        if (nDecoded == nWhole && nWritten < nCount)
            nWritten += DecodePartialFrame(pOut + nWritten, 0, nCount - nWritten);
    }
    m_nReadPosition = nPosition + nWritten;
    return nWritten;
}

void CSoundOgg::Rewind()
{
    if (!m_pDecoder) return;
    ov_pcm_seek(m_pDecoder.get(), 0);
    m_nReadPosition = 0;
    m_nDecoderPosition = 0;
}
