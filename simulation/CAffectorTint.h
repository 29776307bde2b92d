#pragma once
// Slows particles, lets them drift up or down and splits them into five
// colour classes by their slot in the emitter (red, green, blue, yellow,
// cyan): the many-coloured stars of a rocket's burst. Each update the
// velocity is multiplied by the factor, the height changes by the growth x
// the step, and the colour keeps only the channels of the particle's class.
#include <cstdint>

#include "graphics/CAffector.h"

class CAffectorTint : public CAffector {
public:
    static constexpr int kClassCount = 5;
    // The channels each class keeps, ARGB: red, green, blue, yellow, cyan.
    static constexpr uint32_t kClassMasks[kClassCount] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                                          0xFF00FFFFu};

    void Apply(CParticle& particle, float fTimeStep, CParticleEmitter* pEmitter) override;

    void SetFactor(float fFactor) { m_fFactor = fFactor; }
    void SetGrowth(float fGrowth) { m_fGrowth = fGrowth; }
    float GetFactor() const { return m_fFactor; }
    float GetGrowth() const { return m_fGrowth; }

private:
    // The particle's slot in the emitter's array (0 for one outside it).
    static long SlotOf(const CParticle& particle, const CParticleEmitter* pEmitter);

    float m_fFactor = 1.0f;
    float m_fGrowth = 0.0f;
};
