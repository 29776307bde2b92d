// Connections: the belt's path round two wheels, hanging cables, ropes while
// editing, cutting and removing, picking, drawing, and the list as the level
// uses it when it rebuilds and cuts connections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "graphics/CCamera.h"
#include "graphics/CMatrixStack.h"
#include "graphics/CRenderDeviceRecording.h"
#include "graphics/CShaderHandler.h"
#include "scene/CPhysChain.h"
#include "simulation/CConnectionList.h"
#include "simulation/CRope.h"
#include "simulation/ConnectionTestEnds.h"
#include "simulation/LevelTestWorld.h"
#include "support/TestPaths.h"

using namespace connectiontest;

namespace {

bool IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool AllFinite(const CPolyline& path)
{
    for (int i = 0; i < path.GetPointCount(); ++i) {
        if (!IsFinite(path.GetPoint(i))) return false;
    }
    return true;
}

// --- The belt's path ------------------------------------------------------------------

struct SBelt {
    const char* pszName;
    CVector3 vA;
    float fRadiusA;
    CVector3 vB;
    float fRadiusB;
};

// Checks a belt of 10 + 20 steps: both arcs on their wheels, their middles on
// the far sides, and both straight runs tangent to both wheels.
void CheckBelt(const SBelt& c, const CPolyline& path)
{
    SCOPED_TRACE(c.pszName);
    ASSERT_EQ(32, path.GetPointCount());
    EXPECT_EQ(1, path.IsClosed());
    EXPECT_TRUE(AllFinite(path));
    for (int i = 0; i <= 10; ++i) EXPECT_NEAR(c.fRadiusA, (path.GetPoint(i) - c.vA).Length(), 1e-5f) << i;
    for (int i = 11; i < 32; ++i) EXPECT_NEAR(c.fRadiusB, (path.GetPoint(i) - c.vB).Length(), 1e-5f) << i;
    CVector3 u = c.vB - c.vA;
    u.Normalize();
    // The arc on A is centred on the side away from B, the arc on B on the side away from A.
    EXPECT_LT((path.GetPoint(5) - (c.vA - u * c.fRadiusA)).Length(), 1e-5f);
    EXPECT_LT((path.GetPoint(21) - (c.vB + u * c.fRadiusB)).Length(), 1e-5f);
    // Runs from A's last point to B's first and from B's last to A's first
    // touch both wheels: at right angles to the radius at each end.
    const int aRuns[2][2] = {{10, 11}, {31, 0}};
    for (const auto& run : aRuns) {
        const CVector3 p = path.GetPoint(run[0]), q = path.GetPoint(run[1]);
        CVector3 vRun = q - p;
        vRun.Normalize();
        const CVector3 vCentreP = run[0] <= 10 ? c.vA : c.vB;
        const CVector3 vCentreQ = run[1] <= 10 ? c.vA : c.vB;
        const float fRadiusP = run[0] <= 10 ? c.fRadiusA : c.fRadiusB;
        const float fRadiusQ = run[1] <= 10 ? c.fRadiusA : c.fRadiusB;
        EXPECT_NEAR(0.0f, vRun.Dot(p - vCentreP) / fRadiusP, 1e-4f) << run[0];
        EXPECT_NEAR(0.0f, vRun.Dot(q - vCentreQ) / fRadiusQ, 1e-4f) << run[1];
    }
}

TEST(BeltPathTest, ArcsRoundBothWheelsJoinedByTangentRuns)
{
    const SBelt aCases[] = {
        {"equal radii", CVector3(0, 0, 0), 0.25f, CVector3(1, 0, 0), 0.25f},
        {"A larger", CVector3(0, 0, 0), 0.5f, CVector3(1, 0, 0), 0.25f},
        {"B larger", CVector3(0, 0, 0), 0.2f, CVector3(1.5f, 0, 0), 0.4f},
        {"slanted and moved", CVector3(-1, 2, 0), 0.3f, CVector3(0.5f, 0.2f, 0), 0.1f},
        {"B left of A", CVector3(2, 1, 0), 0.25f, CVector3(0, 1, 0), 0.25f},
    };
    for (const SBelt& c : aCases) {
        CPolyline path;
        ASSERT_EQ(1, ComputeBeltPath(&path, c.vA, c.fRadiusA, 10, c.vB, c.fRadiusB, 20)) << c.pszName;
        CheckBelt(c, path);
    }
}

TEST(BeltPathTest, EqualWheelsOneApartTakeHalfATurnEach)
{
    CPolyline path;
    ASSERT_EQ(1, ComputeBeltPath(&path, CVector3(0, 0, 0), 0.25f, 10, CVector3(1, 0, 0), 0.25f, 20));
    // t = pi/2: the belt leaves A at its top, runs round its far side to its
    // bottom, crosses to B's bottom and runs round B's far side to its top.
    EXPECT_LT((path.GetPoint(0) - CVector3(0, 0.25f, 0)).Length(), 1e-6f);
    EXPECT_LT((path.GetPoint(10) - CVector3(0, -0.25f, 0)).Length(), 1e-5f);
    EXPECT_LT((path.GetPoint(11) - CVector3(1, -0.25f, 0)).Length(), 1e-6f);
    EXPECT_LT((path.GetPoint(31) - CVector3(1, 0.25f, 0)).Length(), 1e-5f);
    // Every step turns by the same angle: pi/10 on A, pi/20 on B.
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(2.0f * 0.25f * std::sin(3.1415927f / 20.0f),
                    (path.GetPoint(i + 1) - path.GetPoint(i)).Length(), 1e-5f);
    for (int i = 11; i < 31; ++i)
        EXPECT_NEAR(2.0f * 0.25f * std::sin(3.1415927f / 40.0f),
                    (path.GetPoint(i + 1) - path.GetPoint(i)).Length(), 1e-5f);
}

TEST(BeltPathTest, DegenerateWheelsNeverGiveNaN)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // Refused: the old path stays as it was.
    const SBelt aKept[] = {
        {"coincident centres", CVector3(1, 1, 0), 0.25f, CVector3(1, 1, 0), 0.25f},
        {"coincident, unequal", CVector3(1, 1, 0), 0.5f, CVector3(1, 1, 0), 0.25f},
        {"centre not a number", CVector3(kNaN, 0, 0), 0.25f, CVector3(1, 0, 0), 0.25f},
        {"centre infinite", CVector3(0, 0, 0), 0.25f, CVector3(0, kInf, 0), 0.25f},
        {"radius not a number", CVector3(0, 0, 0), kNaN, CVector3(1, 0, 0), 0.25f},
    };
    for (const SBelt& c : aKept) {
        CPolyline path;
        ASSERT_EQ(1, ComputeBeltPath(&path, CVector3(0, 0, 0), 0.25f, 10, CVector3(1, 0, 0), 0.25f, 20));
        const CVector3 vFirst = path.GetPoint(0);
        EXPECT_EQ(0, ComputeBeltPath(&path, c.vA, c.fRadiusA, 10, c.vB, c.fRadiusB, 20)) << c.pszName;
        EXPECT_EQ(32, path.GetPointCount()) << c.pszName;
        EXPECT_EQ(vFirst, path.GetPoint(0)) << c.pszName;
    }
    EXPECT_EQ(0, ComputeBeltPath(nullptr, CVector3(0, 0, 0), 0.25f, 10, CVector3(1, 0, 0), 0.25f, 20));

