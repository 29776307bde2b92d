#pragma once
// One named sound of a sound script: a section of a value script whose name
// is the sound's name, with the keys "Type" ("MORVSOUND_SOUND_2D" for a sound
// effect, "MORVSOUND_MUSIC" for music), "Loop", "File" (".ogg" or ".wav",
// any case) and, for sound effects, "VolumeMin", "VolumeMax" and "Frequency".
//
// The scripted sound owns its source (opened into memory) and remembers the
// device channels it started, so that callers can shape and stop them. A
// channel that the device has since given to another sound is dropped from
// that list before every volume, frequency or stop operation.
//
// Before the source is closed or replaced, every device channel that still
// holds it is released, so that no channel ever plays freed memory.
#include "core/CArray.h"
#include "core/CObject.h"
#include "core/CStr.h"

class CSound;
class CSoundDevice;
class CSoundHandler;
class CValueScript;

class CScriptSound : public CObject {
    DECLARE_CLASS()
public:
    enum {
        kKindNone = 0,
        kKindEffect = 1,
        kKindMusic = 3,
    };

    CScriptSound();
    // Releases the device channels that hold the source, then the source.
    ~CScriptSound() override;
    CScriptSound(const CScriptSound&) = delete;
    CScriptSound& operator=(const CScriptSound&) = delete;

    // Reads the section and opens its file; pHandler (may be null) supplies
    // the master volume and the effects switch. 1, or 0 when "Type" or "File"
    // is missing, the file is of another kind or does not open. A "Type" of
    // another value loads a sound without data (answers 1).
    int Load(CValueScript* pSection, CSoundDevice* pDevice, CSoundHandler* pHandler);
    // Plays on a device channel, or CSoundDevice::kAnyChannel; returns the
    // channel or -1 (also while the handler's effects switch is off).
    int Play(int nChannel, int bStreamed);
    // -1 stops (and rewinds) every playing channel; another channel is stopped
    // only when this sound started it.
    void Stop(int nChannel);
    // Sound effects only: the factor (clamped to 0..1) of the master volume
    // for this sound's channels, applied at once and to every later play.
    void SetVolume(float fFactor);
    // Sound effects only: the playback rate (0: the file's own) for later
    // plays and for nChannel when this sound plays there.
    void SetFrequency(int nFrequency, int nChannel);
    // The device's IsPlaying of the channel.
    int IsChannelPlaying(int nChannel);
    // The device's IsStreamed of the first playing channel; 0 when none.
    int IsStreamed();
    // Sets every playing channel to (master + 10000) x factor - 10000.
    void ApplyVolume();
    // The device volume of this sound at the current master volume.
    int GetDeviceVolume() const;

    const char* GetName() const { return m_name.GetText(); }
    int GetKind() const { return m_nKind; }
    int GetLoop() const { return m_bLoop; }
    int IsLoaded() const { return m_bLoaded; }
    int IsMusic() const { return m_bMusic; }
    int GetVolumeMin() const { return m_nVolumeMin; }
    int GetVolumeMax() const { return m_nVolumeMax; }
    int GetFrequency() const { return m_nFrequency; }
    float GetVolumeFactor() const { return m_fVolumeFactor; }
    CSound* GetSound() const { return m_pSound; }
    int GetPlayingChannelCount() const { return m_playingChannels.GetCount(); }
    int GetPlayingChannel(int i) const { return m_playingChannels[i]; }

private:
    void PruneChannels();
    int IsPlayingChannel(int nChannel) const;
    void ReleaseSource();

    int m_bLoop = 0;
    int m_bLoaded = 0;
    int m_bMusic = 0;
    CArray<int> m_playingChannels;
    int m_nVolumeMin = -10000;
    int m_nVolumeMax = 0;
    int m_nFrequency = 0;
    int m_nKind = kKindNone;
    float m_fVolumeFactor = 1.0f;
    CSound* m_pSound = nullptr;
    CSoundDevice* m_pDevice = nullptr;
    CSoundHandler* m_pHandler = nullptr;
    CStr m_name;
};
