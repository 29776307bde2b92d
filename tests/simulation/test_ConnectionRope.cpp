// A rope connection during a run, on the real physics library: its chain
// holds a weight at the rope's length below its hook, its path follows the
// chain, and after the run it is straight again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scene/CPhysChain.h"
#include "scene/test_PhysSupport.h"
#include "simulation/CConnectionList.h"
#include "simulation/ConnectionTestEnds.h"

using namespace connectiontest;
using namespace phystest;

namespace {

constexpr float kTick = 0.01f;
constexpr float kPhysicsStep = 0.005f;

class RopeRunTest : public ::testing::Test {
protected:
    // One tick of a run: two physics steps, the weight's tag follows its
    // body (as the pose sync moves it), then the list follows the tags.
    void Tick()
    {
        m_world.Step(kPhysicsStep);
        m_world.Step(kPhysicsStep);
        m_weightEnd.MoveTo(PositionOf(m_pWeight));
        m_list.Update(1);
        m_list.Step(kTick, 1);
    }

    CPhysBody* AddWeight(const CVector3& vAt)
    {
        CPhysBody* pBody = m_world.AddBody(Ball(0.1f), nullptr, 0, Placement(vAt.x, vAt.y), -1, 0);
        pBody->SetDensity(kWeightDensity);
        return pBody;
    }
    // A ball of plain density: about half as heavy as the chain's links
    // together, as light parts are in the game; damped so that its swing dies
    // down within 2 s.
    static constexpr float kWeightDensity = 1.0f;
    static constexpr float kDamping = 0.03f;

    SKinds m_kinds;
    const CVector3 m_vHook{0.0f, 2.0f, 0.0f};
    CEnd m_hookEnd{&m_kinds.rope, m_vHook};
    CEnd m_weightEnd{&m_kinds.rope, CVector3()};
    CPhysWorld m_world;
    CPhysBody* m_pWeight = nullptr;
    CConnectionList m_list{nullptr, nullptr, nullptr};
};

TEST_F(RopeRunTest, AWeightHangsAtTheRopesLengthBelowItsHook)
{
    // Tag A on the hook (the static world), tag B on the weight, 1.2 apart,
    // the weight held out to the side at the hook's height.
    const float kLength = 1.2f;
    m_pWeight = AddWeight(m_vHook + CVector3(kLength, 0.0f, 0.0f));
    m_pWeight->SetDamping(kDamping);
    m_weightEnd.MoveTo(PositionOf(m_pWeight));
    CConnection* pRope =
        m_list.AddConnection(m_hookEnd.Tag(), m_weightEnd.Tag(), static_cast<CShader*>(nullptr));
    m_list.Update(0);
    ASSERT_EQ(1, pRope->CreateChain(&m_world, nullptr, m_pWeight));
    EXPECT_EQ(CConnection::kChainLinks + 1, pRope->GetChain()->GetLinkCount());
    // Built from tag B to tag A.
    EXPECT_EQ(m_weightEnd.Position(), pRope->GetChain()->GetStartAnchor());
    EXPECT_EQ(m_vHook, pRope->GetChain()->GetEndAnchor());

    float fLongest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        Tick();
        fLongest = std::max(fLongest, (PositionOf(m_pWeight) - m_vHook).Length());
    }
    // After 2 s the swing has died down: the weight hangs below the hook at
    // the rope's length, and never fell away on the way.
    const CVector3 vWeight = PositionOf(m_pWeight);
    EXPECT_NEAR(m_vHook.x, vWeight.x, 0.1f);
    EXPECT_NEAR(m_vHook.y - kLength, vWeight.y, 0.05f);
    EXPECT_LT(fLongest, kLength + 0.05f);

    // The path follows the chain: from the weight's tag up through the links
    // to the last link at the hook (the hook itself is on no body).
    const CPolyline& path = pRope->GetPath();
    ASSERT_EQ((CConnection::kChainLinks + 1) * CPhysChain::kCurveSamples + 1, path.GetPointCount());
    EXPECT_NEAR(vWeight.x, path.GetPoint(0).x, 1e-5f);
    EXPECT_NEAR(vWeight.y, path.GetPoint(0).y, 1e-5f);
    const CVector3 vTop = path.GetPoint(path.GetPointCount() - 1);
    EXPECT_LT((vTop - m_vHook).Length(), 0.2f);
    for (int i = 0; i < path.GetPointCount(); ++i)
        EXPECT_NEAR(0.0f, path.GetPoint(i).x - m_vHook.x, 0.15f) << i;

    // After the run the rope is straight between its tags on the next update.
    m_list.Update(0);
    ASSERT_EQ(2, path.GetPointCount());
    EXPECT_EQ(m_vHook, path.GetPoint(0));
    EXPECT_EQ(m_weightEnd.Position(), path.GetPoint(1));
}

TEST_F(RopeRunTest, OnlyARopeWithBothTagsGetsAChain)
{
    m_pWeight = AddWeight(m_vHook - CVector3(0.0f, 1.0f, 0.0f));
    m_weightEnd.MoveTo(PositionOf(m_pWeight));
    CEnd socketA(&m_kinds.power, CVector3()), socketB(&m_kinds.power, CVector3(1, 0, 0));
    CConnection* pCable = m_list.AddConnection(socketA.Tag(), socketB.Tag(), static_cast<CShader*>(nullptr));
    EXPECT_EQ(0, pCable->CreateChain(&m_world, nullptr, nullptr));
    CConnection* pLoose = m_list.AddConnection(m_hookEnd.Tag(), nullptr, static_cast<CShader*>(nullptr));
    EXPECT_EQ(0, pLoose->CreateChain(&m_world, nullptr, nullptr));
    CConnection* pRope =
        m_list.AddConnection(m_hookEnd.Tag(), m_weightEnd.Tag(), static_cast<CShader*>(nullptr));
    EXPECT_EQ(0, pRope->CreateChain(nullptr, nullptr, m_pWeight)); // no world: nothing built
    EXPECT_EQ(0, pRope->GetChain()->GetLinkCount());
    // Removing the rope while its chain hangs in the world releases the chain.
    ASSERT_EQ(1, pRope->CreateChain(&m_world, nullptr, m_pWeight));
    for (int i = 0; i < 10; ++i) Tick();
    m_list.RemoveConnection(pRope);
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(2, m_list.GetCount());
}

} // namespace
