/*
 * Copies a model's collision spheres and boxes, or hand-made ones, into a volume set that a body
 * keeps as its own.
 */
#include "scene/CPhysVolumes.h"

#include "graphics/CModel.h"

CPhysVolumes CPhysVolumes::FromModel(const CModel& model)
{
    CPhysVolumes volumes;
    // Null entries are skipped, so the set may hold fewer volumes than the model reports.
    for (int i = 0; i < model.GetSphereCount(); ++i)
        if (const CModelSphere* pSphere = model.GetSphere(i)) volumes.aSpheres.push_back(*pSphere);
    for (int i = 0; i < model.GetBoxCount(); ++i)
        if (const COrientedBox* pBox = model.GetBox(i)) volumes.aBoxes.push_back(*pBox);
    return volumes;
}

void CPhysVolumes::AddSphere(const CVector3& vCentre, float fRadius)
{
    CModelSphere sphere;
    sphere.vCentre = vCentre;
    sphere.fRadius = fRadius;
    aSpheres.push_back(sphere);
}

void CPhysVolumes::AddBox(const CVector3& vCentre, const CVector3& vHalfExtents)
{
    COrientedBox box;
    box.vCentre = vCentre;
    box.vHalfExtents = vHalfExtents;
    aBoxes.push_back(box);
}
