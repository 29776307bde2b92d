// Simple physical truths on the shipped elements, each a tiny scene run
// through the level (start, ticks of two 0.005 s steps and the pose sync): a
// ball rolls off the lower end of a tilted board, a row of dominoes pushed
// at one end falls, a hinge's stops hold, a ball dropped into the bucket
// reaches its bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene/CPhysBody.h"
#include "simulation/ShippedWorldTest.h"

using namespace elementtest;

namespace {

constexpr float kTilt = 15.0f * 3.1415927f / 180.0f;
// Half the board's thickness and the billiard ball's radius.
constexpr float kBoardHalf = 0.03f;
constexpr float kBallRadius = 0.08f;

struct SRunFolder {
    static constexpr const char* kName = "physical_truths";
};

class PhysicalTruthsTest : public ShippedWorldTest<SRunFolder> {
protected:
    void SetUp() override
    {
        ShippedWorldTest::SetUp();
        if (!HasFatalFailure() && !IsSkipped()) World().Level()->DeleteAllElements(World().Elements());
    }
    void TearDown() override
    {
        if (!IsSkipped() && World().Level()->IsRunning()) World().Stop();
    }
};

TEST_F(PhysicalTruthsTest, ABallDroppedOnATiltedBoardRollsOffItsLowerEnd)
{
    // The board falls to the right; the ball is let go just above its upper half.
    M3DOMNode* pBoard = World().Place("tmo_board", 0.0f, 0.0f);
    pBoard->m_vRot.z = -kTilt;
    const float s = std::sin(kTilt), c = std::cos(kTilt);
    const float fLift = kBoardHalf + kBallRadius + 0.02f;
    World().Place("tmo_ball_billard", -0.3f * c + fLift * s, 0.3f * s + fLift * c);
    ASSERT_TRUE(World().Start());
    M3DOMNode* pBall = World().Placed("tmo_ball_billard");
    const CVector3 vNormal(s, c, 0.0f);
    const CVector3 vAlong(c, -s, 0.0f);
    int nTicksOnBoard = 0;
    for (int i = 0; i < 200; ++i) {
        World().Tick();
        const float fAlong = pBall->m_vPos.Dot(vAlong);
        const float fAbove = pBall->m_vPos.Dot(vNormal);
        // Over the board the ball never sinks into it.
        if (std::fabs(fAlong) < 0.5f) {
            EXPECT_GT(fAbove, kBoardHalf + kBallRadius - 0.01f) << "tick " << i;
        }
        if (std::fabs(fAlong) < 0.5f && fAbove < kBoardHalf + kBallRadius + 0.01f) ++nTicksOnBoard;
    }
    EXPECT_GT(nTicksOnBoard, 10) << "it rolled down the board";
    EXPECT_GT(pBall->m_vPos.x, 0.5f * c) << "it left the board's lower end";
    EXPECT_LT(pBall->m_vPos.y, -0.5f * s - 0.2f) << "and fell below it";
}

TEST_F(PhysicalTruthsTest, ARowOfDominoesPushedAtOneEndAllFall)
{
    // A floor of two boards whose top is y = 0, five dominoes 0.2 apart on it.
    World().Place("tmo_board", 0.3f, -kBoardHalf);
    World().Place("tmo_board", 1.3f, -kBoardHalf);
    const int nDominoes = 5;
    for (int i = 0; i < nDominoes; ++i) World().Place("tmo_domino", 0.2f * static_cast<float>(i), 0.181f);
    ASSERT_TRUE(World().Start());
    World().Ticks(30);
    for (int i = 0; i < nDominoes; ++i)
        ASSERT_NEAR(0.0f, World().Placed("tmo_domino", i)->m_vRot.z, 0.02f) << "domino " << i << " stands";
    // A flick of the first one to the right.
    World().Placed("tmo_domino", 0)->GetBody()->SetAngularVelocityZ(-6.0f);
    World().Ticks(300);
    for (int i = 0; i < nDominoes; ++i)
        EXPECT_LT(World().Placed("tmo_domino", i)->m_vRot.z, -0.4f) << "domino " << i << " has fallen to the right";
}

TEST_F(PhysicalTruthsTest, AHingesStopsHold)
{
    // The push button's key turns about Mechanic01 between 0 (pressed) and
    // 0.157 (up), whatever pushes it.
    World().Place("tmo_power_pushbutton", 0.0f, 0.0f);
    ASSERT_TRUE(World().Start());
    M3DOMNode* pButton = World().Placed("tmo_power_pushbutton");
    M3DOMNode* pKey = World().Part(pButton, "tmo_power_pushbutton_lever");
    ASSERT_NE(nullptr, pKey);
    ASSERT_NE(nullptr, pKey->GetBody());
    C3DObjectTag* pPush = pKey->FindTag("Push");
    ASSERT_NE(nullptr, pPush);
    float fLowest = 0.0f, fHighest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        // Hard pushes on the key's end: up, then down.
        const float fPush = i < 150 ? 0.5f : -0.5f;
        pKey->GetBody()->AddForceAtPosition(CVector3(0.0f, fPush, 0.0f), pPush->vWorldPosition);
        World().Tick();
        World().Scene()->Refresh(pKey);
        const float fTurn = pKey->m_vRot.z - pButton->m_vRot.z;
        fLowest = std::min(fLowest, fTurn);
        fHighest = std::max(fHighest, fTurn);
        if (i == 149) {
            EXPECT_GT(fTurn, 0.12f) << "pushed up, it stands at its upper stop";
        }
    }
    EXPECT_LT(fHighest, 0.15707964f + 0.03f) << "the upper stop held";
    EXPECT_GT(fLowest, -0.03f) << "the lower stop held";
    EXPECT_LT(pKey->m_vRot.z - pButton->m_vRot.z, 0.03f) << "pushed down, it lies on its lower stop";
}

