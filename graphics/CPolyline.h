#pragma once
// A list of points that a spline is sampled into: the drawn and picked path of
// drive belts, power cables, ropes and fuses. It keeps x-y bounds, answers the
// squared distance of a point in the x-y plane, and draws itself as a ribbon
// that faces the viewer.
#include <cstdint>
#include <vector>

#include "core/CObject.h"
#include "core/CVector3.h"

class CRenderDevice;

class CPolyline : public CObject {
    DECLARE_CLASS()
public:
    CPolyline();
    ~CPolyline() override;

    // Count 0; the storage is kept for the next fill.
    void Clear();
    // Appends a point; answers its index.
    int AddPoint(const CVector3& vPoint);
    // The index must be one of the points (asserted; a zero vector otherwise).
    CVector3 GetPoint(int i) const;
    int GetPointCount() const { return static_cast<int>(m_aPoints.size()); }

    // A closed polyline also has the segment from the last point to the first.
    void SetClosed(int bClosed) { m_bClosed = bClosed ? 1 : 0; }
    int IsClosed() const { return m_bClosed; }

    // Minimum and maximum x and y over the points (the corners' z is the first
    // point's z). Nothing for an empty polyline.
    void UpdateBounds();
    const CVector3& GetMin() const { return m_vMin; }
    const CVector3& GetMax() const { return m_vMax; }
    // 1 when the x-y rectangle of the two corners (in any order) overlaps the
    // bounds of the last UpdateBounds, touching included; 0 when it lies
    // wholly beside them, and for an empty polyline.
    int OverlapsRect(const CVector3& vCornerA, const CVector3& vCornerB) const;
    // The smallest squared distance in the x-y plane (z ignored) from the
    // point to a segment (the closing one too when closed); the largest float
    // for fewer than two points.
    float DistanceTo(float fX, float fY) const;

    // Draws the points as a ribbon of the given width facing the viewer: two
    // PCT2 vertices per point (a closed polyline repeats the first two at the
    // end), the left one with texture coordinates (u, 1), the right one (u, 0),
    // u the length along the polyline; drawn as a triangle strip through the
    // device's shared PCT2 buffer with whatever texture and states the caller
    // set. Where the direction or the side cannot be formed (coincident
    // points, a path turning straight back, the viewer on the path's line) the
    // neighbouring point's is used. 0 without drawing for fewer than two
    // points, no device, or a buffer too small for the vertices.
    int BuildRibbon(CRenderDevice* pDevice, const CVector3& vViewer, float fWidth, uint32_t nColor) const;

private:
    // Per point: the unit direction of the path there, and the unit side
    // across it as seen from the viewer (zero ones filled from neighbours).
    std::vector<CVector3> PathDirections() const;
    std::vector<CVector3> RibbonSides(const CVector3& vViewer) const;

    std::vector<CVector3> m_aPoints;
    int m_bClosed = 0;
    CVector3 m_vMin;
    CVector3 m_vMax;
};
