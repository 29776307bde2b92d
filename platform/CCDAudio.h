#pragma once
// The CD audio player: plays tracks of an audio CD as background music and
// reads and sets the CD line volume, all through a CD command layer.
//
// The player made for a drive opens it through libcdio and plays through the
// sound device (CCDCommandLayerCdio); when the drive or image cannot be
// opened, holds no disc or only data, or there is no sound device, it logs a
// line and uses the layer of a machine without an audio-CD drive
// (CCDCommandLayerNoDrive): 0 tracks, nothing playing, volume 0. The default
// player uses that layer at once. A layer passed to the constructor is
// borrowed and must outlive the player.
//
// Completion notices of a play go to the notify window (see CCDNotice); the
// application, not the player, decides what follows. The application calls
// Update once per fixed tick, after the sound device's UpdateStreams.
#include "core/CStr.h"

#include <cstdint>
#include <memory>

class CCDCommandLayer;
class CLogFile;
class CSoundDevice;
class CViewport;

class CCDAudio {
public:
    enum {
        kAnswerSize = 256,
        kMaxMixerEntries = 10,
    };

    // Opens the CD device ("open cdaudio", "set cdaudio time format tmsf")
    // and finds the CD volume controls.
    CCDAudio();
    explicit CCDAudio(CCDCommandLayer* pLayer);
    // Plays the drive or CD image pszDrive (null or empty: libcdio's default
    // drive; a ".cue" path opens a BIN/CUE image) through pDevice, which must
    // outlive the player; pLog (may be null) gets the CD's log lines.
    CCDAudio(const char* pszDrive, CSoundDevice* pDevice, CLogFile* pLog);
    // Stops and closes the CD device.
    virtual ~CCDAudio();
    CCDAudio(const CCDAudio&) = delete;
    CCDAudio& operator=(const CCDAudio&) = delete;

    // The number of audio tracks; 0 without a disc or drive.
    virtual int GetTrackCount();
    // The length of the track as the device tells it ("mm:ss:ff"); 1 with
    // the text, 0 (text emptied) when the command fails.
    virtual int GetTrackLength(CStr& text, int nTrack);

    // Where completion notices go (null: none).
    void SetNotifyWindow(CViewport* pViewport) { m_pNotifyWindow = pViewport; }
    // Plays the track up to the next one, or to the end of the disc from the
    // last track (or beyond). 1 when the device accepted the play, else 0.
    int Play(int nTrack, int bLooping);
    // The stop command's result code: 0 when the device stopped.
    int Stop();
    // 1 while the device reports "playing".
    int IsPlaying();
    // Holds the play where it is / goes on from there; the command's result
    // code (0 when the device did it; also 0 when there was nothing to do).
    int Pause();
    int Resume();
    // Lets the layer notice the end of a play; 1 while a play goes on.
    int Update();
    // The current value (0..65535) of the first CD volume control; 0 with none.
    int GetVolume();
    // Sets nValue (clamped to 0..65535) on every CD volume control; answers
    // the number of controls.
    int SetVolume(int nValue);

    int GetMixerCount() const { return m_nMixerCount; }
    int GetLooping() const { return m_bLooping; }
    int GetTrack() const { return m_nTrack; }
    // The answer of the last command.
    const char* GetAnswer() const { return m_szAnswer; }

private:
    struct SMixerEntry {
        int m_nMixer;
        uint32_t m_nControl;
    };

    // The libcdio layer for the drive, or the no-drive layer with a log line.
    static std::unique_ptr<CCDCommandLayer> CreateLayer(const char* pszDrive, CSoundDevice* pDevice,
                                                        CLogFile* pLog);
    void Open();
    void InitMixer();
    // Sends the command with the answer buffer; bNotify hands the notify window's handle along.
    int Send(const char* pszCommand, int bNotify);
    int AnswerAsInteger() const;

    std::unique_ptr<CCDCommandLayer> m_pOwnedLayer;
    CCDCommandLayer* m_pLayer = nullptr;
    SMixerEntry m_mixers[kMaxMixerEntries] = {};
    int m_nMixerCount = 0;
    CViewport* m_pNotifyWindow = nullptr;
    char m_szAnswer[kAnswerSize] = {};
    int m_bLooping = 0;
    int m_nTrack = 0;
};
