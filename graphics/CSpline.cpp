/*
 * Keeps control points with tangents in a vector and evaluates each segment as a cubic Hermite
 * curve through Evaluate. Every edit calls MarkDirty; UpdateLengths measures each segment by
 * chords and stores the result in the segment's first point and the total. GetPointAt and
 * ToPolylineRange turn a fraction of that total into a segment and local t through Locate,
 * measuring first when dirty, while ToPolyline samples by t alone.
 */
#include "graphics/CSpline.h"

#include <cassert>
#include <cstddef>
#include <utility>

#include "graphics/CPolyline.h"

IMPLEMENT_CLASS(CSpline, CObject)

namespace {

constexpr int kInitialCapacity = 4;
constexpr int kCapacityStep = 4;
// Chords per segment when measuring.
constexpr int kLengthSteps = 256;

} // namespace

CSpline::CSpline() { m_aPoints.reserve(kInitialCapacity); }

CSpline::~CSpline() = default;

int CSpline::AddPoint(const CVector3& vPosition, const CVector3& vTangentIn, const CVector3& vTangentOut,
                      int nValue)
{
    // Grows storage four points at a time, 4, 8, 12, rather than by the vector's own growth.
    if (m_aPoints.size() == m_aPoints.capacity()) m_aPoints.reserve(m_aPoints.capacity() + kCapacityStep);
    CSplinePoint point;
    point.vPosition = vPosition;
    point.vTangentIn = vTangentIn;
    point.vTangentOut = vTangentOut;
    point.nValue = nValue;
    m_aPoints.push_back(point);
    MarkDirty();
    // The appended point is always last.
    return GetCount() - 1;
}

int CSpline::RemovePoint(int i)
{
    if (!ValidIndex(i)) return 0;
    m_aPoints.erase(m_aPoints.begin() + i);
    MarkDirty();
    return 1;
}

void CSpline::Clear()
{
    m_aPoints.clear();
    MarkDirty();
}

void CSpline::SetPoint(int i, const CVector3& vPosition)
{
    assert(ValidIndex(i));
    // With asserts compiled out, a bad index is silently ignored.
    if (!ValidIndex(i)) return;
    m_aPoints[static_cast<size_t>(i)].vPosition = vPosition;
    MarkDirty();
}

void CSpline::SetTangentIn(int i, const CVector3& vTangent)
{
    assert(ValidIndex(i));
    if (!ValidIndex(i)) return;
    m_aPoints[static_cast<size_t>(i)].vTangentIn = vTangent;
    MarkDirty();
}

void CSpline::SetTangentOut(int i, const CVector3& vTangent)
{
    assert(ValidIndex(i));
    if (!ValidIndex(i)) return;
    m_aPoints[static_cast<size_t>(i)].vTangentOut = vTangent;
    MarkDirty();
}

const CSplinePoint& CSpline::GetPoint(int i) const
{
    // A default point is returned for a bad index, so callers never get a dangling reference.
    static const CSplinePoint s_none;
    assert(ValidIndex(i));
    return ValidIndex(i) ? m_aPoints[static_cast<size_t>(i)] : s_none;
}

void CSpline::SetClosed(int bClosed)
{
    // Any nonzero value is stored as 1.
    m_bClosed = bClosed ? 1 : 0;
    MarkDirty();
}

int CSpline::GetSegmentCount() const
{
    const int n = GetCount();
    if (n < 2) return 0;
    return m_bClosed ? n : n - 1;
}

void CSpline::ComputeTangents()
{
    const int n = GetCount();
    if (n < 2) return;
    for (int i = 0; i < n; ++i) {
        // The ends stand in for their missing neighbours, even when the spline is closed.
        const int nPrev = i > 0 ? i - 1 : 0;
        const int nNext = i < n - 1 ? i + 1 : n - 1;
        const CVector3 vTangent = (m_aPoints[static_cast<size_t>(nNext)].vPosition -
                                   m_aPoints[static_cast<size_t>(nPrev)].vPosition) *
                                  0.5f;
        m_aPoints[static_cast<size_t>(i)].vTangentIn = vTangent;
        m_aPoints[static_cast<size_t>(i)].vTangentOut = vTangent;
    }
    MarkDirty();
}

CVector3 CSpline::Evaluate(int i, float t) const
{
    const int n = GetCount();
    assert(i >= 0 && i < GetSegmentCount());
    if (n == 0) return CVector3();
    // An out-of-range segment evaluates as segment 0.
    if (i < 0 || i >= n) i = 0;
    const CSplinePoint& a = m_aPoints[static_cast<size_t>(i)];
    // The last point's segment ends at point 0, which is the closing segment.
    const CSplinePoint& b = m_aPoints[static_cast<size_t>(i + 1 < n ? i + 1 : 0)];
    const float t2 = t * t, t3 = t2 * t;
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = t3 - t2;
    // At t = 0.5 the weights are 0.5, 0.125, -0.125, 0.5; at t = 0 only the start position counts
    // and at t = 1 only the end.
    const float h11 = 3.0f * t2 - 2.0f * t3;
    return a.vPosition * h00 + a.vTangentOut * h10 + b.vTangentIn * h01 + b.vPosition * h11;
}

