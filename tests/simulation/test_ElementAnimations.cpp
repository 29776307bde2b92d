// Every kind whose rules animate a part shows it: each case drives an
// element as the game would (a ball dropped on it, power, a candle's heat, a
// lamp's light, a fan's wind) and reads what is drawn: the spring's flap and
// the bellows' bag blending their frames, the light flower opening, the
// heated kettle's colour fading, the wind flag's cloth blown aside, the
// bell's clapper and the gauge's needle swinging, the marker pulsing; and
// the wind flag's pennants, cranked up or down, judging the wind for its goal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "graphics/CShader.h"
#include "graphics/CShaderPass.h"
#include "scene/C3DObject.h"
#include "simulation/BehaviourWorld.h"
#include "simulation/CCloth.h"
#include "simulation/CEffectList.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/ElementFamilies.h"

using behaviourtest::CBehaviourWorld;

namespace {

constexpr int kTicks = 300;

// What a case reads from the drawn element, and how it must have changed.
enum EChange { kRisesAbove, kFallsBelow, kSwingsBy };

struct SAnimation {
    const char* pszName;
    int nGravityMode;
    std::function<void(CBehaviourWorld&)> build;
    std::function<void(CBehaviourWorld&)> drive; // each tick before the tick (may be empty)
    std::function<float(CBehaviourWorld&)> look;
    EChange change;
    float fAmount; // the level to pass, or the least swing (largest minus smallest look)
};

C3DObjectTag* Power(M3DOMNode* pElement) { return pElement->GetTagOfKind(CTIMLevel::kTagPower, 0); }
void Feed(CBehaviourWorld& w, const char* pszName, float fPower)
{
    if (M3DOMNode* p = w.Placed(pszName)) Power(p)->fValue = fPower;
}
float Blend(CBehaviourWorld& w, const char* pszName)
{
    M3DOMNode* p = w.Placed(pszName);
    C3DObject* pObject = p ? p->GetObjectAt(0) : nullptr;
    // A blend shows only between two different frames.
    return pObject && pObject->m_nFrameEnd != pObject->m_nFrameStart ? pObject->m_fFrameBlend : -1.0f;
}
float KettleRed(CBehaviourWorld& w)
{
    M3DOMNode* pVessel = w.Placed("tmo_heat_vessel");
    C3DObject* pKettle = pVessel && pVessel->GetChild(1) ? pVessel->GetChild(1)->GetObjectAt(0) : nullptr;
    CShader* pShader = pKettle ? pKettle->GetShader() : nullptr;
    CShaderPass* pPass = pShader ? pShader->GetPass(0) : nullptr;
    return pPass ? pPass->m_aDiffuse[0].Evaluate(0.0f) : -1.0f;
}
// How far the flag's free corner (the bottom row's last particle) lies from its pole in x.
float ClothReach(CBehaviourWorld& w)
{
    CElementContext context(*w.Level());
    M3DOMNode* pFlag = w.Placed("tmo_wind_flag");
    CCloth* pCloth = pFlag ? FlagCloth(context, pFlag) : nullptr;
    if (!pCloth) return 0.0f;
    const CClothParticle* pCorner = pCloth->GetParticle(pCloth->GetColumns() - 1);
    return pCorner->vPosition.x - pCloth->GetOrigin().x;
}
float PartTurnZ(CBehaviourWorld& w, const char* pszElement, const char* pszPart)
{
    M3DOMNode* p = w.Placed(pszElement);
    M3DOMNode* pPart = p ? p->FindByName(pszPart) : nullptr;
    return pPart ? pPart->m_vRotRel.z : 0.0f;
}

const SAnimation kAnimations[] = {
    {"SpringFlapWhenABallLands", 0,
     [](CBehaviourWorld& w) {
         w.Place("tmo_spring", 0.0f, 0.0f);
         w.Place("tmo_ball_billard", 0.0f, 0.6f);
     },
     nullptr, [](CBehaviourWorld& w) { return Blend(w, "tmo_spring"); }, kRisesAbove, 0.3f},
    {"BellowsPressedByAWeight", 0,
     [](CBehaviourWorld& w) {
         w.Place("tmo_wind_bellows", 0.0f, 0.0f);
         w.Place("tmo_weight", -0.02f, 0.6f);
     },
     nullptr, [](CBehaviourWorld& w) { return Blend(w, "tmo_wind_bellows"); }, kRisesAbove, 0.5f},
    {"LightFlowerOpensInALampsLight", 2,
     [](CBehaviourWorld& w) {
         w.Place("tmo_light_pocketlamp", 0.0f, -0.03f);
         w.Place("tmo_light_flower", 0.7f, 0.0f);
     },
     nullptr, [](CBehaviourWorld& w) { return Blend(w, "tmo_light_flower"); }, kFallsBelow, 0.5f},
    {"HeatedKettleFades", 2,
     [](CBehaviourWorld& w) {
         w.Place("tmo_heat_vessel", 0.0f, 0.0f);
         w.Place("tmo_candle", 0.0f, -0.265f)->m_fValF = 1.0f;
     },
     nullptr, KettleRed, kSwingsBy, 0.1f},
    {"WindFlagClothBlownByAFan", 2,
     [](CBehaviourWorld& w) {
         w.Place("tmo_wind_fan", -0.5f, 0.22f);
         w.Place("tmo_wind_flag", 0.0f, 0.0f);
     },
     [](CBehaviourWorld& w) {
         Feed(w, "tmo_wind_fan", 10.0f);
         w.Host().m_pEffectList->Step(static_cast<float>(CBehaviourWorld::kTickStep));
     },
     ClothReach, kSwingsBy, 0.02f},
    {"WindFlagPennantsRiseWhenCranked", 2,
     [](CBehaviourWorld& w) {
         M3DOMNode* pMotor = w.Place("tmo_power_motor", -1.0f, -0.38f);
         M3DOMNode* pFlag = w.Place("tmo_wind_flag", 0.0f, 0.0f);
         w.Connect(pMotor->GetTagOfKind(CTIMLevel::kTagWheel, 0), pFlag->GetTagOfKind(CTIMLevel::kTagWheel, 0));
     },
     // Fed the other way, the motor turns the crank forwards.
     [](CBehaviourWorld& w) { Feed(w, "tmo_power_motor", -5.0f); },
     [](CBehaviourWorld& w) {
         M3DOMNode* pFlag = w.Placed("tmo_wind_flag");
         M3DOMNode* pUpper = pFlag ? pFlag->FindByName("tmo_wind_flag_lift_2") : nullptr;
         return pUpper ? pUpper->m_vPos.y - pFlag->m_vPos.y : 0.0f;
     },
     kRisesAbove, 0.4f},
    {"BellClapperSwingsWithPower", 2, [](CBehaviourWorld& w) { w.Place("tmo_power_bell", 0.0f, 0.0f); },
     [](CBehaviourWorld& w) { Feed(w, "tmo_power_bell", 5.0f); },
     [](CBehaviourWorld& w) { return PartTurnZ(w, "tmo_power_bell", "tmo_power_bell_clapper"); }, kSwingsBy, 0.4f},
    {"GaugeNeedleShowsPower", 2, [](CBehaviourWorld& w) { w.Place("tmo_power_gauge", 0.0f, 0.0f); },
     [](CBehaviourWorld& w) { Feed(w, "tmo_power_gauge", 10.0f); },
     [](CBehaviourWorld& w) { return PartTurnZ(w, "tmo_power_gauge", "tmo_power_gauge_needle"); }, kFallsBelow, 0.0f},
};

class ElementAnimationTest : public ::testing::TestWithParam<SAnimation> {
public:
    ElementAnimationTest() : m_world("element_animations") {}
    void SetUp() override
    {
        if (!m_world.Loaded()) GTEST_SKIP() << "the element library is not built";
    }
    CBehaviourWorld m_world;
};

} // namespace

