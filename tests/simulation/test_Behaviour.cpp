// The element behaviour per tick on scenes of library elements with the real
// physics library: bombs and their chain, candles lighting candles, torch,
// oil lamp and match lighting candles, wind
// blowing candles out, a belt-driven windmill's wind, a lens burning with a lamp's light, the catapult, the gravity switch, power, steam and
// the motor's sound; the wind makers' puffs, the heated kettle's goal, a
// cage's catch, a tilted blowtorch's reach and the steam engine's linkage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <ode/ode.h>

#include "graphics/CParticleEmitter.h"
#include "graphics/CShader.h"
#include "graphics/CShaderPass.h"
#include "graphics/CShaderStage.h"
#include "scene/C3DObject.h"
#include "scene/CLightCone.h"
#include "scene/CParticleSystemEntry.h"
#include "simulation/BehaviourWorld.h"
#include "simulation/CElementStep.h"
#include "simulation/CPropagation.h"
#include "simulation/elements/CElementContext.h"

using behaviourtest::CBehaviourWorld;

namespace {

class BehaviourTest : public ::testing::Test {
public:
    BehaviourTest() : m_world("behaviour") {}
    void SetUp() override
    {
        if (!m_world.Loaded()) GTEST_SKIP() << "the element library is not built";
    }
    CTIMLevel* Level() { return m_world.Level(); }
    // Ticks until the predicate holds (at most n); answers the ticks run, -1 when it never held.
    template <typename F> int TicksUntil(int n, F&& done)
    {
        for (int i = 0; i < n; ++i) {
            if (done()) return i;
            m_world.Tick();
        }
        return done() ? n : -1;
    }

    CBehaviourWorld m_world;
};

} // namespace

TEST_F(BehaviourTest, ABombOfThreeSecondsGoesOffAndSetsOffItsNeighbourLater)
{
    Level()->SetGravityMode(2); // nothing falls: only the explosion moves them
    m_world.Place("tmo_heat_bomb_3", 0.0f, 0.0f);
    m_world.Place("tmo_heat_bomb_6", 0.6f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pBomb = m_world.Placed("tmo_heat_bomb_3");
    M3DOMNode* pNeighbour = m_world.Placed("tmo_heat_bomb_6");
    ASSERT_TRUE(pBomb && pNeighbour);
    CElementContext context(*Level());
    Level()->GetStepper().LightFlame(context, pBomb);
    const double dLit = m_world.m_dClock;
    const int nBang = TicksUntil(400, [&] { return pBomb->m_nValN == 2; });
    ASSERT_GT(nBang, 0);
    const double dBang = m_world.m_dClock;
    // It went off on the first tick more than 3 s after lighting.
    EXPECT_GT(dBang - m_world.kTickStep - dLit, 3.0 - 1e-9);
    EXPECT_LE(dBang - m_world.kTickStep - dLit, 3.0 + m_world.kTickStep + 1e-9);
    EXPECT_EQ(1, pNeighbour->m_nValN);
    const int nSecond = TicksUntil(400, [&] { return pNeighbour->m_nValN == 2; });
    EXPECT_NEAR(0.3, nSecond * m_world.kTickStep, 0.011);
}

TEST_F(BehaviourTest, ACandleLightsAnotherOnlyAboveIntensity084)
{
    Level()->SetGravityMode(2);
    struct SPair {
        float fDx, fDy;
    };
    const SPair aPairs[] = {{0.0f, 0.15f}, {0.0f, 0.2f},  {0.05f, 0.05f},
                            {0.0f, 0.3f},  {0.05f, 0.3f}, {0.1f, 0.2f}};
    for (int i = 0; i < 6; ++i) {
        m_world.Place("tmo_candle", 2.0f * i, 0.0f)->m_fValF = 1.0f;
        m_world.Place("tmo_candle_small", 2.0f * i + aPairs[i].fDx, aPairs[i].fDy)->m_fValF = 0.0f;
    }
    ASSERT_TRUE(m_world.Start());
    m_world.Scene()->Update(); // the tags where the first tick finds them
    CElementContext context(*Level());
    float aIntensity[6] = {};
    for (int i = 0; i < 6; ++i) {
        C3DObjectTag* pFlame = m_world.Placed("tmo_candle", i)->GetTagOfKind(CTIMLevel::kTagHeat, 0);
        C3DObjectTag* pWick = m_world.Placed("tmo_candle_small", i)->GetTagOfKind(CTIMLevel::kTagHeat, 0);
        CLightCone* pCone = context.SlotCone(pFlame);
        ASSERT_TRUE(pWick && pCone);
        CVector3 vDirection;
        if (!pCone->GetIntensity(pWick->vWorldPosition, &aIntensity[i], &vDirection)) aIntensity[i] = 0.0f;
    }
    m_world.Tick();
    int nLit = 0, nDark = 0;
    for (int i = 0; i < 6; ++i) {
        M3DOMNode* pOther = m_world.Placed("tmo_candle_small", i);
        EXPECT_EQ(aIntensity[i] > CElementStep::kLightFlameIntensity ? 1.0f : 0.0f, pOther->m_fValF)
            << "pair " << i << " intensity " << aIntensity[i];
        (pOther->m_fValF != 0.0f ? nLit : nDark)++;
    }
    EXPECT_GT(nLit, 0);
    EXPECT_GT(nDark, 0);
}

TEST_F(BehaviourTest, TorchOilLampAndMatchLightACandleAboveTheirFlameButASpentMatchDoesNot)
{
    Level()->SetGravityMode(2);
    // Each source with a small candle whose wick stands 0.15 above the
    // source's flame (the candle's wick is 0.14 above its foot).
    struct SSource {
        const char* pszName;
        float fState;
        float fFlameX, fFlameY;
        bool bLights;
    };
    const SSource aSources[] = {{"tmo_heat_torch", 1.0f, 0.0f, 0.2f, true},
                                {"tmo_heat_oil_lamp", 1.0f, 0.19f, 0.04f, true},
                                {"tmo_heat_match", 1.0f, 0.0f, 0.2f, true},
                                {"tmo_heat_match", 2.0f, 0.0f, 0.2f, false}};
    for (int i = 0; i < 4; ++i) {
        const SSource& source = aSources[i];
        m_world.Place(source.pszName, 2.0f * i, 0.0f)->m_fValF = source.fState;
        m_world.Place("tmo_candle_small", 2.0f * i + source.fFlameX, source.fFlameY + 0.15f - 0.14f)->m_fValF = 0.0f;
    }
    ASSERT_TRUE(m_world.Start());
    m_world.Scene()->Update();
    for (int i = 0; i < 5; ++i) m_world.Tick();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(aSources[i].bLights ? 1.0f : 0.0f, m_world.Placed("tmo_candle_small", i)->m_fValF)
            << aSources[i].pszName << " in state " << aSources[i].fState;
    }
}

