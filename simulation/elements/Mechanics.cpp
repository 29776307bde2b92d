// Mechanics and gears: catapult, spring, trap door, hammer, gear pair, belt
// gears, seesaw and mounted bar, wheel on a hinge.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include <ode/ode.h>

#include "scene/C3DObject.h"
#include "scene/CPhysWorld.h"
#include "scene/CPhysBody.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CElementPhysics.h"
#include "simulation/CTIMLevel.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/CElementRules.h"
#include "simulation/elements/CMovingPartPose.h"
#include "simulation/elements/CommonRules.h"
#include "simulation/elements/ElementFamilies.h"

using namespace elementrules;

namespace {

enum { kCatapult = 3, kSpring = 4, kTrapDoor = 11, kHammer = 27, kGearPair = 30, kMountedBar = 66, kHingeWheel = 87 };

constexpr const char* kSlingName = "tmo_catapult_sling";
// The arm's boxes count 1.0 deep in the physics though they are 0.1 deep;
// at this density its push swings it up to its stop and throws the ball.
constexpr float kSlingDensity = 10.0f;

constexpr const char* kBoardName = "tmo_trap_door_board";
constexpr const char* kLeverName = "tmo_trap_door_lever";
constexpr float kBoardDensity = 1.0f;
constexpr float kLeverDensity = 5.0f;
constexpr float kLeverMaxForce = 0.025f;
constexpr float kLeverRange = 1.0471976f;     // 60 degrees
constexpr float kOpeningTurn = 0.3926991f;    // 22.5 degrees: the lever opens the door past it
constexpr float kBoardMaxForce = 0.05f;
constexpr float kBoardRange = 1.5707964f;     // the board falls open by a quarter turn

constexpr const char* kBarName = "tmo_mounted_bar_bar";
constexpr float kBarMaxForce = 0.01f;
constexpr float kWheelMaxForce = 0.01f;

// --- Moving parts of a flipped or turned element ----------------------------------------

// Before the bodies are built, each moving part takes the element's mirror
// and turn over and then stands absolute (the run snapshot is restored
// afterwards, so the placed element keeps its parts as they were). Tags
// follow at once, so hinges find the mirrored, turned pivots. A plain
// element stays untouched.
void TakeElementPose(CElementContext& context, M3DOMNode* pElement, std::initializer_list<M3DOMNode*> aParts)
{
    if (!CMovingPartPose::NeedsPose(pElement)) return;
    for (M3DOMNode* pPart : aParts) {
        if (!pPart || pPart == pElement) continue;
        const CMovingPartPose::SPose pose = CMovingPartPose::Compute(pElement, pPart);
        pPart->m_bRelativePosition = 0;
        pPart->m_vPos = pose.vPos;
        pPart->m_vTargetPos = pPart->m_vPos;
        pPart->m_bRelativeRotation = 0;
        pPart->m_vRot.z = pose.fTurnZ;
        pPart->SetScale(pose.vScale, 1);
    }
    if (M3DOMScene* pScene = context.Scene()) pScene->Refresh(pElement);
}

// --- Catapult ---------------------------------------------------------------------------

void BuildCatapult(CElementContext& context, M3DOMNode* pElement)
{
    M3DOMNode* pSling = context.Part(pElement, kSlingName);
    TakeElementPose(context, pElement, {pSling});
    BuildBodies(context, pElement);
    CPhysBody* pBody = pSling ? pSling->GetBody() : nullptr;
    if (!pBody) return;
    pBody->SetDensity(kSlingDensity);
    CElementPhysics::SetDynamic(pSling, 0);
}

void SyncCatapult(CElementContext& context, M3DOMNode* pElement)
{
    PoseCopy(context, context.Part(pElement, kSlingName));
}

// --- Trap door ----------------------------------------------------------------------------

void BuildTrapDoor(CElementContext& context, M3DOMNode* pElement)
{
    M3DOMNode* pBoard = context.Part(pElement, kBoardName);
    M3DOMNode* pLever = context.Part(pElement, kLeverName);
    TakeElementPose(context, pElement, {pBoard, pLever});
    BuildBodies(context, pElement);
    if (pBoard && pBoard->GetBody()) {
        pBoard->GetBody()->SetDensity(kBoardDensity);
        CElementPhysics::SetDynamic(pBoard, 0);
    }
    C3DObjectTag* pPivot = context.NamedTag(pElement, "Mechanic02");
    if (!pLever || !pLever->GetBody() || !pPivot) return;
    pLever->GetBody()->SetDensity(kLeverDensity);
    CElementPhysics::SetDynamic(pLever, 1);
    float fLow = 0.0f, fHigh = 0.0f;
    LeverStops(CElementContext::FlipSign(pLever), kLeverRange, 1, &fLow, &fHigh);
    context.Physics().CreateHinge(pLever->GetBody(), nullptr, pPivot->vWorldPosition, kLeverMaxForce, 1, fLow,
                                  fHigh);
}

// The board drops on the first tick that the lever has turned past the
// opening angle: it is hinged at Mechanic01 to the door, free at first and
// then held by stops at a quarter turn.
void OpenTrapDoor(CElementContext& context, M3DOMNode* pElement, M3DOMNode* pBoard)
{
    pElement->m_nValN = 1;
    C3DObjectTag* pHinge = context.NamedTag(pElement, "Mechanic01");
    if (pBoard && pBoard->GetBody() && pHinge) {
        CElementPhysics::SetDynamic(pBoard, 1);
        CPhysBody* pDoor = pElement->GetBody();
        const CVector3& vAnchor = pHinge->vWorldPosition;
        context.Physics().CreateHinge(pBoard->GetBody(), pDoor, vAnchor, kBoardMaxForce, 0);
        float fLow = 0.0f, fHigh = 0.0f;
        LeverStops(CElementContext::FlipSign(pElement), kBoardRange, 0, &fLow, &fHigh);
        context.Physics().CreateHinge(pBoard->GetBody(), pDoor, vAnchor, 0.0f, 1, fLow, fHigh);
    }
    context.ReachGoal(pElement);
    context.PlaySound("SOUND_FX_TRAP_DOOR");
}

void SyncTrapDoor(CElementContext& context, M3DOMNode* pElement)
{
    M3DOMNode* pBoard = context.Part(pElement, kBoardName);
    M3DOMNode* pLever = context.Part(pElement, kLeverName);
    PoseCopy(context, pBoard);
    PoseCopy(context, pLever);
    if (pElement->m_nValN == 0 && pLever && std::fabs(RelativeTurn(pElement, pLever)) > kOpeningTurn)
        OpenTrapDoor(context, pElement, pBoard);
}

// --- Bars and wheels -------------------------------------------------------------------------

void BuildMountedBar(CElementContext& context, M3DOMNode* pElement)
{
    M3DOMNode* pBar = context.Child(pElement, 0);
    // The seesaw (the same kind) turns its board on its own and keeps it as drawn.
    if (pBar && std::strcmp(pBar->GetName(), kBarName) == 0) TakeElementPose(context, pElement, {pBar});
    BuildBodies(context, pElement);
    C3DObjectTag* pMount = context.NamedTag(pElement, "MountBar");
    if (pBar && pBar->GetBody() && pMount)
        context.Physics().CreateHinge(pBar->GetBody(), nullptr, pMount->vWorldPosition, kBarMaxForce, 0);
}

void BuildHingeWheel(CElementContext& context, M3DOMNode* pElement)
{
    CPhysBody* pBody = context.Physics().CreateFreeBody(pElement);
    C3DObjectTag* pAxle = context.KindTag(pElement, CTIMLevel::kTagWheel, 0);
    if (!pBody || !pAxle) return;
    CElementPhysics::SetDynamic(pElement, 1);
    dJointID hinge =
        context.Physics().CreateHinge(pBody, nullptr, pAxle->vWorldPosition, kWheelMaxForce, 0);
    pElement->SetBehaviour(hinge);
}

} // namespace

