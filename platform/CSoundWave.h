#pragma once
// A RIFF WAVE file with PCM samples (1 or 2 channels of 8 or 16 bits).
//
// Open walks the chunks after the 12-byte header ("fmt ", "data" and any
// other, each padded to an even size) and checks every length against the
// file. A file whose format is not one of the supported PCM layouts opens
// with format 0 and no data (the sound device refuses to play it); a file
// whose structure is broken (a "fmt " chunk shorter than 16 bytes, a block
// alignment that does not match the sample layout, a rate of 0) does not open.
// A data size beyond the end of the file is cut to what the file holds, and
// a last partial sample frame is dropped. 8-bit samples are unsigned (silence
// is 128), 16-bit samples signed (silence is 0).
#include "platform/CSound.h"

#include <cstdio>
#include <vector>

class CSoundWave : public CSound {
    DECLARE_CLASS()
public:
    CSoundWave() = default;
    ~CSoundWave() override;
    CSoundWave(const CSoundWave&) = delete;
    CSoundWave& operator=(const CSoundWave&) = delete;

    int Open(const char* pszPath, int bInMemory) override;
    void Close() override;
    int GetBitsPerSample() override { return m_nBitsPerSample; }
    int GetFrequency() override { return m_nFrequency; }
    int64_t GetStoredSize() override { return m_nDataSize; }
    int64_t GetSize() override { return m_nDataSize; }
    int GetFormat() override { return m_nFormat; }
    int64_t Read(void* pBuffer, int64_t nPosition, int64_t nCount) override;
    // Memory reads go by position; a file-backed sound goes back to its data.
    void Rewind() override;

    int IsInMemory() const { return m_bInMemory; }
    // The byte value of silence in the sound's samples: 128 for unsigned
    // 8-bit samples, 0 for signed 16-bit ones.
    int GetSilenceByte() const;

    static constexpr int kSilence8 = 0x80;
    static constexpr int kSilence16 = 0;

private:
    // The format chunk's verdict.
    enum EFormatCheck { kFormatBroken, kFormatUnsupported, kFormatPcm };
    EFormatCheck ReadFormat(FILE* pFile, int64_t nChunkSize, int64_t nAvailable, const char* pszPath);
    // Reads the header and the chunks up to the PCM data. 0 for a broken file.
    int WalkChunks(FILE* pFile, const char* pszPath);
    // The "data" chunk at nOffset, cut to the nAvailable bytes the file holds
    // there and to whole sample frames; in memory it is read at once.
    int ReadDataChunk(FILE* pFile, int64_t nOffset, int64_t nSize, int64_t nAvailable, const char* pszPath);

    // Bytes after the data that are kept silent in memory.
    enum { kSilentTail = 31 };

    int m_bInMemory = 0;
    int64_t m_nDataSize = 0;
    int m_nFrequency = 0;
    int m_nBitsPerSample = 0;
    int m_nFormat = 0;
    std::vector<uint8_t> m_data;
    FILE* m_pFile = nullptr;
    int64_t m_nDataOffset = 0;
};