TEST_F(BehaviourTest, WindBlowsACandleOutOnlyAbove25)
{
    Level()->SetGravityMode(2);
    m_world.Place("tmo_wind_fan", 0.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pFan = m_world.Placed("tmo_wind_fan");
    C3DObjectTag* pWind = pFan->GetTagOfKind(CTIMLevel::kTagWind, 0);
    ASSERT_TRUE(pWind);
    // A candle lit in the fan's wind, half way along its reach.
    CElementContext context(*Level());
    CLightCone* pCone = context.SlotCone(pWind);
    ASSERT_NE(nullptr, pCone);
    const CVector3 vAt = pWind->vWorldPosition + pWind->vWorldDirection * 0.8f;
    M3DOMNode* pCandle = m_world.Place("tmo_candle", vAt.x, vAt.y - 0.14f);
    Level()->CreateBodies(pCandle, 0);
    pCandle->m_fValF = 1.0f;
    C3DObjectTag* pPower = pFan->GetTagOfKind(CTIMLevel::kTagPower, 0);
    C3DObjectTag* pHeat = pCandle->GetTagOfKind(CTIMLevel::kTagHeat, 0);
    int nBlowing = 0;
    for (int i = 0; i < 400 && pCandle->m_fValF != 0.0f; ++i) {
        pPower->fValue = 4.0f; // the fan speeds up toward 8
        float fIntensity = 0.0f;
        CVector3 vDirection;
        pCone->GetIntensity(pHeat->vWorldPosition, &fIntensity, &vDirection);
        const float fWind = std::fabs(fIntensity * pWind->fValue);
        m_world.Tick();
        if (fWind > 0.5f) ++nBlowing;
        ASSERT_EQ(fWind > 2.5f ? 0.0f : 1.0f, pCandle->m_fValF) << "wind " << fWind << " at tick " << i;
    }
    EXPECT_EQ(0.0f, pCandle->m_fValF);
    EXPECT_GT(nBlowing, 0); // it stood some wind before it went out
}

TEST_F(BehaviourTest, AWindmillTurnedByABeltBlowsWindThatPushesABeachBall)
{
    // Battery, motor and windmill in a row; the motor's belt turns the
    // windmill, whose wind reaches |speed| x 0.2 along its Wind tag's
    // cone. Beach balls float level with the wind on both sides.
    Level()->SetGravityMode(2);
    M3DOMNode* pBattery = m_world.Place("tmo_power_battery", -2.4f, 0.0f);
    M3DOMNode* pMotor = m_world.Place("tmo_power_motor", -1.2f, 0.0f);
    M3DOMNode* pMill = m_world.Place("tmo_windmill", 0.0f, 0.0f);
    m_world.Place("tmo_ball_beach", -0.6f, 0.3f);
    m_world.Place("tmo_ball_beach", 0.6f, 0.3f);
    m_world.Connect(pBattery->GetTagOfKind(CTIMLevel::kTagPower, 0), pMotor->GetTagOfKind(CTIMLevel::kTagPower, 0));
    m_world.Connect(pMotor->GetTagOfKind(CTIMLevel::kTagWheel, 0), pMill->GetTagOfKind(CTIMLevel::kTagWheel, 0));
    ASSERT_TRUE(m_world.Start());
    m_world.Ticks(100);
    pMill = m_world.Placed("tmo_windmill");
    C3DObjectTag* pWind = pMill->GetTagOfKind(CTIMLevel::kTagWind, 0);
    ASSERT_NE(nullptr, pWind);
    ASSERT_GT(std::fabs(pWind->fValue), 1.0f) << "the belt turns the windmill";
    CElementContext context(*Level());
    CLightCone* pCone = context.SlotCone(pWind);
    ASSERT_NE(nullptr, pCone);
    EXPECT_NEAR(std::fabs(pWind->fValue) * 0.2f, pCone->GetRange(), 1e-4f);
    // The ball on the side the wind blows to is pushed away; the other stays.
    const float fSide = pCone->GetDirection().x < 0.0f ? -1.0f : 1.0f;
    M3DOMNode* pDownwind = m_world.Placed("tmo_ball_beach", fSide < 0.0f ? 0 : 1);
    M3DOMNode* pUpwind = m_world.Placed("tmo_ball_beach", fSide < 0.0f ? 1 : 0);
    EXPECT_GT(pDownwind->m_vPos.x * fSide, 0.7f) << "blown away from the windmill";
    EXPECT_NEAR(0.6f, pUpwind->m_vPos.x * -fSide, 0.01f);
}

// The puffs of a wind maker fly the way its wind blows: a windmill turned
// by a motor's belt one way and the other, and an electric fan.
TEST(BehaviourOwnWorld, AWindMakersPuffsFlyTheWayItsWindBlows)
{
    struct SCase {
        const char* pszMaker;
        float fPower; // fed to the motor or the fan
    };
    const SCase kCases[] = {{"tmo_windmill", 10.0f}, {"tmo_windmill", -10.0f}, {"tmo_wind_fan", 10.0f}};
    float afBlows[3] = {};
    for (int n = 0; n < 3; ++n) {
        const SCase& c = kCases[n];
        SCOPED_TRACE(std::string(c.pszMaker) + " fed " + std::to_string(c.fPower));
        CBehaviourWorld world("wind_puffs");
        if (!world.Loaded()) GTEST_SKIP() << "the element library is not built";
        world.Level()->SetGravityMode(2);
        M3DOMNode* pMaker = world.Place(c.pszMaker, 0.0f, 0.0f);
        M3DOMNode* pFed = pMaker;
        if (pMaker->m_nID != 61) {
            pFed = world.Place("tmo_power_motor", -1.2f, 0.0f);
            world.Connect(pFed->GetTagOfKind(CTIMLevel::kTagWheel, 0), pMaker->GetTagOfKind(CTIMLevel::kTagWheel, 0));
        }
        const std::string fedName = pFed->GetName();
        ASSERT_TRUE(world.Start());
        pFed = world.Placed(fedName.c_str());
        pMaker = world.Placed(c.pszMaker);
        for (int i = 0; i < 150; ++i) {
            pFed->GetTagOfKind(CTIMLevel::kTagPower, 0)->fValue = c.fPower;
            world.Tick();
            CParticleSystemEntry::UpdateAll(world.Dom()->GetParticles(), static_cast<float>(CBehaviourWorld::kTickStep));
        }
        // Each Wind tag's force field pushes along its cone's direction, or
        // against it where its strength is negative (the fan's back draws
        // air in).
        CElementContext context(*world.Level());
        for (int nTag = 0; nTag < pMaker->CountTagsOfKind(CTIMLevel::kTagWind); ++nTag) {
            C3DObjectTag* pWind = pMaker->GetTagOfKind(CTIMLevel::kTagWind, nTag);
            CLightCone* pCone = context.SlotCone(pWind);
            CParticleEmitter* pPuffs = context.SlotEmitter(pWind);
            ASSERT_TRUE(pCone && pPuffs) << "Wind tag " << nTag;
            ASSERT_GT(pPuffs->GetParticleCount(), 5) << "the running maker puffs at its Wind tag " << nTag;
            CVector3 vSum;
            for (int i = 0; i < pPuffs->GetParticleCount(); ++i) vSum += pPuffs->GetParticles()[i].vVelocity;
            float fPush = 0.0f;
            for (int f = 0; f < world.Physics().GetForceFieldCount(); ++f)
                if (world.Physics().GetForceField(f)->pCone == pCone) fPush = world.Physics().GetForceField(f)->fStrength;
            ASSERT_NE(0.0f, fPush) << "Wind tag " << nTag << " blows";
            const CVector3 vBlows = pCone->GetDirection() * (fPush < 0.0f ? -1.0f : 1.0f);
            if (nTag == 0) afBlows[n] = vBlows.x;
            EXPECT_GT(vSum.x * vBlows.x + vSum.y * vBlows.y, 0.0f)
                << "Wind tag " << nTag << ": puffs (" << vSum.x << ", " << vSum.y << "), wind (" << vBlows.x << ", "
                << vBlows.y << ")";
        }
    }
    EXPECT_LT(afBlows[0] * afBlows[1], 0.0f) << "turned the other way, the windmill blows the other way";
}

TEST_F(BehaviourTest, ASwitchedOffZeppelinFloatsOnEarthAndRisesOnlySlowlyOnTheMoon)
{
    // Its lift carries its own weight on earth; on the moon the lift is a
    // little more than its weight, so it drifts up slowly. Without gravity it
    // stays where it is.
    struct SCase {
        uint32_t nMode;
        float fLowest, fHighest;
    };
    for (SCase c : {SCase{0, -0.05f, 0.05f}, SCase{1, 0.0f, 0.5f}, SCase{2, -0.01f, 0.01f}}) {
        ASSERT_TRUE(Level()->SetGravityMode(c.nMode));
        m_world.Place("tmo_zeppelin", 0.0f, 1.0f);
        ASSERT_TRUE(m_world.Start());
        m_world.Ticks(200);
        M3DOMNode* pZeppelin = m_world.Placed("tmo_zeppelin");
        ASSERT_NE(nullptr, pZeppelin);
        EXPECT_GT(pZeppelin->m_vPos.y - 1.0f, c.fLowest) << "gravity mode " << c.nMode;
        EXPECT_LT(pZeppelin->m_vPos.y - 1.0f, c.fHighest) << "gravity mode " << c.nMode;
        ASSERT_TRUE(Level()->ToggleSimulation()); // stopped
        Level()->DeleteAllElements(m_world.Elements());
    }
}

TEST_F(BehaviourTest, ALensBurnsALampsLightBeyondItselfOnTheSideAwayFromTheLamp)
{
    // A lamp shines at a lens from the left, and another, mirrored, from the
    // right (far apart). The lens's Light tag is 0.1 above it, a candle's wick
    // 0.14 above it, and the focus lies 0.9 from the lens: the candle beyond
    // the lens catches fire, the one between lamp and lens stays dark.
    Level()->SetGravityMode(2);
    struct SCase {
        float fLamp, fLens, fBeyond, fBetween;
        int bMirrored;
    };
    const SCase aCases[] = {{-1.5f, -0.8f, 0.1f, -1.1f, 0}, {11.5f, 10.8f, 9.9f, 11.1f, 1}};
    for (const SCase& c : aCases) {
        M3DOMNode* pLamp = m_world.Place("tmo_light_pocketlamp", c.fLamp, 0.1f);
        if (c.bMirrored) pLamp->m_vScal.x = -1.0f;
        m_world.Place("tmo_light_lens", c.fLens, 0.0f);
        for (float fX : {c.fBeyond, c.fBetween}) m_world.Place("tmo_candle", fX, -0.04f)->m_fValF = 0.0f;
    }
    ASSERT_TRUE(m_world.Start());
    m_world.Ticks(5);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(aCases[i].bMirrored ? "lamp on the right" : "lamp on the left");
        EXPECT_NE(0.0f, m_world.Placed("tmo_candle", 2 * i)->m_fValF) << "the candle beyond the lens burns";
        EXPECT_EQ(0.0f, m_world.Placed("tmo_candle", 2 * i + 1)->m_fValF) << "the one before it stays dark";
    }
}

