/*
 * Computes the flat cone's apex, near and far distances and squared range from turn, opening,
 * aperture and range, and keeps them consistent. Each setter that changes the shape calls Update.
 * Update places the apex and then reapplies the range through SetRange. SetRange always builds
 * from the current near distance, so it must run after near changes. Both intensity queries share
 * one test on squared distance and angle. Draw outlines the result.
 */
#include "scene/CLightCone.h"

#include <cmath>
#include <cstring>

#include "core/MathUtil.h"
#include "graphics/CRenderDevice.h"
#include "graphics/CVertexBuffer.h"

namespace {

// Degrees to radians with the constant the cones were tuned with.
constexpr float kConePi = 3.1415927f;

// The plain number that Update adds to the opening angle in radians.
constexpr float kApexTurn = 90.0f;

// Texture coordinates are left at 0, because the outline is drawn without a texture.
SVertexPCT2 MakeVertex(const CVector3& p, uint32_t nColor)
{
    return SVertexPCT2{p.x, p.y, p.z, nColor, 0.0f, 0.0f, 0.0f, 0.0f};
}

} // namespace

CLightCone::CLightCone() = default;

CLightCone::~CLightCone() = default;

CVector3 CLightCone::Turned(float fTurn) { return CVector3(FloatCos(fTurn), FloatSin(fTurn), 0.0f); }

void CLightCone::SetOrigin(const CVector3& vOrigin)
{
    if (!std::isfinite(vOrigin.x) || !std::isfinite(vOrigin.y) || !std::isfinite(vOrigin.z)) return;
    // Moving the apex by the same offset keeps the shape, so no Update is needed.
    m_vApex += vOrigin - m_vOrigin;
    m_vOrigin = vOrigin;
}

void CLightCone::SetAngle(float fTurn)
{
    if (!std::isfinite(fTurn)) return;
    m_fTurn = fTurn;
    m_vDirection = Turned(fTurn);
    Update();
}

void CLightCone::SetDirection(const CVector3& vDirection)
{
    const float fLength = vDirection.Length();
    if (!(fLength > 0.0f) || !std::isfinite(fLength)) return;
    // acos gives 0..pi; the sign comes from y. For example, (0, -2, 0) has length 2, acos(0) =
    // pi/2, and the turn becomes -pi/2.
    float fTurn = FloatAcos(vDirection.x / fLength);
    if (vDirection.y < 0.0f) fTurn = -fTurn;
    SetAngle(fTurn);
}

void CLightCone::SetConeAngle(float fDegrees)
{
    if (!std::isfinite(fDegrees)) fDegrees = 0.0f;
    // For example, 30 degrees gives 0.5236 radians and an inverse of about 1.910.
    m_fOpening = fDegrees / 180.0f * kConePi;
    m_fInvOpening = m_fOpening != 0.0f ? 1.0f / m_fOpening : 0.0f;
    Update();
}

void CLightCone::SetLength(float fAperture)
{
    m_fAperture = fAperture;
    Update();
}

void CLightCone::SetRange(float fRange)
{
    if (!(fRange > 0.0f)) fRange = 0.0f;
    // For example, near 0.5 and range 2 give far 2.5, far squared 6.25, near squared 0.25 and an
    // inverse span of 1/6.
    m_fFar = fRange + m_fNear;
    m_fFarSq = m_fFar * m_fFar;
    const float fSpan = m_fFarSq - m_fNearSq;
    m_fInvRangeSq = fSpan > 0.0f ? 1.0f / fSpan : 0.0f;
}

void CLightCone::Update()
{
    // The range is saved before near changes, so the distance from near to far survives a new
    // apex.
    const float fRange = m_fFar - m_fNear;
    // The offset b may be negative, and the apex then lies behind the origin. With opening 0,
    // tan(90) is about -2.0, so aperture 0.5 puts the apex about 1.0 behind and near at that
    // distance.
    float b = std::tan(m_fOpening + kApexTurn) * m_fAperture;
    // Near the tangent's poles the offset is meaningless; an apex at the
    // origin keeps every later value finite.
    if (!std::isfinite(b)) b = 0.0f;
    const CVector3 vTurned = Turned(m_fTurn);
    m_vApex = m_vOrigin + CVector3(vTurned.x * b, vTurned.y * b, 0.0f);
    m_fNear = FloatAbs(b);
    m_fNearSq = b * b;
    SetRange(fRange);
}

