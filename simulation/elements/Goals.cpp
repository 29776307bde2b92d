// Goals: goal zones and markers (hidden during a run), cage, bucket,
// tipping element and the catch bodies.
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
