// Steam: boiler, pipe pieces with valve and whistle, steam engine, flask and
// the heated vessel.
#include <cmath>

#include "graphics/CParticleEmitter.h"
#include "graphics/CShader.h"
#include "graphics/CShaderPass.h"
#include "graphics/CShaderStage.h"
#include "simulation/CElementAccess.h"
#include "simulation/CGameEffects.h"
#include "simulation/CPropagation.h"
#include "simulation/CTIMLevel.h"
#include <cmath>

#include "scene/C3DObject.h"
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

enum { kBoiler = 19, kPipe = 20, kValve = 23, kSteamEngine = 24, kWhistle = 25, kHeatedVessel = 50, kFlask = 53 };

constexpr float kPipeLeverMaxForce = 0.025f;
constexpr float kValveRange = 1.5707964f;   // the handle turns a quarter either way
constexpr float kWhistleRange = 0.7853982f; // the whistle's lever an eighth, one way
// The valve is open while the sines of handle and valve differ by this much.
constexpr float kValveOpen = 0.3f;
constexpr float kWhistlePressure = 1.0f;

// --- Set-up and preparation ----------------------------------------------------------------

void SetupBoiler(CElementContext& context, M3DOMNode* pElement)
{
    // The fire window glows with the heat.
    CElementContext::OwnShader(context.Object(pElement, 2));
}

void SetupFlask(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pGas = context.NamedTag(pElement, "Gas");
    CGameEffects* pEffects = context.Effects();
    if (pGas && pEffects && !pGas->pSlotA) pEffects->CreateSteamEffect(pGas);
}

void PrepareHeatedVessel(CElementContext& context, M3DOMNode* pElement)
{
    CElementContext::OwnShader(context.Object(context.Child(pElement, 1), 0));
}

void PrepareValve(CElementContext& context, M3DOMNode* pElement)
{
    M3DOMNode* pHandle = context.Child(pElement, 0);
    if (pHandle) pHandle->m_nValN = pHandle->m_vRotRel.z != pElement->m_vRotRel.z ? 1 : 0;
}

// --- Physics -----------------------------------------------------------------------------------

// A pipe piece's lever (child 0) hinged to the world at Mechanic01.
void HingePipeLever(CElementContext& context, M3DOMNode* pElement, float fLow, float fHigh)
{
    M3DOMNode* pLever = context.Child(pElement, 0);
    C3DObjectTag* pPivot = context.NamedTag(pElement, "Mechanic01");
    if (!pLever || !pLever->GetBody() || !pPivot) return;
    context.Physics().CreateHinge(pLever->GetBody(), nullptr, pPivot->vWorldPosition, kPipeLeverMaxForce, 1, fLow,
                                  fHigh);
}

void BuildPipe(CElementContext& context, M3DOMNode* pElement)
{
    BuildBodies(context, pElement);
    pElement->m_nSoundChannel = -1;
    if (pElement->m_nID == kValve) {
        HingePipeLever(context, pElement, -kValveRange, kValveRange);
    } else if (pElement->m_nID == kWhistle) {
        float fLow = 0.0f, fHigh = 0.0f;
        LeverStops(CElementContext::FlipSign(pElement->GetChild(0)), kWhistleRange, 1, &fLow, &fHigh);
        HingePipeLever(context, pElement, fLow, fHigh);
    }
}

void BuildWithoutSound(CElementContext& context, M3DOMNode* pElement)
{
    BuildBodies(context, pElement);
    pElement->m_nSoundChannel = -1;
}

// --- Pose sync -----------------------------------------------------------------------------------

void SyncValve(CElementContext& context, M3DOMNode* pElement)
{
    M3DOMNode* pHandle = context.Child(pElement, 0);
    if (!PoseCopy(context, pHandle)) return;
    const float fDifference = std::fabs(std::sin(pHandle->m_vRot.z) - std::sin(pElement->m_vRot.z));
    const int bOpen = fDifference >= kValveOpen;
    if (bOpen != pHandle->m_nValN) context.ReachGoal(pElement);
}

void SyncWhistle(CElementContext& context, M3DOMNode* pElement)
{
    PoseCopy(context, context.Child(pElement, 0));
    C3DObjectTag* pOutlet = context.KindTag(pElement, CTIMLevel::kTagPipe, 1);
    context.LoopSound(pElement, "SOUND_FX_STEAM_WHISTLE", pOutlet && pOutlet->fValue >= kWhistlePressure);
}

} // namespace

void RegisterSteam(CElementRules& rules)
{
    rules.Add(kBoiler).pfnSetup = SetupBoiler;
    for (int nKind : {kBoiler, kSteamEngine, kHeatedVessel}) rules.Add(nKind).pfnBuild = BuildPlain;
    rules.Add(kHeatedVessel).pfnPrepare = PrepareHeatedVessel;
    rules.Add(kFlask).pfnSetup = SetupFlask;
    rules.Add(kFlask).pfnBuild = BuildWithoutSound;
    for (int nKind : {kPipe, kValve, kWhistle}) rules.Add(nKind).pfnBuild = BuildPipe;
    rules.Add(kValve).pfnPrepare = PrepareValve;
    rules.Add(kValve).pfnSync = SyncValve;
    rules.Add(kWhistle).pfnSync = SyncWhistle;
}

