#pragma once
// An audio CD read through libcdio: a drive or a CD image (a BIN/CUE pair
// opens by the path of its ".cue" file), its table of contents and its raw
// audio sectors (44.1 kHz, 16-bit little-endian stereo, 2352 bytes each).
//
// Open reads the table of contents once; a disc that is swapped afterwards is
// not noticed until the disc is opened again. Every number libcdio reports is
// checked before it is kept, because an image is a file like any other.
//
// Track numbers are the disc's own (first..last, usually 1..n); sector
// numbers are logical sector numbers from the start of the program area.
//
// libcdio's own warnings go to the log of the disc opened last, not to
// standard error.
#include <cstdint>
#include <string>
#include <vector>

class CLogFile;
typedef struct _CdIo CdIo_t;
typedef struct cdrom_drive_s cdrom_drive_t;

class CCDDisc {
public:
    enum {
        kSectorBytes = 2352,
        kSectorsPerSecond = 75,
        kMaxTracks = 99,
        // Lead-out, lead-in and pregap between the audio session and the data
        // session of a multi-session (enhanced) CD: these sectors hold no audio.
        kSessionGapSectors = 11400,
    };

    CCDDisc() = default;
    ~CCDDisc();
    CCDDisc(const CCDDisc&) = delete;
    CCDDisc& operator=(const CCDDisc&) = delete;

    // Opens pszName (null or empty: libcdio's default drive) and reads its
    // table of contents. 1 when the disc holds at least one audio track that
    // can be read; else 0 with a log line naming the reason (no drive, no
    // disc or an open tray, a data disc, a broken table of contents), closed.
    int Open(const char* pszName, CLogFile* pLog);
    void Close();
    int IsOpen() const { return m_pDrive != nullptr; }
    // The drive's or image's name as opened ("" while closed).
    const std::string& GetName() const { return m_name; }

    int GetFirstTrack() const { return m_nFirstTrack; }
    int GetTrackCount() const { return static_cast<int>(m_tracks.size()); }
    int GetLastTrack() const { return m_nFirstTrack + GetTrackCount() - 1; }
    int HasTrack(int nTrack) const { return nTrack >= m_nFirstTrack && nTrack <= GetLastTrack(); }
    // 0 for a data track or a number the disc has not.
    int IsAudioTrack(int nTrack) const;
    // The track's first sector and its number of audio sectors; 0 for a
    // number the disc has not.
    int64_t GetTrackStart(int nTrack) const;
    int64_t GetTrackSectors(int nTrack) const;
    // The first sector after the last track (the lead-out).
    int64_t GetEndSector() const { return m_nEndSector; }

    // Reads nCount sectors from nSector into pBuffer (nCount x kSectorBytes
    // bytes). 1, or 0 when a sector lies outside the disc or cannot be read.
    int ReadSectors(int64_t nSector, int64_t nCount, uint8_t* pBuffer);

private:
    struct STrack {
        int64_t m_nStart;
        int64_t m_nSectors;
        int m_bAudio;
    };

    const STrack* FindTrack(int nTrack) const;
    void Log(const char* pszFormat, const char* pszName) const;
    // Open's steps; each failing one logs its reason and answers 0.
    int OpenSource(const char* pszName);
    int ReadTableOfContents();
    int CheckTrack(int64_t nStart, int64_t nNext) const;
    void EndAudioBeforeDataSession();
    int OpenAudioReader();

    CLogFile* m_pLog = nullptr;
    std::string m_name;
    CdIo_t* m_pCdio = nullptr;
    cdrom_drive_t* m_pDrive = nullptr;
    int m_nFirstTrack = 0;
    int64_t m_nEndSector = 0;
    std::vector<STrack> m_tracks;
};
