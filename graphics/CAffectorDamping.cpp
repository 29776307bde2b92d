/*
 * Lowers vertical velocity by factor times step (9.8 × 0.1 = 0.98) when enabled.
 */
#include "graphics/CAffectorDamping.h"

#include "graphics/CParticle.h"

void CAffectorDamping::Apply(CParticle& particle, float fTimeStep, CParticleEmitter*)
{
    if (IsEnabled() && m_nMode == kModeFall) particle.vVelocity.y -= m_fFactor * fTimeStep;
}
