/*
 * Carries power, steam and rotation from element to element along linked tags, writing values into
 * tags and speeds into nodes that the rest of the simulation reads. PropagatePower and
 * PropagateSteam cross from a tag to its linked tag, while PropagateGearSpeed and
 * DriveConnectedWheel pass rotation through gears and belt wheels. DriveRoot then lets the driven
 * element react according to its kind. Nodes share a drive mark: 2 means driven already and stops
 * a second visit, and steam outlet counting uses 1 for nodes it has reached. Every recursive step
 * holds an SDepth, which refuses to go deeper than kMaxDepth and warns instead.
 */
#include "simulation/CPropagation.h"

#include "graphics/CParticleEmitter.h"
#include "graphics/CParticleSystem.h"
#include "scene/C3DObject.h"
#include "scene/CLightCone.h"
#include "scene/CParticleSystemEntry.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CConeAttachment.h"
#include "simulation/CElementAccess.h"
#include "simulation/CGameEffects.h"
#include "simulation/CTIMLevel.h"
#include "simulation/ILevelHost.h"
#include "simulation/NodeWalk.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.1415927f;
const float kHalfPi = 1.5707964f;
const float kQuarterPi = 0.7853982f;
const float kTwoPi = 6.2831855f;

const char* const kBatteryName = "tmo_power_battery";
const char* const kBoilerName = "tmo_boiler";
const char* const kBeltGearName = "tmo_belt_gear";

// Compared with an element's m_nID to choose its rules.
enum {
    kKindBoiler = 19,
    kKindPipe = 20,
    kKindValve = 23,
    kKindSteamEngine = 24,
    kKindWhistle = 25,
    kKindHammer = 27,
    kKindGearPair = 30,
    kKindPowerSwitch = 33,
    kKindDynamo = 36,
    kKindRotarySwitch = 43,
    kKindPushButton = 45,
    kKindVessel = 50,
    kKindWindmill = 58,
    kKindHingeWheel = 87
};

// Rotation z of a part: its own turn relative to its parent where it has one.
float& RotZ(M3DOMNode* pNode) { return pNode->m_bRelativeRotation ? pNode->m_vRotRel.z : pNode->m_vRot.z; }

// Does nothing for a null node or one without a physics body.
void SetSurfaceSpeed(M3DOMNode* pNode, float fSpeed)
{
    if (pNode && pNode->GetBody()) pNode->GetBody()->SetSurfaceSpeed(fSpeed);
}

// The entry is taken untyped and read as a CParticleSystemEntry; a missing entry, system or
// emitter gives null.
CParticleEmitter* EmitterOf(void* pEntry)
{
    CParticleSystem* pSystem = pEntry ? static_cast<CParticleSystemEntry*>(pEntry)->GetSystem() : nullptr;
    return pSystem ? pSystem->GetEmitter() : nullptr;
}

} // namespace

// Counts the walk's depth for the length of a scope.
struct CPropagation::SDepth {
    // Enter runs on construction; when it refuses, bOk is 0 and the destructor skips Leave, so the
    // depth stays balanced. Callers return at once when bOk is 0.
    explicit SDepth(CPropagation* p) : pOwner(p), bOk(p->Enter()) {}
    ~SDepth()
    {
        if (bOk) pOwner->Leave();
    }
    CPropagation* pOwner;
    int bOk;
};

// The access helper is created here and deleted in the destructor, so this object owns it.
CPropagation::CPropagation(CTIMLevel* pLevel) : m_pLevel(pLevel), m_pAccess(new CElementAccess(pLevel)) {}

CPropagation::~CPropagation() { delete m_pAccess; }

int CPropagation::Enter()
{
    // At the limit the step is refused, the depth is not raised, and one warning goes against the
    // elements node.
    if (m_nDepth >= kMaxDepth) {
        m_pLevel->WarnOnce(m_pLevel->GetElements(),
                           "holds a walk of power, steam or rotation deeper than its limit");
        return 0;
    }
    ++m_nDepth;
    return 1;
}

