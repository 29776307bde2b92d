// The Hermite spline: tangents, arc length, points by length fraction, and
// sampling into polylines, including the degenerate splines that ropes and
// cables produce (coincident points, no points at all).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "graphics/CPolyline.h"
#include "graphics/CSpline.h"

namespace {

// Checks all three components, so a NaN or an infinity on any axis fails the degenerate-spline
// tests below.
bool IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Compares component by component against one tolerance. A tolerance of 0 demands exact equality,
// which the tangent test relies on. pszWhat is appended to each failure message to tell the calls
// apart.
void ExpectNear(const CVector3& expected, const CVector3& actual, float fTolerance, const char* pszWhat = "")
{
    EXPECT_NEAR(expected.x, actual.x, fTolerance) << pszWhat;
    EXPECT_NEAR(expected.y, actual.y, fTolerance) << pszWhat;
    EXPECT_NEAR(expected.z, actual.z, fTolerance) << pszWhat;
}

// A spline through the points with tangents from the neighbours, as ropes and
// cables build theirs (points added with zero tangents, then computed).
void BuildThrough(CSpline* pSpline, const std::vector<CVector3>& aPoints)
{
    // Clear first, so a spline that is built again starts with no points and no tangents left
    // over.
    pSpline->Clear();
    // Zero tangents are placeholders here; the next call overwrites them.
    for (const CVector3& p : aPoints) pSpline->AddPoint(p, CVector3(), CVector3());
    // Each inner point gets half the difference of its neighbours, and each end gets half its one
    // segment, as TangentsFromNeighbours checks.
    pSpline->ComputeTangents();
}

// Copies the polyline's points into a vector, so whole curves can be compared element by element.
std::vector<CVector3> PointsOf(const CPolyline& polyline)
{
    std::vector<CVector3> aPoints;
    for (int i = 0; i < polyline.GetPointCount(); ++i) aPoints.push_back(polyline.GetPoint(i));
    return aPoints;
}

// Three points give two segments when open and three when closed. The middle point bends the
// curve, so the first segment is longer than its chord, and the last point is lifted off z = 0.
const std::vector<CVector3> kBend = {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f),
                                     CVector3(2.0f, 0.0f, 0.5f)};

} // namespace

TEST(Spline, IsCreatedByName)
{
    // The class must be found by its registered name, with CObject as its parent. The created
    // object is owned by the unique_ptr.
    CClass* pClass = CClass::FindClass("CSpline");
    ASSERT_NE(nullptr, pClass);
    EXPECT_EQ(CObject::GetClass(), pClass->GetParent());
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    ASSERT_NE(nullptr, dynamic_cast<CSpline*>(pObject.get()));
    EXPECT_EQ(pClass, pObject->GetObjectClass());
    // A spline made through the registry starts with no points.
    EXPECT_EQ(0, static_cast<CSpline*>(pObject.get())->GetCount());
}

TEST(Spline, AddAndRemovePoints)
{
    CSpline spline;
    // AddPoint returns the index of the new point; the last argument becomes the point's nValue,
    // here 10 + i.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(
            i, spline.AddPoint(CVector3(static_cast<float>(i), 0.0f, 0.0f), CVector3(), CVector3(), 10 + i));
    // The last point added carries its value 15, a flag of 1 and a length of -1 until lengths are
    // measured.
    const CSplinePoint& added = spline.GetPoint(5);
    EXPECT_EQ(15, added.nValue);
    EXPECT_EQ(1, added.nFlag);
    EXPECT_EQ(-1.0f, added.fLength);

    // Removing index 1 from x = 0..5 shifts the later points down, leaving 0, 2, 3, 4, 5.
    EXPECT_EQ(1, spline.RemovePoint(1));
    ASSERT_EQ(5, spline.GetCount());
    const float aExpected[] = {0.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(aExpected[i], spline.GetPoint(i).vPosition.x) << i;

    // A negative index, or one at or past the count, returns 0 and leaves the points untouched.
    for (int i : {-1, 5, 100}) EXPECT_EQ(0, spline.RemovePoint(i)) << i;
    EXPECT_EQ(5, spline.GetCount());

    CSpline empty;
    // An empty spline rejects even index 0.
    EXPECT_EQ(0, empty.RemovePoint(0));
}