void CSpline::UpdateLengths()
{
    const int nSegments = GetSegmentCount();
    float fTotal = 0.0f;
    for (int i = 0; i < nSegments; ++i) {
        float fLength = 0.0f;
        // Evaluate at t = 0 is exactly the start position, so the walk starts there.
        CVector3 vPrevious = m_aPoints[static_cast<size_t>(i)].vPosition;
        for (int k = 1; k <= kLengthSteps; ++k) {
            const CVector3 vCurrent = Evaluate(i, static_cast<float>(k) / kLengthSteps);
            // Sums 256 straight chords from t = 1/256 up to t = 1.
            fLength += (vCurrent - vPrevious).Length();
            vPrevious = vCurrent;
        }
        m_aPoints[static_cast<size_t>(i)].fLength = fLength;
        fTotal += fLength;
    }
    // The last point of an open spline (or the only point) starts no segment.
    if (!m_aPoints.empty() && nSegments < GetCount()) m_aPoints.back().fLength = 0.0f;
    m_fTotalLength = fTotal;
    // Clears the mark only after every segment and the total are stored.
    m_bDirty = 0;
}

float CSpline::GetLength()
{
    if (m_bDirty) UpdateLengths();
    return m_fTotalLength;
}

void CSpline::Locate(float fTarget, int nSegments, int* pnSegment, float* pfT) const
{
    int i = 0;
    float fStart = 0.0f;
    // Walks past segments that end before the target, including zero-length ones; for lengths 2,
    // 0, 3 and a target of 2.5 it stops at segment 2 with t = (2.5 - 2) / 3.
    while (i < nSegments - 1 && fStart + m_aPoints[static_cast<size_t>(i)].fLength < fTarget) {
        fStart += m_aPoints[static_cast<size_t>(i)].fLength;
        ++i;
    }
    // Stopping at the last segment means a target past the end lands there with t clamped to 1.
    const float fLength = m_aPoints[static_cast<size_t>(i)].fLength;
    float t = fLength > 0.0f ? (fTarget - fStart) / fLength : 0.0f;
    // The negated test also maps a NaN t to 0, not only negative ones.
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    *pnSegment = i;
    *pfT = t;
}

CVector3 CSpline::GetPointAt(float fFraction)
{
    if (m_aPoints.empty()) return CVector3();
    const int nSegments = GetSegmentCount();
    if (nSegments == 0) return m_aPoints.front().vPosition;
    if (m_bDirty) UpdateLengths();
    int nSegment = 0;
    float t = 0.0f;
    // The fraction scales the total length, closing segment included when closed.
    Locate(fFraction * m_fTotalLength, nSegments, &nSegment, &t);
    return Evaluate(nSegment, t);
}

void CSpline::ToPolyline(CPolyline* pPolyline, int nSamples)
{
    if (!pPolyline) return;
    pPolyline->Clear();
    if (m_aPoints.empty()) return;
    if (nSamples < 1) nSamples = 1;
    const int nSegments = GetSegmentCount();
    for (int i = 0; i < nSegments; ++i) {
        // Each segment gives t = 0 up to (n - 1) / n, leaving t = 1 to the next segment's start;
        // two segments with n = 4 give 8 points, then one end point.
        for (int k = 0; k < nSamples; ++k) pPolyline->AddPoint(Evaluate(i, static_cast<float>(k) / nSamples));
    }
    pPolyline->AddPoint(m_bClosed ? m_aPoints.front().vPosition : m_aPoints.back().vPosition);
}

void CSpline::ToPolylineRange(CPolyline* pPolyline, int nSamples, float fFrom, float fTo)
{
    if (!pPolyline) return;
    pPolyline->Clear();
    if (m_aPoints.empty()) return;
    if (nSamples < 1) nSamples = 1;
    // The closing segment never takes part in a range.
    const int nSegments = GetCount() - 1;
    if (nSegments < 1) {
        pPolyline->AddPoint(m_aPoints.front().vPosition);
        return;
    }
    if (m_bDirty) UpdateLengths();
    if (fFrom > fTo) std::swap(fFrom, fTo);

    int nFirst = 0, nLast = 0;
    float tFirst = 0.0f, tLast = 0.0f;
    Locate(fFrom * m_fTotalLength, nSegments, &nFirst, &tFirst);
    Locate(fTo * m_fTotalLength, nSegments, &nLast, &tLast);

    // Points at tFirst and tLast bound the range, with samples strictly between them in the end
    // segments; a single segment with n = 4 and t from 0.3 to 0.8 gives 0.3, 0.5, 0.75, 0.8.
    for (int i = nFirst; i <= nLast; ++i) {
        if (i == nFirst) pPolyline->AddPoint(Evaluate(i, tFirst));
        for (int k = 0; k < nSamples; ++k) {
            const float t = static_cast<float>(k) / nSamples;
            if (i == nFirst && t <= tFirst) continue;
            if (i == nLast && t >= tLast) continue;
            pPolyline->AddPoint(Evaluate(i, t));
        }
        if (i == nLast) pPolyline->AddPoint(Evaluate(i, tLast));
    }
}
