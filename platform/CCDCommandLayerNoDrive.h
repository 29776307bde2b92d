#pragma once
// The CD command layer of a machine without an audio-CD drive (or without a
// disc that can be played, see CCDAudio): the device never opens, so every
// "cdaudio" command fails with kErrorNoDevice and an empty answer (the player
// then sees 0 tracks and nothing playing), and there is no mixer with a CD
// line (volume 0). It never touches the system mixer.
//
// Commands it does not understand fail with kErrorUnknownCommand.
#include "platform/CCDCommandLayer.h"

class CCDCommandLayerNoDrive : public CCDCommandLayer {
public:
    int SendCommand(const char* pszCommand, char* pszAnswer, int nAnswerSize, void* hNotifyWindow) override;
    int GetMixerCount() override { return 0; }
    int FindCDVolumeControl(int nMixer, uint32_t* pnControl) override;
    int GetControlValue(int nMixer, uint32_t nControl, uint32_t* pnValue) override;
    int SetControlValue(int nMixer, uint32_t nControl, uint32_t nValue) override;
};
