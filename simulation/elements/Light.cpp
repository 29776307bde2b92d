// Light: pocket lamp, burning lens and light flower.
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

enum { kLens = 73, kPocketLamp = 74, kLightFlower = 75 };

// A lamp cone: strength, opening angle (degrees), aperture, range.
constexpr float kLampStrength = 0.3f, kLampAngle = 30.0f, kLampLength = 0.3f, kLampRange = 1.5f;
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
    if (*ppSlot) return;
    CLightCone* pCone = context.MakeCone(pElement, kLampStrength, kLampAngle, kLampLength, kLampRange);
    CElementContext::AimConeAtTag(pCone, pTag, fSign);
    *ppSlot = pCone;
}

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

void SetupLens(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pLight = context.KindTag(pElement, CTIMLevel::kTagLight, 0);
    if (pLight) {
        PutLampCone(context, pElement, pLight, &pLight->pSlotA, -1.0f);
        PutLampCone(context, pElement, pLight, &pLight->pSlotB, 1.0f);
    }
    for (int nBeam : kLensBeams) {
        C3DObject* pBeam = context.Object(pElement, nBeam);
        if (pBeam && !pBeam->OwnsShader()) CElementContext::SetPassColour(pBeam, kBeamRed, kBeamGreen, kBeamBlue);
    }
}

void PrepareLamp(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pLight = pElement->GetTagOfKind(CTIMLevel::kTagLight, 0);
    if (pLight) CElementContext::AimConeAtTag(context.SlotCone(pLight), pLight);
}

void PrepareLens(CElementContext& context, M3DOMNode* pElement)
{
    C3DObjectTag* pLight = pElement->GetTagOfKind(CTIMLevel::kTagLight, 0);
    if (!pLight) return;
    CElementContext::AimConeAtTag(context.OwnedCone(pLight->pSlotA), pLight, -1.0f);
    CElementContext::AimConeAtTag(context.SlotCone(pLight), pLight);
}

} // namespace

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
    for (int nKind : {kLens, kPocketLamp, kLightFlower}) rules.Add(nKind).pfnBuild = BuildPlain;
}
