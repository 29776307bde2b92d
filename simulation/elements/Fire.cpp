// Fire and explosives: candles, torch, moving flame, dynamite, cannon,
// rocket launcher, blowtorch, brick wall, nitro, timed flame, bombs, fuses.
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/CShader.h"
#include "graphics/CShaderPass.h"
#include "scene/C3DObject.h"
#include "scene/CLightCone.h"
#include "scene/CPhysBody.h"
#include "scene/M3DOMNode.h"
#include "simulation/CElementAccess.h"
#include "simulation/CElementPhysics.h"
#include "simulation/CElementStep.h"
#include "simulation/CFuse.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CGameEffects.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CommonRules.h"
#include "simulation/elements/ElementFamilies.h"

using namespace elementrules;

namespace {

enum {
    kTorch = 46,
    kMovingFlame = 47,
    kDynamite = 48,
    kCannon = 49,
    kRocketLauncher = 51,
    kBlowtorch = 52,
    kBrickWall = 55,
    kNitro = 56,
    kTimedFlame = 57,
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
// The glow shown while a flame element burns.
constexpr int kGlowObject = 1;

C3DObjectTag* HeatTag(M3DOMNode* pElement) { return pElement->GetTagOfKind(CTIMLevel::kTagHeat, 0); }

// The state of the element that owns a tag's object: a flame burns while it is on.
int Burns(const C3DObjectTag* pTag)
{
    M3DOMNode* pOwner = CElementContext::TagNode(pTag);
    return pOwner && pOwner->m_fValF != 0.0f;
}

// Torch and moving flame go out: state 0, no flame, and their glow (part 1)
// hidden. They are no switchable elements, so they are not switched.
void PutOut(CElementContext& context, M3DOMNode* pElement)
{
    pElement->m_fValF = 0.0f;
    context.SetSlotEmitting(HeatTag(pElement), 0);
    if (C3DObject* pGlow = context.Object(pElement, kGlowObject)) pGlow->m_bVisible = 0;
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

// Torch, oil lamp and match burn from the start with a candle's flame: the
// torch's and the lamp's light and warm what a candle's does, the match's
// what lies near its head (see StepSmallFlame).
int SmallFlameBurns(const M3DOMNode* pElement)
{
    // A spent match (state 2) has gone out.
    return pElement->m_nID == kTimedFlame ? pElement->m_fValF == 1.0f : pElement->m_fValF != 0.0f;
}

void SetupSmallFlame(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pHeat = context.KindTag(pElement, CTIMLevel::kTagHeat, 0);
    CGameEffects* pEffects = context.Effects();
    if (!pHeat || !pEffects || pHeat->pSlotA) return;
    pEffects->CreateSparkleEffect(pHeat, 1);
    context.SetSlotEmitting(pHeat, SmallFlameBurns(pElement));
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
        if (vVelocity.Length() > kFlameOutSpeed) PutOut(context, pElement);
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
    for (int nKind : {kTorch, kMovingFlame, kTimedFlame}) {
        rules.Add(nKind).pfnSetup = SetupSmallFlame;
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

// --- Behaviour per tick -------------------------------------------------------------------------

namespace {

constexpr int kBoiler = 19;
constexpr int kFlask = 53;
constexpr int kBalloon = 71;
// A burning candle lights a fuse again only this long after it last lit one.
constexpr double kCandleFuseRest = 0.25;
// Seconds after lighting that dynamite, cannon, rocket and timed flame act.
constexpr double kLaunchDelay = 3.0;
// Half height of the band in which a blowtorch's flame reaches, and its reach.
constexpr float kTorchBand = 0.07f;
constexpr float kTorchReach = 0.4f;
// How far from its head a burning match lights a wick or a fuse.
constexpr float kMatchReach = 0.25f;

CElementStep& Step(CElementContext& context) { return context.Level().GetStepper(); }

std::vector<M3DOMNode*> Others(CElementContext& context, M3DOMNode* pElement)
{
    std::vector<M3DOMNode*> others;
    if (M3DOMNode* pElements = context.Level().GetElements()) {
        for (M3DOMNode* p : *pElements)
            if (p != pElement) others.push_back(p);
    }
    return others;
}

int IsFuse(const M3DOMNode* p) { return std::strcmp(p->GetName(), CElementRules::kFuseName) == 0; }

// Flames that other flames light: candles, dynamite, cannon, rocket launcher and bombs.
int IsLightable(const M3DOMNode* p)
{
    return CElementRules::IsCandle(p) || p->m_nID == kDynamite || p->m_nID == kCannon ||
           p->m_nID == kRocketLauncher || p->m_nID == kBomb6 || p->m_nID == kBomb3 || p->m_nID == kBomb1;
}

// The ray straight into the scene from a point hits the balloon's skin.
// The heated vessel's colour: its fade per second, the darkest it gets, and
// the brightness it needs when hot to reach its goal.
constexpr float kVesselFade = 0.05f;
constexpr float kVesselDarkest = 0.2f;
constexpr float kVesselBright = 0.75f;

int RayHits(M3DOMNode* pBalloon, const CVector3& vFrom)
{
    C3DObject* pSkin = pBalloon->GetObjectAt(0);
    float fDistance = 0.0f;
    return pSkin && pSkin->Pick(vFrom, CVector3(0.0f, 0.0f, 1.0f), &fDistance);
}

// The kettle's colour fades while it heats up; a slowly turning ball lets
// the colour show the fade. Hot (level 1) with the colour still bright
// (kept so by a fast-turning ball) reaches the goal.
void HeatVessel(CElementContext& context, M3DOMNode* pVessel, float fIntensity)
{
    M3DOMNode* pPot = pVessel->GetChild(1);
    C3DObjectTag* pHeat = pPot ? pPot->GetTagOfKind(CTIMLevel::kTagHeat, 0) : nullptr;
    if (!pHeat) return;
    const double dt = CElementAccess::TickLength(pVessel);
    pHeat->fValue += static_cast<float>(fIntensity * dt);
    C3DObject* pKettle = context.Object(pPot, 0);
    CShader* pShader = CElementContext::OwnShader(pKettle);
    CShaderPass* pPass = pShader ? pShader->GetPass(0) : nullptr;
    if (!pPass) return;
    float fLevel = pHeat->fValue * 0.1f;
    float fComponent = pPass->m_aDiffuse[0].Evaluate(0.0f);
    if (fLevel < 1.0f) fComponent = std::fmax(fComponent - static_cast<float>(dt) * kVesselFade, kVesselDarkest);
    M3DOMNode* pBall = pVessel->GetChild(0);
    if (!pBall || std::fabs(pBall->m_fAngularSpeed) < 1.0f)
        CElementContext::SetPassColour(pKettle, fComponent, fComponent, fComponent);
    if (fLevel >= 1.0f && fComponent >= kVesselBright) {
        fLevel = 1.0f;
        context.ReachGoal(pVessel);
    }
    pPass->m_aDiffuse[3].SetConstant(fLevel);
}

// A candle's flame cone warms boilers and flasks, lights flames and fuses,
// heats vessels and bursts balloons above it.
void CandleReaches(CElementContext& context, M3DOMNode* pCandle, C3DObjectTag* pFlame, CLightCone* pCone,
                   M3DOMNode* pOther, int* pbLitFuse)
{
    C3DObjectTag* pHeat = pOther->GetTagOfKind(CTIMLevel::kTagHeat, 0);
    float fIntensity = 0.0f;
    CVector3 vDirection;
    if (pOther->m_nID == kBoiler || pOther->m_nID == kFlask) {
        pCone->SetOrigin(pFlame->vWorldPosition);
        if (!pHeat || !pCone->GetIntensity(pHeat->vWorldPosition, &fIntensity, &vDirection)) return;
        pHeat->fValue = std::fmin(fIntensity * 10.0f, 10.0f);
        pOther->m_nDriveMark = 1;
        if (pOther->m_nID == kFlask) {
            if (C3DObjectTag* pGas = context.NamedTag(pOther, "Gas")) pGas->fValue = pHeat->fValue;
        }
    } else if (IsLightable(pOther) && pOther->m_fValF == 0.0f) {
        if (!pHeat || !pCone->GetIntensity(pHeat->vWorldPosition, &fIntensity, &vDirection)) return;
        if (fIntensity <= CElementStep::kLightFlameIntensity) return;
        Step(context).LightFlame(context, pOther);
        if (CElementRules::IsCandle(pOther) && pOther->m_fValF != pOther->m_fInitialState)
            context.ReachGoal(pOther);
    } else if (IsFuse(pOther)) {
        if (context.Now() - pCandle->m_dEventTime > kCandleFuseRest &&
            context.Level().IgniteFuseAt(pOther, pCandle, pFlame->vWorldPosition))
            *pbLitFuse = 1;
    } else if (pOther->m_nID == 50) {
        M3DOMNode* pPot = pOther->GetChild(1);
        C3DObjectTag* pPotHeat = pPot ? pPot->GetTagOfKind(CTIMLevel::kTagHeat, 0) : nullptr;
        if (pPotHeat && pCone->GetIntensity(pPotHeat->vWorldPosition, &fIntensity, &vDirection))
            HeatVessel(context, pOther, fIntensity);
    } else if (pOther->m_nID == kBalloon && pOther->m_nValN <= 1) {
        if (RayHits(pOther, pFlame->vWorldPosition + CVector3(0.0f, 0.15f, 0.0f)))
            Step(context).BurstElement(context, pOther);
    }
}

// A burning flame's cone reaches every other placed element.
void FlameReachesOthers(CElementContext& context, M3DOMNode* pSource)
{
    C3DObjectTag* pFlame = context.KindTag(pSource, CTIMLevel::kTagHeat, 0);
    CLightCone* pCone = pFlame ? context.SlotCone(pFlame) : nullptr;
    if (!pFlame || !pCone) return;
    pCone->SetOrigin(pFlame->vWorldPosition);
    int bLitFuse = 0;
    for (M3DOMNode* pOther : Others(context, pSource)) CandleReaches(context, pSource, pFlame, pCone, pOther, &bLitFuse);
    if (bLitFuse) pSource->m_dEventTime = context.Now();
}

void StepCandle(CElementContext& context, M3DOMNode* pCandle)
{
    C3DObjectTag* pFlame = context.KindTag(pCandle, CTIMLevel::kTagHeat, 0);
    if (pFlame && Burns(pFlame)) FlameReachesOthers(context, pCandle);
}

// A burning match lights what its flame touches: a flame whose Heat tag lies
// within its reach, a fuse near its head (once: the fuse-lit flag marks the
// match), a balloon just above it.
void MatchReaches(CElementContext& context, M3DOMNode* pMatch, C3DObjectTag* pFlame, M3DOMNode* pOther)
{
    C3DObjectTag* pHeat = pOther->GetTagOfKind(CTIMLevel::kTagHeat, 0);
    const CVector3& vFlame = pFlame->vWorldPosition;
    if (IsLightable(pOther) && pOther->m_fValF == 0.0f) {
        if (!pHeat || std::hypot(pHeat->vWorldPosition.x - vFlame.x, pHeat->vWorldPosition.y - vFlame.y) > kMatchReach)
            return;
        Step(context).LightFlame(context, pOther);
        if (CElementRules::IsCandle(pOther) && pOther->m_fValF != pOther->m_fInitialState) context.ReachGoal(pOther);
    } else if (IsFuse(pOther)) {
        if (pMatch->m_nValN == 0 && context.Level().IgniteFuseAt(pOther, pMatch, vFlame)) Step(context).SetFuseLit();
    } else if (pOther->m_nID == kBalloon && pOther->m_nValN <= 1) {
        if (RayHits(pOther, vFlame + CVector3(0.0f, 0.15f, 0.0f))) Step(context).BurstElement(context, pOther);
    }
}

void StepMatchFlame(CElementContext& context, M3DOMNode* pMatch)
{
    C3DObjectTag* pFlame = context.KindTag(pMatch, CTIMLevel::kTagHeat, 0);
    if (!pFlame || pMatch->m_fValF != 1.0f) return;
    for (M3DOMNode* pOther : Others(context, pMatch)) MatchReaches(context, pMatch, pFlame, pOther);
}

// The blowtorch's flame reaches 0.4 ahead of its Heat tag in a thin band.
int TorchReaches(const C3DObjectTag* pFlame, const C3DObjectTag* pHeat)
{
    const CVector3& a = pFlame->vWorldPosition;
    const CVector3& b = pHeat->vWorldPosition;
    if (b.y < a.y - kTorchBand || b.y >= a.y + kTorchBand) return 0;
    return pFlame->vWorldDirection.x > 0.0f ? (b.x >= a.x && b.x <= a.x + kTorchReach)
                                            : (b.x >= a.x - kTorchReach && b.x <= a.x);
}

void StepBlowtorch(CElementContext& context, M3DOMNode* pTorch)
{
    C3DObjectTag* pFlame = context.KindTag(pTorch, CTIMLevel::kTagHeat, 0);
    if (!pFlame || !Burns(pFlame)) return;
    // Fuses and balloons are met ahead of the nozzle, by as much as the
    // flame points along x.
    const float fSide = pFlame->vWorldDirection.x;
    for (M3DOMNode* pOther : Others(context, pTorch)) {
        C3DObjectTag* pHeat = pOther->GetTagOfKind(CTIMLevel::kTagHeat, 0);
        const int bTouches = pHeat && TorchReaches(pFlame, pHeat);
        if (CElementRules::IsCandle(pOther) && pOther->m_fValF == 0.0f && bTouches) {
            Step(context).Toggle(context, pOther);
            pOther->m_nValN = 0;
            if (pOther->m_fValF != pOther->m_fInitialState) context.ReachGoal(pOther);
        } else if (IsLightable(pOther) && pOther->m_fValF == 0.0f && bTouches) {
            context.SetSlotEmitting(pHeat, 1);
            pOther->m_fValF = 1.0f;
            pOther->m_nValN = 1;
            pOther->m_dEventTime = context.Now();
        } else if (pOther->m_nID == kFlask && bTouches) {
            if (C3DObjectTag* pGas = context.NamedTag(pOther, "Gas")) pGas->fValue = 10.0f;
        }
        if (IsFuse(pOther)) {
            if (context.Level().IgniteFuseAt(pOther, pTorch, pFlame->vWorldPosition + CVector3(fSide * 0.15f, 0, 0)))
                Step(context).SetFuseLit();
        } else if (pOther->m_nID == kBalloon && pOther->m_nValN <= 1) {
            if (RayHits(pOther, pFlame->vWorldPosition + CVector3(fSide * 0.3f, 0.0f, 0.0f)))
                Step(context).BurstElement(context, pOther);
        }
    }
}

void FireCannon(CElementContext& context, M3DOMNode* pCannon)
{
    M3DOMNode* pBarrel = context.Child(pCannon, 0);
    M3DOMNode* pBall = context.Child(pCannon, 1);
    C3DObjectTag* pAim = pBarrel ? context.NamedTag(pBarrel, "Direction") : nullptr;
    if (!pBall || !pAim) return;
    CVector3 vAim = pAim->vWorldDirection;
    vAim.Normalize();
    pBall->m_bRelativePosition = 0;
    pBall->m_vTargetPos = pBall->m_vPos + vAim * 0.8f;
    pBall->m_bAtTarget = 0;
    pBall->m_fValF = 1.0f;
    context.ReachGoal(pCannon);
    context.Level().GetSounds().Play(pCannon, "SOUND_FX_CANNON");
    if (C3DObjectTag* pSmoke = context.NamedTag(pBarrel, "Smoke")) {
        if (CGameEffects* pEffects = context.Effects()) CGameEffects::RunOneTick(pEffects->CreateSteamCloud(pSmoke));
    }
}

void LaunchRocket(CElementContext& context, M3DOMNode* pLauncher)
{
    M3DOMNode* pRocket = context.Child(pLauncher, 0);
    if (!pRocket) return;
    pRocket->m_fValF = 1.0f;
    pRocket->m_bRelativePosition = 0;
    pRocket->m_bRelativeRotation = 0;
    if (C3DObjectTag* pEngine = context.NamedTag(pRocket, "Engine")) {
        if (!pEngine->pSlotA && context.Effects()) context.Effects()->CreateRocketExhaust(pEngine);
        context.SetSlotEmitting(pEngine, 1);
    }
    LaunchRocketBody(context, pRocket);
    pRocket->m_dEventTime = context.Now();
    context.Level().GetSounds().Play(pLauncher, "SOUND_FX_ROCKET_FIRE");
}

void FlyRocket(CElementContext& context, M3DOMNode* pLauncher)
{
    M3DOMNode* pRocket = pLauncher->GetChild(0);
    if (!pRocket || !pRocket->GetBody()) return;
    if (C3DObjectTag* pAim = context.NamedTag(pLauncher, "Direction"))
        pRocket->GetBody()->AddForce(pAim->vWorldDirection * pRocket->m_fVelocity);
    if (context.Now() - pRocket->m_dEventTime <= kLaunchDelay) return;
    if (C3DObjectTag* pEngine = pRocket->FindTag("Engine")) context.SetSlotEmitting(pEngine, 0);
    if (C3DObjectTag* pBurst = context.NamedTag(pRocket, "Explode")) {
        if (context.Effects()) context.Effects()->CreateRocketBurst(pBurst);
    }
    pRocket->SetVisible(0);
    CElementStep::RemoveBody(pRocket);
    pLauncher->m_fValF = 3.0f;
    context.ReachGoal(pLauncher);
    context.Level().GetSounds().Play(pLauncher, "SOUND_FX_ROCKET_EXPLODE");
}

void ShootCannonBall(CElementContext&, M3DOMNode* pCannon)
{
    M3DOMNode* pBarrel = pCannon->GetChild(0);
    M3DOMNode* pBall = pCannon->GetChild(1);
    if (!pBall || pBall->m_fValF != 1.0f || !pBall->m_bAtTarget) return;
    C3DObjectTag* pAim = pBarrel ? pBarrel->FindTag("Direction") : nullptr;
    // The body leaves from where the ball is drawn at the muzzle, not from
    // where it was built inside the barrel.
    C3DObject* pShape = pBall->GetObjectAt(0);
    if (CPhysBody* pBody = pBall->GetBody()) pBody->Rebuild(0, pShape ? &pShape->GetWorldMatrix() : nullptr);
    if (pBall->GetBody() && pAim) pBall->GetBody()->SetLinearVelocity(pAim->vWorldDirection * pBall->m_fVelocity);
    pBall->m_fVelocity = 0.0f;
    pBall->m_fValF = 2.0f;
    pCannon->m_fValF = 3.0f;
}

// Bombs, dynamite, cannon, rocket launcher and timed flame once lit.
void StepExplosive(CElementContext& context, M3DOMNode* pElement)
{
    const double dBurnt = context.Now() - pElement->m_dEventTime;
    C3DObjectTag* pHeat = pElement->GetTagOfKind(CTIMLevel::kTagHeat, 0);
    if (pElement->m_nID == kTimedFlame) StepMatchFlame(context, pElement);
    if (pElement->m_fValF == 1.0f && dBurnt > CElementStep::FuseTime(pElement)) {
        switch (pElement->m_nID) {
        case kCannon: FireCannon(context, pElement); break;
        case kRocketLauncher: LaunchRocket(context, pElement); break;
        case kTimedFlame: break;
        default: Step(context).ExplodeElement(context, pElement); break;
        }
        if (pHeat) context.SetSlotEmitting(pHeat, 0);
        pElement->m_fValF = 2.0f;
    } else if (pElement->m_fValF == 2.0f && pElement->m_nID == kCannon) {
        ShootCannonBall(context, pElement);
    } else if (pElement->m_fValF == 2.0f && pElement->m_nID == kRocketLauncher) {
        FlyRocket(context, pElement);
    }
}

// A torch held upside down goes out.
void StepTorch(CElementContext& context, M3DOMNode* pTorch)
{
    C3DObjectTag* pHeat = context.KindTag(pTorch, CTIMLevel::kTagHeat, 0);
    if (!pHeat || pTorch->m_fValF == 0.0f) return;
    CVector3 v = pHeat->vWorldDirection;
    v.Normalize();
    if (v.y < -0.8f) PutOut(context, pTorch);
}

// Torch and oil lamp: their own rule first (the torch goes out upside down),
// then their flame reaches like a candle's. The match lights what lies near
// its head while it burns and burns out after 3 s (StepExplosive).
void StepSmallFlame(CElementContext& context, M3DOMNode* pElement)
{
    if (pElement->m_nID == kTimedFlame) {
        StepExplosive(context, pElement);
        return;
    }
    if (pElement->m_nID == kTorch) StepTorch(context, pElement);
    if (SmallFlameBurns(pElement)) FlameReachesOthers(context, pElement);
}

// The fuse's hiss runs while a front burns; the fuse burns by the tick.
void StepFuseSound(CElementContext& context, M3DOMNode* pFuse)
{
    CFuse* pCord = context.Level().GetFuse(pFuse);
    if (!pCord) return;
    if (!pCord->HasFront())
        context.Level().GetSounds().StopLooping(pFuse, "SOUND_FX_FUZE");
    else
        context.Level().GetSounds().KeepLooping(pFuse, "SOUND_FX_FUZE");
}

void StepFuseBurn(CElementContext& context, M3DOMNode* pFuse)
{
    if (CFuse* pCord = context.Level().GetFuse(pFuse)) pCord->Step(CElementAccess::TickLength(pFuse));
}

} // namespace

void RegisterFireSteps(CElementRules& rules)
{
    rules.Add(CElementRules::kCandle).pfnStep = StepCandle;
    rules.Add(kBlowtorch).pfnStep = StepBlowtorch;
    for (int nKind : {int(kDynamite), int(kCannon), int(kRocketLauncher), int(kBomb6), int(kBomb3), int(kBomb1)})
        rules.Add(nKind).pfnStep = StepExplosive;
    for (int nKind : {kTorch, kMovingFlame, kTimedFlame}) rules.Add(nKind).pfnStep = StepSmallFlame;
    rules.Add(CElementRules::kFuse).pfnStep = StepFuseSound;
    rules.Add(CElementRules::kFuse).pfnStepLate = StepFuseBurn;
}