// The tick length is taken per node, so smoothing and easing below use the tick of the element
// being updated.
double CPropagation::Dt(const M3DOMNode* pNode) const { return CElementAccess::TickLength(pNode); }

void CPropagation::SetDriveMarks(int nValue, int nKey)
{
    M3DOMNode* pElements = m_pLevel->GetElements();
    if (!pElements) return;
    for (M3DOMNode* pElement : *pElements) {
        ForEachNode(pElement, [&](M3DOMNode* p) {
            // A negative key rewrites every node of every placed element; otherwise only the nodes
            // whose mark equals the key are rewritten.
            if (nKey < 0 || p->m_nDriveMark == nKey) p->m_nDriveMark = nValue;
        });
    }
}

// The order is from, then to: ReplaceMarks(1, 0) turns every mark 1 into 0.
void CPropagation::ReplaceMarks(int nFrom, int nTo) { SetDriveMarks(nTo, nFrom); }

// --- Power ---------------------------------------------------------------------------------

void CPropagation::PropagatePower(C3DObjectTag* pFrom, C3DObjectTag* pTo)
{
    M3DOMNode* pNode = CElementAccess::NodeOfTag(pTo);
    // The node behind pTo is marked 2 on entry, so a loop of wires reaches each node once. A cut
    // source tag is zeroed first and passes 0 on.
    if (!pFrom || !pNode || pNode->m_nDriveMark == 2) return;
    SDepth depth(this);
    if (!depth.bOk) return;
    pNode->m_nDriveMark = 2;
    if (pFrom->bCut) pFrom->fValue = 0.0f;
    pTo->fValue = pFrom->fValue;
    M3DOMNode* pElement = CElementAccess::Root(pNode);
    const int nTags = pElement->CountTagsOfKind(CTIMLevel::kTagPower);
    // The value reaches every other power tag of the element's root; the entry tag itself is
    // walked only when it is the one power tag, so switch rules still apply to it.
    for (int i = 0; i < nTags; ++i) {
        C3DObjectTag* pTag = pElement->GetTagOfKind(CTIMLevel::kTagPower, i);
        if (pTag && (pTag != pTo || nTags == 1)) PowerThrough(pElement, pTag, pFrom, pTo);
    }
}

void CPropagation::PowerThrough(M3DOMNode* pElement, C3DObjectTag* pTag, C3DObjectTag* pFrom,
                                C3DObjectTag* pTo)
{
    pTag->fValue = pTo->fValue;
    // Switches gate the walked tag. A push button conducts only while its lever's z turn is within
    // 0.01 of 0 and the key has settled. A power switch conducts only while its lever's x turn
    // equals its first object's y scale exactly; a rotary switch conducts as RotaryConducts says.
    if (pElement->m_nID == kKindPushButton) {
        M3DOMNode* pLever = m_pAccess->Child(pElement, 0);
        const int bPressed = pLever && std::fabs(RotZ(pLever)) <= 0.01f && KeySettled(pElement);
        if (!bPressed) pTag->fValue = 0.0f;
    } else if (pElement->m_nID == kKindPowerSwitch) {
        M3DOMNode* pLever = m_pAccess->Child(pElement, 0);
        C3DObject* pObject = m_pAccess->Object(pElement, 0);
        if (!pLever || !pObject || pLever->m_vRot.x != pObject->m_vScal.y) pTag->fValue = 0.0f;
    } else if (pElement->m_nID == kKindRotarySwitch) {
        M3DOMNode* pKnob = m_pAccess->Child(pElement, 0);
        if (!pKnob || !RotaryConducts(RotZ(pKnob))) pTag->fValue = 0.0f;
        RotarySparks(pElement, pTag->fValue != 0.0f);
    }
    C3DObjectTag* pNext = pTag->pLinked;
    M3DOMNode* pNextNode = CElementAccess::NodeOfTag(pNext);
    // The walk ends at an open end, at a link back to the source tag, and at a battery, whether
    // that is the linked node or its root.
    if (!pNext || pNext == pFrom || !pNextNode) return;
    if (CElementAccess::NameIs(pNextNode, kBatteryName) ||
        CElementAccess::NameIs(CElementAccess::Root(pNextNode), kBatteryName))
        return;
    PropagatePower(pTag, pNext);
}

