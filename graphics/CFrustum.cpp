#include "graphics/CFrustum.h"

#include <cassert>

namespace {
// Room for the six planes of a view volume and two spare, so that filling a
// frustum does not allocate.
constexpr size_t kPreallocatedPlanes = 8;
} // namespace

CFrustum::CFrustum()
{
    m_aPlanes.reserve(kPreallocatedPlanes);
}

CFrustum::~CFrustum() = default;

void CFrustum::SetPlanes(const CRenderPlane* pPlanes, int nCount)
{
    m_aPlanes.clear();
    if (!pPlanes) return;
    for (int i = 0; i < nCount; ++i) m_aPlanes.push_back(pPlanes[i]);
}

const CRenderPlane& CFrustum::GetPlane(int i) const
{
    assert(i >= 0 && i < GetPlaneCount());
    return m_aPlanes[static_cast<size_t>(i)];
}

float CFrustum::PlaneDistance(const CRenderPlane& plane, const CVector3& vPoint)
{
    return plane.a * vPoint.x + plane.b * vPoint.y + plane.c * vPoint.z + plane.d;
}

int CFrustum::SphereVisible(const CVector3& vCentre, float fRadius) const
{
    for (const CRenderPlane& plane : m_aPlanes) {
        if (PlaneDistance(plane, vCentre) < -fRadius) return 0;
    }
    return 1;
}

int CFrustum::BoxVisible(const COrientedBox& box) const
{
    // The corner with every axis at its negative extent, and the full edges.
    CVector3 vFirst = box.vCentre;
    CVector3 aEdges[3];
    for (int i = 0; i < 3; ++i) {
        vFirst -= box.aAxes[i] * box.HalfExtent(i);
        aEdges[i] = box.aAxes[i] * (2.0f * box.HalfExtent(i));
    }
    CVector3 aCorners[8];
    for (int n = 0; n < 8; ++n) {
        CVector3 vCorner = vFirst;
        for (int i = 0; i < 3; ++i) {
            if (n & (1 << i)) vCorner += aEdges[i];
        }
        aCorners[n] = vCorner;
    }
    for (const CRenderPlane& plane : m_aPlanes) {
        int nBehind = 0;
        for (const CVector3& vCorner : aCorners) {
            if (PlaneDistance(plane, vCorner) < 0.0f) ++nBehind;
        }
        if (nBehind == 8) return 0;
    }
    return 1;
}
