/*
 * Decides, for each touching pair of bodies the physics world reports, which game effects the
 * touch sets off and whether the contact is kept. The world's callback is a plain function, so a
 * static pointer names the one active rule set; Install and Uninstall keep that pointer and the
 * world's callback in step. OnContact resolves each body to its part and owning element, then runs
 * the rules in a fixed order. In that order, early rules (zeppelins, creatures, touches too soft
 * to count) can end the handling before sounds, impact actions, nitro and cutting. Many effects
 * only set a state value on an element, which later ticks act on.
 */
#include "simulation/CContactRules.h"

#include "scene/C3DObject.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysContact.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOMNode.h"
#include "simulation/CElementAccess.h"
#include "simulation/CTIMLevel.h"
#include "simulation/ILevelHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Element kinds are compared with the m_nID of the owning element; the two tag codes are kinds
// passed to KindTag.
enum {
    kKindCatapult = 3,
    kKindSpring = 4,
    kKindRobot = 12,
    kKindNitro = 56,
    kKindZeppelin = 62,
    kKindBalloon = 71,
    kKindLamp = 74,
    kKindMouse = 85,
    kKindFrog = 86,
    kTagHeat = 3,
    kTagForce = 12
};

const char* const kArrowName = "tmo_rope_crossbow_arrow";
const char* const kLeverName = "tmo_power_switch_lever";
const char* const kPumpName = "tmo_heat_blowtorch_pump";
const char* const kBellowsLeverName = "tmo_wind_bellows_lever";
const char* const kSeesawName = "tmo_rope_seesaw_lever";

// IsKind answers 0 for a null node.
int IsKind(const M3DOMNode* p, int nKind) { return p && p->m_nID == nKind; }
int IsCandle(const M3DOMNode* p) { return CElementAccess::NameHas(p, "tmo_candle"); }
int Is(const M3DOMNode* p, const char* pszName) { return CElementAccess::NameIs(p, pszName); }

} // namespace

CContactRules* CContactRules::s_pActive = nullptr;

// The rules own their element access, which the destructor deletes after the callback is taken
// out.
CContactRules::CContactRules(CTIMLevel* pLevel) : m_pLevel(pLevel), m_pAccess(new CElementAccess(pLevel)) {}

CContactRules::~CContactRules()
{
    // Uninstalling first clears s_pActive, so Callback no longer reaches rules that are being
    // destroyed.
    Uninstall();
    delete m_pAccess;
}

void CContactRules::Install(CPhysWorld* pWorld)
{
    // Uninstalling first releases any earlier world, so one rule set is hooked to at most one
    // world; a null world leaves these rules hooked to none.
    Uninstall();
    if (!pWorld) return;
    m_pWorld = pWorld;
    // Installing replaces whatever rule set was active before, for every world, since Callback
    // reads only s_pActive.
    s_pActive = this;
    pWorld->SetContactCallback(&CContactRules::Callback);
}

void CContactRules::Uninstall()
{
    // The world's callback is cleared only while it is still Callback and these rules are the
    // active ones, so uninstalling stale rules does not unhook newer ones.
    if (m_pWorld && m_pWorld->GetContactCallback() == &CContactRules::Callback && s_pActive == this)
        m_pWorld->SetContactCallback(nullptr);
    if (s_pActive == this) s_pActive = nullptr;
    m_pWorld = nullptr;
}

int CContactRules::Callback(CPhysContact* pContact)
{
    // Without active rules or without a contact, the pair keeps touching.
    return s_pActive && pContact ? s_pActive->OnContact(*pContact) : 1;
}

float CContactRules::ImpactSpeed(const CPhysContact& c)
{
    // The normal points from the second body to the first: the first closes
    // in while its velocity relative to the second points against it.
    const CVector3 v = c.vFirstVelocity - c.vSecondVelocity;
    // Only x and y count. Example: first moving at (2,0), second at (-1,0), normal (-1,0): v is
    // (3,0), the dot product is -3, and the impact speed is 3. Bodies moving apart give 0.
    return std::max(0.0f, -(v.x * c.vNormal.x + v.y * c.vNormal.y));
}

