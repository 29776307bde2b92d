// Light: pocket lamp, burning lens and light flower.
#include <cmath>

#include "simulation/CElementAccess.h"
#include "simulation/CElementStep.h"
#include "simulation/CPropagation.h"
#include "simulation/CTIMLevel.h"
#include "scene/CLightCone.h"
#include <cmath>

#include "scene/C3DObject.h"
#include "scene/CLightCone.h"
#include "scene/M3DOMNode.h"
#include "simulation/CTIMLevel.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CommonRules.h"
#include "simulation/elements/ElementFamilies.h"

using namespace elementrules;

namespace {

// Kind codes of the three light elements; each is matched against an element's m_nID.
enum { kLens = 73, kPocketLamp = 74, kLightFlower = 75 };

// A lamp cone: strength, opening angle (degrees), aperture, range.
constexpr float kLampStrength = 0.3f, kLampAngle = 30.0f, kLampLength = 0.3f, kLampRange = 1.5f;
// Name of the lamp's glass part, which UpdatePocketLampLight looks up to tint it with the lamp's
// state.
constexpr const char* kGlassName = "tmo_light_pocketlamp_glass";
constexpr int kBeamObject = 1;
// The lens's beams (third and fourth objects) start dim red.
constexpr int kLensBeams[] = {2, 3};
constexpr float kBeamRed = 0.2f, kBeamGreen = 0.05f, kBeamBlue = 0.05f;
// The lamp's beam while on.
constexpr float kLightRed = 0.5f, kLightGreen = 0.5f, kLightBlue = 0.4f;

// A lamp cone in the slot (when empty), aimed from the tag along its
// direction times the sign.
void PutLampCone(CElementContext& context, M3DOMNode* pElement, C3DObjectTag* pTag, void** ppSlot, float fSign)
{
    // A filled slot is left alone, so calling this twice keeps one cone per slot.
    if (*ppSlot) return;
    CLightCone* pCone = context.MakeCone(pElement, kLampStrength, kLampAngle, kLampLength, kLampRange);
    CElementContext::AimConeAtTag(pCone, pTag, fSign);
    *ppSlot = pCone;
}

// Sets the beam and glass colours from the lamp's current state, gives the beam billboard the sign
// of the element's x scale so a mirrored lamp shines the other way, and puts one forward cone in
// slot B of its Light tag.
void SetupPocketLamp(CElementContext& context, M3DOMNode* pElement)
{
    UpdatePocketLampLight(context, pElement);
    if (C3DObject* pBeam = context.Object(pElement, kBeamObject)) {
        const float fWidth = std::fabs(pBeam->m_fBillboardWidth);
        pBeam->m_fBillboardWidth = pElement->m_vScal.x < 0.0f ? -fWidth : fWidth;
    }
    C3DObjectTag* pLight = context.KindTag(pElement, CTIMLevel::kTagLight, 0);
    if (pLight) PutLampCone(context, pElement, pLight, &pLight->pSlotB, 1.0f);
}

// A lens gets two cones on one Light tag: slot A aimed backwards (sign -1) and slot B forwards.
// GatherLight uses them to sort incoming bulb light into the two sides.
void SetupLens(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pLight = context.KindTag(pElement, CTIMLevel::kTagLight, 0);
    if (pLight) {
        PutLampCone(context, pElement, pLight, &pLight->pSlotA, -1.0f);
        PutLampCone(context, pElement, pLight, &pLight->pSlotB, 1.0f);
    }
    for (int nBeam : kLensBeams) {
        C3DObject* pBeam = context.Object(pElement, nBeam);
        // Beams with their own shader keep their colour; the rest start dim red.
        if (pBeam && !pBeam->OwnsShader()) CElementContext::SetPassColour(pBeam, kBeamRed, kBeamGreen, kBeamBlue);
    }
}

// Re-aims the slot cone at the Light tag each time, so the cone follows the tag's current world
// position and direction.
void PrepareLamp(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pLight = pElement->GetTagOfKind(CTIMLevel::kTagLight, 0);
    if (pLight) CElementContext::AimConeAtTag(context.SlotCone(pLight), pLight);
}

void PrepareLens(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pLight = pElement->GetTagOfKind(CTIMLevel::kTagLight, 0);
    if (!pLight) return;
    // Slot A keeps its backward sign, matching SetupLens.
    CElementContext::AimConeAtTag(context.OwnedCone(pLight->pSlotA), pLight, -1.0f);
    CElementContext::AimConeAtTag(context.SlotCone(pLight), pLight);
}

} // namespace

