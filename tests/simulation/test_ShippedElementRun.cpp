// Shipped elements in a run on their real models and rules: what a burning
// match lights, and the robot standing on its hinged wheels with a button
// that a falling ball can reach.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/CPhysBody.h"
#include "simulation/BehaviourWorld.h"

using namespace behaviourtest;

namespace {

class ShippedElementRunTest : public ::testing::Test {
public:
    ShippedElementRunTest() : m_world("shipped_element_run") {}
    void SetUp() override
    {
        if (!m_world.Loaded()) GTEST_SKIP() << "the element library is not built";
    }

    // A long fixed board whose top is at y = -0.47, to stand things on.
    static void Floor(CBehaviourWorld& world)
    {
        M3DOMNode* pFloor = world.Place("tmo_board", 0.0f, -0.5f);
        pFloor->m_vScal.x = 6.0f;
    }

    CBehaviourWorld m_world;
};

} // namespace

// The match stands at the origin, its head (Heat tag) at (0, 0.2); a fixed
// candle's wick is 0.14 above the candle.
TEST_F(ShippedElementRunTest, ABurningMatchLightsAWickNearItsHeadOnly)
{
    struct SCase {
        float fCandleX, fCandleY;
        float fMatchState; // 1 burning, 2 burnt out
        int bLit;
    };
    const SCase aCases[] = {
        {0.15f, 0.06f, 1.0f, 1},  // beside the head
        {-0.1f, 0.2f, 1.0f, 1},   // a little above it, on the other side
        {0.45f, 0.06f, 1.0f, 0},  // too far away
        {0.0f, -0.44f, 1.0f, 0},  // at the match's foot
        {0.15f, 0.06f, 2.0f, 0},  // burnt out
    };
    // One world (one physics world at a time), the cases 2 units apart.
    const int nCases = static_cast<int>(sizeof(aCases) / sizeof(aCases[0]));
    for (int i = 0; i < nCases; ++i) {
        const SCase& c = aCases[i];
        m_world.Place("tmo_heat_match", 2.0f * i, 0.0f)->m_fValF = c.fMatchState;
        M3DOMNode* pPlaced = m_world.Place("tmo_candle", 2.0f * i + c.fCandleX, c.fCandleY);
        pPlaced->m_fValF = 0.0f;
        pPlaced->m_nGoal = 1;
    }
    ASSERT_TRUE(m_world.Start());
    m_world.Ticks(20);
    for (int i = 0; i < nCases; ++i) {
        const SCase& c = aCases[i];
        M3DOMNode* pCandle = m_world.Placed("tmo_candle", i);
        ASSERT_NE(nullptr, pCandle);
        EXPECT_EQ(c.bLit ? 1.0f : 0.0f, pCandle->m_fValF) << c.fCandleX << ", " << c.fCandleY;
        EXPECT_EQ(c.bLit, pCandle->m_bGoalReached) << c.fCandleX << ", " << c.fCandleY;
    }
}

TEST_F(ShippedElementRunTest, AMatchBurnsOutAfterThreeSecondsAndThenLightsNothing)
{
    // The candle is out of reach at first and comes near the head only later.
    m_world.Place("tmo_heat_match", 0.0f, 0.0f);
    m_world.Place("tmo_candle", 1.0f, 0.06f)->m_fValF = 0.0f;
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pMatch = m_world.Placed("tmo_heat_match");
    M3DOMNode* pCandle = m_world.Placed("tmo_candle");
    ASSERT_TRUE(pMatch && pCandle);
    m_world.Ticks(310);
    EXPECT_EQ(2.0f, pMatch->m_fValF);
    pCandle->m_vPos.x = 0.15f;
    m_world.Scene()->Refresh(pCandle);
    m_world.Ticks(10);
    EXPECT_EQ(0.0f, pCandle->m_fValF);
}

// Its wheels are hinged to its body: where their volumes met, the two pushed
// each other apart on every step and the robot tipped over by itself.
TEST_F(ShippedElementRunTest, ARobotThatIsOffStandsStillOnItsWheels)
{
    Floor(m_world);
    m_world.Place("tmo_robot", 0.0f, -0.25f)->m_fValF = 0.0f;
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pRobot = m_world.Placed("tmo_robot");
    ASSERT_NE(nullptr, pRobot);
    for (int i = 0; i < 10; ++i) {
        m_world.Ticks(30);
        EXPECT_NEAR(0.0f, pRobot->m_vRot.z, 0.05f);
        EXPECT_NEAR(-0.25f, pRobot->m_vPos.y, 0.02f);
    }
    EXPECT_NEAR(0.0f, pRobot->m_vPos.x, 0.1f);
}

// The button is pressed by a touch closer than 0.1 to the Button tag: a ball
// dropped onto the aerial must touch it there.
TEST_F(ShippedElementRunTest, ABallDroppedOnTheRobotsAerialTouchesItAtTheButton)
{
    Floor(m_world);
    M3DOMNode* pPlaced = m_world.Place("tmo_robot", 0.0f, -0.25f);
    pPlaced->m_fValF = 0.0f;
    const CVector3 vButton = pPlaced->FindTag("Button")->vWorldPosition;
    m_world.Place("tmo_ball_steel", vButton.x, vButton.y + 0.4f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pBall = m_world.Placed("tmo_ball_steel");
    ASSERT_TRUE(pBall && pBall->GetBody());
    int nTicks = 0;
    CVector3 vVelocity;
    do {
        m_world.Ticks(1);
        pBall->GetBody()->GetLinearVelocity(&vVelocity);
    } while (vVelocity.y < 0.0f && ++nTicks < 200);
    // The ball (radius 0.09) has bounced: its lowest point is where it touched.
    EXPECT_NEAR(vButton.y, pBall->m_vPos.y - 0.09f, 0.1f);
    EXPECT_NE(0.0f, m_world.Placed("tmo_robot")->m_fValF);
}