TEST(Spline, TangentsFromNeighbours)
{
    // Four points on a line with uneven spacing: an inner point gets half
    // the difference of its neighbours, the ends half their one segment.
    CSpline spline;
    // Worked: the inner point at x = 1 gets (3 - 0) / 2 = 1.5 and the one at x = 3 gets (6 - 1) /
    // 2 = 2.5. The ends get (1 - 0) / 2 = 0.5 and (6 - 3) / 2 = 1.5. These halves are exact in
    // float, so the tolerance is 0.
    BuildThrough(&spline, {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), CVector3(3.0f, 0.0f, 0.0f),
                           CVector3(6.0f, 0.0f, 0.0f)});
    const float aExpected[] = {0.5f, 1.5f, 2.5f, 1.5f};
    for (int i = 0; i < 4; ++i) {
        // The in and out tangents of a point receive the same computed value.
        ExpectNear(CVector3(aExpected[i], 0.0f, 0.0f), spline.GetPoint(i).vTangentIn, 0.0f);
        ExpectNear(CVector3(aExpected[i], 0.0f, 0.0f), spline.GetPoint(i).vTangentOut, 0.0f);
    }

    // Fewer than two points: nothing changes.
    CSpline single;
    // The single point is given different in and out tangents, so the check shows ComputeTangents
    // did not overwrite either of them.
    single.AddPoint(CVector3(1.0f, 2.0f, 3.0f), CVector3(4.0f, 0.0f, 0.0f), CVector3(0.0f, 5.0f, 0.0f));
    single.ComputeTangents();
    EXPECT_EQ(CVector3(4.0f, 0.0f, 0.0f), single.GetPoint(0).vTangentIn);
    EXPECT_EQ(CVector3(0.0f, 5.0f, 0.0f), single.GetPoint(0).vTangentOut);
}

TEST(Spline, TwoPointsMakeAStraightSegmentAtVaryingSpeed)
{
    CSpline spline;
    // b - a = (3, 4, 0), so the chord, and the length of this straight segment, is 5.
    const CVector3 a(1.0f, 2.0f, 0.0f), b(4.0f, 6.0f, 0.0f);
    BuildThrough(&spline, {a, b});
    EXPECT_NEAR(5.0f, spline.GetLength(), 1e-4f);
    // A segment's length is stored on its starting point; the last point of an open spline holds
    // 0.
    EXPECT_NEAR(5.0f, spline.GetPoint(0).fLength, 1e-4f);
    EXPECT_EQ(0.0f, spline.GetPoint(1).fLength);

    // H(t) moves along a + s (b - a) with s = -t^3 + 1.5 t^2 + 0.5 t.
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        // Both tangents equal (b - a) / 2, so the Hermite weights collapse to one scalar along the
        // chord. Worked: t = 0.5 gives s = -0.125 + 0.375 + 0.25 = 0.5, while t = 0.25 gives s =
        // 0.203125, slower near the ends.
        const float s = -t * t * t + 1.5f * t * t + 0.5f * t;
        ExpectNear(a + (b - a) * s, spline.Evaluate(0, t), 1e-5f);
    }
    // Fraction 0 gives a exactly; fraction 1 reaches b only within float rounding.
    EXPECT_EQ(a, spline.GetPointAt(0.0f));
    ExpectNear(b, spline.GetPointAt(1.0f), 1e-5f);
    // The local parameter is the length fraction within the segment.
    ExpectNear(spline.Evaluate(0, 0.3f), spline.GetPointAt(0.3f), 1e-4f);
}

