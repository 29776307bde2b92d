// Power: battery, switches, motor, dynamo, bulb, bell, detonator, gauge,
// solar cell, electric arc, gravity switch and push button.
#include <algorithm>
#include <cmath>

#include "graphics/CPolyline.h"
#include "scene/C3DObject.h"
#include "scene/CPhysWorld.h"
#include "scene/CPhysBody.h"
#include "scene/M3DOMNode.h"
#include "simulation/CElementAccess.h"
#include "simulation/CElementPhysics.h"
#include "simulation/CElementStep.h"
#include "simulation/CGameEffects.h"
#include "simulation/CPartTurning.h"
#include "simulation/CPropagation.h"
#include "simulation/CTIMLevel.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CommonRules.h"
#include "simulation/elements/ElementFamilies.h"

using namespace elementrules;

namespace {

// Builds and steps the power elements: the register functions attach build, setup, sync and
// per-tick step functions to each element kind number, and most step functions read the value of
// an element's first power tag to decide whether it reaches its goal, plays or loops a sound,
// moves a part or acts on the world. The battery's late step writes 10 into its power tag and
// propagates it to the linked tag. The push button is the one hinged body here: its hinge motor
// acts as a spring, and its late step counts a press only while the key sits at its drawn pose
// after the settle time. The gravity switch sets the world's gravity to its own mode while powered
// and to the level's mode otherwise.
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
// The key's travel between its stops: 0.157 radians, 9 degrees.
constexpr float kKeyTravel = 0.15707964f;
// The key's spring is its hinge's motor turning it up: the torque holds the
// key (0.03 on a lever of 0.1) up against earth's gravity with a margin, and
// a weight of about 0.01 on the key presses it down.
constexpr float kKeySpringTorque = 0.045f;
// Target speed of the spring motor; BuildPushButton gives it the sign of the up stop, so the motor
// always drives toward the key's raised pose.
constexpr float kKeySpringSpeed = 2.0f;

// The pictures of the gravity switch by mode: earth, moon, none.
constexpr const char* kGravityPictures[] = {"power_gravity_earth", "power_gravity_moon", "power_gravity_non"};

void SetupBulb(CElementContext& context, M3DOMNode* pElement)
{
    // Glass and filament glow with the power (their colours change per frame).
    M3DOMNode* pLamp = context.Child(pElement, 0);
    CElementContext::OwnShader(context.Object(pLamp, 0));
    CElementContext::OwnShader(context.Object(pLamp, 1));
}

// The stored mode in VALF is truncated to int; a value outside 0..2 shows no picture because
// SetGravitySwitchTexture returns early.
void SetupGravitySwitch(CElementContext& context, M3DOMNode* pElement)
{
    SetGravitySwitchTexture(context, pElement, static_cast<int>(pElement->m_fValF));
}

// Used for the motor and the bell, which set their sound channel to -1 once their bodies are
// built.
void BuildWithoutSound(CElementContext& context, M3DOMNode* pElement)
{
    BuildBodies(context, pElement);
    pElement->m_nSoundChannel = -1;
}

// Turns the key's body about the pivot to its upper stop and takes the pose
// over at once: a run starts with the key up, so nothing conducts before the
// first step has moved it.
void RaiseKey(CElementContext& context, M3DOMNode* pKey, const CVector3& vPivot, float fTurn)
{
    CPhysBody* pBody = pKey->GetBody();
    CVector3 vPosition;
    pBody->GetPosition(&vPosition);
    // Rotates the body's x and y about the pivot and keeps z: with the pivot at the origin, the
    // body at (0.1, 0) and a turn of 0.157, it moves to about (0.0988, 0.0156), and its z angle
    // grows by the same turn so its orientation matches the orbit.
    const float c = std::cos(fTurn), s = std::sin(fTurn);
    const float dx = vPosition.x - vPivot.x, dy = vPosition.y - vPivot.y;
    pBody->SetPosition(CVector3(vPivot.x + c * dx - s * dy, vPivot.y + s * dx + c * dy, vPosition.z));
    pBody->SetAngleZ(pBody->GetAngleZ() + fTurn);
    PoseCopy(context, pKey);
}

// The key is hinged to the button's body at Mechanic01 and travels a little
// way down; it rests up, held by its spring.
void BuildPushButton(CElementContext& context, M3DOMNode* pElement)
{
    // Bodies come first: the key's GetBody and the button's body used as the hinge partner exist
    // only after this.
    BuildBodies(context, pElement);
    M3DOMNode* pKey = context.Part(pElement, kKeyName);
    C3DObjectTag* pPivot = context.NamedTag(pElement, "Mechanic01");
    // The key starts down: no press counts until it has had time to rise.
    pElement->m_dEventTime = context.Now() + CPropagation::kKeySettle;
    // The settle time is set before this return, so a button without a key body still waits before
    // any press counts.
    if (!pKey || !pKey->GetBody()) return;
    pKey->GetBody()->SetDensity(kKeyDensity);
    CElementPhysics::SetDynamic(pKey, 1);
    if (!pPivot) return;
    float fLow = 0.0f, fHigh = 0.0f;
    LeverStops(CElementContext::FlipSign(pKey), kKeyTravel, 0, &fLow, &fHigh);
    // The hinge measures its turn from the pose it was made in: the key's
    // drawn pose is pressed (turn 0), the other stop is up.
    dJointID hinge = context.Physics().CreateHinge(pKey->GetBody(), pElement->GetBody(),
                                                   pPivot->vWorldPosition, kKeyMaxForce, 1, fLow, fHigh);
    if (!hinge) return;
    // The nonzero stop is taken as up: stops (0, 0.157) give fUp 0.157 and a motor speed of +2; if
    // both stops are zero, fHigh is used.
    const float fUp = fLow != 0.0f ? fLow : fHigh;
    if (CPhysWorld* pWorld = context.World())
        pWorld->SetHingeMotor(hinge, kKeySpringTorque, fUp > 0.0f ? kKeySpringSpeed : -kKeySpringSpeed);
    RaiseKey(context, pKey, pPivot->vWorldPosition, fUp);
}

} // namespace

