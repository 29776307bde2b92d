// The hanging cord of power cables: its shapes before a run, its refusals,
// the pull of its ends to within its length, and the spline drawn from it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/CPolyline.h"
#include "simulation/CRope.h"

namespace {

bool IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void StepFor(CRope* pRope, int nSteps, float fStep = 0.01f)
{
    for (int i = 0; i < nSteps; ++i) pRope->Step(fStep);
}

// The largest distance of a shape point from the line through a and b.
float LargestOffLine(const CRope& rope, const CVector3& a, const CVector3& b)
{
    CVector3 e = b - a;
    e.Normalize();
    float fLargest = 0.0f;
    for (const CVector3& p : rope.GetShape()) {
        const CVector3 d = p - a;
        fLargest = std::max(fLargest, (d - e * d.Dot(e)).Length());
    }
    return fLargest;
}

} // namespace

TEST(RopeTest, ConstructorsLayTheCordOutAlongXInTheirPlane)
{
    CRope standard;
    EXPECT_EQ(20, standard.GetSegmentCount());
    EXPECT_EQ(1.0f, standard.GetLength());
    EXPECT_EQ(-0.25f, standard.GetPlaneZ());
    ASSERT_EQ(21u, standard.GetShape().size());
    EXPECT_EQ(CVector3(0.0f, 0.0f, -0.25f), standard.GetStart());
    EXPECT_EQ(standard.GetStart(), standard.GetEnd());
    EXPECT_NEAR(0.5f, standard.GetShape()[10].x, 1e-6f);
    EXPECT_EQ(-0.25f, standard.GetShape()[10].z);

    CRope cable(3.0f, 20);
    EXPECT_EQ(0.0f, cable.GetPlaneZ());
    EXPECT_EQ(3.0f, cable.GetLength());
    EXPECT_NEAR(0.15f, cable.GetSegmentLength(), 1e-6f);
    EXPECT_NEAR(3.0f, cable.GetShape().back().x, 1e-5f);
}

TEST(RopeTest, InitAndSetLengthRefuseCordsWithoutSegmentsOrLength)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float fLength;
        int nSegments;
    } aRefused[] = {{0.0f, 20},
                    {-1.0f, 20},
                    {kNaN, 20},
                    {kInf, 20},
                    {2.0f, 0},
                    {2.0f, -3},
                    {2.0f, CRope::kMaxSegments + 1}};
    for (const auto& c : aRefused) {
        CRope rope(2.0f, 8);
        rope.SetEnd(CVector3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(0, rope.Init(c.fLength, c.nSegments)) << c.fLength << " " << c.nSegments;
        // Nothing changed: still the cord of length 2 with 8 segments, its end kept.
        EXPECT_EQ(2.0f, rope.GetLength());
        EXPECT_EQ(8, rope.GetSegmentCount());
        EXPECT_EQ(9u, rope.GetShape().size());
        EXPECT_EQ(CVector3(1.0f, 0.0f, 0.0f), rope.GetEnd());
        StepFor(&rope, 5);
        for (const CVector3& p : rope.GetShape()) EXPECT_TRUE(IsFinite(p));
    }
    // A constructor given refused values makes the default cord in its plane.
    CRope fallback(0.0f, 0);
    EXPECT_EQ(1.0f, fallback.GetLength());
    EXPECT_EQ(20, fallback.GetSegmentCount());
    EXPECT_EQ(0.0f, fallback.GetPlaneZ());

    CRope rope(2.0f, 8);
    for (float f : {0.0f, -0.5f, kNaN, kInf}) {
        EXPECT_EQ(0, rope.SetLength(f));
        EXPECT_EQ(2.0f, rope.GetLength());
        EXPECT_EQ(0.25f, rope.GetSegmentLength());
    }
    EXPECT_EQ(1, rope.SetLength(4.0f));
    EXPECT_EQ(0.5f, rope.GetSegmentLength());
    EXPECT_EQ(8, rope.GetSegmentCount());
}

TEST(RopeTest, EndsArePulledToWithinTheLengthOfEachOther)
{
    CRope rope(3.0f, 20);
    rope.SetStart(CVector3(1.0f, 1.0f, 0.0f));
    rope.SetEnd(CVector3(1.0f, 6.0f, 0.0f)); // 5 away: pulled back along the line
    EXPECT_NEAR(1.0f, rope.GetEnd().x, 1e-6f);
    EXPECT_NEAR(4.0f, rope.GetEnd().y, 1e-5f);
    rope.SetStartXYZ(1.0f, -10.0f, 0.0f); // 14 below the end: to 3 below it
    EXPECT_NEAR(1.0f, rope.GetStart().y, 1e-5f);
    EXPECT_NEAR(3.0f, (rope.GetEnd() - rope.GetStart()).Length(), 1e-5f);
    // Within the length nothing is pulled; points that are not finite are refused.
    rope.SetEndXYZ(2.0f, 2.0f, 0.0f);
    EXPECT_EQ(CVector3(2.0f, 2.0f, 0.0f), rope.GetEnd());
    rope.SetEnd(CVector3(std::nanf(""), 0.0f, 0.0f));
    EXPECT_EQ(CVector3(2.0f, 2.0f, 0.0f), rope.GetEnd());
}

