/*
 * An Ogg Vorbis sound decoded to 16-bit signed little-endian PCM, from a file kept open or from a
 * copy in memory. Open and OpenMemory fill an SDataSource that the callbacks below read for both
 * the page walk and libvorbisfile. OpenDecoder walks the pages, trims the source to the last whole
 * page, opens the decoder and derives the rate, format and decoded size. Read serves any byte
 * range of the decoded data, and it seeks only when a request does not go on from where the
 * decoder stands. Close resets all state and runs first in each open, so an object can be
 * reopened.
 */
#include "platform/CSoundOgg.h"

#include "core/CStr.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

IMPLEMENT_CLASS(CSoundOgg, CSound)

namespace {

typedef CSoundOgg::SDataSource SDataSource;

// Answers whole elements only, never past m_nSize: with size 100, position 90, element size 4 and
// count 10, nLeft is 10 and 2 elements (8 bytes) are read. The memory kind moves m_nPosition,
// while the file kind relies on the file's own position.
size_t SourceRead(void* pDestination, size_t nElementSize, size_t nCount, void* pDataSource)
{
    SDataSource* pSource = static_cast<SDataSource*>(pDataSource);
    if (nElementSize == 0 || nCount == 0) return 0;
    // Both kinds end at the source's size, which may lie before the file's end.
    const int64_t nPosition = pSource->m_bIsFile ? ftello(pSource->m_pFile) : pSource->m_nPosition;
    int64_t nLeft = pSource->m_nSize - nPosition;
    if (nPosition < 0 || nLeft <= 0) return 0;
    size_t nElements = std::min<size_t>(nCount, static_cast<size_t>(nLeft) / nElementSize);
    if (pSource->m_bIsFile) return std::fread(pDestination, nElementSize, nElements, pSource->m_pFile);
    size_t nBytes = nElements * nElementSize;
    if (nBytes) std::memcpy(pDestination, pSource->m_pData + pSource->m_nPosition, nBytes);
    pSource->m_nPosition += static_cast<int64_t>(nBytes);
    return nElements;
}

// Clamps the target to m_nSize, so with size 1000 SEEK_END -10 lands at 990 and SEEK_CUR +20 from
// 995 lands at 1000. Negative targets and unknown origins answer -1.
int SourceSeek(void* pDataSource, ogg_int64_t nOffset, int nOrigin)
{
    SDataSource* pSource = static_cast<SDataSource*>(pDataSource);
    int64_t nBase = 0;
    switch (nOrigin) {
    case SEEK_SET:
        nBase = 0;
        break;
    case SEEK_CUR:
        nBase = pSource->m_bIsFile ? ftello(pSource->m_pFile) : pSource->m_nPosition;
        if (nBase < 0) return -1;
        break;
    case SEEK_END:
        nBase = pSource->m_nSize;
        break;
    default:
        return -1;
    }
    // Offsets that would overflow are as far outside the data as any other.
    if ((nOffset > 0 && nBase > INT64_MAX - nOffset) || (nOffset < 0 && nBase + nOffset < 0)) return -1;
    const int64_t nPosition = std::min<int64_t>(nBase + nOffset, pSource->m_nSize);
    if (pSource->m_bIsFile)
        return fseeko(pSource->m_pFile, static_cast<off_t>(nPosition), SEEK_SET) == 0 ? 0 : -1;
    pSource->m_nPosition = nPosition;
    return 0;
}

// libvorbisfile calls this from ov_clear; it only rewinds the source.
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

// The order is the one ov_callbacks fixes: read, seek, close, tell.
const ov_callbacks kCallbacks = {SourceRead, SourceSeek, SourceClose, SourceTell};

// Consecutive holes tolerated in one read before the data counts as ended.
const int kMaxHoles = 64;

// Bytes handed to the page walk at a time.
const int kWalkChunk = 1 << 16;

// What a walk over the pages of a source found.
struct SPageWalk {
    int64_t m_nEnd = 0;     // end of the last whole page
    int64_t m_nSkipped = 0; // bytes before m_nEnd that belong to no whole page
};

// Walks the whole source once, page by page (each page's checksum checked),
// in time linear in its size; the source is back at its start afterwards.
SPageWalk WalkPages(SDataSource* pSource)
{
    SPageWalk walk;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_page page;
    int64_t nPosition = 0;
    int64_t nSkipped = 0;
    for (;;) {
        // A positive answer is a whole page consumed, a negative one is bytes skipped, and zero
        // means more data is needed. With 10 stray bytes and then a 4000-byte page, the walk gives
        // skipped 10 and end 4010. Stray bytes after the last whole page never reach m_nSkipped,
        // since it is only copied when a page completes.
        const long nPage = ogg_sync_pageseek(&sync, &page);
        if (nPage > 0) {
            nPosition += nPage;
            walk.m_nEnd = nPosition;
            walk.m_nSkipped = nSkipped;
        } else if (nPage < 0) {
            nPosition -= nPage;
            nSkipped -= nPage;
        } else {
            // When no buffer can be had, the walk ends as if the data had ended.
            char* pBuffer = ogg_sync_buffer(&sync, kWalkChunk);
            const size_t nRead = pBuffer ? SourceRead(pBuffer, 1, kWalkChunk, pSource) : 0;
            if (nRead == 0) break;
            ogg_sync_wrote(&sync, static_cast<long>(nRead));
        }
    }
    ogg_sync_clear(&sync);
    SourceSeek(pSource, 0, SEEK_SET);
    return walk;
}

// 1 when the source holds a page's capture pattern "OggS" at nPosition.
int StartsPage(SDataSource* pSource, int64_t nPosition)
{
    char aCapture[4] = {};
    const int bPage = SourceSeek(pSource, nPosition, SEEK_SET) == 0 &&
                      SourceRead(aCapture, 1, 4, pSource) == 4 && std::memcmp(aCapture, "OggS", 4) == 0;
    SourceSeek(pSource, 0, SEEK_SET);
    return bPage;
}

} // namespace

