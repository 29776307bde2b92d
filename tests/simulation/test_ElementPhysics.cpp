// The physics build of a run and the pose sync on the real physics library:
// bodies, materials, joints and force fields per kind, free elements as one
// body, guarded pose copies, the trap door, the scissors, the rocket's
// release, rope chains and cutting along a segment.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/CPhysChain.h"
#include "simulation/CElementPhysics.h"
#include "simulation/CFuse.h"
#include "simulation/ElementTestWorld.h"
#include "simulation/elements/CElementContext.h"
#include "simulation/elements/ElementFamilies.h"
#include "support/TestPaths.h"

using namespace elementtest;

namespace {

class ElementPhysicsTest : public ::testing::Test {
protected:
    ElementPhysicsTest() : m_dir("element_physics"), m_world(m_dir.Path().string()) {}

    CTIMLevel* Level() { return m_world.Level(); }
    CPhysWorld& Physics() { return m_world.Physics(); }

    // The bodies of the world that belong to a node's subtree.
    std::vector<CPhysBody*> BodiesOf(const M3DOMNode* pElement)
    {
        std::vector<CPhysBody*> aBodies;
        for (int i = 0; i < Physics().GetBodyCount(); ++i) {
            CPhysBody* pBody = Physics().GetBody(i);
            for (const M3DOMNode* p = pBody->GetOwner(); p; p = p->GetParent()) {
                if (p == pElement) aBodies.push_back(pBody);
            }
        }
        return aBodies;
    }

    // Places one element alone, sets the level up and builds its physics.
    M3DOMNode* BuildAlone(const char* pszTemplate, float fX = 0.0f, float fY = 0.0f)
    {
        m_world.Level()->DeleteAllElements(m_world.Elements());
        M3DOMNode* pElement = m_world.Place(pszTemplate, fX, fY);
        Level()->SetupElements(m_world.Elements());
        Level()->BuildPhysicsWorld({});
        return pElement;
    }

    static int IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    static int SubtreeIsFinite(const M3DOMNode* pNode)
    {
        if (!IsFinite(pNode->m_vPos) || !IsFinite(pNode->m_vRot)) return 0;
        for (const M3DOMNode* pChild : *pNode) {
            if (!SubtreeIsFinite(pChild)) return 0;
        }
        return 1;
    }

