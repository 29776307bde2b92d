/*
 * Builds, converts, inverts and applies the 4x4 matrix under the row-vector convention. Each
 * builder starts from the identity or a zeroed matrix, or writes all sixteen cells, so earlier
 * contents never leak through. Inverse and SetPerspective compute into a temporary and copy it
 * back only when every element is finite. TransformPoint adds the w divide to TransformPointW, and
 * both operator* overloads forward to these methods.
 */
#include "core/CMatrix.h"

#include "core/MathUtil.h"

#include <cmath>

CMatrix CMatrix::Identity()
{
    CMatrix result;
    result.SetIdentity();
    return result;
}

void CMatrix::SetIdentity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

namespace {

// Identity turned by a radians in the plane of axes i and j: [i][i] and [j][j]
// cos a, [i][j] sin a and [j][i] -sin a. Each axis rotation is one such plane.
void SetPlaneRotation(CMatrix& matrix, int i, int j, float a)
{
    matrix.SetIdentity();
    const float fCos = FloatCos(a), fSin = FloatSin(a);
    // With i 1 and j 2 (SetRotationX) at pi/2, the row vector (0, 1, 0) picks row 1, (0, cos,
    // sin), and becomes (0, 0, 1).
    matrix.m[i][i] = fCos;
    matrix.m[i][j] = fSin;
    matrix.m[j][i] = -fSin;
    matrix.m[j][j] = fCos;
}

} // namespace

void CMatrix::SetRotationX(float a) { SetPlaneRotation(*this, 1, 2, a); }

// The pair is (2, 0), not (0, 2), so z turns towards x as x turns towards y: at pi/2, (0, 0, 1)
// picks row 2, (sin, 0, cos), giving (1, 0, 0).
void CMatrix::SetRotationY(float a) { SetPlaneRotation(*this, 2, 0, a); }

void CMatrix::SetRotationZ(float a) { SetPlaneRotation(*this, 0, 1, a); }

void CMatrix::SetScale(float fX, float fY, float fZ)
{
    SetIdentity();
    m[0][0] = fX;
    m[1][1] = fY;
    m[2][2] = fZ;
}

void CMatrix::SetTranslation(float fX, float fY, float fZ)
{
    SetIdentity();
    m[3][0] = fX;
    m[3][1] = fY;
    m[3][2] = fZ;
}

void CMatrix::SetLookAt(const CVector3& vEye, const CVector3& vTarget, const CVector3& vUp, int bLeftHanded)
{
    CVector3 vZ = bLeftHanded ? vTarget - vEye : vEye - vTarget;
    vZ.Normalize();
    CVector3 vX = vUp.Cross(vZ);
    vX.Normalize();
    CVector3 vY = vZ.Cross(vX);
    const CVector3* aAxes[3] = {&vX, &vY, &vZ};
    for (int r = 0; r < 3; ++r) {
        // Axis c fills column c, so the upper 3x3 is the transpose of the camera basis, which for
        // orthonormal axes is that basis's inverse rotation.
        for (int c = 0; c < 3; ++c) m[r][c] = aAxes[c]->At(r);
        m[r][3] = 0.0f;
    }
    // Row 3 carries the eye to the origin: the eye's x coordinate becomes x.eye - x.eye = 0, and
    // likewise for y and z.
    m[3][0] = -vX.Dot(vEye);
    m[3][1] = -vY.Dot(vEye);
    m[3][2] = -vZ.Dot(vEye);
    m[3][3] = 1.0f;
}

int CMatrix::SetPerspective(float fFov, float fAspect, float fNear, float fFar, int bLeftHanded)
{
    float fTan = std::tan(fFov * 0.5f);
    float fCot = 1.0f / fTan;
    float fDepth = bLeftHanded ? fFar - fNear : fNear - fFar;
    if (!std::isfinite(fCot) || fAspect == 0.0f || fDepth == 0.0f) {
        SetIdentity();
        return 0;
    }
    CMatrix result;
    result.m[1][1] = fCot;
    result.m[0][0] = fCot / fAspect;
    // Left-handed with near 1 and far 101: depth is 100, m[2][2] is 1.01 and m[3][2] is -1.01, so
    // view z 1 gives 0 with w 1, and z 101 gives 101 with w 101, which is 1 after the divide.
    result.m[2][2] = fFar / fDepth;
    // Column 3 copies the view z (negated when right-handed) into w, which TransformPoint divides
    // by.
    result.m[2][3] = bLeftHanded ? 1.0f : -1.0f;
    result.m[3][2] = bLeftHanded ? -fFar * fNear / fDepth : fFar * fNear / fDepth;
    // A finite cotangent and non-zero divisors can still overflow, for instance with a tiny
    // aspect, so each element is checked before anything is stored.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(result.m[r][c])) {
                SetIdentity();
                return 0;
            }
    *this = result;
    return 1;
}

