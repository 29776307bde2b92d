// Goals: goal zones and markers (hidden during a run), cage, bucket,
// tipping element and the catch bodies.
#include <cmath>
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CTIMLevel.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CommonRules.h"
#include "simulation/elements/ElementFamilies.h"

using namespace elementrules;

namespace {

enum { kCage = 68, kBucket = 70, kTipping = 84, kCatchCup = 88, kCatchGift = 89 };

constexpr int kWindAndMagnets = 3;

struct SGoalBody {
    int nKind;
    SMaterial material;
};

const SGoalBody kGoalBodies[] = {
    {kCage, {0.1f, 0.2f, 0.4f, 0.0f, 0.0f, kWindAndMagnets}},
    {kBucket, {0.1f, 0.2f, 0.7f, 0.0f, 0.0f, kWindAndMagnets}},
    {kTipping, {0.1f, 0.3f, 0.3f}},
    {kCatchCup, {0.1f, 0.3f, 0.3f}},
    {kCatchGift, {0.1f, 0.3f, 0.3f}},
};

void BuildGoalBody(CElementContext& context, M3DOMNode* pElement)
{
    for (const SGoalBody& body : kGoalBodies) {
        if (body.nKind == pElement->m_nID) BuildFree(context, pElement, body.material);
    }
}

} // namespace

void RegisterGoals(CElementRules& rules)
{
    for (const SGoalBody& body : kGoalBodies) {
        SElementRules& rule = rules.Add(body.nKind);
        rule.pfnBuild = BuildGoalBody;
        rule.bFree = 1;
    }
}

// --- Behaviour per tick -------------------------------------------------------------------------

namespace {

constexpr float kCatchRadius = 0.1f;
constexpr float kTippedTurn = 1.5707964f;
constexpr float kTippedSlack = 1.1f;

// Cage, bucket and catch bodies reach their goal when another element comes
// near their catch point.
void StepCatch(CElementContext& context, M3DOMNode* pCatcher)
{
    // A catcher that its scripted move brought to its target is done catching.
    if (!pCatcher->m_nGoal || pCatcher->m_bAtTarget) return;
    CVector3 vPoint = pCatcher->m_vPos;
    if (pCatcher->m_nID == kCage || pCatcher->m_nID == kBucket) {
        C3DObjectTag* pTag = context.NamedTag(pCatcher, pCatcher->m_nID == kCage ? "Catch" : "Test");
        if (!pTag) return;
        vPoint = pTag->vWorldPosition;
    }
    for (M3DOMNode* pOther : *context.Level().GetElements()) {
        if (pOther == pCatcher) continue;
        const float dx = pOther->m_vPos.x - vPoint.x, dy = pOther->m_vPos.y - vPoint.y, dz = pOther->m_vPos.z - vPoint.z;
        if (dx * dx + dy * dy + dz * dz < kCatchRadius * kCatchRadius) context.ReachGoal(pCatcher);
    }
}

// The tipping element counts once it lies near a quarter turn over.
void StepTipping(CElementContext& context, M3DOMNode* pSkittle)
{
    const float fTarget = pSkittle->m_vScal.x == -1.0f ? kTippedTurn : -kTippedTurn;
    if (std::fabs(pSkittle->m_vRot.z - fTarget) < kTippedSlack) context.ReachGoal(pSkittle);
}

} // namespace

void RegisterGoalSteps(CElementRules& rules)
{
    for (int nKind : {kCage, kBucket, kCatchCup, kCatchGift}) rules.Add(nKind).pfnStep = StepCatch;
    rules.Add(kTipping).pfnStepLate = StepTipping;
}