    // A wheel inside the other: the acos argument is clamped, the belt hugs the larger wheel.
    const SBelt aInside[] = {
        {"B inside A", CVector3(0, 0, 0), 1.0f, CVector3(0.5f, 0, 0), 0.1f},
        {"A inside B", CVector3(0, 0, 0), 0.1f, CVector3(0.5f, 0, 0), 1.0f},
        {"barely apart", CVector3(0, 0, 0), 0.25f, CVector3(1e-6f, 0, 0), 0.75f},
    };
    for (const SBelt& c : aInside) {
        CPolyline path;
        ASSERT_EQ(1, ComputeBeltPath(&path, c.vA, c.fRadiusA, 10, c.vB, c.fRadiusB, 20)) << c.pszName;
        EXPECT_EQ(32, path.GetPointCount()) << c.pszName;
        EXPECT_TRUE(AllFinite(path)) << c.pszName;
    }
    // Step counts below 1 count as 1: two points on each wheel.
    CPolyline path;
    ASSERT_EQ(1, ComputeBeltPath(&path, CVector3(0, 0, 0), 0.25f, 0, CVector3(1, 0, 0), 0.25f, -5));
    EXPECT_EQ(4, path.GetPointCount());
    EXPECT_TRUE(AllFinite(path));
}

// --- Connections on hand-made tags --------------------------------------------------------

