#pragma once
// An Ogg Vorbis file decoded through vorbisfile to 16-bit signed
// little-endian PCM, read from the open file or from a copy of the whole file
// in memory. The decoder reaches the data through four callbacks (read, seek,
// close, tell) over a source record, so that both cases look the same to it.
#include "platform/CSound.h"

#include <cstdio>
#include <memory>
#include <vector>

struct OggVorbis_File;

class CSoundOgg : public CSound {
    DECLARE_CLASS()
public:
    CSoundOgg();
    ~CSoundOgg() override;
    CSoundOgg(const CSoundOgg&) = delete;
    CSoundOgg& operator=(const CSoundOgg&) = delete;

    int Open(const char* pszPath, int bInMemory) override;
    void Close() override;
    int GetBitsPerSample() override { return m_nBitsPerSample; }
    int GetFrequency() override { return m_nFrequency; }
    int64_t GetStoredSize() override { return m_nFileSize; }
    int64_t GetSize() override { return m_nDecodedSize; }
    int GetFormat() override { return m_nFormat; }
    int64_t Read(void* pBuffer, int64_t nPosition, int64_t nCount) override;
    void Rewind() override;

    int IsInMemory() const { return m_bInMemory; }

    // Where the decoder's callbacks read from: the open file or the memory copy.
    struct SDataSource {
        FILE* m_pFile;
        const uint8_t* m_pData;
        int64_t m_nSize;
        int64_t m_nPosition;
        int m_bIsFile;
    };

private:
    // Decodes up to nCount bytes (whole sample frames) into pBuffer at the
    // decoder's position; returns the bytes written.
    int64_t Decode(uint8_t* pBuffer, int64_t nCount);
    // Decodes one sample frame and copies nCount of its bytes from nSkip on;
    // returns the bytes copied.
    int64_t DecodePartialFrame(uint8_t* pBuffer, int64_t nSkip, int64_t nCount);

    int m_bInMemory = 0;
    int64_t m_nDecodedSize = 0;
    int64_t m_nFileSize = 0;
    int m_nFrequency = 0;
    int m_nBitsPerSample = 0;
    int64_t m_nReadPosition = 0;
    int m_nFormat = 0;
    // Byte position of the decoder: always at a sample frame's start.
    int64_t m_nDecoderPosition = 0;
    int m_nChannels = 0;
    FILE* m_pFile = nullptr;
    std::vector<uint8_t> m_memory;
    std::unique_ptr<OggVorbis_File> m_pDecoder;
    std::unique_ptr<SDataSource> m_pSource;
};
