#pragma once
// A cubic Hermite spline through control points with explicit tangents,
// measured by arc length. Drive belts, power cables, ropes and fuses keep
// their path as one and sample it into a CPolyline for drawing and picking.
//
// Segment i runs from point i to point i + 1:
//   H(t) = (2t^3 - 3t^2 + 1) P_i + (t^3 - 2t^2 + t) Tout_i
//        + (t^3 - t^2) Tin_i+1 + (3t^2 - 2t^3) P_i+1,   t in 0..1.
// A closed spline adds the closing segment from the last point to the first.
// A spline of fewer than two points has no segments.
//
// Every change of a point or tangent marks the lengths dirty; the length-based
// queries (GetLength, GetPointAt, ToPolylineRange) measure first when they
// are. Segments of zero length (coincident points) are stepped over by the
// length-based queries, so they never divide by their length.
#include <vector>

#include "core/CObject.h"
#include "core/CVector3.h"

class CPolyline;

// One control point (48 bytes).
struct CSplinePoint {
    CVector3 vPosition;
    CVector3 vTangentIn;
    CVector3 vTangentOut;
    int nValue = 0; // the caller's own value
    int nFlag = 1;
    // Arc length from this point to the next (the closing segment for the
    // last point of a closed spline; 0 for the last point of an open one);
    // -1 until measured.
    float fLength = -1.0f;
};

static_assert(sizeof(CSplinePoint) == 48, "a control point is 48 bytes");

class CSpline : public CObject {
    DECLARE_CLASS()
public:
    // Room for 4 points, open, no points.
    CSpline();
    ~CSpline() override;

    // Appends a point; answers its index.
    int AddPoint(const CVector3& vPosition, const CVector3& vTangentIn, const CVector3& vTangentOut,
                 int nValue = 0);
    // Removes point i; 0 (nothing changed) for an index outside the points.
    int RemovePoint(int i);
    // Removes every point (storage kept).
    void Clear();

    // The index must be one of the points (asserted; ignored otherwise).
    void SetPoint(int i, const CVector3& vPosition);
    void SetTangentIn(int i, const CVector3& vTangent);
    void SetTangentOut(int i, const CVector3& vTangent);
    // The index must be one of the points (asserted; a zero point otherwise).
    const CSplinePoint& GetPoint(int i) const;
    int GetCount() const { return static_cast<int>(m_aPoints.size()); }

    void SetClosed(int bClosed);
    int IsClosed() const { return m_bClosed; }

    // Tangents from the neighbours: point 0 gets 0.5 (P1 - P0), an inner point
    // 0.5 (P_i+1 - P_i-1), the last 0.5 (P_n-1 - P_n-2); in and out alike.
    // Nothing with fewer than two points.
    void ComputeTangents();
    // Measures every segment by 256 chords; clears the dirty mark.
    void UpdateLengths();
    // Total arc length (0 without segments).
    float GetLength();
    // The point at the fraction of the total length (0 the first point, 1 the
    // end). The zero vector for an empty spline, the only point for one point.
    CVector3 GetPointAt(float fFraction);
    // Evaluates segment i (0..segments - 1) at t.
    CVector3 Evaluate(int i, float t) const;
    // Number of segments: 0 below two points, else count - 1 (open) or count (closed).
    int GetSegmentCount() const;

    // Samples every segment at k / n for k = 0..n - 1 (the closing one too
    // when closed), then adds the first point (closed) or the last (open).
    // n below 1 counts as 1. An empty spline gives an empty polyline.
    void ToPolyline(CPolyline* pPolyline, int nSamples);
    // The part between two fractions of the length (swapped when given in
    // descending order), with the samples of the segments in between; the
    // closing segment is never part of a range.
    void ToPolylineRange(CPolyline* pPolyline, int nSamples, float fFrom, float fTo);

private:
    void MarkDirty() { m_bDirty = 1; }
    // The segment and local t at the arc length fTarget over the first
    // nSegments segments (t clamped to 0..1; 0 on a zero-length segment).
    void Locate(float fTarget, int nSegments, int* pnSegment, float* pfT) const;
    bool ValidIndex(int i) const { return i >= 0 && i < GetCount(); }

    int m_bClosed = 0;
    int m_bDirty = 1;
    std::vector<CSplinePoint> m_aPoints;
    float m_fTotalLength = -1.0f;
};
