#pragma once
// A sound data source: decoded PCM of one sound file, delivered by byte
// position. The sound device reads through this interface; the creator (a
// scripted sound or the game) owns the source, the device only borrows it.
//
// Format codes shared with the sound device: 1 mono 8-bit, 2 mono 16-bit,
// 3 stereo 8-bit, 4 stereo 16-bit, 0 when the file gives none of these.
// 8-bit samples are unsigned, 16-bit samples signed little-endian.
#include "core/CObject.h"

#include <cstdint>

class CLogFile;

class CSound : public CObject {
    DECLARE_ABSTRACT_CLASS()
public:
    enum {
        kFormatNone = 0,
        kFormatMono8 = 1,
        kFormatMono16 = 2,
        kFormatStereo8 = 3,
        kFormatStereo16 = 4,
    };

    ~CSound() override = default;

    // Opens pszPath (closing what was open); with bInMemory the whole file is
    // read at once, else the file stays open for the reads. Returns 1 or 0.
    virtual int Open(const char* pszPath, int bInMemory) = 0;
    // Releases the data; the source is closed (every size 0) afterwards.
    virtual void Close() = 0;
    virtual int GetBitsPerSample() = 0;
    // Samples per second.
    virtual int GetFrequency() = 0;
    // Bytes as stored (the compressed file, or the PCM data chunk).
    virtual int64_t GetStoredSize() = 0;
    // Bytes of decoded PCM.
    virtual int64_t GetSize() = 0;
    // The format code (above).
    virtual int GetFormat() = 0;
    // Writes up to nCount bytes of decoded PCM from byte nPosition into
    // pBuffer (nCount -1: the whole decoded size). Returns the bytes written;
    // fewer than asked means the end of the data, 0 past the end.
    virtual int64_t Read(void* pBuffer, int64_t nPosition, int64_t nCount) = 0;
    // Back to the start of the data.
    virtual void Rewind() = 0;

    // Bytes of one sample frame (every channel) of a format code; 0 for kFormatNone
    // or an unknown code.
    static int GetFrameBytes(int nFormat);

    // The log that sources write their warnings about bad files to (may be
    // null: nothing is written). The application sets it once at start-up.
    static void SetLog(CLogFile* pLog);
    static CLogFile* GetLog();

protected:
    // Writes "sound file <path>: <what>" to the sources' log.
    static void LogProblem(const char* pszWhat, const char* pszPath);
};