TEST(Spline, PointAtWalksSegmentsByLength)
{
    CSpline spline;
    BuildThrough(&spline, kBend);
    // Calling GetLength also fills each point's fLength, which the next line reads.
    const float fTotal = spline.GetLength(); // measures the segments too
    const float fLength0 = spline.GetPoint(0).fLength, fLength1 = spline.GetPoint(1).fLength;
    // The first segment rises through (1, 1, 0), so its arc is longer than the straight chord of
    // sqrt(2).
    EXPECT_GT(fLength0, std::sqrt(2.0f));
    EXPECT_NEAR(fLength0 + fLength1, spline.GetLength(), 1e-5f);
    EXPECT_EQ(0.0f, spline.GetPoint(2).fLength);

    // A fraction inside the second segment.
    const float fTarget = fLength0 + 0.25f * fLength1;
    // The fraction is found by walking segment lengths: subtracting fLength0 leaves 0.25 of
    // segment 1. That remainder is used directly as the local t, so the result equals Evaluate(1,
    // 0.25).
    ExpectNear(spline.Evaluate(1, 0.25f), spline.GetPointAt(fTarget / fTotal), 1e-4f);
    // Past either end: clamped to the ends.
    ExpectNear(kBend.front(), spline.GetPointAt(-0.5f), 1e-6f);
    // Fractions below 0 or above 1 clamp to the first and last points.
    ExpectNear(kBend.back(), spline.GetPointAt(1.5f), 1e-5f);

    // Closed: the closing segment is measured on the last point and walked last.
    spline.SetClosed(1);
    // UpdateLengths is called after SetClosed so that the closing segment is measured and stored
    // on the last point.
    spline.UpdateLengths();
    const float fClosing = spline.GetPoint(2).fLength;
    // The chord from (2, 0, 0.5) back to the origin is about 2.06, and the curve is longer than
    // that chord, so its length exceeds 2.
    EXPECT_GT(fClosing, 2.0f);
    EXPECT_NEAR(fLength0 + fLength1 + fClosing, spline.GetLength(), 1e-5f);
    // Closed, fraction 1 ends on the first point instead of the last.
    ExpectNear(kBend.front(), spline.GetPointAt(1.0f), 1e-5f);
    const float fInClosing = (fLength0 + fLength1 + 0.5f * fClosing) / spline.GetLength();
    // Halfway through the closing segment's share of the total length maps to t = 0.5 on segment
    // 2.
    ExpectNear(spline.Evaluate(2, 0.5f), spline.GetPointAt(fInClosing), 1e-4f);
}

TEST(Spline, ChangesMeasureAgain)
{
    CSpline spline;
    BuildThrough(&spline, {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f)});
    EXPECT_NEAR(1.0f, spline.GetLength(), 1e-5f);

    // Moving a point and recomputing tangents is enough: GetLength reports the new length with no
    // explicit UpdateLengths.
    spline.SetPoint(1, CVector3(2.0f, 0.0f, 0.0f));
    spline.ComputeTangents();
    EXPECT_NEAR(2.0f, spline.GetLength(), 1e-5f);

    // The new point sits 3 units up from point 1, and point 1 turns a corner between its in and
    // out tangents. The two chords sum to 5, hence the bound just below that.
    spline.AddPoint(CVector3(2.0f, 3.0f, 0.0f), CVector3(0.0f, 3.0f, 0.0f), CVector3(0.0f, 3.0f, 0.0f));
    spline.SetTangentOut(1, CVector3(0.0f, 3.0f, 0.0f));
    spline.SetTangentIn(1, CVector3(2.0f, 0.0f, 0.0f));
    EXPECT_GT(spline.GetLength(), 4.9f);

    spline.RemovePoint(2);
    // After the removal, every tangent on segment 0 lies along +x. The segment is therefore
    // straight and measures its chord, 2.
    spline.SetTangentOut(1, CVector3(2.0f, 0.0f, 0.0f));
    EXPECT_NEAR(2.0f, spline.GetLength(), 1e-4f);

    spline.Clear();
    // A cleared spline reports length 0.
    EXPECT_EQ(0.0f, spline.GetLength());
}

