// The physics world with real ODE: stepping rules, the category table, the
// contact record, the plane projection, pushes and force fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <ode/ode.h>

#include "core/MathUtil.h"
#include "scene/CPhysChain.h"
#include "scene/CLightCone.h"
#include "test_PhysSupport.h"

using namespace phystest;

namespace {

class PhysWorldTest : public ::testing::Test {
protected:
    // Each test starts with an empty log whose answer is 1, so contacts are recorded and accepted
    // unless a test changes the answer.
    void SetUp() override
    {
        SContactLog::Reset(1);
        m_world.SetContactCallback(&SContactLog::Callback);
    }
    // A static plank whose top is at y = 0.1, 4 wide.
    CPhysBody* AddPlank() { return m_world.AddBody(Box(2.0f, 0.1f), nullptr, 1, Placement(0, 0), -1, 0); }
    // Dynamic ball of category -1, placed without a turn.
    CPhysBody* AddBall(float fX, float fY, float fRadius = 0.1f)
    {
        return m_world.AddBody(Ball(fRadius), nullptr, 0, Placement(fX, fY), -1, 0);
    }

    CPhysWorld m_world;
};

} // namespace

TEST_F(PhysWorldTest, AllStaticWorldDoesNotStepAndBadStepsDoNothing)
{
    AddPlank();
    // Two static bodies overlap here. If the collision pass ran they would be reported; the empty
    // record checked below shows it did not.
    m_world.AddBody(Box(0.5f, 0.5f), nullptr, 1, Placement(0.2f, 0), -1, 0); // overlaps the plank
    EXPECT_EQ(0, m_world.IsDynamic());
    // A rope link is a bare library body: it would fall if the world stepped.
    CPhysChain chain;
    // A count of 0 gives a single link. It is a bare library body rather than a CPhysBody, so
    // IsDynamic stays 0.
    ASSERT_EQ(1, chain.Create(&m_world, CVector3(0, 2, 0), CVector3(1, 2, 0), nullptr, nullptr, 0));
    CVector3 vBefore, vAfter;
    chain.GetLinkPosition(0, &vBefore);
    // The downward velocity is set directly through ODE. An unchanged position after Step then
    // proves nothing was integrated.
    dBodySetLinearVel(chain.GetLink(0), 0.0, -5.0, 0.0);
    m_world.Step(0.01f);
    chain.GetLinkPosition(0, &vAfter);
    EXPECT_EQ(vBefore, vAfter);
    EXPECT_TRUE(SContactLog::Records().empty());

    // A dynamic body turned static again leaves the world without moving things.
    CPhysBody* pBall = AddBall(3, 3);
    EXPECT_EQ(1, m_world.IsDynamic());
    // Rebuild with 1 turns the ball static, so no dynamic body remains and Step again moves
    // nothing.
    ASSERT_EQ(1, pBall->Rebuild(1, nullptr));
    EXPECT_EQ(0, m_world.IsDynamic());
    m_world.Step(0.01f);
    chain.GetLinkPosition(0, &vAfter);
    EXPECT_EQ(vBefore, vAfter);

    // Zero, negative and non-finite steps do nothing even with moving bodies.
    ASSERT_EQ(1, pBall->Rebuild(0, nullptr));
    pBall->SetLinearVelocity(CVector3(1, 1, 0));
    const CVector3 vBall = PositionOf(pBall);
    // Each of these steps is refused, so even a ball with velocity (1, 1) keeps its exact
    // position.
    for (float fStep :
         {0.0f, -0.01f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        m_world.Step(fStep);
    EXPECT_EQ(vBall, PositionOf(pBall));
}

TEST_F(PhysWorldTest, CategoryTableDecidesWhichPairsAreReported)
{
    struct SCase {
        int nCategoryA, bStaticA, nCategoryB, bStaticB, bTouch;
    };
    const SCase aCases[] = {
        {-1, 0, -1, 1, 1}, // dynamic (1) on static (0)
        {2, 0, -1, 1, 0},  // category 2 never touches static things
        {-1, 1, 2, 0, 0},  // ... in either order
        {0, 0, 0, 0, 0},   // (0, 0)
        {0, 0, 2, 0, 0},   // (0, 2)
        {2, 0, 0, 0, 0},   // (2, 0)
        {2, 0, 1, 0, 1},   // (2, 1)
        {2, 0, 2, 0, 1},   // (2, 2)
        {-1, 1, -1, 1, 0}, // two static bodies overlapping
    };
    // With no gravity, contacts come only from the overlap: radius 0.2 balls whose centres are 0.1
    // apart.
    m_world.SetGravity(0.0f);
    for (const SCase& c : aCases) {
        m_world.Clear();
        // An answer of 0 still records each reported pair; it only refuses the contact.
        SContactLog::Reset(0);
        m_world.AddBody(Ball(0.2f), nullptr, c.bStaticA, Placement(0, 0), c.nCategoryA, 0);
        m_world.AddBody(Ball(0.2f), nullptr, c.bStaticB, Placement(0.1f, 0), c.nCategoryB, 0);
        // Two static bodies alone would not step the world. A far dynamic ball makes the world
        // step, so an empty record comes from the table and not from a skipped step.
        if (c.bStaticA && c.bStaticB) m_world.AddBody(Ball(0.1f), nullptr, 0, Placement(5, 5), -1, 0);
        m_world.Step(0.005f);
        EXPECT_EQ(c.bTouch != 0, !SContactLog::Records().empty())
            << "categories " << c.nCategoryA << "/" << c.nCategoryB << " static " << c.bStaticA << "/"
            << c.bStaticB;
    }
}

TEST_F(PhysWorldTest, WithoutCallbackOrWithRefusalBodiesPassThrough)
{
    for (int bWithCallback : {0, 1}) {
        m_world.Clear();
        SContactLog::Reset(0);
        // With no callback nothing is recorded. With a refusing one the pair is recorded but not
        // held apart. Either way the ball starting at y = 0.5 falls through the plank top at 0.1
        // and ends below -0.5 after 1 s.
        m_world.SetContactCallback(bWithCallback ? &SContactLog::Callback : nullptr);
        AddPlank();
        CPhysBody* pBall = AddBall(0, 0.5f);
        StepFor(&m_world, 1.0f);
        EXPECT_LT(PositionOf(pBall).y, -0.5f);
        EXPECT_EQ(bWithCallback != 0, !SContactLog::Records().empty());
    }
}

TEST_F(PhysWorldTest, BallDroppedOnStaticPlankComesToRest)
{
    AddPlank();
    CPhysBody* pBall = AddBall(0.3f, 1.0f);
    pBall->SetFriction(0.3f);
    pBall->SetBounce(0.2f);
    StepFor(&m_world, 2.0f);
    const CVector3 v = PositionOf(pBall);
    EXPECT_NEAR(0.2f, v.y, 0.01f); // plank top 0.1 plus the radius
    EXPECT_NEAR(0.3f, v.x, 0.01f);
    CVector3 vVelocity(9, 9, 9);
    pBall->GetLinearVelocity(&vVelocity);
    EXPECT_LT(vVelocity.Length(), 0.05f);
}

TEST_F(PhysWorldTest, ContactRecordOrdersThePairAndMeasuresIt)
{
    // The ball is added once before the plank and once after. The record must put the moving ball
    // first either way.
    for (int bBallFirst : {0, 1}) {
        m_world.Clear();
        SContactLog::Reset(1);
        CPhysBody* pBall = nullptr;
        CPhysBody* pPlank = nullptr;
        if (bBallFirst) pBall = AddBall(0.37f, 0.3f);
        pPlank = AddPlank();
        if (!bBallFirst) pBall = AddBall(0.37f, 0.3f);
        // Density 0.7 on a radius 0.1 ball gives 0.7 · 4/3 · π · 0.001 ≈ 0.00293, the mass checked
        // below.
        ASSERT_EQ(1, pBall->SetDensity(0.7f));
        StepFor(&m_world, 0.5f);
        ASSERT_FALSE(SContactLog::Records().empty());
        const CPhysContact& c = SContactLog::Records().front();
        EXPECT_EQ(pBall, c.pFirst); // the moving one comes first
        EXPECT_EQ(pPlank, c.pSecond);
        EXPECT_NEAR(1.0f, c.vNormal.y, 1e-4f); // from the plank towards the ball
        EXPECT_EQ(0.0f, c.vNormal.z);
        EXPECT_LT(c.fNormalSpeed, 0.0f); // approaching
        // fNormalSpeed is the first body's velocity dotted with the normal, using x and y only.
        EXPECT_NEAR(c.vFirstVelocity.x * c.vNormal.x + c.vFirstVelocity.y * c.vNormal.y, c.fNormalSpeed,
                    1e-5f);
        EXPECT_NEAR(c.vFirstVelocity.LengthSquared(), c.fPointSpeedSq, 1e-4f);
        // The static plank contributes no velocity.
        EXPECT_EQ(CVector3(), c.vSecondVelocity);
        EXPECT_NEAR(0.37f, c.vPoint.x, 1e-3f);
        // The contact point is on the plank top (y = 0.1) under the ball's x.
        EXPECT_NEAR(0.1f, c.vPoint.y, 0.02f);
        EXPECT_NEAR(0.7f * 4.0f / 3.0f * kPi * 0.001f, c.firstMass.fMass, 1e-6f);
        // The plank is 4 × 0.2 × 1 in full size, a volume of 0.8, so its expected mass implies
        // unit density.
        EXPECT_NEAR(4.0f * 0.2f * 1.0f, c.secondMass.fMass, 1e-5f);
        EXPECT_EQ(CVector3(), c.firstMass.vCentre);
    }

    // A flat box touches at several points: the record has their mean.
    m_world.Clear();
    SContactLog::Reset(1);
    AddPlank();
    // The box's bottom is 0.4 wide, flat on the plank, so several contact points share one pair
    // and their mean lands under the box centre, x = -0.6.
    CPhysBody* pBox = m_world.AddBody(Box(0.2f, 0.1f), nullptr, 0, Placement(-0.6f, 0.3f), -1, 0);
    StepFor(&m_world, 0.5f);
    ASSERT_FALSE(SContactLog::Records().empty());
    const CPhysContact& c = SContactLog::Records().back();
    EXPECT_EQ(pBox, c.pFirst);
    EXPECT_NEAR(-0.6f, c.vPoint.x, 0.01f);
    EXPECT_NEAR(0.1f, c.vPoint.y, 0.01f);
    EXPECT_EQ(0.0f, c.vPoint.z);
}

TEST_F(PhysWorldTest, AfterAStepEveryBodyLiesInThePlaneTurningOnlyAboutZ)
{
    m_world.SetGravity(0.0f);
    CPhysBody* pTilted = m_world.AddBody(Box(0.3f, 0.2f), nullptr, 0, Placement(1, 1), -1, 0);
    dBodyID body = pTilted->GetODEBody();
    dQuaternion q;
    // The box is tilted by 0.8 rad about (1, 1, 0.3), lifted to z = 0.7 and spun about all three
    // axes. One step must bring it back to the plane.
    dQFromAxisAndAngle(q, 1.0, 1.0, 0.3, 0.8);
    dBodySetQuaternion(body, q);
    dBodySetPosition(body, 1.0, 1.0, 0.7);
    dBodySetAngularVel(body, 1.0, 2.0, 3.0);

    // Turned half way round horizontal axes: no turn about z is left (w = z = 0).
    struct SFlip {
        double x, y;
    };
    // A quaternion (0, x, y, 0) with x² + y² = 1 is a half turn about a horizontal axis. After the
    // step each of these bodies must be at identity (w = 1, z = 0) with angle 0.
    const SFlip aFlips[] = {{1.0, 0.0}, {0.0, 1.0}, {0.6, 0.8}};
    std::vector<CPhysBody*> apFlipped;
    for (const SFlip& f : aFlips) {
        CPhysBody* pBody = AddBall(-2.0f + static_cast<float>(apFlipped.size()), -2.0f);
        const dQuaternion flip = {0.0, f.x, f.y, 0.0};
        dBodySetQuaternion(pBody->GetODEBody(), flip);
        apFlipped.push_back(pBody);
    }

    m_world.Step(0.01f);
    const dReal* p = dBodyGetPosition(body);
    // The comparisons are exact: the step sets z and the x and y spin to zero rather than
    // shrinking them. The z spin of 3 is kept.
    EXPECT_EQ(0.0, p[2]);
    const dReal* w = dBodyGetAngularVel(body);
    EXPECT_EQ(0.0, w[0]);
    EXPECT_EQ(0.0, w[1]);
    EXPECT_NEAR(3.0, w[2], 0.05);
    CMatrix r;
    pTilted->GetRotation(&r);
    // The rotation has no coupling between z and the other axes, only a turn in the plane.
    EXPECT_NEAR(0.0f, r.m[0][2], 1e-6f);
    EXPECT_NEAR(0.0f, r.m[1][2], 1e-6f);
    EXPECT_NEAR(0.0f, r.m[2][0], 1e-6f);
    EXPECT_NEAR(0.0f, r.m[2][1], 1e-6f);
    EXPECT_NEAR(1.0f, r.m[2][2], 1e-6f);
    EXPECT_TRUE(std::isfinite(pTilted->GetAngleZ()));

    for (CPhysBody* pBody : apFlipped) {
        const dReal* qAfter = dBodyGetQuaternion(pBody->GetODEBody());
        EXPECT_EQ(1.0, qAfter[0]);
        EXPECT_EQ(0.0, qAfter[3]);
        EXPECT_EQ(0.0f, pBody->GetAngleZ());
    }
}

TEST_F(PhysWorldTest, AngleAboutZFollowsTheTurnAndSurvivesDegenerateAxes)
{
    const float aTurns[] = {0.0f, 0.5f, -0.5f, 1.5707964f, -1.5707964f, 3.0f, -3.0f};
    for (float fTurn : aTurns) {
        // Each placement turn, including ±π/2 and ±3, comes back from GetAngleZ within 1e-5.
        CPhysBody* pBody = m_world.AddBody(Box(0.2f, 0.1f), nullptr, 0, Placement(0, 0, fTurn), -1, 0);
        EXPECT_NEAR(fTurn, pBody->GetAngleZ(), 1e-5f) << fTurn;
        CMatrix r;
        pBody->GetRotation(&r);
        // The engine matrix maps (1, 0, 0) to the turned x axis.
        EXPECT_NEAR(std::cos(fTurn), r.m[0][0], 1e-5f);
        EXPECT_NEAR(std::sin(fTurn), r.m[0][1], 1e-5f);
    }
    // Half a turn exactly: acos(-1), no rounding past the clamp.
    CPhysBody* pBody = AddBall(0, 0);
    dMatrix3 rotation;
    // This angle is just short of π. The magnitude must still read π, with no NaN from an acos
    // argument past -1.
    dRFromAxisAndAngle(rotation, 0.0, 0.0, 1.0, 3.14159265358979);
    dBodySetRotation(pBody->GetODEBody(), rotation);
    EXPECT_NEAR(kPi, std::fabs(pBody->GetAngleZ()), 1e-5f);
    // The y axis turned exactly onto z: nothing left in the plane, no turn (not NaN).
    const dMatrix3 yOntoZ = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0};
    // dMatrix3 holds 3 rows of 4, and the fourth entry of each row is padding.
    std::copy(yOntoZ, yOntoZ + 12, rotation);
    dBodySetRotation(pBody->GetODEBody(), rotation);
    EXPECT_EQ(0.0f, pBody->GetAngleZ());
}

TEST_F(PhysWorldTest, RadialPushFallsOffWithDistanceAndSparesTheCentre)
{
    m_world.SetGravity(0.0f);
    CPhysBody* pCentre = AddBall(1, 1);
    CPhysBody* pNear = AddBall(1, 2);
    CPhysBody* pFar = AddBall(4, 1);
    CPhysBody* pStatic = m_world.AddBody(Ball(0.1f), nullptr, 1, Placement(0, 1), -1, 0);
    // The centre is (1, 1), the strength 50 and the radius 2. pNear is 1 away, so it gets 50 · (1
    // - 1/2) = 25 along +y. pFar is 3 away, beyond the radius, so it gets nothing. The centre body
    // is at distance 0, and the static body is spared.
    m_world.ApplyRadialForce(CVector3(1, 1, 0), 50.0f, 2.0f);
    // This reads the force ODE has gathered on the body. No step has run, so it still holds the
    // push.
    auto force = [](CPhysBody* pBody) {
        return CVector3(static_cast<float>(dBodyGetForce(pBody->GetODEBody())[0]),
                        static_cast<float>(dBodyGetForce(pBody->GetODEBody())[1]),
                        static_cast<float>(dBodyGetForce(pBody->GetODEBody())[2]));
    };
    EXPECT_EQ(CVector3(), force(pCentre));
    EXPECT_NEAR(25.0f, force(pNear).y, 1e-4f); // half way out: half the strength
    EXPECT_NEAR(0.0f, force(pNear).x, 1e-6f);
    EXPECT_EQ(CVector3(), force(pFar));
    EXPECT_EQ(CVector3(), force(pStatic));
    // No radius: no push.
    m_world.ApplyRadialForce(CVector3(1, 1.5f, 0), 50.0f, 0.0f);
    EXPECT_NEAR(25.0f, force(pNear).y, 1e-4f);
}

TEST_F(PhysWorldTest, BodiesOfSeveralOffsetVolumesAreBuiltWhereTheModelSaysAndWeighTheSum)
{
    CPhysVolumes volumes;
    volumes.AddSphere(CVector3(0.5f, 0, 0), 0.1f);
    volumes.AddSphere(CVector3(-0.2f, 0.3f, 0.4f), 0.2f);
    COrientedBox box;
    box.vCentre = CVector3(0, -0.4f, 0);
    box.vHalfExtents = CVector3(0.3f, 0.05f, 0.5f);
    box.aAxes[0] = CVector3(std::cos(0.3f), std::sin(0.3f), 0);
    box.aAxes[1] = CVector3(-std::sin(0.3f), std::cos(0.3f), 0);
    volumes.aBoxes.push_back(box);
    const CMatrix placement = Placement(1, 2, 0.7f);
    // The spheres weigh 4/3 · π · (0.1³ + 0.2³), and the box's full size 0.6 × 0.1 × 1 adds 0.06.
    // The formula implies unit density.
    const float fExpectedMass = 4.0f / 3.0f * kPi * (0.001f + 0.008f) + 0.6f * 0.1f * 1.0f;

    for (int bStatic : {0, 1}) {
        CPhysBody* pBody = m_world.AddBody(volumes, nullptr, bStatic, placement, -1, 0);
        ASSERT_EQ(3, pBody->GetGeomCount());
        CPhysMass mass;
        pBody->GetMass(&mass);
        EXPECT_NEAR(fExpectedMass, mass.fMass, 1e-5f);
        // Each placed geom wraps an inner geom holding the volume's offset. The placed rotation
        // applied to the inner position, plus the placed position, must equal the placement
        // applied to the model centre, with z at 0.
        for (int i = 0; i < 3; ++i) {
            dGeomID placed = pBody->GetPlacedGeom(i);
            dGeomID inner = pBody->GetInnerGeom(i);
            dVector3 vWorld;
            dMultiply0_331(vWorld, dGeomGetRotation(placed), dGeomGetPosition(inner));
            const CVector3 vModel = i < 2 ? volumes.aSpheres[static_cast<size_t>(i)].vCentre : box.vCentre;
            const CVector3 vExpected = placement.TransformPoint(vModel);
            EXPECT_NEAR(vExpected.x, vWorld[0] + dGeomGetPosition(placed)[0], 1e-5) << i;
            EXPECT_NEAR(vExpected.y, vWorld[1] + dGeomGetPosition(placed)[1], 1e-5) << i;
            EXPECT_NEAR(0.0, vWorld[2] + dGeomGetPosition(placed)[2], 1e-6) << i;
            // Static geoms have no library body; dynamic ones are attached to the body. In both
            // cases the geom data points back at the CPhysBody.
            EXPECT_EQ(bStatic ? nullptr : pBody->GetODEBody(), dGeomGetBody(placed));
            EXPECT_EQ(pBody, dGeomGetData(placed));
            // Category bits are 0 for a static body and 1 for a dynamic one.
            EXPECT_EQ(static_cast<unsigned long>(bStatic ? 0 : 1), dGeomGetCategoryBits(placed));
        }
        // The box keeps its own turn plus the placement's.
        dMatrix3 r;
        dGeomID placedBox = pBody->GetPlacedGeom(2);
        // The box's own turn of 0.3 plus the placement's 0.7 gives 1 rad. In the row-major
        // dMatrix3, r[0] is cos and r[4] is sin.
        dMultiply0_333(r, dGeomGetRotation(placedBox), dGeomGetRotation(pBody->GetInnerGeom(2)));
        EXPECT_NEAR(std::cos(1.0), r[0], 1e-5);
        EXPECT_NEAR(std::sin(1.0), r[4], 1e-5);
    }
    // The second body of the loop is the static copy at the same spot. The step with them
    // overlapping must keep positions finite.
    StepFor(&m_world, 0.1f);
    EXPECT_TRUE(physconvert::IsFinite(PositionOf(m_world.GetBody(0))));
}

TEST_F(PhysWorldTest, BodiesWithoutUsableVolumesNeverReachTheLibrarysChecks)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    CMatrix badPlacement = Placement(0, 0);
    badPlacement.m[3][0] = fNaN;
    CMatrix flat = CMatrix::Identity();
    flat.SetScale(0.0f, 0.0f, 0.0f);
    struct SCase {
        const char* pszName;
        CPhysVolumes volumes;
        CMatrix placement;
        int nGeoms;
    };
    CPhysVolumes none, nanBall = Ball(fNaN), negativeBall = Ball(-1.0f), hugeBall = Ball(1.0e30f),
                       zeroBall = Ball(0.0f), nanBox = Box(fNaN, 0.1f);
    // Of the rejected cases, only a zero radius and a zero-scale placement keep their single geom.
    // Every other case builds a body without geoms, but AddBody still returns a wrapper.
    const SCase aCases[] = {
        {"no volumes", none, Placement(0, 0), 0},
        {"NaN radius", nanBall, Placement(0, 0), 0},
        {"negative radius", negativeBall, Placement(0, 0), 0},
        {"huge radius", hugeBall, Placement(0, 0), 0},
        {"zero radius", zeroBall, Placement(0, 0), 1},
        {"NaN box", nanBox, Placement(0, 0), 0},
        {"NaN placement", Ball(0.1f), badPlacement, 0},
        {"collapsed placement", Box(0.2f, 0.2f), flat, 1},
    };
    for (const SCase& c : aCases) {
        m_world.Clear();
        CPhysBody* pBody = m_world.AddBody(c.volumes, nullptr, 0, c.placement, -1, 0);
        ASSERT_NE(nullptr, pBody) << c.pszName;
        EXPECT_EQ(c.nGeoms, pBody->GetGeomCount()) << c.pszName;
        CPhysMass mass;
        // Mass is preset to 5, which shows that GetMass writes 0 rather than leaving the value
        // alone.
        mass.fMass = 5.0f;
        pBody->GetMass(&mass);
        EXPECT_EQ(0.0f, mass.fMass) << c.pszName; // nothing weighs anything: no mass was set
        StepFor(&m_world, 0.05f);
        // With no geoms there is no library body. Position reads leave the sentinel, the angle is
        // 0 and the rotation is identity.
        if (c.nGeoms == 0) {
            EXPECT_EQ(CVector3(-999.0f, -999.0f, -999.0f), PositionOf(pBody)) << c.pszName;
            EXPECT_EQ(0.0f, pBody->GetAngleZ());
            CMatrix r;
            pBody->GetRotation(&r);
            EXPECT_EQ(1.0f, r.m[0][0]);
        }
        // Moving and pushing a body with no library objects must do nothing harmful.
        pBody->SetPosition(CVector3(1, 1, 0));
        pBody->AddForce(CVector3(1, 0, 0));
    }

    // Densities that weigh nothing or less than nothing, and a non-finite one.
    m_world.Clear();
    CPhysBody* pBody = AddBall(0, 0);
    // Densities of 0 and -2 are accepted (1 is returned), but the mass stays 0 and stepping still
    // runs.
    for (float fDensity : {0.0f, -2.0f}) {
        ASSERT_EQ(1, pBody->SetDensity(fDensity));
        CPhysMass mass;
        pBody->GetMass(&mass);
        EXPECT_EQ(0.0f, mass.fMass);
        StepFor(&m_world, 0.02f);
    }
    // A NaN density is refused with 0.
    EXPECT_EQ(0, pBody->SetDensity(fNaN));
    // Non-finite pushes and moves are refused.
    ASSERT_EQ(1, pBody->SetDensity(1.0f));
    const CVector3 vBefore = PositionOf(pBody);
    // Both a NaN position and the 1.0e30 one are ignored, leaving the position exact.
    pBody->SetPosition(CVector3(fNaN, 0, 0));
    pBody->SetPosition(CVector3(1.0e30f, 0, 0));
    EXPECT_EQ(vBefore, PositionOf(pBody));
    pBody->SetLinearVelocity(CVector3(fNaN, 0, 0));
    pBody->AddForce(CVector3(0, fNaN, 0));
    pBody->AddForceAtPosition(CVector3(1, 0, 0), CVector3(fNaN, 0, 0));
    StepFor(&m_world, 0.02f);
    EXPECT_TRUE(physconvert::IsFinite(PositionOf(pBody)));
}