class ConnectionTest : public ::testing::Test {
protected:
    // A connection made the way the level makes one: both tags point at it.
    CConnection* Connect(CEnd& a, CEnd& b)
    {
        CConnection* p = m_list.AddConnection(a.Tag(), b.Tag(), static_cast<CShader*>(nullptr));
        a.Tag()->pConnection = p;
        b.Tag()->pConnection = p;
        return p;
    }

    SKinds m_kinds;
    CEnd m_wheelA{&m_kinds.wheel, CVector3(0, 0, 0), 0.25f};
    CEnd m_wheelB{&m_kinds.wheel, CVector3(1, 0, 0), 0.25f};
    CEnd m_socketA{&m_kinds.power, CVector3(0, 1, 0)};
    CEnd m_socketB{&m_kinds.power, CVector3(5, 1, 0)};
    CEnd m_hookA{&m_kinds.rope, CVector3(0, 2, 0)};
    CEnd m_hookB{&m_kinds.rope, CVector3(1, 3, 0)};
    // After the ends: the list goes first and cuts what it still holds.
    CConnectionList m_list{nullptr, nullptr, nullptr};
};

TEST_F(ConnectionTest, EachKindGetsItsSimulationObject)
{
    CConnection* pBelt = Connect(m_wheelA, m_wheelB);
    CConnection* pCable = Connect(m_socketA, m_socketB);
    CConnection* pRope = Connect(m_hookA, m_hookB);
    EXPECT_EQ(3, m_list.GetCount());
    EXPECT_TRUE(pBelt->IsBelt());
    EXPECT_EQ(nullptr, pBelt->GetRope());
    EXPECT_EQ(nullptr, pBelt->GetChain());
    EXPECT_TRUE(pCable->IsCable());
    ASSERT_NE(nullptr, pCable->GetRope());
    EXPECT_EQ(3.0f, pCable->GetRope()->GetLength());
    EXPECT_EQ(20, pCable->GetRope()->GetSegmentCount());
    EXPECT_EQ(nullptr, pCable->GetChain());
    EXPECT_TRUE(pRope->IsRope());
    ASSERT_NE(nullptr, pRope->GetChain());
    EXPECT_EQ(0, pRope->GetChain()->GetLinkCount()); // built only when a run starts
    for (CConnection* p : {pBelt, pCable, pRope}) {
        EXPECT_EQ(0, p->IsPlayerMade());
        EXPECT_EQ(1, p->IsActive());
        EXPECT_EQ(1, p->IsCarrying());
        EXPECT_EQ(CVector3(), p->GetLastPositionA());
    }
    // Radii: the elements' state values, 0.125 for a loose end.
    EXPECT_EQ(0.25f, pBelt->GetRadiusA());
    EXPECT_EQ(0.25f, pBelt->GetRadiusB());
    CConnection* pLoose = m_list.AddConnection(m_wheelA.Tag(), nullptr, static_cast<CShader*>(nullptr));
    EXPECT_EQ(CConnection::kLooseEndRadius, pLoose->GetRadiusB());
    pLoose->Update(0); // without tag B nothing follows
    EXPECT_EQ(0, pLoose->GetPath().GetPointCount());
    // No connection without tag A.
    EXPECT_EQ(nullptr, m_list.AddConnection(nullptr, m_wheelB.Tag(), static_cast<CShader*>(nullptr)));
    EXPECT_EQ(4, m_list.GetCount());
}