TEST(SplineSampling, PolylineCountsOpenAndClosed)
{
    CSpline spline;
    BuildThrough(&spline, kBend);
    CPolyline polyline;
    // With n samples per segment, an open spline gives segments * n + 1 points: 2 * 4 + 1 = 9.
    spline.ToPolyline(&polyline, 4);
    ASSERT_EQ(9, polyline.GetPointCount());
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(spline.Evaluate(i, k / 4.0f), polyline.GetPoint(4 * i + k)) << i << " " << k;
    }
    EXPECT_EQ(kBend.back(), polyline.GetPoint(8));

    spline.SetClosed(1);
    spline.ToPolyline(&polyline, 4);
    // Closed adds the closing segment: 3 * 4 + 1 = 13. Its samples occupy indices 8 to 11, and the
    // final point is the first point again.
    ASSERT_EQ(13, polyline.GetPointCount());
    for (int k = 0; k < 4; ++k) EXPECT_EQ(spline.Evaluate(2, k / 4.0f), polyline.GetPoint(8 + k)) << k;
    EXPECT_EQ(kBend.front(), polyline.GetPoint(12));
}

TEST(SplineSampling, RopeCurveCounts)
{
    // A rope's curve: its points with tangents from the neighbours, sampled
    // with 8 samples per segment, for every number of points a chain gives.
    const struct {
        int nPoints;
        int nExpected;
    } aCases[] = {{0, 0}, {1, 1}, {2, 9}, {5, 33}, {6, 41}, {7, 49}};
    for (const auto& c : aCases) {
        std::vector<CVector3> aPoints;
        // The points lie on the parabola y = -0.1 i^2, so the tangents differ from point to point.
        for (int i = 0; i < c.nPoints; ++i) aPoints.push_back(CVector3(0.4f * i, -0.1f * i * i, 0.0f));
        CSpline spline;
        BuildThrough(&spline, aPoints);
        CPolyline polyline;
        // A stale point is added first, so the count shows ToPolyline replaces the target instead
        // of appending to it.
        polyline.AddPoint(CVector3(9.0f, 9.0f, 9.0f)); // the previous curve is replaced
        spline.ToPolyline(&polyline, 8);
        EXPECT_EQ(c.nExpected, polyline.GetPointCount()) << c.nPoints;
        if (c.nPoints > 0) {
            // The ends must match exactly, not just within a tolerance.
            EXPECT_EQ(aPoints.front(), polyline.GetPoint(0));
            EXPECT_EQ(aPoints.back(), polyline.GetPoint(polyline.GetPointCount() - 1));
        }
    }
}

TEST(SplineSampling, SampleCountBelowOneCountsAsOne)
{
    CSpline spline;
    BuildThrough(&spline, kBend);
    CPolyline polyline;
    // Zero and negative sample counts act as 1: 2 segments * 1 + 1 = 3 points, for whole curves
    // and ranges alike.
    for (int n : {0, -3}) {
        spline.ToPolyline(&polyline, n);
        EXPECT_EQ(3, polyline.GetPointCount()) << n;
        spline.ToPolylineRange(&polyline, n, 0.0f, 1.0f);
        EXPECT_EQ(3, polyline.GetPointCount()) << n;
    }
}

TEST(SplineSampling, FullRangeEqualsPolyline)
{
    CSpline spline;
    BuildThrough(&spline, {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f), CVector3(2.0f, 0.0f, 0.0f),
                           CVector3(3.0f, 2.0f, 1.0f)});
    CPolyline whole, range;
    // Three segments at 5 samples each give 3 * 5 + 1 = 16 points.
    spline.ToPolyline(&whole, 5);
    spline.ToPolylineRange(&range, 5, 0.0f, 1.0f);
    const std::vector<CVector3> aWhole = PointsOf(whole), aRange = PointsOf(range);
    ASSERT_EQ(aWhole.size(), aRange.size());
    // A tolerance is used because the range maps its fractions back onto segments, which can round
    // differently from direct sampling.
    for (size_t i = 0; i < aWhole.size(); ++i) ExpectNear(aWhole[i], aRange[i], 1e-5f);

    // The closing segment is never part of a range: closed, the range is the open path.
    spline.SetClosed(1);
    // Closing the spline keeps the same count, and the range still ends on the last point rather
    // than the first.
    spline.ToPolylineRange(&range, 5, 0.0f, 1.0f);
    ASSERT_EQ(aWhole.size(), static_cast<size_t>(range.GetPointCount()));
    ExpectNear(aWhole.back(), range.GetPoint(range.GetPointCount() - 1), 1e-5f);
}

