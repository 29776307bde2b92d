/*
 * Parses a RIFF WAVE file and serves its PCM data, either from the open file or from a copy in
 * memory. Open starts from Close's empty state. WalkChunks steps through the chunks, and
 * ReadFormat sets the format fields from the "fmt " chunk. The first "data" chunk after a
 * supported format goes to ReadDataChunk, which records the data's offset and size and, in memory,
 * reads the data. Read then copies from m_data or seeks the file to m_nDataOffset plus the
 * position.
 */
#include "platform/CSoundWave.h"

#include "core/ByteOrder.h"

#include <cstring>
#include <new>

IMPLEMENT_CLASS(CSoundWave, CSound)

namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// 1 only when all nCount bytes arrive; a count of 0 succeeds without reading.
int ReadExactly(FILE* pFile, void* pBuffer, int64_t nCount)
{
    return nCount == 0 ||
           std::fread(pBuffer, 1, static_cast<size_t>(nCount), pFile) == static_cast<size_t>(nCount);
}

int SeekTo(FILE* pFile, int64_t nOffset) { return fseeko(pFile, static_cast<off_t>(nOffset), SEEK_SET) == 0; }

} // namespace

CSoundWave::~CSoundWave() { Close(); }

void CSoundWave::Close()
{
    // Swapping with an empty vector frees the capacity too, not only the contents.
    std::vector<uint8_t>().swap(m_data);
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
    m_bInMemory = 0;
    m_nDataSize = 0;
    m_nFrequency = 0;
    m_nBitsPerSample = 0;
    m_nFormat = 0;
    m_nDataOffset = 0;
}

CSoundWave::EFormatCheck CSoundWave::ReadFormat(FILE* pFile, int64_t nChunkSize, int64_t nAvailable,
                                                const char* pszPath)
{
    uint8_t fields[16];
    // Only the first 16 bytes are read; WalkChunks skips any longer remainder by the chunk size.
    if (nChunkSize < 16 || nAvailable < 16 || !ReadExactly(pFile, fields, 16)) {
        LogProblem("\"fmt \" chunk shorter than 16 bytes", pszPath);
        return kFormatBroken;
    }
    unsigned nTag = ReadU16(fields);
    unsigned nChannels = ReadU16(fields + 2);
    uint32_t nRate = GetU32LE(fields + 4);
    unsigned nBlockAlign = ReadU16(fields + 12);
    unsigned nBits = ReadU16(fields + 14);
    if (nTag != 1) {
        LogProblem("not PCM (format tag is not 1)", pszPath);
        return kFormatUnsupported;
    }
    if ((nChannels != 1 && nChannels != 2) || (nBits != 8 && nBits != 16)) {
        LogProblem("only 1 or 2 channels of 8 or 16 bits are supported", pszPath);
        return kFormatUnsupported;
    }
    // Two channels of 16 bits need a block alignment of 4.
    if (nBlockAlign != nChannels * nBits / 8) {
        LogProblem("block alignment does not match channels and bits", pszPath);
        return kFormatBroken;
    }
    if (nRate == 0 || nRate > 1000000) {
        LogProblem("bad sample rate", pszPath);
        return kFormatBroken;
    }
    m_nFormat = nChannels == 1 ? (nBits == 8 ? kFormatMono8 : kFormatMono16)
                               : (nBits == 8 ? kFormatStereo8 : kFormatStereo16);
    m_nBitsPerSample = static_cast<int>(nBits);
    m_nFrequency = static_cast<int>(nRate);
    return kFormatPcm;
}

// Close comes first, and m_bInMemory must be set before WalkChunks because ReadDataChunk reads it.
int CSoundWave::Open(const char* pszPath, int bInMemory)
{
    Close();
    m_bInMemory = bInMemory ? 1 : 0;
    FILE* pFile = pszPath ? std::fopen(pszPath, "rb") : nullptr;
    if (!pFile) return 0;
    if (!WalkChunks(pFile, pszPath)) {
        std::fclose(pFile);
        // Drops format fields and memory left by a partly walked file.
        Close();
        return 0;
    }
    // Memory mode needs the file no more; otherwise it stays open and is placed at the data.
    if (m_bInMemory) {
        std::fclose(pFile);
    } else {
        m_pFile = pFile;
        SeekTo(m_pFile, m_nDataOffset);
    }
    return 1;
}

