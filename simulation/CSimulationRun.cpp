/*
 * Starts and stops a run of the level held by a CTIMLevel reference. Toggle picks Start or Stop
 * from the level's running flag and flips that flag only when the step went through. Start stores
 * the level into the run snapshot (and into the solution snapshot while the solve count is zero),
 * syncs flames, rebuilds the level from the run snapshot, relinks touching tags and prepares the
 * elements; any failure goes through Refuse, which lays the bar out again and sets the elements up
 * again. Stop syncs flames, empties the physics world, has element physics forget and rebuilds
 * from the same run snapshot.
 */
#include "simulation/CSimulationRun.h"

#include <vector>

#include "core/CLogFile.h"
#include "scene/C3DObject.h"
#include "scene/CPhysWorld.h"
#include "scene/CTagKind.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "simulation/CElementPhysics.h"
#include "simulation/CTIMLevel.h"
#include "simulation/ILevelConnections.h"
#include "simulation/ILevelHost.h"
#include "simulation/ISimulationHost.h"
#include "simulation/NodeWalk.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"

namespace {

int IsConnectionTag(const C3DObjectTag* pTag)
{
    // A tag counts as a connection tag when its kind code is at or above kFirstConnectionCode; a
    // tag with no kind never does.
    return pTag->pKind && pTag->pKind->GetCode() >= CTagKind::kFirstConnectionCode;
}

} // namespace

int CSimulationRun::Toggle()
{
    // Read before Start or Stop is called, because the flag is flipped from this value at the end
    // and not from what those calls leave behind.
    const int bWasRunning = m_level.IsRunning();
    if (bWasRunning) {
        Stop();
    } else if (!Start()) {
        // A refused start returns before the flag or the goal zones are touched; Refuse has
        // already laid out the bar and set up the elements again.
        return 0;
    }
    // In game mode the goal zones are hidden on both start and stop.
    if (m_level.GetHost()->IsGameMode()) HideGoalZones();
    m_level.SetRunning(!bWasRunning);
    return 1;
}

int CSimulationRun::Start()
{
    ISimulationHost* pSim = m_level.GetSimulationHost();
    if (!pSim || !m_level.GetElements()) return Refuse("no simulation");
    CWorldChunk* pRun = m_level.GetRunSnapshot();
    CWorldChunk* pSolution = m_level.GetSolutionSnapshot();
    pRun->SetWideText(m_level.IsUnicode());
    pSolution->SetWideText(m_level.IsUnicode());
    // Store takes the bar boards off and numbers the linked objects; if it fails, Refuse lays the
    // bar out again.
    if (!m_level.Store(pRun)) return Refuse("the level could not be stored");
    // Until the level is solved the solution snapshot follows every start,
    // so that after the first solve it holds the contraption that solved it.
    if (m_level.GetSolveCount() == 0 && !m_level.Store(pSolution))
        m_level.WarnOnce("solution", "CSimulationRun - WARNING: the solution snapshot could not be stored\n");
    // Flames are synced after storing and before the rebuild, so the particle effects of non-flame
    // elements are gone before their nodes are replaced.
    SyncFlames();
    if (!m_level.Restore(pRun)) return Refuse("the level could not be rebuilt from its snapshot");
    M3DOMNode* pElements = m_level.GetElements();
    // The link count first drops by the links that DisconnectBks3Links reports cut, then rises by
    // those that ConnectTouchingTags makes among the placed elements.
    m_level.ChangeLinkCount(-pElements->DisconnectBks3Links());
    m_level.ChangeLinkCount(M3DOMNode::ConnectTouchingTags(pElements, pElements));
    m_level.PrepareSimulation();
    HideStartMarkers();
    return 1;
}

// The level stays as it was before the start: its bar boards, which storing
// took off, and its effects, which the flames' sync took, come back.
int CSimulationRun::Refuse(const char* pszWhy)
{
    // Without a model manager nothing is logged, but the bar layout, the element set-up and the
    // notice still happen.
    CLogFile* pLog = m_level.GetHost()->GetModelManager() ? m_level.GetHost()->GetModelManager()->GetLog() : nullptr;
    if (pLog) {
        pLog->Write("CSimulationRun - ERROR: the run does not start: ");
        pLog->Write(pszWhy);
        pLog->Write("\n");
    }
    m_level.LayOutLevelBar();
    m_level.SetupElements(m_level.GetElements());
    m_level.GetHost()->PushNotice(kNotStartedKey);
    return 0;
}

