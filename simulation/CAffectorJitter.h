#pragma once
// Makes particles flicker sideways: each update a particle moves by
// r x sin(frequency x life x r) x amplitude, r the emitter's next random
// number (a candle flame's dancing sparks).
#include "core/CVector3.h"
#include "graphics/CAffector.h"

class CAffectorJitter : public CAffector {
public:
    void Apply(CParticle& particle, float fTimeStep, CParticleEmitter* pEmitter) override;

    void SetParams(float fFrequency, const CVector3& vAmplitude)
    {
        m_fFrequency = fFrequency;
        m_vAmplitude = vAmplitude;
    }
    float GetFrequency() const { return m_fFrequency; }
    const CVector3& GetAmplitude() const { return m_vAmplitude; }

private:
    CVector3 m_vAmplitude;
    float m_fFrequency = 0.0f;
};