CSoundOgg::CSoundOgg() = default;

CSoundOgg::~CSoundOgg() { Close(); }

// The decoder is cleared before the source is dropped, because ov_clear still calls SourceClose on
// it.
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
    m_bDecodeDamageLogged = 0;
    m_name.clear();
}

int CSoundOgg::Open(const char* pszPath, int bInMemory)
{
    Close();
    FILE* pFile = pszPath ? std::fopen(pszPath, "rb") : nullptr;
    if (!pFile) return 0;
    int64_t nSize = -1;
    // The size comes from seeking to the end and back, and either seek failing ends the open.
    if (fseeko(pFile, 0, SEEK_END) == 0) nSize = ftello(pFile);
    if (nSize < 0 || fseeko(pFile, 0, SEEK_SET) != 0) {
        std::fclose(pFile);
        return 0;
    }
    if (nSize > kMaxFileSize) {
        CStr what;
        what.Format("%lld bytes, more than a sound file may have (%lld), not opened",
                    static_cast<long long>(nSize), static_cast<long long>(kMaxFileSize));
        LogProblem(what.GetText(), pszPath);
        std::fclose(pFile);
        return 0;
    }
    m_bInMemory = bInMemory ? 1 : 0;
    m_nFileSize = nSize;
    m_pSource.reset(new SDataSource());
    // In memory, the whole file is copied and closed at once; otherwise the file stays open in
    // m_pFile for the callbacks.
    if (m_bInMemory) {
        try {
            m_memory.resize(static_cast<size_t>(nSize));
        } catch (const std::bad_alloc&) {
            LogProblem("out of memory", pszPath);
            // m_pFile is still null here, so the Close below does not close this file again.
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
    return OpenDecoder(pszPath);
}

int CSoundOgg::OpenMemory(const void* pData, int64_t nSize, const char* pszName)
{
    Close();
    // The bytes are copied into m_memory, and null data is allowed only for size 0.
    if (nSize < 0 || (nSize > 0 && !pData)) return 0;
    if (nSize > kMaxFileSize) {
        LogProblem("more bytes than a sound file may have, not opened", pszName);
        return 0;
    }
    const uint8_t* pBytes = static_cast<const uint8_t*>(pData);
    try {
        m_memory.assign(pBytes, pBytes + nSize);
    } catch (const std::bad_alloc&) {
        LogProblem("out of memory", pszName);
        return 0;
    }
    m_bInMemory = 1;
    m_nFileSize = nSize;
    m_pSource.reset(new SDataSource());
    m_pSource->m_pData = m_memory.data();
    m_pSource->m_nSize = nSize;
    m_pSource->m_bIsFile = 0;
    return OpenDecoder(pszName);
}

int CSoundOgg::OpenDecoder(const char* pszName)
{
    // The name is stored first, so that LogDecodeDamage can name the sound later.
    m_name = pszName ? pszName : "";
    const SPageWalk walk = WalkPages(m_pSource.get());
    if (walk.m_nEnd == 0) {
        LogProblem("no whole Ogg page: not an Ogg Vorbis stream", pszName);
        Close();
        return 0;
    }
    CStr what;
    if (walk.m_nSkipped > 0) {
        what.Format("%lld bytes outside any whole Ogg page skipped", static_cast<long long>(walk.m_nSkipped));
        LogProblem(what.GetText(), pszName);
    }
    // A tail that starts with "OggS" is a page cut short; any other tail is junk. For a 10000-byte
    // file whose last whole page ends at 9500, the 500-byte tail is judged by the 4 bytes at 9500.
    const int64_t nTail = m_nFileSize - walk.m_nEnd;
    if (nTail > 0 && StartsPage(m_pSource.get(), walk.m_nEnd)) {
        LogProblem("cut off inside an Ogg page: the sound ends early", pszName);
    } else if (nTail > 0) {
        what.Format("%lld bytes after the last Ogg page ignored", static_cast<long long>(nTail));
        LogProblem(what.GetText(), pszName);
    }
    // The decoder sees the data only up to the end of the last whole page.
    m_pSource->m_nSize = walk.m_nEnd;

    m_pDecoder.reset(new OggVorbis_File());
    if (ov_open_callbacks(m_pSource.get(), m_pDecoder.get(), nullptr, 0, kCallbacks) < 0) {
        // A failed open has already cleared the decoder state.
        m_pDecoder.reset();
        LogProblem("not an Ogg Vorbis stream", pszName);
        Close();
        return 0;
    }
    // Index -1 asks for the current link's info and for the sample frames of the whole stream. The
    // decoded size is frames × 2 bytes × channels, so 44100 stereo frames give 176400 bytes.
    vorbis_info* pInfo = ov_info(m_pDecoder.get(), -1);
    ogg_int64_t nSamples = ov_pcm_total(m_pDecoder.get(), -1);
    if (!pInfo || nSamples < 0 || pInfo->rate <= 0 || pInfo->rate > INT_MAX || pInfo->channels <= 0) {
        LogProblem("Ogg Vorbis stream without a length or rate", pszName);
        Close();
        return 0;
    }
    // The length comes from the file's last granule position: a forged one
    // must not overflow the decoded size.
    if (nSamples > INT64_MAX / (2 * static_cast<int64_t>(pInfo->channels))) {
        LogProblem("Ogg Vorbis stream longer than any sound", pszName);
        Close();
        return 0;
    }
    m_nFrequency = static_cast<int>(pInfo->rate);
    m_nBitsPerSample = 16;
    m_nChannels = pInfo->channels;
    m_nDecodedSize = static_cast<int64_t>(nSamples) * 2 * m_nChannels;
    // With more than two channels the open still answers 1 and m_nFormat stays 0; Read answers 0
    // for such a sound, since its frame passes 4 bytes.
    if (m_nChannels == 1)
        m_nFormat = kFormatMono16;
    else if (m_nChannels == 2)
        m_nFormat = kFormatStereo16;
    else
        LogProblem("only 1 or 2 channels are supported", pszName);
    return 1;
}

void CSoundOgg::LogDecodeDamage(const char* pszWhat)
{
    // One log line per open at most; Close clears the flag.
    if (m_bDecodeDamageLogged) return;
    m_bDecodeDamageLogged = 1;
    LogProblem(pszWhat, m_name.c_str());
}

int64_t CSoundOgg::Decode(uint8_t* pBuffer, int64_t nCount)
{
    int64_t nWritten = 0;
    int nHoles = 0;
    while (nWritten < nCount) {
        // At most 1 MiB per call, so the count fits ov_read's int. The arguments 0, 2, 1 ask for
        // little-endian, 16-bit, signed samples.
        int nAsk = static_cast<int>(std::min<int64_t>(nCount - nWritten, 1 << 20));
        int nStream = 0;
        long nRead =
            ov_read(m_pDecoder.get(), reinterpret_cast<char*>(pBuffer + nWritten), nAsk, 0, 2, 1, &nStream);
        if (nRead == OV_HOLE) {
            // A gap in the data: the decoder goes on after it.
            LogDecodeDamage("a gap in the Ogg data: the sound skips there");
            // Only holes in a row count, because a good read sets the counter back to 0.
            if (++nHoles > kMaxHoles) break;
            continue;
        }
        // Zero is the stream's end and a negative value an error; either one ends the decode short
        // of nCount.
        if (nRead <= 0) break;
        nHoles = 0;
        vorbis_info* pInfo = ov_info(m_pDecoder.get(), nStream);
        if (!pInfo || pInfo->channels != m_nChannels) {
            // A chained stream that changes its layout: the rest is not this sound.
            LogDecodeDamage("a chained stream changes its channels: the sound ends there");
            std::memset(pBuffer + nWritten, 0, static_cast<size_t>(nRead));
            break;
        }
        nWritten += nRead;
    }
    return nWritten;
}

// Decodes one whole frame into frame, which holds the 4 bytes that Read's check allows, then
// copies from nSkip up to nCount bytes. For stereo with nSkip 1 and nCount 10, it decodes 4 bytes
// and copies frame[1..3].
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

// Positions are bytes of decoded PCM, and nCount -1 asks for the rest of the sound. Reading on
// from where the last Read stopped needs no seek. For stereo at position 10, nSkip is 2 and the
// aligned position is 8: bytes 10 and 11 come from the partial frame, then whole frames, then any
// tail bytes.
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
    // The buffer is zeroed first, so bytes that the decoder does not reach stay silent.
    std::memset(pOut, 0, static_cast<size_t>(nCount));
    int64_t nWritten = 0;
    int bEnded = 0;
    // A position inside a sample frame: the frame's later bytes first.
    if (nSkip) {
        nWritten = DecodePartialFrame(pOut, nSkip, nCount);
        // The partial frame fell short: for nCount 1 and nSkip 2 in a 4-byte frame it should give
        // min(1, 2) = 1 byte.
        bEnded = nWritten < std::min(nCount, nFrame - nSkip);
    }
    if (!bEnded) {
        // Rounds down to whole frames: 9 bytes left with a 4-byte frame gives 8.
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

// Goes back to the first sample, so a following Read from position 0 needs no seek.
void CSoundOgg::Rewind()
{
    if (!m_pDecoder) return;
    ov_pcm_seek(m_pDecoder.get(), 0);
    m_nReadPosition = 0;
    m_nDecoderPosition = 0;
}