TEST(SplineSampling, PartialRangeStartsAndEndsAtTheFractions)
{
    CSpline spline;
    BuildThrough(&spline, {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f), CVector3(2.0f, 0.0f, 0.0f),
                           CVector3(3.0f, 2.0f, 0.0f)});
    // The cases cover a reversed pair, 0.7 to 0.2, which is taken in swapped order, and an empty
    // pair, 0.4 to 0.4, which must still yield two points.
    const float aRanges[][2] = {{0.2f, 0.7f}, {0.1f, 0.15f}, {0.4f, 0.4f}, {0.7f, 0.2f}};
    for (const auto& r : aRanges) {
        CPolyline range;
        spline.ToPolylineRange(&range, 8, r[0], r[1]);
        // Mirrors the swap applied to a reversed pair, so the expected ends are the smaller and
        // the larger fraction.
        const float fFrom = r[0] < r[1] ? r[0] : r[1], fTo = r[0] < r[1] ? r[1] : r[0];
        ASSERT_GE(range.GetPointCount(), 2) << r[0] << " " << r[1];
        ExpectNear(spline.GetPointAt(fFrom), range.GetPoint(0), 1e-5f);
        ExpectNear(spline.GetPointAt(fTo), range.GetPoint(range.GetPointCount() - 1), 1e-5f);
        // Samples in between run forward along x (the path moves right throughout).
        for (int i = 1; i < range.GetPointCount(); ++i)
            EXPECT_GE(range.GetPoint(i).x, range.GetPoint(i - 1).x - 1e-6f) << i;
    }
    // From 0.2 to 0.7 of three segments: the ends and every sample strictly between.
    CPolyline range;
    spline.ToPolylineRange(&range, 8, 0.2f, 0.7f);
    int nInside = 0;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 8; ++k) {
            const CVector3 p = spline.Evaluate(i, k / 8.0f);
            bool bFound = false;
            // The scan excludes the first and last points, which are the exact fractions and not
            // grid samples.
            for (int j = 1; j + 1 < range.GetPointCount(); ++j) bFound = bFound || range.GetPoint(j) == p;
            nInside += bFound ? 1 : 0;
        }
    }
    // Every interior point of the range must match a sample on the regular 8-per-segment grid
    // exactly.
    EXPECT_EQ(range.GetPointCount() - 2, nInside);
}