// A lamp is on when m_fValF is nonzero. The glass colour scales with that value: 1 gives (1, 1,
// 0.8, 1.0) and 0 gives (0, 0, 0, 0.3).
void UpdatePocketLampLight(CElementContext& context, M3DOMNode* pLamp)
{
    if (!pLamp) return;
    const float fState = pLamp->m_fValF;
    const int bOn = fState != 0.0f;
    CElementContext::SetPassColour(context.Object(pLamp, kBeamObject), bOn ? kLightRed : 0.0f,
                                   bOn ? kLightGreen : 0.0f, bOn ? kLightBlue : 0.0f);
    C3DObject* pGlass = context.Object(context.Part(pLamp, kGlassName), 0);
    CElementContext::SetPassColour(pGlass, fState, fState, 0.8f * fState, 0.7f * fState + 0.3f);
}

void RegisterLight(CElementRules& rules)
{
    rules.Add(kPocketLamp).pfnSetup = SetupPocketLamp;
    rules.Add(kPocketLamp).pfnPrepare = PrepareLamp;
    rules.Add(kLens).pfnSetup = SetupLens;
    rules.Add(kLens).pfnPrepare = PrepareLens;
    // All three kinds build as plain bodies; only the lamp and lens have setup and prepare rules,
    // so the flower has none.
    for (int nKind : {kLens, kPocketLamp, kLightFlower}) rules.Add(nKind).pfnBuild = BuildPlain;
}

// --- Behaviour per tick -------------------------------------------------------------------------

