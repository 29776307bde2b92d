// Goals, activation and solving: counting goals and targets, reports that
// count once, the solve on the last goal, the parts and time bonuses, the
// result rating, the lab editor's notice, the level-done dialog two seconds
// after the solve, the time counter, zone goals and the time value held on
// restore.
#include <gtest/gtest.h>

#include <vector>

#include "simulation/CLevelGoals.h"
#include "simulation/LevelTestWorld.h"
#include "support/TestPaths.h"

using namespace leveltest;

namespace {

class GoalsTest : public ::testing::Test {
public:
    // The members are built in the order they are declared, so m_dir exists before m_world is
    // built from its path; swapping the two declarations would hand the world a path from an
    // unconstructed directory.
    GoalsTest() : m_dir("level_goals"), m_world(m_dir.Path().string()) {}

    CTIMLevel* Level() { return m_world.Level(); }
    CFakeHost& Host() { return m_world.Host(); }

    // n placed elements, each with a GOAL.
    std::vector<M3DOMNode*> PlaceWithGoals(int n)
    {
        std::vector<M3DOMNode*> elements;
        for (int i = 0; i < n; ++i) {
            // The elements sit 0.7 apart along x on the line y = 0, so three of them land at x =
            // 0, 0.7 and 1.4.
            M3DOMNode* pElement = m_world.Place("tmo_ball", 0.7f * static_cast<float>(i), 0.0f);
            // A nonzero m_nGoal is what CountGoals looks for on a placed element.
            pElement->m_nGoal = 1;
            elements.push_back(pElement);
        }
        return elements;
    }
    // A level of level-play mode with three goals, 4 parts left in the bar,
    // time value 100 and 60 s left on the counter.
    std::vector<M3DOMNode*> LevelPlaySetUp()
    {
        Host().m_bLevelPlay = 1;
        std::vector<M3DOMNode*> elements = PlaceWithGoals(3);
        // Four parts in the bar in all, 3 + 1; the tests expect a parts bonus of 200 for these,
        // 100 for two and 300 for six, which is 50 a part.
        m_world.AddToBar("tmo_part", 3);
        m_world.AddToBar("tmo_ball", 1);
        Level()->SetTimeValue(100);
        // With value 100 and 60 s left, the time bonus is 60, so the first solve is expected to
        // score 200 + 60 = 260 and to rate 60 of 100 as comment 1.
        Level()->SetTimeCounter(60.0);
        // An EXPECT in a helper marks the calling test failed but lets it go on.
        EXPECT_EQ(3, Level()->CountGoals());
        return elements;
    }

    testsupport::CScratchDir m_dir;
    CLevelWorld m_world;
};

} // namespace

TEST_F(GoalsTest, GoalsAndTargetsAreCountedAndTheirFlagsCleared)
{
    std::vector<M3DOMNode*> elements = PlaceWithGoals(2);
    M3DOMNode* pShooter = m_world.Place("tmo_part", 3.0f, 0.0f);
    // The link to a goal element makes the shooter a target, so CountGoals counts 2 goals + 1
    // target = 3.
    pShooter->m_pLinkedNode = elements[0];
    elements[0]->m_bGoalReached = 1;
    pShooter->m_bTargetReached = 1;
    // A reached count left from a previous run, which CountGoals must set back to zero along with
    // the reached flags.
    Level()->SetReachedCount(5);
    EXPECT_EQ(3, Level()->CountGoals());
    EXPECT_EQ(3, Level()->GetGoalCount());
    EXPECT_EQ(0, Level()->GetReachedCount());
    EXPECT_EQ(0, elements[0]->m_bGoalReached);
    EXPECT_EQ(0, pShooter->m_bTargetReached);
    // A level without goals or targets counts none.
    Level()->DeleteAllElements(Level()->GetElements());
    EXPECT_EQ(0, Level()->CountGoals());
}

TEST_F(GoalsTest, ADuplicateCountsOnceTheLastSolvesAndAFourthIsRefused)
{
    std::vector<M3DOMNode*> e = PlaceWithGoals(3);
    M3DOMNode* pSpare = m_world.Place("tmo_part", 4.0f, 0.0f);
    pSpare->m_nGoal = 1;
    ASSERT_EQ(4, Level()->CountGoals());
    // Forcing the count back to three makes the third distinct report solve the level, so the
    // spare's report comes after the solve and is refused.
    Level()->SetGoalCount(3); // the spare got its goal after the run started
    EXPECT_EQ(1, Level()->OnGoalReached(e[0]));
    EXPECT_EQ(0, Level()->OnGoalReached(e[0]));
    EXPECT_EQ(0, Level()->OnGoalReached(e[0], 1)); // no target to reach
    EXPECT_EQ(1, Level()->GetReachedCount());
    EXPECT_EQ(1, Level()->OnGoalReached(e[1]));
    EXPECT_FALSE(Level()->IsSolved());
    EXPECT_EQ(1, Level()->OnGoalReached(e[2]));
    EXPECT_TRUE(Level()->IsSolved());
    EXPECT_EQ(0, Level()->OnGoalReached(pSpare));
    EXPECT_EQ(3, Level()->GetReachedCount());
}

