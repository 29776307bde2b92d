/*
 * Owns one emitter of the kind asked for and can run it for a limited time. After RunFor, Update
 * turns emitting off once the time left is within kTimeTolerance, and IsFinished answers 1 when
 * that has happened and no particles remain.
 */
#include "graphics/CParticleSystem.h"

#include "graphics/CParticleEmitterShape.h"
#include "graphics/CParticleEmitterSpray.h"

CParticleSystem::CParticleSystem(int nEmitterKind, int nDrawKind)
    : m_nEmitterKind(nEmitterKind), m_nDrawKind(nDrawKind)
{
    // Any other kind leaves no emitter: Update does nothing and Render answers 1.
    if (nEmitterKind == kShapeEmitter) m_pEmitter = std::make_unique<CParticleEmitterShape>();
    if (nEmitterKind == kSprayEmitter) m_pEmitter = std::make_unique<CParticleEmitterSpray>();
}

CParticleSystem::~CParticleSystem() = default;

CParticleEmitterShape* CParticleSystem::GetShape() const
{
    return m_nEmitterKind == kShapeEmitter ? static_cast<CParticleEmitterShape*>(m_pEmitter.get()) : nullptr;
}

CParticleEmitterSpray* CParticleSystem::GetSpray() const
{
    return m_nEmitterKind == kSprayEmitter ? static_cast<CParticleEmitterSpray*>(m_pEmitter.get()) : nullptr;
}

void CParticleSystem::RunFor(double dSeconds)
{
    m_bRunLimited = 1;
    m_dRunLeft = dSeconds;
    if (m_pEmitter) m_pEmitter->SetEmitting(1);
}

int CParticleSystem::IsFinished() const
{
    // A system never given RunFor is never finished.
    if (!m_bRunLimited || m_dRunLeft > kTimeTolerance) return 0;
    return !m_pEmitter || m_pEmitter->GetParticleCount() == 0;
}

void CParticleSystem::Update(float fTimeStep)
{
    if (!m_pEmitter) return;
    // Checked before the tick and decremented after it: RunFor(0.03) at steps of 0.01 emits in
    // three ticks and stops on the fourth.
    if (m_bRunLimited && m_dRunLeft <= kTimeTolerance) m_pEmitter->SetEmitting(0);
    m_pEmitter->Update(fTimeStep);
    if (m_bRunLimited) m_dRunLeft -= fTimeStep;
}

int CParticleSystem::Render(CRenderDevice* pDevice, const CCamera* pCamera)
{
    // Width and height 1 make each quad's edge the particle's size.
    return m_pEmitter ? m_pEmitter->Render(pDevice, 1.0f, 1.0f, pCamera) : 1;
}
