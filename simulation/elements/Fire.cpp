// Fire and explosives: candles, torch, moving flame, dynamite, cannon,
// rocket launcher, blowtorch, brick wall, nitro, timed flame, bombs, fuses.
#include <cstring>

#include "scene/C3DObject.h"
#include "scene/CLightCone.h"
#include "scene/CPhysBody.h"
#include "scene/M3DOMNode.h"
#include "simulation/CElementPhysics.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CGameEffects.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CommonRules.h"
#include "simulation/elements/ElementFamilies.h"

using namespace elementrules;

namespace {

enum {
    kMovingFlame = 47,
    kDynamite = 48,
    kCannon = 49,
    kRocketLauncher = 51,
    kBlowtorch = 52,
    kBrickWall = 55,
    kNitro = 56,
    kBomb6 = 76,
    kBomb3 = 77,
    kBomb1 = 78
};

// The plain candle stands; the others are one falling body made from their third object.
constexpr const char* kPlainCandleName = "tmo_candle";
constexpr int kCandleBodyObject = 2;
const SMaterial kCandleMaterial = {0.2f, 0.4f, 0.6f, 0.0f, 0.0f, 1};
const SMaterial kDynamiteMaterial = {0.1f, 0.3f, 0.2f};
const SMaterial kBombMaterial = {0.2f, 0.2f, 0.7f};

constexpr const char* kCannonBallName = "tmo_heat_cannon_ball";
const SMaterial kCannonBallMaterial = {0.2f, 0.2f, 5.0f};
constexpr int kBallFired = 2;

constexpr const char* kRocketName = "tmo_heat_rocket_rocket";
const SMaterial kRocketMaterial = {0.25f, 0.0f, 2.0f, 0.001f, 0.01f};

// Above this speed a moving flame goes out.
constexpr float kFlameOutSpeed = 7.0f;

C3DObjectTag* HeatTag(M3DOMNode* pElement) { return pElement->GetTagOfKind(CTIMLevel::kTagHeat, 0); }

// The state of the element that owns a tag's object: a flame burns while it is on.
int Burns(const C3DObjectTag* pTag)
{
    M3DOMNode* pOwner = CElementContext::TagNode(pTag);
    return pOwner && pOwner->m_fValF != 0.0f;
}

// --- Set-up -----------------------------------------------------------------------------------

void SetupCandle(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pHeat = context.KindTag(pElement, CTIMLevel::kTagHeat, 0);
    CGameEffects* pEffects = context.Effects();
    if (pHeat && pEffects && !pHeat->pSlotA) {
        pEffects->CreateSparkleEffect(pHeat, 1);
        context.SetSlotEmitting(pHeat, Burns(pHeat));
    }
    // The glow's colour flickers per frame.
    CElementContext::OwnShader(context.Object(pElement, 1));
}

// A flame of the kind's factory at the Heat tag, burning by the state.
void SetupFlame(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pHeat = context.KindTag(pElement, CTIMLevel::kTagHeat, 0);
    CGameEffects* pEffects = context.Effects();
    if (!pHeat || !pEffects || pHeat->pSlotA) return;
    if (pElement->m_nID == kBlowtorch) {
        pEffects->CreateFlameEffect(pHeat);
    } else {
        pEffects->AttachFuseFlame(pHeat);
    }
    context.SetSlotEmitting(pHeat, pElement->m_fValF != 0.0f);
}

// --- Physics -------------------------------------------------------------------------------------

void BuildCandle(CElementContext& context, M3DOMNode* pElement)
{
    if (std::strcmp(pElement->GetName(), kPlainCandleName) == 0) {
        BuildBodies(context, pElement);
        return;
    }
    C3DObject* pObject = context.Object(pElement, kCandleBodyObject);
    CPhysBody* pBody = context.Physics().CreateObjectBody(pElement, pObject, 0, kCandleMaterial.nForceFieldMask);
    ApplyMaterial(pBody, kCandleMaterial);
}

void BuildMovingFlame(CElementContext& context, M3DOMNode* pElement)
{
    // It moves with its body, so it is one: the pose copy follows it.
    context.Physics().CreateFreeBody(pElement);
}

void BuildDynamite(CElementContext& context, M3DOMNode* pElement) { BuildFree(context, pElement, kDynamiteMaterial); }

void BuildBomb(CElementContext& context, M3DOMNode* pElement) { BuildFree(context, pElement, kBombMaterial); }

void BuildCannon(CElementContext& context, M3DOMNode* pElement)
{
    BuildBodies(context, pElement);
    M3DOMNode* pBall = context.Part(pElement, kCannonBallName);
    CPhysBody* pBody = pBall ? pBall->GetBody() : nullptr;
    if (!pBody) return;
    ApplyMaterial(pBody, kCannonBallMaterial);
    CElementPhysics::SetDynamic(pBall, 0);
    pBody->EnableGeoms(0);
}

// The rocket waits in its launcher: static, pinned to the world at the
// launcher's position, and attachable so that ropes can hold it.
void BuildRocketLauncher(CElementContext& context, M3DOMNode* pElement)
{
    BuildBodies(context, pElement);
    M3DOMNode* pRocket = context.Part(pElement, kRocketName);
    CPhysBody* pBody = pRocket ? pRocket->GetBody() : nullptr;
    if (!pBody) return;
    ApplyMaterial(pBody, kRocketMaterial);
    CElementPhysics::SetDynamic(pRocket, 0);
    const CVector3 vAnchor = pElement->m_vPos;
    pBody->SetWorldJoint(1, &vAnchor);
    pBody->SetAttachable(1);
}

// --- Pose sync -----------------------------------------------------------------------------------------

void SyncMovingFlame(CElementContext& context, M3DOMNode* pElement)
{
    PoseCopyWithGoals(context, pElement, pElement);
    CPhysBody* pBody = pElement->GetBody();
    C3DObjectTag* pHeat = HeatTag(pElement);
    if (pElement->m_fValF != 0.0f && pBody) {
        CVector3 vVelocity;
        pBody->GetLinearVelocity(&vVelocity);
        if (vVelocity.Length() > kFlameOutSpeed) {
            pElement->m_fValF = 0.0f;
            context.SetSlotEmitting(pHeat, 0);
        }
    }
    if (pHeat) CElementContext::AimConeAtTag(context.SlotCone(pHeat), pHeat);
}

void SyncCannon(CElementContext& context, M3DOMNode* pElement)
{
    M3DOMNode* pBall = context.Part(pElement, kCannonBallName);
    if (pBall && static_cast<int>(pBall->m_fValF) == kBallFired) PoseCopyWithGoals(context, pElement, pBall);
}

void SyncRocketLauncher(CElementContext& context, M3DOMNode* pElement)
{
    PoseCopy(context, context.Part(pElement, kRocketName));
}

} // namespace

