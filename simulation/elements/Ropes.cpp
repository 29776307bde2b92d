// Ropes and cutting: scissors and crossbow that cut ropes, cables and
// fuses, the nail, and the magnet that pulls iron.
#include "simulation/CElementAccess.h"
#include "simulation/CTIMLevel.h"
#include <cmath>

#include "scene/C3DObject.h"
#include "scene/CLightCone.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOMNode.h"
#include "simulation/CElementPhysics.h"
#include "simulation/CTIMLevel.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CommonRules.h"
#include "simulation/elements/ElementFamilies.h"

using namespace elementrules;

namespace {

enum { kMagnet = 7, kNail = 64, kScissors = 65, kCrossbow = 67 };

// The magnet's two cones: strength, opening angle, aperture, range; their
// pull on bodies of the magnet mask during a run.
constexpr float kMagnetStrength = 0.15f, kMagnetAngle = 25.0f, kMagnetLength = 0.5f, kMagnetRange = 2.0f;
constexpr float kMagnetPull = -0.05f;
constexpr int kMagnetMask = 2;
constexpr int kMagneticTags = 2;

constexpr float kBladeMaxForce = 0.01f;
constexpr float kBladeOpen = 0.8f;
constexpr float kBladeSlack = 0.01f;
// Blades further apart than this (30 degrees) have closed on what lay between.
constexpr float kBladesCut = 0.5235988f;
constexpr int kSpent = 2;

const SMaterial kBoltMaterial = {0.1f, 0.0f, 1.0f};
constexpr float kBowMaxForce = 0.1f;
constexpr float kBowRange = 0.7853982f;
// The bow has been drawn past this turn: the bolt flies in the next tick.
constexpr float kBowDrawn = 0.3f;
// The bolt cuts along this much of its "Cut" tag's direction.
constexpr float kBoltReach = 0.5f;

// Phases (VALN) of scissors and crossbow.
enum { kIdle = 0, kTriggered = 1, kDone = 2 };

// --- Magnet ------------------------------------------------------------------------------------

void SetupMagnet(CElementContext& context, M3DOMNode* pElement)
{
    for (int i = 0; i < kMagneticTags; ++i) {
        C3DObjectTag* pTag = context.KindTag(pElement, CTIMLevel::kTagMagnetic, i);
        if (!pTag || pTag->pSlotB) continue;
        CLightCone* pCone = context.MakeCone(pElement, kMagnetStrength, kMagnetAngle, kMagnetLength, kMagnetRange);
        // Aimed from its pole, so that it pulls where the magnet stands.
        CElementContext::AimConeAtTag(pCone, pTag);
        pTag->pSlotB = pCone;
    }
}

void BuildMagnet(CElementContext& context, M3DOMNode* pElement)
{
    BuildBodies(context, pElement);
    for (int i = 0; i < kMagneticTags; ++i) {
        C3DObjectTag* pTag = pElement->GetTagOfKind(CTIMLevel::kTagMagnetic, i);
        CLightCone* pCone = pTag ? context.SlotCone(pTag) : nullptr;
        if (!pCone || !context.World()) continue;
        CElementContext::AimConeAtTag(pCone, pTag);
        context.World()->AddForceField(pCone, kMagnetPull, kMagnetMask);
    }
}

// --- Scissors -------------------------------------------------------------------------------------

// Both blades turn freely about blade 0's Mechanic01 between their stops.
void BuildScissors(CElementContext& context, M3DOMNode* pElement)
{
    BuildBodies(context, pElement);
    M3DOMNode* apBlades[2] = {context.Child(pElement, 0), context.Child(pElement, 1)};
    C3DObjectTag* pPivot = apBlades[0] ? context.NamedTag(apBlades[0], "Mechanic01") : nullptr;
    const int bPositive = CElementContext::FlipSign(apBlades[0]) > 0.0f;
    // Blade 0 opens one way and blade 1 the other; each may slip back a hair.
    const float afLow[2] = {bPositive ? -kBladeOpen : -kBladeSlack, bPositive ? -kBladeSlack : -kBladeOpen};
    const float afHigh[2] = {bPositive ? kBladeSlack : kBladeOpen, bPositive ? kBladeOpen : kBladeSlack};
    for (int i = 0; i < 2; ++i) {
        CElementPhysics::SetDynamic(apBlades[i], 1);
        if (pPivot && apBlades[i] && apBlades[i]->GetBody())
            context.Physics().CreateHinge(apBlades[i]->GetBody(), nullptr, pPivot->vWorldPosition, kBladeMaxForce, 1,
                                          afLow[i], afHigh[i]);
    }
    pElement->m_dEventTime = context.Now();
    pElement->m_fValF = static_cast<float>(kSpent);
}

void CutBetweenBlades(CElementContext& context, M3DOMNode* pElement, M3DOMNode* pBlade)
{
    pElement->m_nValN = kDone;
    C3DObjectTag* pFrom = context.NamedTag(pBlade, "Cut01");
    C3DObjectTag* pTo = context.NamedTag(pBlade, "Cut02");
    if (pFrom && pTo) {
        context.Level().CutFusesAlong(pFrom->vWorldPosition, pTo->vWorldPosition);
        context.Level().CutConnectionsAlong(pFrom->vWorldPosition, pTo->vWorldPosition);
    }
    context.ReachGoal(pElement);
    context.PlaySound("SOUND_FX_SCISSORS");
}

// The blades close once: the phase goes 0, 1 (they have closed), 2 (cut) and stays.
void SyncScissors(CElementContext& context, M3DOMNode* pElement)
{
    M3DOMNode* pBlade0 = context.Child(pElement, 0);
    M3DOMNode* pBlade1 = context.Child(pElement, 1);
    PoseCopy(context, pBlade0);
    PoseCopy(context, pBlade1);
    if (!pBlade0 || !pBlade1) return;
    if (pElement->m_nValN == kIdle) {
        if (std::fabs(pBlade0->m_vRot.z - pBlade1->m_vRot.z) > kBladesCut) pElement->m_nValN = kTriggered;
    } else if (pElement->m_nValN == kTriggered) {
        CutBetweenBlades(context, pElement, pBlade0);
    }
}

// --- Crossbow ----------------------------------------------------------------------------------------

void BuildCrossbow(CElementContext& context, M3DOMNode* pElement)
{
    BuildBodies(context, pElement);
    M3DOMNode* pBolt = context.Child(pElement, 0);
    M3DOMNode* pBow = context.Child(pElement, 1);
    if (pBolt) {
        ApplyMaterial(pBolt->GetBody(), kBoltMaterial);
        CElementPhysics::SetDynamic(pBolt, 0);
        pBolt->m_fVelocity = 0.0f;
        pBolt->m_nValN = kIdle;
    }
    C3DObjectTag* pPivot = pBow ? context.NamedTag(pBow, "Mechanic01") : nullptr;
    if (!pBow || !pBow->GetBody()) return;
    CElementPhysics::SetDynamic(pBow, 1);
    float fLow = 0.0f, fHigh = 0.0f;
    LeverStops(CElementContext::FlipSign(pBow), kBowRange, 1, &fLow, &fHigh);
    if (pPivot)
        context.Physics().CreateHinge(pBow->GetBody(), nullptr, pPivot->vWorldPosition, kBowMaxForce, 1, fLow, fHigh);
}

void SyncCrossbow(CElementContext& context, M3DOMNode* pElement)
{
    M3DOMNode* pBolt = context.Child(pElement, 0);
    M3DOMNode* pBow = context.Child(pElement, 1);
    PoseCopy(context, pBolt);
    PoseCopy(context, pBow);
    if (pElement->m_nValN == kDone && pBolt) {
        if (C3DObjectTag* pCut = context.NamedTag(pBolt, "Cut")) {
            const CVector3 vTip = pCut->vWorldPosition + pCut->vWorldDirection * kBoltReach;
            context.Level().CutConnectionsAlong(pCut->vWorldPosition, vTip);
        }
        context.Level().CheckZoneGoals(pElement, pBolt);
    } else if (pElement->m_nValN == kIdle && pBow) {
        const float fTurn = RelativeTurn(pElement, pBow);
        const int bDrawn = CElementContext::FlipSign(pBow) > 0.0f ? fTurn < -kBowDrawn : fTurn > kBowDrawn;
        if (bDrawn) pElement->m_nValN = kTriggered;
    }
}

} // namespace