// A candle under the heated kettle warms it to the full in ten seconds at
// best. Its copper darkens while it warms unless a belt spins the ball on
// top fast: only hot and still bright does it reach its goal.
TEST(BehaviourOwnWorld, TheHeatedKettleReachesItsGoalOnlyHotAndBrightWithItsBallSpinning)
{
    struct SCase {
        const char* pszName;
        int bBatteryOn;
        int bGoal;
    };
    const SCase kCases[] = {{"ball spun by a belt", 1, 1}, {"ball standing", 0, 0}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBehaviourWorld world("kettle_goal");
        if (!world.Loaded()) GTEST_SKIP() << "the element library is not built";
        world.Level()->SetGravityMode(2);
        M3DOMNode* pBattery = world.Place("tmo_power_battery", -2.4f, 0.0f);
        M3DOMNode* pMotor = world.Place("tmo_power_motor", -1.2f, 0.0f);
        M3DOMNode* pVessel = world.Place("tmo_heat_vessel", 0.0f, 0.0f);
        world.Place("tmo_candle", 0.0f, -0.265f)->m_fValF = 1.0f;
        if (c.bBatteryOn)
            world.Connect(pBattery->GetTagOfKind(CTIMLevel::kTagPower, 0), pMotor->GetTagOfKind(CTIMLevel::kTagPower, 0));
        world.Connect(pMotor->GetTagOfKind(CTIMLevel::kTagWheel, 0), pVessel->GetTagOfKind(CTIMLevel::kTagWheel, 0));
        pVessel->m_nGoal = 1;
        ASSERT_TRUE(world.Start());
        pVessel = world.Placed("tmo_heat_vessel");
        C3DObject* pKettle = pVessel->GetChild(1)->GetObjectAt(0);
        float fFirstRed = -1.0f;
        for (int i = 0; i < 2000 && !pVessel->m_bGoalReached; ++i) {
            world.Tick();
            if (i == 0) fFirstRed = pKettle->GetShader()->GetPass(0)->m_aDiffuse[0].Evaluate(0.0f);
        }
        const float fRed = pKettle->GetShader()->GetPass(0)->m_aDiffuse[0].Evaluate(0.0f);
        const float fHeat = pVessel->GetChild(1)->GetTagOfKind(CTIMLevel::kTagHeat, 0)->fValue;
        EXPECT_EQ(c.bGoal, pVessel->m_bGoalReached) << "heat " << fHeat << ", red " << fRed;
        EXPECT_GE(fHeat, c.bGoal ? 10.0f : 9.0f) << "the candle warms the kettle";
        if (c.bGoal)
            EXPECT_FLOAT_EQ(fFirstRed, fRed) << "the spinning ball keeps the copper bright";
        else
            EXPECT_LT(fRed, 0.75f) << "standing, the copper darkens while it warms";
    }
}