TEST(RopeTest, EndsExactlyTheLengthApartGiveTheStraightLine)
{
    // The cord starts laid along x; its ends are then put exactly L apart on
    // a slanted line, with the cord still hanging from the first steps.
    for (int nSegments : {1, 5, 20}) {
        CRope rope(3.0f, nSegments);
        const CVector3 a(-1.0f, 2.0f, 0.0f);
        const CVector3 b = a + CVector3(1.8f, -2.4f, 0.0f); // 3 long
        rope.SetStart(a);
        rope.SetEnd(b);
        StepFor(&rope, 30);
        EXPECT_LT(LargestOffLine(rope, a, b), 1e-5f) << nSegments;
        EXPECT_EQ(a, rope.GetShape().front());
        for (int i = 0; i <= nSegments; ++i) {
            const CVector3 vExpected = a + (b - a) * (static_cast<float>(i) / static_cast<float>(nSegments));
            EXPECT_LT((rope.GetShape()[static_cast<size_t>(i)] - vExpected).Length(), 1e-5f)
                << nSegments << " " << i;
        }
    }
}

TEST(RopeTest, StartEqualToEndHangsFreelyWithoutNaN)
{
    CRope rope(3.0f, 20);
    const CVector3 vHook(0.5f, 1.0f, 0.0f);
    rope.SetStart(vHook);
    rope.SetEnd(vHook);
    StepFor(&rope, 300);
    float fLowest = vHook.y;
    for (const CVector3& p : rope.GetShape()) {
        ASSERT_TRUE(IsFinite(p));
        fLowest = std::min(fLowest, p.y);
    }
    EXPECT_EQ(vHook, rope.GetShape().front());
    EXPECT_EQ(vHook, rope.GetShape().back());
    // Folded in half, the cord hangs about half its length below the hook
    // (the relaxation lets it stretch a little under its heavy gravity).
    EXPECT_LT(fLowest, vHook.y - 1.2f);
    EXPECT_GT(fLowest, vHook.y - 2.0f);
    // A slack cord sags below the line between its ends, less the tauter it is.
    CRope slack(3.0f, 20), tauter(3.0f, 20);
    slack.SetStart(CVector3(0.0f, 0.0f, 0.0f));
    slack.SetEnd(CVector3(1.0f, 0.0f, 0.0f));
    tauter.SetStart(CVector3(0.0f, 0.0f, 0.0f));
    tauter.SetEnd(CVector3(2.5f, 0.0f, 0.0f));
    StepFor(&slack, 300);
    StepFor(&tauter, 300);
    const float fSlackSag = LargestOffLine(slack, slack.GetStart(), slack.GetEnd());
    const float fTautSag = LargestOffLine(tauter, tauter.GetStart(), tauter.GetEnd());
    EXPECT_GT(fSlackSag, 0.1f);
    EXPECT_GT(fTautSag, 0.0f);
    EXPECT_LT(fTautSag, fSlackSag);
}

TEST(RopeTest, AStepOfNoTimeChangesNothing)
{
    CRope rope(3.0f, 20);
    rope.SetEnd(CVector3(1.0f, 0.0f, 0.0f));
    StepFor(&rope, 3);
    const std::vector<CVector3> aBefore = rope.GetShape();
    for (float f : {0.0f, -0.01f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        rope.Step(f);
        EXPECT_EQ(aBefore, rope.GetShape()) << f;
    }
}

TEST(RopeTest, TheSplineRunsThroughTheShapeAndIsSampledPerSegment)
{
    CRope rope(3.0f, 20);
    rope.SetStart(CVector3(0.0f, 0.0f, 0.0f));
    rope.SetEnd(CVector3(3.0f, 0.0f, 0.0f));
    StepFor(&rope, 2);
    CPolyline path;
    rope.BuildSpline(&path);
    // 20 segments of 20 samples and the last point.
    EXPECT_EQ(401, path.GetPointCount());
    EXPECT_EQ(21, rope.GetSpline().GetCount());
    EXPECT_EQ(CVector3(0.0f, 0.0f, 0.0f), path.GetPoint(0));
    EXPECT_LT((path.GetPoint(400) - CVector3(3.0f, 0.0f, 0.0f)).Length(), 1e-5f);
    const CVector3 vMiddle = rope.GetPointAt(0.5f);
    EXPECT_NEAR(1.5f, vMiddle.x, 1e-3f);
    EXPECT_NEAR(0.0f, vMiddle.y, 1e-3f);
    // A cord without a built spline answers the zero point, not garbage.
    CRope fresh;
    EXPECT_EQ(CVector3(), fresh.GetPointAt(0.5f));
    fresh.BuildSpline(nullptr);
}

// A cable's cord plugged on the board's floor rests on it: with both ends
// just above the floor and close together, the long cord would hang far
// below; it comes to rest on the floor instead (never below it, drawn a
// little towards its ends' line), its ends stay plugged.
// Without a floor the same cord sags through.
TEST(RopeTest, ACordWithAFloorRestsOnItInsteadOfSaggingThrough)
{
    const float fFloor = -2.17f;
    const CVector3 a(-0.5f, -2.0f, 0.0f), b(0.5f, -2.0f, 0.0f);
    struct SCase {
        float fFloor;
        bool bRestsOnFloor;
    };
    for (const SCase& c : {SCase{fFloor, true}, SCase{CRope::kNoFloor, false}}) {
        SCOPED_TRACE(c.bRestsOnFloor ? "with the floor" : "without a floor");
        CRope rope(3.0f, 20);
        rope.SetFloor(c.fFloor);
        rope.SetStart(a);
        rope.SetEnd(b);
        StepFor(&rope, 300);
        float fLowest = 0.0f;
        for (const CVector3& p : rope.GetShape()) fLowest = std::min(fLowest, p.y);
        if (c.bRestsOnFloor) {
            EXPECT_GE(fLowest, fFloor);
            EXPECT_LT(fLowest, fFloor + 0.1f);
        } else {
            EXPECT_LT(fLowest, fFloor - 0.5f);
        }
        EXPECT_EQ(a, rope.GetShape().front());
        EXPECT_EQ(b, rope.GetShape().back());
    }
}