void LaunchRocketBody(CElementContext& context, M3DOMNode* pRocket)
{
    (void)context;
    CPhysBody* pBody = pRocket ? pRocket->GetBody() : nullptr;
    if (!pBody) return;
    // Held in the launcher by a world joint: it would stay pinned there.
    pBody->SetWorldJoint(0, nullptr);
    CElementPhysics::SetDynamic(pRocket, 1);
    pBody->SetLinearVelocity(CVector3());
    pBody->SetAngularVelocityZ(0.0f);
}

void RegisterFire(CElementRules& rules)
{
    SElementRules& candle = rules.Add(CElementRules::kCandle);
    candle.pfnSetup = SetupCandle;
    candle.pfnBuild = BuildCandle;
    candle.bFlame = 1;
    // A falling candle's body is followed like any free body.
    candle.bFree = 1;
    for (int nKind : {kDynamite, kCannon, kRocketLauncher, kBlowtorch, kBomb6, kBomb3, kBomb1}) {
        rules.Add(nKind).pfnSetup = SetupFlame;
        rules.Add(nKind).bFlame = 1;
    }
    rules.Add(kMovingFlame).pfnBuild = BuildMovingFlame;
    rules.Add(kMovingFlame).pfnSync = SyncMovingFlame;
    for (int nKind : {kDynamite, kNitro}) {
        rules.Add(nKind).pfnBuild = BuildDynamite;
        rules.Add(nKind).bFree = 1;
    }
    for (int nKind : {kBomb6, kBomb3, kBomb1}) {
        rules.Add(nKind).pfnBuild = BuildBomb;
        rules.Add(nKind).bFree = 1;
    }
    rules.Add(kCannon).pfnBuild = BuildCannon;
    rules.Add(kCannon).pfnSync = SyncCannon;
    rules.Add(kRocketLauncher).pfnBuild = BuildRocketLauncher;
    rules.Add(kRocketLauncher).pfnSync = SyncRocketLauncher;
    for (int nKind : {kBlowtorch, kBrickWall}) rules.Add(nKind).pfnBuild = BuildPlain;
}