void CMatrix::FromQuaternion(const CQuaternion& q)
{
    *this = CMatrix();
    m[0][0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    m[0][1] = 2.0f * (q.x * q.y + q.z * q.w);
    m[0][2] = 2.0f * (q.x * q.z - q.y * q.w);
    m[1][0] = 2.0f * (q.x * q.y - q.z * q.w);
    m[1][1] = 1.0f - 2.0f * (q.z * q.z + q.x * q.x);
    m[1][2] = 2.0f * (q.y * q.z + q.x * q.w);
    m[2][0] = 2.0f * (q.x * q.z + q.y * q.w);
    m[2][1] = 2.0f * (q.y * q.z - q.x * q.w);
    m[2][2] = 1.0f - 2.0f * (q.y * q.y + q.x * q.x);
    m[3][3] = 1.0f;
}

CQuaternion CMatrix::ToQuaternion() const
{
    CQuaternion q;
    float t = m[0][0] + m[1][1] + m[2][2];
    // For a unit quaternion the trace is 4w² - 1, so s is 2|w|; the identity gives t 3, s 2, w 1
    // and x, y, z all 0.
    if (t > 0.0f) {
        float s = FloatSqrt(t + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m[1][2] - m[2][1]) * s;
        q.y = (m[2][0] - m[0][2]) * s;
        q.z = (m[0][1] - m[1][0]) * s;
        return q;
    }
    int i = 0;
    if (m[1][1] > m[0][0]) i = 1;
    if (m[2][2] > m[i][i]) i = 2;
    // The largest diagonal element picks the component taken from the square root, so its argument
    // is the largest of the three choices; j and k follow i in cycle, so i 2 gives j 0 and k 1.
    int j = (i + 1) % 3;
    int k = (j + 1) % 3;
    float s = FloatSqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    q.At(i) = s * 0.5f;
    if (s != 0.0f) s = 0.5f / s;
    q.w = (m[j][k] - m[k][j]) * s;
    q.At(j) = (m[i][j] + m[j][i]) * s;
    q.At(k) = (m[i][k] + m[k][i]) * s;
    return q;
}

int CMatrix::Inverse()
{
    // Cofactors of the 4x4 matrix through its 2x2 sub-determinants.
    const float(&a)[4][4] = m;
    float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    // Expands the determinant by pairs of 2x2 minors, one from rows 0-1 and one from rows 2-3.
    float fDet = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (fDet == 0.0f || !std::isfinite(fDet)) return 0;
    float f = 1.0f / fDet;

    CMatrix r;
    r.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * f;
    r.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * f;
    r.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * f;
    r.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * f;
    r.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * f;
    r.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * f;
    r.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * f;
    r.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * f;
    r.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * f;
    r.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * f;
    r.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * f;
    r.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * f;
    r.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * f;
    r.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * f;
    r.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * f;
    r.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * f;
    // A tiny but non-zero determinant can still give an overflowing inverse, so the result is
    // checked before it replaces the matrix.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if (!std::isfinite(r.m[row][col])) return 0;
    *this = r;
    return 1;
}

void CMatrix::Transpose()
{
    // Only cells above the diagonal are visited; visiting all of them would swap each pair twice
    // and restore the matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) {
            float f = m[r][c];
            m[r][c] = m[c][r];
            m[c][r] = f;
        }
}

CVector3 CMatrix::TransformPointW(const CVector3& p, float* pW) const
{
    CVector3 result(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                    p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                    p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]);
    if (pW) *pW = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    return result;
}

CVector3 CMatrix::TransformPoint(const CVector3& p) const
{
    float w = 1.0f;
    CVector3 result = TransformPointW(p, &w);
    // A w of exactly 1 (the affine case) skips the divide, and a w of 0 skips it to avoid infinite
    // coordinates.
    if (w != 1.0f && w != 0.0f) result.DivAssign(w);
    return result;
}

CVector3 CMatrix::TransformVector(const CVector3& v) const
{
    return CVector3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
                    v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                    v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
}

CMatrix CMatrix::Multiply(const CMatrix& other) const
{
    CMatrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = m[r][0] * other.m[0][c] + m[r][1] * other.m[1][c] + m[r][2] * other.m[2][c] +
                             m[r][3] * other.m[3][c];
    return result;
}

CMatrix operator*(const CMatrix& a, const CMatrix& b) { return a.Multiply(b); }

CVector3 operator*(const CVector3& v, const CMatrix& m) { return m.TransformPoint(v); }
