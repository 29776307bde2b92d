#pragma once
// An Ogg Vorbis file decoded through vorbisfile to 16-bit signed
// little-endian PCM, read from the open file or from a copy of the whole file
// in memory. The decoder reaches the data through four callbacks (read, seek,
// close, tell) over a source record, so that both cases look the same to it.
//
// Files are untrusted. One larger than kMaxFileSize is refused before it is
// read. Before the decoder opens, the Ogg pages are walked once: the decoder
// sees the file only up to the end of its last whole page, so junk after it
// costs nothing (the decoder's own search for the last page takes time
// quadratic in such junk), and every kind of damage the decoder would pass
// over quietly is logged with the file's name: junk after the last page, a
// last page cut off (the sound ends early), damaged bytes outside any page,
// and gaps in the data met while decoding.
#include "platform/CSound.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct OggVorbis_File;

class CSoundOgg : public CSound {
    DECLARE_CLASS()
public:
    CSoundOgg();
    ~CSoundOgg() override;
    CSoundOgg(const CSoundOgg&) = delete;
    CSoundOgg& operator=(const CSoundOgg&) = delete;

    // Largest sound file opened (16 MiB). Sounds, speech and music loops are
    // far smaller; anything larger is refused with a log line.
    static constexpr int64_t kMaxFileSize = int64_t(16) << 20;

    int Open(const char* pszPath, int bInMemory) override;
    // Opens a copy of nSize bytes of an Ogg Vorbis file held by the caller, as
    // an in-memory source; pszName names it in the log. 1 or 0, as Open.
    int OpenMemory(const void* pData, int64_t nSize, const char* pszName);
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
    // Walks the pages of the source, logs what is damaged and limits the
    // source to the end of the last whole page; then opens the decoder and
    // takes the stream's format. 1, or 0 (logged) when no stream opens.
    int OpenDecoder(const char* pszName);
    // Logs damage met while decoding, once per open.
    void LogDecodeDamage(const char* pszWhat);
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
    // 1 once damage met while decoding was logged: one line per open is enough.
    int m_bDecodeDamageLogged = 0;
    // The file's name for the log.
    std::string m_name;
    FILE* m_pFile = nullptr;
    std::vector<uint8_t> m_memory;
    std::unique_ptr<OggVorbis_File> m_pDecoder;
    std::unique_ptr<SDataSource> m_pSource;
};