TEST_F(PhysWorldTest, StaticBodiesIgnorePushesUnlessAttachableForJoints)
{
    CPhysBody* pStatic = m_world.AddBody(Ball(0.1f), nullptr, 1, Placement(1, 1), -1, 0);
    const CVector3 vBefore = PositionOf(pStatic);
    pStatic->SetPosition(CVector3(2, 2, 0));
    pStatic->SetLinearVelocity(CVector3(1, 0, 0));
    pStatic->AddForce(CVector3(1, 0, 0));
    EXPECT_EQ(vBefore, PositionOf(pStatic));
    // A static body offers no body for joints until it is made attachable; then it offers its
    // library body, which stays disabled.
    EXPECT_EQ(nullptr, pStatic->GetAttachBody());
    pStatic->SetAttachable(1);
    EXPECT_EQ(pStatic->GetODEBody(), pStatic->GetAttachBody());
    EXPECT_EQ(0, dBodyIsEnabled(pStatic->GetODEBody()));
}

TEST_F(PhysWorldTest, RemovalRetiresAndClearEmptiesEverything)
{
    CPhysBody* pA = AddBall(0, 0);
    CPhysBody* pB = AddBall(1, 0);
    CLightCone cone;
    m_world.AddForceField(&cone, 1.0f, 1);
    ASSERT_NE(nullptr, m_world.CreateHinge(pA, nullptr, CVector3(0, 0, 0), 1.0f, 0, 0.0f, 0.0f));

    // RemoveBody moves the wrapper to the retired list. The pointer stays valid, but its library
    // objects are gone.
    m_world.RemoveBody(pA);
    EXPECT_EQ(1, m_world.GetBodyCount());
    EXPECT_EQ(1, m_world.GetRetiredCount());
    EXPECT_EQ(nullptr, pA->GetODEBody()); // the wrapper is still there, without library objects
    EXPECT_EQ(0, pA->GetGeomCount());
    // A second removal and a body from no world both leave the counts unchanged.
    m_world.RemoveBody(pA); // no longer live: nothing
    CPhysBody foreign;
    m_world.RemoveBody(&foreign);
    EXPECT_EQ(1, m_world.GetBodyCount());
    EXPECT_EQ(1, m_world.GetRetiredCount());

    m_world.RemoveBody(pB);
    EXPECT_EQ(0, m_world.IsDynamic());
    m_world.Clear();
    EXPECT_EQ(0, m_world.GetBodyCount());
    EXPECT_EQ(0, m_world.GetRetiredCount());
    EXPECT_EQ(0, m_world.GetHingeCount());
    EXPECT_EQ(0, m_world.GetForceFieldCount());
    EXPECT_EQ(0, m_world.IsDynamic());
}