float CContactRules::TagDistance(const CPhysContact& c, const M3DOMNode* pNode, const char* pszTag) const
{
    C3DObjectTag* pTag = m_pAccess->Tag(pNode, pszTag);
    // A missing tag counts as very far away, so no radius test passes.
    if (!pTag) return 1.0e9f;
    const float dx = pTag->vWorldPosition.x - c.vPoint.x, dy = pTag->vWorldPosition.y - c.vPoint.y;
    return std::sqrt(dx * dx + dy * dy);
}

int CContactRules::OnContact(const CPhysContact& c)
{
    SSide a, b;
    a.pBody = c.pFirst;
    b.pBody = c.pSecond;
    a.pNode = a.pBody ? a.pBody->GetOwner() : nullptr;
    b.pNode = b.pBody ? b.pBody->GetOwner() : nullptr;
    // A body without an owning node keeps the contact and triggers nothing.
    if (!a.pNode || !b.pNode) return 1;
    a.pOwner = CElementAccess::Root(a.pNode);
    b.pOwner = CElementAccess::Root(b.pNode);

    TargetGoals(a, b);
    const int bRobot = RobotButtons(c, a, b);
    // Goal, robot, nail, lever and candle rules run on every touch, whatever its speed. Balloon a
    // against nail b is checked only when no robot is in the pair; balloon b against nail a is
    // always checked.
    if (!bRobot) Nails(c, a, b);
    Nails(c, b, a);
    // The lever rule is tried only with b as the lever; candles are tried on both sides.
    SwitchLever(b);
    Candles(c, b);
    Candles(c, a);
    // A hard enough zeppelin touch ends the handling here with the contact kept: no sound, impact
    // action, nitro or cut follows, even when no zeppelin was toggled.
    if ((IsKind(a.pOwner, kKindZeppelin) || IsKind(b.pOwner, kKindZeppelin)) &&
        ImpactSpeed(c) > kZeppelinImpact) {
        for (const SSide* p : {&a, &b}) {
            if (!IsKind(p->pOwner, kKindZeppelin) || p->pOwner->m_fValF != 0.0f) continue;
            m_pLevel->GetHost()->ToggleElement(p->pOwner);
            m_pLevel->GetSounds().Play(p->pOwner, "SOUND_FX_ZEPPELIN");
        }
        return 1;
    }
    // A frog or mouse hit above the creature speed also ends the handling with the contact kept.
    if (Creatures(c, a, b)) return 1;
    int bLoud = 0;
    // Touches that fail the filter keep the contact without sounds or actions; bLoud is only
    // meaningful once the filter passes.
    if (!FilterImpact(c, a, b, &bLoud)) return 1;
    if (bLoud) {
        // The sound is chosen by the kind of a's element only.
        if (const char* pszSound = CollisionSound(a.pOwner->m_nID))
            m_pLevel->GetSounds().Play(a.pOwner, pszSound, CollisionVolume(c.fPointSpeedSq));
    }
    ImpactAction(c, a, b, bLoud);
    // Nitro is only reached by touches that passed the filter and the earlier rules.
    if ((IsKind(a.pOwner, kKindNitro) || IsKind(b.pOwner, kKindNitro)) && ImpactSpeed(c) > kNitroImpact) {
        for (const SSide* p : {&a, &b})
            if (IsKind(p->pOwner, kKindNitro)) p->pOwner->m_nValN = 1; // explodes in the next tick
        return 1;
    }
    // A cut answers 0, so the two bodies pass through each other in this step.
    return Cut(c, a, b) ? 0 : 1;
}

void CContactRules::TargetGoals(const SSide& a, const SSide& b)
{
    // An element whose linked node is the other side's element reaches its goal on touch; the flag
    // test skips elements already marked as reached.
    if (a.pOwner->m_pLinkedNode == b.pOwner && !a.pOwner->m_bTargetReached)
        m_pLevel->OnGoalReached(a.pOwner, 1);
    if (b.pOwner->m_pLinkedNode == a.pOwner && !b.pOwner->m_bTargetReached)
        m_pLevel->OnGoalReached(b.pOwner, 1);
}

int CContactRules::RobotButtons(const CPhysContact& c, const SSide& a, const SSide& b)
{
    const int bRobot = IsKind(a.pOwner, kKindRobot) || IsKind(b.pOwner, kKindRobot);
    // Answers whether a robot is in the pair, even when the touch is too fast to press. Pressing
    // needs a normal speed below kPressSpeed (-0.25).
    if (!bRobot || c.fNormalSpeed >= kPressSpeed) return bRobot;
    if (IsKind(b.pOwner, kKindRobot)) PressRobot(c, b);
    // The second test avoids a second press when both sides belong to the same robot.
    if (IsKind(a.pOwner, kKindRobot) && a.pOwner != b.pOwner) PressRobot(c, a);
    return 1;
}

