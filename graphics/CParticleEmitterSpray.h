#pragma once
// An emitter whose particles all start at the emitter's position and leave in
// a spray: the base direction +z is turned about y by the y angle and then
// about z by the z angle (each plus a random part of up to its spread either
// way), then by the emitter's orientation. Angles are radians. Flames,
// sparks, jets and bursts.
#include <cstdint>

#include "core/MathUtil.h"
#include "graphics/CParticleEmitter.h"

class CParticleEmitterSpray : public CParticleEmitter {
public:
    void SetAngleY(float fAngle) { m_fAngleY = fAngle; }
    void SetAngleZ(float fAngle) { m_fAngleZ = fAngle; }
    void SetAngleYSpread(float fSpread) { m_fSpreadY = fSpread; }
    void SetAngleZSpread(float fSpread) { m_fSpreadZ = fSpread; }
    // ARGB.
    void SetColor(uint32_t nColor) { m_nColor = nColor; }

    float GetAngleY() const { return m_fAngleY; }
    float GetAngleZ() const { return m_fAngleZ; }
    float GetAngleYSpread() const { return m_fSpreadY; }
    float GetAngleZSpread() const { return m_fSpreadZ; }
    uint32_t GetColor() const { return m_nColor; }

protected:
    void InitParticle(CParticle& particle) override;

private:
    float m_fAngleY = kPi / 8.0f;
    float m_fAngleZ = 0.0f;
    float m_fSpreadY = 0.0f;
    float m_fSpreadZ = kPi;
    uint32_t m_nColor = 0xFFFFFFFFu;
};