TEST_P(ElementAnimationTest, ShowsWhatItsRuleDoes)
{
    const SAnimation& a = GetParam();
    ASSERT_TRUE(m_world.Level()->SetGravityMode(static_cast<uint32_t>(a.nGravityMode)));
    a.build(m_world);
    ASSERT_TRUE(m_world.Start());
    const float fStart = a.look(m_world);
    float fLow = fStart, fHigh = fStart;
    for (int i = 0; i < kTicks; ++i) {
        if (a.drive) a.drive(m_world);
        m_world.Tick();
        m_world.Level()->UpdateElementEffects();
        const float f = a.look(m_world);
        fLow = std::min(fLow, f);
        fHigh = std::max(fHigh, f);
    }
    switch (a.change) {
    case kRisesAbove:
        EXPECT_GT(fHigh, a.fAmount) << "started at " << fStart;
        break;
    case kFallsBelow:
        EXPECT_LT(fLow, a.fAmount) << "started at " << fStart;
        EXPECT_GT(fStart, a.fAmount);
        break;
    case kSwingsBy:
        EXPECT_GT(fHigh - fLow, a.fAmount) << "from " << fLow << " to " << fHigh;
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ElementAnimationTest, ::testing::ValuesIn(kAnimations),
                         [](const ::testing::TestParamInfo<SAnimation>& info) { return std::string(info.param.pszName); });

TEST(ElementAnimation, TheMarkerPulsesWithTheClock)
{
    CBehaviourWorld world("marker_pulse");
    if (!world.Loaded()) GTEST_SKIP() << "the element library is not built";
    world.Place("tmo_marker", 0.0f, 0.0f);
    C3DObject* pSign = world.Placed("tmo_marker")->GetObjectAt(0);
    float fLow = 1.0f, fHigh = 0.0f;
    for (int i = 0; i < 80; ++i) {
        world.m_dClock += CBehaviourWorld::kTickStep;
        world.Level()->UpdateElementEffects();
        fLow = std::min(fLow, pSign->m_fFrameBlend);
        fHigh = std::max(fHigh, pSign->m_fFrameBlend);
    }
    // sin(clock x 10) x 0.1 + 0.6 over more than a full period.
    EXPECT_NEAR(0.5f, fLow, 0.01f);
    EXPECT_NEAR(0.7f, fHigh, 0.01f);
}

TEST(ElementAnimation, TheCannonBallFliesFromWhereItIsDrawnAtTheMuzzle)
{
    CBehaviourWorld world("cannon_ball");
    if (!world.Loaded()) GTEST_SKIP() << "the element library is not built";
    ASSERT_TRUE(world.Level()->SetGravityMode(2));
    world.Place("tmo_heat_cannon", 0.0f, 0.0f);
    ASSERT_TRUE(world.Start());
    M3DOMNode* pCannon = world.Placed("tmo_heat_cannon");
    M3DOMNode* pBall = pCannon->FindByName("tmo_heat_cannon_ball");
    ASSERT_TRUE(pBall && pBall->GetBody());
    CElementContext context(*world.Level());
    world.Level()->GetStepper().LightFlame(context, pCannon);
    CVector3 vInBarrel;
    pBall->GetBody()->GetPosition(&vInBarrel);
    // Where the ball is drawn at the muzzle in the tick before it is let go.
    CVector3 vDrawn;
    for (int i = 0; i < 500 && pBall->m_fValF != 2.0f; ++i) {
        const CMatrix& drawn = pBall->GetObjectAt(0)->GetWorldMatrix();
        vDrawn = CVector3(drawn.m[3][0], drawn.m[3][1], drawn.m[3][2]);
        world.Tick();
    }
    ASSERT_EQ(2.0f, pBall->m_fValF) << "the cannon never fired";
    CVector3 vReleased;
    pBall->GetBody()->GetPosition(&vReleased);
    // Let go there (one tick of flight away), not back in the barrel.
    EXPECT_LT(std::hypot(vReleased.x - vDrawn.x, vReleased.y - vDrawn.y), 0.15f);
    EXPECT_GT(std::hypot(vReleased.x - vInBarrel.x, vReleased.y - vInBarrel.y), 0.5f);
}

namespace {

// The wind flag judges the wind with its pennants: cranked up in a strong
// wind, or left down in a calm when its state asks for the calm, it reaches
// its goal; up in a calm, or down when its state asks for wind, it does not.
// The pennants judge only once the crank has run them to their end (up when
// it turns forwards, down when it turns backwards). A fan blows at the flag, a
// motor turns its crank by a belt; both are fed the given power each tick.
struct SFlagGoal {
    const char* pszName;
    float fState;
    float fFanPower;
    float fMotorPower; // fed negative, the motor turns the crank forwards
    int bGoal;
};

constexpr SFlagGoal kFlagGoals[] = {
    {"StrongWindPennantsUp", 0.0f, 10.0f, -5.0f, 1},
    {"CalmPennantsUp", 0.0f, 0.0f, -5.0f, 0},
    {"CalmPennantsDown", 1.0f, 0.0f, 5.0f, 1},
    {"CalmPennantsDownAskedForWind", 0.0f, 0.0f, 5.0f, 0},
};

constexpr int kFlagTicks = 800;

class WindFlagGoalTest : public ::testing::TestWithParam<SFlagGoal> {
public:
    WindFlagGoalTest() : m_world("wind_flag_goal") {}
    void SetUp() override
    {
        if (!m_world.Loaded()) GTEST_SKIP() << "the element library is not built";
    }
    CBehaviourWorld m_world;
};

} // namespace

TEST_P(WindFlagGoalTest, ReachesItsGoalWhenThePennantsMatchTheWind)
{
    const SFlagGoal& c = GetParam();
    ASSERT_TRUE(m_world.Level()->SetGravityMode(2));
    M3DOMNode* pMotor = m_world.Place("tmo_power_motor", -1.0f, -0.38f);
    m_world.Place("tmo_wind_fan", -0.5f, 0.22f);
    M3DOMNode* pFlag = m_world.Place("tmo_wind_flag", 0.0f, 0.0f);
    m_world.Connect(pMotor->GetTagOfKind(CTIMLevel::kTagWheel, 0), pFlag->GetTagOfKind(CTIMLevel::kTagWheel, 0));
    pFlag->m_fValF = c.fState;
    pFlag->m_nGoal = 1;
    ASSERT_TRUE(m_world.Start());
    pFlag = m_world.Placed("tmo_wind_flag");
    M3DOMNode* pUpper = pFlag->FindByName("tmo_wind_flag_lift_2");
    ASSERT_NE(nullptr, pUpper);
    const float fRest = pUpper->m_vPos.y;
    for (int i = 0; i < kFlagTicks && !pFlag->m_bGoalReached; ++i) {
        Feed(m_world, "tmo_wind_fan", c.fFanPower);
        Feed(m_world, "tmo_power_motor", c.fMotorPower);
        m_world.Tick();
    }
    EXPECT_EQ(c.bGoal, pFlag->m_bGoalReached) << "the upper pennant moved by " << pUpper->m_vPos.y - fRest;
}

INSTANTIATE_TEST_SUITE_P(Winds, WindFlagGoalTest, ::testing::ValuesIn(kFlagGoals),
                         [](const ::testing::TestParamInfo<SFlagGoal>& info) { return std::string(info.param.pszName); });