TEST_F(ConnectionTest, ABeltFollowsItsWheelsWhenTheyMove)
{
    CConnection* pBelt = Connect(m_wheelA, m_wheelB);
    pBelt->Update(0);
    ASSERT_EQ(32, pBelt->GetPath().GetPointCount());
    EXPECT_EQ(m_wheelB.Position(), pBelt->GetLastPositionB());
    EXPECT_LT((pBelt->GetPath().GetPoint(21) - CVector3(1.25f, 0, 0)).Length(), 1e-5f);
    m_wheelB.MoveTo(CVector3(0, 2, 0));
    pBelt->Update(1); // belts follow during a run too
    EXPECT_LT((pBelt->GetPath().GetPoint(21) - CVector3(0, 2.25f, 0)).Length(), 1e-5f);
    // Wheels pushed onto one another keep the last path.
    m_wheelB.MoveTo(m_wheelA.Position());
    pBelt->Update(0);
    EXPECT_EQ(32, pBelt->GetPath().GetPointCount());
    EXPECT_TRUE(AllFinite(pBelt->GetPath()));
    EXPECT_LT((pBelt->GetPath().GetPoint(21) - CVector3(0, 2.25f, 0)).Length(), 1e-5f);
}

TEST_F(ConnectionTest, ACableIsClampedAtThreeAndHangsWhileEditing)
{
    CConnection* pCable = Connect(m_socketA, m_socketB); // the sockets are 5 apart
    CRope* pCord = pCable->GetRope();
    const CVector3 vLift(0, 0, CConnection::kCableLift);
    for (const CVector3& vB :
         {CVector3(5, 1, 0), CVector3(-7, 4, 0.5f), CVector3(0.5f, -20, 0), CVector3(2, 1, 0)}) {
        m_socketB.MoveTo(vB);
        pCable->Update(0);
        pCable->Update(0);
        EXPECT_LE((pCord->GetEnd() - pCord->GetStart()).Length(), 3.0f + 1e-5f) << vB.x;
        EXPECT_EQ(m_socketA.Position() - vLift, pCord->GetStart());
        if ((vB - m_socketA.Position()).Length() <= 3.0f) {
            EXPECT_EQ(vB - vLift, pCord->GetEnd());
        } else {
            // Pulled back along the line to the other end.
            CVector3 vDirection = vB - m_socketA.Position();
            vDirection.Normalize();
            EXPECT_LT((pCord->GetEnd() - (pCord->GetStart() + vDirection * 3.0f)).Length(), 1e-4f) << vB.x;
        }
    }
    // Settled (as a level rebuild lets it), the cable sags below its sockets.
    for (int i = 0; i < 100; ++i) m_list.Step(0.01f, 0);
    const CPolyline& path = pCable->GetPath();
    ASSERT_EQ(401, path.GetPointCount());
    EXPECT_TRUE(AllFinite(path));
    EXPECT_EQ(m_socketA.Position() - vLift, path.GetPoint(0));
    EXPECT_LT(path.GetPoint(200).y, 1.0f - 0.3f);
    // During a run the cable keeps its shape.
    const CVector3 vMiddle = path.GetPoint(200);
    m_socketB.MoveTo(CVector3(1, 1, 0));
    m_list.Update(1);
    for (int i = 0; i < 10; ++i) m_list.Step(0.01f, 1);
    EXPECT_EQ(vMiddle, path.GetPoint(200));
}

TEST_F(ConnectionTest, ARopeIsStraightWhileEditingAndKeepsItsPathInARunWithoutAChain)
{
    CConnection* pRope = Connect(m_hookA, m_hookB);
    m_list.Update(0);
    ASSERT_EQ(2, pRope->GetPath().GetPointCount());
    EXPECT_EQ(m_hookA.Position(), pRope->GetPath().GetPoint(0));
    EXPECT_EQ(m_hookB.Position(), pRope->GetPath().GetPoint(1));
    // A run whose physics build made no chain for it: the rope stays as it was.
    m_hookB.MoveTo(CVector3(2, 2, 0));
    m_list.Update(1);
    for (int i = 0; i < 10; ++i) m_list.Step(0.01f, 1);
    ASSERT_EQ(2, pRope->GetPath().GetPointCount());
    EXPECT_EQ(CVector3(1, 3, 0), pRope->GetPath().GetPoint(1));
    EXPECT_EQ(m_hookB.Position(), pRope->GetLastPositionB());
    // After the run it is straight between its hooks again.
    m_list.Update(0);
    EXPECT_EQ(m_hookB.Position(), pRope->GetPath().GetPoint(1));
}

