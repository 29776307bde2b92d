#pragma once
// The board camera's zoom: with key Y, the middle button or camera follow,
// the look-at point travels to the cursor (held inside the board) in
// kTravelSeconds while the eye comes kTravel units nearer; let go, it travels
// back to the board's centre while the eye goes back to kRestZ.
//
// States: 0 at rest, 1 zooming in (or zoomed in), 2 zooming out. With d the
// look-at point's remaining distance to its target and span the distance it
// set out with, the eye's z is kTravel - d x kTravel / span + kRestZ in state
// 1 and d x kTravel / span + kRestZ in state 2 (kRestZ at rest), so the eye
// moves in step with the look-at point.
#include "core/CVector3.h"

class CCameraZoom {
public:
    enum { kRest = 0, kZoomingIn = 1, kZoomingOut = 2 };
    static constexpr float kRestZ = -12.8f;
    static constexpr float kTravel = 7.0f;
    static constexpr float kTravelSeconds = 0.25f;
    static constexpr float kClampX = 2.5f;
    static constexpr float kClampY = 1.9f;
    // The span of a journey that starts where it ends.
    static constexpr float kMinimumSpan = 0.1f;

    // A journey the look-at point is sent on.
    struct SJourney {
        int bStart = 0;
        CVector3 vTarget;
        float fSpeed = 0.0f;
    };

    // One tick: bWanted (zoom asked for now), bArrived (the look-at point
    // reached its target), where it is and where the cursor is. Answers the
    // journey to start, if any.
    SJourney Update(int bWanted, int bArrived, const CVector3& vLookAt, const CVector3& vCursor);
    // The eye's z for the look-at point's remaining distance.
    float GetEyeZ(float fRemaining) const;
    int GetState() const { return m_nState; }
    float GetSpan() const { return m_fSpan; }
    const CVector3& GetTarget() const { return m_vTarget; }
    void Reset();

    // The cursor held inside the zoomable part of the board (z 0).
    static CVector3 ClampTarget(const CVector3& vCursor);

private:
    SJourney Travel(const CVector3& vFrom, const CVector3& vTo, int nState);

    int m_nState = kRest;
    float m_fSpan = kMinimumSpan;
    CVector3 m_vTarget;
};
