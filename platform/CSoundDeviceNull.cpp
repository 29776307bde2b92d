/*
 * Implements every sound device operation as a fixed answer, without keeping any state or reading
 * the arguments. The object can therefore be created, used and destroyed in any order.
 */
#include "platform/CSoundDeviceNull.h"

IMPLEMENT_CLASS(CSoundDeviceNull, CSoundDevice)

int CSoundDeviceNull::Init(int, CViewport*, int, int16_t, int, int16_t, CLogFile*) { return 1; }
void CSoundDeviceNull::Shutdown() {}
// Because Play answers -1, callers never record a channel, so nothing later asks this device to
// shape or stop one.
int CSoundDeviceNull::Play(int, CSound*, int, int) { return -1; }
int CSoundDeviceNull::StopSound(CSound*, int) { return 1; }
int CSoundDeviceNull::Stop(int, int) { return 1; }
int CSoundDeviceNull::Pause(int) { return 1; }
int CSoundDeviceNull::Resume(int) { return 1; }
int CSoundDeviceNull::SetFrequency(int, int) { return 1; }
int CSoundDeviceNull::SetPan(int, int) { return 1; }
int CSoundDeviceNull::SetVolume(int, int) { return 1; }
int CSoundDeviceNull::IsPlaying(int) { return 0; }
int CSoundDeviceNull::IsSoundPlaying(CSound*) { return 0; }
int CSoundDeviceNull::IsStreamed(int) { return 0; }
int CSoundDeviceNull::IsSoundStreamed(CSound*) { return 0; }
int CSoundDeviceNull::FindChannel(CSound*) { return -1; }
CSound* CSoundDeviceNull::GetChannelSound(int) { return nullptr; }
int CSoundDeviceNull::UpdateStreams() { return 1; }
void CSoundDeviceNull::ReleaseSound(CSound*) {}
