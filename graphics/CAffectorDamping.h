#pragma once
// Pulls particles down: in mode 1 every particle's vertical speed falls by
// the factor k per second (sparks that arc and drop). Other modes do nothing.
#include "graphics/CAffector.h"

class CAffectorDamping : public CAffector {
public:
    static constexpr int kModeFall = 1;

    void Apply(CParticle& particle, float fTimeStep, CParticleEmitter* pEmitter) override;

    void SetFactor(float fFactor) { m_fFactor = fFactor; }
    void SetMode(int nMode) { m_nMode = nMode; }
    float GetFactor() const { return m_fFactor; }
    int GetMode() const { return m_nMode; }

private:
    float m_fFactor = 1.0f;
    int m_nMode = kModeFall;
};
