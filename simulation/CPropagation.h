#pragma once
// The propagation of power, steam and rotation through connected tags:
// power tags joined by cables or plugged together, pipe tags of touching
// pipe pieces, gear tags of meshing gears and wheel tags joined by belts or
// axles. Each walk starts at a source (a battery, a boiler, a motor's rotor,
// a windmill's wheel) in the element rules or when a cable is cut.
//
// The drive mark of every element (0 none, 1 visited, 2 driven this tick)
// keeps a walk from visiting an element twice in a tick, so rings of cables,
// pipes, belts and gears end; the rules clear all marks at the start of a
// tick. A walk is also held to kMaxDepth elements.
//
// Values the data decides are guarded: tooth counts and wheel radii of 0
// drive nothing (logged once per element), a pipe's smoothing never divides
// by 0, acos arguments are held to [-1, 1].
class CElementAccess;
class CTIMLevel;
class M3DOMNode;
struct C3DObjectTag;

class CPropagation {
public:
    static constexpr int kMaxDepth = 512;
    static constexpr int kSteamJetKey = 2000; // + pipe tag index: the jet of that outlet
    static constexpr float kHammerReach = 0.3f;

    explicit CPropagation(CTIMLevel* pLevel);
    ~CPropagation();
    CPropagation(const CPropagation&) = delete;
    CPropagation& operator=(const CPropagation&) = delete;

    // With nKey < 0 every placed element and its parts get the mark; else
    // only those whose mark equals the key.
    void SetDriveMarks(int nValue, int nKey = -1);
    // Power from tag S into tag T and on through T's element.
    void PropagatePower(C3DObjectTag* pFrom, C3DObjectTag* pTo);
    // Steam from tag S into tag T and on through T's element.
    void PropagateSteam(C3DObjectTag* pFrom, C3DObjectTag* pTo);
    // The outlets of a pipe network seen from an element (0: closed).
    int CountSteamOutlets(M3DOMNode* pElement);
    // Rotation of a gear element on to its meshing gears and its wheel.
    void PropagateGearSpeed(M3DOMNode* pElement, C3DObjectTag* pFrom);
    // Rotation from a driver's wheel tag to the wheel at its other end.
    void DriveConnectedWheel(C3DObjectTag* pWheel);

    // 1 when the valve (kind 23) is closed.
    static int IsValveClosed(const M3DOMNode* pValve);
    // 1 when a rotary switch at that turn of its knob conducts.
    static int RotaryConducts(float fTurn);
    // 1 when a push button's key (down at the start of a run, its spring
    // lifting it) has had time to rise: only then does a key lying down count
    // as pressed. A run sets the button's event time to its start plus
    // kKeySettle seconds; an event time of 0 (none) always counts.
    static constexpr double kKeySettle = 0.1;
    static int KeySettled(const M3DOMNode* pButton);

private:
    struct SDepth;
    void PowerThrough(M3DOMNode* pElement, C3DObjectTag* pTag, C3DObjectTag* pFrom, C3DObjectTag* pTo);
    void RotarySparks(M3DOMNode* pSwitch, int bPowered);
    void SteamThrough(M3DOMNode* pElement, C3DObjectTag* pTag, int nIndex, int nTags, float fShare,
                      C3DObjectTag* pFrom, C3DObjectTag* pTo);
    void SteamOutlet(M3DOMNode* pElement, C3DObjectTag* pTag, int nIndex);
    void DriveRoot(M3DOMNode* pRoot, M3DOMNode* pWheel, C3DObjectTag* pTag);
    void DriveWindmill(M3DOMNode* pRoot, M3DOMNode* pWheel);
    void DriveDynamo(M3DOMNode* pRoot);
    void DriveHammer(M3DOMNode* pRoot, M3DOMNode* pWheel);
    void StrikeNail(M3DOMNode* pRoot, M3DOMNode* pHammer, M3DOMNode* pNail, float fFlip);
    void DriveGearPair(M3DOMNode* pRoot);
    void ReplaceMarks(int nFrom, int nTo);
    int Enter();
    void Leave() { --m_nDepth; }
    double Dt(const M3DOMNode* pNode) const;

    CTIMLevel* m_pLevel;
    CElementAccess* m_pAccess;
    int m_nDepth = 0;
};
