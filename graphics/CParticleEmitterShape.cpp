/*
 * Starts each particle at a random point of the chosen box, sphere or disc, turned by the
 * emitter's orientation and added to its position, and gives it the stored direction, also turned,
 * at a varied speed. Each shape draws three table entries and speed and size one each, so a box,
 * sphere or disc particle uses five entries and any other shape two.
 */
#include "graphics/CParticleEmitterShape.h"

#include "core/MathUtil.h"

namespace {

CQuaternion AxisRotation(float x, float y, float z, float fAngle)
{
    CQuaternion q;
    q.FromAxisAngle(CVector3(x, y, z), fAngle);
    return q;
}

} // namespace

void CParticleEmitterShape::SetDirection(const CVector3& vDirection)
{
    m_vDirection = vDirection;
    m_vDirection.Normalize();
}

void CParticleEmitterShape::InitParticle(CParticle& particle)
{
    CVector3 vOffset;
    // The tests are separate; a shape other than 1, 2 or 3 keeps the zero offset.
    if (m_nShape == kShapeBox) vOffset = BoxOffset();
    if (m_nShape == kShapeSphere) vOffset = SphereOffset();
    if (m_nShape == kShapeDisc) vOffset = DiscOffset();
    particle.vPosition = m_vPosition + m_qOrientation.Rotate(vOffset);
    const float fSpeed = Varied(GetSpeed(), GetSpeedVariation());
    particle.vVelocity = m_qOrientation.Rotate(m_vDirection) * fSpeed;
    particle.fSize = Varied(GetSize(), GetSizeVariation());
    particle.dLife = GetLife();
    particle.nColor = m_nColor;
}

CVector3 CParticleEmitterShape::BoxOffset()
{
    CVector3 v;
    // Worked example: a width of 4 and r = 0.75 give (1.5 - 1) x 4 x 0.5 = 1, so offsets span
    // -2..2.
    for (int i = 0; i < 3; ++i) v.At(i) = (2.0f * NextRandom() - 1.0f) * m_vExtents.At(i) * 0.5f;
    return v;
}

CVector3 CParticleEmitterShape::SphereOffset()
{
    // Latitude spans -pi/2..pi/2 and longitude 0..2pi; the radius is drawn linearly in 0..x.
    const float fLatitude = NextRandom() * kPi - kHalfPi;
    const float fLongitude = 2.0f * NextRandom() * kPi;
    const CVector3 vRadius(NextRandom() * m_vExtents.x, 0.0f, 0.0f);
    return (AxisRotation(0, 1, 0, fLongitude) * AxisRotation(0, 0, 1, fLatitude)).Rotate(vRadius);
}

CVector3 CParticleEmitterShape::DiscOffset()
{
    const float fAngle = 2.0f * NextRandom() * kPi;
    CVector3 v = AxisRotation(0, 1, 0, fAngle).Rotate(CVector3(NextRandom() * m_vExtents.x, 0.0f, 0.0f));
    // The thickness replaces y: it spans -y/2..y/2 about the disc's plane.
    v.y = (2.0f * NextRandom() - 1.0f) * m_vExtents.y * 0.5f;
    return v;
}