void CContactRules::PressRobot(const CPhysContact& c, const SSide& robot)
{
    M3DOMNode* pRobot = robot.pOwner;
    const double dNow = CElementAccess::Now(pRobot);
    if (TagDistance(c, pRobot, "Button") >= kButtonRadius) return;
    // A robot toggled no more than kRobotRepeat seconds ago ignores the press; an event time of 0
    // always lets it through.
    if (pRobot->m_dEventTime != 0.0 && dNow - pRobot->m_dEventTime <= kRobotRepeat) return;
    m_pLevel->GetHost()->ToggleElement(pRobot);
    pRobot->m_dEventTime = dNow;
    // After the toggle, a non-zero F value keeps the robot's loop sound playing and zero stops it.
    if (pRobot->m_fValF != 0.0f)
        m_pLevel->GetSounds().KeepLooping(pRobot, "SOUND_FX_ROBOT");
    else
        m_pLevel->GetSounds().StopLooping(pRobot, "SOUND_FX_ROBOT");
}

void CContactRules::Nails(const CPhysContact& c, const SSide& balloon, const SSide& nail)
{
    // Only parts whose names contain _nail, and only balloons whose N value is still 0, take part.
    if (!CElementAccess::NameHas(nail.pNode, "_nail") || !IsKind(balloon.pOwner, kKindBalloon) ||
        balloon.pOwner->m_nValN != 0)
        return;
    // Example: a contact 0.1 from the Pike tag bursts the balloon on the hammer nail (radius 0.14)
    // but not on any other nail (0.05).
    const float fRadius = Is(nail.pNode, "tmo_hammer_nail") ? kHammerNailRadius : kNailRadius;
    if (TagDistance(c, nail.pNode, "Pike") < fRadius) balloon.pOwner->m_nValN = 1; // bursts next tick
}

void CContactRules::SwitchLever(const SSide& b)
{
    // The lever reacts only while its rotation x is exactly 1. Every such touch sets its angular
    // speed to -10, and N records that the switch sound was played, so the sound plays once.
    if (!Is(b.pNode, kLeverName) || b.pNode->m_vRot.x != 1.0f) return;
    b.pNode->m_fAngularSpeed = -10.0f;
    if (b.pNode->m_nValN != 0) return;
    m_pLevel->GetSounds().Play(b.pOwner, "SOUND_FX_POWER_SWITCH");
    b.pNode->m_nValN = 1;
}

void CContactRules::Candles(const CPhysContact& c, const SSide& side)
{
    M3DOMNode* pCandle = side.pOwner;
    // Only a candle whose F value is exactly 1 is toggled, and only when the contact lies within
    // kCandleRadius of its heat tag; comparing squared distances avoids the square root.
    if (!IsCandle(pCandle) || pCandle->m_fValF != 1.0f) return;
    C3DObjectTag* pHeat = m_pAccess->KindTag(pCandle, kTagHeat, 0);
    if (!pHeat) return;
    const float dx = pHeat->vWorldPosition.x - c.vPoint.x, dy = pHeat->vWorldPosition.y - c.vPoint.y;
    if (dx * dx + dy * dy < kCandleRadius * kCandleRadius) m_pLevel->GetHost()->ToggleElement(pCandle);
}

int CContactRules::Creatures(const CPhysContact& c, const SSide& a, const SSide& b)
{
    if (IsKind(a.pOwner, kKindFrog) || IsKind(b.pOwner, kKindFrog)) {
        // Frogs take precedence: a pair with a frog is never tested for mice, even when the frog
        // hit is too soft and 0 is answered.
        if (ImpactSpeed(c) <= kCreatureImpact) return 0;
        for (const SSide* p : {&a, &b})
            if (IsKind(p->pOwner, kKindFrog) && p->pOwner->m_fValF == 0.0f) Frog(*p);
        return 1;
    }
    if (IsKind(a.pOwner, kKindMouse) || IsKind(b.pOwner, kKindMouse)) {
        if (ImpactSpeed(c) <= kCreatureImpact) return 0;
        for (const SSide* p : {&a, &b})
            if (IsKind(p->pOwner, kKindMouse) && p->pOwner->m_fValF == 0.0f) Mouse(*p);
        return 1;
    }
    return 0;
}

