#pragma once
// The hanging cord of a power cable while the player edits: a chain of n + 1
// points integrated with Verlet steps under a strong gravity, relaxed towards
// a fixed segment length, pinned at both ends, and blended towards the
// straight line between the ends as the cord becomes taut. Its shape points
// feed a spline, from which the cable's drawn path is sampled.
//
// The ends are never farther apart than the cord's length: SetStart and
// SetEnd pull a point that lies farther from the other end back along the
// line to it. A cord always has at least one segment and a positive length;
// Init and SetLength refuse anything else and keep what the cord had.
//
// Shapes before a run: with the ends exactly the length apart the shape is
// the straight line between them; with the ends closer together it is the
// relaxed hanging chain, pulled towards the line in proportion to how far
// apart the ends are (with both ends at one point it hangs freely).
#include <vector>

#include "core/CVector3.h"
#include "graphics/CSpline.h"

class CPolyline;

class CRope {
public:
    static constexpr int kDefaultSegments = 20;
    static constexpr float kDefaultLength = 1.0f;
    // Plane of the default cord; a cord made with length and count lies at 0.
    static constexpr float kDefaultPlaneZ = -0.25f;
    // Most segments a cord may have (each is three points of storage).
    static constexpr int kMaxSegments = 4096;
    // Gravity of the cord's own simulation (heavier than the world's, so that
    // a cable settles within the 100 steps a level rebuild gives it).
    static constexpr float kGravityY = -49.05f;
    // Verlet step with damping: p' = kKeep p - kDamp q + g dt^2.
    static constexpr float kKeep = 1.9f;
    static constexpr float kDamp = 0.9f;
    // Relaxation passes per step.
    static constexpr int kRelaxPasses = 10;
    // No floor: the cord hangs as far as its length lets it.
    static constexpr float kNoFloor = -1.0e30f;

    // A cord of length 1.0 and 20 segments in the plane z = -0.25.
    CRope();
    // A cord of the length and segment count in the plane z = 0; values that
    // Init refuses leave it at the default length and count.
    CRope(float fLength, int nSegments);
    CRope(const CRope&) = delete;
    CRope& operator=(const CRope&) = delete;

    // Lays the cord out straight along x from the origin in its plane: point
    // i of every array at (i L / n, 0, plane z), both ends at (0, 0, plane z),
    // the spline emptied. Answers 1; 0 (nothing changed) for a length that is
    // not positive and finite or a count outside 1..kMaxSegments.
    int Init(float fLength, int nSegments);
    // A new length (the points stay); 0 and nothing changed for a length that
    // is not positive and finite.
    int SetLength(float fLength);

    // Moves an end: nothing when the point equals that end already or is not
    // finite; else the point is pulled to within the length of the other end
    // (along the line to it) and stored.
    void SetStart(const CVector3& vPoint);
    void SetEnd(const CVector3& vPoint);
    void SetStartXYZ(float fX, float fY, float fZ) { SetStart(CVector3(fX, fY, fZ)); }
    void SetEndXYZ(float fX, float fY, float fZ) { SetEnd(CVector3(fX, fY, fZ)); }

    // One Verlet step of dt seconds, the relaxation with the ends pinned, and
    // the shape with its pull towards the straight line; no inner point sinks
    // below the floor. Nothing for a step that is not positive and finite.
    void Step(float fTimeStep);
    // The height the cord rests on instead of sagging through it (none by default).
    void SetFloor(float fY) { m_fFloorY = fY; }
    float GetFloor() const { return m_fFloorY; }
    // The shape points become the spline's control points (tangents from the
    // neighbours), sampled into the polyline with n samples per segment.
    void BuildSpline(CPolyline* pPolyline);
    // The point at a fraction of the spline's arc length (as last built).
    CVector3 GetPointAt(float fFraction);

    const CVector3& GetStart() const { return m_vStart; }
    const CVector3& GetEnd() const { return m_vEnd; }
    int GetSegmentCount() const { return m_nSegments; }
    float GetLength() const { return m_fLength; }
    float GetSegmentLength() const { return m_fSegmentLength; }
    float GetPlaneZ() const { return m_fPlaneZ; }
    // The n + 1 shape points (the output of the last step).
    const std::vector<CVector3>& GetShape() const { return m_aShape; }
    CSpline& GetSpline() { return m_spline; }

private:
    void Integrate(float fTimeStep);
    void Relax();
    void PullTaut();
    void RestOnFloor();
    // The point pulled to within the length of the other end.
    CVector3 ClampToLength(const CVector3& vPoint, const CVector3& vOther) const;

    CVector3 m_vStart;
    CVector3 m_vEnd;
    int m_nSegments = kDefaultSegments;
    float m_fLength = kDefaultLength;
    float m_fInverseLength = 1.0f / kDefaultLength;
    std::vector<CVector3> m_aShape;
    std::vector<CVector3> m_aCurrent;
    std::vector<CVector3> m_aPrevious;
    CVector3 m_vGravity = CVector3(0.0f, kGravityY, 0.0f);
    float m_fSegmentLength = kDefaultLength / kDefaultSegments;
    float m_fSegmentLengthSquared = m_fSegmentLength * m_fSegmentLength;
    float m_fPlaneZ = kDefaultPlaneZ;
    float m_fFloorY = kNoFloor;
    CSpline m_spline;
};