int CPropagation::RotaryConducts(float fTurn)
{
    // fmod keeps the turn's sign, so the remainder lies in (-pi, pi). Non-negative remainders
    // conduct below pi/2, negative ones below -pi/2. So 0.5 and 3.5 (remainder about 0.36)
    // conduct, and so does -2.0, while 2.0 and -1.0 do not; conducting positions repeat every half
    // turn.
    const float a = std::fmod(fTurn, kPi);
    if (a >= 0.0f) return a < kHalfPi;
    return !(a >= -kHalfPi || a < -kPi);
}

int CPropagation::KeySettled(const M3DOMNode* pButton)
{
    // A press counts once the current time has reached the button's event time.
    return CElementAccess::Now(pButton) >= pButton->m_dEventTime;
}

void CPropagation::RotarySparks(M3DOMNode* pSwitch, int bPowered)
{
    // VALN latches the sparks: it is cleared while unpowered and set on the first powered walk, so
    // sparks fire once per switch-on, not every tick. Each spark effect is created lazily into its
    // tag's slot A and run for one tick.
    if (!bPowered) {
        pSwitch->m_nValN = 0;
        return;
    }
    if (pSwitch->m_nValN != 0) return;
    pSwitch->m_nValN = 1;
    CGameEffects* pEffects = m_pLevel->GetHost()->GetGameEffects();
    for (const char* pszName : {"Spark01", "Spark02"}) {
        C3DObjectTag* pTag = m_pAccess->Tag(pSwitch, pszName);
        if (!pTag) continue;
        if (!pTag->pSlotA && pEffects) pTag->pSlotA = pEffects->CreateContactSparks(pTag);
        CGameEffects::RunOneTick(static_cast<CParticleSystemEntry*>(pTag->pSlotA));
    }
}

// --- Steam ---------------------------------------------------------------------------------

int CPropagation::IsValveClosed(const M3DOMNode* pValve)
{
    // Without a wheel child the valve counts as closed; otherwise it is closed while the sines of
    // the wheel's and the valve's z turns differ by less than 0.3. Both at 0 is closed; wheel at
    // pi/2 with the valve at 0 differs by 1 and is open.
    if (!pValve || pValve->GetChildCount() < 1) return 1;
    M3DOMNode* pWheel = pValve->GetChild(0);
    M3DOMNode* pSelf = const_cast<M3DOMNode*>(pValve);
    return std::fabs(std::sin(RotZ(pWheel)) - std::sin(RotZ(pSelf))) < 0.3f;
}

int CPropagation::CountSteamOutlets(M3DOMNode* pElement)
{
    if (!pElement) return 0;
    SDepth depth(this);
    if (!depth.bOk) return 0;
    // A closed valve and a boiler add no outlets, and a steam engine counts as one without being
    // explored. Otherwise each unlinked pipe tag is a free end, and each neighbour with mark 0 is
    // marked 1 and counted recursively.
    if (pElement->m_nID == kKindValve && IsValveClosed(pElement)) return 0;
    if (pElement->m_nID == kKindBoiler) return 0;
    if (pElement->m_nID == kKindSteamEngine) return 1;
    int nOutlets = 0;
    const int nTags = pElement->CountTagsOfKind(CTIMLevel::kTagPipe);
    for (int i = 0; i < nTags; ++i) {
        C3DObjectTag* pTag = pElement->GetTagOfKind(CTIMLevel::kTagPipe, i);
        if (!pTag) continue;
        if (!pTag->pLinked) {
            ++nOutlets;
            continue;
        }
        M3DOMNode* pOther = CElementAccess::Root(CElementAccess::NodeOfTag(pTag->pLinked));
        if (!pOther || pOther->m_nDriveMark != 0) continue;
        pOther->m_nDriveMark = 1;
        nOutlets += CountSteamOutlets(pOther);
    }
    return nOutlets;
}

