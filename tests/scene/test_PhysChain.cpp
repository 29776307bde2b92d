// Ropes: chains of link bodies joined by ball joints, and their curves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <ode/ode.h>

#include "graphics/CPolyline.h"
#include "scene/CPhysChain.h"
#include "test_PhysSupport.h"

using namespace phystest;

namespace {

class PhysChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The world steps only with a moving body in it; this one is far away.
        m_world.AddBody(Ball(0.1f), nullptr, 0, Placement(50, 50), -1, 0);
    }
    // As a fixture member the world is destroyed after the chains that are locals of a test body.
    CPhysWorld m_world;
};

// The -999 sentinel stays if GetLinkPosition leaves its output alone, so a failed read shows up as
// a far-off point rather than the origin.
CVector3 LinkAt(const CPhysChain& chain, int i)
{
    CVector3 v(-999, -999, -999);
    chain.GetLinkPosition(i, &v);
    return v;
}

// The two bodies a joint joins, in any order.
bool Joins(dJointID joint, dBodyID a, dBodyID b)
{
    // A null argument matches a joint end fixed to the static world, since ODE gives a null body
    // for that side.
    const dBodyID j0 = dJointGetBody(joint, 0), j1 = dJointGetBody(joint, 1);
    return (j0 == a && j1 == b) || (j0 == b && j1 == a);
}

} // namespace

// With anchors at x = 0 and x = 3 and a joint count of 5, the rope has 6 links and 7 joints, one
// joint at each anchor. The spacing is 3 / 6 = 0.5. Link centres sit at 0.25, 0.75, … 2.75, and
// interior joint k sits at 0.5·k.
TEST_F(PhysChainTest, LinksLieEvenlyBetweenTheAnchorsAndNeighboursAreJoined)
{
    CPhysChain chain;
    // The last argument counts interior joints: 5 gives 5 + 1 links and 5 + 2 joints.
    ASSERT_EQ(1, chain.Create(&m_world, CVector3(0, 1, 0), CVector3(3, 1, 0), nullptr, nullptr, 5));
    ASSERT_EQ(6, chain.GetLinkCount());
    ASSERT_EQ(7, chain.GetJointCount());
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(0.25f + 0.5f * static_cast<float>(i), LinkAt(chain, i).x, 1e-5f);
        EXPECT_NEAR(1.0f, LinkAt(chain, i).y, 1e-6f);
    }
    // Joint 0 holds the first link at the start anchor; with no start body it joins the static
    // world, which dJointGetBody reports as null.
    EXPECT_TRUE(Joins(chain.GetJoint(0), nullptr, chain.GetLink(0)));
    for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(Joins(chain.GetJoint(k), chain.GetLink(k - 1), chain.GetLink(k))) << k;
        dVector3 vAnchor;
        dJointGetBallAnchor(chain.GetJoint(k), vAnchor);
        // Interior joint k lies on the boundary between links k-1 and k: 0.5·k, for example 1.5
        // for k = 3.
        EXPECT_NEAR(0.5 * k, vAnchor[0], 1e-5) << k;
    }
    // The last joint holds link 5 to the static world at the end anchor, because the end body is
    // null.
    EXPECT_TRUE(Joins(chain.GetJoint(6), chain.GetLink(5), nullptr));
    dMass mass;
    dBodyGetMass(chain.GetLink(0), &mass);
    // The expected link mass is 0.1 times the cube of 0.25, half the 0.5 spacing, which is
    // 0.0015625.
    EXPECT_NEAR(0.25 * 0.25 * 0.25 * 0.1, mass.mass, 1e-9);

    // Refusals build nothing.
    CPhysChain refused;
    // Each of these calls is refused with 0: a count below zero, a count above kMaxJoints, a NaN
    // anchor and a null world. The link count of 0 below shows that none of them left links
    // behind.
    EXPECT_EQ(0, refused.Create(&m_world, CVector3(), CVector3(1, 0, 0), nullptr, nullptr, -1));
    EXPECT_EQ(0, refused.Create(&m_world, CVector3(), CVector3(1, 0, 0), nullptr, nullptr,
                                CPhysChain::kMaxJoints + 1));
    EXPECT_EQ(0, refused.Create(&m_world, CVector3(std::nanf(""), 0, 0), CVector3(), nullptr, nullptr, 2));
    EXPECT_EQ(0, refused.Create(nullptr, CVector3(), CVector3(1, 0, 0), nullptr, nullptr, 2));
    EXPECT_EQ(0, refused.GetLinkCount());

    // Building again replaces the old chain.
    ASSERT_EQ(1, chain.Create(&m_world, CVector3(0, 0, 0), CVector3(1, 0, 0), nullptr, nullptr, 1));
    EXPECT_EQ(2, chain.GetLinkCount());
    EXPECT_EQ(3, chain.GetJointCount());
}

