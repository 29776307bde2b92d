// Flipped and turned elements whose moving part gets its own body and hinge
// (the catapult's arm, the trap door's board and lever, the mounted bar's
// bar) behave as the mirror image, or the turned image, of the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene/C3DObject.h"
#include "simulation/BehaviourWorld.h"

using behaviourtest::CBehaviourWorld;

namespace {

constexpr float kQuarterTurn = 1.5707964f;

class FlippedPartsTest : public ::testing::Test {
public:
    FlippedPartsTest() : m_world("flipped_parts") {}
    void SetUp() override
    {
        if (!m_world.Loaded()) GTEST_SKIP() << "the element library is not built";
    }
    // The element placed at the origin, mirrored as the editor's flip does
    // and turned by fTurn.
    M3DOMNode* Place(const char* pszName, int bFlipped, float fTurn = 0.0f)
    {
        M3DOMNode* pElement = m_world.Place(pszName, 0.0f, 0.0f);
        if (!pElement) return nullptr;
        if (bFlipped) pElement->m_vScal.x = -pElement->m_vScal.x;
        pElement->m_vRot.z = fTurn;
        pElement->SetTargetToPosition();
        m_world.Scene()->Refresh();
        return pElement;
    }
    void Stop()
    {
        if (m_world.Level()->IsRunning()) m_world.Level()->ToggleSimulation();
    }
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

struct SFlipCase {
    int bFlipped;
    float fSide; // +1 plain, -1 mirrored
};
const SFlipCase kFlipCases[] = {{0, 1.0f}, {1, -1.0f}};

// The flipped catapult's arm lies mirrored, its cup on the other side, and
// swings the other way up to its mirrored stop, throwing the ball high and
// towards the other side.
TEST_F(FlippedPartsTest, AFlippedCatapultsArmSwingsToTheOtherSideAndThrowsTheBall)
{
    float aCupX[2] = {0.0f, 0.0f}, aThrowX[2] = {0.0f, 0.0f};
    for (const SFlipCase& c : kFlipCases) {
        SCOPED_TRACE(c.bFlipped ? "flipped" : "plain");
        m_world.Level()->DeleteAllElements(m_world.Elements());
        ASSERT_NE(nullptr, Place("tmo_catapult", c.bFlipped));
        ASSERT_TRUE(m_world.Start());
        M3DOMNode* pCatapult = m_world.Placed("tmo_catapult");
        ASSERT_NE(nullptr, pCatapult);
        M3DOMNode* pSling = pCatapult->GetChild(0);
        C3DObjectTag* pAmmo = pSling ? pSling->FindTag("Ammo") : nullptr;
        ASSERT_TRUE(pSling && pAmmo);
        EXPECT_EQ(c.fSide, pSling->GetObjectAt(0)->m_vScale.x) << "the arm is drawn as its element";
        aCupX[c.bFlipped] = pAmmo->vWorldPosition.x;
        M3DOMNode* pBall =
            m_world.Place("tmo_ball_steel", pAmmo->vWorldPosition.x, pAmmo->vWorldPosition.y + 0.1f);
        ASSERT_NE(nullptr, pBall);
        m_world.Level()->CreateBodies(pBall, 0);
        m_world.Ticks(30); // the ball settles in the cup
        const float fStartX = pBall->m_vPos.x, fStartY = pBall->m_vPos.y;
        pCatapult->m_fValF = 1.0f; // its button was hit
        float fFurthestTurn = 0.0f, fHighest = fStartY;
        for (int i = 0; i < 60; ++i) {
            m_world.Tick();
            fFurthestTurn = std::max(fFurthestTurn, -c.fSide * (pSling->m_vRot.z - pCatapult->m_vRot.z));
            fHighest = std::max(fHighest, pBall->m_vPos.y);
        }
        EXPECT_NEAR(0.7853982f, fFurthestTurn, 0.05f) << "the arm reached its stop on its own side";
        EXPECT_GT(fHighest - fStartY, 0.5f);
        aThrowX[c.bFlipped] = pBall->m_vPos.x - fStartX;
        Stop();
    }
    EXPECT_NEAR(-aCupX[0], aCupX[1], 0.01f) << "the cup lies mirrored";
    EXPECT_GT(std::fabs(aThrowX[0]), 0.05f) << "the plain throw goes sideways";
    EXPECT_LT(aThrowX[0] * aThrowX[1], 0.0f) << "the ball flies the other way: " << aThrowX[0] << " and " << aThrowX[1];
}

// The flipped trap door's lever hangs on the other side: a crate sliding in
// from that side pushes it, and the board falls open the other way about
// its mirrored hinge.
TEST_F(FlippedPartsTest, AFlippedTrapDoorOpensWhenItsLeverOnTheOtherSideIsPushed)
{
    for (const SFlipCase& c : kFlipCases) {
        SCOPED_TRACE(c.bFlipped ? "flipped" : "plain");
        m_world.Level()->DeleteAllElements(m_world.Elements());
        ASSERT_NE(nullptr, Place("tmo_trap_door", c.bFlipped));
        ASSERT_TRUE(m_world.Start());
        M3DOMNode* pDoor = m_world.Placed("tmo_trap_door");
        ASSERT_NE(nullptr, pDoor);
        M3DOMNode* pBoard = pDoor->GetChild(0);
        M3DOMNode* pLever = pDoor->GetChild(1);
        C3DObjectTag* pHinge = pDoor->FindTag("Mechanic01");
        C3DObjectTag* pPivot = pDoor->FindTag("Mechanic02");
        ASSERT_TRUE(pBoard && pLever && pHinge && pPivot);
        EXPECT_NEAR(c.fSide * 0.46f, pLever->m_vPos.x, 0.01f) << "the lever hangs on its side";
        const CVector3 vHinge = pHinge->vWorldPosition;
        EXPECT_GT(c.fSide * pPivot->vWorldPosition.x, 0.3f);
        M3DOMNode* pCrate =
            m_world.Place("tmo_crate", pPivot->vWorldPosition.x + c.fSide * 0.3f, pPivot->vWorldPosition.y - 0.2f);
        ASSERT_NE(nullptr, pCrate);
        m_world.Level()->CreateBodies(pCrate, 0);
        pCrate->GetBody()->SetLinearVelocity(CVector3(-c.fSide * 3.0f, 0.0f, 0.0f));
        ASSERT_GT(TicksUntil(100, [&] { return pDoor->m_nValN == 1; }), 0);
        m_world.Ticks(150);
        const float fOpen = c.fSide * (pBoard->m_vRot.z - pDoor->m_vRot.z);
        EXPECT_GT(fOpen, 1.0471976f);
        EXPECT_LT(fOpen, kQuarterTurn + 0.1f);
        EXPECT_LT(pBoard->m_vPos.y, vHinge.y - 0.3f);
        Stop();
    }
}

// A flipped trap door left alone stays shut: its lever hangs still.
TEST_F(FlippedPartsTest, AFlippedTrapDoorLeftAloneStaysShut)
{
    ASSERT_NE(nullptr, Place("tmo_trap_door", 1));
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pDoor = m_world.Placed("tmo_trap_door");
    ASSERT_NE(nullptr, pDoor);
    M3DOMNode* pLever = pDoor->GetChild(1);
    ASSERT_NE(nullptr, pLever);
    m_world.Ticks(100);
    EXPECT_EQ(0, pDoor->m_nValN);
    EXPECT_LT(std::fabs(pLever->m_vRot.z - pDoor->m_vRot.z), 0.05f);
}

// A turned (and a turned, flipped) mounted bar starts at its turn, hinged
// on its mount, and stays there at rest.
TEST_F(FlippedPartsTest, ATurnedMountedBarStartsAtItsTurnAndStaysAtRest)
{
    struct SCase {
        int bFlipped;
        float fTurn;
    };
    for (const SCase& c : {SCase{0, 0.5f}, SCase{1, 0.5f}, SCase{0, -0.9f}, SCase{1, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "flipped " << c.bFlipped << ", turn " << c.fTurn);
        m_world.Level()->DeleteAllElements(m_world.Elements());
        ASSERT_NE(nullptr, Place("tmo_mounted_bar", c.bFlipped, c.fTurn));
        ASSERT_TRUE(m_world.Start());
        M3DOMNode* pMount = m_world.Placed("tmo_mounted_bar");
        ASSERT_NE(nullptr, pMount);
        M3DOMNode* pBar = pMount->GetChild(0);
        ASSERT_NE(nullptr, pBar);
        for (int i = 0; i < 100; ++i) {
            m_world.Tick();
            ASSERT_NEAR(c.fTurn, pBar->m_vRot.z, 0.01f) << "tick " << i;
        }
        EXPECT_NEAR(0.0f, pBar->m_vPos.x, 0.01f) << "the bar hangs on its mount";
        EXPECT_NEAR(0.0f, pBar->m_vPos.y, 0.01f);
        Stop();
    }
}

} // namespace