void CPropagation::PropagateSteam(C3DObjectTag* pFrom, C3DObjectTag* pTo)
{
    M3DOMNode* pElement = CElementAccess::Root(CElementAccess::NodeOfTag(pTo));
    if (!pFrom || !pElement || pElement->m_nDriveMark == 2) return;
    SDepth depth(this);
    if (!depth.bOk) return;
    pElement->m_nDriveMark = 2;
    const int nTags = pElement->CountTagsOfKind(CTIMLevel::kTagPipe);
    // By default the outlets are the other pipe tags: one for a straight pipe, none for a one-tag
    // element. Junctions of three or more tags clear the old 1 marks and count the real outlets
    // downstream; the entering element already carries 2 and is not counted.
    int nOutlets = nTags - 1;
    if (nTags >= 3) {
        ReplaceMarks(1, 0);
        nOutlets = CountSteamOutlets(pElement);
        if (nOutlets == 0) { // a closed network: everything it reached counts as driven
            ReplaceMarks(1, 2);
            return;
        }
    }
    // The incoming value is stored on pTo and split evenly over the outlets: 6 arriving at a
    // junction with 3 reachable outlets gives each leaving tag a share of 2.
    float fShare = pFrom->fValue;
    pTo->fValue = fShare;
    if (nOutlets > 0 && nTags > 1) fShare /= static_cast<float>(nOutlets);
    for (int i = 0; i < nTags; ++i) {
        C3DObjectTag* pTag = pElement->GetTagOfKind(CTIMLevel::kTagPipe, i);
        // For a one-tag element the entry tag itself is walked; when its link is empty or pFrom,
        // SteamThrough treats it as an outlet.
        if (pTag && (pTag != pTo || nTags == 1)) SteamThrough(pElement, pTag, i, nTags, fShare, pFrom, pTo);
    }
}

void CPropagation::SteamThrough(M3DOMNode* pElement, C3DObjectTag* pTag, int nIndex, int nTags, float fShare,
                                C3DObjectTag* pFrom, C3DObjectTag*)
{
    if (nTags > 1) {
        // The pipe's smoothing; a mirrored or flattened scale must not turn
        // the divisor to 0 or below.
        const float k = pElement->m_nID == kKindPipe ? std::fabs(pElement->m_vScal.x) : 0.5f;
        // Each tick the tag closes 1 / (k * 1000 * dt + 1) of the gap to its share: a pipe of x
        // scale 0.5 at dt 0.01 closes a sixth, and larger scales respond more slowly.
        pTag->fValue += (fShare - pTag->fValue) / static_cast<float>(k * 1000.0 * Dt(pElement) + 1.0);
    }
    // A closed valve passes nothing. A whistle scales the value by its flap's z turn over -pi/4,
    // the turn negated when FlipSign is negative: a flap at -pi/4 passes it whole, one at 0 passes
    // nothing.
    if (pElement->m_nID == kKindValve && IsValveClosed(pElement)) {
        pTag->fValue = 0.0f;
    } else if (pElement->m_nID == kKindWhistle) {
        M3DOMNode* pFlap = m_pAccess->Child(pElement, 0);
        float fTurn = pFlap ? RotZ(pFlap) : 0.0f;
        if (pFlap && CElementAccess::FlipSign(pFlap) < 0.0f) fTurn = -fTurn;
        pTag->fValue = pTag->fValue * fTurn / -kQuarterPi;
    }
    C3DObjectTag* pNext = pTag->pLinked;
    // No link, or a link back to the source, makes this tag an outlet; a linked boiler, as node or
    // root, ends the walk without venting.
    if (!pNext || pNext == pFrom) {
        SteamOutlet(pElement, pTag, nIndex);
        return;
    }
    M3DOMNode* pNextNode = CElementAccess::NodeOfTag(pNext);
    if (!pNextNode || CElementAccess::NameIs(CElementAccess::Root(pNextNode), kBoilerName) ||
        CElementAccess::NameIs(pNextNode, kBoilerName))
        return;
    PropagateSteam(pTag, pNext);
}

