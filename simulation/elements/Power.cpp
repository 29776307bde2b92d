// Power: battery, switches, motor, dynamo, bulb, bell, detonator, gauge,
// solar cell, electric arc, gravity switch and push button.
#include "scene/C3DObject.h"
#include "scene/CPhysBody.h"
#include "scene/M3DOMNode.h"
#include "simulation/CElementPhysics.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CommonRules.h"
#include "simulation/elements/ElementFamilies.h"

using namespace elementrules;

namespace {

enum {
    kBattery = 32,
    kPowerSwitch = 33,
    kMotor = 35,
    kDynamo = 36,
    kBulb = 37,
    kBell = 38,
    kDetonator = 39,
    kGauge = 40,
    kSolarCell = 41,
    kArc = 42,
    kRotarySwitch = 43,
    kGravitySwitch = 44,
    kPushButton = 45
};

constexpr const char* kKeyName = "tmo_power_pushbutton_lever";
constexpr float kKeyDensity = 2.1f;
constexpr float kKeyMaxForce = 0.001f;
constexpr float kKeyTravel = 0.15707964f;

// The pictures of the gravity switch by mode: earth, moon, none.
constexpr const char* kGravityPictures[] = {"power_gravity_earth", "power_gravity_moon", "power_gravity_non"};

void SetupBulb(CElementContext& context, M3DOMNode* pElement)
{
    // Glass and filament glow with the power (their colours change per frame).
    M3DOMNode* pLamp = context.Child(pElement, 0);
    CElementContext::OwnShader(context.Object(pLamp, 0));
    CElementContext::OwnShader(context.Object(pLamp, 1));
}

void SetupGravitySwitch(CElementContext& context, M3DOMNode* pElement)
{
    SetGravitySwitchTexture(context, pElement, static_cast<int>(pElement->m_fValF));
}

void BuildWithoutSound(CElementContext& context, M3DOMNode* pElement)
{
    BuildBodies(context, pElement);
    pElement->m_nSoundChannel = -1;
}

// The key is hinged to the button's body at Mechanic01 and travels a little
// way down.
void BuildPushButton(CElementContext& context, M3DOMNode* pElement)
{
    BuildBodies(context, pElement);
    M3DOMNode* pKey = context.Part(pElement, kKeyName);
    C3DObjectTag* pPivot = context.NamedTag(pElement, "Mechanic01");
    if (!pKey || !pKey->GetBody()) return;
    pKey->GetBody()->SetDensity(kKeyDensity);
    CElementPhysics::SetDynamic(pKey, 1);
    if (!pPivot) return;
    float fLow = 0.0f, fHigh = 0.0f;
    LeverStops(CElementContext::FlipSign(pKey), kKeyTravel, 0, &fLow, &fHigh);
    context.Physics().CreateHinge(pKey->GetBody(), pElement->GetBody(), pPivot->vWorldPosition, kKeyMaxForce, 1,
                                  fLow, fHigh);
}

} // namespace

void SetGravitySwitchTexture(CElementContext& context, M3DOMNode* pSwitch, int nMode)
{
    if (!pSwitch || nMode < 0 || nMode > 2) return;
    context.ShowShader(context.Object(pSwitch, 1), kGravityPictures[nMode]);
}

void RegisterPower(CElementRules& rules)
{
    for (int nKind : {kBattery, kPowerSwitch, kDynamo, kBulb, kDetonator, kGauge, kSolarCell, kArc, kRotarySwitch,
                      kGravitySwitch})
        rules.Add(nKind).pfnBuild = BuildPlain;
    for (int nKind : {kMotor, kBell}) rules.Add(nKind).pfnBuild = BuildWithoutSound;
    rules.Add(kBulb).pfnSetup = SetupBulb;
    rules.Add(kGravitySwitch).pfnSetup = SetupGravitySwitch;
    rules.Add(kPushButton).pfnBuild = BuildPushButton;
    rules.Add(kPushButton).pfnSync = SyncFirstChild;
}
