/*
 * Three-component float vector arithmetic. The compound operators forward to the in-place methods,
 * which change the members and answer a copy of the result; the other methods build new values.
 */
#include "core/CVector3.h"

#include "core/MathUtil.h"

#include <cassert>

CVector3 CVector3::AddAssign(const CVector3& other)
{
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

CVector3 CVector3::SubAssign(const CVector3& other)
{
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
}

CVector3 CVector3::Scale(float s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

// Multiplies by the reciprocal, so s = 4 scales each component by 0.25; the result can differ from
// Divided in the last bit.
CVector3 CVector3::DivAssign(float s) { return Scale(1.0f / s); }

CVector3 CVector3::Cross(const CVector3& o) const
{
    return CVector3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
}

float CVector3::Length() const { return FloatSqrt(LengthSquared()); }

CVector3 CVector3::Normalize()
{
    float fLengthSquared = LengthSquared();
    // A zero length skips the divisions, which would give NaN; (3, 0, 4) has length 5 and becomes
    // (0.6, 0, 0.8).
    if (fLengthSquared > 0.0f) {
        float fLength = FloatSqrt(fLengthSquared);
        x /= fLength;
        y /= fLength;
        z /= fLength;
    }
    return *this;
}

float CVector3::At(int i) const
{
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
}

float& CVector3::At(int i)
{
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
}

CVector3& CVector3::operator+=(const CVector3& other)
{
    // The copy that AddAssign answers is dropped, and a reference is returned instead, so (a += b)
    // *= 2 changes a.
    AddAssign(other);
    return *this;
}

CVector3& CVector3::operator-=(const CVector3& other)
{
    SubAssign(other);
    return *this;
}

CVector3& CVector3::operator*=(float s)
{
    Scale(s);
    return *this;
}

CVector3& CVector3::operator/=(float s)
{
    DivAssign(s);
    return *this;
}

CVector3 ScaledVector(float s, const CVector3& v) { return CVector3(s * v.x, s * v.y, s * v.z); }
