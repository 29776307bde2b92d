#pragma once
// Rotation quaternion (x, y, z, w); the default is the identity (0, 0, 0, 1).
// The matrix of a quaternion is CMatrix::FromQuaternion (row vectors, left-
// handed coordinates, as every matrix of the engine).
#include "core/CVector3.h"

class CQuaternion {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    CQuaternion() = default;
    CQuaternion(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}

    void Set(float fX, float fY, float fZ, float fW)
    {
        x = fX;
        y = fY;
        z = fZ;
        w = fW;
    }
    void SetIdentity() { Set(0.0f, 0.0f, 0.0f, 1.0f); }

    // The axis is normalised (a zero axis stays zero and gives (0, 0, 0,
    // cos(angle / 2))); then (x, y, z) = axis * sin(angle / 2), w = cos(angle / 2).
    void FromAxisAngle(const CVector3& vAxis, float fAngle);

    // Component i: 0 x, 1 y, 2 z, 3 w (asserted).
    float At(int i) const;
    float& At(int i);

    float Length() const;
    // In place divides by the length; a zero quaternion becomes the identity.
    void Normalize();
    // (-x, -y, -z, w): the inverse rotation of a unit quaternion.
    CQuaternion Conjugated() const { return CQuaternion(-x, -y, -z, w); }
    // The Hamilton product this * other. As a rotation it turns by other
    // first and then by this, so FromQuaternion(a * b) = FromQuaternion(b) *
    // FromQuaternion(a) with the engine's row-vector matrices.
    CQuaternion Multiply(const CQuaternion& other) const;
    CQuaternion operator*(const CQuaternion& other) const { return Multiply(other); }
    // The vector turned by this (unit) quaternion; equals v * FromQuaternion(q).
    CVector3 Rotate(const CVector3& v) const;
};