void CSimulationRun::Stop()
{
    SyncFlames();
    // The world goes first: its force fields point at cones of the elements
    // that the rebuild deletes.
    if (ISimulationHost* pSim = m_level.GetSimulationHost()) pSim->GetPhysWorld()->Clear();
    // Forget is called after the world's Clear and before the restore, in the same order the world
    // comes first.
    m_level.GetElementPhysics().Forget();
    if (!m_level.Restore(m_level.GetRunSnapshot()))
        m_level.WarnOnce("stop", "CSimulationRun - ERROR: the level could not be rebuilt after the run\n");
}

void CSimulationRun::SyncFlames()
{
    CElementContext context(m_level);
    // Each direct child of the elements node is either synced as a flame or stripped of its
    // effects.
    for (M3DOMNode* pElement : ChildrenOf(m_level.GetElements())) {
        if (!CElementRules::IsFlame(pElement)) {
            DropEffects(pElement);
            continue;
        }
        SyncFlame(pElement);
    }
}

void CSimulationRun::SyncFlame(M3DOMNode* pElement)
{
    if (!pElement || !CElementRules::IsFlame(pElement)) return;
    CElementContext context(m_level);
    C3DObjectTag* pHeat = pElement->GetTagOfKind(CTIMLevel::kTagHeat, 0);
    M3DOMNode* pOwner = CElementContext::TagNode(pHeat);
    // The emitting state is the owner node's m_fValF cut to an int, e.g. 1.7 gives 1; with no
    // owner node nothing changes.
    if (pOwner) context.SetSlotEmitting(pHeat, static_cast<int>(pOwner->m_fValF));
}

void CSimulationRun::DropEffects(M3DOMNode* pElement)
{
    CElementContext context(m_level);
    // No slot may point at an effect that goes.
    ForEachTag(pElement, [&](C3DObject*, C3DObjectTag* pTag) {
        // Slots are cleared before the particle systems are deleted.
        if (context.SlotEffect(pTag)) pTag->pSlotA = nullptr;
    });
    ForEachNode(pElement, [](M3DOMNode* pNode) { pNode->DeleteParticleSystems(); });
}

void CSimulationRun::LockElements()
{
    M3DOMNode* pElements = m_level.GetElements();
    if (!pElements) return;
    for (M3DOMNode* pElement : *pElements) {
        // Unlocked elements keep their fixed flag and tag values.
        if (pElement->m_nUnlocked) continue;
        pElement->m_nFixed = 1;
        ForEachTag(pElement, [](C3DObject*, C3DObjectTag* pTag) {
            // Linked connection tags of locked elements get 1.0.
            if (pTag->pLinked && IsConnectionTag(pTag)) pTag->fValue = 1.0f;
        });
    }
    ILevelConnections* pConnections = m_level.GetHost()->GetConnections();
    // Without a connections service the player-made pass is skipped, and locked tags keep 1.
    if (!pConnections) return;
    ForEachTag(pElements, [&](C3DObject*, C3DObjectTag* pTag) {
        // Runs after the per-element pass over the whole elements subtree, unlocked elements
        // included, so a player-made connection ends at 0 even on a locked element.
        if (pTag->pConnection && pConnections->IsPlayerMade(pTag->pConnection)) pTag->fValue = 0.0f;
    });
}

void CSimulationRun::HideGoalZones() { HideKind(kGoalZoneKind); }

void CSimulationRun::HideStartMarkers() { HideKind(kMarkerKind); }

void CSimulationRun::HideKind(int nKind)
{
    for (M3DOMNode* pElement : ChildrenOf(m_level.GetElements())) {
        // Matches on the element's m_nID and only hides; nothing here shows the element again.
        if (pElement->m_nID == nKind) pElement->SetVisible(0);
    }
}