TEST_F(PhysicalTruthsTest, ASteelBallDroppedIntoTheBucketReachesItsBottom)
{
    // The bucket stands on a board whose top is y = 0; the steel ball (radius
    // 0.09) is let go above its middle. The bucket's mouth is wider than its
    // bottom, so the ball passes it and comes to rest within the goal's reach
    // of the Test tag.
    World().Place("tmo_board", 0.0f, -kBoardHalf);
    World().Place("tmo_bucket", 0.0f, 0.122f);
    World().Place("tmo_ball_steel", 0.0f, 0.6f);
    ASSERT_TRUE(World().Start());
    World().Ticks(200);
    M3DOMNode* pBucket = World().Placed("tmo_bucket");
    M3DOMNode* pBall = World().Placed("tmo_ball_steel");
    C3DObjectTag* pTest = pBucket->FindTag("Test");
    ASSERT_NE(nullptr, pTest);
    EXPECT_NEAR(0.0f, pBucket->m_vPos.x, 0.02f) << "the ball did not push the bucket aside";
    EXPECT_NEAR(0.0f, pBucket->m_vRot.z, 0.05f) << "the bucket still stands";
    const CVector3 vOff = pBall->m_vPos - pTest->vWorldPosition;
    EXPECT_LT(std::sqrt(vOff.Dot(vOff)), 0.1f) << "the ball rests at the bucket's bottom, y " << pBall->m_vPos.y;
}

TEST_F(PhysicalTruthsTest, APushButtonsKeyRisesByItselfAndAWeightOnItPressesIt)
{
    // Alone, the key's spring lifts it off its lower stop, where it starts: the
    // button must not count a press with nothing on it, not even on the first
    // ticks. A crate set on the key presses it down.
    for (const int bLoaded : {0, 1}) {
        World().Level()->DeleteAllElements(World().Elements());
        World().Place("tmo_power_pushbutton", 0.0f, 0.0f);
        // The crate (half size 0.18) stands just above the key's top at 0.08.
        if (bLoaded) World().Place("tmo_crate", 0.04f, 0.28f);
        ASSERT_TRUE(World().Start());
        M3DOMNode* pButton = World().Placed("tmo_power_pushbutton");
        M3DOMNode* pKey = World().Part(pButton, "tmo_power_pushbutton_lever");
        ASSERT_NE(nullptr, pKey);
        int nPressedTicks = 0;
        for (int i = 0; i < 100; ++i) {
            World().Level()->StepElements(); // the spring, the press test
            World().Tick();
            nPressedTicks += pKey->m_nValN;
        }
        const float fTurn = pKey->m_vRot.z - pButton->m_vRot.z;
        if (bLoaded) {
            EXPECT_LT(std::fabs(fTurn), 0.01f) << "the crate holds the key down";
            EXPECT_EQ(1, pKey->m_nValN) << "the press is latched";
        } else {
            EXPECT_GT(fTurn, 0.1f) << "the key stands up by itself";
            EXPECT_EQ(0, nPressedTicks) << "not even while it rose from where it starts";
        }
        World().Stop();
    }
}

