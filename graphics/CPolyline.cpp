/*
 * Keeps the points of a path in a vector that grows eight at a time, derives x-y bounds and
 * squared x-y distances from them, and turns them into a triangle-strip ribbon that faces a
 * viewer. The bounds are stored, not recomputed, so UpdateBounds must run after the points change
 * and before OverlapsRect is asked about them. BuildRibbon calls RibbonSides, which calls
 * PathDirections; each of these repairs zero vectors with FillZeroVectors. BuildRibbon then writes
 * the vertices into the device's shared PCT2 buffer and draws them from there.
 */
#include "graphics/CPolyline.h"

#include <cassert>
#include <cfloat>
#include <cstddef>
#include <cstring>

#include "graphics/CRenderDevice.h"
#include "graphics/CVertexBuffer.h"

IMPLEMENT_CLASS(CPolyline, CObject)

namespace {

// Capacity that the constructor reserves at the start and that AddPoint adds each time it finds
// the vector full.
constexpr size_t kGrowStep = 8;

// Takes v by value, so the caller's vector is left untouched.
CVector3 Normalized(CVector3 v)
{
    v.Normalize();
    return v;
}

// Written as a negated greater-than test so that a NaN squared length also counts as zero.
bool IsZero(const CVector3& v) { return !(v.LengthSquared() > 0.0f); }

// Replaces every zero vector with its nearest non-zero predecessor, or (at the
// front) with the first non-zero vector. All stay zero when all are.
void FillZeroVectors(std::vector<CVector3>& aVectors)
{
    // The first pass fills forward. Example: zero, A, zero, B, zero becomes zero, A, A, B, B. Only
    // leading zeros survive this pass, and the code below handles them.
    const CVector3* pLast = nullptr;
    for (CVector3& v : aVectors) {
        if (IsZero(v)) {
            if (pLast) v = *pLast;
        } else {
            pLast = &v;
        }
    }
    // Nothing more to do unless the front is still zero, which happens only when no non-zero
    // vector comes before it.
    if (aVectors.empty() || !IsZero(aVectors.front())) return;
    const CVector3* pFirst = nullptr;
    for (const CVector3& v : aVectors) {
        if (!IsZero(v)) {
            pFirst = &v;
            break;
        }
    }
    if (!pFirst) return;
    // Leading zeros take the first non-zero vector. Example: zero, zero, C, zero is zero, zero, C,
    // C after the first pass and C, C, C, C after this one.
    const CVector3 vFirst = *pFirst;
    for (CVector3& v : aVectors) {
        if (!IsZero(v)) break;
        v = vFirst;
    }
}

// Squared x-y distance from (x, y) to the segment a-b, clamped at its ends.
float SegmentDistanceSquared(float x, float y, const CVector3& a, const CVector3& b)
{
    // t is where (x, y) projects onto a-b, clamped to [0, 1]. A segment of zero length keeps t = 0
    // and measures to a. Example: a = (0,0), b = (2,0), point (3,1): t = 6/4 = 1.5, clamped to 1,
    // so the nearest point is (2,0) and the answer is 1 + 1 = 2.
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float fLengthSq = dx * dx + dy * dy;
    float t = 0.0f;
    if (fLengthSq > 0.0f) {
        t = ((x - a.x) * dx + (y - a.y) * dy) / fLengthSq;
        if (t < 0.0f) t = 0.0f;
        if (t > 1.0f) t = 1.0f;
    }
    const float ex = a.x + t * dx - x, ey = a.y + t * dy - y;
    return ex * ex + ey * ey;
}

} // namespace

CPolyline::CPolyline() { m_aPoints.reserve(kGrowStep); }

CPolyline::~CPolyline() = default;

void CPolyline::Clear() { m_aPoints.clear(); }

int CPolyline::AddPoint(const CVector3& vPoint)
{
    // Growth is in kGrowStep steps instead of being left to push_back, so the capacity asked for
    // goes 8, 16, 24 and so on.
    if (m_aPoints.size() == m_aPoints.capacity()) m_aPoints.reserve(m_aPoints.capacity() + kGrowStep);
    m_aPoints.push_back(vPoint);
    // The new point's index is the count minus one.
    return GetPointCount() - 1;
}

CVector3 CPolyline::GetPoint(int i) const
{
    assert(i >= 0 && i < GetPointCount());
    // Where assert is compiled out, an out-of-range index answers a default CVector3 instead of
    // indexing outside the vector.
    if (i < 0 || i >= GetPointCount()) return CVector3();
    return m_aPoints[static_cast<size_t>(i)];
}

void CPolyline::UpdateBounds()
{
    // An empty polyline keeps whatever bounds were stored before.
    if (m_aPoints.empty()) return;
    const CVector3& first = m_aPoints.front();
    m_vMin = first;
    m_vMax = first;
    // Only x and y are compared, so the z of both corners stays the first point's z.
    for (const CVector3& p : m_aPoints) {
        if (p.x < m_vMin.x) m_vMin.x = p.x;
        if (p.y < m_vMin.y) m_vMin.y = p.y;
        if (p.x > m_vMax.x) m_vMax.x = p.x;
        if (p.y > m_vMax.y) m_vMax.y = p.y;
    }
}