TEST_F(GoalsTest, ReportsOfElementsNotPlacedAreIgnoredAndLoggedOnce)
{
    std::vector<M3DOMNode*> e = PlaceWithGoals(1);
    M3DOMNode* pEntry = m_world.AddToBar("tmo_part", 1);
    pEntry->m_nGoal = 1;
    M3DOMNode* pPart = m_world.Place("tmo_zeppelin", 2.0f, 0.0f)->GetChild(0);
    ASSERT_NE(nullptr, pPart);
    pPart->m_nGoal = 1;
    ASSERT_EQ(1, Level()->CountGoals()); // only placed elements carry goals
    EXPECT_EQ(0, Level()->OnGoalReached(pEntry));
    // A second report from the same bar entry, so the log check below can show that the line is
    // written only once.
    EXPECT_EQ(0, Level()->OnGoalReached(pEntry));
    EXPECT_EQ(0, Level()->OnGoalReached(pPart));
    EXPECT_EQ(0, Level()->OnGoalReached(nullptr));
    EXPECT_FALSE(Level()->IsSolved());
    EXPECT_EQ(1, Level()->OnGoalReached(e[0]));
    EXPECT_TRUE(Level()->IsSolved());
    const std::string log = m_world.LogText();
    const std::string line = "tmo_part reports a goal but is not placed in the level";
    ASSERT_NE(std::string::npos, log.find(line));
    // Searching again from one past the first match finds nothing, which proves the line is logged
    // only once.
    EXPECT_EQ(std::string::npos, log.find(line, log.find(line) + 1));
}

TEST_F(GoalsTest, TheFirstSolveScoresPartsAndTimeBonusAndRatesTheResult)
{
    std::vector<M3DOMNode*> e = LevelPlaySetUp();
    // The clock at the moment of solving is what GetSolvedTime returns afterwards.
    m_world.m_dClock = 42.0;
    for (M3DOMNode* p : e) Level()->OnGoalReached(p);
    ASSERT_TRUE(Level()->IsSolved());
    EXPECT_EQ(200, Level()->GetPartsBonus());
    EXPECT_EQ(60, Level()->GetTimeCopy());
    EXPECT_EQ(260, Host().m_nScore);
    EXPECT_EQ(std::vector<int>{1}, Host().m_comments);
    EXPECT_EQ(1, Host().m_nPassed);
    EXPECT_EQ(1, Host().m_nLevelDonePrepared);
    EXPECT_GE(Host().m_nPraise, 0);
    EXPECT_LT(Host().m_nPraise, CLevelGoals::kPraiseCount);
    EXPECT_DOUBLE_EQ(42.0, Level()->GetSolvedTime());
    EXPECT_EQ(1, Level()->GetSolveCount());
    EXPECT_TRUE(Host().m_notices.empty());
    EXPECT_EQ(0, Host().m_nLevelDone); // the dialog waits two seconds

    // Solving again in the same visit shows the dialog but scores nothing.
    Level()->SetSolved(0);
    // An own solution is expected to be counted in m_nPreparedOwn on this second solve.
    Level()->SetOwnSolution(1);
    Level()->CountGoals();
    for (M3DOMNode* p : e) Level()->OnGoalReached(p);
    EXPECT_EQ(260, Host().m_nScore);
    EXPECT_EQ(1u, Host().m_comments.size());
    EXPECT_EQ(1, Host().m_nPreparedOwn);
    EXPECT_EQ(2, Host().m_nLevelDonePrepared);
    EXPECT_EQ(2, Level()->GetSolveCount());
}