void CPropagation::SteamOutlet(M3DOMNode* pElement, C3DObjectTag* pTag, int nIndex)
{
    // The engine's wheel eases toward -0.5 times the steam value, closing a dt fraction of the gap
    // each tick: value 4 from speed 0 at dt 0.02 gives -0.04. Above 0.5 in either direction it
    // reports the goal, and its wheel tag drives the linked belt.
    if (pElement->m_nID == kKindSteamEngine) {
        M3DOMNode* pWheel = m_pAccess->Part(pElement, "tmo_steam_wheel");
        if (!pWheel) return;
        pWheel->m_fRotationSpeed +=
            static_cast<float>((pTag->fValue * -0.5f - pWheel->m_fRotationSpeed) * Dt(pElement));
        if (std::fabs(pWheel->m_fRotationSpeed) > 0.5f) m_pLevel->OnGoalReached(pElement);
        SetSurfaceSpeed(pWheel, pWheel->m_fRotationSpeed * 0.1f);
        if (C3DObjectTag* pAxle = m_pAccess->KindTag(pWheel, CTIMLevel::kTagWheel, 0))
            DriveConnectedWheel(pAxle);
        return;
    }
    if (pElement->m_nID == kKindWhistle && pTag->fValue >= 1.0f) m_pLevel->OnGoalReached(pElement);
    // Other outlets vent through a steam jet keyed by kSteamJetKey plus the tag index. The first
    // tick creates the jet with rate and speed 0; later ticks set the rate to 5 times the value
    // and the speed to 0.1 times it.
    M3DOMParticleRef* pRef = pElement->FindParticleSystem(kSteamJetKey + nIndex);
    CParticleSystemEntry* pJet = pRef ? pRef->pEntry : nullptr;
    if (!pJet) {
        if (CGameEffects* pEffects = m_pLevel->GetHost()->GetGameEffects())
            pJet = pEffects->CreateSteamJet(pElement, pTag->vWorldPosition, pTag->vWorldDirection,
                                            kSteamJetKey + nIndex);
        if (CParticleEmitter* pEmitter = EmitterOf(pJet)) {
            pEmitter->SetRate(0.0f);
            pEmitter->SetSpeed(0.0f);
        }
        return;
    }
    if (CParticleEmitter* pEmitter = EmitterOf(pJet)) {
        pEmitter->SetRate(pTag->fValue * 5.0f);
        pEmitter->SetSpeed(pTag->fValue * 0.1f);
    }
}

// --- Rotation ------------------------------------------------------------------------------