void RegisterRopes(CElementRules& rules)
{
    rules.Add(kNail).pfnBuild = BuildPlain;
    rules.Add(kMagnet).pfnSetup = SetupMagnet;
    rules.Add(kMagnet).pfnBuild = BuildMagnet;
    rules.Add(kScissors).pfnBuild = BuildScissors;
    rules.Add(kScissors).pfnSync = SyncScissors;
    rules.Add(kCrossbow).pfnBuild = BuildCrossbow;
    rules.Add(kCrossbow).pfnSync = SyncCrossbow;
}

// --- Behaviour per tick -------------------------------------------------------------------------

namespace {

constexpr float kBoltSpeed = 20.0f;

// A drawn crossbow shoots its bolt along its "Direction" tag.
void StepCrossbowShot(CElementContext& context, M3DOMNode* pCrossbow)
{
    if (pCrossbow->m_nValN != kTriggered) return;
    pCrossbow->m_nValN = kDone;
    pCrossbow->m_dEventTime = context.Now();
    context.ReachGoal(pCrossbow);
    context.Level().GetSounds().Play(pCrossbow, "SOUND_FX_CROSSBOW");
    M3DOMNode* pBolt = context.Child(pCrossbow, 0);
    C3DObjectTag* pAim = context.NamedTag(pCrossbow, "Direction");
    if (!pBolt || !pAim) return;
    CElementPhysics::SetDynamic(pBolt, 1);
    if (pBolt->GetBody())
        pBolt->GetBody()->SetLinearVelocity(
            CVector3(kBoltSpeed * pAim->vWorldDirection.x, pAim->vWorldDirection.y, 0.0f));
}

} // namespace

void RegisterRopeSteps(CElementRules& rules) { rules.Add(kCrossbow).pfnStepLate = StepCrossbowShot; }