bool CLightCone::GetIntensity(const CVector3& vPoint, float* pfIntensity, CVector3* pvDirection) const
{
    return Intensity(vPoint, m_vApex, pfIntensity, pvDirection);
}

bool CLightCone::GetIntensityFlat(const CVector3& vPoint, float* pfIntensity, CVector3* pvDirection) const
{
    return Intensity(CVector3(vPoint.x, vPoint.y, 0.0f), CVector3(m_vApex.x, m_vApex.y, 0.0f), pfIntensity,
                     pvDirection);
}

bool CLightCone::Intensity(const CVector3& vPoint, const CVector3& vApex, float* pfIntensity,
                           CVector3* pvDirection) const
{
    // The outputs are preset, so every false return leaves them defined.
    if (pfIntensity) *pfIntensity = 0.0f;
    if (pvDirection) *pvDirection = m_vDirection;

    const CVector3 v = vPoint - vApex;
    const float q = v.Dot(v);
    // The negated test also rejects a NaN distance.
    if (!(q >= m_fNearSq && q <= m_fFarSq)) return false;

    // Angle to the axis; a point at the apex lies on it.
    const float fLength = FloatSqrt(q);
    const float fDirLength = m_vDirection.Length();
    float a = 0.0f;
    if (fLength > 0.0f && fDirLength > 0.0f) a = FloatAcos(v.Dot(m_vDirection) / (fDirLength * fLength));
    if (a > m_fOpening) return false;

    // With an opening of 0 only a == 0 gets here: the angle factor is 1.
    const float fAngleRatio = m_fOpening > 0.0f ? a * m_fInvOpening : 0.0f;
    // With a range of 0 only q == near squared gets here: the distance factor is 1.
    const float fDistance = m_fInvRangeSq != 0.0f ? (q - m_fNearSq) * m_fInvRangeSq : 0.0f;
    // For example, at opening 30 degrees, a point at 15 degrees gives ratio 0.5 and angle factor
    // 0.75; halfway through the squared range, the result is 0.75 x 0.5 = 0.375.
    float fIntensity = (1.0f - fAngleRatio * fAngleRatio) * (1.0f - fDistance);
    if (fIntensity < 0.0f) fIntensity = 0.0f;
    if (fIntensity > 1.0f) fIntensity = 1.0f;
    if (pfIntensity) *pfIntensity = fIntensity;
    if (pvDirection && fLength > 0.0f) *pvDirection = v / fLength;
    return true;
}

int CLightCone::Draw(CRenderDevice* pDevice, uint32_t nColor) const
{
    constexpr int kVertices = 6;
    if (!pDevice || pDevice->GetPCT2Count() < kVertices) return 0;
    CVertexBuffer* pBuffer = pDevice->GetPCT2Buffer();

    // The edges start at the apex, not the origin, and turn by the opening on each side of the
    // axis.
    const CVector3 vEdge1 = Turned(m_fTurn + m_fOpening);
    const CVector3 vEdge2 = Turned(m_fTurn - m_fOpening);
    const CVector3 vNear1 = m_vApex + vEdge1 * m_fNear, vFar1 = m_vApex + vEdge1 * m_fFar;
    const CVector3 vNear2 = m_vApex + vEdge2 * m_fNear, vFar2 = m_vApex + vEdge2 * m_fFar;
    // The strip runs near1, far1, far2, near2, origin, near1: five lines that close the outline
    // through the origin.
    const SVertexPCT2 aVertices[kVertices] = {MakeVertex(vNear1, nColor),    MakeVertex(vFar1, nColor),
                                              MakeVertex(vFar2, nColor),     MakeVertex(vNear2, nColor),
                                              MakeVertex(m_vOrigin, nColor), MakeVertex(vNear1, nColor)};

    void* pData = nullptr;
    // The discard lock replaces the shared buffer's contents; a failed lock draws nothing.
    if (!pBuffer->Lock(0, static_cast<int>(sizeof(aVertices)), &pData, LOCK_DISCARD) || !pData) return 0;
    std::memcpy(pData, aVertices, sizeof(aVertices));
    pBuffer->Unlock();
    pDevice->SetTexture(0, nullptr);
    if (!pDevice->SetVertexBuffer(0, pBuffer, 0)) return 0;
    // A line strip of 6 vertices holds 5 primitives.
    return pDevice->DrawPrimitive(PT_LINESTRIP, 0, kVertices - 1);
}
