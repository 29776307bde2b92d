/*
 * Runs each element kind's setup and prepare hooks from CElementRules over the level's elements
 * and resets the per-run state they rely on. SetupElements runs every child's setup hook through
 * SetupElement and then zeroes the connection tags under the node. PrepareSimulation works in
 * three loops over one list: reset channels and flames, run every prepare hook, then record
 * initial states. Only after those loops does it ask the simulation host to build physics. All
 * state lives in the level, reached through m_level or a fresh CElementContext.
 */
#include "simulation/CElementSetup.h"

#include <vector>

#include "scene/C3DObject.h"
#include "scene/M3DOMNode.h"
#include "simulation/CTIMLevel.h"
#include "graphics/CParticleEmitter.h"
#include "simulation/CAffectorCollide.h"
#include "simulation/CElementAccess.h"
#include "simulation/ISimulationHost.h"
#include "simulation/NodeWalk.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"

namespace {

// Nonzero when the tag's kind, read through CElementAccess::TagKind, is wheel, power or rope.
int IsConnectionKind(const C3DObjectTag* pTag)
{
    const int nCode = CElementAccess::TagKind(pTag);
    return nCode == CTIMLevel::kTagWheel || nCode == CTIMLevel::kTagPower || nCode == CTIMLevel::kTagRope;
}

} // namespace

void CElementSetup::SetupElements(M3DOMNode* pNode)
{
    for (M3DOMNode* pElement : ChildrenOf(pNode)) SetupElement(pElement);
    // Runs after every setup hook, so a connection value a hook sets is zeroed as well.
    ClearConnectionValues(pNode);
}

void CElementSetup::SetupElement(M3DOMNode* pElement)
{
    const SElementRules* pRules = CElementRules::Get().Find(pElement);
    // Kinds without rules, or whose rules have no setup hook, are left as they are.
    if (!pRules || !pRules->pfnSetup) return;
    CElementContext context(m_level);
    pRules->pfnSetup(context, pElement);
}

void CElementSetup::ClearConnectionValues(M3DOMNode* pNode)
{
    // Only what was set up: between runs these values are the locks of the
    // level's own connections, which taking a part from a bar keeps.
    if (pNode) {
        ForEachTag(pNode, [](C3DObject*, C3DObjectTag* pTag) {
            if (IsConnectionKind(pTag)) pTag->fValue = 0.0f;
        });
    }
}

void CElementSetup::PrepareSimulation()
{
    M3DOMNode* pElements = m_level.GetElements();
    if (!pElements) return;
    CElementContext context(m_level);
    // The goal count is set before any prepare hook runs.
    m_level.SetGoalCount(m_level.CountGoals());
    const std::vector<M3DOMNode*> aElements = ChildrenOf(pElements);
    for (M3DOMNode* pElement : aElements) {
        // No element holds a sound channel yet: a looping sound takes one
        // when it starts (0 would be a real channel).
        pElement->m_nSoundChannel = -1;
        if (CElementRules::IsFlame(pElement))
            context.SetSlotEmitting(pElement->GetTagOfKind(CTIMLevel::kTagHeat, 0), pElement->m_fValF != 0.0f);
    }
    // A separate loop, so every element has its channel and flame state reset before the first
    // prepare hook runs.
    for (M3DOMNode* pElement : aElements) {
        const SElementRules* pRules = CElementRules::Get().Find(pElement);
        if (pRules && pRules->pfnPrepare) pRules->pfnPrepare(context, pElement);
    }
    // Taken after the prepare hooks, so a state a hook changed becomes the initial one.
    for (M3DOMNode* pElement : aElements) pElement->m_fInitialState = pElement->m_fValF;
    m_level.SetReachedCount(0);
    // Physics is built last, once every element is prepared; without a simulation host none is
    // built.
    if (ISimulationHost* pSim = m_level.GetSimulationHost()) pSim->BuildPhysics();
}

void CElementSetup::AddFlameAffectors(CAffectorCollide* pAffector)
{
    if (!pAffector) return;
    CElementContext context(m_level);
    for (M3DOMNode* pElement : ChildrenOf(m_level.GetElements())) {
        // Only candles get the affector, not every flame kind; a candle whose Heat slot holds no
        // emitter is skipped.
        if (!CElementRules::IsCandle(pElement)) continue;
        CParticleEmitter* pFlame = context.SlotEmitter(pElement->GetTagOfKind(CTIMLevel::kTagHeat, 0));
        if (pFlame) pFlame->AddAffector(pAffector);
    }
}