// --- Behaviour per tick -------------------------------------------------------------------------

namespace {

constexpr float kBoilerGoalHeat = 1.0f;
constexpr float kFlaskGoalRate = 5.0f;
constexpr float kFlaskSoundRate = 2.0f;

// Heat makes steam: the boiler's pressure follows its heat, which cools;
// connected, the steam goes into the pipes, free, it puffs out.
void StepBoiler(CElementContext& context, M3DOMNode* pBoiler)
{
    C3DObjectTag* pPipe = context.KindTag(pBoiler, CTIMLevel::kTagPipe, 0);
    C3DObjectTag* pHeat = context.KindTag(pBoiler, CTIMLevel::kTagHeat, 0);
    if (!pPipe || !pHeat) return;
    const float dt = static_cast<float>(CElementAccess::TickLength(pBoiler));
    pPipe->fValue = pHeat->fValue;
    pHeat->fValue = std::fmax(0.0f, pHeat->fValue - 0.1f * dt);
    if (pHeat->fValue > 0.0f) pHeat->fValue -= 10.0f * dt;
    if (pHeat->fValue < 0.0f) pHeat->fValue += 10.0f * dt;
    if (pHeat->fValue > kBoilerGoalHeat) context.ReachGoal(pBoiler);
    if (pPipe->pLinked) {
        context.Level().GetPropagation().SetDriveMarks(0);
        pBoiler->m_nDriveMark = 2;
        context.Level().GetPropagation().PropagateSteam(pPipe, pPipe->pLinked);
        return;
    }
    CGameEffects* pEffects = context.Effects();
    if (!pPipe->pSlotA && pEffects) pEffects->CreateSteamEffect(pPipe);
    if (CParticleEmitter* pEmitter = context.SlotEmitter(pPipe)) {
        pEmitter->SetRate(pHeat->fValue * 5.0f);
        pEmitter->SetSpeed(pHeat->fValue * 0.1f);
    }
}

// The fire window's texture moves by its first stage's translations: u is
// held at a whole texture length (the glow stays in the middle of the round
// window), v's sawtooth runs this many lengths per period of the shader
// (0.2 s), so that the glow flickers up through the window like firelight.
constexpr float kFireWindowShiftU = 5.0f;
constexpr float kFireWindowScrollV = 50.0f;

void AnimateFireWindow(CElementContext& context, M3DOMNode* pBoiler)
{
    CShader* pShader = CElementContext::OwnShader(context.Object(pBoiler, 2));
    CShaderPass* pPass = pShader ? pShader->GetPass(0) : nullptr;
    CShaderStage* pStage = pPass ? pPass->GetStage(0) : nullptr;
    if (!pStage) return;
    pStage->m_translateU.m_fAmplitude = kFireWindowShiftU;
    pStage->m_translateV.m_fAmplitude = kFireWindowScrollV;
}

void StepBoilerCooling(CElementContext& context, M3DOMNode* pBoiler)
{
    AnimateFireWindow(context, pBoiler);
    C3DObjectTag* pHeat = pBoiler->GetTagOfKind(CTIMLevel::kTagHeat, 0);
    if (!pHeat || pBoiler->m_nDriveMark != 0) return;
    pHeat->fValue -= static_cast<float>(pHeat->fValue / 2.0 * CElementAccess::TickLength(pBoiler));
}

// The flask's gas cools, bubbles while hot and reaches its goal when it boils.
void StepFlask(CElementContext& context, M3DOMNode* pFlask)
{
    C3DObjectTag* pGas = context.NamedTag(pFlask, "Gas");
    if (!pGas) return;
    pGas->fValue -= static_cast<float>(pGas->fValue / 2.0 * CElementAccess::TickLength(pFlask));
    pGas->fValue = std::fmin(pGas->fValue, 10.0f);
    const float fRate = pGas->fValue * 10.0f / 10.0f;
    if (CParticleEmitter* pEmitter = context.SlotEmitter(pGas)) {
        pEmitter->SetRate(fRate);
        pEmitter->SetSpeed(pGas->fValue * 0.8f / 10.0f);
    }
    if (fRate > kFlaskGoalRate) context.ReachGoal(pFlask);
    if (fRate >= kFlaskSoundRate)
        context.Level().GetSounds().KeepLooping(pFlask, "SOUND_FX_FLASK");
    else
        context.Level().GetSounds().StopLooping(pFlask, "SOUND_FX_FLASK");
}

} // namespace

void RegisterSteamSteps(CElementRules& rules)
{
    rules.Add(kBoiler).pfnStep = StepBoiler;
    rules.Add(kBoiler).pfnStepLate = StepBoilerCooling;
    rules.Add(kFlask).pfnStepLate = StepFlask;
}
