#include "simulation/CConnection.h"

#include <cmath>
#include <utility>

#include "core/MathUtil.h"
#include "graphics/CShader.h"
#include "scene/C3DObject.h"
#include "scene/CPhysChain.h"
#include "scene/CTagKind.h"
#include "scene/M3DOMNode.h"
#include "simulation/CRope.h"

namespace {

bool IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// v turned by the angle about the z axis (x towards y for a positive angle).
CVector3 TurnedAboutZ(const CVector3& v, float fAngle)
{
    const float c = FloatCos(fAngle);
    const float s = FloatSin(fAngle);
    return CVector3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// Appends the arc's first point and then one point per step, turning the
// offset from the centre by the step each time.
void AppendArc(CPolyline* pPath, const CVector3& vCentre, CVector3 vOffset, float fStep, int nSteps)
{
    pPath->AddPoint(vCentre + vOffset);
    for (int i = 0; i < nSteps; ++i) {
        vOffset = TurnedAboutZ(vOffset, fStep);
        pPath->AddPoint(vCentre + vOffset);
    }
}

} // namespace

int ComputeBeltPath(CPolyline* pPath, const CVector3& vCentreA, float fRadiusA, int nStepsA,
                    const CVector3& vCentreB, float fRadiusB, int nStepsB)
{
    if (!pPath || !IsFinite(vCentreA) || !IsFinite(vCentreB) || !std::isfinite(fRadiusA) ||
        !std::isfinite(fRadiusB))
        return 0;
    const CVector3 d = vCentreB - vCentreA;
    const float fDistance = d.Length();
    // Coincident wheels have no belt between them: the old path stays.
    if (!(fDistance > 0.0f)) return 0;
    const CVector3 u = d / fDistance;
    // The angle from the centre line to the tangent points on A. FloatAcos
    // clamps its argument, so a wheel inside the other (|rA - rB| > L) gives
    // 0 or pi: the belt wraps the larger wheel whole.
    const float t = fRadiusA > fRadiusB ? FloatAcos((fRadiusA - fRadiusB) / fDistance)
                                        : kPi - FloatAcos((fRadiusB - fRadiusA) / fDistance);
    nStepsA = nStepsA < 1 ? 1 : nStepsA;
    nStepsB = nStepsB < 1 ? 1 : nStepsB;
    pPath->Clear();
    AppendArc(pPath, vCentreA, TurnedAboutZ(u * fRadiusA, t),
              (kTwoPi - 2.0f * t) / static_cast<float>(nStepsA), nStepsA);
    AppendArc(pPath, vCentreB, TurnedAboutZ(u * fRadiusB, -t), 2.0f * t / static_cast<float>(nStepsB),
              nStepsB);
    pPath->SetClosed(1);
    return 1;
}

// --- CConnection ------------------------------------------------------------------------

CConnection::CConnection(C3DObjectTag* pTagA, C3DObjectTag* pTagB, CShader* pShader)
    : m_pTagA(pTagA), m_pTagB(pTagB), m_pShader(pShader)
{
    m_pKind = pTagA ? pTagA->pKind : nullptr;
    m_fRadiusA = RadiusOf(pTagA);
    m_fRadiusB = pTagB ? RadiusOf(pTagB) : kLooseEndRadius;
    if (IsCable()) {
        m_pRope = std::make_unique<CRope>(kCableLength, kCableSegments);
        m_pRope->SetFloor(kCableFloorY);
    }
    if (IsRope()) m_pChain = std::make_unique<CPhysChain>();
}

CConnection::~CConnection() { Cut(); }

float CConnection::RadiusOf(const C3DObjectTag* pTag)
{
    const M3DOMNode* pElement = pTag && pTag->pOwner ? pTag->pOwner->GetOwner() : nullptr;
    return pElement ? pElement->m_fValF : 0.0f;
}

int CConnection::GetKind() const { return m_pKind ? m_pKind->GetCode() : 0; }

void CConnection::Cut()
{
    if (m_pTagA && m_pTagA->pConnection == this) m_pTagA->pConnection = nullptr;
    if (m_pTagB && m_pTagB->pConnection == this) m_pTagB->pConnection = nullptr;
    m_pTagA = nullptr;
    m_pTagB = nullptr;
    m_bCarrying = 0;
}

void CConnection::SetTagB(C3DObjectTag* pTagB)
{
    m_pTagB = pTagB;
    m_fRadiusB = pTagB ? RadiusOf(pTagB) : kLooseEndRadius;
}

void CConnection::SetLooseEnd(const CVector3& vEnd)
{
    if (!IsFinite(vEnd)) return;
    m_vLooseEnd = vEnd;
    m_bLooseEnd = 1;
}

const CVector3& CConnection::EndB() const { return m_pTagB ? m_pTagB->vWorldPosition : m_vLooseEnd; }

void CConnection::SwapEnds()
{
    std::swap(m_pTagA, m_pTagB);
    std::swap(m_fRadiusA, m_fRadiusB);
    std::swap(m_vLastA, m_vLastB);
}

CVector3 CConnection::GetMiddle() const
{
    if (m_pRope) return m_pRope->GetPointAt(0.5f);
    const CVector3 vMiddle = (m_vLastA + m_vLastB) * 0.5f;
    return CVector3(vMiddle.x, vMiddle.y, 0.0f);
}

// --- Following the tags -------------------------------------------------------------------

void CConnection::Update(int bRunning)
{
    if (!m_pTagA || !(m_pTagB || (m_bLooseEnd && !bRunning))) return;
    const CVector3& vA = m_pTagA->vWorldPosition;
    const CVector3& vB = EndB();
    if (vA != m_vLastA || vB != m_vLastB) {
        if (IsBelt()) UpdateBelt();
        m_vLastA = vA;
        m_vLastB = vB;
    }
    if (bRunning) return;
    if (IsCable()) UpdateCable();
    if (IsRope()) UpdateRope();
}

void CConnection::UpdateBelt()
{
    ComputeBeltPath(&m_path, m_pTagA->vWorldPosition, m_fRadiusA, kBeltStepsA, EndB(), m_fRadiusB, kBeltStepsB);
}

void CConnection::UpdateCable()
{
    // Clamped to the cord's length by the cord itself.
    const CVector3 vLift(0.0f, 0.0f, kCableLift);
    m_pRope->SetStart(m_pTagA->vWorldPosition - vLift);
    m_pRope->SetEnd(EndB() - vLift);
    m_vLastA = m_pTagA->vWorldPosition;
    m_vLastB = EndB();
}

void CConnection::UpdateRope()
{
    m_path.Clear();
    m_path.AddPoint(m_pTagA->vWorldPosition);
    m_path.AddPoint(EndB());
}

void CConnection::Step(float fTimeStep, int bRunning)
{
    if (!m_pTagA || !(m_pTagB || (m_bLooseEnd && !bRunning))) return;
    if (IsCable() && !bRunning) {
        m_pRope->Step(fTimeStep);
        m_pRope->BuildSpline(&m_path);
    }
    if (IsRope() && bRunning) StepRope();
}

void CConnection::StepRope()
{
    // A rope whose chain was never built (its ends on no bodies, or the
    // world refused it) keeps the path it had.
    if (!m_pChain || m_pChain->GetLinkCount() == 0) return;
    const CVector3& vA = m_pTagA->vWorldPosition;
    const CVector3& vB = m_pTagB->vWorldPosition;
    m_pChain->BuildCurve(&m_path, vB, vA, 0.5f * (vA.z + vB.z));
}

int CConnection::CreateChain(CPhysWorld* pWorld, CPhysBody* pBodyA, CPhysBody* pBodyB, int nLinks)
{
    if (!m_pChain || !m_pTagA || !m_pTagB) return 0;
    return m_pChain->Create(pWorld, m_pTagB->vWorldPosition, m_pTagA->vWorldPosition, pBodyB, pBodyA, nLinks);
}

// --- Drawing ----------------------------------------------------------------------------

int CConnection::Draw(CRenderDevice* pDevice, const CVector3& vViewer, float fTime)
{
    if (!m_bActive || !m_pShader || !pDevice) return 0;
    int nDrawn = 0;
    for (int nPass = 0; nPass < m_pShader->GetPassCount(); ++nPass) {
        m_pShader->BeginPass(nPass, fTime);
        nDrawn += m_path.BuildRibbon(pDevice, vViewer, kRibbonWidth, kRibbonColor);
        m_pShader->EndPass(nPass);
    }
    return nDrawn;
}
