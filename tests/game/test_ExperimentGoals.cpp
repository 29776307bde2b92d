// Goals as the player meets them: an experiment played through the game's
// real frame on the headless devices, its part laid by mouse and its run
// started with S. Only the goal the task text names solves it.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/TestPaths.h"
#include "LevelPlayFixture.h"

namespace {

constexpr int kTableTennis = 6; // the seventh experiment of the game lab
constexpr int kScanRight = 205;
constexpr int kRunFrames = 250; // five seconds: the ball has long passed the cup
// A ball closer than this to the cup's foot point has come to the cup.
constexpr float kAtTheCup = 0.25f;

struct SBoardCase {
    const char* pszName;
    float fBoardX;
    bool bSolved;
};

class ExperimentGoals : public gametest::CLevelPlay, public ::testing::WithParamInterface<SBoardCase> {
protected:
    // The board from the parts bar laid at (x, y) turned two steps to the
    // right, as the stored solution lays it.
    void LayBoard(float fX, float fY)
    {
        TakeFromPartsBar("tmo_board");
        const CVector3 at(fX, fY, 0.0f);
        MoveTo(at);
        // The board glides after the pointer from the bar; it is turned
        // where the player sees it arrive.
        Frames(50);
        Key(kScanRight);
        Key(kScanRight);
        Click(at);
        Frames(10);
    }
    M3DOMNode* Element(const char* pszName) { return Level()->GetElements()->FindByName(pszName); }
};

} // namespace

// The ping-pong ball counts only when it jumps into the cup: laid a little
// further left, the board sends it onto the cup's rim, it knocks the cup and
// bounces off, and nothing calls that a success.
TEST_P(ExperimentGoals, TheTableTennisBallCountsInTheCupNotGrazingIt)
{
    SKIP_WITHOUT_RUN_DATA();
    const SBoardCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartExperiment(kTableTennis));
    ASSERT_NO_FATAL_FAILURE(LayBoard(c.fBoardX, 0.2f));
    const M3DOMNode* pCupBefore = Element("tmo_goal_cup");
    ASSERT_NE(nullptr, pCupBefore);
    const CVector3 vCupStart = pCupBefore->m_vPos;
    Key(gametest::kScanS);
    ASSERT_TRUE(Level()->IsRunning()) << m_run.Log();
    // The run plays on the level's elements as the run start made them.
    M3DOMNode* pBall = Element("tmo_ball_pingpong");
    M3DOMNode* pCup = Element("tmo_goal_cup");
    ASSERT_NE(nullptr, pBall);
    ASSERT_NE(nullptr, pCup);
    float fNearest = 1e9f;
    for (int i = 0; i < kRunFrames; ++i) {
        Frames(1);
        fNearest = std::min(fNearest, gametest::BoardDistance(pBall->m_vPos, pCup->m_vPos));
    }
    // Both runs bring the ball to the cup and move it.
    EXPECT_LT(fNearest, kAtTheCup);
    EXPECT_GT(gametest::BoardDistance(vCupStart, pCup->m_vPos), 0.001f);
    EXPECT_EQ(c.bSolved, Level()->IsSolved() != 0);
    EXPECT_EQ(c.bSolved, m_run.Game().IsLevelDoneShown() != 0);
}

INSTANTIATE_TEST_SUITE_P(TableTennis, ExperimentGoals,
                         ::testing::Values(SBoardCase{"IntoTheCup", -3.3f, true},
                                           SBoardCase{"OntoTheRim", -3.38f, false}),
                         [](const ::testing::TestParamInfo<SBoardCase>& info) { return info.param.pszName; });
