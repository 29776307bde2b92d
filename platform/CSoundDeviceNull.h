#pragma once
// The silent sound device: the base game puts it in place of the real device
// when no output opens, and tests use it as the headless twin.
//
// Nothing ever plays, so nothing waits on a sound that never ends: Init
// answers 1, Play and FindChannel answer -1 (no channel), the playing and
// streamed queries answer 0, GetChannelSound answers null, and every other
// operation (UpdateStreams included) answers 1.
#include "platform/CSoundDevice.h"

class CSoundDeviceNull : public CSoundDevice {
    DECLARE_CLASS()
public:
    CSoundDeviceNull() = default;
    ~CSoundDeviceNull() override = default;

    int Init(int n3DAllowed, CViewport* pViewport, int nReserved, int16_t nChannels, int nFrequency,
             int16_t nBitsPerSample, CLogFile* pLog) override;
    void Shutdown() override;
    int Play(int nChannel, CSound* pSound, int bLoop, int bStreamed) override;
    int StopSound(CSound* pSound, int bRewind) override;
    int Stop(int nChannel, int bRewind) override;
    int Pause(int nChannel) override;
    int Resume(int nChannel) override;
    int SetFrequency(int nChannel, int nFrequency) override;
    int SetPan(int nChannel, int nPan) override;
    int SetVolume(int nChannel, int nVolume) override;
    int IsPlaying(int nChannel) override;
    int IsSoundPlaying(CSound* pSound) override;
    int IsStreamed(int nChannel) override;
    int IsSoundStreamed(CSound* pSound) override;
    int FindChannel(CSound* pSound) override;
    CSound* GetChannelSound(int nChannel) override;
    int UpdateStreams() override;
    void ReleaseSound(CSound* pSound) override;
};
