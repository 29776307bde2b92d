// The flat sensing cone: placing its apex, the intensity inside it, the
// degenerate cones, and its outline drawn on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphics/CRenderDeviceRecording.h"
#include "scene/CLightCone.h"

namespace {

// Degrees to radians with a float pi; the cone's opening setter takes degrees, while SetAngle and
// every angle the cone reports are in radians.
constexpr float kDegrees = 3.1415927f / 180.0f;

// The lamp cone of the game: 30 degrees, length 0.3, range 1.5, at the origin along +x.
CLightCone MakeLampCone()
{
    // The range is set last here, but the RangeSurvivesEveryUpdate test shows the order does not
    // matter: the far distance is recomputed as near plus range after each setter.
    CLightCone cone;
    cone.SetConeAngle(30.0f);
    cone.SetLength(0.3f);
    cone.SetRange(1.5f);
    return cone;
}

// A cone whose apex lies exactly at the world origin with a near distance of
// exactly 0.5 along +x, so that test points can be placed without rounding.
CLightCone MakeExactCone(float fDegrees, float fRange)
{
    CLightCone cone;
    cone.SetConeAngle(fDegrees);
    // The near distance is the absolute value of tan(opening + 90) times the length, so this
    // length gives 0.5 whatever the sign of the tangent; the origin 0.5 along +x then puts the
    // apex at the world origin.
    cone.SetLength(-0.5f / std::tan(fDegrees * kDegrees + 90.0f));
    cone.SetRange(fRange);
    cone.SetOrigin(CVector3(0.5f, 0.0f, 0.0f));
    return cone;
}

// A point at the given distance from the world origin, turned by the given degrees from +x in the
// xy plane; the tests add it to the apex to place points relative to the cone.
CVector3 OnRay(float fDegrees, float fDistance)
{
    return CVector3(std::cos(fDegrees * kDegrees) * fDistance, std::sin(fDegrees * kDegrees) * fDistance,
                    0.0f);
}

// Used where a rejected direction must leave no NaN or infinity in the stored unit vector.
bool IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

TEST(LightConeApex, AddsNinetyToTheRadianOpening)
{
    // The game's cones are tuned to tan(opening + 90) with 90 a plain number
    // of radians, not a right angle: the lamp's apex lies 0.1977 behind its
    // origin, where a right angle would put it 0.5196 behind.
    CLightCone cone = MakeLampCone();
    EXPECT_NEAR(0.19766216f, cone.GetNear(), 1e-6f);
    // The far distance is measured from the apex as near plus range, not from the origin.
    EXPECT_NEAR(0.19766216f + 1.5f, cone.GetFar(), 1e-5f);
    EXPECT_NEAR(-0.19766216f, cone.GetApex().x, 1e-6f);
    EXPECT_FLOAT_EQ(0.0f, cone.GetApex().y);
    // The opening is stored in radians, and its inverse is kept for the angle factor of the
    // intensity.
    EXPECT_NEAR(30.0f * kDegrees, cone.GetConeAngle(), 1e-7f);
    EXPECT_NEAR(1.0f / (30.0f * kDegrees), cone.GetInverseConeAngle(), 1e-5f);

    // Turned a quarter about z, the apex stays behind the origin on the new axis.
    cone.SetOrigin(CVector3(1.0f, 2.0f, 0.5f));
    // A quarter turn in radians swings the axis to +y, so the 0.1977 offset moves from x to y.
    cone.SetAngle(3.1415927f / 2.0f);
    EXPECT_NEAR(1.0f, cone.GetApex().x, 1e-6f);
    EXPECT_NEAR(2.0f - 0.19766216f, cone.GetApex().y, 1e-6f);
    EXPECT_FLOAT_EQ(0.5f, cone.GetApex().z);
    // The range is still near subtracted from far after the move and the turn.
    EXPECT_NEAR(1.5f, cone.GetRange(), 1e-5f);
}

TEST(LightConeApex, RangeSurvivesEveryUpdate)
{
    CLightCone cone;
    cone.SetRange(2.0f);
    cone.SetConeAngle(17.0f);
    cone.SetLength(0.2f);
    cone.SetAngle(1.0f);
    EXPECT_NEAR(2.0f, cone.GetRange(), 1e-5f);
    // Same near rule as the lamp: |tan(17 degrees in radians + 90) * 0.2|.
    EXPECT_NEAR(std::fabs(std::tan(17.0f * kDegrees + 90.0f) * 0.2f), cone.GetNear(), 1e-6f);

    // A negative range counts as none.
    cone.SetRange(-1.0f);
    // The far distance falls back to the near distance, leaving no depth.
    EXPECT_FLOAT_EQ(cone.GetNear(), cone.GetFar());
}

TEST(LightConeApex, SetOriginMovesTheApexAlong)
{
    CLightCone cone = MakeLampCone();
    const CVector3 vApex = cone.GetApex();
    cone.SetOrigin(CVector3(3.0f, -1.0f, 2.0f));
    // The apex keeps its offset from the origin, so it moves by exactly the same vector.
    EXPECT_FLOAT_EQ(vApex.x + 3.0f, cone.GetApex().x);
    EXPECT_FLOAT_EQ(vApex.y - 1.0f, cone.GetApex().y);
    EXPECT_FLOAT_EQ(vApex.z + 2.0f, cone.GetApex().z);

    // A point that is no number leaves the cone where it was.
    cone.SetOrigin(CVector3(std::nanf(""), 0.0f, 0.0f));
    // The NaN point is rejected whole, so x keeps its last value of 3 and the apex does not move.
    EXPECT_FLOAT_EQ(3.0f, cone.GetOrigin().x);
    EXPECT_FLOAT_EQ(vApex.x + 3.0f, cone.GetApex().x);
}

TEST(LightConeDirection, TurnFollowsTheVector)
{
    const struct {
        CVector3 v;
        float fTurn;
    } aCases[] = {
        {CVector3(1.0f, 0.0f, 0.0f), 0.0f},
        {CVector3(0.0f, 2.0f, 0.0f), 3.1415927f / 2.0f},
        {CVector3(0.0f, -3.0f, 0.0f), -3.1415927f / 2.0f},
        {CVector3(-1.0f, 0.0f, 0.0f), 3.1415927f},
        {CVector3(1.0f, -1.0f, 0.0f), -3.1415927f / 4.0f},
        // Straight up out of the plane: a defined quarter turn.
        {CVector3(0.0f, 0.0f, 1.0f), 3.1415927f / 2.0f},
    };
    // The turn is the vector's direction in the xy plane; its length does not count (2 and -3 give
    // plus and minus a quarter turn).
    for (const auto& c : aCases) {
        CLightCone cone = MakeLampCone();
        cone.SetDirection(c.v);
        EXPECT_NEAR(c.fTurn, cone.GetAngle(), 1e-6f) << c.v.x << " " << c.v.y << " " << c.v.z;
        // The stored direction is the unit vector of the turn, flattened to z = 0.
        EXPECT_NEAR(std::cos(c.fTurn), cone.GetDirection().x, 1e-6f);
        EXPECT_NEAR(std::sin(c.fTurn), cone.GetDirection().y, 1e-6f);
        EXPECT_FLOAT_EQ(0.0f, cone.GetDirection().z);
    }
}

TEST(LightConeDirection, ZeroOrNonFiniteVectorKeepsTheAim)
{
    CLightCone cone = MakeLampCone();
    cone.SetAngle(0.7f);
    const CVector3 vApex = cone.GetApex();
    const float fNaN = std::nanf("");
    // A zero vector, a NaN vector and a NaN angle are each ignored, so 0.7 must survive all three
    // calls.
    cone.SetDirection(CVector3(0.0f, 0.0f, 0.0f));
    cone.SetDirection(CVector3(fNaN, 1.0f, 0.0f));
    cone.SetAngle(fNaN);
    EXPECT_FLOAT_EQ(0.7f, cone.GetAngle());
    EXPECT_TRUE(IsFinite(cone.GetDirection()));
    EXPECT_EQ(vApex, cone.GetApex());

    float fIntensity = -1.0f;
    // The origin lies on the axis at exactly the near distance, where both factors are 1; the
    // direction output may be null.
    EXPECT_TRUE(cone.GetIntensity(cone.GetOrigin(), &fIntensity, nullptr));
    EXPECT_FLOAT_EQ(1.0f, fIntensity);
}

TEST(LightConeIntensity, TableOfPointsInTheLampCone)
{
    const CLightCone cone = MakeLampCone();
    const CVector3 vApex = cone.GetApex();
    const float fNear = cone.GetNear(), fFar = cone.GetFar();
    const float fMid = 0.5f * (fNear + fFar);
    // The distance factor at the middle distance.
    const float fMidFactor = 1.0f - (fMid * fMid - fNear * fNear) / (fFar * fFar - fNear * fNear);

    const struct {
        const char* pszName;
        CVector3 vOffset; // from the apex
        bool bInside;
        float fIntensity;
        float fTolerance;
    } aCases[] = {
        {"axis at near", OnRay(0.0f, fNear), true, 1.0f, 1e-5f},
        {"axis just inside far", OnRay(0.0f, fFar * (1.0f - 1e-5f)), true, 0.0f, 1e-3f},
        {"axis beyond far", OnRay(0.0f, fFar * (1.0f + 1e-4f)), false, 0.0f, 0.0f},
        {"axis before near", OnRay(0.0f, fNear * 0.9f), false, 0.0f, 0.0f},
        {"axis at middle", OnRay(0.0f, fMid), true, fMidFactor, 1e-5f},
        {"half the opening", OnRay(15.0f, fMid), true, 0.75f * fMidFactor, 1e-4f},
        {"half the opening below", OnRay(-15.0f, fMid), true, 0.75f * fMidFactor, 1e-4f},
        {"just inside the opening", OnRay(30.0f * (1.0f - 1e-4f), fMid), true, 0.0f, 1e-3f},
        {"just outside the opening", OnRay(30.0f * (1.0f + 1e-3f), fMid), false, 0.0f, 0.0f},
        {"behind the apex", OnRay(180.0f, fMid), false, 0.0f, 0.0f},
        {"out of the plane", CVector3(fMid, 0.0f, fFar), false, 0.0f, 0.0f},
    };
    for (const auto& c : aCases) {
        // The -1 and 9 seeds prove that both outputs are written on every call, with an intensity
        // of 0 for points outside.
        float fIntensity = -1.0f;
        CVector3 vDirection(9.0f, 9.0f, 9.0f);
        const CVector3 vPoint = vApex + c.vOffset;
        EXPECT_EQ(c.bInside, cone.GetIntensity(vPoint, &fIntensity, &vDirection)) << c.pszName;
        EXPECT_NEAR(c.fIntensity, fIntensity, c.fTolerance) << c.pszName;
        EXPECT_GE(fIntensity, 0.0f) << c.pszName;
        EXPECT_LE(fIntensity, 1.0f) << c.pszName;
        // Inside: the unit vector from the apex; outside: the cone's direction.
        const CVector3 vExpected = c.bInside ? c.vOffset / c.vOffset.Length() : cone.GetDirection();
        EXPECT_NEAR(vExpected.x, vDirection.x, 1e-5f) << c.pszName;
        EXPECT_NEAR(vExpected.y, vDirection.y, 1e-5f) << c.pszName;
        EXPECT_NEAR(vExpected.z, vDirection.z, 1e-5f) << c.pszName;
    }
}

TEST(LightConeIntensity, FlatTestIgnoresHeight)
{
    CLightCone cone = MakeLampCone();
    cone.SetOrigin(CVector3(0.0f, 0.0f, 0.4f));
    // The point is 0.5 ahead of the origin and 3 above it: inside on the flat test, but 3 units up
    // is beyond the far distance of about 1.7 from the apex.
    const CVector3 vPoint = cone.GetOrigin() + CVector3(0.5f, 0.0f, 3.0f);
    float fFlat = 0.0f, fFull = 0.0f;
    EXPECT_TRUE(cone.GetIntensityFlat(vPoint, &fFlat, nullptr));
    EXPECT_GT(fFlat, 0.0f);
    EXPECT_FALSE(cone.GetIntensity(vPoint, &fFull, nullptr));
    EXPECT_FLOAT_EQ(0.0f, fFull);
}

TEST(LightConeDegenerate, OpeningZeroAdmitsOnlyTheAxis)
{
    CLightCone cone;
    cone.SetConeAngle(0.0f);
    cone.SetLength(0.3f);
    cone.SetRange(1.0f);
    EXPECT_FLOAT_EQ(0.0f, cone.GetConeAngle());
    // A zero opening gives an inverse of 0 instead of an infinity, and the near distance stays
    // finite.
    EXPECT_FLOAT_EQ(0.0f, cone.GetInverseConeAngle());
    EXPECT_TRUE(std::isfinite(cone.GetNear()));
    CLightCone unset = MakeLampCone();
    unset.SetConeAngle(std::nanf(""));
    // A NaN opening is stored as 0.
    EXPECT_EQ(0.0f, unset.GetConeAngle());
    EXPECT_TRUE(std::isfinite(unset.GetNear()));
    const CVector3 vApex = cone.GetApex();
    const float fNear = cone.GetNear(), fFar = cone.GetFar();

    float fIntensity = -1.0f;
    // On the axis the angle factor is 1: the distance factor alone remains.
    EXPECT_TRUE(cone.GetIntensity(vApex + CVector3(fNear, 0.0f, 0.0f), &fIntensity, nullptr));
    EXPECT_NEAR(1.0f, fIntensity, 1e-5f);
    const float fMid = 0.5f * (fNear + fFar);
    EXPECT_TRUE(cone.GetIntensity(vApex + CVector3(fMid, 0.0f, 0.0f), &fIntensity, nullptr));
    EXPECT_NEAR(1.0f - (fMid * fMid - fNear * fNear) / (fFar * fFar - fNear * fNear), fIntensity, 1e-5f);
    EXPECT_FALSE(std::isnan(fIntensity));

    // Any sideways offset, even 1e-3, is outside a zero opening, and the intensity is 0, not NaN.
    for (float fY : {1e-3f, -1e-3f, 0.1f}) {
        fIntensity = -1.0f;
        EXPECT_FALSE(cone.GetIntensity(vApex + CVector3(fMid, fY, 0.0f), &fIntensity, nullptr)) << fY;
        EXPECT_FLOAT_EQ(0.0f, fIntensity);
    }
}

TEST(LightConeDegenerate, RangeZeroAdmitsOnlyTheNearDistance)
{
    CLightCone cone = MakeExactCone(60.0f, 0.0f);
    // With range 0 the distance factor would divide by far² - near² = 0; the cases below hold at
    // the single near distance instead.
    ASSERT_EQ(0.5f, cone.GetNear());
    ASSERT_EQ(0.5f, cone.GetFar());
    ASSERT_EQ(CVector3(0.0f, 0.0f, 0.0f), cone.GetApex());

    // At exactly the near distance the intensity is the angle factor alone.
    float fIntensity = -1.0f;
    EXPECT_TRUE(cone.GetIntensity(CVector3(0.5f, 0.0f, 0.0f), &fIntensity, nullptr));
    EXPECT_FLOAT_EQ(1.0f, fIntensity);
    // (0.3, 0.4) is 0.5 from the apex, the near distance; its angle is about 53.1 of 60 degrees, a
    // ratio of about 0.885, so the intensity is about 1 - 0.784 = 0.216.
    const float fAngle = std::atan2(0.4f, 0.3f) / (60.0f * kDegrees);
    EXPECT_TRUE(cone.GetIntensity(CVector3(0.3f, 0.4f, 0.0f), &fIntensity, nullptr));
    EXPECT_NEAR(1.0f - fAngle * fAngle, fIntensity, 1e-5f);

    // Nearer or farther: outside.
    EXPECT_FALSE(cone.GetIntensity(CVector3(0.49f, 0.0f, 0.0f), &fIntensity, nullptr));
    EXPECT_FALSE(cone.GetIntensity(CVector3(0.51f, 0.0f, 0.0f), &fIntensity, nullptr));
    // Only the last call's intensity is checked.
    EXPECT_FLOAT_EQ(0.0f, fIntensity);
}

TEST(LightConeDegenerate, ZeroApertureCountsTheApexAsOnTheAxis)
{
    CLightCone cone;
    cone.SetConeAngle(20.0f);
    cone.SetLength(0.0f);
    cone.SetRange(1.0f);
    // A zero length gives near 0, so the apex coincides with the origin.
    ASSERT_EQ(0.0f, cone.GetNear());
    float fIntensity = -1.0f;
    CVector3 vDirection;
    // The apex has no direction from itself, so the cone's own direction is reported, with full
    // intensity.
    EXPECT_TRUE(cone.GetIntensity(cone.GetApex(), &fIntensity, &vDirection));
    EXPECT_FLOAT_EQ(1.0f, fIntensity);
    EXPECT_EQ(cone.GetDirection(), vDirection);
}

TEST(LightConeDraw, OutlineIsAStripOfFiveLines)
{
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    ASSERT_EQ(1, pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 64, 64, nullptr, 0));
    // Clears whatever Create recorded, so only the cone's draw is counted.
    pDevice->ClearRecord();