    testsupport::CScratchDir m_dir;
    CElementWorld m_world;
};

TEST_F(ElementPhysicsTest, EveryKindBuildsItsBodiesJointsAndFields)
{
    const struct {
        const char* pszTemplate;
        int nBodies;
        int nDynamic;
        int nHinges;
        int nFields;
    } aCases[] = {
        {"tmo_board", 1, 0, 0, 0},         {"tmo_domino", 1, 1, 0, 0},       {"tmo_crate", 1, 1, 0, 0},
        {"tmo_plain_part", 0, 0, 0, 0},    {"tmo_zone", 0, 0, 0, 0},         {"tmo_heat_oil_lamp", 1, 1, 0, 0},
        {"tmo_trap_door", 3, 1, 1, 0},     {"tmo_mounted_bar", 2, 1, 1, 0},  {"tmo_wheel_hinge", 1, 1, 1, 0},
        {"tmo_rope_scissors", 2, 2, 2, 0}, {"tmo_robot", 4, 4, 3, 0},        {"tmo_heat_rocket", 2, 0, 0, 0},
        {"tmo_magnet", 1, 0, 0, 2},        {"tmo_wind_fan", 1, 0, 0, 2},     {"tmo_wind_bellows", 1, 0, 0, 1},
        {"tmo_windmill", 1, 0, 0, 1},      {"tmo_zeppelin", 1, 1, 0, 0},     {"tmo_candle", 1, 0, 0, 0},
        {"tmo_pipe_ventil", 2, 1, 1, 0},   {"tmo_ball_billard", 1, 1, 0, 0}, {"tmo_light_pocketlamp", 1, 0, 0, 0},
    };
    for (const auto& c : aCases) {
        M3DOMNode* pElement = BuildAlone(c.pszTemplate);
        const std::vector<CPhysBody*> aBodies = BodiesOf(pElement);
        int nDynamic = 0;
        for (CPhysBody* pBody : aBodies) nDynamic += !pBody->IsStatic();
        EXPECT_EQ(c.nBodies, Physics().GetBodyCount()) << c.pszTemplate;
        EXPECT_EQ(c.nBodies, static_cast<int>(aBodies.size())) << c.pszTemplate;
        EXPECT_EQ(c.nDynamic, nDynamic) << c.pszTemplate;
        EXPECT_EQ(c.nHinges, Physics().GetHingeCount()) << c.pszTemplate;
        EXPECT_EQ(c.nFields, Physics().GetForceFieldCount()) << c.pszTemplate;
    }
}

TEST_F(ElementPhysicsTest, MaterialsAndMasksFollowTheKind)
{
    const struct {
        const char* pszTemplate;
        float fBounce, fFriction, fDensity, fDamping, fAngularDamping;
        int nMask;
    } aCases[] = {
        {"tmo_domino", 0.1f, 0.3f, 0.3f, 0.0f, 0.0f, 0},
        {"tmo_crate", 0.2f, 0.3f, 0.2f, 0.0f, 0.0f, 0},
        {"tmo_ball_billard", 0.2f, 0.2f, 0.7f, 0.0f, 0.0f, 0},
        {"tmo_ball_beach", 0.5f, 0.2f, 0.1f, 0.007f, 0.004f, 1},
        {"tmo_heat_dynamite", 0.1f, 0.3f, 0.2f, 0.0f, 0.0f, 0},
        {"tmo_zeppelin", 0.01f, 0.5f, 5.0f, 0.5f, 0.4f, 1},
    };
    for (const auto& c : aCases) {
        M3DOMNode* pElement = BuildAlone(c.pszTemplate);
        CPhysBody* pBody = pElement->GetBody();
        ASSERT_NE(nullptr, pBody) << c.pszTemplate;
        EXPECT_FLOAT_EQ(c.fBounce, pBody->GetBounce()) << c.pszTemplate;
        EXPECT_FLOAT_EQ(c.fFriction, pBody->GetFriction()) << c.pszTemplate;
        EXPECT_FLOAT_EQ(c.fDensity, pBody->GetDensity()) << c.pszTemplate;
        EXPECT_FLOAT_EQ(c.fDamping, pBody->GetDamping()) << c.pszTemplate;
        EXPECT_FLOAT_EQ(c.fAngularDamping, pBody->GetAngularDamping()) << c.pszTemplate;
        EXPECT_EQ(c.nMask, pBody->GetForceFieldMask()) << c.pszTemplate;
    }
    // The magnet pulls iron (mask 2), the fan blows on light things (mask 1).
    BuildAlone("tmo_magnet");
    ASSERT_EQ(2, Physics().GetForceFieldCount());
    EXPECT_FLOAT_EQ(-0.05f, Physics().GetForceField(0)->fStrength);
    EXPECT_EQ(2, Physics().GetForceField(0)->nBodyMask);
    BuildAlone("tmo_wind_fan");
    EXPECT_FLOAT_EQ(0.0f, Physics().GetForceField(1)->fStrength);
    EXPECT_EQ(1, Physics().GetForceField(1)->nBodyMask);
}

TEST_F(ElementPhysicsTest, AFreeElementIsExactlyOneBodyThatCarriesItsParts)
{
    // Two body objects of its own and a part with a third.
    M3DOMNode* pCrate = BuildAlone("tmo_crate", 1.0f, 2.0f);
    ASSERT_EQ(1, Physics().GetBodyCount());
    EXPECT_EQ(pCrate->GetBody(), Physics().GetBody(0));
    EXPECT_EQ(2, pCrate->GetBody()->GetGeomCount()); // both own objects' boxes
    EXPECT_EQ(nullptr, pCrate->GetChild(0)->GetBody());
    m_world.Ticks(30);
    // It fell as one, the label riding along.
    EXPECT_LT(pCrate->m_vPos.y, 1.9f);
    EXPECT_NEAR(pCrate->m_vPos.x, 1.0f, 1e-4f);
    EXPECT_NEAR(pCrate->m_vPos.y + 0.05f, pCrate->GetChild(0)->m_vPos.y, 1e-5f);
}

TEST_F(ElementPhysicsTest, PoseCopiesKeepThePlaceAndFollowTheBody)
{
    M3DOMNode* pBall = m_world.Place("tmo_ball_billard", 1.0f, 2.0f);
    pBall->m_vRot.z = 0.5f;
    M3DOMNode* pDoor = m_world.Place("tmo_trap_door", -1.0f, 0.5f);
    Level()->SetupElements(m_world.Elements());
    Level()->BuildPhysicsWorld({});
    M3DOMNode* pLever = pDoor->GetChild(1);
    const CVector3 vLever = pLever->m_vPos;
    // Synced before anything moved: every node stays where it was.
    Level()->SyncElements();
    EXPECT_NEAR(1.0f, pBall->m_vPos.x, 1e-5f);
    EXPECT_NEAR(2.0f, pBall->m_vPos.y, 1e-5f);
    EXPECT_NEAR(0.5f, pBall->m_vRot.z, 1e-5f);
    EXPECT_NEAR(vLever.x, pLever->m_vPos.x, 1e-5f);
    EXPECT_NEAR(vLever.y, pLever->m_vPos.y, 1e-5f);
    // Moved by its body: the node follows to the body's place and turn.
    pBall->GetBody()->SetPosition(CVector3(1.5f, 1.0f, 0.0f));
    Level()->SyncElements();
    EXPECT_NEAR(1.5f, pBall->m_vPos.x, 1e-5f);
    EXPECT_NEAR(1.0f, pBall->m_vPos.y, 1e-5f);
    EXPECT_EQ(0.0f, pBall->m_vPos.z);
}

TEST_F(ElementPhysicsTest, PoseCopiesAreGuardedAndElementsWithoutBodiesStay)
{
    M3DOMNode* pBall = m_world.Place("tmo_ball_billard", 1.0f, 2.0f);
    M3DOMNode* pPart = m_world.Place("tmo_plain_part", -1.0f, 1.0f);
    M3DOMNode* pMount = m_world.Place("tmo_mounted_bar", 0.0f, 1.0f);
    ASSERT_TRUE(m_world.Start());
    pBall = m_world.Placed("tmo_ball_billard");
    pPart = m_world.Placed("tmo_plain_part");
    pMount = m_world.Placed("tmo_mounted_bar");
    // A body taken from the world mid-run, and a part whose body is gone.
    Physics().RemoveBody(pBall->GetBody());
    Physics().RemoveBody(pMount->GetChild(0)->GetBody());
    EXPECT_EQ(nullptr, pBall->GetBody());
    m_world.Ticks(20);
    EXPECT_FLOAT_EQ(1.0f, pBall->m_vPos.x);
    EXPECT_FLOAT_EQ(2.0f, pBall->m_vPos.y);
    EXPECT_EQ(nullptr, pPart->GetBody());
    EXPECT_FLOAT_EQ(-1.0f, pPart->m_vPos.x);
    EXPECT_FLOAT_EQ(1.0f, pPart->m_vPos.y);
    EXPECT_TRUE(SubtreeIsFinite(m_world.Elements()));
}

TEST_F(ElementPhysicsTest, AMovingFlameHasABodyAndFollowsIt)
{
    M3DOMNode* pFlame = BuildAlone("tmo_heat_oil_lamp", 0.0f, 1.0f);
    ASSERT_NE(nullptr, pFlame->GetBody());
    m_world.Ticks(30);
    EXPECT_LT(pFlame->m_vPos.y, 0.9f);
    // Falling faster than 7 puts it out.
    EXPECT_EQ(1.0f, pFlame->m_fValF);
    pFlame->GetBody()->SetLinearVelocity(CVector3(0.0f, -8.0f, 0.0f));
    m_world.Tick();
    EXPECT_EQ(0.0f, pFlame->m_fValF);
}

// --- Pose-driven rules ---------------------------------------------------------------------------

TEST_F(ElementPhysicsTest, TheTrapDoorOpensOnceOnTheFirstTickPastItsAngle)
{
    M3DOMNode* pDoor = m_world.Place("tmo_trap_door", 0.0f, 0.0f);
    pDoor->m_nGoal = 1;
    ASSERT_TRUE(m_world.Start());
    pDoor = m_world.Placed("tmo_trap_door");
    M3DOMNode* pBoard = pDoor->GetChild(0);
    M3DOMNode* pLever = pDoor->GetChild(1);
    ASSERT_TRUE(pBoard->GetBody()->IsStatic());
    int nOpenedAt = -1;
    for (int i = 0; i < 300 && nOpenedAt < 0; ++i) {
        // Pushed at its foot towards -x: it turns about Mechanic02.
        pLever->GetBody()->AddForceAtPosition(CVector3(-0.5f, 0.0f, 0.0f),
                                              CVector3(pLever->m_vPos.x, pLever->m_vPos.y - 0.15f, 0.0f));
        m_world.Tick();
        const float fTurn = std::fabs(pLever->m_vRot.z - pDoor->m_vRot.z);
        if (fTurn > 0.3926991f) {
            nOpenedAt = i;
            EXPECT_EQ(1, pDoor->m_nValN); // in the very tick it passed the angle
        } else {
            ASSERT_EQ(0, pDoor->m_nValN) << "opened early at turn " << fTurn;
        }
    }
    ASSERT_GE(nOpenedAt, 0);
    EXPECT_FALSE(pBoard->GetBody()->IsStatic());
    EXPECT_EQ(1 + 2, Physics().GetHingeCount()); // the lever's and the board's two
    m_world.Ticks(100);
    EXPECT_EQ(1, pDoor->m_nValN);
    EXPECT_EQ(3, Physics().GetHingeCount());
    EXPECT_EQ(1, pDoor->m_bGoalReached);
    const auto& sounds = m_world.Host().m_playedSounds;
    EXPECT_EQ(1, std::count(sounds.begin(), sounds.end(), "SOUND_FX_TRAP_DOOR"));
    // The board falls open and rests against its stop.
    EXPECT_GT(std::fabs(pBoard->m_vRot.z), 0.5f);
    EXPECT_LT(std::fabs(pBoard->m_vRot.z), 1.5707964f + 0.1f);
}

TEST_F(ElementPhysicsTest, ScissorsCloseOnceAndCutTheRopeBetweenTheirBlades)
{
    M3DOMNode* pScissors = m_world.Place("tmo_rope_scissors", 0.0f, 0.0f);
    // A rope hanging between two fixed hooks across the blades' sweep.
    M3DOMNode* pTop = m_world.Place("tmo_hook", 0.0f, 0.4f);
    M3DOMNode* pBottom = m_world.Place("tmo_hook", 0.0f, -0.8f);
    pTop->GetObjectAt(0)->m_fValue = 0.0f;
    pBottom->GetObjectAt(0)->m_fValue = 0.0f;
    m_world.Connect(pTop->FindTag("Rope01"), pBottom->FindTag("Rope01"), 0);
    pScissors->m_nGoal = 1;
    // The blades overlap: no contacts, only their hinges and their weight.
    Physics().SetContactCallback(nullptr);
    ASSERT_TRUE(m_world.Start());
    pScissors = m_world.Placed("tmo_rope_scissors");
    EXPECT_EQ(2.0f, pScissors->m_fValF);
    ASSERT_EQ(1, m_world.Connections().GetCount());
    EXPECT_NE(nullptr, m_world.Connections().GetList().GetHead()->GetChain()->GetLink(0));
    std::vector<int> aPhases;
    for (int i = 0; i < 200; ++i) {
        m_world.Tick();
        if (aPhases.empty() || aPhases.back() != pScissors->m_nValN) aPhases.push_back(pScissors->m_nValN);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2}), aPhases);
    EXPECT_EQ(0, m_world.Connections().GetCount());
    EXPECT_EQ(1, pScissors->m_bGoalReached);
    const auto& sounds = m_world.Host().m_playedSounds;
    EXPECT_EQ(1, std::count(sounds.begin(), sounds.end(), "SOUND_FX_SCISSORS"));
}

