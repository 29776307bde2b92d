/*
 * Delivers a CD run as PCM by mapping each byte position, shifted by the skipped bytes, to a
 * sector and an offset on the disc. Sector-aligned stretches are read up to kSectorsPerChunk
 * sectors at a time. Everything else is read one sector at a time into the m_sector staging vector
 * and copied from there. The first unreadable sector sets the failure state, and every later read
 * answers 0 until SetRange is called again.
 */
#include "platform/CSoundCDTrack.h"

#include "platform/CCDDisc.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CLASS(CSoundCDTrack, CSound)

void CSoundCDTrack::SetRange(CCDDisc* pDisc, int64_t nFirstSector, int64_t nSectors)
{
    m_pDisc = pDisc;
    m_nFirstSector = pDisc ? nFirstSector : 0;
    // Example: 10 sectors give 10 × kSectorBytes bytes. A null disc or a count of 0 or less gives
    // 0.
    m_nTotalBytes = pDisc && nSectors > 0 ? nSectors * CCDDisc::kSectorBytes : 0;
    m_nSkippedBytes = 0;
    m_nDelivered = 0;
    m_bFailed = 0;
    m_nFailedSector = -1;
}

void CSoundCDTrack::SkipBytes(int64_t nBytes)
{
    // The clamp keeps GetSize from going negative. Skipping 1500 bytes when 1000 are left skips
    // 1000, and a negative count skips nothing.
    m_nSkippedBytes += std::clamp<int64_t>(nBytes, 0, GetSize());
    m_nDelivered = 0;
}

int CSoundCDTrack::Open(const char*, int) { return 0; }

void CSoundCDTrack::Close() { SetRange(nullptr, 0, 0); }

void CSoundCDTrack::Fail(int64_t nSector)
{
    m_bFailed = 1;
    m_nFailedSector = nSector;
}

int64_t CSoundCDTrack::Read(void* pBuffer, int64_t nPosition, int64_t nCount)
{
    int64_t nSize = GetSize();
    if (!m_pDisc || !pBuffer || m_bFailed || nPosition < 0 || nPosition >= nSize) return 0;
    if (nCount == -1) nCount = nSize;
    nCount = std::min(nCount, nSize - nPosition);
    if (nCount <= 0) return 0;
    int64_t nRead = ReadAbsolute(static_cast<uint8_t*>(pBuffer), m_nSkippedBytes + nPosition, nCount);
    // Positions are relative to the skipped start, so this end can be compared directly with
    // GetSize in IsDelivered.
    m_nDelivered = nPosition + nRead;
    return nRead;
}

int64_t CSoundCDTrack::ReadAbsolute(uint8_t* pOut, int64_t nOffset, int64_t nCount)
{
    int64_t nDone = 0;
    while (nDone < nCount) {
        int64_t nAt = nOffset + nDone;
        int64_t nLeft = nCount - nDone;
        int64_t nSectors = nLeft / CCDDisc::kSectorBytes;
        if (nAt % CCDDisc::kSectorBytes == 0 && nSectors > 0) {
            nSectors = std::min<int64_t>(nSectors, kSectorsPerChunk);
            // A failing run is read again sector by sector below, so that
            // every good sector before the bad one still plays.
            if (m_pDisc->ReadSectors(m_nFirstSector + nAt / CCDDisc::kSectorBytes, nSectors, pOut + nDone)) {
                nDone += nSectors * CCDDisc::kSectorBytes;
                continue;
            }
        }
        // An unaligned start copies only up to the end of its sector, so the next pass is aligned
        // and may read whole sectors.
        int64_t nPart = std::min<int64_t>(nLeft, CCDDisc::kSectorBytes - nAt % CCDDisc::kSectorBytes);
        // A failed sector stops the loop, and the bytes already copied are still answered.
        if (!CopyPart(pOut + nDone, nAt, nPart)) break;
        nDone += nPart;
    }
    return nDone;
}

int CSoundCDTrack::CopyPart(uint8_t* pOut, int64_t nOffset, int64_t nCount)
{
    int64_t nSector = m_nFirstSector + nOffset / CCDDisc::kSectorBytes;
    m_sector.resize(CCDDisc::kSectorBytes);
    if (!m_pDisc->ReadSectors(nSector, 1, m_sector.data())) {
        Fail(nSector);
        return 0;
    }
    std::memcpy(pOut, m_sector.data() + nOffset % CCDDisc::kSectorBytes, static_cast<size_t>(nCount));
    return 1;
}