void CContactRules::Frog(const SSide& side)
{
    M3DOMNode* pFrog = side.pOwner;
    m_pLevel->GetSounds().Play(pFrog, "SOUND_FX_FROG");
    if (C3DObjectTag* pForce = m_pAccess->KindTag(pFrog, kTagForce, 0)) {
        // The jump pushes the frog's body along its force tag's direction, scaled by 25, at the
        // tag's position. Without a force tag or a body, only the sound, the goal and the flag
        // remain.
        if (side.pBody)
            side.pBody->AddForceAtPosition(pForce->vWorldDirection * 25.0f, pForce->vWorldPosition);
    }
    m_pLevel->OnGoalReached(pFrog);
    pFrog->m_fValF = 1.0f;
}

void CContactRules::Mouse(const SSide& side)
{
    m_pLevel->GetSounds().Play(side.pOwner, "SOUND_FX_MOUSE");
    m_pLevel->OnGoalReached(side.pOwner);
    side.pOwner->m_dEventTime = 0.0;
    side.pOwner->m_fValF = 1.0f;
}

int CContactRules::FilterImpact(const CPhysContact& c, const SSide& a, const SSide& b, int* pbLoud) const
{
    // A touch counts when its normal speed is below -0.5 and its squared point speed is above
    // 0.15, each test applying only while enabled. It is loud below -1.0 and above 1.0. Example:
    // normal speed -0.8 and squared speed 0.5 count but are quiet. With both tests off (an arrow),
    // every touch counts and is loud.
    int bNormalTest = 1, bPointTest = 1;
    auto Either = [&](const char* pszName) { return Is(a.pNode, pszName) || Is(b.pNode, pszName); };
    if (Either(kArrowName)) {
        bNormalTest = bPointTest = 0;
    } else if (IsKind(a.pOwner, kKindLamp) || IsKind(b.pOwner, kKindLamp) || Either(kPumpName) ||
               Either(kLeverName)) {
        // A seesaw touching a lamp, pump or lever skips only the normal-speed test.
        if (Either(kSeesawName)) bNormalTest = 0;
    }
    if ((bNormalTest && c.fNormalSpeed >= -0.5f) || (bPointTest && c.fPointSpeedSq <= 0.15f)) return 0;
    *pbLoud = !((bNormalTest && c.fNormalSpeed >= -1.0f) || (bPointTest && c.fPointSpeedSq <= 1.0f));
    return 1;
}

const char* CContactRules::CollisionSound(int nKind)
{
    switch (nKind) {
    case 18:
        return "SOUND_FX_BALL_STEEL";
    case 14:
    case 79:
        return "SOUND_FX_BALL_BASKET";
    case 16:
        return "SOUND_FX_BALL_BILLARD";
    case 13:
        return "SOUND_FX_BALL_BEACH";
    case 15:
        return "SOUND_FX_BALL_TENNIS";
    case 17:
        return "SOUND_FX_BALL_TABLETENNIS";
    case 2:
    case 80:
    case 81:
    case 82:
    case 83:
        return "SOUND_FX_DOMINO";
    case 1:
        return "SOUND_FX_CRATE";
    case 76:
    case 77:
    case 78:
        return "SOUND_FX_BOMB";
    case 70:
        return "SOUND_FX_BUCKET";
    case 68:
        return "SOUND_FX_CAGE";
    case 69:
        return "SOUND_FX_WEIGHT";
    default:
        return nullptr;
    }
}

float CContactRules::CollisionVolume(float fPointSpeedSq)
{
    if (!std::isfinite(fPointSpeedSq)) return 1.0f;
    // Example: a squared speed of 4 gives 4/40*0.25+0.8 = 0.825. From 32 upward the volume is 1,
    // and a non-finite speed gives full volume.
    return std::clamp(fPointSpeedSq / 40.0f * 0.25f + 0.8f, 0.0f, 1.0f);
}