// A ball at a cage's catch point fills it, unless the cage is one that a
// scripted move carried to where it stands: that one is done catching.
TEST(BehaviourOwnWorld, ACageCatchesWhatReachesItsCatchPointUnlessItsScriptedMoveHasArrived)
{
    struct SCase {
        const char* pszName;
        float fVelocity; // of the cage's scripted move; 0 for none
        int bGoal;
    };
    const SCase kCases[] = {{"standing cage", 0.0f, 1}, {"cage carried to its place", 1.0f, 0}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBehaviourWorld world("cage_goal");
        if (!world.Loaded()) GTEST_SKIP() << "the element library is not built";
        world.Level()->SetGravityMode(2);
        world.Place("tmo_cage", 0.0f, 0.0f);
        world.Scene()->Refresh();
        const CVector3 vCatch = world.Placed("tmo_cage")->FindTag("Catch")->vWorldPosition;
        world.Place("tmo_ball_tennis", vCatch.x, vCatch.y);
        ASSERT_TRUE(world.Start());
        M3DOMNode* pCage = world.Placed("tmo_cage");
        pCage->m_nGoal = 1;
        world.Level()->CountGoals();
        pCage->m_fVelocity = c.fVelocity;
        pCage->m_vTargetPos = pCage->m_vPos;
        world.Scene()->Refresh(); // the move runs before the rules look
        world.Ticks(3);
        EXPECT_EQ(c.bGoal, pCage->m_bGoalReached);
    }
}

// A burning blowtorch bursts a balloon ahead of its nozzle by as much as its
// flame points along x. Tilted up by 60 degrees (x of its flame 0.5) it
// looks 0.15 ahead: it bursts a balloon whose skin lies there and spares
// one that only a level flame's reach of 0.3 would meet.
TEST(BehaviourOwnWorld, ATiltedBlowtorchBurstsTheBalloonItsFlameReaches)
{
    struct SCase {
        float fAhead; // the balloon's skin centre ahead of the nozzle in x
        int bBurst;
    };
    const SCase kCases[] = {{0.05f, 1}, {0.4f, 0}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.fAhead);
        CBehaviourWorld world("blowtorch_tilt");
        if (!world.Loaded()) GTEST_SKIP() << "the element library is not built";
        world.Level()->SetGravityMode(2);
        M3DOMNode* pTorch = world.Place("tmo_heat_blowtorch", 0.0f, 0.0f);
        pTorch->m_vRot.z = 1.0471976f;
        pTorch->m_fValF = 1.0f;
        world.Scene()->Refresh();
        const C3DObjectTag* pFlame = pTorch->GetTagOfKind(CTIMLevel::kTagHeat, 0);
        ASSERT_NEAR(0.5f, pFlame->vWorldDirection.x, 0.01f);
        const CVector3 vNozzle = pFlame->vWorldPosition;
        M3DOMNode* pBalloon = world.Place("tmo_balloon", 0.0f, 0.0f);
        const CMatrix& skin = pBalloon->GetObjectAt(0)->GetWorldMatrix();
        pBalloon->m_vPos = CVector3(vNozzle.x + c.fAhead - skin.m[3][0], vNozzle.y - skin.m[3][1], 0.0f);
        pBalloon->SetTargetToPosition();
        world.Scene()->Refresh();
        ASSERT_TRUE(world.Start());
        pBalloon = world.Placed("tmo_balloon");
        world.Ticks(2);
        EXPECT_EQ(c.bBurst ? 2 : 0, pBalloon->m_nValN);
    }
}

