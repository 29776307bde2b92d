// The chain reaction of sixteen kinds solves on every run: power, a belt,
// a dynamo, a detonator and five explosives one after the other, a wall and
// a balloon; stopped and started again, it solves again.
#include <gtest/gtest.h>

#include <set>

#include "simulation/ChainScene.h"

using behaviourtest::CBehaviourWorld;

namespace {

// Ticks a run until the level is solved; answers the ticks it took (-1: never).
int RunUntilSolved(CBehaviourWorld& world, int nMaxTicks)
{
    for (int i = 0; i < nMaxTicks; ++i) {
        if (world.Level()->IsSolved()) return i;
        world.Tick();
    }
    return world.Level()->IsSolved() ? nMaxTicks : -1;
}

} // namespace

TEST(ChainReactionTest, SixteenKindsSolveTheExperimentOnEveryRun)
{
    CBehaviourWorld world("chain_reaction");
    if (!world.Loaded()) GTEST_SKIP() << "the element library is not built";
    const int nPlaced = behaviourtest::BuildChainScene(world);
    std::set<int> kinds;
    for (M3DOMNode* pElement : *world.Elements()) kinds.insert(pElement->m_nID);
    EXPECT_GE(static_cast<int>(kinds.size()), 15);
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun);
        world.Level()->SetSolved(0); // as the game does before a run
        ASSERT_TRUE(world.Start());
        ASSERT_EQ(nPlaced, world.Elements()->GetChildCount());
        EXPECT_EQ(5, world.Level()->GetGoalCount());
        const int nTicks = RunUntilSolved(world, 800);
        ASSERT_GT(nTicks, 0) << "reached " << world.Level()->GetReachedCount() << " of 5";
        // The six-second bomb went off last, set off by a blast, not by its fuse.
        EXPECT_GT(nTicks, 10);
        EXPECT_LT(nTicks, 100);
        M3DOMNode* pWall = world.Placed("tmo_wall");
        for (M3DOMNode* pBrick : *pWall) EXPECT_EQ(1, pBrick->m_nValN);
        EXPECT_EQ(2, world.Placed("tmo_balloon")->m_nValN);
        EXPECT_EQ(0.0f, world.Placed("tmo_candle")->m_fValF); // blown out
        ASSERT_EQ(1, world.Level()->ToggleSimulation());      // stop: the level as it was
        EXPECT_EQ(1.0f, world.Placed("tmo_candle")->m_fValF);
    }
}