void RegisterMechanics(CElementRules& rules)
{
    for (int nKey : {static_cast<int>(kSpring), static_cast<int>(kHammer), static_cast<int>(kGearPair),
                     static_cast<int>(CElementRules::kBeltGear)})
        rules.Add(nKey).pfnBuild = BuildPlain;
    rules.Add(kCatapult).pfnBuild = BuildCatapult;
    rules.Add(kCatapult).pfnSync = SyncCatapult;
    rules.Add(kTrapDoor).pfnBuild = BuildTrapDoor;
    rules.Add(kTrapDoor).pfnSync = SyncTrapDoor;
    rules.Add(kMountedBar).pfnBuild = BuildMountedBar;
    rules.Add(kMountedBar).pfnSync = SyncFirstChild;
    rules.Add(kHingeWheel).pfnBuild = BuildHingeWheel;
    rules.Add(kHingeWheel).pfnSync = SyncSelf;
}

// --- Behaviour per tick -------------------------------------------------------------------------

namespace {

constexpr float kSlingMaxForce = 0.1f;
constexpr float kSlingRange = 0.7853982f;
constexpr float kSlingPush = 100.0f;
constexpr float kFlapSpeed = 30.0f;
constexpr float kTippingTarget = 1.5707964f;
constexpr float kTippingSlack = 1.1f;

// A triggered catapult lets its sling go: the sling swings up about its
// hinge, pushed once; it fires once.
void StepCatapult(CElementContext& context, M3DOMNode* pCatapult)
{
    if (pCatapult->m_fValF != 1.0f) return;
    pCatapult->m_fValF = 2.0f;
    pCatapult->m_dEventTime = context.Now();
    context.ReachGoal(pCatapult);
    context.Level().GetSounds().Play(pCatapult, "SOUND_FX_CATAPULT");
    M3DOMNode* pSling = context.Child(pCatapult, 0);
    C3DObjectTag* pAxle = context.NamedTag(pCatapult, "Mechanic01");
    if (!pSling || !pAxle || !pSling->GetBody()) return;
    CElementPhysics::SetDynamic(pSling, 1);
    float fLow = 0.0f, fHigh = 0.0f;
    LeverStops(CElementContext::FlipSign(pSling), kSlingRange, 1, &fLow, &fHigh);
    context.Physics().CreateHinge(pSling->GetBody(), pCatapult->GetBody(), pAxle->vWorldPosition, kSlingMaxForce, 1,
                                  fLow, fHigh);
    C3DObjectTag* pAmmo = context.NamedTag(pSling, "Ammo");
    if (!pAmmo) return;
    // Up in the catapult's own frame: a turned catapult throws along its turn.
    const float fTurn = pCatapult->m_vRot.z;
    const CVector3 vPush(-std::sin(fTurn) * kSlingPush, std::cos(fTurn) * kSlingPush, 0.0f);
    pSling->GetBody()->AddForceAtPosition(vPush, pAmmo->vWorldPosition);
}

// A wheel on a hinge that nothing drives passes its own turn on.
void StepHingeWheel(CElementContext& context, M3DOMNode* pWheel)
{
    if (pWheel->m_nDriveMark == 2) return;
    CPhysWorld* pWorld = context.World();
    dJointID hinge = static_cast<dJointID>(pWheel->GetBehaviour());
    C3DObjectTag* pAxle = pWheel->GetTagOfKind(CTIMLevel::kTagWheel, 0);
    if (!pWorld || !hinge || !pAxle) return;
    const float fRate = static_cast<float>(dJointGetHingeAngleRate(hinge));
    if (std::fabs(fRate) > 0.001f) pWheel->m_fRotationSpeed = fRate;
    M3DOMNode* pOther = pAxle->pLinked ? CElementContext::TagNode(pAxle->pLinked) : nullptr;
    if (pOther && pOther->m_nID == kHingeWheel) pWheel->m_fRotationSpeed *= 0.99f;
    context.Level().GetPropagation().DriveConnectedWheel(pAxle);
}

// The spring's flap swings once after a throw.
void StepSpringFlap(CElementContext& context, M3DOMNode* pSpring)
{
    if (pSpring->m_fValF != 1.0f) return;
    C3DObject* pFlap = pSpring->GetObjectAt(0);
    const double dAngle = (context.Now() - pSpring->m_dEventTime) * kFlapSpeed;
    if (dAngle >= 3.1415927) {
        if (pFlap) pFlap->m_fFrameBlend = 0.0f;
        pSpring->m_fValF = 2.0f;
    } else if (pFlap) {
        pFlap->m_nFrameStart = 0;
        pFlap->m_nFrameEnd = 1;
        pFlap->m_fFrameBlend = static_cast<float>(std::sin(dAngle) * 0.5);
    }
}

} // namespace

void RegisterMechanicSteps(CElementRules& rules)
{
    rules.Add(kCatapult).pfnStep = StepCatapult;
    rules.Add(kHingeWheel).pfnStep = StepHingeWheel;
    rules.Add(kSpring).pfnStepLate = StepSpringFlap;
}