namespace {

constexpr int kBulb = 37;
constexpr int kSolarCell = 41;
constexpr float kFlowerOpen = 0.5f;
// The bulb's light falls off with distance; a bulb closer than this counts as this close.
constexpr float kNearestBulb = 0.01f;

float BulbPower(M3DOMNode* pBulb)
{
    C3DObjectTag* pPower = pBulb->GetTagOfKind(CTIMLevel::kTagPower, 0);
    // A bulb without a Power tag gives no light.
    return pPower ? pPower->fValue : 0.0f;
}

// Light at a receiver's Light tag from bulbs and pocket lamps: side 1 (and,
// for a lens, side 2, the light from behind).
void GatherLight(CElementContext& context, M3DOMNode* pReceiver, C3DObjectTag* pEye, float* pfSide1, float* pfSide2)
{
    *pfSide1 = *pfSide2 = 0.0f;
    const int bLens = pReceiver->m_nID == kLens;
    // Only a lens uses its own cones, as windows that decide which side a bulb's light arrives on.
    CLightCone* pConeA = bLens ? context.OwnedCone(pEye->pSlotA) : nullptr;
    CLightCone* pConeB = bLens ? context.SlotCone(pEye) : nullptr;
    for (M3DOMNode* pOther : *context.Level().GetElements()) {
        if (pOther == pReceiver) continue;
        C3DObjectTag* pLight = pOther->GetTagOfKind(CTIMLevel::kTagLight, 0);
        if (!pLight) continue;
        float fIntensity = 0.0f;
        CVector3 vDirection;
        if (pOther->m_nID == kBulb) {
            // Distance is measured in the x-y plane only and floored at kNearestBulb, so a bulb on
            // top of the eye cannot divide by zero.
            const float d = std::fmax(std::hypot(pLight->vWorldPosition.x - pEye->vWorldPosition.x,
                                                 pLight->vWorldPosition.y - pEye->vWorldPosition.y),
                                      kNearestBulb);
            // Example: power 10 at distance 0.2 gives 10 / 10 / 1.0 = 1.0; at the floor distance
            // it gives 20.
            const float fLight = BulbPower(pOther) / 10.0f / (d * 5.0f);
            // Cone A is tested first, so a bulb inside both cones counts once, toward side 2.
            if (!bLens) {
                *pfSide1 += fLight;
            } else if (pConeA && pConeA->GetIntensity(pLight->vWorldPosition, &fIntensity, &vDirection)) {
                *pfSide2 += fLight * fIntensity;
            } else if (pConeB && pConeB->GetIntensity(pLight->vWorldPosition, &fIntensity, &vDirection)) {
                *pfSide1 += fLight * fIntensity;
            }
        } else if (pOther->m_nID == kPocketLamp && pOther->m_fValF != 0.0f) {
            CLightCone* pBeam = context.SlotCone(pLight);
            // A lamp counts only when its own cone reaches the eye; the intensity comes from that
            // cone.
            if (!pBeam || !pBeam->GetIntensity(pEye->vWorldPosition, &fIntensity, &vDirection)) continue;
            // For a lens, a lamp whose Light tag points toward +x feeds side 2.
            if (bLens && pLight->vWorldDirection.x > 0.0f)
                *pfSide2 += fIntensity;
            else
                *pfSide1 += fIntensity;
        }
    }
    *pfSide1 = std::fmin(*pfSide1, 1.0f);
}

void StepLightReceiver(CElementContext& context, M3DOMNode* pReceiver)
{
    C3DObjectTag* pEye = context.KindTag(pReceiver, CTIMLevel::kTagLight, 0);
    if (!pEye) return;
    float fSide1 = 0.0f, fSide2 = 0.0f;
    GatherLight(context, pReceiver, pEye, &fSide1, &fSide2);
    // Tick length scales the flower's petal movement.
    const float dt = static_cast<float>(CElementAccess::TickLength(pReceiver));
    if (pReceiver->m_nID == kLightFlower) {
        // The ×10/10 cancels, so the target is 1 − fSide1; full light targets frame blend 0.
        const float fTarget = 1.0f - fSide1 * 10.0f / 10.0f;
        if (C3DObject* pPetals = context.Object(pReceiver, 0)) {
            pPetals->m_nFrameStart = 0;
            pPetals->m_nFrameEnd = 1;
            // The blend moves half its gap to the target per unit time. Rises are capped at
            // 0.5·dt, falls are not; from 1 toward 0 it changes by −0.5·dt.
            pPetals->m_fFrameBlend += std::fmin((fTarget - pPetals->m_fFrameBlend) * 0.5f, 0.5f) * dt;
            // The flower reaches its goal once the blend is at or below kFlowerOpen.
            if (pPetals->m_fFrameBlend <= kFlowerOpen) context.ReachGoal(pReceiver);
        }
    } else if (pReceiver->m_nID == kSolarCell) {
        C3DObjectTag* pPower = context.KindTag(pReceiver, CTIMLevel::kTagPower, 0);
        if (!pPower) return;
        // Because side 1 is at most 1, power is at most 10. It passes 1, and reaches the goal,
        // once side 1 exceeds 0.1.
        pPower->fValue = fSide1 * 10.0f;
        if (pPower->fValue > 1.0f) context.ReachGoal(pReceiver);
        if (pPower->pLinked) {
            pReceiver->m_nDriveMark = 2;
            // Power is pushed on only when the tag has a linked tag.
            context.Level().GetPropagation().PropagatePower(pPower, pPower->pLinked);
        }
    } else {
        pEye->fValue = fSide1;
        const float aSides[2] = {fSide1, fSide2};
        for (int i = 0; i < 2; ++i) {
            C3DObject* pBeam = pReceiver->GetObjectAt(kLensBeams[i]);
            if (pBeam) CElementContext::SetPassColour(pBeam, aSides[i], aSides[i], 0.8f * aSides[i]);
            // A side under 0.5 colours its beam but heats nothing.
            if (aSides[i] < 0.5f) continue;
            // Side 1 is light travelling to -x, side 2 light travelling to +x:
            // each focuses beyond the lens on the far side from its source, as
            // far out as its beam reaches plus the beam's offset.
            CVector3 vFocus = pEye->vWorldPosition;
            if (pBeam) {
                // Example: width 0.3 and relative x −0.1 give a reach of 0.4, so side 1 focuses at
                // eye x − 0.4.
                const float fReach = std::fabs(pBeam->m_fBillboardWidth) + std::fabs(pBeam->m_vPosRel.x);
                vFocus.x += i == 0 ? -fReach : fReach;
            }
            context.Level().GetStepper().HeatAtPoint(context, vFocus, aSides[i], pReceiver);
        }
    }
}

} // namespace

void RegisterLightSteps(CElementRules& rules)
{
    // The int casts give the braced list a single element type, because enumerators and the int
    // kSolarCell could not be deduced together otherwise.
    for (int nKind : {int(kLightFlower), kSolarCell, int(kLens)}) rules.Add(nKind).pfnStep = StepLightReceiver;
}