TEST(SplineDegenerate, TwoEqualPointsGiveNoNaN)
{
    const CVector3 a(0.5f, -1.0f, 0.25f);
    CSpline spline;
    BuildThrough(&spline, {a, a});
    // Both points are equal, so the tangents are zero and the length is 0. GetPointAt must still
    // return a, with no division by the zero length.
    EXPECT_EQ(0.0f, spline.GetLength());
    for (float f : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(a, spline.GetPointAt(f)) << f;

    CPolyline polyline;
    spline.ToPolyline(&polyline, 4);
    // One segment at 4 samples gives 4 + 1 = 5 points, all equal to a.
    EXPECT_EQ(5, polyline.GetPointCount());
    for (const CVector3& p : PointsOf(polyline)) EXPECT_EQ(a, p);
    spline.ToPolylineRange(&polyline, 4, 0.25f, 0.75f);
    ASSERT_GE(polyline.GetPointCount(), 1);
    for (const CVector3& p : PointsOf(polyline)) EXPECT_EQ(a, p);
}

TEST(SplineDegenerate, CoincidentPointsAmongOthers)
{
    // Equal neighbours at the start, in the middle and at the end, as a rope
    // whose links sit on its anchors gives.
    const std::vector<CVector3> aCases[] = {
        {CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 0.0f), CVector3(2.0f, 0.0f, 0.0f)},
        {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f),
         CVector3(2.0f, 0.0f, 0.0f)},
        {CVector3(0.0f, 0.0f, 0.0f), CVector3(2.0f, 0.0f, 0.0f), CVector3(2.0f, 0.0f, 0.0f)},
        {CVector3(1.0f, 1.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f),
         CVector3(1.0f, 1.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f)},
    };
    for (const auto& aPoints : aCases) {
        // Each case is run both open and closed, since closing adds a segment between the last and
        // the first point.
        for (int bClosed = 0; bClosed < 2; ++bClosed) {
            CSpline spline;
            BuildThrough(&spline, aPoints);
            spline.SetClosed(bClosed);
            // Zero-length segments must not produce NaN in the total.
            EXPECT_TRUE(std::isfinite(spline.GetLength()));
            for (int k = 0; k <= 20; ++k) {
                const CVector3 p = spline.GetPointAt(k / 20.0f);
                EXPECT_TRUE(IsFinite(p)) << aPoints.size() << " " << bClosed << " " << k;
                // Near the points (a closed curve may swing out a little).
                EXPECT_GE(p.x, -0.5f);
                EXPECT_LE(p.x, 2.5f);
            }
            CPolyline polyline;
            spline.ToPolyline(&polyline, 8);
            for (const CVector3& p : PointsOf(polyline)) EXPECT_TRUE(IsFinite(p));
            spline.ToPolylineRange(&polyline, 8, 0.1f, 0.9f);
            for (const CVector3& p : PointsOf(polyline)) EXPECT_TRUE(IsFinite(p));
        }
    }
}

TEST(SplineDegenerate, EmptyAndSinglePointAnswerSafely)
{
    CSpline spline;
    CPolyline polyline;
    polyline.AddPoint(CVector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(0, spline.GetCount());
    EXPECT_EQ(0, spline.GetSegmentCount());
    EXPECT_EQ(0.0f, spline.GetLength());
    // With no points, GetPointAt returns the zero vector.
    EXPECT_EQ(CVector3(), spline.GetPointAt(0.5f));
    spline.ComputeTangents();
    spline.UpdateLengths();
    // Even with no points, the target polyline is emptied and not left holding its old point.
    spline.ToPolyline(&polyline, 8);
    EXPECT_EQ(0, polyline.GetPointCount());
    polyline.AddPoint(CVector3(1.0f, 1.0f, 1.0f));
    spline.ToPolylineRange(&polyline, 8, 0.0f, 1.0f);
    EXPECT_EQ(0, polyline.GetPointCount());
    spline.SetClosed(1);
    EXPECT_EQ(CVector3(), spline.GetPointAt(1.0f));
    // A null target is passed; the test only requires this call to return.
    spline.ToPolyline(nullptr, 8);

    const CVector3 a(3.0f, 2.0f, 1.0f);
    for (int bClosed = 0; bClosed < 2; ++bClosed) {
        CSpline single;
        single.SetClosed(bClosed);
        // A single point with tangents has no segment, so its length is 0 and every fraction lands
        // on the point itself.
        single.AddPoint(a, CVector3(1.0f, 0.0f, 0.0f), CVector3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(0.0f, single.GetLength());
        EXPECT_EQ(a, single.GetPointAt(0.7f));
        single.ToPolyline(&polyline, 8);
        ASSERT_EQ(1, polyline.GetPointCount());
        EXPECT_EQ(a, polyline.GetPoint(0));
        single.ToPolylineRange(&polyline, 8, 0.0f, 1.0f);
        ASSERT_EQ(1, polyline.GetPointCount());
        EXPECT_EQ(a, polyline.GetPoint(0));
    }
}
