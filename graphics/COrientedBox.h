#pragma once
// An oriented box: a centre, three half extents and three unit axes. It is
// the record of a model's collision-box table (CModel) and what the view
// frustum tests for visibility. The box spans centre + s * half[i] * axis[i]
// for s in -1..1 along each axis i.
#include "core/CMatrix.h"
#include "core/CVector3.h"

struct COrientedBox {
    CVector3 vCentre;
    CVector3 vHalfExtents; // along aAxes[0], [1], [2]
    CVector3 aAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}; // x, y, z axis

    // Half extent i (0 x, 1 y, 2 z).
    float HalfExtent(int i) const { return vHalfExtents.At(i); }

    // The box placed by a matrix: the centre transformed as a point, each axis
    // as a vector; each half extent grows by the length of its transformed
    // axis, and the axes are normalised (an axis that collapses to zero stays
    // zero with a zero extent).
    COrientedBox Transformed(const CMatrix& placement) const
    {
        COrientedBox placed;
        placed.vCentre = placement.TransformPoint(vCentre);
        for (int i = 0; i < 3; ++i) {
            CVector3 vAxis = placement.TransformVector(aAxes[i]);
            const float fLength = vAxis.Length();
            placed.vHalfExtents.At(i) = vHalfExtents.At(i) * fLength;
            placed.aAxes[i] = vAxis.Normalize();
        }
        return placed;
    }
};