TEST_F(ConnectionTest, EndsAreReplacedAndSwappedWithTheirRadiiAndMarkersSitInTheMiddle)
{
    CEnd bigWheel(&m_kinds.wheel, CVector3(3, 1, 0), 0.75f);
    CConnection* pBelt = Connect(m_wheelA, m_wheelB);
    pBelt->Update(0);
    EXPECT_EQ(CVector3(0.5f, 0, 0), pBelt->GetMiddle());
    // The player carries the free end away, then plugs it into another wheel.
    pBelt->SetTagB(nullptr);
    EXPECT_EQ(CConnection::kLooseEndRadius, pBelt->GetRadiusB());
    pBelt->SetTagB(bigWheel.Tag());
    EXPECT_EQ(0.75f, pBelt->GetRadiusB());
    pBelt->Update(0);
    CheckBelt(SBelt{"replaced end", m_wheelA.Position(), 0.25f, bigWheel.Position(), 0.75f},
              pBelt->GetPath());
    pBelt->SwapEnds();
    EXPECT_EQ(bigWheel.Tag(), pBelt->GetTagA());
    EXPECT_EQ(m_wheelA.Tag(), pBelt->GetTagB());
    EXPECT_EQ(0.75f, pBelt->GetRadiusA());
    EXPECT_EQ(0.25f, pBelt->GetRadiusB());
    EXPECT_EQ(bigWheel.Position(), pBelt->GetLastPositionA());
    // A cable's marker sits on its cord, halfway along.
    CConnection* pCable = Connect(m_socketA, m_socketB);
    m_socketB.MoveTo(CVector3(2, 1, 0));
    for (int i = 0; i < 2; ++i) pCable->Update(0);
    for (int i = 0; i < 100; ++i) pCable->Step(0.01f, 0);
    const CVector3 vMiddle = pCable->GetMiddle();
    EXPECT_NEAR(1.0f, vMiddle.x, 0.05f);
    EXPECT_LT(vMiddle.y, 0.8f);
}

TEST_F(ConnectionTest, CuttingMakesBothTagsForgetTheConnection)
{
    CConnection* pBelt = Connect(m_wheelA, m_wheelB);
    pBelt->Update(0);
    pBelt->Cut();
    EXPECT_EQ(nullptr, m_wheelA.Tag()->pConnection);
    EXPECT_EQ(nullptr, m_wheelB.Tag()->pConnection);
    EXPECT_EQ(nullptr, pBelt->GetTagA());
    EXPECT_EQ(nullptr, pBelt->GetTagB());
    EXPECT_EQ(0, pBelt->IsCarrying());
    // A cut connection follows nothing any more.
    m_wheelB.MoveTo(CVector3(0, 3, 0));
    m_list.Update(0);
    m_list.Step(0.01f, 0);
    EXPECT_LT((pBelt->GetPath().GetPoint(21) - CVector3(1.25f, 0, 0)).Length(), 1e-5f);
    // A tag that already holds another connection keeps it.
    CConnection* pOther = Connect(m_wheelA, m_wheelB);
    pBelt->Cut();
    EXPECT_EQ(pOther, m_wheelA.Tag()->pConnection);
}

