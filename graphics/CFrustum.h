#pragma once
// The planes of a view volume, and visibility tests against them.
//
// Every plane's normal points into the volume: a point is inside a plane when
// its distance a x + b y + c z + d is not negative, and inside the volume when
// it is inside every plane. A frustum without planes contains everything.
//
// The render device computes the six planes of a screen rectangle from its
// kept view and projection (CRenderDevice::GetFrustum); CCamera::GetScreenFrustum
// fills a CFrustum that way. Model drawing uses SphereVisible and BoxVisible to
// skip what cannot be seen.
#include <vector>

#include "graphics/COrientedBox.h"
#include "graphics/CRenderDevice.h"

class CFrustum {
public:
    CFrustum();
    virtual ~CFrustum();

    void Clear() { m_aPlanes.clear(); }
    void AddPlane(const CRenderPlane& plane) { m_aPlanes.push_back(plane); }
    // Replaces the planes by nCount planes of the array.
    void SetPlanes(const CRenderPlane* pPlanes, int nCount);
    int GetPlaneCount() const { return static_cast<int>(m_aPlanes.size()); }
    // Plane i (asserted to exist).
    const CRenderPlane& GetPlane(int i) const;

    // a x + b y + c z + d.
    static float PlaneDistance(const CRenderPlane& plane, const CVector3& vPoint);

    // 0 as soon as the centre lies further than the radius behind one plane;
    // else 1. A sphere touching a plane from outside counts as visible.
    int SphereVisible(const CVector3& vCentre, float fRadius) const;
    // 0 as soon as all eight corners of the box lie behind one plane; else 1.
    // A box straddling a plane counts as visible.
    int BoxVisible(const COrientedBox& box) const;

private:
    std::vector<CRenderPlane> m_aPlanes;
};
