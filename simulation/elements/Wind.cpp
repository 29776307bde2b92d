// Wind: windmill, bellows, wind flag, electric fan, zeppelin and balloon.
#include <cmath>

#include "simulation/CElementAccess.h"
#include "simulation/CElementStep.h"
#include "simulation/CPropagation.h"
#include "scene/C3DObject.h"
#include "scene/CLightCone.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOMNode.h"
#include "simulation/CConeAttachment.h"
#include "simulation/CElementPhysics.h"
#include "simulation/CTIMLevel.h"
#include "graphics/CParticleEmitter.h"
#include "graphics/CParticleEmitterShape.h"
#include "graphics/CParticleSystem.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/C3DObjectList.h"
#include "scene/M3DOMScene.h"
#include "simulation/CCloth.h"
#include "simulation/CEffectList.h"
#include "simulation/CGameEffects.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CommonRules.h"
#include "simulation/elements/ElementFamilies.h"

using namespace elementrules;

namespace {

enum { kWindmill = 58, kBellows = 59, kWindFlag = 60, kFan = 61, kZeppelin = 62, kBalloon = 71 };

// Cone attachments of the wind makers (aperture, range) per Wind tag.
constexpr float kBellowsLength = 0.5f, kBellowsRange = 0.0f;
constexpr float kFanLength1 = 0.4f, kFanLength2 = 0.2f, kFanRange = 2.0f;
constexpr float kWindmillLength = 1.5f, kWindmillRange = 0.0f;
// The fan's first wind effect sits this far above its tag.
constexpr float kFanEffectLift = 0.6f;
// Cone strengths of a run: the first cone of every wind maker, both of a fan.
constexpr float kWindStrength = 0.1f;
constexpr float kFanStrength = 0.3f;
constexpr int kWindMask = 1;

constexpr const char* kFlagShader = "flag";
// The flag: the share of a maker's wind it feels, the cloth's push per unit
// of wind, the pennants' speed per unit of crank speed and their height up
// the pole, and the wind that counts as strong.
constexpr float kFlagWindShare = 0.5f;
constexpr float kFlagClothWind = 2000.0f;
constexpr float kFlagLiftSpeed = 0.05f;
constexpr float kFlagLiftHeight = 0.38f;
constexpr float kFlagStrongWind = 2.0f;

const SMaterial kZeppelinMaterial = {0.01f, 0.5f, 5.0f, 0.5f, 0.4f, kWindMask};
const SMaterial kBalloonMaterial = {0.2f, 0.5f, 0.5f, 0.3f, 0.1f};
constexpr float kPropellerSpeed = 30.0f;
constexpr float kFanWindSpread = 0.4f;

C3DObjectTag* WindTag(M3DOMNode* pElement, int n) { return pElement->GetTagOfKind(CTIMLevel::kTagWind, n); }

// --- Set-up ------------------------------------------------------------------------------------

// A cone attachment on the tag (when it has none), aimed from it.
void AttachCone(CElementContext& context, M3DOMNode* pElement, C3DObjectTag* pTag, float fLength, float fRange)
{
    if (!pTag || pTag->pSlotB) return;
    CConeAttachment* pAttachment = context.MakeConeAttachment(pElement, fLength, fRange);
    CElementContext::AimConeAtTag(&pAttachment->GetCone(), pTag);
    pTag->pSlotB = pAttachment;
}

// A wind effect on the tag (when it has none), lifted by the offset.
void AttachWindEffect(CElementContext& context, C3DObjectTag* pTag, float fLift)
{
    CGameEffects* pEffects = context.Effects();
    if (!pTag || !pEffects || pTag->pSlotA) return;
    pEffects->CreateWindEffect(pTag);
    CParticleEmitter* pEmitter = context.SlotEmitter(pTag);
    if (pEmitter && fLift != 0.0f) pEmitter->SetPosition(pTag->vWorldPosition + CVector3(0.0f, fLift, 0.0f));
}

void SetupBellows(CElementContext& context, M3DOMNode* pElement)
{
    AttachCone(context, pElement, context.KindTag(pElement, CTIMLevel::kTagWind, 0), kBellowsLength, kBellowsRange);
}

void SetupFan(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pFirst = context.KindTag(pElement, CTIMLevel::kTagWind, 0);
    C3DObjectTag* pSecond = context.KindTag(pElement, CTIMLevel::kTagWind, 1);
    AttachCone(context, pElement, pFirst, kFanLength1, kFanRange);
    AttachWindEffect(context, pFirst, kFanEffectLift);
    AttachCone(context, pElement, pSecond, kFanLength2, kFanRange);
    AttachWindEffect(context, pSecond, 0.0f);
}

void SetupWindmill(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pWind = context.KindTag(pElement, CTIMLevel::kTagWind, 0);
    AttachCone(context, pElement, pWind, kWindmillLength, kWindmillRange);
    AttachWindEffect(context, pWind, 0.0f);
}

// The flag's cloth hangs from the tag "Flag" and settles before it is shown.
void SetupWindFlag(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pFlag = context.NamedTag(pElement, "Flag");
    CEffectList* pList = context.EffectList();
    CPhysWorld* pWorld = context.World();
    M3DOMScene* pScene = context.Scene();
    if (!pFlag || !pList || !pWorld || !pScene || pFlag->pSlotA) return;
    CShader* pShader = pScene->GetObjectList()->FindShader(kFlagShader);
    CEffectListEntry* pEntry = pList->AddCloth(pFlag->vWorldPosition, pShader, pWorld->GetGravityValue());
    pFlag->pSlotA = pEntry;
    pEntry->pCloth->Settle();
}

void SetupZeppelin(CElementContext& context, M3DOMNode* pElement) { UpdateDirectionDrive(context, pElement); }

} // namespace