TEST_F(ConnectionTest, RemovingABeltDeletesOnlyTheBelt)
{
    CConnection* pCable = Connect(m_socketA, m_socketB);
    CConnection* pBelt = Connect(m_wheelA, m_wheelB);
    CConnection* pRope = Connect(m_hookA, m_hookB);
    CRope* pCord = pCable->GetRope();
    CPhysChain* pChain = pRope->GetChain();
    m_list.Update(0);
    m_list.RemoveConnection(pBelt);
    EXPECT_EQ(2, m_list.GetCount());
    EXPECT_EQ(nullptr, m_list.Find(pBelt));
    EXPECT_EQ(nullptr, m_wheelA.Tag()->pConnection);
    EXPECT_EQ(nullptr, m_wheelB.Tag()->pConnection);
    // The others, their tags and their simulation objects are untouched and
    // still work (the sanitizer build sees any stray delete here).
    EXPECT_EQ(pCable, m_socketA.Tag()->pConnection);
    EXPECT_EQ(pRope, m_hookB.Tag()->pConnection);
    EXPECT_EQ(pCord, pCable->GetRope());
    EXPECT_EQ(pChain, pRope->GetChain());
    for (int i = 0; i < 5; ++i) m_list.Step(0.01f, 0);
    m_list.Update(0);
    EXPECT_EQ(401, pCable->GetPath().GetPointCount());
    // Handles the list does not hold are ignored.
    int nStranger = 0;
    m_list.RemoveConnection(&nStranger);
    m_list.RemoveConnection(nullptr);
    EXPECT_EQ(2, m_list.GetCount());
    EXPECT_EQ(nullptr, m_list.GetFirstTag(&nStranger));
    EXPECT_EQ(0, m_list.IsPlayerMade(&nStranger));
    m_list.SetPlayerMade(&nStranger, 1);
    // Removing the rest cuts them all.
    m_list.RemoveAll();
    EXPECT_EQ(0, m_list.GetCount());
    for (CEnd* pEnd : {&m_socketA, &m_socketB, &m_hookA, &m_hookB})
        EXPECT_EQ(nullptr, pEnd->Tag()->pConnection);
}

TEST(ConnectionLifetimeTest, DeletingTheListMakesTheTagsForgetItsConnections)
{
    SKinds kinds;
    CEnd a(&kinds.power, CVector3(0, 0, 0)), b(&kinds.power, CVector3(1, 0, 0));
    {
        CConnectionList list(nullptr, nullptr, nullptr);
        void* p = list.AddConnection(a.Tag(), b.Tag(), "power_cable"); // no shader handler: no shader
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(nullptr, list.Find(p)->GetShader());
        a.Tag()->pConnection = p;
        b.Tag()->pConnection = p;
        list.SetPlayerMade(p, 1);
        EXPECT_EQ(1, list.IsPlayerMade(p));
        EXPECT_EQ(a.Tag(), list.GetFirstTag(p));
    }
    EXPECT_EQ(nullptr, a.Tag()->pConnection);
    EXPECT_EQ(nullptr, b.Tag()->pConnection);
}

TEST_F(ConnectionTest, PickingFindsTheNearestActiveCarryingPath)
{
    CConnection* pBelt = Connect(m_wheelA, m_wheelB);
    CConnection* pRope = Connect(m_hookA, m_hookB);
    m_list.Update(0);
    // The belt's top run lies at y = 0.25 from x = 0 to 1.
    EXPECT_EQ(pBelt, m_list.FindAt(CVector3(0.5f, 0.27f, 0)));
    EXPECT_EQ(pBelt, m_list.FindConnectionAt(CVector3(0.5f, 0.3f, 0)));
    EXPECT_EQ(nullptr, m_list.FindAt(CVector3(0.5f, 0.33f, 0))); // 0.08 away: squared 0.0064
    // The rope from (0, 2) to (1, 3).
    EXPECT_EQ(pRope, m_list.FindAt(CVector3(0.5f, 2.5f, 0)));
    pRope->SetActive(0);
    EXPECT_EQ(nullptr, m_list.FindAt(CVector3(0.5f, 2.5f, 0)));
    pRope->SetActive(1);
    pRope->Cut();
    EXPECT_EQ(nullptr, m_list.FindAt(CVector3(0.5f, 2.5f, 0)));
    EXPECT_EQ(nullptr, m_list.FindAt(CVector3(40, 40, 0)));
}

// --- Drawing --------------------------------------------------------------------------------

