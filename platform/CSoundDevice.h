#pragma once
// The sound device: plays CSound data sources on a fixed set of output
// channels (16 on the real device).
//
// Channel arguments are 0..15; Play also takes kAnyChannel (-2, the lowest
// channel that is neither playing nor streamed) and kRestartChannels (-3,
// restart every stopped channel that holds a whole sound). A channel outside
// the range, an empty channel or a null sound gives the failure result named
// at each operation and changes nothing.
//
// Volumes and pans use the scale -10000..0..10000: volume 0 is full and
// -10000 silent, pan -10000 is fully left and 10000 fully right.
//
// Everything runs on the main thread; streamed channels are refilled only by
// UpdateStreams, which the application calls once per fixed tick.
#include "core/CObject.h"

#include <cstdint>

class CLogFile;
class CSound;
class CViewport;

class CSoundDevice : public CObject {
    DECLARE_ABSTRACT_CLASS()
public:
    enum {
        kChannelLimit = 16,
        kAnyChannel = -2,
        kRestartChannels = -3,
        kVolumeSilent = -10000,
        kVolumeFull = 0,
        kPanLeft = -10000,
        kPanRight = 10000,
    };

    // Runs Shutdown on the real device.
    ~CSoundDevice() override = default;

    // Opens the output. Only nFrequency (samples per second), nBitsPerSample
    // and pLog (may be null) are used; the others are kept for the callers'
    // sake. Returns 1 or 0.
    virtual int Init(int n3DAllowed, CViewport* pViewport, int nReserved, int16_t nChannels, int nFrequency,
                     int16_t nBitsPerSample, CLogFile* pLog) = 0;
    // Releases every channel and the output; the device is closed afterwards.
    virtual void Shutdown() = 0;

    // Plays pSound (borrowed: the caller keeps it alive while a channel holds
    // it) on nChannel, kAnyChannel or kRestartChannels. bStreamed feeds the
    // sound in pieces through two buffers instead of loading it whole.
    // Returns the channel used (kRestartChannels for a restart) or -1.
    virtual int Play(int nChannel, CSound* pSound, int bLoop, int bStreamed) = 0;
    // Stops every channel holding pSound; 1, or 0 for a null sound or a failing stop.
    virtual int StopSound(CSound* pSound, int bRewind) = 0;
    // Stops the channel (with bRewind also back to the sound's start); 1 or 0.
    virtual int Stop(int nChannel, int bRewind) = 0;
    // 1 (also when the channel was not playing), 0 when out of range or empty.
    virtual int Pause(int nChannel) = 0;
    // 1 (also when the channel already plays), 0 when out of range or empty.
    virtual int Resume(int nChannel) = 0;
    // Plays the channel at nFrequency samples per second; 0 restores the sound's own rate.
    virtual int SetFrequency(int nChannel, int nFrequency) = 0;
    // -10000 (left) .. 0 (centre) .. 10000 (right).
    virtual int SetPan(int nChannel, int nPan) = 0;
    // -10000 (silent) .. 0 (full); below -10000 is clamped to silence, and a
    // positive value is taken as its negative.
    virtual int SetVolume(int nChannel, int nVolume) = 0;

    // 1 while the channel's source plays, else 0.
    virtual int IsPlaying(int nChannel) = 0;
    // IsPlaying of the first channel holding pSound; 0 when none holds it.
    virtual int IsSoundPlaying(CSound* pSound) = 0;
    // The channel's streamed flag; 0 when out of range.
    virtual int IsStreamed(int nChannel) = 0;
    // IsStreamed of the first channel holding pSound; 0 when none holds it.
    virtual int IsSoundStreamed(CSound* pSound) = 0;
    // The first channel holding pSound, -1 when none (also for a null sound).
    virtual int FindChannel(CSound* pSound) = 0;
    // The sound last set up on the channel; null when out of range or empty.
    virtual CSound* GetChannelSound(int nChannel) = 0;
    // Refills the streamed channels; 1 when at least one stream was active.
    virtual int UpdateStreams() = 0;
    // Stops every channel holding pSound and empties it, so that no channel
    // refers to the sound any more. The owner of a sound calls this before it
    // closes, reopens or deletes the sound.
    virtual void ReleaseSound(CSound* pSound) = 0;
};
