/*
 * Damps each particle's velocity, shifts its height by growth over the step and masks its colour
 * by its slot's class.
 */
#include "simulation/CAffectorTint.h"

#include "graphics/CParticle.h"
#include "graphics/CParticleEmitter.h"

constexpr uint32_t CAffectorTint::kClassMasks[kClassCount];

void CAffectorTint::Apply(CParticle& particle, float fTimeStep, CParticleEmitter* pEmitter)
{
    particle.vVelocity *= m_fFactor;
    particle.vPosition.y += m_fGrowth * fTimeStep;
    // The slot picks the class by remainder: slot 7 gives 7 % 5 = 2, the blue mask.
    particle.nColor &= kClassMasks[SlotOf(particle, pEmitter) % kClassCount];
}

long CAffectorTint::SlotOf(const CParticle& particle, const CParticleEmitter* pEmitter)
{
    const CParticle* pFirst = pEmitter ? pEmitter->GetParticles() : nullptr;
    // A particle outside the emitter's array counts as slot 0 (red); the range test comes before
    // the subtraction.
    if (!pFirst || &particle < pFirst || &particle >= pFirst + pEmitter->GetCapacity()) return 0;
    return static_cast<long>(&particle - pFirst);
}
