/*
 * Shared pieces that the family files use as handlers or inside them. They apply a material to a
 * body, make plain and free physics builds through CElementPhysics, and copy poses that may start
 * the level's zone-goal test. Two small helpers give the angles of parts that turn on their
 * element.
 */
#include "simulation/elements/CommonRules.h"

#include "scene/CPhysBody.h"
#include "scene/M3DOMNode.h"
#include "simulation/CElementPhysics.h"
#include "simulation/CTIMLevel.h"
#include "simulation/elements/CElementContext.h"

namespace elementrules {

void ApplyMaterial(CPhysBody* pBody, const SMaterial& material)
{
    // A null body is ignored, so the result of a build that made nothing can be passed straight
    // in.
    if (!pBody) return;
    CElementPhysics::SetMaterial(pBody, material.fBounce, material.fFriction, material.fDensity);
    pBody->SetDamping(material.fDamping);
    pBody->SetAngularDamping(material.fAngularDamping);
    pBody->SetForceFieldMask(material.nForceFieldMask);
}

std::vector<CPhysBody*> BuildBodies(CElementContext& context, M3DOMNode* pElement)
{
    std::vector<CPhysBody*> aBodies;
    context.Physics().CreateBodies(pElement, 0, &aBodies);
    return aBodies;
}

void BuildPlain(CElementContext& context, M3DOMNode* pElement) { BuildBodies(context, pElement); }

CPhysBody* BuildFree(CElementContext& context, M3DOMNode* pElement, const SMaterial& material)
{
    CPhysBody* pBody = context.Physics().CreateFreeBody(pElement);
    ApplyMaterial(pBody, material);
    return pBody;
}

int PoseCopy(CElementContext& context, M3DOMNode* pNode) { return context.Physics().PoseCopy(pNode); }

void PoseCopyWithGoals(CElementContext& context, M3DOMNode* pElement, M3DOMNode* pPart)
{
    // Zone goals are tested only when the pose copy reports that it copied.
    if (PoseCopy(context, pPart)) context.Level().CheckZoneGoals(pElement, pPart);
}

void SyncSelf(CElementContext& context, M3DOMNode* pElement) { PoseCopy(context, pElement); }

void SyncFirstChild(CElementContext& context, M3DOMNode* pElement)
{
    PoseCopy(context, context.Child(pElement, 0));
}

float RelativeTurn(const M3DOMNode* pElement, const M3DOMNode* pPart)
{
    // A missing element or part gives 0, as if unturned.
    return pPart && pElement ? pPart->m_vRot.z - pElement->m_vRot.z : 0.0f;
}

void LeverStops(float fFlip, float fRange, int bNegativeWhenPositive, float* pfLow, float* pfHigh)
{
    // Worked cases: fFlip 1 with bNegativeWhenPositive set gives -fRange..0. fFlip -1 with it set
    // gives 0..fRange. A flip of exactly 0 counts as mirrored.
    const int bNegative = (fFlip > 0.0f) == (bNegativeWhenPositive != 0);
    *pfLow = bNegative ? -fRange : 0.0f;
    *pfHigh = bNegative ? 0.0f : fRange;
}

} // namespace elementrules