// The cloth hanging from the flag's tag "Flag" (null when it has none or the
// slot holds no entry of the game's effect list).
CCloth* FlagCloth(CElementContext& context, M3DOMNode* pFlag)
{
    C3DObjectTag* pTag = context.NamedTag(pFlag, "Flag");
    CEffectList* pList = context.EffectList();
    if (!pTag || !pTag->pSlotA || !pList) return nullptr;
    auto* pEntry = static_cast<CEffectListEntry*>(pTag->pSlotA);
    // Compared, never followed: a slot may hold something else.
    if (!pList->GetList().Find(pEntry).IsValid()) return nullptr;
    return pEntry->pCloth.get();
}

void FollowFlagTag(CElementContext& context, M3DOMNode* pFlag)
{
    C3DObjectTag* pTag = context.NamedTag(pFlag, "Flag");
    if (CCloth* pCloth = pTag ? FlagCloth(context, pFlag) : nullptr) pCloth->MoveTo(pTag->vWorldPosition);
}

namespace {

// --- Preparation ---------------------------------------------------------------------------------

// The first cone of every wind maker aims from its tag at the run's strength,
// and bends every candle flame through its affector; a fan's second cone
// aims too, and both of its cones blow harder.
void PrepareWindMaker(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pFirst = WindTag(pElement, 0);
    CConeAttachment* pAttachment = pFirst ? context.SlotAttachment(pFirst->pSlotB) : nullptr;
    if (!pAttachment) return;
    CElementContext::AimConeAtTag(&pAttachment->GetCone(), pFirst);
    pAttachment->GetCone().SetStrength(kWindStrength);
    pAttachment->GetAffector()->SetLightCone(&pAttachment->GetCone());
    context.Level().AddFlameAffectors(pAttachment->GetAffector());
    if (pElement->m_nID != kFan) return;
    C3DObjectTag* pSecond = WindTag(pElement, 1);
    CConeAttachment* pOther = pSecond ? context.SlotAttachment(pSecond->pSlotB) : nullptr;
    if (pOther) {
        CElementContext::AimConeAtTag(&pOther->GetCone(), pSecond);
        pOther->GetCone().SetStrength(kFanStrength);
    }
    pAttachment->GetCone().SetStrength(kFanStrength);
}

// --- Physics -----------------------------------------------------------------------------------------

// A wind tag's cone pushes bodies of the wind mask (strength 0 until the
// element blows).
void AddWindField(CElementContext& context, C3DObjectTag* pTag)
{
    CLightCone* pCone = pTag ? context.SlotCone(pTag) : nullptr;
    if (pCone && context.World()) context.World()->AddForceField(pCone, 0.0f, kWindMask);
}

void BuildWindMaker(CElementContext& context, M3DOMNode* pElement)
{
    BuildBodies(context, pElement);
    AddWindField(context, WindTag(pElement, 0));
    if (pElement->m_nID == kFan) AddWindField(context, WindTag(pElement, 1));
}

void BuildZeppelin(CElementContext& context, M3DOMNode* pElement)
{
    BuildFree(context, pElement, kZeppelinMaterial);
    if (pElement->m_fValF != 0.0f) context.PlaySound("SOUND_FX_ZEPPELIN");
}

void BuildBalloon(CElementContext& context, M3DOMNode* pElement) { BuildFree(context, pElement, kBalloonMaterial); }

// --- Pose sync -----------------------------------------------------------------------------------------

void SyncZeppelin(CElementContext& context, M3DOMNode* pElement)
{
    PoseCopyWithGoals(context, pElement, pElement);
    M3DOMNode* pPropeller = context.Child(pElement, 0);
    C3DObjectTag* pMount = context.NamedTag(pElement, "Mechanic");
    if (!pPropeller || !pMount) return;
    pPropeller->m_bRelativePosition = 0;
    pPropeller->m_vPos.x = pMount->vWorldPosition.x;
    pPropeller->m_vPos.y = pMount->vWorldPosition.y;
    pPropeller->m_vTargetPos = pPropeller->m_vPos;
}

} // namespace

