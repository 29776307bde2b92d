#pragma once
// Conversions between the engine's float types and the physics library's
// numbers (double precision), element by element. Only the physics bridge
// (scene/CPhys*) includes this header.
#include <cmath>

#include <ode/ode.h>

#include "core/CMatrix.h"
#include "core/CVector3.h"
#include "scene/CPhysContact.h"

namespace physconvert {

// Positions beyond this distance from the origin are refused: the collision
// space hashes coordinates into integer cells, and the game's boards are a few
// units wide.
constexpr float kMaxCoordinate = 1.0e6f;

inline CVector3 ToVector(const dReal* p)
{
    return CVector3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

inline bool IsFinite(float f)
{
    return std::isfinite(f);
}

inline bool IsFinite(const CVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Finite and within kMaxCoordinate in every component.
inline bool IsUsable(const CVector3& v)
{
    return IsFinite(v) && std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate &&
           std::fabs(v.z) <= kMaxCoordinate;
}

inline bool IsFinite(const CMatrix& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.m[r][c])) return false;
    return true;
}

// The library's rotation (column vectors: world = R local, 3 x 4 storage) as
// an engine matrix (row vectors: world = local M), so M = R transposed; row 3
// and column 3 are those of the identity.
inline CMatrix ToMatrix(const dReal* pRotation)
{
    CMatrix m = CMatrix::Identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = static_cast<float>(pRotation[c * 4 + r]);
    return m;
}

// The library's mass record as engine floats.
inline CPhysMass ToMass(const dMass& mass)
{
    CPhysMass out;
    out.fMass = static_cast<float>(mass.mass);
    out.vCentre = ToVector(mass.c);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.aInertia[r][c] = static_cast<float>(mass.I[r * 4 + c]);
    return out;
}

// The signed turn about z of a turned y axis (x, y): the angle from (0, 1, 0),
// negative when the axis leans to +x. The cosine is clamped to -1..1, and a
// zero or non-finite axis has no turn.
inline float TurnOfYAxis(float fX, float fY)
{
    const double dLength = std::sqrt(static_cast<double>(fX) * fX + static_cast<double>(fY) * fY);
    if (!(dLength > 0.0) || !std::isfinite(dLength)) return 0.0f;
    double dCos = fY / dLength;
    if (dCos > 1.0) dCos = 1.0;
    if (dCos < -1.0) dCos = -1.0;
    const float fAngle = static_cast<float>(std::acos(dCos));
    return fX > 0.0f ? -fAngle : fAngle;
}

} // namespace physconvert
