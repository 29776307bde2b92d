/*
 * Carries out the fuse's host calls for the game: a spark comes from the game effects when there
 * are any, is moved, stopped and checked through its particle system's emitter, and heat goes to
 * the installed heat rule.
 */
#include "simulation/CFuseEffectsHost.h"

#include "graphics/CParticleEmitter.h"
#include "graphics/CParticleSystem.h"
#include "scene/CParticleSystemEntry.h"
#include "simulation/CGameEffects.h"

namespace {
// Follows spark to system to emitter; a null at any step gives null, so each call below then does
// nothing or answers 0.
CParticleEmitter* EmitterOf(const CParticleSystemEntry* pFlame)
{
    CParticleSystem* pSystem = pFlame ? pFlame->GetSystem() : nullptr;
    return pSystem ? pSystem->GetEmitter() : nullptr;
}
} // namespace

CParticleSystemEntry* CFuseEffectsHost::CreateFuseFlame(const CVector3& vPosition)
{
    return m_pEffects ? m_pEffects->CreateFuseFlame(vPosition) : nullptr;
}

void CFuseEffectsHost::MoveFuseFlame(CParticleSystemEntry* pFlame, const CVector3& vPosition)
{
    if (CParticleEmitter* pEmitter = EmitterOf(pFlame)) pEmitter->SetPosition(vPosition);
}

void CFuseEffectsHost::StopFuseFlame(CParticleSystemEntry* pFlame)
{
    if (CParticleEmitter* pEmitter = EmitterOf(pFlame)) pEmitter->SetEmitting(0);
}

int CFuseEffectsHost::HasLiveParticles(const CParticleSystemEntry* pFlame)
{
    const CParticleEmitter* pEmitter = EmitterOf(pFlame);
    return pEmitter && pEmitter->GetParticleCount() > 0;
}

void CFuseEffectsHost::HeatAtPoint(CTIMLevel* pLevel, const CVector3& vPoint, float fStrength, M3DOMNode* pSource)
{
    if (m_heatRule) m_heatRule(pLevel, vPoint, fStrength, pSource);
}
