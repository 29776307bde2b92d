#pragma once
// Pieces that the family files share: the plain physics builds ("bodies",
// one free body with a material), materials, pose copies with the zone-goal
// test, and the tag and state tests that many kinds make.
#include <vector>

#include "core/CVector3.h"

class CElementContext;
class CPhysBody;
class M3DOMNode;
struct C3DObjectTag;

namespace elementrules {

// Bounce, friction, density; drag and turning drag; the force-field mask.
struct SMaterial {
    float fBounce = 0.0f;
    float fFriction = 0.0f;
    float fDensity = 1.0f;
    float fDamping = 0.0f;
    float fAngularDamping = 0.0f;
    int nForceFieldMask = 0;
};

void ApplyMaterial(CPhysBody* pBody, const SMaterial& material);

// The plain build: a body for every body object of the element and its
// parts (CElementPhysics::CreateBodies). Answers the bodies made.
std::vector<CPhysBody*> BuildBodies(CElementContext& context, M3DOMNode* pElement);
// As a handler of SElementRules.
void BuildPlain(CElementContext& context, M3DOMNode* pElement);
// Bodies of the element's own objects only, joined into one (a free body)
// with a material; its parts ride along. Null without one.
CPhysBody* BuildFree(CElementContext& context, M3DOMNode* pElement, const SMaterial& material);

// Pose copy of a node; 1 when copied.
int PoseCopy(CElementContext& context, M3DOMNode* pNode);
// Pose copy of a part of E, then the zone goals of E tested with that part.
void PoseCopyWithGoals(CElementContext& context, M3DOMNode* pElement, M3DOMNode* pPart);
// A handler: pose copy of the element itself.
void SyncSelf(CElementContext& context, M3DOMNode* pElement);
// A handler: pose copy of child 0.
void SyncFirstChild(CElementContext& context, M3DOMNode* pElement);

// A part's rotation z relative to the element's (the part turns on the element).
float RelativeTurn(const M3DOMNode* pElement, const M3DOMNode* pPart);
// The stops of a lever that turns by fRange one way from rest, the way set
// by the flip sign: -fRange..0 when the flip sign is above 0 and
// bNegativeWhenPositive is set (0..fRange otherwise), the other way round
// for a mirrored part.
void LeverStops(float fFlip, float fRange, int bNegativeWhenPositive, float* pfLow, float* pfHigh);

} // namespace elementrules