namespace {

// The callback gets only the contact, so the world and the refusal count reach it through these
// globals.
CPhysWorld* g_pCallbackWorld = nullptr;
int g_nRefusals = 0;

// Everything a careless contact callback might try.
void TryEverythingInsideTheCollision(CPhysContact* pContact)
{
    // Each refused call adds one. Seven are counted: AddBody, CreateHinge, SetWorldJoint, Rebuild,
    // SetDensity, chain Create and Clear.
    CPhysWorld* pWorld = g_pCallbackWorld;
    if (!pWorld->AddBody(Ball(0.1f), nullptr, 0, Placement(5, 5), -1, 0)) ++g_nRefusals;
    if (!pWorld->CreateHinge(pContact->pFirst, nullptr, CVector3(), 1.0f, 0, 0.0f, 0.0f)) ++g_nRefusals;
    if (!pContact->pFirst->SetWorldJoint(1, nullptr)) ++g_nRefusals;
    if (!pContact->pFirst->Rebuild(1, nullptr)) ++g_nRefusals;
    if (!pContact->pFirst->SetDensity(3.0f)) ++g_nRefusals;
    CPhysChain chain;
    if (!chain.Create(pWorld, CVector3(), CVector3(1, 0, 0), nullptr, nullptr, 2)) ++g_nRefusals;
    const int nBodies = pWorld->GetBodyCount();
    pWorld->Clear();
    // A refused Clear leaves the body count as it was.
    if (pWorld->GetBodyCount() == nBodies) ++g_nRefusals;
    pWorld->Step(0.005f); // no step inside a step
    // Removals wait until the pass is over.
    pWorld->RemoveBody(pContact->pSecond);
    pWorld->RemoveBody(pContact->pSecond);
}

} // namespace

