#pragma once
// The engine's 4x4 float matrix, in the engine's Direct3D conventions: row-
// major m[row][column]; points are row vectors multiplied from the left
// (p' = p * M), so the translation stands in row 3 and a * b applies a, then
// b; left-handed coordinates; projections map depth to 0..1. A device that
// speaks another convention converts at its own boundary.
//
// The default constructor zeroes every element (use SetIdentity or
// Identity()). 64 bytes, no virtual operations.
#include "core/CQuaternion.h"
#include "core/CVector3.h"

class CMatrix {
public:
    float m[4][4] = {};

    CMatrix() = default;
    static CMatrix Identity();

    void SetIdentity();
    // Turns about an axis by a radians; with row vectors, SetRotationZ(pi/2)
    // maps (1, 0, 0) to (0, 1, 0).
    void SetRotationX(float a);
    void SetRotationY(float a);
    void SetRotationZ(float a);
    // Diagonal (x, y, z, 1).
    void SetScale(float fX, float fY, float fZ);
    // Identity with row 3 = (x, y, z, 1).
    void SetTranslation(float fX, float fY, float fZ);
    void SetTranslation(const CVector3& v) { SetTranslation(v.x, v.y, v.z); }

    // View matrix. z = normalised (target - eye) when bLeftHanded is 1,
    // (eye - target) when 0; x = normalised (up x z); y = z x x; row r =
    // (x[r], y[r], z[r], 0) for r 0..2; row 3 = (-x.eye, -y.eye, -z.eye, 1).
    // Degenerate input (eye at the target, up along the view) gives zero axes,
    // never non-finite elements.
    void SetLookAt(const CVector3& vEye, const CVector3& vTarget, const CVector3& vUp, int bLeftHanded);

    // Projection of a vertical field of view fFov (radians) with width/height
    // fAspect between the planes fNear and fFar, depth mapped to 0..1. Answers
    // 1; answers 0 and sets the identity when the input would make elements
    // non-finite (near equal to far, a field of view whose cotangent is not
    // finite, a zero aspect).
    int SetPerspective(float fFov, float fAspect, float fNear, float fFar, int bLeftHanded);

    // The rotation matrix of a (unit) quaternion; row 3 and column 3 are those
    // of the identity.
    void FromQuaternion(const CQuaternion& q);
    // The quaternion of the upper 3x3 rotation part.
    CQuaternion ToQuaternion() const;

    // Inverts in place by cofactors divided by the determinant. Answers 1; a
    // singular matrix (or one whose inverse would not be finite) is left
    // unchanged and answers 0.
    int Inverse();
    void Transpose();

    // (p, 1) * M, divided by w when w is not exactly 1. When w is 0 (a point
    // at infinity) the division is skipped and the undivided product answered.
    CVector3 TransformPoint(const CVector3& p) const;
    // (p, 1) * M without division; w through pW (may be null).
    CVector3 TransformPointW(const CVector3& p, float* pW) const;
    // v times the upper 3x3 part (no translation).
    CVector3 TransformVector(const CVector3& v) const;

    // The product this * other (apply this, then other).
    CMatrix Multiply(const CMatrix& other) const;
};

static_assert(sizeof(CMatrix) == 16 * sizeof(float), "CMatrix is sixteen plain floats");

// The product a * b: apply a, then b.
CMatrix operator*(const CMatrix& a, const CMatrix& b);
// The point (v, 1) transformed by m, as CMatrix::TransformPoint.
CVector3 operator*(const CVector3& v, const CMatrix& m);