void CContactRules::ImpactAction(const CPhysContact& c, const SSide& a, const SSide& b, int bLoud)
{
    M3DOMNode* pB = b.pNode;
    // Actions look only at b's part, or b's element for the catapult, so a touch acts only on the
    // element of the second body. The pump toggles its parent element.
    if (Is(pB, kPumpName)) {
        if (pB->GetParent()) m_pLevel->GetHost()->ToggleElement(pB->GetParent());
    } else if (Is(pB, kBellowsLeverName)) {
        M3DOMNode* pBellows = pB->GetParent();
        // The bellows fires only on a contact whose normal points nearly straight up (y above
        // 0.9), and only while its F value is 0. It then sets the value of the tag that KindTag
        // finds with kind 4 to 5 and copies the lever's rotation z into the lever's F value.
        if (!pBellows || c.vNormal.y <= 0.9f || pBellows->m_fValF != 0.0f) return;
        C3DObjectTag* pWind = m_pAccess->KindTag(pBellows, 4, 0);
        if (!pWind) return;
        pBellows->m_fValF = 1.0f;
        pWind->fValue = 5.0f;
        pB->m_fValF = pB->m_vRot.z;
        m_pLevel->OnGoalReached(pBellows);
        if (bLoud) m_pLevel->GetSounds().Play(pBellows, "SOUND_FX_BELLOW");
    } else if (IsKind(pB, kKindSpring)) {
        Spring(c, a, b, bLoud);
    } else if (IsKind(pB, kKindLamp)) {
        if (TagDistance(c, pB, "Button") >= kButtonRadius) return;
        m_pLevel->GetHost()->ToggleElement(pB);
        if (bLoud) m_pLevel->GetSounds().Play(pB, "SOUND_FX_LAMPCLICK");
    } else if (IsKind(b.pOwner, kKindCatapult) && b.pOwner->m_fValF == 0.0f) {
        // The button lies on the sling, a part of its own: the catapult is the
        // element the touched part belongs to.
        M3DOMNode* pCatapult = b.pOwner;
        if (TagDistance(c, pCatapult, "Button") < kButtonRadius) pCatapult->m_fValF = 1.0f; // fires next tick
    }
}

void CContactRules::Spring(const CPhysContact& c, const SSide& a, const SSide& b, int bLoud)
{
    if (!a.pBody || !b.pBody) return;
    CVector3 vA, vB;
    a.pBody->GetPosition(&vA);
    b.pBody->GetPosition(&vB);
    CVector3 v = vA - vB;
    if (v.y <= 0.0f) return; // only what lies on top is thrown
    v.z = 0.0f;
    // Body a is thrown at 20 times its x-y offset from the spring, and pushed by an upward force
    // of ten times its mass at the contact point. The spring's F value and event time record when
    // it fired.
    a.pBody->SetLinearVelocity(v * 20.0f);
    a.pBody->AddForceAtPosition(CVector3(0.0f, c.firstMass.fMass * 10.0f, 0.0f), c.vPoint);
    b.pNode->m_fValF = 1.0f;
    b.pNode->m_dEventTime = CElementAccess::Now(b.pNode);
    if (bLoud) m_pLevel->GetSounds().Play(b.pOwner, "SOUND_FX_SPRING");
}

int CContactRules::Cut(const CPhysContact& c, const SSide& a, const SSide& b)
{
    const int bArrowA = Is(a.pNode, kArrowName), bArrowB = Is(b.pNode, kArrowName);
    // Three cut cases are tried in order, each against a balloon whose N value is still 0 and
    // within kCutRadius of a cutting tag. They are scissors in b against balloon a (tag Cut01), an
    // arrow in a against balloon b, then an arrow in b against balloon a (tag Cut). An arrow in b
    // rules out the first two.
    if (!bArrowB && CElementAccess::NameHas(b.pNode, "tmo_rope_scissors_") &&
        IsKind(a.pOwner, kKindBalloon) && a.pOwner->m_nValN == 0 &&
        TagDistance(c, b.pNode, "Cut01") < kCutRadius) {
        // N set to 1 marks the balloon as cut; the caller then drops this contact.
        a.pOwner->m_nValN = 1;
        return 1;
    }
    if (!bArrowB && bArrowA && IsKind(b.pOwner, kKindBalloon) && b.pOwner->m_nValN == 0 &&
        TagDistance(c, a.pNode, "Cut") < kCutRadius) {
        b.pOwner->m_nValN = 1;
        return 1;
    }
    if (bArrowB && IsKind(a.pOwner, kKindBalloon) && a.pOwner->m_nValN == 0 &&
        TagDistance(c, b.pNode, "Cut") < kCutRadius) {
        a.pOwner->m_nValN = 1;
        return 1;
    }
    return 0;
}
