/*
 * Opens a drive or image through libcdio, checks its table of contents into one entry per track,
 * and reads raw audio sectors through libcdio's paranoia reader. Open runs OpenSource,
 * ReadTableOfContents and OpenAudioReader in that order, each needing the handle the step before
 * made, and any failure closes everything again. A file-level pointer routes libcdio's log
 * messages to the log of the disc opened last; the destructor clears it when it still points at
 * this disc's log.
 */
#include "platform/CCDDisc.h"

#include "core/CLogFile.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>

#include <algorithm>
#include <filesystem>
#include <strings.h>
#include <system_error>

namespace {

// Where libcdio's warnings go: the log of the disc opened last (null: nowhere).
CLogFile* s_pLibraryLog = nullptr;

void LogFromLibrary(cdio_log_level_t nLevel, const char* pszMessage)
{
    // Messages below warning level are dropped, and so is everything while no disc log is set.
    if (nLevel < CDIO_LOG_WARN || !s_pLibraryLog || !pszMessage) return;
    // One log line per message, however libcdio broke it.
    std::string message(pszMessage);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    std::replace_if(
        message.begin(), message.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    s_pLibraryLog->Printf("CD audio: libcdio: %s\n", message.c_str());
}

// Sectors per read call: small enough that a scratched sector costs little
// time, large enough that a drive streams.
const int64_t kMaxSectorsPerRead = 25;

} // namespace

CCDDisc::~CCDDisc()
{
    Close();
    // Cleared only when no later disc has taken the library log over, so one disc going away does
    // not silence another's log.
    if (s_pLibraryLog == m_pLog) s_pLibraryLog = nullptr;
}

void CCDDisc::Log(const char* pszFormat, const char* pszName) const
{
    if (m_pLog) m_pLog->Printf(pszFormat, pszName);
}

int CCDDisc::Open(const char* pszName, CLogFile* pLog)
{
    // Closing first makes a second Open drop the previous handles and track list.
    Close();
    m_pLog = pLog;
    s_pLibraryLog = pLog;
    cdio_log_set_handler(&LogFromLibrary);
    if (!OpenSource(pszName) || !ReadTableOfContents() || !OpenAudioReader()) {
        Close();
        return 0;
    }
    if (m_pLog) m_pLog->Printf("CD audio: %s, %d tracks\n", m_name.c_str(), GetTrackCount());
    return 1;
}

int CCDDisc::OpenSource(const char* pszName)
{
    if (pszName && pszName[0]) {
        m_name = pszName;
        // A named source lets libcdio pick the driver (a device or an image format); the default
        // drive below is opened as a device.
        m_pCdio = cdio_open(pszName, DRIVER_UNKNOWN);
    } else {
        char* pszDefault = cdio_get_default_device(nullptr);
        if (!pszDefault) {
            if (m_pLog) m_pLog->Write("CD audio: no CD drive found\n");
            return 0;
        }
        m_name = pszDefault;
        // The name is copied into m_name before cdio_free releases libcdio's string.
        cdio_free(pszDefault);
        m_pCdio = cdio_open(m_name.c_str(), DRIVER_DEVICE);
    }
    if (m_pCdio) return 1;
    Log("CD audio: cannot open %s\n", m_name.c_str());
    // libcdio takes a CUE sheet's data from the file of the same name ending
    // in ".bin", whatever name the sheet's FILE line gives.
    std::error_code error;
    // The hint is logged only when the .cue file exists; a missing file gets just the line above.
    if (m_name.size() > 4 && strcasecmp(m_name.c_str() + m_name.size() - 4, ".cue") == 0 &&
        std::filesystem::exists(m_name, error))
        Log("CD audio: the data of %s must be in the .bin file of the same name\n", m_name.c_str());
    return 0;
}

int CCDDisc::CheckTrack(int64_t nStart, int64_t nNext) const
{
    // A track must start at or after sector 0, hold at least one sector and end no later than the
    // lead-out.
    return nStart >= 0 && nNext > nStart && nNext <= m_nEndSector;
}

int CCDDisc::ReadTableOfContents()
{
    track_t nFirst = cdio_get_first_track_num(m_pCdio);
    track_t nCount = cdio_get_num_tracks(m_pCdio);
    lsn_t nEnd = cdio_get_track_lsn(m_pCdio, CDIO_CDROM_LEADOUT_TRACK);
    if (nFirst == CDIO_INVALID_TRACK || nCount == CDIO_INVALID_TRACK || nCount == 0 ||
        nEnd == CDIO_INVALID_LSN) {
        Log("CD audio: no disc in %s (or its tray is open)\n", m_name.c_str());
        return 0;
    }
    m_nFirstTrack = nFirst;
    m_nEndSector = nEnd;
    // Track numbers must fit 1..99: a first track 3 with 98 tracks would end at 100 and is
    // refused.
    if (nFirst < 1 || static_cast<int>(nFirst) + nCount - 1 > kMaxTracks) {
        Log("CD audio: %s has a broken table of contents\n", m_name.c_str());
        return 0;
    }
    int bAnyAudio = 0;
    for (int nTrack = nFirst; nTrack < nFirst + nCount; ++nTrack) {
        int64_t nStart = cdio_get_track_lsn(m_pCdio, static_cast<track_t>(nTrack));
        // The last track ends where the lead-out begins.
        int nNextTrack = nTrack + 1 < nFirst + nCount ? nTrack + 1 : CDIO_CDROM_LEADOUT_TRACK;
        int64_t nNext = cdio_get_track_lsn(m_pCdio, static_cast<track_t>(nNextTrack));
        if (!CheckTrack(nStart, nNext)) {
            Log("CD audio: %s has a broken table of contents\n", m_name.c_str());
            return 0;
        }
        int bAudio = cdio_get_track_format(m_pCdio, static_cast<track_t>(nTrack)) == TRACK_FORMAT_AUDIO;
        // Entries go in track order, so FindTrack finds track n at index n minus the first track.
        m_tracks.push_back({nStart, nNext - nStart, bAudio});
        bAnyAudio |= bAudio;
    }
    if (!bAnyAudio) {
        Log("CD audio: %s holds no audio track\n", m_name.c_str());
        return 0;
    }
    // Runs only after every track has been checked and stored.
    EndAudioBeforeDataSession();
    return 1;
}

// On an enhanced CD the audio session is followed by a gap without audio
// sectors before the data session; a track's length must not run into it.
void CCDDisc::EndAudioBeforeDataSession()
{
    lsn_t nSession = 0;
    // A failed query, or a last session starting inside the gap, leaves the lengths as the table
    // of contents gave them.
    if (cdio_get_last_session(m_pCdio, &nSession) != DRIVER_OP_SUCCESS || nSession <= kSessionGapSectors)
        return;
    // A data session starting at sector 200000 ends the audio at 188600; a track starting at
    // 180000 with 10000 sectors is cut to 8600, while tracks starting at or after 188600 are left
    // alone.
    int64_t nAudioEnd = static_cast<int64_t>(nSession) - kSessionGapSectors;
    for (STrack& track : m_tracks) {
        if (track.m_bAudio && track.m_nStart < nAudioEnd)
            track.m_nSectors = std::min(track.m_nSectors, nAudioEnd - track.m_nStart);
    }
}

int CCDDisc::OpenAudioReader()
{
    m_pDrive = cdio_cddap_identify_cdio(m_pCdio, CDDA_MESSAGE_FORGETIT, nullptr);
    if (m_pDrive) {
        // Audio sectors come little-endian from every drive and every image:
        // no guessing from the music (which reads sectors and can guess wrong).
        m_pDrive->bigendianp = 0;
        if (cdio_cddap_open(m_pDrive) == 0) return 1;
        // The identified drive is released without destroying m_pCdio, which Close destroys.
        cdio_cddap_close_no_free_cdio(m_pDrive);
        m_pDrive = nullptr;
    }
    Log("CD audio: %s cannot read audio sectors\n", m_name.c_str());
    return 0;
}

void CCDDisc::Close()
{
    // The paranoia reader is closed before the CdIo handle it was built on is destroyed.
    if (m_pDrive) cdio_cddap_close_no_free_cdio(m_pDrive);
    m_pDrive = nullptr;
    if (m_pCdio) cdio_destroy(m_pCdio);
    m_pCdio = nullptr;
    m_name.clear();
    m_tracks.clear();
    m_nFirstTrack = 0;
    m_nEndSector = 0;
}

const CCDDisc::STrack* CCDDisc::FindTrack(int nTrack) const
{
    return HasTrack(nTrack) ? &m_tracks[static_cast<size_t>(nTrack - m_nFirstTrack)] : nullptr;
}

int CCDDisc::IsAudioTrack(int nTrack) const
{
    const STrack* pTrack = FindTrack(nTrack);
    return pTrack ? pTrack->m_bAudio : 0;
}

int64_t CCDDisc::GetTrackStart(int nTrack) const
{
    const STrack* pTrack = FindTrack(nTrack);
    return pTrack ? pTrack->m_nStart : 0;
}

int64_t CCDDisc::GetTrackSectors(int nTrack) const
{
    const STrack* pTrack = FindTrack(nTrack);
    return pTrack ? pTrack->m_nSectors : 0;
}

int CCDDisc::ReadSectors(int64_t nSector, int64_t nCount, uint8_t* pBuffer)
{
    // Comparing nCount with m_nEndSector - nSector refuses a range past the lead-out without an
    // addition that could overflow; a start beyond the lead-out is refused even for nCount 0.
    if (!m_pDrive || !pBuffer || nSector < 0 || nCount < 0 || nCount > m_nEndSector - nSector) return 0;
    while (nCount > 0) {
        int64_t nChunk = std::min(nCount, kMaxSectorsPerRead);
        long nRead =
            cdio_cddap_read(m_pDrive, pBuffer, static_cast<lsn_t>(nSector), static_cast<long>(nChunk));
        // A short read fails the whole call; sectors already read stay in the buffer.
        if (nRead != nChunk) return 0;
        nSector += nChunk;
        nCount -= nChunk;
        pBuffer += nChunk * kSectorBytes;
    }
    return 1;
}