TEST_F(ElementPhysicsTest, CuttingAlongASegmentGapsAFuseOnceAndCutsCablesAndRopesButNoBelt)
{
    // A fuse laid from (-1, 0) to (1, 0) through its cord points.
    M3DOMNode* pFuse = m_world.Place(CTIMLevel::kFuseName, 0.0f, 0.0f);
    for (float x : {-1.0f, 0.0f, 1.0f}) {
        M3DOMNode* pPoint = m_world.Scene()->CreateNode("tmo_fuze_point");
        pPoint->m_vPos = CVector3(x, 0.0f, 0.0f);
        pFuse->AddChild(pPoint);
    }
    pFuse->m_nGoal = 1;
    // Rebuilt from a record, the level makes the fuse's cord.
    CWorldChunk chunk;
    ASSERT_GT(Level()->Store(&chunk), 0);
    ASSERT_GT(Level()->Restore(&chunk), 0);
    pFuse = m_world.Placed(CTIMLevel::kFuseName);
    CFuse* pCord = Level()->GetFuse(pFuse);
    ASSERT_NE(nullptr, pCord);
    Level()->SetGoalCount(Level()->CountGoals());

    EXPECT_EQ(1, Level()->CutFusesAlong(CVector3(0.0f, 1.0f, 0.0f), CVector3(0.0f, -1.0f, 0.0f)));
    ASSERT_EQ(1, pCord->GetUsedIntervalCount());
    // The gap lies at the first cord sample within reach of the line: within
    // a sample step (0.05 of the cord's 2) of the crossing in the middle.
    EXPECT_NEAR(0.5f, (pCord->GetInterval(0)->fFrom + pCord->GetInterval(0)->fTo) * 0.5f, 0.03f);
    EXPECT_EQ(nullptr, pCord->GetInterval(0)->pFront);
    EXPECT_EQ(1, pFuse->m_bGoalReached);
    // The same cut again never burns into a gap already cut: it finds only
    // unburnt cord beside the gaps, until none is left within its reach.
    int nCuts = 1;
    while (nCuts < 10 && Level()->CutFusesAlong(CVector3(0.0f, 1.0f, 0.0f), CVector3(0.0f, -1.0f, 0.0f))) ++nCuts;
    EXPECT_LT(nCuts, 4);
    EXPECT_EQ(nCuts, pCord->GetUsedIntervalCount());
    for (int i = 0; i < nCuts; ++i) EXPECT_EQ(nullptr, pCord->FindOverlap(pCord->GetInterval(i))) << i;

    // Connections across the same line: a rope, a cable, a belt.
    M3DOMNode* pLeft = m_world.Place("tmo_hook", -1.0f, 2.0f);
    M3DOMNode* pRight = m_world.Place("tmo_hook", 1.0f, 2.0f);
    m_world.Connect(pLeft->FindTag("Rope01"), pRight->FindTag("Rope01"), 1);
    C3DObjectTag* pPowerA = pLeft->FindTag("Power01");
    C3DObjectTag* pPowerB = pRight->FindTag("Power01");
    m_world.Connect(pPowerA, pPowerB, 1);
    m_world.Connect(pLeft->FindTag("Wheel01"), pRight->FindTag("Wheel01"), 1);
    m_world.Connections().Update(0);
    m_world.Connections().Step(CElementWorld::kTickStep, 0);
    ASSERT_EQ(3, m_world.Connections().GetCount());
    pPowerA->fValue = 5.0f;
    // The cable hangs low: the segment reaches well below the hooks.
    EXPECT_EQ(2, Level()->CutConnectionsAlong(CVector3(0.0f, 3.0f, 0.0f), CVector3(0.0f, -1.0f, 0.0f)));
    ASSERT_EQ(1, m_world.Connections().GetCount());
    EXPECT_TRUE(m_world.Connections().GetList().GetHead()->IsBelt());
    EXPECT_EQ(1, pPowerA->bCut);
    EXPECT_EQ(1, pPowerB->bCut);
    EXPECT_EQ(0.0f, pPowerA->fValue);
    EXPECT_EQ(nullptr, pPowerA->pLinked);
    // A segment that misses every path cuts nothing.
    EXPECT_EQ(0, Level()->CutConnectionsAlong(CVector3(3.0f, 3.0f, 0.0f), CVector3(3.0f, 1.0f, 0.0f)));
}

