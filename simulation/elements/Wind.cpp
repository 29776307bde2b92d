// Wind: windmill, bellows, wind flag, electric fan, zeppelin and balloon.
#include "scene/C3DObject.h"
#include "scene/CLightCone.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOMNode.h"
#include "simulation/CConeAttachment.h"
#include "simulation/CElementPhysics.h"
#include "simulation/CTIMLevel.h"
#include "graphics/CParticleEmitter.h"
#include "scene/C3DObjectList.h"
#include "scene/M3DOMScene.h"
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
constexpr int kFlagSettleSteps = 200;
constexpr float kFlagSettleStep = 0.01f;

const SMaterial kZeppelinMaterial = {0.01f, 0.5f, 5.0f, 0.5f, 0.4f, kWindMask};
const SMaterial kBalloonMaterial = {0.2f, 0.5f, 0.5f, 0.3f, 0.1f};
constexpr float kPropellerSpeed = 30.0f;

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
    for (int i = 0; i < kFlagSettleSteps; ++i) pEntry->pCloth->Step(kFlagSettleStep);
}

void SetupZeppelin(CElementContext& context, M3DOMNode* pElement) { UpdateDirectionDrive(context, pElement); }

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