TEST_F(PhysWorldTest, NothingIsCreatedOrDestroyedInsideTheCollisionPass)
{
    m_world.SetGravity(0.0f);
    // Two radius 0.2 balls 0.1 apart give exactly one contact in the step.
    AddBall(0, 0, 0.2f);
    AddBall(0.1f, 0, 0.2f);
    g_pCallbackWorld = &m_world;
    g_nRefusals = 0;
    SContactLog::Action() = &TryEverythingInsideTheCollision;
    m_world.Step(0.005f);
    SContactLog::Action() = nullptr;
    EXPECT_EQ(1u, SContactLog::Records().size());
    EXPECT_EQ(7, g_nRefusals);
    // The removal of pSecond, asked for twice, happened once, after the pass. One body is left
    // live and one is retired.
    EXPECT_EQ(1, m_world.GetBodyCount());
    EXPECT_EQ(1, m_world.GetRetiredCount());
    // The running flag is off after the step, so the next Step runs normally.
    EXPECT_EQ(0, CPhysWorld::IsCollisionRunning());
    m_world.Step(0.005f);
}

TEST_F(PhysWorldTest, HingesRefuseABodyJoinedToItselfAndMotorsDrive)
{
    m_world.SetGravity(0.0f);
    CPhysBody* pA = AddBall(0, 0);
    CPhysBody* pB = AddBall(1, 0);
    CPhysBody* pStatic = m_world.AddBody(Ball(0.1f), nullptr, 1, Placement(2, 0), -1, 0);
    const CVector3 vAnchor(0, 0, 0);
    // Refused: a body hinged to itself, two null bodies, a non-attachable static body with the
    // world, and a NaN anchor.
    EXPECT_EQ(nullptr, m_world.CreateHinge(pA, pA, vAnchor, 1.0f, 0, 0, 0));
    EXPECT_EQ(nullptr, m_world.CreateHinge(nullptr, nullptr, vAnchor, 1.0f, 0, 0, 0));
    EXPECT_EQ(nullptr, m_world.CreateHinge(pStatic, nullptr, vAnchor, 1.0f, 0, 0, 0)); // world to world
    EXPECT_EQ(nullptr, m_world.CreateHinge(pA, nullptr, CVector3(std::nanf(""), 0, 0), 1.0f, 0, 0, 0));
    EXPECT_EQ(0, m_world.GetHingeCount());
    EXPECT_NE(nullptr, m_world.CreateHinge(pA, pB, CVector3(0.5f, 0, 0), 1.0f, 0, 0, 0));
    // Once attachable, the static body can be hinged to the world.
    pStatic->SetAttachable(1);
    EXPECT_NE(nullptr, m_world.CreateHinge(pStatic, nullptr, CVector3(2, 0, 0), 1.0f, 0, 0, 0));

    // Stops given the wrong way round are put in order.
    m_world.Clear();
    CPhysBody* pWheel = AddBall(0, 0);
    // The low and high stops are given reversed as 0.5 and -0.5. The hinge stores -0.5 as low and
    // 0.5 as high.
    dJointID hinge = m_world.CreateHinge(pWheel, nullptr, CVector3(0, 0, 0), 10.0f, 1, 0.5f, -0.5f);
    ASSERT_NE(nullptr, hinge);
    EXPECT_EQ(dJointTypeHinge, dJointGetType(hinge));
    EXPECT_FLOAT_EQ(-0.5f, static_cast<float>(dJointGetHingeParam(hinge, dParamLoStop)));
    EXPECT_FLOAT_EQ(0.5f, static_cast<float>(dJointGetHingeParam(hinge, dParamHiStop)));
    // The stops are opened so the motor can turn the wheel past 0.5 rad.
    dJointSetHingeParam(hinge, dParamLoStop, -dInfinity);
    dJointSetHingeParam(hinge, dParamHiStop, dInfinity);

    // The motor turns the wheel at its target speed.
    m_world.SetHingeMotor(hinge, 10.0f, 2.0f);
    StepFor(&m_world, 0.5f);
    EXPECT_NEAR(1.0f, m_world.GetHingeAngle(hinge), 0.05f);
    EXPECT_NEAR(1.0f, pWheel->GetAngleZ(), 0.05f);
    EXPECT_NEAR(2.0f, pWheel->GetAngularVelocityZ(), 0.05f);

    // Null and stale joints are ignored.
    m_world.SetHingeMotor(nullptr, 1.0f, 1.0f);
    EXPECT_EQ(0.0f, m_world.GetHingeAngle(nullptr));
    m_world.Clear();
    // After Clear the handle is stale, so the motor call is ignored and the angle reads 0.
    m_world.SetHingeMotor(hinge, 1.0f, 1.0f);
    EXPECT_EQ(0.0f, m_world.GetHingeAngle(hinge));
}

