#pragma once
// The CD command layer over libcdio: the CD audio player's command strings
// answered from a real drive or a CD image (see CCDDisc), and the music
// played by reading the tracks' audio sectors into one streamed channel of
// the sound device (see CSoundCDTrack). Nothing plays through the drive's
// own audio output.
//
// Commands ("cdaudio" is the only device, tmsf the only time format):
//   open cdaudio, close cdaudio
//   set cdaudio time format tmsf
//   status cdaudio number of tracks    answers the count, data tracks included
//   status cdaudio length track N      answers "mm:ss:ff" (75 frames a second)
//   status cdaudio mode                answers "playing", "paused" or "stopped"
//   play cdaudio from N [to M] [notify]
//       plays audio track N up to the start of track M (without "to": to the
//       end of the disc), stopping early at a data track; "notify" posts a
//       completion notice (CCDNotice) to the notify window when it ends
//   pause cdaudio, resume cdaudio, stop cdaudio
// Other verbs or devices fail with kErrorUnknownCommand, a track that is not
// on the disc (or a data track to play from) with kErrorBadParameter, every
// command but "open" before "open cdaudio" and after "close cdaudio" with
// kErrorNoDevice.
//
// A sector that cannot be read gives the disc up: a log line, the notice
// kFailure, and from then on every command fails with kErrorNoDevice, as on a
// machine without a drive.
//
// The CD volume is one mixer (number 0) with one control (kVolumeControl):
// its value, 0..65535 and full at the start, is the playing channel's gain.
// The system mixer is never touched.
//
// Sound device and log are borrowed; the sound device must outlive the layer.
#include "platform/CCDCommandLayer.h"
#include "platform/CCDDisc.h"
#include "platform/CSoundCDTrack.h"

#include <string>
#include <vector>

class CLogFile;
class CSoundDevice;

class CCDCommandLayerCdio : public CCDCommandLayer {
public:
    enum {
        kVolumeControl = 1,
        kFullVolume = 65535,
    };

    CCDCommandLayerCdio() = default;
    // Stops the play and hands the channel back.
    ~CCDCommandLayerCdio() override;
    CCDCommandLayerCdio(const CCDCommandLayerCdio&) = delete;
    CCDCommandLayerCdio& operator=(const CCDCommandLayerCdio&) = delete;

    // Opens the drive or image pszDrive (null or empty: libcdio's default
    // drive) to play on pDevice. 1 when it holds audio that can be read; else
    // 0 with a log line (also for a null device).
    int Open(const char* pszDrive, CSoundDevice* pDevice, CLogFile* pLog);

    int SendCommand(const char* pszCommand, char* pszAnswer, int nAnswerSize, void* hNotifyWindow) override;
    int GetMixerCount() override { return 1; }
    int FindCDVolumeControl(int nMixer, uint32_t* pnControl) override;
    int GetControlValue(int nMixer, uint32_t nControl, uint32_t* pnValue) override;
    int SetControlValue(int nMixer, uint32_t nControl, uint32_t nValue) override;
    // Notices the end of a play (posting its notice), a sector that could not
    // be read, and a stream that ran dry because the ticks stalled (it goes on
    // where it stopped). 1 while playing.
    int Update() override;

    // The sound device channel of the play; -1 while nothing plays.
    int GetChannel() const { return m_nChannel; }
    // 1 once the disc was given up after a read failure.
    int IsDiscLost() const { return m_bDiscLost; }

private:
    enum EState { kStopped, kPlaying, kPaused };
    typedef std::vector<std::string> CWords;

    int Dispatch(const CWords& words, std::string& answer, void* hNotifyWindow);
    int SetTimeFormat(const CWords& words) const;
    int Status(const CWords& words, std::string& answer) const;
    int Play(const CWords& words, void* hNotifyWindow);
    // The end sector of a play from nFrom up to the start of nTo, cut at the
    // first data track.
    int64_t FindPlayEnd(int nFrom, int nTo) const;
    int StartChannel();
    int OwnsChannel();
    int RestartDryStream();
    void Pause();
    void Resume();
    // Ends the play without a notice.
    void StopChannel();
    // Ends the play and posts nNotice when the play asked for notices.
    void Finish(int nNotice);
    void GiveUpDisc();
    void ApplyVolume();

    CCDDisc m_disc;
    CSoundCDTrack m_track;
    CSoundDevice* m_pDevice = nullptr;
    CLogFile* m_pLog = nullptr;
    int m_bDeviceOpen = 0;
    int m_bDiscLost = 0;
    EState m_nState = kStopped;
    int m_nChannel = -1;
    void* m_hNotifyWindow = nullptr;
    uint32_t m_nVolume = kFullVolume;
};
