#include "scene/CParticleSystemEntry.h"

namespace {
CParticleSystemEntry::EmitterFactory s_pFactory = nullptr;
}

CParticleSystemEntry::CParticleSystemEntry(int nKind, int nValue, uint8_t nFlag)
    : m_nValue(nValue), m_nFlag(nFlag)
{
    if (!s_pFactory) return;
    if (nKind == kShapeEmitter) m_pShape.reset(s_pFactory(nKind, nValue));
    if (nKind == kSprayEmitter) m_pSpray.reset(s_pFactory(nKind, nValue));
}

void CParticleSystemEntry::SetEmitterFactory(EmitterFactory pFactory) { s_pFactory = pFactory; }

CParticleSystemEntry::EmitterFactory CParticleSystemEntry::GetEmitterFactory() { return s_pFactory; }