TEST_F(PhysChainTest, CoincidentAnchorsPutEveryLinkAtTheStartAndStillJoinThem)
{
    CPhysBody* pBall = m_world.AddBody(Ball(0.1f), nullptr, 0, Placement(1, 2), -1, 0);
    CPhysChain chain;
    // The start body is a dynamic ball at the start anchor, so joint 0 uses its library body
    // instead of the world.
    ASSERT_EQ(1, chain.Create(&m_world, CVector3(1, 2, 0), CVector3(1, 2, 0), pBall, nullptr, 5));
    // Zero anchor distance gives zero spacing, so every link lands exactly on (1, 2, 0).
    for (int i = 0; i < chain.GetLinkCount(); ++i) EXPECT_EQ(CVector3(1, 2, 0), LinkAt(chain, i)) << i;
    for (int k = 0; k < chain.GetJointCount(); ++k) EXPECT_NE(nullptr, chain.GetJoint(k)) << k;
    EXPECT_TRUE(Joins(chain.GetJoint(0), pBall->GetODEBody(), chain.GetLink(0)));
    // Half a second of stepping must keep every link finite and within 0.01 of the point, even
    // though the direction between the anchors has no length.
    StepFor(&m_world, 0.5f);
    for (int i = 0; i < chain.GetLinkCount(); ++i) {
        EXPECT_TRUE(physconvert::IsFinite(LinkAt(chain, i))) << i;
        EXPECT_NEAR(1.0f, LinkAt(chain, i).x, 0.01f) << i;
        EXPECT_NEAR(2.0f, LinkAt(chain, i).y, 0.01f) << i;
    }
}

TEST_F(PhysChainTest, EndBodyThatIsStaticAndNotAttachableHoldsTheRopeAsTheWorld)
{
    // The hook is static (third argument 1) and not attachable; the weight is dynamic.
    CPhysBody* pHook = m_world.AddBody(Ball(0.1f), nullptr, 1, Placement(2, 1), -1, 0);
    CPhysBody* pWeight = m_world.AddBody(Ball(0.1f), nullptr, 0, Placement(0, 1), -1, 0);
    CPhysChain chain;
    ASSERT_EQ(1, chain.Create(&m_world, CVector3(0, 1, 0), CVector3(2, 1, 0), pWeight, pHook, 5));
    // Joined to the static world at the end anchor, not to the disabled body.
    EXPECT_TRUE(Joins(chain.GetJoint(6), chain.GetLink(5), nullptr));
    // After 2 s the weight has fallen and hangs from the rope, while the last link stays held near
    // the end anchor (2, 1).
    StepFor(&m_world, 2.0f);
    // The weight swings from the hook, the last link stays at the end anchor.
    const CVector3 vLast = LinkAt(chain, 5);
    EXPECT_NEAR(2.0f, vLast.x, 0.2f);
    EXPECT_NEAR(1.0f, vLast.y, 0.2f);
    // The weight stays within 2.2 of the hook, just over the 2.0 anchor distance, and ends below y
    // = 0.5.
    EXPECT_LT((PositionOf(pWeight) - CVector3(2, 1, 0)).Length(), 2.2f);
    EXPECT_LT(PositionOf(pWeight).y, 0.5f);

    // An attachable static end offers its own body.
    pHook->SetAttachable(1);
    ASSERT_EQ(1, chain.Create(&m_world, CVector3(0, 1, 0), CVector3(2, 1, 0), nullptr, pHook, 2));
    EXPECT_TRUE(Joins(chain.GetJoint(3), chain.GetLink(2), pHook->GetODEBody()));
}