int CSoundWave::WalkChunks(FILE* pFile, const char* pszPath)
{
    // A failed seek leaves -1, which fails the size check below.
    int64_t nFileSize = -1;
    if (fseeko(pFile, 0, SEEK_END) == 0) nFileSize = ftello(pFile);
    uint8_t header[12];
    if (nFileSize < 12 || !SeekTo(pFile, 0) || !ReadExactly(pFile, header, 12)) {
        LogProblem("too short for a RIFF header", pszPath);
        return 0;
    }
    // The RIFF size counts the WAVE tag and the chunks.
    int64_t nRemaining = ((static_cast<int64_t>(GetU32LE(header + 4)) + 1) & ~static_cast<int64_t>(1)) - 4;
    // A RIFF size of 1001 is rounded up to 1002, less 4 for the WAVE tag: 998 chunk bytes remain,
    // starting at offset 12.
    int64_t nPosition = 12;
    int bPcm = 0;
    // Stops once the RIFF count is used up or no 8-byte chunk header fits in the file.
    while (nRemaining > 0 && nPosition + 8 <= nFileSize) {
        uint8_t chunk[8];
        if (!SeekTo(pFile, nPosition) || !ReadExactly(pFile, chunk, 8)) break;
        int64_t nSize = GetU32LE(chunk + 4);
        nPosition += 8;
        int64_t nAvailable = nFileSize - nPosition;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            EFormatCheck check = ReadFormat(pFile, nSize, nAvailable, pszPath);
            if (check == kFormatBroken) return 0;
            bPcm = check == kFormatPcm;
            // Also clears values left by an earlier "fmt " chunk, so a later "data" chunk is
            // skipped.
            if (!bPcm) m_nFormat = m_nBitsPerSample = m_nFrequency = 0;
        } else if (std::memcmp(chunk, "data", 4) == 0 && bPcm) {
            // Chunks after the data are never needed.
            return ReadDataChunk(pFile, nPosition, nSize, nAvailable, pszPath);
        }
        // A 17-byte chunk advances the position by 18 and uses up 26 of the RIFF count, header
        // included.
        int64_t nPadded = nSize + (nSize & 1);
        nPosition += nPadded;
        nRemaining -= nPadded + 8;
    }
    // A file without usable data still opens, with size 0.
    return 1;
}

int CSoundWave::ReadDataChunk(FILE* pFile, int64_t nOffset, int64_t nSize, int64_t nAvailable,
                              const char* pszPath)
{
    if (nSize > nAvailable) {
        LogProblem("data chunk runs past the end of the file", pszPath);
        // With 4-byte stereo frames, a claimed 1000 bytes in a file holding 999 becomes 999, then
        // 996.
        nSize = nAvailable;
    }
    // Whole sample frames only: a partial one would play as noise.
    nSize -= nSize % GetFrameBytes(m_nFormat);
    m_nDataOffset = nOffset;
    if (m_bInMemory) {
        // bad_alloc from a huge chunk is caught and logged rather than thrown to the caller.
        try {
            // The tail after the data is silence in the data's own format.
            m_data.assign(static_cast<size_t>(nSize + kSilentTail), static_cast<uint8_t>(GetSilenceByte()));
        } catch (const std::bad_alloc&) {
            LogProblem("out of memory", pszPath);
            return 0;
        }
        // No seek is needed: reading the chunk header left the file at nOffset.
        if (!ReadExactly(pFile, m_data.data(), nSize)) {
            LogProblem("read error", pszPath);
            return 0;
        }
    }
    m_nDataSize = nSize;
    return 1;
}

int64_t CSoundWave::Read(void* pBuffer, int64_t nPosition, int64_t nCount)
{
    // A position equal to the size is accepted but reads nothing.
    if (!pBuffer || nPosition < 0 || nPosition > m_nDataSize) return 0;
    // -1 asks for everything from nPosition to the end, after the clamp below.
    if (nCount == -1) nCount = m_nDataSize;
    if (nCount <= 0) return 0;
    if (nCount > m_nDataSize - nPosition) nCount = m_nDataSize - nPosition;
    if (nCount == 0) return 0;
    if (m_bInMemory) {
        std::memcpy(pBuffer, m_data.data() + nPosition, static_cast<size_t>(nCount));
        return nCount;
    }
    if (!m_pFile || !SeekTo(m_pFile, m_nDataOffset + nPosition)) return 0;
    // A file read may return fewer bytes than asked.
    return static_cast<int64_t>(std::fread(pBuffer, 1, static_cast<size_t>(nCount), m_pFile));
}

int CSoundWave::GetSilenceByte() const { return m_nBitsPerSample == 8 ? kSilence8 : kSilence16; }

void CSoundWave::Rewind()
{
    if (m_pFile) SeekTo(m_pFile, m_nDataOffset);
}
