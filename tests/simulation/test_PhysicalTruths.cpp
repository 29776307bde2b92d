// Simple physical truths on elements, each a tiny scene run on the real
// physics library: a ball rolls off the lower end of a tilted plank, a row of
// dominoes pushed at one end falls, a hinge's stops hold.
#include <gtest/gtest.h>

#include <cmath>

#include "simulation/ElementTestWorld.h"
#include "support/TestPaths.h"

using namespace elementtest;

namespace {

class PhysicalTruthsTest : public ::testing::Test {
protected:
    PhysicalTruthsTest() : m_dir("physical_truths"), m_world(m_dir.Path().string()) {}

    testsupport::CScratchDir m_dir;
    CElementWorld m_world;
};

TEST_F(PhysicalTruthsTest, ABallDroppedOnATiltedPlankRollsOffItsLowerEnd)
{
    // A plank one unit long, its right end lower, and a ball above its upper half.
    M3DOMNode* pPlank = m_world.Place("tmo_board", 0.0f, 0.0f);
    pPlank->m_vRot.z = -0.3f;
    m_world.Place("tmo_ball_billard", -0.25f, 0.4f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pBall = m_world.Placed("tmo_ball_billard");
    const float fLowEndX = 0.5f * std::cos(0.3f);
    const float fLowEndY = -0.5f * std::sin(0.3f);
    // The plank's upward normal and its direction along it.
    const CVector3 vNormal(std::sin(0.3f), std::cos(0.3f), 0.0f);
    const CVector3 vAlong(std::cos(0.3f), -std::sin(0.3f), 0.0f);
    const float fTouching = 0.1f + 0.025f; // ball radius and half the plank's thickness
    float fHighest = pBall->m_vPos.y;
    int nTicksOnPlank = 0;
    for (int i = 0; i < 300; ++i) {
        m_world.Tick();
        const float fAlong = pBall->m_vPos.Dot(vAlong);
        const float fAbove = pBall->m_vPos.Dot(vNormal);
        // Over the plank the ball never sinks into it.
        if (std::fabs(fAlong) < 0.5f) EXPECT_GT(fAbove, fTouching - 0.01f) << "in the plank at tick " << i;
        if (std::fabs(fAlong) < 0.5f && fAbove < fTouching + 0.01f) ++nTicksOnPlank;
        fHighest = std::max(fHighest, pBall->m_vPos.y);
    }
    EXPECT_GT(nTicksOnPlank, 10); // it rolled down the plank
    EXPECT_GT(pBall->m_vPos.x, fLowEndX); // left over the lower end
    EXPECT_LT(pBall->m_vPos.y, fLowEndY - 0.5f);
    EXPECT_LE(fHighest, 0.4f + 1e-4f);
}

TEST_F(PhysicalTruthsTest, ARowOfDominoesPushedAtOneEndAllFall)
{
    M3DOMNode* pFloor = m_world.Place("tmo_board", 0.0f, -0.025f);
    pFloor->m_vScal.x = 4.0f;
    const int nDominoes = 6;
    for (int i = 0; i < nDominoes; ++i) m_world.Place("tmo_domino", -0.6f + 0.2f * i, 0.18f);
    ASSERT_TRUE(m_world.Start());
    // Standing still at first.
    m_world.Ticks(30);
    for (int i = 0; i < nDominoes; ++i) ASSERT_LT(std::fabs(m_world.Placed("tmo_domino", i)->m_vRot.z), 0.01f) << i;
    // A push at the top of the first one.
    M3DOMNode* pFirst = m_world.Placed("tmo_domino", 0);
    pFirst->GetBody()->AddForceAtPosition(CVector3(2.0f, 0.0f, 0.0f), CVector3(pFirst->m_vPos.x, 0.34f, 0.0f));
    m_world.Ticks(300);
    for (int i = 0; i < nDominoes; ++i) {
        M3DOMNode* pDomino = m_world.Placed("tmo_domino", i);
        EXPECT_GT(std::fabs(pDomino->m_vRot.z), 0.5f) << "domino " << i << " still stands";
        EXPECT_LT(pDomino->m_vRot.z, 0.0f) << "domino " << i << " fell the wrong way";
    }
}

TEST_F(PhysicalTruthsTest, AHingesStopsHold)
{
    // The trap door's lever turns one way only, by at most a sixth of a turn.
    m_world.Place("tmo_trap_door", 0.0f, 0.0f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pDoor = m_world.Placed("tmo_trap_door");
    M3DOMNode* pLever = pDoor->GetChild(1);
    float fLowest = 0.0f, fHighest = 0.0f;
    for (int i = 0; i < 400; ++i) {
        // Hard pushes, first the allowed way, then the other.
        const float fPush = i < 200 ? -2.0f : 2.0f;
        pLever->GetBody()->AddForceAtPosition(CVector3(fPush, 0.0f, 0.0f),
                                              CVector3(pLever->m_vPos.x, pLever->m_vPos.y - 0.15f, 0.0f));
        m_world.Tick();
        const float fTurn = pLever->m_vRot.z - pDoor->m_vRot.z;
        fLowest = std::min(fLowest, fTurn);
        fHighest = std::max(fHighest, fTurn);
    }
    EXPECT_LT(fLowest, -1.0f);                // it reached its stop
    EXPECT_GT(fLowest, -1.0471976f - 0.05f);  // and stayed there
    EXPECT_LT(fHighest, 0.05f);               // the other way it never went
}

} // namespace