TEST_F(PhysChainTest, CurvePointCountsFollowTheEndsTheRopeHangsOn)
{
    CPhysBody* pA = m_world.AddBody(Ball(0.1f), nullptr, 1, Placement(0, 0), -1, 0);
    CPhysBody* pB = m_world.AddBody(Ball(0.1f), nullptr, 1, Placement(3, 0), -1, 0);
    struct SCase {
        CPhysBody* pStart;
        CPhysBody* pEnd;
        int nPoints; // (curve points - 1) x 8 + 1
    };
    // Six links with both ends give 8 curve points, so (8 - 1)·8 + 1 = 57. One end gives 7 points
    // (49), and no ends give 6 points (41). Each end body adds one curve point.
    const SCase aCases[] = {{pA, pB, 57}, {pA, nullptr, 49}, {nullptr, pB, 49}, {nullptr, nullptr, 41}};
    CPolyline polyline;
    for (const SCase& c : aCases) {
        CPhysChain chain;
        ASSERT_EQ(1, chain.Create(&m_world, CVector3(0, 0, 0), CVector3(3, 0, 0), c.pStart, c.pEnd, 5));
        ASSERT_EQ(1, chain.BuildCurve(&polyline, CVector3(0, 0, 9), CVector3(3, 0, 9), 0.25f));
        EXPECT_EQ(c.nPoints, polyline.GetPointCount());
        // Every point takes its z from the last BuildCurve argument, 0.25, not from the z of 9 in
        // the end vectors.
        for (int i = 0; i < polyline.GetPointCount(); ++i) EXPECT_EQ(0.25f, polyline.GetPoint(i).z);
        const CVector3 vFirst = polyline.GetPoint(0);
        // With a start body the curve begins at the start anchor x = 0; without one it begins at
        // the first link centre, half a spacing (0.25) in.
        EXPECT_NEAR(c.pStart ? 0.0f : 0.25f, vFirst.x, 1e-5f);
    }
    // A single link and no ends: one point, no NaN.
    CPhysChain shortest;
    ASSERT_EQ(1, shortest.Create(&m_world, CVector3(1, 1, 0), CVector3(1, 1, 0), nullptr, nullptr, 0));
    ASSERT_EQ(1, shortest.BuildCurve(&polyline, CVector3(), CVector3(), 0.0f));
    ASSERT_EQ(1, polyline.GetPointCount());
    EXPECT_EQ(CVector3(1, 1, 0), polyline.GetPoint(0));
    // A null polyline is refused with 0.
    EXPECT_EQ(0, shortest.BuildCurve(nullptr, CVector3(), CVector3(), 0.0f));
}

TEST(PhysChainLifetime, ChainMayOutliveItsWorldOrGoFirst)
{
    // The chain lives on the heap so it can outlive the world created in the inner block.
    auto pChain = std::make_unique<CPhysChain>();
    {
        CPhysWorld world;
        ASSERT_EQ(1, pChain->Create(&world, CVector3(), CVector3(1, 0, 0), nullptr, nullptr, 3));
        EXPECT_EQ(&world, pChain->GetWorld());
        // goesFirst is declared after the world, so it is destroyed before the world at the end of
        // the block.
        CPhysChain goesFirst;
        ASSERT_EQ(1, goesFirst.Create(&world, CVector3(), CVector3(0, 1, 0), nullptr, nullptr, 3));
    }
    // The world released the chain's library objects before it closed.
    EXPECT_EQ(nullptr, pChain->GetWorld());
    EXPECT_EQ(0, pChain->GetLinkCount());
    CPolyline polyline;
    // BuildCurve on a released chain still succeeds, but it yields no points.
    EXPECT_EQ(1, pChain->BuildCurve(&polyline, CVector3(), CVector3(), 0.0f));
    EXPECT_EQ(0, polyline.GetPointCount());
    // The chain is destroyed with no library objects left to free.
    pChain.reset();
}