TEST_F(PhysWorldTest, PivotTurnsAtMostAHundredthOfARadianUnderTorque)
{
    m_world.SetGravity(0.0f);
    const CVector3 vPivot(1, 1, 0);
    // Each lever is a 1-wide box whose centre is pivoted at (1, 1). makeLever clears the world
    // first, so every run starts from rest.
    auto makeLever = [&]() {
        m_world.Clear();
        CPhysBody* pLever = m_world.AddBody(Box(0.5f, 0.05f), nullptr, 0, Placement(1, 1), -1, 0);
        EXPECT_EQ(1, pLever->SetWorldJoint(1, &vPivot));
        return pLever;
    };
    CPhysBody* pLever = makeLever();
    // Setting the joint a second time replaces the first, leaving the library body with one joint.
    ASSERT_EQ(1, pLever->SetWorldJoint(1, &vPivot)); // replaces, never piles up
    EXPECT_NE(nullptr, pLever->GetWorldJoint());
    EXPECT_EQ(1, dBodyGetNumJoints(pLever->GetODEBody()));

    // A couple (equal and opposite pushes at both ends), gentle and hard, each
    // way, from rest. The stop is a soft constraint: a hard push overshoots
    // briefly by a few thousandths before the stop holds the lever at 0.01.
    struct SPush {
        float fForce, fMostAllowed;
    };
    for (const SPush& push : {SPush{0.005f, 0.0105f}, SPush{5.0f, 0.016f}}) {
        for (float fSign : {1.0f, -1.0f}) {
            pLever = makeLever();
            float fMost = 0.0f;
            for (int i = 0; i < 400; ++i) {
                // Equal and opposite pushes 0.5 either side of the pivot give a pure torque with
                // no net force, so x stays at 1.
                pLever->AddForceAtPosition(CVector3(0, push.fForce * fSign, 0), CVector3(1.5f, 1, 0));
                pLever->AddForceAtPosition(CVector3(0, -push.fForce * fSign, 0), CVector3(0.5f, 1, 0));
                m_world.Step(0.005f);
                fMost = std::max(fMost, std::fabs(pLever->GetAngleZ()));
            }
            EXPECT_LT(fMost, push.fMostAllowed) << push.fForce;
            EXPECT_NEAR(0.01f * fSign, pLever->GetAngleZ(), 1e-4f) << push.fForce; // held at the stop
            EXPECT_NEAR(1.0f, PositionOf(pLever).x, 1e-3f);
        }
    }

    // Without an anchor: fixed where it is, also under gravity.
    m_world.SetGravity(-9.81f);
    // A null anchor gives a fixed joint, which holds the lever at y = 1 under gravity.
    ASSERT_EQ(1, pLever->SetWorldJoint(1, nullptr));
    EXPECT_EQ(dJointTypeFixed, dJointGetType(pLever->GetWorldJoint()));
    StepFor(&m_world, 0.5f);
    EXPECT_NEAR(1.0f, PositionOf(pLever).y, 1e-3f);
    const CVector3 vBad(std::nanf(""), 0, 0);
    // A NaN anchor is refused with 0, and the old joint stays.
    EXPECT_EQ(0, pLever->SetWorldJoint(1, &vBad));
    EXPECT_NE(nullptr, pLever->GetWorldJoint()); // a refused joint leaves the old one
    // With the joint removed the lever falls below y = 0.9 in 0.2 s.
    ASSERT_EQ(1, pLever->SetWorldJoint(0, nullptr));
    EXPECT_EQ(nullptr, pLever->GetWorldJoint());
    StepFor(&m_world, 0.2f);
    EXPECT_LT(PositionOf(pLever).y, 0.9f);
}