TEST_F(GoalsTest, TheResultRatingStaysAmongTheComments)
{
    struct SCase {
        int nTimeBonus;
        unsigned nTimeValue;
        int nRating;
    };
    // From these cases the rating is 4 below 20 of 100, 3 at 20, 1 at 60 and 0 from 99 upward.
    // Negative bonuses and a time value of 0 also give 4, so every result stays within comments 0
    // to 4.
    for (SCase c : {SCase{60, 100, 1}, SCase{0, 100, 4}, SCase{19, 100, 4}, SCase{20, 100, 3},
                    SCase{99, 100, 0}, SCase{100, 100, 0}, SCase{5000, 100, 0}, SCase{7, 0, 4},
                    SCase{-3, 100, 4}, SCase{99999, 99999, 0}}) {
        SCOPED_TRACE(testing::Message() << c.nTimeBonus << " of " << c.nTimeValue);
        EXPECT_EQ(c.nRating, CLevelGoals::ResultRating(c.nTimeBonus, c.nTimeValue));
    }
    // Solved the instant it started: the best comment, not one past the list.
    std::vector<M3DOMNode*> e = LevelPlaySetUp();
    // With the counter equal to the time value the bonus is the whole 100, the top of the scale,
    // so comment 0 is expected.
    Level()->SetTimeCounter(100.0);
    Level()->OnGoalReached(e[0], 0, 1);
    EXPECT_EQ(std::vector<int>{0}, Host().m_comments);
}

TEST_F(GoalsTest, ATimeValueOfZeroPlaysNoComment)
{
    std::vector<M3DOMNode*> e = LevelPlaySetUp();
    // With a time value of zero no comment plays, and the score is the parts bonus alone, 200.
    Level()->SetTimeValue(0);
    Level()->SetTimeCounter(0.0);
    for (M3DOMNode* p : e) Level()->OnGoalReached(p);
    EXPECT_EQ(200, Host().m_nScore);
    EXPECT_TRUE(Host().m_comments.empty());
}

TEST_F(GoalsTest, TheLabEditorShowsTheSolvedTextAndScoresNothing)
{
    std::vector<M3DOMNode*> e = PlaceWithGoals(1);
    // Two parts in the bar give a parts bonus of 100 even though nothing is scored outside level
    // play.
    m_world.AddToBar("tmo_part", 2);
    Level()->CountGoals();
    EXPECT_EQ(1, Level()->OnGoalReached(e[0]));
    EXPECT_TRUE(Level()->IsSolved());
    EXPECT_EQ(std::vector<std::string>{"task_solved"}, Host().m_notices);
    EXPECT_EQ(100, Level()->GetPartsBonus());
    EXPECT_EQ(0, Host().m_nScore);
    EXPECT_EQ(0, Host().m_nLevelDonePrepared);
    EXPECT_EQ(0, Level()->GetSolveCount());
    Level()->SetRunning(1);
    m_world.m_dClock = 100.0;
    // Even 100 s after the solve, and with the level running, the dialog does not open outside
    // level play.
    Level()->GetGoals().UpdateLevelDone();
    EXPECT_EQ(0, Host().m_nLevelDone);
}

TEST_F(GoalsTest, TheLevelDoneDialogOpensOnTheFirstFrameMoreThanTwoSecondsAfterTheSolve)
{
    std::vector<M3DOMNode*> e = LevelPlaySetUp();
    Level()->SetRunning(1);
    m_world.m_dClock = 10.0;
    for (M3DOMNode* p : e) Level()->OnGoalReached(p);
    // The clock values run up to 12.0, exactly two seconds after the solve at 10.0, and the dialog
    // must not open yet because the delay has to be strictly more than two seconds.
    for (double dClock : {10.0, 11.0, 11.99, 12.0}) {
        m_world.m_dClock = dClock;
        Level()->UpdateElementEffects();
        EXPECT_EQ(0, Host().m_nLevelDone) << dClock;
    }
    // While the certificate flag is set, the dialog stays closed even after the delay has passed.
    Host().m_bCertificate = 1;
    m_world.m_dClock = 12.01;
    Level()->UpdateElementEffects();
    EXPECT_EQ(0, Host().m_nLevelDone);
    Host().m_bCertificate = 0;
    Level()->UpdateElementEffects();
    EXPECT_EQ(1, Host().m_nLevelDone);
    m_world.m_dClock = 13.0;
    Level()->UpdateElementEffects();
    // Once the dialog has been shown, later frames do not open it again.
    EXPECT_EQ(1, Host().m_nLevelDone); // shown once
}

TEST_F(GoalsTest, ThePartsBonusFollowsTheBarUntilTheSolve)
{
    std::vector<M3DOMNode*> e = LevelPlaySetUp();
    M3DOMNode* pEntry = m_world.AddToBar("tmo_part", 2);
    // With two more parts the bar holds six, so the bonus becomes 6 × 50 = 300.
    Level()->GetGoals().UpdateLevelDone();
    EXPECT_EQ(300, Level()->GetPartsBonus());
    for (M3DOMNode* p : e) Level()->OnGoalReached(p);
    // After the solve the bonus stays frozen at 300 even when the bar entry is emptied.
    pEntry->m_nCount = 0;
    Level()->GetGoals().UpdateLevelDone();
    EXPECT_EQ(300, Level()->GetPartsBonus());
}

