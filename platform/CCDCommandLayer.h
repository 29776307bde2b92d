#pragma once
// The command layer the CD audio player talks to: a text command interface
// for the audio-CD device ("open cdaudio", "status cdaudio mode", "play
// cdaudio from 3 to 4 notify", ...) and the CD line volume controls of the
// sound mixers.
//
// SendCommand answers 0 when the command succeeded, else an error code; the
// answer text (always zero-terminated, empty when the command gives none) goes
// into pszAnswer. hNotifyWindow (may be null) receives completion notices of
// commands that ask for them ("notify").
//
// Mixers are addressed by number 0..GetMixerCount() - 1; a volume control by
// its mixer and an identifier the layer hands out. Volume values are 0..65535.
//
// Update is called once per fixed tick, after the sound device refilled its
// streams: a layer that plays through the sound device finds there that a
// play ended and posts its completion notice (see CCDNotice).
#include <cstdint>

class CCDCommandLayer {
public:
    enum {
        kOk = 0,
        kErrorNoDevice = 1,       // no audio-CD device (or it is not open)
        kErrorUnknownCommand = 2, // the command text is not understood
        kErrorBadParameter = 3,   // a number in the command is out of range
        kErrorNoChannel = 4,      // the sound device gave no channel to play on
    };

    virtual ~CCDCommandLayer() = default;

    virtual int SendCommand(const char* pszCommand, char* pszAnswer, int nAnswerSize,
                            void* hNotifyWindow) = 0;

    virtual int GetMixerCount() = 0;
    // The volume control of the mixer's compact-disc line; 1 with *pnControl set, 0 when it has none.
    virtual int FindCDVolumeControl(int nMixer, uint32_t* pnControl) = 0;
    // 1 with *pnValue set, or 0.
    virtual int GetControlValue(int nMixer, uint32_t nControl, uint32_t* pnValue) = 0;
    // 1 or 0.
    virtual int SetControlValue(int nMixer, uint32_t nControl, uint32_t nValue) = 0;

    // 1 while a play goes on; the base has nothing to do.
    virtual int Update() { return 0; }
};
