/*
 * Adds the cone's push to a particle's velocity; nothing happens without a cone or when the cone's
 * intensity test rejects the particle's position.
 */
#include "simulation/CAffectorCollide.h"

#include "graphics/CParticle.h"
#include "scene/CLightCone.h"

void CAffectorCollide::Apply(CParticle& particle, float, CParticleEmitter*)
{
    if (!m_pCone) return;
    float fIntensity = 0.0f;
    if (!m_pCone->GetIntensity(particle.vPosition, &fIntensity, nullptr)) return;
    particle.vVelocity += m_pCone->GetDirection() * (fIntensity * m_pCone->GetStrength());
}
