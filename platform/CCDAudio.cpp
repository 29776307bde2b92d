/*
 * Wraps a CD command layer in a player: each operation becomes a text command sent with a fixed
 * answer buffer, and results are read back from that buffer. Every constructor ends in Open, which
 * opens the device, sets the tmsf time format and records up to kMaxMixerEntries CD volume
 * controls; the destructor stops and closes. Play records the track and loop flag and asks for
 * completion notices through the notify window. The volume calls go straight to the recorded
 * controls.
 */
#include "platform/CCDAudio.h"

#include "core/CLogFile.h"
#include "core/StrUtil.h"
#include "platform/CCDCommandLayerCdio.h"
#include "platform/CCDCommandLayerNoDrive.h"
#include "platform/CViewport.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

CCDAudio::CCDAudio() : m_pOwnedLayer(new CCDCommandLayerNoDrive()), m_pLayer(m_pOwnedLayer.get()) { Open(); }

// A null layer falls back to an owned no-drive layer, so m_pLayer is never null afterwards.
CCDAudio::CCDAudio(CCDCommandLayer* pLayer) : m_pLayer(pLayer)
{
    if (!m_pLayer) {
        m_pOwnedLayer.reset(new CCDCommandLayerNoDrive());
        m_pLayer = m_pOwnedLayer.get();
    }
    Open();
}

// m_pOwnedLayer is declared before m_pLayer, so it is built first and m_pLayer can take its
// pointer in the initializer list.
CCDAudio::CCDAudio(const char* pszDrive, CSoundDevice* pDevice, CLogFile* pLog)
    : m_pOwnedLayer(CreateLayer(pszDrive, pDevice, pLog)), m_pLayer(m_pOwnedLayer.get())
{
    Open();
}

std::unique_ptr<CCDCommandLayer> CCDAudio::CreateLayer(const char* pszDrive, CSoundDevice* pDevice,
                                                       CLogFile* pLog)
{
    std::unique_ptr<CCDCommandLayerCdio> pCdio(new CCDCommandLayerCdio());
    if (pCdio->Open(pszDrive, pDevice, pLog)) return pCdio;
    if (pLog) pLog->Write("CD audio: no audio CD, the game runs without CD music\n");
    return std::unique_ptr<CCDCommandLayer>(new CCDCommandLayerNoDrive());
}

CCDAudio::~CCDAudio()
{
    Send("stop cdaudio", 0);
    Send("close cdaudio", 0);
}

void CCDAudio::Open()
{
    Send("open cdaudio", 0);
    Send("set cdaudio time format tmsf", 0);
    InitMixer();
}

void CCDAudio::InitMixer()
{
    m_nMixerCount = 0;
    int nMixers = m_pLayer->GetMixerCount();
    // Mixers without a CD volume control are skipped, and entries stop at kMaxMixerEntries even if
    // more mixers follow.
    for (int nMixer = 0; nMixer < nMixers && m_nMixerCount < kMaxMixerEntries; ++nMixer) {
        uint32_t nControl = 0;
        if (!m_pLayer->FindCDVolumeControl(nMixer, &nControl)) continue;
        m_mixers[m_nMixerCount].m_nMixer = nMixer;
        m_mixers[m_nMixerCount].m_nControl = nControl;
        ++m_nMixerCount;
    }
}

int CCDAudio::Send(const char* pszCommand, int bNotify)
{
    // Cleared first so that a failing layer leaves an empty answer rather than the previous one.
    m_szAnswer[0] = 0;
    void* hWindow = bNotify && m_pNotifyWindow ? m_pNotifyWindow->GetWindowHandle() : nullptr;
    int nResult = m_pLayer->SendCommand(pszCommand, m_szAnswer, kAnswerSize, hWindow);
    // Whatever the layer did, the answer stays a terminated text.
    m_szAnswer[kAnswerSize - 1] = 0;
    return nResult;
}

int CCDAudio::AnswerAsInteger() const
{
    errno = 0;
    long nValue = std::strtol(m_szAnswer, nullptr, 10);
    // Parse errors, out-of-range values and negatives read as 0; a non-numeric answer also gives 0
    // from strtol.
    if (errno != 0 || nValue < 0) return 0;
    return nValue > INT_MAX ? INT_MAX : static_cast<int>(nValue);
}

int CCDAudio::GetTrackCount()
{
    if (Send("status cdaudio number of tracks", 0) != CCDCommandLayer::kOk) return 0;
    return AnswerAsInteger();
}

int CCDAudio::GetTrackLength(CStr& text, int nTrack)
{
    CStr command;
    command.Format("status cdaudio length track %d", nTrack);
    if (Send(command.GetText(), 0) != CCDCommandLayer::kOk) {
        text.Clear();
        return 0;
    }
    text = m_szAnswer;
    return 1;
}

int CCDAudio::Play(int nTrack, int bLooping)
{
    m_bLooping = bLooping;
    m_nTrack = nTrack;
    int nTracks = GetTrackCount();
    CStr command;
    // Example: with 10 tracks, track 3 plays from 3 to 4, while track 10 (or 12) has no end track
    // and plays to the disc's end.
    if (nTrack < nTracks)
        command.Format("play cdaudio from %d to %d notify", nTrack, nTrack + 1);
    else
        command.Format("play cdaudio from %d notify", nTrack);
    return Send(command.GetText(), 1) == CCDCommandLayer::kOk ? 1 : 0;
}

int CCDAudio::Stop() { return Send("stop cdaudio", 0); }

int CCDAudio::Pause() { return Send("pause cdaudio", 0); }

int CCDAudio::Resume() { return Send("resume cdaudio", 0); }

int CCDAudio::Update() { return m_pLayer->Update(); }

int CCDAudio::IsPlaying()
{
    if (Send("status cdaudio mode", 0) != CCDCommandLayer::kOk) return 0;
    return StrEqual(m_szAnswer, "playing") ? 1 : 0;
}

int CCDAudio::GetVolume()
{
    if (m_nMixerCount == 0) return 0;
    uint32_t nValue = 0;
    if (!m_pLayer->GetControlValue(m_mixers[0].m_nMixer, m_mixers[0].m_nControl, &nValue)) return 0;
    // Values above 65535 are capped so the result stays in the documented range.
    return nValue > 65535 ? 65535 : static_cast<int>(nValue);
}

int CCDAudio::SetVolume(int nValue)
{
    uint32_t nClamped = static_cast<uint32_t>(nValue < 0 ? 0 : (nValue > 65535 ? 65535 : nValue));
    for (int i = 0; i < m_nMixerCount; ++i)
        m_pLayer->SetControlValue(m_mixers[i].m_nMixer, m_mixers[i].m_nControl, nClamped);
    return m_nMixerCount;
}
