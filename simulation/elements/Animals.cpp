// Animals: the robot on its three driven wheels, the mouse and the frog.
#include "simulation/CElementAccess.h"
#include "simulation/CTIMLevel.h"
#include <cmath>

#include "scene/C3DObject.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOMNode.h"
#include "simulation/CElementPhysics.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CommonRules.h"
#include "simulation/elements/ElementFamilies.h"

using namespace elementrules;

namespace {

enum { kRobot = 12, kMouse = 85, kFrog = 86 };

constexpr int kRobotWheels = 3;
// Fields in the order bounce, friction, density (as read back in BuildRobot), so the wheels below
// grip twice as hard as the robot's body (friction 0.6 against 0.3).
const SMaterial kRobotMaterial = {0.1f, 0.3f, 0.5f};
const SMaterial kWheelMaterial = {0.2f, 0.6f, 0.5f};
constexpr float kWheelHingeForce = 0.05f;
// The wheels' motors while the robot drives: force and turning speed (the
// sign of the robot's facing makes it drive forwards).
constexpr float kWheelMotorForce = 0.1f;
// UpdateRobot multiplies this by the facing: a robot whose lamp has a negative x scale gets +10,
// any other robot -10.
constexpr float kWheelMotorSpeed = -10.0f;

const SMaterial kAnimalMaterial = {0.1f, 0.3f, 0.3f};
// The mouse's feet turn 4 radians per second of its run.
constexpr float kFeetSpeed = 4.0f;
// One full turn (2π) as a float; SyncMouse wraps the feet angle with it, so after 2 seconds of run
// the spin is fmod(8, 6.283) ≈ 1.717 rad.
constexpr float kTurn = 6.2831855f;

// --- Robot ---------------------------------------------------------------------------------

void SetupRobot(CElementContext& context, M3DOMNode* pElement) { UpdateRobot(context, pElement); }

// Builds the robot as a free body, then hinges each of its first three children (the wheels) to it
// at the wheel's position. The hinge handle is kept as the wheel's behaviour, which UpdateRobot
// casts back to drive the motor. A missing child is skipped (Child logs it once); a wheel that got
// no body gets no hinge, and UpdateRobot skips it too.
void BuildRobot(CElementContext& context, M3DOMNode* pElement)
{
    CPhysBody* pBody = BuildFree(context, pElement, kRobotMaterial);
    for (int i = 0; i < kRobotWheels; ++i) {
        M3DOMNode* pWheel = context.Child(pElement, i);
        if (!pWheel) continue;
        std::vector<CPhysBody*> aBodies;
        context.Physics().CreateBodies(pWheel, 0, &aBodies);
        CElementPhysics::SetMaterial(aBodies, kWheelMaterial.fBounce, kWheelMaterial.fFriction,
                                     kWheelMaterial.fDensity);
        if (!pWheel->GetBody()) continue;
        dJointID hinge = context.Physics().CreateHinge(pWheel->GetBody(), pBody, pWheel->m_vPos, kWheelHingeForce, 0);
        pWheel->SetBehaviour(hinge);
    }
    // Runs once the hinges exist, so the motors and the lamp start in the robot's stored on or off
    // state.
    UpdateRobot(context, pElement);
    // With -1, LoopSound asks for a free channel instead of reusing a stale one; when the robot is
    // off, nothing is stopped.
    pElement->m_nSoundChannel = -1;
    context.LoopSound(pElement, "SOUND_FX_ROBOT", pElement->m_fValF != 0.0f);
}

// Uses GetChild rather than context.Child, so a robot that lacks a wheel logs no warning on every
// sync.
void SyncRobot(CElementContext& context, M3DOMNode* pElement)
{
    PoseCopyWithGoals(context, pElement, pElement);
    for (int i = 0; i < kRobotWheels; ++i) {
        if (M3DOMNode* pWheel = pElement->GetChild(i)) PoseCopyWithGoals(context, pElement, pWheel);
    }
}

// --- Mouse and frog --------------------------------------------------------------------------

void BuildAnimal(CElementContext& context, M3DOMNode* pElement) { BuildFree(context, pElement, kAnimalMaterial); }

// The feet take an absolute rotation: the mouse's own z angle plus a spin driven by the run time
// that StepMouseRun counts up.
void SyncMouse(CElementContext& context, M3DOMNode* pElement)
{
    PoseCopyWithGoals(context, pElement, pElement);
    if (M3DOMNode* pFeet = context.Child(pElement, 0)) {
        pFeet->m_bRelativeRotation = 0;
        pFeet->m_vRot.z =
            pElement->m_vRot.z + static_cast<float>(std::fmod(pElement->m_dEventTime * kFeetSpeed, kTurn));
    }
}

} // namespace

// The robot counts as on for any nonzero value. Without a physics world, the motors are left alone
// but the lamp shader still changes. When off, each motor keeps its force with a target speed of
// 0.
void UpdateRobot(CElementContext& context, M3DOMNode* pRobot)
{
    if (!pRobot) return;
    const int bOn = pRobot->m_fValF != 0.0f;
    C3DObject* pLamp = context.Object(pRobot, 0);
    const float fFacing = pLamp && pLamp->m_vScale.x < 0.0f ? -1.0f : 1.0f;
    if (CPhysWorld* pWorld = context.World()) {
        for (int i = 0; i < kRobotWheels; ++i) {
            M3DOMNode* pWheel = pRobot->GetChild(i);
            if (!pWheel || !pWheel->GetBody()) continue;
            const float fSpeed = bOn ? kWheelMotorSpeed * fFacing : 0.0f;
            pWorld->SetHingeMotor(static_cast<dJointID>(pWheel->GetBehaviour()), kWheelMotorForce, fSpeed);
        }
    }
    context.ShowShader(pLamp, bOn ? "robot_green" : "robot_red");
}

// The mouse and the frog share BuildAnimal; the frog has no sync and is only marked free.
void RegisterAnimals(CElementRules& rules)
{
    rules.Add(kRobot).pfnSetup = SetupRobot;
    rules.Add(kRobot).pfnBuild = BuildRobot;
    rules.Add(kRobot).pfnSync = SyncRobot;
    rules.Add(kMouse).pfnBuild = BuildAnimal;
    rules.Add(kMouse).pfnSync = SyncMouse;
    rules.Add(kFrog).pfnBuild = BuildAnimal;
    rules.Add(kFrog).bFree = 1;
}

// --- Behaviour per tick -------------------------------------------------------------------------

namespace {

constexpr double kMouseRunTime = 5.0;
constexpr float kMousePush = 0.1f;

// A started mouse runs along its Force tag for five seconds of run time.
void StepMouseRun(CElementContext& context, M3DOMNode* pMouse)
{
    // Only value 1 runs; the rule sets 2 once the run is over, so later ticks return here.
    if (pMouse->m_fValF != 1.0f) return;
    C3DObjectTag* pForce = context.KindTag(pMouse, 12, 0);
    if (pForce && pMouse->GetBody())
        pMouse->GetBody()->AddForceAtPosition(pForce->vWorldDirection * kMousePush, pForce->vWorldPosition);
    // The same time drives the feet spin in SyncMouse. The value switches to 2 on the first tick
    // whose total passes 5.0, not on one that reaches it exactly.
    pMouse->m_dEventTime += CElementAccess::TickLength(pMouse);
    if (pMouse->m_dEventTime > kMouseRunTime) pMouse->m_fValF = 2.0f;
}

} // namespace

void RegisterAnimalSteps(CElementRules& rules) { rules.Add(kMouse).pfnStepLate = StepMouseRun; }