TEST_F(GoalsTest, TheTimeCounterRunsDownOnlyInLevelPlayUntilTheSolve)
{
    Level()->SetTimeCounter(0.025);
    Level()->GetGoals().TickTimeCounter(0.01);
    EXPECT_DOUBLE_EQ(0.025, Level()->GetTimeCounter()); // not in level-play mode
    Host().m_bLevelPlay = 1;
    // Steps of 0.01 from 0.025 leave 0.015 and then 0.005; the next step stops at 0 instead of
    // going to −0.005, and later steps leave it at 0.
    for (double dLeft : {0.015, 0.005, 0.0, 0.0}) {
        Level()->GetGoals().TickTimeCounter(0.01);
        EXPECT_NEAR(dLeft, Level()->GetTimeCounter(), 1e-12);
    }
    Level()->SetTimeCounter(5.0);
    // Once the level is solved the counter keeps its value of 5.0.
    Level()->SetSolved(1);
    Level()->GetGoals().TickTimeCounter(0.01);
    EXPECT_DOUBLE_EQ(5.0, Level()->GetTimeCounter());
}

TEST_F(GoalsTest, ZonesAreReachedByOverlappingPartsAndByTargets)
{
    M3DOMNode* pZone = m_world.Place("tmo_part", 0.0f, 0.0f);
    // This ID marks the element as a zone goal, which CheckZoneGoals tests for overlap; its
    // m_nGoal must also be set for it to count.
    pZone->m_nID = CLevelGoals::kGoalZoneKind;
    pZone->m_nGoal = 1;
    M3DOMNode* pOtherZone = m_world.Place("tmo_part", 5.0f, 0.0f);
    pOtherZone->m_nID = CLevelGoals::kGoalZoneKind;
    pOtherZone->m_nGoal = 1;
    M3DOMNode* pBall = m_world.Place("tmo_ball", 3.0f, 0.0f);
    // The link makes the ball a target of this zone, so the count is 2 zones + 1 target = 3.
    pBall->m_pLinkedNode = pZone;
    m_world.Scene()->Refresh();
    ASSERT_EQ(3, Level()->CountGoals());

    Level()->CheckZoneGoals(pBall, pBall); // far from both
    EXPECT_EQ(0, Level()->GetReachedCount());
    pBall->m_vPos = CVector3(0.3f, 0.0f, 0.0f);
    // The ball is refreshed after its position changes and before the overlap check.
    m_world.Scene()->Refresh(pBall);
    Level()->CheckZoneGoals(pBall, pBall);
    EXPECT_EQ(1, pZone->m_bGoalReached);
    EXPECT_EQ(1, pBall->m_bTargetReached);
    EXPECT_EQ(0, pOtherZone->m_bGoalReached);
    // One overlap reaches both the zone's goal and the ball's target, giving a count of 2.
    EXPECT_EQ(2, Level()->GetReachedCount());
    Level()->CheckZoneGoals(pZone, pZone); // a zone is no zone of itself
    EXPECT_EQ(2, Level()->GetReachedCount());
}

TEST_F(GoalsTest, ATimeValueBeyondTheLimitIsHeldOnRestore)
{
    // The cases are a value in range, the limit itself, and a value far above the limit.
    for (uint32_t nStored : {100u, CTIMLevel::kMaxTimeValue, 4000000000u}) {
        SCOPED_TRACE(nStored);
        Level()->SetTimeValue(nStored);
        // Each round stores into a new, empty chunk.
        CWorldChunk chunk(nullptr, 0);
        ASSERT_GT(Level()->Store(&chunk), 0);
        // The time value is set to 1 between the store and the restore, so a restore that wrote
        // nothing would show up as a mismatch.
        Level()->SetTimeValue(1);
        ASSERT_GT(Level()->Restore(&chunk), 0);
        // The value held on restore is the stored value capped at kMaxTimeValue, and the time copy
        // and counter are expected to take that same capped value.
        const uint32_t nExpected = std::min(nStored, CTIMLevel::kMaxTimeValue);
        EXPECT_EQ(nExpected, Level()->GetTimeValue());
        EXPECT_EQ(static_cast<int>(nExpected), Level()->GetTimeCopy());
        EXPECT_DOUBLE_EQ(static_cast<double>(nExpected), Level()->GetTimeCounter());
    }
}