void CPropagation::PropagateGearSpeed(M3DOMNode* pElement, C3DObjectTag* pFrom)
{
    if (!pElement) return;
    SDepth depth(this);
    if (!depth.bOk) return;
    // Marked before walking, so meshing gears in a ring stop when they reach a driven one.
    pElement->m_nDriveMark = 2;
    const int nGears = pElement->CountTagsOfKind(CTIMLevel::kTagGear);
    for (int i = 0; i < nGears; ++i) {
        C3DObjectTag* pGear = pElement->GetTagOfKind(CTIMLevel::kTagGear, i);
        if (!pGear || !pGear->pLinked || pGear->pLinked == pFrom) continue;
        M3DOMNode* pOther = CElementAccess::Root(CElementAccess::NodeOfTag(pGear->pLinked));
        if (!pOther || pOther == pElement) continue;
        if (pElement->m_nValN <= 0 || pOther->m_nValN <= 0) { // tooth counts come from the data
            m_pLevel->WarnOnce(pElement->m_nValN <= 0 ? pElement : pOther, "has a gear without teeth");
            continue;
        }
        // Meshing reverses the direction and scales the speed by the teeth ratio held in VALN: a
        // 16-tooth gear at 1.0 drives a 10-tooth one at -1.6.
        pOther->m_fRotationSpeed = -pElement->m_fRotationSpeed * (static_cast<float>(pElement->m_nValN) /
                                                                  static_cast<float>(pOther->m_nValN));
        SetSurfaceSpeed(pOther, pOther->m_fRotationSpeed * 0.1f);
        if (pOther->m_nDriveMark != 2) PropagateGearSpeed(pOther, pGear);
    }
    // Only the first wheel tag drives a belt, and only when the belt does not lead back to the
    // source and neither the driven wheel nor its root is driven.
    C3DObjectTag* pWheel = pElement->GetTagOfKind(CTIMLevel::kTagWheel, 0);
    if (!pWheel || !pWheel->pLinked || pWheel->pLinked == pFrom) return;
    M3DOMNode* pDriven = CElementAccess::NodeOfTag(pWheel->pLinked);
    if (pDriven && pDriven->m_nDriveMark != 2 && CElementAccess::Root(pDriven)->m_nDriveMark != 2)
        DriveConnectedWheel(pWheel);
}

void CPropagation::DriveConnectedWheel(C3DObjectTag* pWheel)
{
    if (!pWheel || !pWheel->pLinked) return;
    M3DOMNode* pDriver = CElementAccess::NodeOfTag(pWheel);
    M3DOMNode* pDriven = CElementAccess::NodeOfTag(pWheel->pLinked);
    if (!pDriver || !pDriven) return;
    SDepth depth(this);
    if (!depth.bOk) return;
    M3DOMNode* pRoot = CElementAccess::Root(pDriven);
    // A cut belt lets the driven wheel run down by a dt fraction each tick. Otherwise speeds
    // follow the radii in VALF: radius 0.2 at 1.0 drives radius 0.1 at 2.0. A driven radius of 0
    // is warned about and ends the walk before DriveRoot.
    if (pWheel->bCut) {
        pDriven->m_fRotationSpeed += static_cast<float>((0.0f - pDriven->m_fRotationSpeed) * Dt(pDriven));
    } else if (pDriven->m_fValF == 0.0f) { // the state of a belt wheel is its radius
        m_pLevel->WarnOnce(pDriven, "is a wheel of radius 0");
        return;
    } else {
        pDriven->m_fRotationSpeed = pDriver->m_fRotationSpeed * pDriver->m_fValF / pDriven->m_fValF;
    }
    DriveRoot(pRoot, pDriven, pWheel);
}

void CPropagation::DriveRoot(M3DOMNode* pRoot, M3DOMNode* pWheel, C3DObjectTag* pTag)
{
    // Reacts by the root's kind. Other roots whose name contains the belt gear name pass the speed
    // to their meshing gears with pTag as the source, so the walk does not come back along the
    // belt.
    switch (pRoot->m_nID) {
    case kKindWindmill:
        DriveWindmill(pRoot, pWheel);
        return;
    case kKindDynamo:
        DriveDynamo(pRoot);
        return;
    case kKindVessel:
        // Every child of a vessel gets an angular speed opposite to the wheel's speed.
        for (M3DOMNode* pChild : *pRoot) pChild->m_fAngularSpeed = -pWheel->m_fRotationSpeed;
        return;
    case kKindHammer:
        DriveHammer(pRoot, pWheel);
        return;
    case kKindHingeWheel:
        // The behaviour is taken as the hinge joint and its motor is set to the wheel's speed;
        // without a body, world or behaviour nothing happens.
        if (CPhysBody* pBody = pRoot->GetBody()) {
            if (pBody->GetWorld() && pRoot->GetBehaviour())
                pBody->GetWorld()->SetHingeMotor(static_cast<dJointID>(pRoot->GetBehaviour()), 0.5f,
                                                 pWheel->m_fRotationSpeed);
        }
        return;
    case kKindGearPair:
        DriveGearPair(pRoot);
        return;
    default:
        break;
    }
    if (CElementAccess::NameHas(pRoot, kBeltGearName)) {
        SetSurfaceSpeed(pRoot, pRoot->m_fRotationSpeed * 0.1f);
        PropagateGearSpeed(pRoot, pTag);
    }
}

