#pragma once
// Pushes particles that lie inside a light cone along the cone's direction
// (wind from a fan bending a flame): velocity += direction x intensity x the
// cone's strength, with the cone's own intensity test. Without a cone it does
// nothing. The cone is not owned: whoever frees it first sets it back to none
// (SetLightCone(nullptr)).
#include "graphics/CAffector.h"

class CLightCone;

class CAffectorCollide : public CAffector {
public:
    void Apply(CParticle& particle, float fTimeStep, CParticleEmitter* pEmitter) override;

    void SetLightCone(const CLightCone* pCone) { m_pCone = pCone; }
    const CLightCone* GetLightCone() const { return m_pCone; }

private:
    const CLightCone* m_pCone = nullptr;
};
