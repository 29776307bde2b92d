/*
 * Runs the per-tick and per-frame element behaviour of a level, plus the actions several element
 * kinds share. Step works in a fixed order: housekeeping first, then two rule passes over the
 * placed elements while a run is on, and parts turn last. The passes run each kind's pfnStep and
 * pfnStepLate and handle exploding and fallen elements. UpdateEffects keeps emitters, markers,
 * bulbs and flag cloths following their elements each frame. Explosions and heat spread between
 * elements by reading and writing each element's m_fValF, m_nValN and m_dEventTime; m_bFuseLit
 * carries a fuse lit during HeatAtPoint back to FirstPass.
 */
#include "simulation/CElementStep.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/CParticleEmitter.h"
#include "scene/C3DObject.h"
#include "scene/CLightCone.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CConeAttachment.h"
#include "simulation/CElementAccess.h"
#include "simulation/CElementHelpers.h"
#include "simulation/CGameEffects.h"
#include "simulation/CPartTurning.h"
#include "simulation/CPropagation.h"
#include "simulation/CTIMLevel.h"
#include "simulation/ILevelHost.h"
#include "simulation/NodeWalk.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/ElementFamilies.h"

namespace {

// Element IDs (m_nID) this file tests by name; other IDs appear below as bare numbers.
enum {
    kMarker = 9,
    kWindFlag = 60,
    kDetonator = 39,
    kDynamite = 48,
    kBrickWall = 55,
    kNitro = 56,
    kBalloon = 71,
    kBomb6 = 76,
    kBomb3 = 77,
    kBomb1 = 78,
    kFlask = 53
};

// Distance in the plane of the simulation.
float FlatDistance(const CVector3& a, const CVector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Nonzero for the three bomb IDs, whose fuse times differ in FuseTime.
int IsBomb(const M3DOMNode* p) { return p->m_nID == kBomb6 || p->m_nID == kBomb3 || p->m_nID == kBomb1; }

} // namespace

int CElementStep::IsExplosive(const M3DOMNode* p)
{
    // A null element answers 0.
    return p && (p->m_nID == kDynamite || p->m_nID == kDetonator || p->m_nID == kNitro || IsBomb(p));
}

double CElementStep::FuseTime(const M3DOMNode* p)
{
    // A null element falls to the default and answers 3 s, as do Bomb3 and every non-bomb.
    switch (p ? p->m_nID : 0) {
    case kBomb6:
        return 6.0;
    case kBomb1:
        return 1.0;
    default:
        return 3.0;
    }
}

void CElementStep::RemoveBody(M3DOMNode* pNode)
{
    // Removes the body from its world if it is in one, then clears the node's pointer, so a second
    // call does nothing.
    CPhysBody* pBody = pNode ? pNode->GetBody() : nullptr;
    if (!pBody) return;
    if (CPhysWorld* pWorld = pBody->GetWorld()) pWorld->RemoveBody(pBody);
    pNode->SetBody(nullptr);
}

void CElementStep::Toggle(CElementContext& context, M3DOMNode* pElement)
{
    if (pElement) context.Host().ToggleElement(pElement);
}

// --- The tick ----------------------------------------------------------------------------

void CElementStep::Step()
{
    CElementContext context(*m_pLevel);
    // Cleared at the start of every tick, before any rule runs.
    m_pLevel->GetPropagation().SetDriveMarks(0);
    MoveBarFlames(context);
    m_pLevel->GetGoals().TickTimeCounter(CElementAccess::TickLength(m_pLevel->GetElements()));
    // With no run on, only the drive marks, bar flames and time counter are handled; no rule runs
    // and no part turns.
    if (!m_pLevel->IsRunning()) return;
    FirstPass(context);
    SecondPass(context);
    // Parts turn after both passes, by the speeds the rules set this tick.
    CPartTurning::TurnElements(m_pLevel->GetElements(), CElementAccess::TickLength(m_pLevel->GetElements()));
}

void CElementStep::MoveBarFlames(CElementContext& context)
{
    for (M3DOMNode* pEntry : ChildrenOf(m_pLevel->GetBar())) {
        if (!CElementRules::IsFlame(pEntry)) continue;
        C3DObjectTag* pHeat = pEntry->GetTagOfKind(CTIMLevel::kTagHeat, 0);
        if (!pHeat) continue;
        // The emitter sits 0.05 below the Heat tag on z, while the light cone sits on the tag
        // itself.
        if (CParticleEmitter* pEmitter = context.SlotEmitter(pHeat))
            pEmitter->SetPosition(pHeat->vWorldPosition - CVector3(0.0f, 0.0f, 0.05f));
        if (CLightCone* pCone = context.SlotCone(pHeat)) pCone->SetOrigin(pHeat->vWorldPosition);
    }
}

void CElementStep::FirstPass(CElementContext& context)
{
    M3DOMNode* pElements = m_pLevel->GetElements();
    for (M3DOMNode* pElement : ChildrenOf(pElements)) {
        if (!pElements->HasChild(pElement)) continue; // deleted by an earlier rule
        // Reset per element: a rule that lights a fuse reaches SetFuseLit through HeatAtPoint, and
        // only this element's m_nValN is then set to 1.
        m_bFuseLit = 0;
        if (const SElementRules* pRules = CElementRules::Get().Find(pElement)) {
            if (pRules->pfnStep) pRules->pfnStep(context, pElement);
        }
        // Checked again, because the element's own rule may have deleted it.
        if (!pElements->HasChild(pElement)) continue;
        if (IsExplosive(pElement)) {
            // A nitro in state 1 goes off in this same tick, and the next line then removes its
            // body, since ExplodeElement has just set its state to 2.
            if (pElement->m_nID == kNitro && pElement->m_nValN == 1) ExplodeElement(context, pElement);
            // State 2 means exploded; RemoveBody does nothing once the body is gone, so repeats on
            // later ticks change nothing.
            if (pElement->m_nValN == 2) RemoveBody(pElement);
        }
        if (m_bFuseLit) pElement->m_nValN = 1;
    }
}

void CElementStep::SecondPass(CElementContext& context)
{
    M3DOMNode* pElements = m_pLevel->GetElements();
    for (M3DOMNode* pElement : ChildrenOf(pElements)) {
        if (!pElements->HasChild(pElement)) continue;
        if (const SElementRules* pRules = CElementRules::Get().Find(pElement)) {
            if (pRules->pfnStepLate) pRules->pfnStepLate(context, pElement);
        }
        if (!pElements->HasChild(pElement)) continue;
        if (pElement->m_vPos.y < kFallOutY) { // fell out of the scene
            // The body leaves the world before the level deletes the element; with kFallOutY at
            // -100, an element at y -100.5 goes.
            RemoveBody(pElement);
            m_pLevel->DeleteElement(pElement);
        }
    }
}

// --- Per frame ---------------------------------------------------------------------------------

void CElementStep::UpdateEffects()
{
    CElementContext context(*m_pLevel);
    // Runs every frame, even when there are no elements or no run is on.
    m_pLevel->GetGoals().UpdateLevelDone();
    M3DOMNode* pElements = m_pLevel->GetElements();
    if (!pElements) return;
    // Steam engines and the scene refresh only update while a run is on; looks follow below in any
    // case.
    if (m_pLevel->IsRunning()) {
        // Elements with ID 24 get UpdateSteamEngine.
        for (M3DOMNode* pElement : *pElements)
            if (pElement->m_nID == 24) UpdateSteamEngine(context, pElement);
        if (M3DOMScene* pScene = context.Scene()) pScene->Refresh(pElements);
    }
    for (M3DOMNode* pElement : *pElements) UpdateLooks(context, pElement);
    // The markers the editor's element bars offer pulse as the placed ones do.
    if (M3DOMNode* pBars = context.Host().GetElementBars()) {
        for (M3DOMNode* pBar : *pBars)
            for (M3DOMNode* pOffered : *pBar)
                if (pOffered->m_nID == kMarker) PulseMarker(pOffered);
    }
    // A flag the player carries in the editor takes its cloth along.
    if (M3DOMNode* pSelection = context.Host().GetSelection()) {
        for (M3DOMNode* pCarried : *pSelection)
            if (pCarried->m_nID == kWindFlag) FollowFlagTag(context, pCarried);
    }
}

// The engine's piston and rod follow its wheel's turn.
void CElementStep::UpdateSteamEngine(CElementContext& context, M3DOMNode* pEngine)
{
    M3DOMNode* pWheel = context.Part(pEngine, "tmo_steam_wheel");
    M3DOMNode* pPiston = context.Part(pEngine, "tmo_steam_piston");
    M3DOMNode* pRod = context.Part(pEngine, "tmo_steam_pleul");
    if (!pWheel || !pPiston || !pRod) return;
    // Worked through: at a = 0 rod and piston sit at wheel x - 0.33 with the rod turned 0; at a =
    // π/2 they sit at wheel x - 0.46 with the rod turned asin(0.13 / 0.47), about 0.28.
    const float a = pWheel->m_vRot.z;
    const float x = std::cos(a) * 0.13f + pWheel->m_vPosRel.x - 0.46f;
    pRod->m_vPosRel.x = x;
    pPiston->m_vPosRel.x = x;
    // The clamp keeps asin's argument within -1..1 against rounding.
    CPartTurning::SetTurn(pRod, CPartTurning::kAxisZ, std::asin(std::clamp(std::sin(a) * 0.13f / 0.47f, -1.0f, 1.0f)));
    pRod->PlaceObjects();
    pPiston->PlaceObjects();
}

// The marker's star swells and shrinks with the clock.
void CElementStep::PulseMarker(M3DOMNode* pMarker)
{
    // Only the first object blends, between 0.5 and 0.7, repeating every 2π/10 in the clock's
    // units; a marker with no objects is skipped.
    if (C3DObject* pSign = pMarker->GetObjectCount() > 0 ? pMarker->GetObjectAt(0) : nullptr)
        pSign->m_fFrameBlend = static_cast<float>(std::sin(CElementAccess::Now(pMarker) * 10.0) * 0.1 + 0.6);
}

void CElementStep::UpdateLooks(CElementContext& context, M3DOMNode* pElement)
{
    if (CElementRules::IsFlame(pElement)) {
        C3DObjectTag* pHeat = pElement->GetTagOfKind(CTIMLevel::kTagHeat, 0);
        if (CParticleEmitter* pEmitter = pHeat ? context.SlotEmitter(pHeat) : nullptr)
            pEmitter->SetPosition(pHeat->vWorldPosition - CVector3(0.0f, 0.0f, 0.05f));
    }
    // For ID 51 the first child's Engine tag carries an emitter, placed on the tag and turned to
    // face its world direction.
    if (pElement->m_nID == 51) {
        M3DOMNode* pRocket = pElement->GetChild(0);
        C3DObjectTag* pEngine = pRocket ? pRocket->FindTag("Engine") : nullptr;
        if (CParticleEmitter* pEmitter = pEngine ? context.SlotEmitter(pEngine) : nullptr) {
            pEmitter->SetPosition(pEngine->vWorldPosition);
            pEmitter->FaceDirectionZ(pEngine->vWorldDirection);
        }
    } else if (pElement->m_nID == kWindFlag) {
        FollowFlagTag(context, pElement);
    } else if (pElement->m_nID == kMarker) {
        PulseMarker(pElement);
    } else if (pElement->m_nID == 37) {
        // For ID 37 the Power tag's value / 10, held to 0..1, colours the first child's two
        // objects; e.g. power 5 gives v 0.5, so the first object gets 0.5, 0.5, 0.4 and 0.65 and
        // the second 0.25, 0.25, 0.2. Without a Power tag v is 0.
        C3DObjectTag* pPower = pElement->GetTagOfKind(CTIMLevel::kTagPower, 0);
        M3DOMNode* pLight = pElement->GetChild(0);
        const float v = std::clamp(pPower ? pPower->fValue / 10.0f : 0.0f, 0.0f, 1.0f);
        if (pLight && pLight->GetObjectCount() > 0)
            CElementContext::SetPassColour(pLight->GetObjectAt(0), v, v, 0.8f * v, 0.7f * v + 0.3f);
        if (pLight && pLight->GetObjectCount() > 1)
            CElementContext::SetPassColour(pLight->GetObjectAt(1), 0.5f * v, 0.5f * v, 0.4f * v);
    }
}

// --- Deleting during a run ------------------------------------------------------------------

void CElementStep::ReleaseElement(M3DOMNode* pElement)
{
    if (!pElement) return;
    CElementContext context(*m_pLevel);
    // Walks the element and all its descendants breadth first; the index loop lets children be
    // appended during the walk.
    std::vector<M3DOMNode*> nodes{pElement};
    for (size_t i = 0; i < nodes.size(); ++i) {
        M3DOMNode* pNode = nodes[i];
        m_pLevel->GetSounds().StopElement(pNode);
        // Both slots of every tag are passed on; ReleaseCone ignores slots that hold no cone.
        for (int n = 0; n < pNode->GetObjectCount(); ++n) {
            C3DObject* pObject = pNode->GetObjectAt(n);
            for (int t = 0; t < pObject->GetTagCount(); ++t) {
                ReleaseCone(context, pObject->GetTag(t)->pSlotA);
                ReleaseCone(context, pObject->GetTag(t)->pSlotB);
            }
        }
        for (M3DOMNode* pChild : *pNode) nodes.push_back(pChild);
    }
}

void CElementStep::ReleaseCone(CElementContext& context, void* pSlot)
{
    if (!pSlot) return;
    CPhysWorld* pWorld = context.World();
    // A slot is looked up as a cone attachment first, then as a light cone; anything else is
    // ignored.
    if (CConeAttachment* pAttachment = m_pLevel->GetHelpers().Find<CConeAttachment>(pSlot)) {
        if (pWorld) pWorld->RemoveForceField(&pAttachment->GetCone());
        // The attachment's affector is taken off every placed candle's Heat emitter, undoing what
        // CElementSetup::AddFlameAffectors added.
        for (M3DOMNode* pCandle : ChildrenOf(m_pLevel->GetElements())) {
            if (!CElementRules::IsCandle(pCandle)) continue;
            C3DObjectTag* pHeat = pCandle->GetTagOfKind(CTIMLevel::kTagHeat, 0);
            if (CParticleEmitter* pEmitter = pHeat ? context.SlotEmitter(pHeat) : nullptr)
                pEmitter->RemoveAffector(pAttachment->GetAffector());
        }
    } else if (CLightCone* pCone = m_pLevel->GetHelpers().Find<CLightCone>(pSlot)) {
        if (pWorld) pWorld->RemoveForceField(pCone);
    }
}

// --- Shared actions --------------------------------------------------------------------------

void CElementStep::LightFlame(CElementContext& context, M3DOMNode* pElement)
{
    if (!pElement || pElement->m_fValF != 0.0f) return;
    if (C3DObjectTag* pHeat = pElement->GetTagOfKind(CTIMLevel::kTagHeat, 0))
        context.SetSlotEmitting(pHeat, 1);
    pElement->m_fValF = 1.0f;
    pElement->m_dEventTime = context.Now();
}

void CElementStep::ExplodeElement(CElementContext& context, M3DOMNode* pElement)
{
    // A state above 1 means already exploded, so a second call does nothing.
    if (!pElement || pElement->m_nValN > 1) return;
    if (C3DObject* pObject = context.Object(pElement, 0)) pObject->m_bVisible = 0;
    if (pElement->m_nID == kDetonator) {
        // Every cable of the detonator and of its plug goes before the plug.
        for (int i = pElement->CountTagsOfKind(CTIMLevel::kTagPower) - 1; i >= 0; --i) {
            C3DObjectTag* pPower = pElement->GetTagOfKind(CTIMLevel::kTagPower, i);
            if (pPower && pPower->pLinked) m_pLevel->CutConnection(pPower);
        }
        if (M3DOMNode* pPlug = pElement->FindByName(CTIMLevel::kPlugName)) m_pLevel->DeleteElement(pPlug);
    }
    context.ReachGoal(pElement);
    // State 2 marks the element as exploded; the guard above and FirstPass's body removal both
    // read it.
    pElement->m_fValF = 2.0f;
    pElement->m_nValN = 2;
    CVector3 vCentre = pElement->m_vPos;
    // The explosion centres on the Explode tag when there is one, else on the element's position.
    if (C3DObjectTag* pExplode = context.NamedTag(pElement, "Explode")) vCentre = pExplode->vWorldPosition;
    if (CGameEffects* pEffects = context.Effects()) pEffects->CreateExplosionEffect(vCentre, pElement);
    if (CPhysWorld* pWorld = context.World())
        pWorld->ApplyRadialForce(vCentre, kExplosionStrength, kExplosionRadius);
    const char* pszSound = IsBomb(pElement)            ? "SOUND_FX_EXPLOSION_BOMB"
                           : pElement->m_nID == kNitro ? "SOUND_FX_EXPLOSION_NITRO"
                                                       : "SOUND_FX_EXPLOSION";
    m_pLevel->GetSounds().Play(pElement, pszSound);
    // Reaches every other element still placed; the HasChild test skips the plug deleted above and
    // anything an earlier Chain deleted.
    for (M3DOMNode* pOther : ChildrenOf(m_pLevel->GetElements())) {
        if (pOther != pElement && m_pLevel->GetElements()->HasChild(pOther)) Chain(context, pElement, pOther);
    }
}

void CElementStep::Chain(CElementContext& context, M3DOMNode* pSource, M3DOMNode* pOther)
{
    if (pOther->m_nID == kBrickWall) {
        HitBricks(context, pSource, pOther);
    } else if (CElementRules::IsCandle(pOther) && pOther->m_fValF != 0.0f) {
        // A burning candle whose Heat tag is within kChainRadius of the explosion is toggled, as a
        // click would.
        C3DObjectTag* pHeat = pOther->GetTagOfKind(CTIMLevel::kTagHeat, 0);
        if (pHeat && FlatDistance(pHeat->vWorldPosition, pSource->m_vPos) <= kChainRadius)
            Toggle(context, pOther);
    } else if (pOther->m_nID == kBalloon && pOther->m_nValN <= 1) {
        // An unburst balloon reacts when its Explode tag, or its position if it has none, is
        // within kChainRadius.
        C3DObjectTag* pExplode = pOther->FindTag("Explode");
        const CVector3 vAt = pExplode ? pExplode->vWorldPosition : pOther->m_vPos;
        if (FlatDistance(vAt, pSource->m_vPos) <= kChainRadius) BurstElement(context, pOther);
    } else if (IsExplosive(pOther) && pOther->m_nValN <= 1) {
        const double dNow = context.Now();
        // Only an unlit explosive, or one lit at most 0.5 s ago, is chained; older lit ones keep
        // their own timing.
        const int bFresh = pOther->m_fValF == 0.0f || dNow - pOther->m_dEventTime <= 0.5;
        const float d = FlatDistance(pOther->m_vPos, pSource->m_vPos);
        if (!bFresh || d > kChainRadius) return;
        // Goes off d x 0.5 s after this explosion, whatever its own fuse.
        pOther->m_fValF = 1.0f;
        pOther->m_nValN = 1;
        // Worked through: at dNow 10 and d 0.6 the event time becomes 7.3, 3 s before 10.3; a
        // Bomb6 gets a further -3 (4.3, 6 s before 10.3) and a Bomb1 +2 (9.3, 1 s before 10.3), so
        // each fuse runs out 0.3 s after this explosion.
        pOther->m_dEventTime = dNow - 3.0 + d * 0.5;
        if (IsBomb(pOther)) pOther->m_dEventTime += 3.0 - FuseTime(pOther);
    }
}

void CElementStep::HitBricks(CElementContext& context, M3DOMNode* pSource, M3DOMNode* pWall)
{
    // Counts unbroken bricks out of reach; bricks with a nonzero state are already broken and
    // count for nothing.
    int nLeft = 0;
    for (M3DOMNode* pBrick : ChildrenOf(pWall)) {
        if (pBrick->m_nValN != 0) continue;
        if (FlatDistance(pBrick->m_vPos, pSource->m_vPos) > kChainRadius) {
            ++nLeft;
            continue;
        }
        // State 1 marks the brick broken, so a later explosion passes over it.
        pBrick->m_nValN = 1;
        pBrick->SetVisible(0);
        // The burst effect is created and run for one tick at once.
        if (CGameEffects* pEffects = context.Effects()) CGameEffects::RunOneTick(pEffects->CreateBrickBurst(pBrick));
        RemoveBody(pBrick);
    }
    // The wall's goal is reached when no unbroken brick is left, including when every brick was
    // broken earlier.
    if (nLeft == 0) context.ReachGoal(pWall);
}

void CElementStep::BurstElement(CElementContext& context, M3DOMNode* pBalloon)
{
    if (!pBalloon || pBalloon->m_nValN > 1) return;
    C3DObjectTag* pExplode = context.NamedTag(pBalloon, "Explode");
    // The effect needs an Explode tag and the effects object; goal, hiding, body removal and sound
    // happen without them.
    if (pExplode && context.Effects()) context.Effects()->CreateBalloonBurst(pExplode);
    context.ReachGoal(pBalloon);
    pBalloon->SetVisible(0);
    RemoveBody(pBalloon);
    // State 2 makes later bursts, chains and heat pass over the balloon.
    pBalloon->m_nValN = 2;
    m_pLevel->GetSounds().Play(pBalloon, "SOUND_FX_BALLOON");
}

void CElementStep::HeatAtPoint(CElementContext& context, const CVector3& vPoint, float fStrength,
                               M3DOMNode* pSource)
{
    // Heat whose source is a fuse element lights no flask gas and no other fuse.
    const int bFromFuse = CElementAccess::NameIs(pSource, CTIMLevel::kFuseName);
    for (M3DOMNode* pOther : ChildrenOf(m_pLevel->GetElements())) {
        if (pOther == pSource || !m_pLevel->GetElements()->HasChild(pOther)) continue;
        C3DObjectTag* pHeat = pOther->GetTagOfKind(CTIMLevel::kTagHeat, 0);
        // ID 52 counts as a flame kind elsewhere but is not lit by heat here.
        const int bFlame = CElementRules::IsFlame(pOther) && pOther->m_nID != 52;
        // Only unlit elements with a Heat tag react, with distance measured in x and y to that
        // tag.
        if (pHeat && pOther->m_fValF == 0.0f && (bFlame || pOther->m_nID == kFlask)) {
            const float d = FlatDistance(vPoint, pHeat->vWorldPosition);
            if (pOther->m_nID == kFlask) {
                C3DObjectTag* pGas = pOther->FindTag("Gas");
                // A flask within 0.08 gets its Gas tag value from the strength, e.g. 0.5 gives 5,
                // and any strength of 1 or more gives 10.
                if (!bFromFuse && d < 0.08f && pGas) pGas->fValue = std::fmin(fStrength, 1.0f) * 10.0f;
            } else if (d < 0.05f) {
                LightFlame(context, pOther);
                if (CElementRules::IsCandle(pOther)) {
                    context.ReachGoal(pOther);
                    // A candle lit by heat reaches its goal and its m_nValN is set to 0.
                    pOther->m_nValN = 0;
                }
            }
        }
        if (CElementAccess::NameIs(pOther, CTIMLevel::kFuseName) && !bFromFuse) {
            // A fuse catches only from a source in state 0 and only where IgniteFuseAt lights it;
            // success marks the element being handled as fuse-lit for FirstPass.
            if (pSource && pSource->m_nValN == 0 && m_pLevel->IgniteFuseAt(pOther, pSource, vPoint))
                SetFuseLit();
        } else if (pOther->m_nID == kBalloon && pOther->m_nValN <= 1) {
            C3DObject* pSkin = pOther->GetObjectAt(0);
            float fDistance = 0.0f;
            // A balloon bursts when a ray from the point along +z hits its first object.
            if (pSkin && pSkin->Pick(vPoint, CVector3(0.0f, 0.0f, 1.0f), &fDistance))
                BurstElement(context, pOther);
        }
    }
}

void CTIMLevel::HeatAtPoint(const CVector3& vPoint, float fStrength, M3DOMNode* pSource)
{
    // Builds a context on this level and hands the call to its CElementStep.
    CElementContext context(*this);
    m_stepper.HeatAtPoint(context, vPoint, fStrength, pSource);
}