void CPropagation::DriveWindmill(M3DOMNode* pRoot, M3DOMNode* pWheel)
{
    M3DOMNode* pWings = m_pAccess->Part(pRoot, "tmo_windmill_wings");
    C3DObjectTag* pWind = m_pAccess->KindTag(pRoot, CTIMLevel::kTagWind, 0);
    if (!pWings || !pWind) return;
    const float fSpeed = pWheel->m_fRotationSpeed;
    // The wings turn opposite to the wheel, and the wind tag takes the signed speed. The wind's x
    // direction follows the wings' x scale, negated when the speed is 0 or negative: scale 1 at
    // speed 2 blows toward +x.
    pWings->m_fAngularSpeed = -fSpeed;
    pWind->fValue = fSpeed;
    float fDirection = -pWings->m_vScal.x;
    if (pWings->m_fAngularSpeed < 0.0f) fDirection = -fDirection;
    pWind->vWorldDirection.x = fDirection;
    // The windmill's wind cone belongs to the cone attachment in slot B.
    CLightCone* pCone = m_pLevel->GetHelpers().Find<CLightCone>(pWind->pSlotB);
    // A cone attachment found in slot B takes precedence over a bare cone there.
    if (CConeAttachment* pAttachment = m_pLevel->GetHelpers().Find<CConeAttachment>(pWind->pSlotB))
        pCone = &pAttachment->GetCone();
    if (pCone) {
        // The cone's range and the particles' rate and speed grow with the speed's size, at 0.2, 5
        // and 0.1 times it.
        pCone->SetRange(std::fabs(fSpeed) * 0.2f);
        pCone->SetDirection(pWind->vWorldDirection);
        pCone->SetOrigin(pWind->vWorldPosition);
    }
    if (CParticleEmitter* pEmitter = EmitterOf(pWind->pSlotA)) {
        CGameEffects::AimWindEffect(pEmitter, pWind->vWorldDirection);
        pEmitter->SetRate(std::fabs(fSpeed) * 5.0f);
        pEmitter->SetSpeed(std::fabs(fSpeed) / 10.0f);
    }
    pRoot->m_nDriveMark = 2;
}

void CPropagation::DriveDynamo(M3DOMNode* pRoot)
{
    M3DOMNode* pRotor = m_pAccess->Child(pRoot, 0);
    C3DObjectTag* pPower = m_pAccess->KindTag(pRoot, CTIMLevel::kTagPower, 0);
    if (!pRotor || !pPower) return;
    // The output is the rotor speed's size, and above 1 it reports the goal. With a linked power
    // tag, the root is marked driven before the power walk starts from that tag.
    pPower->fValue = std::fabs(pRotor->m_fRotationSpeed);
    if (pPower->fValue > 1.0f) m_pLevel->OnGoalReached(pRoot);
    if (!pPower->pLinked) return;
    pRoot->m_nDriveMark = 2;
    PropagatePower(pPower, pPower->pLinked);
}

