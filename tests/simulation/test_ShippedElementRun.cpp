// Shipped elements in a run on their real models and rules: the robot
// standing on its hinged wheels with a button that a falling ball can reach.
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
