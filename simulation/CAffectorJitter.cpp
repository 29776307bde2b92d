/*
 * Draws one random r per update and uses it twice: as a scale on the sine's phase and as the
 * weight of the offset.
 */
#include "simulation/CAffectorJitter.h"

#include <cmath>

#include "graphics/CParticle.h"
#include "graphics/CParticleEmitter.h"

void CAffectorJitter::Apply(CParticle& particle, float, CParticleEmitter* pEmitter)
{
    // Without an emitter there is no random number, so the particle is left alone.
    if (!pEmitter) return;
    const float r = pEmitter->NextRandom();
    const float fPhase = static_cast<float>(m_fFrequency * particle.dLife * r);
    particle.vPosition += m_vAmplitude * (r * std::sin(fPhase));
}