TEST_F(ElementPhysicsTest, ALaunchedRocketIsReleasedFromItsLauncher)
{
    M3DOMNode* pLauncher = BuildAlone("tmo_heat_rocket", 0.0f, 0.0f);
    M3DOMNode* pRocket = pLauncher->GetChild(0);
    CPhysBody* pBody = pRocket->GetBody();
    ASSERT_NE(nullptr, pBody);
    EXPECT_TRUE(pBody->IsStatic());
    EXPECT_EQ(1, pBody->IsAttachable());
    EXPECT_NE(nullptr, pBody->GetWorldJoint());
    EXPECT_FLOAT_EQ(0.25f, pBody->GetBounce());
    EXPECT_FLOAT_EQ(2.0f, pBody->GetDensity());

    CElementContext context(*Level());
    LaunchRocketBody(context, pRocket);
    EXPECT_EQ(nullptr, pBody->GetWorldJoint());
    EXPECT_FALSE(pBody->IsStatic());
    // It flies: here it falls onto its launcher, and the launcher's sync follows it.
    const float fStart = pRocket->m_vPos.y;
    m_world.Ticks(30);
    EXPECT_LT(pRocket->m_vPos.y, fStart - 0.1f);
    EXPECT_NEAR(0.0f, pRocket->m_vPos.x, 1e-3f);
}