// Mode 0, 1 or 2 picks the picture of object 1; a null switch or any other mode leaves the picture
// as it is.
void SetGravitySwitchTexture(CElementContext& context, M3DOMNode* pSwitch, int nMode)
{
    if (!pSwitch || nMode < 0 || nMode > 2) return;
    context.ShowShader(context.Object(pSwitch, 1), kGravityPictures[nMode]);
}

void RegisterPower(CElementRules& rules)
{
    // These kinds need only their plain bodies built.
    for (int nKind : {kBattery, kPowerSwitch, kDynamo, kBulb, kDetonator, kGauge, kSolarCell, kArc, kRotarySwitch,
                      kGravitySwitch})
        rules.Add(nKind).pfnBuild = BuildPlain;
    for (int nKind : {kMotor, kBell}) rules.Add(nKind).pfnBuild = BuildWithoutSound;
    rules.Add(kBulb).pfnSetup = SetupBulb;
    rules.Add(kGravitySwitch).pfnSetup = SetupGravitySwitch;
    rules.Add(kPushButton).pfnBuild = BuildPushButton;
    rules.Add(kPushButton).pfnSync = SyncFirstChild;
}

// --- Behaviour per tick -------------------------------------------------------------------------

namespace {

// Power above this lights a bulb, drives a gravity switch.
constexpr float kPowerOn = 3.0f;
// Seconds the tube effect shows after the switch is powered.
constexpr float kGravityTubeTime = 0.5f;
// Rotor speed above 0.5 reaches the motor's goal; above 1.0 the motor sound loops.
constexpr float kRotorRun = 0.5f;
constexpr float kRotorSound = 1.0f;

// Only power tag 0 is read; PowerOf gives 0 for an element without one, so it reads as unpowered.
C3DObjectTag* FirstPower(M3DOMNode* pElement) { return pElement->GetTagOfKind(CTIMLevel::kTagPower, 0); }
float PowerOf(M3DOMNode* pElement)
{
    C3DObjectTag* pPower = FirstPower(pElement);
    return pPower ? pPower->fValue : 0.0f;
}

void StepBulb(CElementContext& context, M3DOMNode* pBulb)
{
    // Strictly above 3: a power of exactly 3 does not light the bulb.
    if (PowerOf(pBulb) > kPowerOn) context.ReachGoal(pBulb);
}

// Power sets the world's gravity to the switch's mode; without power the
// stored mode comes back. The mode is held to the table (0..2).
void StepGravitySwitch(CElementContext& context, M3DOMNode* pSwitch)
{
    CTIMLevel& level = context.Level();
    C3DObject* pTube = pSwitch->GetObjectAt(3);
    // Clamped then truncated: 1.7 gives mode 1, -0.5 gives mode 0.
    const int nMode = static_cast<int>(std::clamp(pSwitch->m_fValF, 0.0f, 2.0f));
    CPhysWorld* pWorld = context.World();
    if (PowerOf(pSwitch) > kPowerOn) {
        // The level records the mode in force even when there is no world to set.
        if (pWorld) pWorld->SetGravity(CTIMLevel::GetGravity(static_cast<uint32_t>(nMode)));
        level.SetGravityInForce(static_cast<uint32_t>(nMode));
        if (C3DObject* pLook = pSwitch->GetObjectAt(2)) context.ShowShader(pLook, "power_gravity_tube_on");
        context.ReachGoal(pSwitch);
        // An event time of 0 marks the tube effect as not started; setting it to Now makes the
        // effect and sound run once per power-on.
        if (pTube && pSwitch->m_dEventTime == 0.0) {
            pSwitch->m_dEventTime = context.Now();
            pTube->m_bVisible = 1;
            pTube->m_vRot.y = -0.2f;
            pTube->m_vRot.z = -1.0f;
            level.GetSounds().Play(pSwitch, "SOUND_FX_GRAVITATION");
        }
    } else {
        // Without power, the level's own gravity mode is reapplied on every tick.
        if (pWorld) pWorld->SetGravity(CTIMLevel::GetGravity(level.GetGravityMode()));
        level.SetGravityInForce(level.GetGravityMode());
        if (C3DObject* pLook = pSwitch->GetObjectAt(2)) context.ShowShader(pLook, "power_gravity_tube_off");
        // Resetting to 0 lets the next power-on replay the tube and the sound.
        if (pSwitch->m_dEventTime > 0.0) {
            pSwitch->m_dEventTime = 0.0;
            if (pTube) pTube->m_bVisible = 0;
        }
    }
    if (pSwitch->m_dEventTime > 0.0 && pTube) {
        const double dElapsed = context.Now() - pSwitch->m_dEventTime;
        // The billboard grows with elapsed time: 0.25 s gives size 5, and at 0.5 s (size 10) the
        // tube hides.
        if (dElapsed > kGravityTubeTime)
            pTube->m_bVisible = 0;
        else
            pTube->SetBillboard(static_cast<float>(dElapsed * 20.0), static_cast<float>(dElapsed * 20.0));
    }
}

// --- Second pass ---

void StepBattery(CElementContext& context, M3DOMNode* pBattery)
{
    C3DObjectTag* pPower = context.KindTag(pBattery, CTIMLevel::kTagPower, 0);
    if (!pPower) return;
    // The battery writes 10 on every tick; it propagates only when its tag is linked.
    pPower->fValue = 10.0f;
    if (!pPower->pLinked) return;
    pBattery->m_nDriveMark = 2;
    context.Level().GetPropagation().PropagatePower(pPower, pPower->pLinked);
}

void StepPushButton(CElementContext& context, M3DOMNode* pButton)
{
    M3DOMNode* pKey = context.Child(pButton, 0);
    if (!pKey) return;
    // A press counts only while the key stays within 0.01 radians of its drawn pose and the settle
    // time has passed; otherwise the flag is cleared so the next press sounds again.
    if (std::fabs(RelativeTurn(pButton, pKey)) > 0.01f || !CPropagation::KeySettled(pButton)) {
        pKey->m_nValN = 0; // risen again
        return;
    }
    context.ReachGoal(pButton);
    // The sound plays only on the change from 0 to 1, once per press.
    if (pKey->m_nValN == 0) context.Level().GetSounds().Play(pButton, "SOUND_FX_PUSH_BUTTON");
    pKey->m_nValN = 1;
}

void RunSparks(CElementContext& context, M3DOMNode* pElement)
{
    // Each spark tag gets its sparks the first time its slot A is empty, then its effect runs one
    // tick per call.
    for (const char* pszName : {"Spark01", "Spark02"}) {
        C3DObjectTag* pTag = context.NamedTag(pElement, pszName);
        if (!pTag) continue;
        if (!pTag->pSlotA && context.Effects()) context.Effects()->CreateContactSparks(pTag);
        CGameEffects::RunOneTick(context.SlotEffect(pTag));
    }
}

void StepSwitchLever(CElementContext& context, M3DOMNode* pSwitch)
{
    M3DOMNode* pLever = context.Child(pSwitch, 0);
    // Only a turning lever acts; its body is removed on each such tick, and it keeps returning
    // until its x turn reaches -1.
    if (!pLever || pLever->m_fAngularSpeed == 0.0f) return;
    CElementStep::RemoveBody(pLever);
    if (pLever->m_vRot.x > -1.0f) return;
    // Snaps the lever to exactly -1 and stops it, so this block runs once per throw.
    CPartTurning::SetTurn(pLever, CPartTurning::kAxisX, -1.0f);
    pLever->m_fAngularSpeed = 0.0f;
    context.ReachGoal(pSwitch);
    C3DObjectTag* pSecond = pSwitch->GetTagOfKind(CTIMLevel::kTagPower, 1);
    C3DObject* pBody = pSwitch->GetObjectAt(0);
    // Sparks need power on either tag and body object 0 mirrored in y (scale -1).
    if ((PowerOf(pSwitch) != 0.0f || (pSecond && pSecond->fValue != 0.0f)) && pBody && pBody->m_vScal.y == -1.0f)
        RunSparks(context, pSwitch);
}

void StepMotor(CElementContext& context, M3DOMNode* pMotor)
{
    context.Level().GetPropagation().SetDriveMarks(0);
    M3DOMNode* pRotor = context.Part(pMotor, "tmo_power_motor_rotor");
    if (!pRotor) return;
    // Rotor speed is the negated power: power 10 gives -10, and a speed of 10 sets the loop
    // frequency to 10*3000+100 = 30100.
    pRotor->m_fRotationSpeed = -PowerOf(pMotor);
    const float fSpeed = std::fabs(pRotor->m_fRotationSpeed);
    if (fSpeed > kRotorRun) context.ReachGoal(pMotor);
    CElementSounds& sounds = context.Level().GetSounds();
    if (fSpeed > kRotorSound) {
        sounds.KeepLooping(pMotor, "SOUND_FX_MOTOR");
        sounds.SetFrequency(pMotor, "SOUND_FX_MOTOR", fSpeed * 3000.0f + 100.0f);
    } else {
        sounds.StopLooping(pMotor, "SOUND_FX_MOTOR");
    }
    if (C3DObjectTag* pAxle = pRotor->GetTagOfKind(CTIMLevel::kTagWheel, 0))
        context.Level().GetPropagation().DriveConnectedWheel(pAxle);
}

void StepBell(CElementContext& context, M3DOMNode* pBell)
{
    // The absolute power, capped at 10.
    const float v = std::fmin(std::fabs(PowerOf(pBell)), 10.0f);
    if (v > 1.0f) context.ReachGoal(pBell);
    if (M3DOMNode* pClapper = context.Part(pBell, "tmo_power_bell_clapper")) {
        // The phase advances v*tick*5 and wraps at two pi, and the clapper swings within plus or
        // minus 0.25 radians: v 10 with a tick of 0.01 adds 0.5 radians per tick.
        const double dPhase = pClapper->m_fValF + v * CElementAccess::TickLength(pBell) * 5.0;
        pClapper->m_fValF = static_cast<float>(std::fmod(dPhase, 6.2831855));
        pClapper->m_vRotRel.z = std::sin(pClapper->m_fValF) * 0.25f;
    }
    if (v > 1.0f)
        context.Level().GetSounds().KeepLooping(pBell, "SOUND_FX_BELLRING");
    else
        context.Level().GetSounds().StopLooping(pBell, "SOUND_FX_BELLRING");
}

void StepDetonator(CElementContext& context, M3DOMNode* pDetonator)
{
    // At or above 3, unlike the bulb's strict test; the power's sign is ignored.
    if (std::fmin(std::fabs(PowerOf(pDetonator)), 10.0f) >= kPowerOn)
        context.Level().GetStepper().ExplodeElement(context, pDetonator);
}

void StepArc(CElementContext& context, M3DOMNode* pArc)
{
    const float fPower = PowerOf(pArc);
    if (fPower > 1.0f) context.ReachGoal(pArc);
    // The crackle sound plays at most once a second.
    if (context.Now() - pArc->m_dEventTime > 1.0) {
        context.Level().GetSounds().Play(pArc, "SOUND_FX_POWER_LIGHTNING");
        pArc->m_dEventTime = context.Now();
    }
    if (fPower <= 0.5f) return;
    // Heat along the lightning's seven points.
    const double dNow = context.Now();
    // Power fraction times the fractional part of the clock: power 5 at time 12.4 gives 0.5*0.4 =
    // 0.2, a sawtooth that restarts each second.
    const float v = std::fmin(fPower, 10.0f) / 10.0f * static_cast<float>(dNow - std::floor(dNow));
    CPolyline outline;
    if (CGameEffects* pEffects = context.Effects()) pEffects->BuildCandleFlameOutline(v, pArc->m_vPos, &outline);
    // Each outline point heats with 0.5 and the arc passed on.
    for (int i = 0; i < outline.GetPointCount(); ++i)
        context.Level().GetStepper().HeatAtPoint(context, outline.GetPoint(i), 0.5f, pArc);
}

void StepGauge(CElementContext& context, M3DOMNode* pGauge)
{
    C3DObjectTag* pSecond = pGauge->GetTagOfKind(CTIMLevel::kTagPower, 1);
    // The larger of the two power tags, capped at 10.
    float v = std::fmax(PowerOf(pGauge), pSecond ? pSecond->fValue : 0.0f);
    v = std::fmin(v, 10.0f);
    if (v > 1.0f) context.ReachGoal(pGauge);
    if (M3DOMNode* pNeedle = context.Child(pGauge, 0)) {
        // Power 0 aims at 0.785 (45 degrees), 5 at 0, 10 at -0.785; each tick the needle closes 3
        // times the tick length of the remaining gap.
        const float fTarget = 0.7853982f - v * 1.5707964f / 10.0f;
        pNeedle->m_vRotRel.z += static_cast<float>((fTarget - pNeedle->m_vRotRel.z) * 3.0 * CElementAccess::TickLength(pGauge));
    }
}

} // namespace

void RegisterPowerSteps(CElementRules& rules)
{
    // Bulb and gravity switch step in the first pass, the rest in the late pass.
    rules.Add(kBulb).pfnStep = StepBulb;
    rules.Add(kGravitySwitch).pfnStep = StepGravitySwitch;
    rules.Add(kBattery).pfnStepLate = StepBattery;
    rules.Add(kPushButton).pfnStepLate = StepPushButton;
    rules.Add(kPowerSwitch).pfnStepLate = StepSwitchLever;
    rules.Add(kMotor).pfnStepLate = StepMotor;
    rules.Add(kBell).pfnStepLate = StepBell;
    rules.Add(kDetonator).pfnStepLate = StepDetonator;
    rules.Add(kArc).pfnStepLate = StepArc;
    rules.Add(kGauge).pfnStepLate = StepGauge;
}