TEST(ConnectionDrawTest, ActiveConnectionsAreDrawnAsRibbonsOncePerPass)
{
    CRenderDeviceRecording device;
    ASSERT_EQ(1, device.Create(nullptr, 640, 480, 32, 0, 0, 0, 256, 1024, 64, nullptr, 0));
    CShaderHandler shaders;
    shaders.SetDevice(&device);
    const char kShaders[] =
        "drive_belt {\r\npass {\r\n}\r\n}\r\nrope {\r\npass {\r\n}\r\npass {\r\n}\r\n}\r\n";
    shaders.LoadFromText(kShaders, sizeof(kShaders) - 1, nullptr);
    CCamera camera;
    camera.SetPosition(CVector3(0, 0, -10));
    SKinds kinds;
    CEnd wheelA(&kinds.wheel, CVector3(0, 0, 0), 0.25f), wheelB(&kinds.wheel, CVector3(1, 0, 0), 0.25f);
    CEnd hookA(&kinds.rope, CVector3(0, 2, 0)), hookB(&kinds.rope, CVector3(1, 3, 0));
    CEnd hiddenA(&kinds.rope, CVector3(0, 4, 0)), hiddenB(&kinds.rope, CVector3(1, 4, 0));
    CEnd plainA(&kinds.rope, CVector3(0, 5, 0)), plainB(&kinds.rope, CVector3(1, 5, 0));
    CConnectionList list(&device, &camera, &shaders);
    list.AddConnection(wheelA.Tag(), wheelB.Tag(), "drive_belt");
    list.AddConnection(hookA.Tag(), hookB.Tag(), "rope");
    static_cast<CConnection*>(list.AddConnection(hiddenA.Tag(), hiddenB.Tag(), "rope"))->SetActive(0);
    list.AddConnection(plainA.Tag(), plainB.Tag(), "no_such_shader"); // no shader: not drawn
    list.Update(0);
    device.GetMatrixStack()->Push();
    device.GetMatrixStack()->Translate(0.5f, 0.0f, 0.0f);
    device.ClearRecord();
    EXPECT_EQ(2, list.Draw());
    const auto& draws = device.GetDraws();
    // The belt once (32 points, closed: 66 vertices), the rope once per pass (2 points).
    ASSERT_EQ(3u, draws.size());
    EXPECT_EQ(PT_TRIANGLESTRIP, draws[0].nType);
    EXPECT_EQ(66, draws[0].GetVertexCount());
    EXPECT_EQ(64, draws[0].nPrimitiveCount);
    EXPECT_EQ(4, draws[1].GetVertexCount());
    EXPECT_EQ(4, draws[2].GetVertexCount());
    // Drawn in the frame on top of the matrix stack.
    EXPECT_EQ(0.5f, draws[0].world.m[3][0]);
    device.GetMatrixStack()->Pop();
    // Without a device nothing is drawn.
    CConnectionList headless(nullptr, nullptr, nullptr);
    EXPECT_EQ(0, headless.Draw());
}

// --- The level's use of the list -------------------------------------------------------------

class ConnectionLevelTest : public ::testing::Test {
protected:
    ConnectionLevelTest() : m_dir("connection_level"), m_world(m_dir.Path().string())
    {
        m_world.Host().m_pConnections = &m_list;
    }

    // Two parts with their wheel, power and rope tags linked.
    void LinkTwoParts()
    {
        m_pA = m_world.Place("tmo_part", 0.0f, 0.0f);
        m_pB = m_world.Place("tmo_part", 2.0f, 0.0f);
        m_pA->m_fValF = 0.25f;
        m_pB->m_fValF = 0.5f;
        for (const char* pszTag : {"Wheel", "Power", "Rope"}) {
            C3DObject::LinkTags(leveltest::Tag(m_pA, pszTag), leveltest::Tag(m_pB, pszTag));
            m_world.Level()->ChangeLinkCount(2);
        }
        m_world.Scene()->Refresh();
    }

    // Declared before the world: the level cuts its connections through the
    // list when the world goes.
    CConnectionList m_list{nullptr, nullptr, nullptr};
    testsupport::CScratchDir m_dir;
    leveltest::CLevelWorld m_world;
    M3DOMNode* m_pA = nullptr;
    M3DOMNode* m_pB = nullptr;
};

