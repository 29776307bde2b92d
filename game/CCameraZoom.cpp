/*
 * Runs the zoom's three-state machine. Update chooses the look-at point's next journey from the
 * wanted flag and arrival, Travel records the new state, target and span, and GetEyeZ turns the
 * remaining distance into the eye's z.
 */
#include "game/CCameraZoom.h"

#include <algorithm>

CVector3 CCameraZoom::ClampTarget(const CVector3& vCursor)
{
    return CVector3(std::clamp(vCursor.x, -kClampX, kClampX), std::clamp(vCursor.y, -kClampY, kClampY), 0.0f);
}

CCameraZoom::SJourney CCameraZoom::Travel(const CVector3& vFrom, const CVector3& vTo, int nState)
{
    m_nState = nState;
    m_vTarget = vTo;
    const float fDistance = (vTo - vFrom).Length();
    // A zero-length journey takes kMinimumSpan, so GetEyeZ never divides by zero.
    m_fSpan = fDistance > 0.0f ? fDistance : kMinimumSpan;
    SJourney journey;
    journey.bStart = 1;
    journey.vTarget = vTo;
    // Speed is span over kTravelSeconds, so every journey lasts the same time: a span of 3.5 gives
    // 14 units per second.
    journey.fSpeed = m_fSpan / kTravelSeconds;
    return journey;
}

CCameraZoom::SJourney CCameraZoom::Update(int bWanted, int bArrived, const CVector3& vLookAt, const CVector3& vCursor)
{
    if (bWanted && m_nState == kRest) return Travel(vLookAt, ClampTarget(vCursor), kZoomingIn);
    if (!bWanted && m_nState == kZoomingIn && bArrived) return Travel(vLookAt, CVector3(), kZoomingOut);
    if (m_nState == kZoomingOut && bArrived) m_nState = kRest;
    return SJourney();
}

float CCameraZoom::GetEyeZ(float fRemaining) const
{
    if (m_nState == kZoomingIn) return kTravel - fRemaining * kTravel / m_fSpan + kRestZ;
    if (m_nState == kZoomingOut) return fRemaining * kTravel / m_fSpan + kRestZ;
    return kRestZ;
}

void CCameraZoom::Reset()
{
    m_nState = kRest;
    m_fSpan = kMinimumSpan;
    m_vTarget = CVector3();
}