void UpdateDirectionDrive(CElementContext& context, M3DOMNode* pZeppelin)
{
    M3DOMNode* pPropeller = pZeppelin ? context.Child(pZeppelin, 0) : nullptr;
    if (!pPropeller) return;
    C3DObjectTag* pDirection = pZeppelin->m_fValF == 1.0f ? context.NamedTag(pZeppelin, "Direction") : nullptr;
    pPropeller->m_vAngularVelocity = pDirection ? pDirection->vWorldDirection * kPropellerSpeed : CVector3();
}

void RegisterWind(CElementRules& rules)
{
    rules.Add(kBellows).pfnSetup = SetupBellows;
    rules.Add(kFan).pfnSetup = SetupFan;
    rules.Add(kWindmill).pfnSetup = SetupWindmill;
    for (int nKind : {kWindmill, kBellows, kFan}) {
        rules.Add(nKind).pfnPrepare = PrepareWindMaker;
        rules.Add(nKind).pfnBuild = BuildWindMaker;
    }
    rules.Add(kWindFlag).pfnSetup = SetupWindFlag;
    rules.Add(kWindFlag).pfnBuild = BuildPlain;
    rules.Add(kZeppelin).pfnSetup = SetupZeppelin;
    rules.Add(kZeppelin).pfnBuild = BuildZeppelin;
    rules.Add(kZeppelin).pfnSync = SyncZeppelin;
    rules.Add(kBalloon).pfnBuild = BuildBalloon;
    rules.Add(kBalloon).bFree = 1;
}

// --- Behaviour per tick -------------------------------------------------------------------------