TEST_F(ElementPhysicsTest, RopesBetweenBodiesGetTheirChainsAndOthersDoNot)
{
    M3DOMNode* pLeft = m_world.Place("tmo_hook", -0.5f, 1.0f);
    M3DOMNode* pRight = m_world.Place("tmo_hook", 0.5f, 1.0f);
    M3DOMNode* pOther = m_world.Place("tmo_hook", 0.5f, 2.0f);
    M3DOMNode* pPart = m_world.Place("tmo_plain_part", 1.5f, 2.0f); // no body
    CConnection* pBetween = m_world.Connect(pLeft->FindTag("Rope01"), pRight->FindTag("Rope01"), 0);
    CConnection* pLoose = m_world.Connect(pOther->FindTag("Rope01"), pPart->FindTag("Rope01"), 0);
    Level()->SetupElements(m_world.Elements());
    Level()->BuildPhysicsWorld({});
    ASSERT_NE(nullptr, pBetween->GetChain());
    EXPECT_EQ(CConnection::kChainLinks + 1, pBetween->GetChain()->GetLinkCount());
    EXPECT_EQ(pLeft->GetBody(), pBetween->GetChain()->GetEndBody());
    EXPECT_EQ(pRight->GetBody(), pBetween->GetChain()->GetStartBody());
    ASSERT_NE(nullptr, pLoose->GetChain());
    EXPECT_EQ(0, pLoose->GetChain()->GetLinkCount());
}

