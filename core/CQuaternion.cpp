/*
 * Implements the quaternion arithmetic: building from an axis and an angle, indexed access,
 * normalising, the Hamilton product, and turning a vector without forming a matrix.
 */
#include "core/CQuaternion.h"

#include "core/MathUtil.h"

#include <cassert>

void CQuaternion::FromAxisAngle(const CVector3& vAxis, float fAngle)
{
    CVector3 vUnit = vAxis;
    vUnit.Normalize();
    // The half angle is used here. A turn of pi about (0, 0, 2) normalises the axis to (0, 0, 1)
    // and gives about (0, 0, 1, 0).
    float fSin = FloatSin(fAngle * 0.5f);
    Set(vUnit.x * fSin, vUnit.y * fSin, vUnit.z * fSin, FloatCos(fAngle * 0.5f));
}

float CQuaternion::At(int i) const
{
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
}

float& CQuaternion::At(int i)
{
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
}

float CQuaternion::Length() const { return FloatSqrt(x * x + y * y + z * z + w * w); }

void CQuaternion::Normalize()
{
    float fLength = Length();
    // Written as not-greater-than-zero so that a NaN length also falls back to the identity.
    if (!(fLength > 0.0f)) {
        SetIdentity();
        return;
    }
    x /= fLength;
    y /= fLength;
    z /= fLength;
    w /= fLength;
}

CQuaternion CQuaternion::Multiply(const CQuaternion& o) const
{
    return CQuaternion(w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                       w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z);
}

CVector3 CQuaternion::Rotate(const CVector3& v) const
{
    // q v q*, written out: v + 2 w (u x v) + 2 u x (u x v) with u = (x, y, z).
    CVector3 u(x, y, z);
    CVector3 t = u.Cross(v) * 2.0f;
    return v + t * w + u.Cross(t);
}