TEST_F(BehaviourTest, TheCatapultFiresOnce)
{
    m_world.Place("tmo_catapult", 0.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pCatapult = m_world.Placed("tmo_catapult");
    pCatapult->m_nGoal = 1;
    Level()->CountGoals();
    m_world.Tick();
    EXPECT_EQ(0.0f, pCatapult->m_fValF);
    pCatapult->m_fValF = 1.0f; // its button was hit
    const int nHinges = m_world.Physics().GetHingeCount();
    m_world.Tick();
    EXPECT_EQ(2.0f, pCatapult->m_fValF);
    EXPECT_EQ(nHinges + 1, m_world.Physics().GetHingeCount());
    EXPECT_EQ(1, pCatapult->m_bGoalReached);
    m_world.Ticks(50);
    EXPECT_EQ(2.0f, pCatapult->m_fValF);
    EXPECT_EQ(nHinges + 1, m_world.Physics().GetHingeCount());
}

// A fired catapult swings its arm up to the stop and throws the ball lying
// in its cup high into the air, the same throw every time.
TEST_F(BehaviourTest, AFiredCatapultSwingsItsArmToTheStopAndThrowsTheBall)
{
    m_world.Place("tmo_catapult", 0.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pCatapult = m_world.Placed("tmo_catapult");
    ASSERT_NE(nullptr, pCatapult);
    M3DOMNode* pSling = pCatapult->GetChild(0);
    C3DObjectTag* pAmmo = pSling ? pSling->FindTag("Ammo") : nullptr;
    ASSERT_TRUE(pSling && pAmmo);
    M3DOMNode* pBall = m_world.Place("tmo_ball_steel", pAmmo->vWorldPosition.x, pAmmo->vWorldPosition.y + 0.1f);
    ASSERT_NE(nullptr, pBall);
    Level()->CreateBodies(pBall, 0);
    m_world.Ticks(30); // the ball settles in the cup
    const float fStartY = pBall->m_vPos.y;
    pCatapult->m_fValF = 1.0f; // its button was hit
    float fLowestTurn = 0.0f, fHighest = fStartY;
    for (int i = 0; i < 60; ++i) {
        m_world.Tick();
        fLowestTurn = std::min(fLowestTurn, pSling->m_vRot.z - pCatapult->m_vRot.z);
        fHighest = std::max(fHighest, pBall->m_vPos.y);
    }
    EXPECT_NEAR(-0.7853982f, fLowestTurn, 0.05f); // the arm reached its stop
    EXPECT_GT(fHighest - fStartY, 0.5f);
}

// The button lies on the sling, a part of its own: a ball dropped on it
// fires the catapult all the same.
TEST_F(BehaviourTest, ABallDroppedOnTheButtonFiresTheCatapult)
{
    m_world.Place("tmo_catapult", 0.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pCatapult = m_world.Placed("tmo_catapult");
    ASSERT_NE(nullptr, pCatapult);
    const CVector3 vButton = pCatapult->FindTag("Button")->vWorldPosition;
    M3DOMNode* pBall = m_world.Place("tmo_ball_steel", vButton.x, vButton.y + 0.5f);
    ASSERT_NE(nullptr, pBall);
    Level()->CreateBodies(pBall, 0);
    EXPECT_GT(TicksUntil(100, [&] { return pCatapult->m_fValF == 2.0f; }), 0);
}

// A crate sliding in from the right pushes the lever, which swings through
// its own frame, past its angle: the board, hinged at its "Mechanic01" end,
// falls open and hangs from the hinge.
TEST_F(BehaviourTest, ATrapDoorsBoardFallsOpenWhenACratePushesItsLever)
{
    m_world.Place("tmo_trap_door", 0.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pDoor = m_world.Placed("tmo_trap_door");
    ASSERT_NE(nullptr, pDoor);
    M3DOMNode* pBoard = pDoor->GetChild(0);
    C3DObjectTag* pHinge = pDoor->FindTag("Mechanic01");
    C3DObjectTag* pPivot = pDoor->FindTag("Mechanic02");
    ASSERT_TRUE(pBoard && pHinge && pPivot);
    const CVector3 vHinge = pHinge->vWorldPosition;
    M3DOMNode* pCrate = m_world.Place("tmo_crate", pPivot->vWorldPosition.x + 0.3f, pPivot->vWorldPosition.y - 0.2f);
    ASSERT_NE(nullptr, pCrate);
    Level()->CreateBodies(pCrate, 0);
    pCrate->GetBody()->SetLinearVelocity(CVector3(-3.0f, 0.0f, 0.0f));
    ASSERT_GT(TicksUntil(100, [&] { return pDoor->m_nValN == 1; }), 0);
    m_world.Ticks(150);
    // Open well past 60 degrees (its own lever, swinging back, may hold it
    // short of the quarter turn), its middle below the hinge: what lay on it
    // falls through.
    const float fOpen = pBoard->m_vRot.z - pDoor->m_vRot.z;
    EXPECT_GT(fOpen, 1.0471976f);
    EXPECT_LT(fOpen, 1.5707964f + 0.1f);
    EXPECT_LT(pBoard->m_vPos.y, vHinge.y - 0.3f);
}

// A mounted bar left alone, balanced on its pin, stays at rest: its mount
// does not push it round.
TEST_F(BehaviourTest, AMountedBarLeftAloneStaysAtRest)
{
    m_world.Place("tmo_mounted_bar", 0.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pMount = m_world.Placed("tmo_mounted_bar");
    ASSERT_NE(nullptr, pMount);
    M3DOMNode* pBar = pMount->GetChild(0);
    ASSERT_NE(nullptr, pBar);
    for (int i = 0; i < 100; ++i) {
        m_world.Tick();
        ASSERT_NEAR(0.0f, pBar->m_vRot.z - pMount->m_vRot.z, 0.01f) << "tick " << i;
    }
}

TEST_F(BehaviourTest, TheGravitySwitchCyclesItsModesAndRestoresTheStoredOne)
{
    ASSERT_TRUE(Level()->SetGravityMode(1));
    m_world.Place("tmo_power_gravity", 0.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pSwitch = m_world.Placed("tmo_power_gravity");
    C3DObjectTag* pPower = pSwitch->GetTagOfKind(CTIMLevel::kTagPower, 0);
    ASSERT_TRUE(pPower);
    EXPECT_FLOAT_EQ(-1.7f, m_world.Physics().GetGravity());
    struct SCase {
        float fState;
        float fGravity;
    };
    for (SCase c : {SCase{0.0f, -9.81f}, SCase{1.0f, -1.7f}, SCase{2.0f, 0.0f}, SCase{7.0f, 0.0f},
                    SCase{-3.0f, -9.81f}}) {
        pSwitch->m_fValF = c.fState;
        pPower->fValue = 10.0f;
        m_world.Tick();
        EXPECT_FLOAT_EQ(c.fGravity, m_world.Physics().GetGravity()) << c.fState;
        pPower->fValue = 0.0f;
        m_world.Tick();
        EXPECT_FLOAT_EQ(-1.7f, m_world.Physics().GetGravity()) << c.fState; // the stored mode again
        EXPECT_EQ(1u, Level()->GetGravityInForce());
    }
}

TEST_F(BehaviourTest, ABatteryFeedsAGaugeAndABulbBehindIt)
{
    Level()->SetGravityMode(2);
    M3DOMNode* pBattery = m_world.Place("tmo_power_battery", 0.0f, 0.0f);
    M3DOMNode* pGauge = m_world.Place("tmo_power_gauge", 1.0f, 0.0f);
    M3DOMNode* pBulb = m_world.Place("tmo_power_bulb", 2.0f, 0.0f);
    ASSERT_EQ(2, pGauge->CountTagsOfKind(CTIMLevel::kTagPower));
    m_world.Connect(pBattery->GetTagOfKind(CTIMLevel::kTagPower, 0),
                    pGauge->GetTagOfKind(CTIMLevel::kTagPower, 0));
    m_world.Connect(pGauge->GetTagOfKind(CTIMLevel::kTagPower, 1),
                    pBulb->GetTagOfKind(CTIMLevel::kTagPower, 0));
    pBulb->m_nGoal = 1;
    pGauge->m_nGoal = 1;
    ASSERT_TRUE(m_world.Start());
    pBulb = m_world.Placed("tmo_power_bulb");
    pGauge = m_world.Placed("tmo_power_gauge");
    m_world.Ticks(3);
    EXPECT_FLOAT_EQ(10.0f, pBulb->GetTagOfKind(CTIMLevel::kTagPower, 0)->fValue);
    EXPECT_EQ(1, pBulb->m_bGoalReached);
    EXPECT_EQ(1, pGauge->m_bGoalReached);
    EXPECT_TRUE(Level()->IsSolved());
}

TEST_F(BehaviourTest, APushButtonLetsPowerThroughOnlyWhilePressed)
{
    // Battery, push button and bell cabled in a world with gravity: the key
    // must rest up on its own, clear of the plugs, and ring the bell only
    // while held down.
    M3DOMNode* pBattery = m_world.Place("tmo_power_battery", 0.0f, 0.0f);
    M3DOMNode* pButton = m_world.Place("tmo_power_pushbutton", 1.0f, 0.0f);
    M3DOMNode* pBell = m_world.Place("tmo_power_bell", 2.0f, 0.0f);
    m_world.Connect(pBattery->GetTagOfKind(CTIMLevel::kTagPower, 0),
                    pButton->GetTagOfKind(CTIMLevel::kTagPower, 0));
    m_world.Connect(pButton->GetTagOfKind(CTIMLevel::kTagPower, 1),
                    pBell->GetTagOfKind(CTIMLevel::kTagPower, 0));
    // The cables' plugs sit at the button's terminals, beside the key, as
    // the game puts them there.
    for (int i = 0; i < 2; ++i) {
        C3DObjectTag* pTerminal = pButton->GetTagOfKind(CTIMLevel::kTagPower, i);
        M3DOMNode* pTemplate = m_world.Dom()->GetTemplateScene()->FindByName("tmo_power_plug");
        ASSERT_NE(nullptr, pTemplate);
        M3DOMNode* pPlug = pTemplate->Clone(m_world.Scene(), pButton);
        pPlug->m_bRelativePosition = 0;
        pPlug->m_vPos = pTerminal->vWorldPosition;
        pPlug->SetTargetToPosition();
        pTerminal->pAttached = pPlug;
    }
    m_world.Scene()->Refresh(pButton);
    pBell->m_nGoal = 1;
    ASSERT_TRUE(m_world.Start());
    pButton = m_world.Placed("tmo_power_pushbutton");
    pBell = m_world.Placed("tmo_power_bell");
    M3DOMNode* pKey = pButton->GetChild(0);
    ASSERT_TRUE(pKey && pKey->GetBody());
    float fLowest = 1.0f;
    for (int i = 0; i < 200; ++i) {
        m_world.Tick();
        ASSERT_EQ(0, pBell->m_bGoalReached) << "the bell rang untouched at tick " << i;
        fLowest = std::min(fLowest, pKey->m_vRot.z - pButton->m_vRot.z);
    }
    EXPECT_GT(fLowest, 0.14f) << "the key stays at its upper stop";
    EXPECT_FLOAT_EQ(0.0f, pBell->GetTagOfKind(CTIMLevel::kTagPower, 0)->fValue);

    // A hand on the key presses it down: the bell rings.
    C3DObjectTag* pPush = pKey->FindTag("Push");
    ASSERT_NE(nullptr, pPush);
    for (int i = 0; i < 100 && !pBell->m_bGoalReached; ++i) {
        pKey->GetBody()->AddForceAtPosition(CVector3(0.0f, -1.0f, 0.0f), pPush->vWorldPosition);
        m_world.Tick();
    }
    EXPECT_EQ(1, pBell->m_bGoalReached);
}

TEST_F(BehaviourTest, TheMotorsSoundFollowsItsSpeedUpToTheCap)
{
    Level()->SetGravityMode(2);
    m_world.Place("tmo_power_motor", 0.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pMotor = m_world.Placed("tmo_power_motor");
    C3DObjectTag* pPower = pMotor->GetTagOfKind(CTIMLevel::kTagPower, 0);
    M3DOMNode* pRotor = pMotor->FindByName("tmo_power_motor_rotor");
    ASSERT_TRUE(pPower && pRotor);
    struct SCase {
        float fPower;
        int nFrequency;
    };
    for (SCase c : {SCase{5.0f, 15100}, SCase{40.0f, 100000}}) {
        pPower->fValue = c.fPower;
        m_world.Tick();
        EXPECT_FLOAT_EQ(-c.fPower, pRotor->m_fRotationSpeed);
        ASSERT_GE(pMotor->m_nSoundChannel, 0);
        EXPECT_EQ(c.nFrequency, m_world.SoundDevice().m_frequencies[pMotor->m_nSoundChannel]) << c.fPower;
    }
    const int nChannel = pMotor->m_nSoundChannel;
    pPower->fValue = 0.5f; // too slow to hum
    m_world.Tick();
    EXPECT_EQ(-1, pMotor->m_nSoundChannel);
    EXPECT_EQ(0, m_world.SoundDevice().IsPlaying(nChannel));
}
namespace {

// A rope between two nails and a power cable between two batteries, both
// upright at the x given, crossing the line y = fY.
void CrossingRopeAndCable(CBehaviourWorld& world, float fRopeX, float fCableX, float fY)
{
    M3DOMNode* pTop = world.Place("tmo_rope_nail", fRopeX - 0.1f, fY + 0.6f);
    M3DOMNode* pBottom = world.Place("tmo_rope_nail", fRopeX - 0.1f, fY - 0.6f);
    world.Connect(pTop->GetTagOfKind(CTIMLevel::kTagRope, 0), pBottom->GetTagOfKind(CTIMLevel::kTagRope, 0));
    M3DOMNode* pUpper = world.Place("tmo_power_battery", fCableX - 0.27f, fY + 0.8f);
    M3DOMNode* pLower = world.Place("tmo_power_battery", fCableX - 0.27f, fY - 0.8f);
    world.Connect(pUpper->GetTagOfKind(CTIMLevel::kTagPower, 0),
                  pLower->GetTagOfKind(CTIMLevel::kTagPower, 0));
}

// The ends of the rope and the cable: every hook and socket lets go of its
// partner and of the removed record; the cable's sockets carry nothing.
void ExpectCut(CBehaviourWorld& world)
{
    EXPECT_EQ(0, world.Connections().GetCount());
    for (const char* pszName : {"tmo_rope_nail", "tmo_power_battery"}) {
        for (int i = 0; i < 2; ++i) {
            M3DOMNode* pEnd = world.Placed(pszName, i);
            C3DObjectTag* pTag = pEnd->GetTagOfKind(
                std::string(pszName) == "tmo_rope_nail" ? CTIMLevel::kTagRope : CTIMLevel::kTagPower, 0);
            EXPECT_EQ(nullptr, pTag->pLinked) << pszName << " " << i;
            EXPECT_EQ(nullptr, pTag->pConnection) << pszName << " " << i;
        }
    }
}

} // namespace

TEST_F(BehaviourTest, ScissorsCutTheRopeAndTheCableCrossingTheirBlades)
{
    Level()->SetGravityMode(2);
    m_world.Place("tmo_rope_scissors", 0.0f, 0.0f);
    CrossingRopeAndCable(m_world, 0.15f, 0.25f, 0.0f);
    ASSERT_EQ(2, m_world.Connections().GetCount());
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pScissors = m_world.Placed("tmo_rope_scissors");
    m_world.Tick();
    ASSERT_EQ(2, m_world.Connections().GetCount());
    pScissors->m_nValN = 1; // the blades closed
    m_world.Tick();
    EXPECT_EQ(2, pScissors->m_nValN);
    ExpectCut(m_world);
}

TEST_F(BehaviourTest, TheCrossbowsBoltCutsTheRopeAndTheCableItFliesThrough)
{
    Level()->SetGravityMode(2);
    m_world.Place("tmo_rope_crossbow", 0.0f, 0.0f);
    CrossingRopeAndCable(m_world, 1.5f, 2.5f, 0.04f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pCrossbow = m_world.Placed("tmo_rope_crossbow");
    m_world.Tick();
    ASSERT_EQ(2, m_world.Connections().GetCount());
    pCrossbow->m_nValN = 1; // the bow was drawn
    m_world.Tick();
    EXPECT_EQ(2, pCrossbow->m_nValN);
    M3DOMNode* pBolt = pCrossbow->GetChild(0);
    const float fStart = pBolt->m_vPos.x;
    TicksUntil(40, [&] { return m_world.Connections().GetCount() == 0; });
    EXPECT_GT(pBolt->m_vPos.x, fStart + 1.5f); // it flew
    ExpectCut(m_world);
}

// Steam from a boiler over a candle turns the steam engine's flywheel; as
// drawn, the connecting rod runs from the piston's crosshead to the crank pin
// (0.13 out on the wheel) all the way round, and the piston slides in and out.
TEST_F(BehaviourTest, ASteamEnginesRodAndPistonFollowItsTurningWheel)
{
    Level()->SetGravityMode(2);
    M3DOMNode* pBoiler = m_world.Place("tmo_boiler", 0.0f, 0.0f);
    m_world.Place("tmo_candle", 0.0f, -0.46f)->m_fValF = 1.0f;
    m_world.Scene()->Refresh();
    const CVector3 vOutlet = pBoiler->GetTagOfKind(CTIMLevel::kTagPipe, 0)->vWorldPosition;
    M3DOMNode* pEngine = m_world.Place("tmo_steam_machine", vOutlet.x + 0.77f, vOutlet.y);
    C3DObject::LinkTags(pBoiler->GetTagOfKind(CTIMLevel::kTagPipe, 0), pEngine->GetTagOfKind(CTIMLevel::kTagPipe, 0));
    ASSERT_TRUE(m_world.Start());
    pEngine = m_world.Placed("tmo_steam_machine");
    const C3DObject* pWheel = pEngine->FindByName("tmo_steam_wheel")->GetObjectAt(0);
    const C3DObject* pRod = pEngine->FindByName("tmo_steam_pleul")->GetObjectAt(0);
    const C3DObject* pPiston = pEngine->FindByName("tmo_steam_piston")->GetObjectAt(0);
    constexpr float kCrank = 0.13f, kRod = 0.47f;
    float fTurned = 0.0f, fLastAngle = 0.0f, fPistonLow = 1e9f, fPistonHigh = -1e9f, fWorstGap = 0.0f;
    for (int i = 0; i < 1500; ++i) {
        m_world.Tick();
        Level()->UpdateElementEffects();
        const CMatrix& wheel = pWheel->GetWorldMatrix();
        const CMatrix& rod = pRod->GetWorldMatrix();
        const CMatrix& piston = pPiston->GetWorldMatrix();
        const float fAngle = std::atan2(wheel.m[0][1], wheel.m[0][0]);
        fTurned += std::fabs(std::remainder(fAngle - fLastAngle, 6.2831855f));
        fLastAngle = fAngle;
        const float fPinX = wheel.m[3][0] + kCrank * wheel.m[0][0], fPinY = wheel.m[3][1] + kCrank * wheel.m[0][1];
        const float fEndX = rod.m[3][0] + kRod * rod.m[0][0], fEndY = rod.m[3][1] + kRod * rod.m[0][1];
        fWorstGap = std::max(fWorstGap, std::hypot(fEndX - fPinX, fEndY - fPinY));
        EXPECT_NEAR(piston.m[3][0], rod.m[3][0], 1e-4f) << "the rod hangs on the crosshead";
        fPistonLow = std::min(fPistonLow, piston.m[3][0]);
        fPistonHigh = std::max(fPistonHigh, piston.m[3][0]);
    }
    EXPECT_GT(fTurned, 6.2831855f) << "the wheel turns at least once round";
    EXPECT_LT(fWorstGap, 0.015f) << "the rod's end stays on the crank pin";
    EXPECT_NEAR(2.0f * kCrank, fPistonHigh - fPistonLow, 0.02f) << "the piston slides the crank's throw";
}

TEST_F(BehaviourTest, AClosedValveHoldsTheSteamBackAndAnOpenOnePassesIt)
{
    Level()->SetGravityMode(2);
    M3DOMNode* pBoiler = m_world.Place("tmo_boiler", 0.0f, 0.0f);
    M3DOMNode* pValve = m_world.Place("tmo_pipe_ventil", 0.7f, 0.05f);
    M3DOMNode* pPipe = m_world.Place("tmo_pipe", 1.35f, 0.05f);
    C3DObject::LinkTags(pBoiler->GetTagOfKind(CTIMLevel::kTagPipe, 0),
                        pValve->GetTagOfKind(CTIMLevel::kTagPipe, 0));
    C3DObject::LinkTags(pValve->GetTagOfKind(CTIMLevel::kTagPipe, 1),
                        pPipe->GetTagOfKind(CTIMLevel::kTagPipe, 0));
    pValve->m_nGoal = 1;
    ASSERT_TRUE(m_world.Start());
    pBoiler = m_world.Placed("tmo_boiler");
    pValve = m_world.Placed("tmo_pipe_ventil");
    pPipe = m_world.Placed("tmo_pipe");
    C3DObjectTag* pFire = pBoiler->GetTagOfKind(CTIMLevel::kTagHeat, 0);
    C3DObjectTag* pOutlet = pPipe->GetTagOfKind(CTIMLevel::kTagPipe, 1);
    ASSERT_TRUE(pFire && pOutlet && pOutlet->pLinked == nullptr);
    ASSERT_EQ(1, CPropagation::IsValveClosed(pValve));
    for (int i = 0; i < 30; ++i) {
        pFire->fValue = 8.0f; // a flame under the boiler
        m_world.Tick();
    }
    EXPECT_GT(pBoiler->GetTagOfKind(CTIMLevel::kTagPipe, 0)->fValue, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, pValve->GetTagOfKind(CTIMLevel::kTagPipe, 1)->fValue);
    EXPECT_FLOAT_EQ(0.0f, pOutlet->fValue);
    EXPECT_EQ(0, pValve->m_bGoalReached);

    // The player turns the wheel a quarter: the steam gets through.
    M3DOMNode* pWheel = pValve->GetChild(0);
    ASSERT_TRUE(pWheel->GetBody());
    for (int i = 0; i < 100 && CPropagation::IsValveClosed(pValve); ++i) {
        dBodyAddTorque(pWheel->GetBody()->GetODEBody(), 0.0, 0.0, 0.5); // stronger than the hinge's brake
        pFire->fValue = 8.0f;
        m_world.Tick();
    }
    ASSERT_EQ(0, CPropagation::IsValveClosed(pValve));
    for (int i = 0; i < 30; ++i) {
        pFire->fValue = 8.0f;
        m_world.Tick();
    }
    EXPECT_GT(pOutlet->fValue, 0.0f);
    EXPECT_EQ(1, pValve->m_bGoalReached);
}

// The boiler's fire window (its third object) gets a shader of its own whose
// texture moves: the first stage's translation u stays a whole texture length
// (the glow in the middle of the window), its v sawtooth runs 50 lengths a
// period, so the glow flickers from frame to frame.
TEST_F(BehaviourTest, TheBoilersFireWindowFlickersOnItsOwnShader)
{
    Level()->SetGravityMode(2);
    m_world.Place("tmo_boiler", 0.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pBoiler = m_world.Placed("tmo_boiler");
    C3DObject* pWindow = pBoiler->GetObjectAt(2);
    ASSERT_TRUE(pWindow && pWindow->GetShader());
    m_world.Tick();
    ASSERT_TRUE(pWindow->OwnsShader());
    const CShader* pOwn = pWindow->GetShader();
    const CShaderStage* pStage = pOwn->GetPass(0)->GetStage(0);
    ASSERT_TRUE(pStage->m_bAnimated);
    // Drawn at the frames of a 60 Hz screen, the texture stands somewhere else each time.
    constexpr float kFrame = 1.0f / 60.0f;
    for (int i = 0; i < 4; ++i) {
        const float t = 1.0f + kFrame * static_cast<float>(i);
        EXPECT_FLOAT_EQ(5.0f, pStage->m_translateU.Evaluate(t));
        const CMatrix a = pOwn->GetStageTransform(*pStage, t), b = pOwn->GetStageTransform(*pStage, t + kFrame);
        const float fShiftV = std::remainder(b.m[3][1] - a.m[3][1], 1.0f);
        EXPECT_GT(std::fabs(fShiftV), 0.05f) << "frame " << i;
        EXPECT_NEAR(0.0f, std::remainder(a.m[3][0], 1.0f), 1e-3f) << "the glow stays in the window's middle";
    }
}

TEST_F(BehaviourTest, AWhistlesLeverPulledDownTurnsToItsStop)
{
    // A gentle pull at the grip is more than the hinge's brake: the lever must
    // turn freely down to its stop, clear of the whistle's own body.
    m_world.Place("tmo_pipe_whistle", 0.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pWhistle = m_world.Placed("tmo_pipe_whistle");
    M3DOMNode* pLever = pWhistle->GetChild(0);
    ASSERT_TRUE(pLever && pLever->GetBody());
    for (int i = 0; i < 100; ++i) {
        CVector3 vGrip;
        pLever->GetBody()->GetPosition(&vGrip);
        const float fTurn = pLever->m_vRot.z - pWhistle->m_vRot.z;
        vGrip.x += 0.2f * std::cos(fTurn);
        vGrip.y += 0.2f * std::sin(fTurn);
        pLever->GetBody()->AddForceAtPosition(CVector3(0.0f, -0.3f, 0.0f), vGrip);
        m_world.Tick();
    }
    EXPECT_LT(pLever->m_vRot.z - pWhistle->m_vRot.z, -0.7f) << "the lever stands at its lower stop";
}

TEST_F(BehaviourTest, AnElementFallingOutIsDeletedAndTheNextOneStillActs)
{
    m_world.Place("tmo_ball_steel", 0.0f, 0.0f);
    m_world.Place("tmo_power_battery", 1.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pBall = m_world.Placed("tmo_ball_steel");
    M3DOMNode* pBattery = m_world.Placed("tmo_power_battery");
    const int nBodies = m_world.Physics().GetBodyCount();
    pBall->GetBody()->SetPosition(CVector3(0.0f, -150.0f, 0.0f));
    m_world.Tick(); // the pose sync finds it out of the scene
    pBattery->GetTagOfKind(CTIMLevel::kTagPower, 0)->fValue = 0.0f;
    m_world.Tick(); // the second pass deletes it and goes on with the battery
    EXPECT_EQ(nullptr, m_world.Placed("tmo_ball_steel"));
    EXPECT_EQ(nBodies - 1, m_world.Physics().GetBodyCount());
    EXPECT_FLOAT_EQ(10.0f, pBattery->GetTagOfKind(CTIMLevel::kTagPower, 0)->fValue);
}

TEST_F(BehaviourTest, ADeletedElementLeavesNoForceFieldAffectorOrSoundBehind)
{
    Level()->SetGravityMode(2);
    m_world.Place("tmo_wind_fan", 0.0f, 0.0f);
    m_world.Place("tmo_candle", 3.0f, 0.0f);
    m_world.Place("tmo_power_motor", -2.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pFan = m_world.Placed("tmo_wind_fan");
    M3DOMNode* pMotor = m_world.Placed("tmo_power_motor");
    C3DObjectTag* pFlame = m_world.Placed("tmo_candle")->GetTagOfKind(CTIMLevel::kTagHeat, 0);
    CElementContext context(*Level());
    CParticleEmitter* pEmitter = context.SlotEmitter(pFlame);
    ASSERT_NE(nullptr, pEmitter);
    const int nFields = m_world.Physics().GetForceFieldCount();
    const int nAffectors = pEmitter->GetAffectorCount();
    ASSERT_GE(nFields, 2);
    pMotor->GetTagOfKind(CTIMLevel::kTagPower, 0)->fValue = 5.0f;
    m_world.Tick();
    const int nChannel = pMotor->m_nSoundChannel;
    ASSERT_GE(nChannel, 0);
    ASSERT_EQ(1, m_world.SoundDevice().IsPlaying(nChannel));

    Level()->DeleteElement(pFan);
    EXPECT_EQ(nFields - 2, m_world.Physics().GetForceFieldCount());
    EXPECT_LT(pEmitter->GetAffectorCount(), nAffectors);
    Level()->DeleteElement(pMotor);
    EXPECT_EQ(0, m_world.SoundDevice().IsPlaying(nChannel));
    m_world.Ticks(10); // nothing points at what went
}

TEST_F(BehaviourTest, ACableOnTheDetonatorsOwnPlugGoesWithThePlug)
{
    Level()->SetGravityMode(2);
    M3DOMNode* pBattery = m_world.Place("tmo_power_battery", 0.0f, 0.0f);
    M3DOMNode* pDetonator = m_world.Place("tmo_power_detonator", 1.5f, 0.0f);
    ASSERT_EQ(2, pDetonator->CountTagsOfKind(CTIMLevel::kTagPower)); // its own socket and its plug's
    m_world.Connect(pBattery->GetTagOfKind(CTIMLevel::kTagPower, 0), pDetonator->GetTagOfKind(CTIMLevel::kTagPower, 1));
    for (int nRun = 0; nRun < 2; ++nRun) { // every start and stop rebuilds the level
        ASSERT_TRUE(m_world.Start());
        m_world.Tick();
        ASSERT_EQ(1, Level()->ToggleSimulation());
        EXPECT_EQ(1, m_world.Connections().GetCount()) << nRun;
    }
    Level()->DeleteElement(m_world.Placed("tmo_power_detonator"));
    EXPECT_EQ(0, m_world.Connections().GetCount());
    EXPECT_EQ(nullptr, m_world.Placed("tmo_power_battery")->GetTagOfKind(CTIMLevel::kTagPower, 0)->pLinked);
}
