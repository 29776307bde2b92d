#pragma once
// The game's contact rules: the physics bridge calls them once for every
// touching pair of element bodies found in a step, before contact joints are
// made. A touch presses buttons, pierces or cuts balloons, snuffs candles,
// throws switches, makes springs, frogs and mice jump, starts zeppelins,
// sets off nitro and plays the collision sounds. The answer says whether
// the pair touches in this step (1) or passes through (0, a cut).
//
// The bridge's callback is a plain function, so one set of rules is the
// active one: Install makes it so for a world, and the rules uninstall
// themselves when they go.
//
// A balloon's phase (pierced, cut) is kept on the balloon element, which
// is one node, so that the contact and the burst test agree.
//
// The impact speed of a touch is the speed at which the two bodies close
// along the contact normal: the relative velocity projected on the normal,
// so a head-on hit of two bodies at equal speeds is the hardest hit.
// Distances to tags are taken in the plane of the simulation (x and y).
#include "core/CVector3.h"

class CElementAccess;
class CPhysBody;
class CPhysWorld;
class CTIMLevel;
class M3DOMNode;
struct C3DObjectTag;
struct CPhysContact;

class CContactRules {
public:
    static constexpr float kButtonRadius = 0.1f;
    static constexpr float kRobotRepeat = 1.0f; // seconds between two switches of a robot
    static constexpr float kPressSpeed = -0.25f;
    static constexpr float kNailRadius = 0.05f;
    static constexpr float kHammerNailRadius = 0.14f;
    static constexpr float kCandleRadius = 0.07f;
    static constexpr float kCutRadius = 0.09f;
    static constexpr float kZeppelinImpact = 3.0f;
    static constexpr float kCreatureImpact = 1.0f;
    static constexpr float kNitroImpact = 4.0f;

    explicit CContactRules(CTIMLevel* pLevel);
    ~CContactRules();
    CContactRules(const CContactRules&) = delete;
    CContactRules& operator=(const CContactRules&) = delete;

    // Makes these rules the world's contact callback.
    void Install(CPhysWorld* pWorld);
    // Takes the callback out of the world (when it is still ours).
    void Uninstall();
    // The rules for one touching pair; 1 keeps the contact.
    int OnContact(const CPhysContact& contact);

    // The closing speed along the normal (>= 0 while the bodies approach).
    static float ImpactSpeed(const CPhysContact& contact);
    // The collision sound of a kind, or null.
    static const char* CollisionSound(int nKind);
    // The volume of a collision at a squared point speed, 0..1.
    static float CollisionVolume(float fPointSpeedSq);

private:
    struct SSide {
        M3DOMNode* pNode = nullptr;  // the part the body belongs to
        M3DOMNode* pOwner = nullptr; // its element
        CPhysBody* pBody = nullptr;
    };
    static int Callback(CPhysContact* pContact);

    void TargetGoals(const SSide& a, const SSide& b);
    int RobotButtons(const CPhysContact& c, const SSide& a, const SSide& b);
    void PressRobot(const CPhysContact& c, const SSide& robot);
    void Nails(const CPhysContact& c, const SSide& balloon, const SSide& nail);
    void SwitchLever(const SSide& b);
    void Candles(const CPhysContact& c, const SSide& side);
    int Creatures(const CPhysContact& c, const SSide& a, const SSide& b);
    void Frog(const SSide& side);
    void Mouse(const SSide& side);
    int FilterImpact(const CPhysContact& c, const SSide& a, const SSide& b, int* pbLoud) const;
    void ImpactAction(const CPhysContact& c, const SSide& a, const SSide& b, int bLoud);
    void Spring(const CPhysContact& c, const SSide& a, const SSide& b, int bLoud);
    int Cut(const CPhysContact& c, const SSide& a, const SSide& b);
    float TagDistance(const CPhysContact& c, const M3DOMNode* pNode, const char* pszTag) const;

    CTIMLevel* m_pLevel;
    CElementAccess* m_pAccess;
    CPhysWorld* m_pWorld = nullptr;
    static CContactRules* s_pActive;
};
