#pragma once
// The element behaviour of one fixed tick: the drive marks cleared, the
// parts bar's flames kept at their tags, the time counter, and while a run
// is on the two passes over the placed elements, each running the rules
// that the family files register for the element's kind (SElementRules
// pfnStep and pfnStepLate), after which the parts turn by the speeds the
// rules gave them (CPartTurning); and the actions that several kinds share:
// explosions, bursting balloons, lighting flames and heat at a point.
//
// A rule may delete elements: each pass walks a copy of the element list and
// skips an element that is no longer placed, so deleting the element being
// handled (or any other) never loses the next one.
#include "core/CVector3.h"

class CElementContext;
class CTIMLevel;
class M3DOMNode;
struct C3DObjectTag;

class CElementStep {
public:
    static constexpr float kFallOutY = -100.0f;
    static constexpr float kExplosionStrength = 50.0f;
    static constexpr float kExplosionRadius = 2.0f;
    static constexpr float kChainRadius = 1.0f;
    static constexpr float kLightFlameIntensity = 0.84f;

    explicit CElementStep(CTIMLevel* pLevel) : m_pLevel(pLevel) {}
    CElementStep(const CElementStep&) = delete;
    CElementStep& operator=(const CElementStep&) = delete;

    // One tick (CTIMLevel::StepElements).
    void Step();
    // Once per frame (CTIMLevel::UpdateElementEffects): the level-done dialog
    // and the parts bonus (CLevelGoals), the steam engines' linkage while a
    // run is on, flames, rocket exhausts and bulbs following their elements.
    void UpdateEffects();

    // --- Shared actions -------------------------------------------------------------
    // The explosion of an element (nothing once it exploded): hidden, goal,
    // effect and push, sound; bricks, candles, balloons and explosives near it react.
    void ExplodeElement(CElementContext& context, M3DOMNode* pElement);
    // A balloon bursts (nothing once it burst).
    void BurstElement(CElementContext& context, M3DOMNode* pBalloon);
    // A flame element catches fire (nothing when it burns): emitter on, state 1, event time now.
    void LightFlame(CElementContext& context, M3DOMNode* pElement);
    // Heat of a strength at a point: flames and flasks near it catch fire,
    // fuses catch there, balloons above it burst.
    void HeatAtPoint(CElementContext& context, const CVector3& vPoint, float fStrength, M3DOMNode* pSource);
    // Switches an element on or off as a click does.
    void Toggle(CElementContext& context, M3DOMNode* pElement);
    // Takes a node's body out of the world.
    static void RemoveBody(M3DOMNode* pNode);
    // The fuse-lit flag of the element being handled.
    void SetFuseLit() { m_bFuseLit = 1; }

    // Unhooks an element that is being deleted from the running world: the
    // force fields of its cones leave the physics world, the collide
    // affectors of its wind cones leave every candle flame, and whatever
    // loops on its channels stops.
    void ReleaseElement(M3DOMNode* pElement);

    // The explosive kinds (dynamite, detonator, nitro, bombs).
    static int IsExplosive(const M3DOMNode* pElement);
    // The fuse time of a bomb (6, 3 or 1 s); 3 s for the other lit explosives.
    static double FuseTime(const M3DOMNode* pElement);

private:
    void MoveBarFlames(CElementContext& context);
    void FirstPass(CElementContext& context);
    void SecondPass(CElementContext& context);
    void Chain(CElementContext& context, M3DOMNode* pSource, M3DOMNode* pOther);
    void HitBricks(CElementContext& context, M3DOMNode* pSource, M3DOMNode* pWall);
    void ReleaseCone(CElementContext& context, void* pSlot);
    void UpdateSteamEngine(CElementContext& context, M3DOMNode* pEngine);
    void UpdateLooks(CElementContext& context, M3DOMNode* pElement);
    static void PulseMarker(M3DOMNode* pMarker);

    CTIMLevel* m_pLevel;
    int m_bFuseLit = 0;
};
