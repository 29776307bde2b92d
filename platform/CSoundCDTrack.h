#pragma once
// A sound source over a run of audio sectors of a CD (see CCDDisc): what the
// CD command layer streams through the sound device while a track plays.
// Always 44.1 kHz 16-bit stereo; byte position 0 is the first byte of the
// run's first sector.
//
// A sector that cannot be read ends the data there: the read answers the
// bytes before it, every later read answers 0, and HasFailed tells the
// layer, which then gives up the disc. The disc is borrowed and must outlive
// the run (SetRange with a null disc forgets it).
#include "platform/CSound.h"

#include <cstdint>
#include <vector>

class CCDDisc;

class CSoundCDTrack : public CSound {
    DECLARE_CLASS()
public:
    enum { kFrequency = 44100, kBitsPerSample = 16 };

    CSoundCDTrack() = default;
    ~CSoundCDTrack() override = default;
    CSoundCDTrack(const CSoundCDTrack&) = delete;
    CSoundCDTrack& operator=(const CSoundCDTrack&) = delete;

    // The run to deliver: nSectors sectors from nFirstSector of pDisc. Clears
    // the failure and the delivered count.
    void SetRange(CCDDisc* pDisc, int64_t nFirstSector, int64_t nSectors);
    // Drops the first nBytes of what is left, so that position 0 is where the
    // data went on (a stream that ran dry restarts there).
    void SkipBytes(int64_t nBytes);

    // A CD run is set up by SetRange, never opened from a file: answers 0.
    int Open(const char* pszPath, int bInMemory) override;
    // Forgets the run (every size 0).
    void Close() override;
    int GetBitsPerSample() override { return kBitsPerSample; }
    int GetFrequency() override { return kFrequency; }
    int64_t GetStoredSize() override { return GetSize(); }
    int64_t GetSize() override { return m_nTotalBytes - m_nSkippedBytes; }
    // Stereo 16-bit while a run is set, else none.
    int GetFormat() override { return m_pDisc ? kFormatStereo16 : kFormatNone; }
    int64_t Read(void* pBuffer, int64_t nPosition, int64_t nCount) override;
    // Reads go by position: nothing to do.
    void Rewind() override {}

    // 1 once a sector could not be read; GetFailedSector names it.
    int HasFailed() const { return m_bFailed; }
    int64_t GetFailedSector() const { return m_nFailedSector; }
    // The end (byte position) of the last read: what the device has taken so far.
    int64_t GetDeliveredBytes() const { return m_nDelivered; }
    // 1 when the device has taken every byte of the run.
    int IsDelivered() { return m_nDelivered >= GetSize(); }

private:
    // Copies nCount bytes at the absolute byte offset nOffset of the run
    // (within one sector when not sector-aligned); 0 on a read failure.
    int CopyPart(uint8_t* pOut, int64_t nOffset, int64_t nCount);
    int64_t ReadAbsolute(uint8_t* pOut, int64_t nOffset, int64_t nCount);
    void Fail(int64_t nSector);

    // Whole sectors read in one go when a read is sector-aligned.
    enum { kSectorsPerChunk = 75 };

    CCDDisc* m_pDisc = nullptr;
    int64_t m_nFirstSector = 0;
    int64_t m_nTotalBytes = 0;
    int64_t m_nSkippedBytes = 0;
    int64_t m_nDelivered = 0;
    int m_bFailed = 0;
    int64_t m_nFailedSector = -1;
    std::vector<uint8_t> m_sector;
};
