#pragma once
// The CD audio player: plays tracks of an audio CD as background music and
// reads and sets the CD line volume, all through a CD command layer.
//
// By default the player uses the layer of a machine without an audio-CD drive
// (CCDCommandLayerNoDrive): 0 tracks, nothing playing, volume 0. A layer
// passed to the constructor is borrowed and must outlive the player.
//
// Completion notices of a play go to the notify window's handle; the
// application, not the player, decides what follows.
#include "core/CStr.h"

#include <cstdint>
#include <memory>

class CCDCommandLayer;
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