TEST_F(PhysicalTruthsTest, ScissorsRestClosedAndACrateOnTheUpperHandleOpensThem)
{
    // The blades and the stand must not hold each other: alone the scissors
    // stay shut; a crate dropped on the upper blade's handle side opens them
    // past the cutting angle.
    for (const int bLoaded : {0, 1}) {
        World().Level()->DeleteAllElements(World().Elements());
        World().Place("tmo_rope_scissors", 0.0f, 0.0f);
        // The crate (half size 0.18) above the handles, left of the pivot.
        if (bLoaded) World().Place("tmo_crate", -0.15f, 0.3f);
        ASSERT_TRUE(World().Start());
        M3DOMNode* pScissors = World().Placed("tmo_rope_scissors");
        M3DOMNode* pBladeA = World().Part(pScissors, "tmo_rope_scissors_blade_1");
        M3DOMNode* pBladeB = World().Part(pScissors, "tmo_rope_scissors_blade_2");
        ASSERT_NE(nullptr, pBladeA);
        ASSERT_NE(nullptr, pBladeB);
        float fWidest = 0.0f;
        for (int i = 0; i < 100; ++i) {
            World().Tick();
            fWidest = std::max(fWidest, std::fabs(pBladeA->m_vRot.z - pBladeB->m_vRot.z));
        }
        if (bLoaded) {
            EXPECT_GT(fWidest, 0.5235988f) << "the crate opened the blades past the cutting angle";
        } else {
            EXPECT_LT(fWidest, 0.05f) << "alone the blades stay shut";
        }
        World().Stop();
    }
}

TEST_F(PhysicalTruthsTest, ACrossbowsTriggerStandsStillUntilPushed)
{
    // The trigger must not lie in the stock: a trigger that sticks in it
    // shakes and can draw the bow by itself.
    World().Place("tmo_rope_crossbow", 0.0f, 0.0f);
    ASSERT_TRUE(World().Start());
    M3DOMNode* pBow = World().Placed("tmo_rope_crossbow");
    M3DOMNode* pTrigger = World().Part(pBow, "tmo_rope_crossbow_trigger");
    ASSERT_NE(nullptr, pTrigger);
    float fWidest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        World().Tick();
        fWidest = std::max(fWidest, std::fabs(pTrigger->m_vRot.z - pBow->m_vRot.z));
    }
    EXPECT_LT(fWidest, 0.02f) << "the trigger stood still";
}

TEST_F(PhysicalTruthsTest, ATorchUpsideDownAndAFastFallingOilLampGoOutAndHideTheirGlow)
{
    // Torch (upright, upside down) and oil lamp (falling 0.5 or 3.5 units):
    // each goes out only in the second case, and then its glow is hidden.
    struct SCase {
        const char* pszTemplate;
        float fTurn, fHeight;
        int bGoesOut;
    };
    for (const SCase& c : {SCase{"tmo_heat_torch", 0.0f, 0.0f, 0}, SCase{"tmo_heat_torch", 3.1415927f, 0.0f, 1},
                           SCase{"tmo_heat_oil_lamp", 0.0f, 0.5f, 0}, SCase{"tmo_heat_oil_lamp", 0.0f, 3.5f, 1}}) {
        SCOPED_TRACE(testing::Message() << c.pszTemplate << " turned " << c.fTurn << " at " << c.fHeight);
        World().Level()->DeleteAllElements(World().Elements());
        World().Place("tmo_board", 0.0f, -0.1f);
        M3DOMNode* pFlame = World().Place(c.pszTemplate, 0.0f, c.fHeight);
        pFlame->m_vRot.z = c.fTurn;
        ASSERT_TRUE(World().Start());
        pFlame = World().Placed(c.pszTemplate);
        ASSERT_EQ(1.0f, pFlame->m_fValF) << "it burns at the start";
        for (int i = 0; i < 150; ++i) {
            World().Level()->StepElements();
            World().Tick();
        }
        EXPECT_EQ(c.bGoesOut ? 0.0f : 1.0f, pFlame->m_fValF);
        ASSERT_NE(nullptr, pFlame->GetObjectAt(1));
        EXPECT_EQ(c.bGoesOut ? 0 : 1, pFlame->GetObjectAt(1)->m_bVisible) << "the glow shows the state";
        World().Stop();
    }
}

} // namespace
