// The element behaviour per tick on scenes of library elements with the real
// physics library: bombs and their chain, candles lighting candles, wind
// blowing candles out, the catapult, the gravity switch, power, steam and
// the motor's sound.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/CLightCone.h"
#include "simulation/BehaviourWorld.h"
#include "simulation/CElementStep.h"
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