TEST_F(ElementPhysicsTest, TheRobotDrivesOnItsWheelsWhileItIsOn)
{
    M3DOMNode* pFloor = m_world.Place("tmo_board", 0.0f, -0.5f);
    pFloor->m_vScal.x = 6.0f;
    m_world.Place("tmo_robot", 0.0f, -0.25f);
    ASSERT_TRUE(m_world.Start());
    M3DOMNode* pRobot = m_world.Placed("tmo_robot");
    for (int i = 0; i < 3; ++i) EXPECT_NE(nullptr, pRobot->GetChild(i)->GetBehaviour());
    m_world.Ticks(150);
    EXPECT_GT(pRobot->m_vPos.x, 0.3f);
    EXPECT_GT(pRobot->m_vPos.y, -0.5f); // on the floor, not through it
    EXPECT_TRUE(SubtreeIsFinite(pRobot));
}

TEST_F(ElementPhysicsTest, ABodyEnteringAGoalZoneReachesTheZonesGoal)
{
    M3DOMNode* pZone = m_world.Place("tmo_zone", 0.0f, 0.0f);
    pZone->m_nGoal = 1;
    M3DOMNode* pOther = m_world.Place("tmo_zone", 3.0f, 0.0f);
    pOther->m_nGoal = 1;
    m_world.Place("tmo_ball_billard", 0.0f, 1.0f);
    ASSERT_TRUE(m_world.Start());
    EXPECT_EQ(2, Level()->GetGoalCount());
    m_world.Ticks(60);
    EXPECT_EQ(1, m_world.Placed("tmo_zone", 0)->m_bGoalReached);
    EXPECT_EQ(0, m_world.Placed("tmo_zone", 1)->m_bGoalReached);
    EXPECT_EQ(1, Level()->GetReachedCount());
    EXPECT_EQ(0, Level()->IsSolved());
}

} // namespace
