/*
 * Simulates a hanging cable cord. Init lays out three point arrays: the current and previous
 * Verlet positions and the drawn shape. Step runs the pipeline in order: Integrate moves every
 * point, Relax pins the ends and restores segment lengths, the result is copied into the shape,
 * PullTaut straightens only the shape, and RestOnFloor clamps inner points in both the shape and
 * the simulation. SetStart and SetEnd feed the pinned ends. BuildSpline turns the last shape into
 * the spline that GetPointAt samples.
 */
#include "simulation/CRope.h"

#include <cmath>

#include "graphics/CPolyline.h"

namespace {

bool IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsUsableLength(float fLength) { return fLength > 0.0f && std::isfinite(fLength); }

} // namespace

CRope::CRope() { Init(kDefaultLength, kDefaultSegments); }

CRope::CRope(float fLength, int nSegments)
{
    // The plane is set before Init reads it. The default Init runs first, so a refused length or
    // count still leaves a complete default cord, now at z = 0.
    m_fPlaneZ = 0.0f;
    Init(kDefaultLength, kDefaultSegments);
    Init(fLength, nSegments);
}

int CRope::Init(float fLength, int nSegments)
{
    if (!IsUsableLength(fLength) || nSegments < 1 || nSegments > kMaxSegments) return 0;
    m_nSegments = nSegments;
    m_fLength = fLength;
    m_fInverseLength = 1.0f / fLength;
    m_fSegmentLength = fLength / static_cast<float>(nSegments);
    m_fSegmentLengthSquared = m_fSegmentLength * m_fSegmentLength;
    const size_t nPoints = static_cast<size_t>(nSegments) + 1;
    m_aCurrent.assign(nPoints, CVector3());
    for (size_t i = 0; i < nPoints; ++i)
        m_aCurrent[i] = CVector3(static_cast<float>(i) * m_fSegmentLength, 0.0f, m_fPlaneZ);
    // Previous positions equal current ones, so the first step starts with zero velocity.
    m_aPrevious = m_aCurrent;
    m_aShape = m_aCurrent;
    m_vStart = CVector3(0.0f, 0.0f, m_fPlaneZ);
    m_vEnd = m_vStart;
    m_spline.Clear();
    return 1;
}

int CRope::SetLength(float fLength)
{
    if (!IsUsableLength(fLength)) return 0;
    // Only the segment length changes; the existing points converge to it over later Relax passes.
    // For example, length 2 with 20 segments gives 0.1.
    m_fLength = fLength;
    m_fInverseLength = 1.0f / fLength;
    m_fSegmentLength = fLength / static_cast<float>(m_nSegments);
    m_fSegmentLengthSquared = m_fSegmentLength * m_fSegmentLength;
    return 1;
}

CVector3 CRope::ClampToLength(const CVector3& vPoint, const CVector3& vOther) const
{
    const CVector3 d = vPoint - vOther;
    const float fDistance = d.Length();
    // The negated test keeps a point at or within the length unchanged, including the
    // zero-distance case, so the division never sees 0. With the other end at the origin, a point
    // at (3, 0, 0) and length 1 becomes (1, 0, 0).
    if (!(fDistance > m_fLength)) return vPoint;
    return vOther + d * (m_fLength / fDistance);
}

void CRope::SetStart(const CVector3& vPoint)
{
    if (vPoint == m_vStart || !IsFinite(vPoint)) return;
    m_vStart = ClampToLength(vPoint, m_vEnd);
}

void CRope::SetEnd(const CVector3& vPoint)
{
    if (vPoint == m_vEnd || !IsFinite(vPoint)) return;
    m_vEnd = ClampToLength(vPoint, m_vStart);
}

void CRope::Step(float fTimeStep)
{
    if (!(fTimeStep > 0.0f) || !std::isfinite(fTimeStep)) return;
    Integrate(fTimeStep);
    for (int nPass = 0; nPass < kRelaxPasses; ++nPass) Relax();
    m_aShape = m_aCurrent;
    PullTaut();
    RestOnFloor();
}

void CRope::RestOnFloor()
{
    // The ends stay where they are plugged; the points between lie on the floor.
    for (size_t i = 1; i + 1 < m_aShape.size(); ++i) {
        if (m_aShape[i].y < m_fFloorY) m_aShape[i].y = m_fFloorY;
        // Resetting the previous height too removes the downward velocity, so the point does not
        // keep pushing into the floor on later steps.
        if (m_aCurrent[i].y < m_fFloorY) m_aCurrent[i].y = m_aPrevious[i].y = m_fFloorY;
    }
}

void CRope::Integrate(float fTimeStep)
{
    const CVector3 vPull = m_vGravity * (fTimeStep * fTimeStep);
    for (size_t i = 0; i < m_aCurrent.size(); ++i) {
        const CVector3 vOld = m_aCurrent[i];
        // 1.9 p - 0.9 q equals p + 0.9 (p - q), so each step keeps 90% of a point's velocity. The
        // ends are integrated too, but Relax pins them again.
        m_aCurrent[i] = vOld * kKeep - m_aPrevious[i] * kDamp + vPull;
        m_aPrevious[i] = vOld;
    }
}

void CRope::Relax()
{
    // Each segment is pushed towards its rest length: f is 0 at rest, up to
    // 0.5 when its ends coincide, towards -0.5 when it is stretched far.
    for (size_t i = 0; i + 1 < m_aCurrent.size(); ++i) {
        const CVector3 d = m_aCurrent[i + 1] - m_aCurrent[i];
        // For example, a segment stretched to d² = 3 s² gives f = 1/4 - 1/2 = -0.25. Each end
        // moves a quarter of d inward, so that segment halves. Segments are corrected one after
        // another, each seeing its neighbour's update.
        const float f = m_fSegmentLengthSquared / (d.Dot(d) + m_fSegmentLengthSquared) - 0.5f;
        m_aCurrent[i] -= d * f;
        m_aCurrent[i + 1] += d * f;
    }
    m_aCurrent.front() = m_vStart;
    m_aCurrent.back() = m_vEnd;
}

void CRope::PullTaut()
{
    const CVector3 v = m_vEnd - m_vStart;
    const float fSpan = v.Length();
    float w = fSpan * m_fInverseLength;
    // w is the share of the length the ends span; both the straight-line spacing and the blend
    // weight scale with it. At w = 1 the last straight point, n × segment length, lands exactly on
    // the end. At span 0, e and w are both 0 and the shape is unchanged.
    w = w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
    const CVector3 e = fSpan > 0.0f ? v / fSpan : CVector3();
    for (size_t i = 0; i < m_aShape.size(); ++i) {
        const CVector3 vStraight = m_vStart + e * (static_cast<float>(i) * m_fSegmentLength * w);
        m_aShape[i] += (vStraight - m_aShape[i]) * w;
    }
}

void CRope::BuildSpline(CPolyline* pPolyline)
{
    // The spline is rebuilt even when no polyline is given, so GetPointAt follows the latest
    // shape.
    m_spline.Clear();
    const CVector3 vZero;
    for (const CVector3& v : m_aShape) m_spline.AddPoint(v, vZero, vZero);
    m_spline.ComputeTangents();
    if (pPolyline) m_spline.ToPolyline(pPolyline, m_nSegments);
}

CVector3 CRope::GetPointAt(float fFraction) { return m_spline.GetPointAt(fFraction); }