TEST_F(PhysWorldTest, ForceFieldsPushAlongTheConeByMaskAndStrength)
{
    m_world.SetGravity(0.0f);
    CLightCone cone;
    cone.SetConeAngle(30.0f);
    cone.SetRange(5.0f);
    CPhysBody* pInside = AddBall(2, 0);
    // Mask 3 shares bit 1 with the field's mask 1, but mask 2 does not. pOutside matches the mask
    // but lies outside the cone, so it gets nothing.
    pInside->SetForceFieldMask(3);
    CPhysBody* pOtherMask = AddBall(2, 0.5f);
    pOtherMask->SetForceFieldMask(2);
    CPhysBody* pOutside = AddBall(-2, 0);
    pOutside->SetForceFieldMask(1);
    m_world.AddForceField(&cone, 1.0f, 1);

    m_world.Step(0.01f);
    CVector3 v;
    pInside->GetLinearVelocity(&v);
    EXPECT_GT(v.x, 0.0f);
    EXPECT_NEAR(0.0f, v.y, 1e-4f);
    const float fFirst = v.x;
    pOtherMask->GetLinearVelocity(&v);
    EXPECT_EQ(CVector3(), v);
    pOutside->GetLinearVelocity(&v);
    EXPECT_EQ(CVector3(), v);

    // The cone's force factor scales the push; a strength of 0 stops it.
    cone.SetForceFactor(2.0f);
    pInside->SetLinearVelocity(CVector3());
    m_world.Step(0.01f);
    pInside->GetLinearVelocity(&v);
    EXPECT_NEAR(2.0f * fFirst, v.x, 0.1f * fFirst);
    // At strength 0 the field adds no velocity.
    m_world.SetForceFieldStrength(&cone, 0.0f);
    pInside->SetLinearVelocity(CVector3());
    m_world.Step(0.01f);
    pInside->GetLinearVelocity(&v);
    EXPECT_NEAR(0.0f, v.x, 1e-6f);

    // A cone about to be deleted is unlinked from the world first.
    CLightCone other;
    m_world.AddForceField(&other, 1.0f, 1);
    // Removing one cone leaves the other as field 0.
    m_world.RemoveForceField(&cone);
    ASSERT_EQ(1, m_world.GetForceFieldCount());
    EXPECT_EQ(&other, m_world.GetForceField(0)->pCone);
}

