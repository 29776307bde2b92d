/*
 * Plays element sound effects by name through the game's sound handler. Without a handler,
 * one-shots fall back to the level host and loops to the simulation host. Find resolves and caches
 * CScriptSound pointers, unknown names included, and all calls that need a sound go through it;
 * StopElement works on the channel alone. The element's m_nSoundChannel is the shared state: loops
 * store it, both stop calls reset it to -1, and SetFrequency does nothing while it is negative.
 */
#include "simulation/CElementSounds.h"

#include "platform/CScriptSound.h"
#include "platform/CSoundDevice.h"
#include "platform/CSoundHandler.h"
#include "scene/M3DOMNode.h"
#include "simulation/CTIMLevel.h"
#include "simulation/ILevelHost.h"
#include "simulation/ISimulationHost.h"

#include <algorithm>
#include <cmath>

CScriptSound* CElementSounds::Find(const M3DOMNode* pElement, const char* pszName)
{
    CSoundHandler* pHandler = m_pLevel->GetHost()->GetSoundEffects();
    if (!pHandler || !pszName) return nullptr;
    auto it = m_sounds.find(pszName);
    // A name the handler does not know is cached as nullptr, so it is not looked up again; the
    // warning still goes through WarnOnce on each call.
    if (it == m_sounds.end()) it = m_sounds.emplace(pszName, pHandler->FindSound(pszName)).first;
    if (!it->second)
        m_pLevel->WarnOnce(pElement, (std::string("plays the unknown sound ") + pszName).c_str());
    return it->second;
}

void CElementSounds::Play(const M3DOMNode* pElement, const char* pszName, float fVolume)
{
    if (!m_pLevel->GetHost()->GetSoundEffects()) {
        // Without a handler the volume is not passed on.
        m_pLevel->GetHost()->PlaySound(pszName);
        return;
    }
    CScriptSound* pSound = Find(pElement, pszName);
    if (!pSound) return;
    // A non-finite volume plays at full; others are held to 0..1, e.g. 1.4 plays at 1 and -0.2 at
    // 0.
    pSound->SetVolume(std::isfinite(fVolume) ? std::clamp(fVolume, 0.0f, 1.0f) : 1.0f);
    pSound->Play(CSoundDevice::kAnyChannel, 0);
}

int CElementSounds::KeepLooping(M3DOMNode* pElement, const char* pszName)
{
    ISimulationHost* pSim = m_pLevel->GetSimulationHost();
    if (pElement && !m_pLevel->GetHost()->GetSoundEffects() && pSim) {
        // The host gets the element's current channel and answers the one now playing; that answer
        // replaces the stored channel.
        pElement->m_nSoundChannel = pSim->PlayLoopingSound(pszName, pElement->m_nSoundChannel);
        return pElement->m_nSoundChannel;
    }
    CScriptSound* pSound = pElement ? Find(pElement, pszName) : nullptr;
    if (!pSound) return -1;
    // A channel the element remembers but that no longer plays this sound
    // (it ended, or the device gave it to another) is left alone.
    const int nChannel = pElement->m_nSoundChannel;
    // The handler is not null here: without one, Find answered nullptr and the call already
    // returned -1.
    CSoundDevice* pDevice = m_pLevel->GetHost()->GetSoundEffects()->GetDevice();
    if (nChannel >= 0 && pDevice && pDevice->IsPlaying(nChannel) &&
        pDevice->GetChannelSound(nChannel) == pSound->GetSound())
        return nChannel;
    // A loop that stopped or never started is started again at full volume on any channel, and the
    // element keeps the channel Play answers.
    pSound->SetVolume(1.0f);
    pElement->m_nSoundChannel = pSound->Play(CSoundDevice::kAnyChannel, 0);
    return pElement->m_nSoundChannel;
}

void CElementSounds::StopLooping(M3DOMNode* pElement, const char* pszName)
{
    if (!pElement || pElement->m_nSoundChannel < 0) return;
    ISimulationHost* pSim = m_pLevel->GetSimulationHost();
    if (!m_pLevel->GetHost()->GetSoundEffects() && pSim)
        pSim->StopSoundChannel(pElement->m_nSoundChannel);
    else if (CScriptSound* pSound = Find(pElement, pszName))
        pSound->Stop(pElement->m_nSoundChannel);
    pElement->m_nSoundChannel = -1;
}

void CElementSounds::StopElement(M3DOMNode* pElement)
{
    if (!pElement || pElement->m_nSoundChannel < 0) return;
    CSoundHandler* pHandler = m_pLevel->GetHost()->GetSoundEffects();
    CSoundDevice* pDevice = pHandler ? pHandler->GetDevice() : nullptr;
    if (pDevice)
        pDevice->Stop(pElement->m_nSoundChannel, 1);
    else if (ISimulationHost* pSim = m_pLevel->GetSimulationHost())
        pSim->StopSoundChannel(pElement->m_nSoundChannel);
    pElement->m_nSoundChannel = -1;
}

void CElementSounds::SetFrequency(M3DOMNode* pElement, const char* pszName, float fFrequency)
{
    if (!pElement || pElement->m_nSoundChannel < 0) return;
    if (CScriptSound* pSound = Find(pElement, pszName))
        pSound->SetFrequency(ClampFrequency(fFrequency), pElement->m_nSoundChannel);
}

int CElementSounds::ClampFrequency(float fFrequency)
{
    // Non-finite rates give 1; finite ones are clamped and then truncated, e.g. 440.7 gives 440,
    // 0.2 gives 1 and 250000 gives kMaxFrequency.
    if (!std::isfinite(fFrequency)) return 1;
    return static_cast<int>(std::clamp(fFrequency, 1.0f, static_cast<float>(kMaxFrequency)));
}