    CLightCone cone = MakeLampCone();
    cone.SetOrigin(CVector3(1.0f, 1.0f, 0.25f));
    cone.SetAngle(0.5f);
    ASSERT_EQ(1, cone.Draw(pDevice.get(), 0xFF102030u));

    ASSERT_EQ(1u, pDevice->GetDraws().size());
    const auto& draw = pDevice->GetDraws()[0];
    EXPECT_EQ(PT_LINESTRIP, draw.nType);
    // Six vertices joined as a strip make five lines.
    EXPECT_EQ(5, draw.nPrimitiveCount);
    EXPECT_EQ(static_cast<unsigned int>(VF_PCT2), draw.nFormat);
    ASSERT_EQ(6, draw.GetVertexCount());
    EXPECT_EQ(nullptr, draw.apTextures[0]);

    const CVector3 vApex = cone.GetApex();
    // The two edges are the turn plus and minus the opening, in radians.
    const float fEdge1 = 0.5f + 30.0f * kDegrees, fEdge2 = 0.5f - 30.0f * kDegrees;
    auto edge = [&](float fTurn, float fDistance) {
        return vApex + CVector3(std::cos(fTurn), std::sin(fTurn), 0.0f) * fDistance;
    };
    // The outline runs out along one edge, across the far end, back along the other edge, through
    // the origin, and closes at the first near corner.
    const CVector3 aExpected[6] = {edge(fEdge1, cone.GetNear()),
                                   edge(fEdge1, cone.GetFar()),
                                   edge(fEdge2, cone.GetFar()),
                                   edge(fEdge2, cone.GetNear()),
                                   cone.GetOrigin(),
                                   edge(fEdge1, cone.GetNear())};
    for (int i = 0; i < 6; ++i) {
        const SVertexPCT2 v = draw.Vertex<SVertexPCT2>(i);
        EXPECT_NEAR(aExpected[i].x, v.x, 1e-5f) << i;
        EXPECT_NEAR(aExpected[i].y, v.y, 1e-5f) << i;
        // Every vertex lies at the apex height of 0.25, so z is held to the tightest tolerance.
        EXPECT_NEAR(aExpected[i].z, v.z, 1e-6f) << i;
        // The colour argument reaches every vertex unchanged.
        EXPECT_EQ(0xFF102030u, v.color) << i;
    }
}

TEST(LightConeDraw, RefusesWithoutRoom)
{
    CLightCone cone = MakeLampCone();
    // A null device makes Draw return 0.
    EXPECT_EQ(0, cone.Draw(nullptr));

    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    // This device differs from the one above only in one Create argument, 5 instead of 64; with it
    // Draw returns 0 and records nothing.
    ASSERT_EQ(1, pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 64, 5, 64, nullptr, 0));
    pDevice->ClearRecord();
    EXPECT_EQ(0, cone.Draw(pDevice.get()));
    EXPECT_TRUE(pDevice->GetDraws().empty());
}