TEST_F(PhysWorldTest, GravityAndDragAct)
{
    EXPECT_FLOAT_EQ(-9.81f, m_world.GetGravity());
    // A NaN gravity is ignored and the old value stays.
    m_world.SetGravity(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(-9.81f, m_world.GetGravity());
    m_world.SetGravity(-1.62f);
    CPhysBody* pFree = AddBall(0, 0);
    CPhysBody* pDragged = AddBall(2, 0);
    pDragged->SetDamping(0.5f);
    StepFor(&m_world, 1.0f);
    CVector3 v;
    pFree->GetLinearVelocity(&v);
    // With nothing to slow it, the free ball reaches -1.62 · 1 s = -1.62.
    EXPECT_NEAR(-1.62f, v.y, 0.01f);
    CVector3 vDragged;
    pDragged->GetLinearVelocity(&vDragged);
    EXPECT_GT(vDragged.y, v.y + 0.1f); // slower fall
}

namespace {

// A small pile: three boxes dropped onto a plank, touching each other, so
// that every step solves many contact constraints at once.
std::vector<CVector3> RunPile()
{
    // Each run builds its own world with its own log and contact callback, so two runs share only
    // the library's global state.
    SContactLog::Reset(1);
    CPhysWorld world;
    world.SetContactCallback(&SContactLog::Callback);
    world.AddBody(Box(2.0f, 0.1f), nullptr, 1, Placement(0, 0), -1, 0);
    std::vector<CPhysBody*> aBoxes;
    for (int i = 0; i < 3; ++i) {
        // Box i starts at x = 0.1i, y = 0.35 + 0.41i, turned 0.2i. The boxes are 0.4 tall, so each
        // starts 0.01 above the one below and 0.05 above the plank top.
        const CMatrix placement = Placement(0.1f * i, 0.35f + 0.41f * i, 0.2f * i);
        CPhysBody* pBox = world.AddBody(Box(0.2f, 0.2f), nullptr, 0, placement, -1, 0);
        pBox->SetFriction(0.5f);
        aBoxes.push_back(pBox);
    }
    StepFor(&world, 1.0f);
    std::vector<CVector3> aPositions;
    for (CPhysBody* pBox : aBoxes) aPositions.push_back(PositionOf(pBox));
    return aPositions;
}

} // namespace

// The library's stepper reorders constraints with its own random numbers;
// each world starts them afresh, so that a run replays exactly whatever ran
// before it in the process.
TEST(PhysWorldReplay, SameRunGivesTheSamePositionsWhateverRanBefore)
{
    const std::vector<CVector3> aFirst = RunPile();
    for (int i = 0; i < 1000; ++i) dRandInt(1000); // disturb the library's random state
    const std::vector<CVector3> aSecond = RunPile();
    ASSERT_EQ(aFirst.size(), aSecond.size());
    for (size_t i = 0; i < aFirst.size(); ++i) {
        // Exact equality: the runs must replay bit for bit.
        EXPECT_EQ(aFirst[i].x, aSecond[i].x) << "box " << i;
        EXPECT_EQ(aFirst[i].y, aSecond[i].y) << "box " << i;
    }
}

namespace {

CPhysBody* g_pDoomed = nullptr;

// Asks for the removal while the collision pass is running, so it is carried out only after the
// pass.
void RemoveTheDoomedBody(CPhysContact*) { g_pCallbackWorld->RemoveBody(g_pDoomed); }

} // namespace

// A removed body takes its joints with it: neither a contact made in the same
// step nor a hinge may go on holding its partner against the empty place.
TEST_F(PhysWorldTest, RemovedBodyLeavesNoJointBehind)
{
    m_world.SetGravity(0.0f);
    struct {
        const char* pszCase;
        int bHinge;
    } const kCases[] = {{"contact of the same step", 0}, {"hinge to the partner", 1}};
    for (const auto& c : kCases) {
        m_world.Clear();
        SContactLog::Reset(1);
        // The partner moves right into the doomed box, which they overlap.
        CPhysBody* pDoomed = m_world.AddBody(Box(0.2f, 0.2f), nullptr, 0, Placement(0, 0), -1, 0);
        // Both boxes are 0.4 wide. The partner at -0.39 overlaps the doomed box by 0.01 and moves
        // right at 1.
        CPhysBody* pPartner = m_world.AddBody(Box(0.2f, 0.2f), nullptr, 0, Placement(-0.39f, 0), -1, 0);
        pPartner->SetLinearVelocity(CVector3(1, 0, 0));
        if (c.bHinge) {
            // The hinge sits at the doomed box's left edge, and the box is removed before the
            // step.
            ASSERT_NE(nullptr, m_world.CreateHinge(pDoomed, pPartner, CVector3(-0.2f, 0, 0), 0.0f, 0, 0, 0));
            m_world.RemoveBody(pDoomed);
        } else {
            g_pCallbackWorld = &m_world;
            g_pDoomed = pDoomed;
            SContactLog::Action() = &RemoveTheDoomedBody;
        }
        m_world.Step(0.005f);
        SContactLog::Action() = nullptr;
        ASSERT_EQ(1, m_world.GetRetiredCount()) << c.pszCase;
        if (!c.bHinge) {
            EXPECT_EQ(1u, SContactLog::Records().size()) << "the pair touched";
        }
        CVector3 v;
        pPartner->GetLinearVelocity(&v);
        // With no gravity the partner keeps exactly its (1, 0) velocity: no contact or hinge from
        // the removed box acted on it.
        EXPECT_NEAR(1.0f, v.x, 1e-4f) << c.pszCase;
        EXPECT_NEAR(0.0f, v.y, 1e-4f) << c.pszCase;
    }
}