TEST_F(ConnectionLevelTest, RebuildingMakesOneConnectionPerLinkAndCuttingRemovesIt)
{
    LinkTwoParts();
    ASSERT_EQ(3, m_world.Level()->RebuildConnections());
    ASSERT_EQ(3, m_list.GetCount());
    C3DObjectTag* pWheel = leveltest::Tag(m_pA, "Wheel");
    CConnection* pBelt = m_list.Find(pWheel->pConnection);
    ASSERT_NE(nullptr, pBelt);
    EXPECT_TRUE(pBelt->IsBelt());
    EXPECT_EQ(pBelt, pWheel->pLinked->pConnection);
    EXPECT_EQ(0.25f, pBelt->GetRadiusA());
    EXPECT_EQ(0.5f, pBelt->GetRadiusB());
    EXPECT_EQ(32, pBelt->GetPath().GetPointCount()); // the rebuild's updates made the path
    CConnection* pCable = m_list.Find(leveltest::Tag(m_pA, "Power")->pConnection);
    ASSERT_NE(nullptr, pCable);
    EXPECT_EQ(401, pCable->GetPath().GetPointCount()); // settled by the rebuild's steps
    EXPECT_TRUE(AllFinite(pCable->GetPath()));
    // The level finds the belt through the list.
    EXPECT_EQ(pBelt, m_world.Level()->FindConnectionAt(pBelt->GetPath().GetPoint(3)));

    const CTIMLevel::SCutFlags flags = m_world.Level()->CutConnection(pWheel);
    EXPECT_EQ(1, flags.bBelt);
    EXPECT_EQ(2, m_list.GetCount());
    EXPECT_EQ(nullptr, m_list.Find(pBelt));
    EXPECT_EQ(nullptr, pWheel->pConnection);
    EXPECT_EQ(nullptr, pWheel->pLinked);
    // Clearing the level cuts the rest.
    m_world.Level()->Clear();
    EXPECT_EQ(0, m_list.GetCount());
}

} // namespace

TEST_F(ConnectionTest, ACarriedLooseEndIsFollowedByEachKindWhileEditingOnly)
{
    // The free end at a point: a belt wraps the wheel and a small loop
    // there, a cable hangs from its plug towards it, a rope runs straight to it.
    struct SCase {
        const char* pszKind;
        CEnd* pStart;
        CVector3 vEnd;
    };
    const SCase cases[] = {
        {"belt", &m_wheelA, CVector3(1, 0, 0)},
        {"cable", &m_socketA, CVector3(1.5f, 1, 0)},
        {"rope", &m_hookA, CVector3(0.5f, 2.5f, 0)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszKind);
        CConnection* p = m_list.AddConnection(c.pStart->Tag(), nullptr, static_cast<CShader*>(nullptr));
        EXPECT_FALSE(p->HasLooseEnd());
        p->SetLooseEnd(c.vEnd);
        ASSERT_TRUE(p->HasLooseEnd());
        // Not followed during a run.
        p->Update(1);
        p->Step(0.01f, 1);
        EXPECT_EQ(0, p->GetPath().GetPointCount());
        p->Update(0);
        for (int i = 0; i < 100; ++i) p->Step(0.01f, 0);
        ASSERT_GE(p->GetPath().GetPointCount(), 2);
        EXPECT_TRUE(AllFinite(p->GetPath()));
        float fNearest = 1e9f;
        for (int i = 0; i < p->GetPath().GetPointCount(); ++i) {
            const CVector3 d = p->GetPath().GetPoint(i) - c.vEnd;
            fNearest = std::min(fNearest, std::hypot(d.x, d.y));
        }
        // The belt's loop passes the point at its loose radius; the others reach it.
        EXPECT_LT(fNearest, CConnection::kLooseEndRadius + 1e-3f);
    }
    // A point that is not finite is refused; the path stays as it was.
    CConnection* pRope = m_list.AddConnection(m_hookB.Tag(), nullptr, static_cast<CShader*>(nullptr));
    pRope->SetLooseEnd(CVector3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    EXPECT_FALSE(pRope->HasLooseEnd());
}
