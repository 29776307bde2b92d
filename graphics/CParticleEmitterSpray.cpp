/*
 * Spray start: two table entries pick the y and z angles, then speed and size take one each, so
 * every particle uses four.
 */
#include "graphics/CParticleEmitterSpray.h"

void CParticleEmitterSpray::InitParticle(CParticle& particle)
{
    // Worked example: angle pi/8, spread pi/8 and r = 1 give pi/8 + pi/8 = pi/4.
    const float a = m_fAngleY + (NextRandom() - 0.5f) * 2.0f * m_fSpreadY;
    const float b = m_fAngleZ + (NextRandom() - 0.5f) * 2.0f * m_fSpreadZ;
    CQuaternion qAboutZ, qAboutY;
    qAboutZ.FromAxisAngle(CVector3(0.0f, 0.0f, 1.0f), b);
    qAboutY.FromAxisAngle(CVector3(0.0f, 1.0f, 0.0f), a);
    const CQuaternion qTurn = m_qOrientation * qAboutZ * qAboutY;
    const float fSpeed = Varied(GetSpeed(), GetSpeedVariation());
    particle.vVelocity = qTurn.Rotate(CVector3(0.0f, 0.0f, fSpeed));
    particle.vPosition = m_vPosition;
    particle.fSize = Varied(GetSize(), GetSizeVariation());
    particle.dLife = GetLife();
    particle.nColor = m_nColor;
}