namespace {

// Wind on a candle's flame beyond this blows it out.
constexpr float kBlowOut = 2.5f;
constexpr float kWingsGoal = 0.3f;
constexpr float kBalloonLift = 1.3f;
constexpr float kBalloonMoonLift = 0.5f;
constexpr float kZeppelinLift = 50.6f;
constexpr float kZeppelinMoonLift = 10.0f;
// The lift is added once a tick and acts in the first of its two physics
// steps only (the library clears forces after each step), so it carries
// twice its own amount over 9.81: the lifts above float a zeppelin of this
// mass on earth and let it drift up slowly on the moon. A zeppelin of
// another mass gets them in proportion, whatever its collision volumes weigh.
constexpr float kZeppelinLiftMass = kZeppelinLift / (2.0f * 9.81f);

CLightCone* WindCone(CElementContext& context, C3DObjectTag* pWind)
{
    CConeAttachment* pAttachment = context.SlotAttachment(pWind->pSlotB);
    return pAttachment ? &pAttachment->GetCone() : context.SlotCone(pWind);
}

float Dt(const M3DOMNode* p) { return static_cast<float>(CElementAccess::TickLength(p)); }

// Wind of a maker's tag reaches windmills (they turn) and candles (they go out).
void Blow(CElementContext& context, M3DOMNode* pMaker, C3DObjectTag* pWind, CLightCone* pCone)
{
    float fIntensity = 0.0f;
    CVector3 vDirection;
    for (M3DOMNode* pOther : *context.Level().GetElements()) {
        if (pOther == pMaker) continue;
        if (pOther->m_nID == kWindmill) {
            C3DObjectTag* pVane = pOther->GetTagOfKind(CTIMLevel::kTagWind, 0);
            M3DOMNode* pWings = pOther->FindByName("tmo_windmill_wings");
            M3DOMNode* pWheel = pOther->FindByName("tmo_windmill_wheel");
            if (!pVane || !pWings || !pWheel || !pCone->GetIntensity(pVane->vWorldPosition, &fIntensity, &vDirection))
                continue;
            pVane->fValue = fIntensity * pWind->fValue * 0.75f;
            const float fTarget = -pMaker->m_vScal.x * pVane->fValue * pOther->m_vScal.x;
            pWings->m_fAngularSpeed += (fTarget - pWings->m_fAngularSpeed) * Dt(pMaker);
            pWheel->m_fRotationSpeed = -pWings->m_fAngularSpeed;
            if (C3DObjectTag* pAxle = pWheel->GetTagOfKind(CTIMLevel::kTagWheel, 0))
                context.Level().GetPropagation().DriveConnectedWheel(pAxle);
            pOther->m_nDriveMark = 2;
        } else if (CElementRules::IsCandle(pOther) && pOther->m_fValF != 0.0f) {
            C3DObjectTag* pHeat = pOther->GetTagOfKind(CTIMLevel::kTagHeat, 0);
            if (!pHeat || !pCone->GetIntensity(pHeat->vWorldPosition, &fIntensity, &vDirection)) continue;
            if (std::fabs(fIntensity * pWind->fValue) <= kBlowOut) continue;
            context.Level().GetStepper().Toggle(context, pOther);
            context.ReachGoal(pOther);
        }
    }
}

void StepBellowsPuff(CElementContext& context, M3DOMNode* pBellows)
{
    C3DObjectTag* pWind = pBellows->GetTagOfKind(CTIMLevel::kTagWind, 0);
    CLightCone* pCone = pWind ? WindCone(context, pWind) : nullptr;
    if (pBellows->m_fValF != 1.0f || !pCone) return;
    pCone->SetRange(pWind->fValue * 0.5f);
    pWind->fValue -= 25.0f * Dt(pBellows);
    if (pWind->fValue <= 0.0f) {
        pCone->SetRange(0.0f);
        pWind->fValue = 0.0f;
        pBellows->m_fValF = 2.0f;
    }
    // Pressed from full (frame 0) towards flat (frame 1) as the puff runs out.
    const float q = 1.0f - pWind->fValue / 5.0f;
    C3DObject* pBag = pBellows->GetObjectAt(0);
    if (pBag && q < 1.0f) {
        pBag->m_nFrameStart = static_cast<int>(std::floor(q));
        pBag->m_nFrameEnd = pBag->m_nFrameStart + 1;
        pBag->m_fFrameBlend = std::fmod(q, 1.0f);
    }
    if (M3DOMNode* pLever = pBellows->GetChild(0)) {
        pLever->m_vRotRel.z = pLever->m_fValF * pWind->fValue / 5.0f;
        CElementStep::RemoveBody(pLever);
    }
}

void StepWindMaker(CElementContext& context, M3DOMNode* pMaker)
{
    if (pMaker->m_nID == kBellows) StepBellowsPuff(context, pMaker);
    CPhysWorld* pWorld = context.World();
    for (int i = 0; i < pMaker->CountTagsOfKind(CTIMLevel::kTagWind); ++i) {
        C3DObjectTag* pWind = pMaker->GetTagOfKind(CTIMLevel::kTagWind, i);
        CLightCone* pCone = pWind ? WindCone(context, pWind) : nullptr;
        if (!pCone) continue;
        float fStrength = pWind->fValue / 15.0f;
        if (pMaker->m_nID == kWindmill) {
            fStrength = std::fabs(pWind->fValue * 0.25f / 10.0f);
            M3DOMNode* pWings = pMaker->FindByName("tmo_windmill_wings");
            if (pWings && std::fabs(pWings->m_fAngularSpeed) > kWingsGoal) context.ReachGoal(pMaker);
        }
        if (pWorld) pWorld->SetForceFieldStrength(pCone, fStrength);
        Blow(context, pMaker, pWind, pCone);
    }
    if (pMaker->m_nID != kFan) return;
    C3DObjectTag* pPower = pMaker->GetTagOfKind(CTIMLevel::kTagPower, 0);
    const float p = std::fmin(pPower ? pPower->fValue : 0.0f, 10.0f);
    pMaker->m_fValF += (p / 10.0f - pMaker->m_fValF) * Dt(pMaker);
    for (int i = 0; i < 2 && pWorld; ++i) {
        C3DObjectTag* pWind = pMaker->GetTagOfKind(CTIMLevel::kTagWind, i);
        if (CLightCone* pCone = pWind ? WindCone(context, pWind) : nullptr)
            pWorld->SetForceFieldStrength(pCone, (i == 0 ? 1.0f : -1.0f) * p * 0.5f / 10.0f);
    }
}

// The wind effect's spread: the radius of its sphere of puffs.
void SetWindSpread(CElementContext& context, C3DObjectTag* pWind, float fSpread)
{
    CParticleSystemEntry* pEntry = context.SlotEffect(pWind);
    CParticleSystem* pSystem = pEntry ? pEntry->GetSystem() : nullptr;
    if (CParticleEmitterShape* pShape = pSystem ? pSystem->GetShape() : nullptr) pShape->SetExtentX(fSpread);
}

void StepFanRun(CElementContext& context, M3DOMNode* pFan)
{
    M3DOMNode* pRotor = context.Child(pFan, 0);
    C3DObjectTag* pPower = pFan->GetTagOfKind(CTIMLevel::kTagPower, 0);
    if (!pRotor) return;
    const float fTarget = -(pPower ? pPower->fValue : 0.0f) / 0.5f;
    pRotor->m_fRotationSpeed += (fTarget - pRotor->m_fRotationSpeed) * Dt(pFan);
    const float fSpeed = pRotor->m_fRotationSpeed;
    for (int i = 0; i < 2; ++i) {
        C3DObjectTag* pWind = pFan->GetTagOfKind(CTIMLevel::kTagWind, i);
        if (!pWind) continue;
        pWind->fValue = fSpeed;
        if (CLightCone* pCone = WindCone(context, pWind)) pCone->SetForceFactor(std::fabs(fSpeed) / 20.0f);
        if (CParticleEmitter* pEmitter = context.SlotEmitter(pWind)) {
            // Blown out at the front, drawn in at the back, as its force
            // fields push.
            CGameEffects::AimWindEffect(pEmitter, pWind->vWorldDirection * (i == 0 ? 1.0f : -1.0f));
            pEmitter->SetRate(std::fabs(fSpeed) * 5.0f);
            pEmitter->SetSpeed(std::fabs(fSpeed) / 6.0f);
            pEmitter->SetEmitting(1);
        }
        SetWindSpread(context, pWind, kFanWindSpread);
    }
    CElementSounds& sounds = context.Level().GetSounds();
    if (std::fabs(fSpeed) > 1.0f) {
        sounds.KeepLooping(pFan, "SOUND_FX_HOOVER");
        sounds.SetFrequency(pFan, "SOUND_FX_HOOVER", std::fabs(fSpeed) * 2000.0f + 100.0f);
    } else {
        sounds.StopLooping(pFan, "SOUND_FX_HOOVER");
    }
    if (std::fabs(fSpeed) > 0.5f) context.ReachGoal(pFan);
}

void StepWindmillDecay(CElementContext& context, M3DOMNode* pWindmill)
{
    M3DOMNode* pWings = context.Part(pWindmill, "tmo_windmill_wings");
    M3DOMNode* pWheel = context.Part(pWindmill, "tmo_windmill_wheel");
    if (!pWings || !pWheel) return;
    pWings->m_fAngularSpeed -= pWings->m_fAngularSpeed / 2.0f * Dt(pWindmill);
    pWheel->m_fRotationSpeed = -pWings->m_fAngularSpeed;
    pWindmill->m_nDriveMark = 1;
}

// The lift of gravity's mode: earth, moon, none.
float Lift(CElementContext& context, float fEarth, float fMoon)
{
    switch (context.Level().GetGravityInForce()) {
    case 0: return fEarth;
    case 1: return fMoon;
    default: return 0.0f;
    }
}

void StepBalloonLift(CElementContext& context, M3DOMNode* pBalloon)
{
    if (pBalloon->m_fValF >= 2.0f) return;
    if (pBalloon->m_nValN == 1) {
        context.Level().GetStepper().BurstElement(context, pBalloon);
        return;
    }
    C3DObjectTag* pWind = pBalloon->GetTagOfKind(CTIMLevel::kTagWind, 0);
    C3DObject* pSkin = pBalloon->GetObjectAt(0);
    CPhysBody* pBody = pBalloon->GetBody();
    if (!pWind || !pSkin || !pBody) return;
    const float fTurn = pSkin->m_vRotation.z;
    const CVector3 vUp(-std::sin(fTurn), std::cos(fTurn), 0.0f);
    pBody->AddForceAtPosition(vUp * Lift(context, kBalloonLift, kBalloonMoonLift), pWind->vWorldPosition - vUp * 0.09f);
}

void StepZeppelinLift(CElementContext& context, M3DOMNode* pZeppelin)
{
    if (pZeppelin->m_fValF >= 2.0f) return;
    C3DObjectTag* pForce = pZeppelin->GetTagOfKind(12, 0);
    CPhysBody* pBody = pZeppelin->GetBody();
    if (!pForce || !pBody) return;
    CPhysMass mass;
    pBody->GetMass(&mass);
    const float fLift = Lift(context, kZeppelinLift, kZeppelinMoonLift) * mass.fMass / kZeppelinLiftMass;
    if (fLift != 0.0f) pBody->AddForceAtPosition(CVector3(0.0f, fLift, 0.0f), pForce->vWorldPosition);
    if (pZeppelin->m_fValF == 0.0f) return;
    M3DOMNode* pPropeller = pZeppelin->GetChild(0);
    C3DObjectTag* pDrive = pPropeller ? pPropeller->FindTag("Direction") : nullptr;
    if (pDrive)
        pBody->AddForceAtPosition(CVector3(-pDrive->vWorldDirection.x, -pDrive->vWorldDirection.y, 0.0f) * 2.0f,
                                  pForce->vWorldPosition);
}

// --- Wind flag -----------------------------------------------------------------------------------

int IsWindMaker(const M3DOMNode* p) { return p->m_nID == kWindmill || p->m_nID == kBellows || p->m_nID == kFan; }

// The wind at the flag's Wind tag: every other wind maker's cones that hold
// it, each by its intensity and its tag's value, signed by the side it blows from.
float WindAtFlag(CElementContext& context, M3DOMNode* pFlag, const C3DObjectTag* pVane)
{
    float fSum = 0.0f;
    for (M3DOMNode* pMaker : *context.Level().GetElements()) {
        if (pMaker == pFlag || !IsWindMaker(pMaker)) continue;
        for (int i = 0; i < pMaker->CountTagsOfKind(CTIMLevel::kTagWind); ++i) {
            C3DObjectTag* pWind = pMaker->GetTagOfKind(CTIMLevel::kTagWind, i);
            CLightCone* pCone = pWind ? WindCone(context, pWind) : nullptr;
            float fIntensity = 0.0f;
            CVector3 vDirection;
            if (!pCone || !pCone->GetIntensity(pVane->vWorldPosition, &fIntensity, &vDirection)) continue;
            if (pVane->vWorldPosition.x > pWind->vWorldPosition.x) fIntensity = -fIntensity;
            fSum += fIntensity * pWind->fValue * kFlagWindShare;
        }
    }
    return fSum;
}

// The two pennants ride up the pole one after the other while the crank
// turns forwards, and down while it does not; once both stand still the
// flag judges the wind: down with little wind or up in a strong one is
// what its state asks for.
void StepFlagLift(CElementContext& context, M3DOMNode* pFlag, float fWind)
{
    M3DOMNode* pLift = pFlag->GetChild(0);
    M3DOMNode* pFirst = pLift ? pLift->GetChild(0) : nullptr;
    M3DOMNode* pSecond = pFirst ? pFirst->GetChild(0) : nullptr;
    M3DOMNode* pCrank = pFlag->GetChild(1);
    if (!pFirst || !pSecond || !pCrank) return;
    pFirst->m_fVelocity = 0.0f;
    pSecond->m_fVelocity = 0.0f;
    pFirst->m_fVelocity = std::fabs(pCrank->m_fRotationSpeed * kFlagLiftSpeed);
    if (pFirst->m_bAtTarget) {
        pSecond->m_fVelocity = pFirst->m_fVelocity;
        if (pSecond->m_bAtTarget) {
            const int bUp = pSecond->m_vPosRel.y == kFlagLiftHeight;
            const float fStrength = std::fabs(fWind);
            if (!bUp && pFlag->m_fValF != 0.0f && fStrength < kFlagStrongWind) context.ReachGoal(pFlag);
            if (bUp && pFlag->m_fValF == 0.0f && fStrength >= kFlagStrongWind) context.ReachGoal(pFlag);
        }
    }
    const float fTarget = pCrank->m_fRotationSpeed > 0.0f ? kFlagLiftHeight : 0.0f;
    pFirst->m_vTargetPosRel.y = fTarget;
    pSecond->m_vTargetPosRel.y = fTarget;
}

void StepWindFlag(CElementContext& context, M3DOMNode* pFlag)
{
    C3DObjectTag* pVane = pFlag->GetTagOfKind(CTIMLevel::kTagWind, 0);
    const float fWind = pVane ? WindAtFlag(context, pFlag, pVane) : 0.0f;
    StepFlagLift(context, pFlag, fWind);
    if (CCloth* pCloth = FlagCloth(context, pFlag)) pCloth->SetWind(CVector3(fWind * kFlagClothWind, 0.0f, 1.0f));
    FollowFlagTag(context, pFlag);
}

} // namespace

void RegisterWindSteps(CElementRules& rules)
{
    rules.Add(kWindFlag).pfnStep = StepWindFlag;
    for (int nKind : {kWindmill, kBellows, kFan}) rules.Add(nKind).pfnStep = StepWindMaker;
    rules.Add(kFan).pfnStepLate = StepFanRun;
    rules.Add(kWindmill).pfnStepLate = StepWindmillDecay;
    rules.Add(kBalloon).pfnStepLate = StepBalloonLift;
    rules.Add(kZeppelin).pfnStepLate = StepZeppelinLift;
}