void CPropagation::DriveHammer(M3DOMNode* pRoot, M3DOMNode* pWheel)
{
    M3DOMNode* pHammer = m_pAccess->Child(pRoot, 0);
    M3DOMNode* pNail = m_pAccess->Child(pRoot, 1);
    if (!pHammer || !pNail) return;
    // The hammer's VALF is its state: 0 lifting, 1 striking, 2 once the nail is fully in, where
    // neither branch runs. The flip sign multiplies every change of turn.
    const float f = CElementAccess::FlipSign(pHammer);
    const double dt = Dt(pRoot);
    float& fTurn = RotZ(pHammer);
    if (pHammer->m_fValF == 0.0f) { // lifting
        // Lifting turns by half the wheel speed's size per second until the turn reaches pi/2 in
        // the flip's direction; striking swings back a full turn per second and checks the nail
        // each tick.
        fTurn += static_cast<float>(std::fabs(pWheel->m_fRotationSpeed) * f * 0.5f * dt);
        if (f * fTurn >= kHalfPi) pHammer->m_fValF = 1.0f;
    } else if (pHammer->m_fValF == 1.0f) { // striking
        fTurn -= static_cast<float>(f * kTwoPi * dt);
        StrikeNail(pRoot, pHammer, pNail, f);
    }
}

void CPropagation::StrikeNail(M3DOMNode* pRoot, M3DOMNode* pHammer, M3DOMNode* pNail, float fFlip)
{
    // Refreshed first, so the tags' world positions match this tick's turn.
    if (M3DOMScene* pScene = pRoot->GetScene()) pScene->Refresh(pRoot);
    C3DObjectTag* pHead = m_pAccess->Tag(pHammer, "Nail");
    C3DObjectTag* pTip = m_pAccess->Tag(pNail, "Nail");
    if (!pHead || !pTip) return;
    const float d = pTip->vWorldPosition.y - pHead->vWorldPosition.y;
    // A hit counts once the head's tag is at least 0.025 below the tip's. The clamp keeps acos in
    // range, and the hammer turns back by pi/2 minus acos(d / kHammerReach), a quarter turn when d
    // equals the reach. After a hit it lifts again.
    if (d < 0.025f) return;
    pHammer->m_fValF = 0.0f;
    const float fCos = std::clamp(d / kHammerReach, -1.0f, 1.0f);
    RotZ(pHammer) += (kHalfPi - std::acos(fCos)) * fFlip;
    // Each hit drives the nail 0.025 down; at -0.17 it stops, the hammer's state becomes 2, and
    // the goal is reported. The body is rebuilt from the first object's new world matrix, so its
    // collision follows the nail.
    pNail->m_vPosRel.y -= 0.025f;
    if (pNail->m_vPosRel.y < -0.17f) {
        pNail->m_vPosRel.y = -0.17f;
        pHammer->m_fValF = 2.0f;
        m_pLevel->OnGoalReached(pRoot);
    }
    if (M3DOMScene* pScene = pRoot->GetScene()) pScene->Refresh(pRoot);
    if (pNail->GetBody() && pNail->GetObjectCount() > 0)
        pNail->GetBody()->Rebuild(1, &pNail->GetObjectAt(0)->GetWorldMatrix());
    m_pLevel->GetSounds().Play(pRoot, "SOUND_FX_HAMMER");
}

void CPropagation::DriveGearPair(M3DOMNode* pRoot)
{
    M3DOMNode* pFirst = m_pAccess->Child(pRoot, 0);
    M3DOMNode* pSecond = m_pAccess->Child(pRoot, 1);
    if (!pFirst || !pSecond) return;
    // The second wheel copies the first one's speed, and only a speed above 0.5 in the positive
    // direction reports the goal. The root's surface gets a tenth of that speed; each wheel gets
    // its own full speed.
    pSecond->m_fRotationSpeed = pFirst->m_fRotationSpeed;
    if (pSecond->m_fRotationSpeed > 0.5f) m_pLevel->OnGoalReached(pRoot);
    SetSurfaceSpeed(pRoot, pSecond->m_fRotationSpeed / 10.0f);
    SetSurfaceSpeed(pFirst, pFirst->m_fRotationSpeed);
    SetSurfaceSpeed(pSecond, pSecond->m_fRotationSpeed);
}