int CPolyline::OverlapsRect(const CVector3& vCornerA, const CVector3& vCornerB) const
{
    if (m_aPoints.empty()) return 0;
    const float fLeft = vCornerA.x < vCornerB.x ? vCornerA.x : vCornerB.x;
    const float fRight = vCornerA.x < vCornerB.x ? vCornerB.x : vCornerA.x;
    const float fBottom = vCornerA.y < vCornerB.y ? vCornerA.y : vCornerB.y;
    const float fTop = vCornerA.y < vCornerB.y ? vCornerB.y : vCornerA.y;
    // Rejects only when the rectangle lies wholly to one side on either axis. The comparisons are
    // strict, so shared edges count as overlap.
    if (fRight < m_vMin.x || fLeft > m_vMax.x || fTop < m_vMin.y || fBottom > m_vMax.y) return 0;
    return 1;
}

float CPolyline::DistanceTo(float fX, float fY) const
{
    const int n = GetPointCount();
    float fBest = FLT_MAX;
    if (n < 2) return fBest;
    // A closed polyline has n segments; the last one wraps from point n-1 to point 0 through the
    // index below.
    const int nSegments = m_bClosed ? n : n - 1;
    for (int i = 0; i < nSegments; ++i) {
        const CVector3& a = m_aPoints[static_cast<size_t>(i)];
        const CVector3& b = m_aPoints[static_cast<size_t>(i + 1 < n ? i + 1 : 0)];
        const float d = SegmentDistanceSquared(fX, fY, a, b);
        if (d < fBest) fBest = d;
    }
    return fBest;
}

std::vector<CVector3> CPolyline::PathDirections() const
{
    // The sum of the unit incoming and outgoing directions (only one of them
    // at an open end).
    const int n = GetPointCount();
    auto point = [this](int i) -> const CVector3& { return m_aPoints[static_cast<size_t>(i)]; };
    std::vector<CVector3> aDirections(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CVector3 vSum;
        // An open end uses only one direction. On a closed path, point 0's incoming direction and
        // the last point's outgoing direction are both the closing segment.
        if (i > 0)
            vSum += Normalized(point(i) - point(i - 1));
        else if (m_bClosed)
            vSum += Normalized(point(0) - point(n - 1));
        if (i < n - 1)
            vSum += Normalized(point(i + 1) - point(i));
        else if (m_bClosed)
            vSum += Normalized(point(0) - point(n - 1));
        // Coincident points, or a path that turns straight back, give a zero sum. Those entries
        // are taken from neighbours afterwards.
        aDirections[static_cast<size_t>(i)] = Normalized(vSum);
    }
    FillZeroVectors(aDirections);
    return aDirections;
}

std::vector<CVector3> CPolyline::RibbonSides(const CVector3& vViewer) const
{
    const std::vector<CVector3> aDirections = PathDirections();
    std::vector<CVector3> aSides(aDirections.size());
    for (size_t i = 0; i < aSides.size(); ++i)
        aSides[i] = Normalized(aDirections[i].Cross(vViewer - m_aPoints[i]));
    FillZeroVectors(aSides);
    return aSides;
}

int CPolyline::BuildRibbon(CRenderDevice* pDevice, const CVector3& vViewer, float fWidth,
                           uint32_t nColor) const
{
    const int n = GetPointCount();
    if (!pDevice || n < 2) return 0;
    // Two vertices per point, plus the first pair again to close a loop. Example: 4 closed points
    // need 10 vertices, which make 8 triangles.
    const int nVertices = 2 * n + (m_bClosed ? 2 : 0);
    if (pDevice->GetPCT2Count() < nVertices) return 0;
    CVertexBuffer* pBuffer = pDevice->GetPCT2Buffer();

    const std::vector<CVector3> aSides = RibbonSides(vViewer);
    std::vector<SVertexPCT2> aVertices;
    aVertices.reserve(static_cast<size_t>(nVertices));
    const float fHalf = fWidth * 0.5f;
    float u = 0.0f;
    for (size_t i = 0; i < m_aPoints.size(); ++i) {
        // u adds up the 3D length along the path, so the texture's u grows with distance
        // travelled.
        if (i > 0) u += (m_aPoints[i] - m_aPoints[i - 1]).Length();
        const CVector3 vLeft = m_aPoints[i] - aSides[i] * fHalf, vRight = m_aPoints[i] + aSides[i] * fHalf;
        aVertices.push_back(SVertexPCT2{vLeft.x, vLeft.y, vLeft.z, nColor, u, 1.0f, u, 1.0f});
        aVertices.push_back(SVertexPCT2{vRight.x, vRight.y, vRight.z, nColor, u, 0.0f, u, 0.0f});
    }
    if (m_bClosed) {
        aVertices.push_back(aVertices[0]);
        aVertices.push_back(aVertices[1]);
    }

    const int nBytes = nVertices * static_cast<int>(sizeof(SVertexPCT2));
    void* pData = nullptr;
    // Discard is asked for because the whole range is rewritten. A failed lock or a null pointer
    // draws nothing and answers 0.
    if (!pBuffer->Lock(0, nBytes, &pData, LOCK_DISCARD) || !pData) return 0;
    std::memcpy(pData, aVertices.data(), static_cast<size_t>(nBytes));
    pBuffer->Unlock();
    if (!pDevice->SetVertexBuffer(0, pBuffer, 0)) return 0;
    // A triangle strip of N vertices makes N - 2 triangles.
    return pDevice->DrawPrimitive(PT_TRIANGLESTRIP, 0, nVertices - 2);
}
