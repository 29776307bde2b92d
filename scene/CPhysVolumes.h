#pragma once
// The collision volumes a physics body is built from: the spheres and
// oriented boxes of an element's model, in the model's own coordinates. A body
// keeps its own copy, so the model may go away while the body lives, and tests
// can build bodies from volumes made by hand without any model file.
#include <vector>

#include "graphics/COrientedBox.h"
#include "graphics/ModelFile.h"

class CModel;

struct CPhysVolumes {
    std::vector<CModelSphere> aSpheres;
    std::vector<COrientedBox> aBoxes;

    // The collision spheres and boxes of a model (none for a model without volumes).
    static CPhysVolumes FromModel(const CModel& model);

    // Spheres plus boxes.
    int GetCount() const { return static_cast<int>(aSpheres.size() + aBoxes.size()); }

    // Convenience for building volumes in code: a sphere of radius r about the
    // centre, and an axis-aligned box of the half extents about the centre.
    void AddSphere(const CVector3& vCentre, float fRadius);
    void AddBox(const CVector3& vCentre, const CVector3& vHalfExtents);
};
