// The polyline: bounds, rectangle overlap, squared distance, and the ribbon
// it draws through the recording device.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/CPolyline.h"
#include "graphics/CRenderDeviceRecording.h"

namespace {

// Builds a recording device of 640 by 480 at 32 bits whose PCT2 buffer holds nPCT2 vertices, the
// buffer the ribbon is written through; the two other shared buffers get 64 vertices each.
std::unique_ptr<CRenderDeviceRecording> MakeDevice(int nPCT2 = 2048)
{
    auto pDevice = std::make_unique<CRenderDeviceRecording>();
    EXPECT_EQ(1, pDevice->Create(nullptr, 640, 480, 32, 0, 0, 0, 64, nPCT2, 64, nullptr, 0));
    // ClearRecord drops whatever Create recorded, so GetDraws()[0] in a test is that test's own
    // first draw.
    pDevice->ClearRecord();
    return pDevice;
}

void Fill(CPolyline* pPolyline, const std::vector<CVector3>& aPoints, int bClosed = 0)
{
    // Clearing first lets one polyline be refilled between cases without keeping old points.
    pPolyline->Clear();
    for (const CVector3& p : aPoints) pPolyline->AddPoint(p);
    pPolyline->SetClosed(bClosed);
}

CVector3 PositionOf(const SVertexPCT2& v) { return CVector3(v.x, v.y, v.z); }

// Only the position and the first texture pair are checked; the colour is a packed integer and
// cannot be non-finite.
bool IsFinite(const SVertexPCT2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.u1) &&
           std::isfinite(v.v1);
}

// The game's camera looks along +z from in front of the board.
const CVector3 kViewer(0.0f, 0.0f, -12.8f);

} // namespace

TEST(Polyline, IsCreatedByName)
{
    // The class is looked up by its registered name, so this fails if CPolyline is not registered
    // under that exact string.
    CClass* pClass = CClass::FindClass("CPolyline");
    ASSERT_NE(nullptr, pClass);
    EXPECT_EQ(CObject::GetClass(), pClass->GetParent());
    // The unique_ptr owns what CreateObject returns; the dynamic_cast then proves the real type,
    // not only a non-null pointer.
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    ASSERT_NE(nullptr, dynamic_cast<CPolyline*>(pObject.get()));
    EXPECT_EQ(pClass, pObject->GetObjectClass());
}

TEST(Polyline, BoundsCoverThePointsInXAndY)
{
    CPolyline polyline;
    polyline.UpdateBounds(); // empty: nothing to do
    Fill(&polyline, {CVector3(1.0f, 2.0f, 0.5f), CVector3(-1.0f, 3.0f, 7.0f), CVector3(4.0f, -2.0f, -3.0f)});
    polyline.UpdateBounds();
    // Worked: x spans -1 to 4 and y spans -2 to 3, but z is 0.5 in both corners, the first point's
    // z, not the -3 to 7 the points span.
    EXPECT_EQ(CVector3(-1.0f, -2.0f, 0.5f), polyline.GetMin());
    EXPECT_EQ(CVector3(4.0f, 3.0f, 0.5f), polyline.GetMax());

    // Clearing keeps the storage and starts afresh.
    polyline.Clear();
    EXPECT_EQ(0, polyline.GetPointCount());
    // AddPoint answers 0 for the first point after Clear, so counting restarts from zero.
    EXPECT_EQ(0, polyline.AddPoint(CVector3(5.0f, 5.0f, 0.0f)));
    polyline.UpdateBounds();
    // One point gives a box of zero size on that point.
    EXPECT_EQ(CVector3(5.0f, 5.0f, 0.0f), polyline.GetMin());
    EXPECT_EQ(CVector3(5.0f, 5.0f, 0.0f), polyline.GetMax());
}

TEST(Polyline, OverlapIgnoresCornerOrder)
{
    CPolyline polyline;
    // The bounds become (0, 0) to (2, 1); OverlapsRect reads them, so UpdateBounds has to come
    // first.
    Fill(&polyline, {CVector3(0.0f, 0.0f, 0.0f), CVector3(2.0f, 1.0f, 0.0f)});
    polyline.UpdateBounds();
    const struct {
        CVector3 a, b;
        int nExpected;
    } aCases[] = {
        {CVector3(1.0f, 0.5f, 0.0f), CVector3(3.0f, 3.0f, 0.0f), 1},    // partly over
        {CVector3(-1.0f, -1.0f, 0.0f), CVector3(3.0f, 2.0f, 0.0f), 1},  // around
        {CVector3(0.5f, 0.2f, 0.0f), CVector3(0.6f, 0.3f, 0.0f), 1},    // inside
        {CVector3(2.0f, 1.0f, 0.0f), CVector3(3.0f, 3.0f, 0.0f), 1},    // touching a corner
        {CVector3(-2.0f, 0.0f, 0.0f), CVector3(0.0f, 1.0f, 0.0f), 1},   // touching the left edge
        {CVector3(2.1f, 0.0f, 0.0f), CVector3(3.0f, 1.0f, 0.0f), 0},    // right of
        {CVector3(-3.0f, 0.0f, 0.0f), CVector3(-0.1f, 1.0f, 0.0f), 0},  // left of
        {CVector3(0.0f, 1.1f, 0.0f), CVector3(2.0f, 4.0f, 0.0f), 0},    // above
        {CVector3(0.0f, -4.0f, 0.0f), CVector3(2.0f, -0.01f, 0.0f), 0}, // below
    };
    // Touching cases expect 1, so edges and corners count as overlap, while gaps as small as 0.1
    // and 0.01 expect 0.
    for (const auto& c : aCases) {
        // vOther1 and vOther2 are the other diagonal of the same rectangle, so the four calls
        // below try every way of naming two opposite corners.
        const CVector3 vOther1(c.a.x, c.b.y, 0.0f), vOther2(c.b.x, c.a.y, 0.0f);
        EXPECT_EQ(c.nExpected, polyline.OverlapsRect(c.a, c.b)) << c.a.x << " " << c.a.y;
        EXPECT_EQ(c.nExpected, polyline.OverlapsRect(c.b, c.a)) << c.a.x << " " << c.a.y;
        EXPECT_EQ(c.nExpected, polyline.OverlapsRect(vOther1, vOther2)) << c.a.x << " " << c.a.y;
        EXPECT_EQ(c.nExpected, polyline.OverlapsRect(vOther2, vOther1)) << c.a.x << " " << c.a.y;
    }

    CPolyline empty;
    // A polyline with no points answers 0 even for a rectangle around the origin.
    EXPECT_EQ(0, empty.OverlapsRect(CVector3(-1.0f, -1.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f)));
}

TEST(Polyline, DistanceIsSquaredInThePlane)
{
    CPolyline polyline;
    // Only x and y count: the z values 5, -5 and 0 change none of the expected distances below.
    Fill(&polyline, {CVector3(0.0f, 0.0f, 5.0f), CVector3(4.0f, 0.0f, -5.0f), CVector3(4.0f, 3.0f, 0.0f)});
    const struct {
        float x, y;
        float fOpen, fClosed;
    } aCases[] = {
        {2.0f, 2.0f, 4.0f, 0.16f},    // above the first segment; closed: nearer the closing one
        {2.0f, -3.0f, 9.0f, 9.0f},    // below the middle of the first segment
        {-3.0f, -4.0f, 25.0f, 25.0f}, // beyond the first point: clamped
        {6.0f, 1.0f, 4.0f, 4.0f},     // beside the second segment
        {4.0f, 5.0f, 4.0f, 4.0f},     // beyond the last point
        {4.0f, 1.0f, 0.0f, 0.0f},     // on the path
    };
    // Worked for (2, 2): open, the nearest point is (2, 0) on the first segment, 2 squared is 4;
    // closed, the segment from (4, 3) to (0, 0) lies on 3x - 4y = 0, at |6 - 8| / 5 = 0.4, squared
    // 0.16.
    for (const auto& c : aCases) {
        // Each case is asked open and then closed on the same points, so only the closing segment
        // (4, 3) to (0, 0) can make a difference; for (-3, -4) its projection falls past (0, 0)
        // and clamps there, giving 9 + 16 = 25 both ways.
        polyline.SetClosed(0);
        EXPECT_NEAR(c.fOpen, polyline.DistanceTo(c.x, c.y), 1e-5f) << c.x << " " << c.y;
        polyline.SetClosed(1);
        EXPECT_NEAR(c.fClosed, polyline.DistanceTo(c.x, c.y), 1e-5f) << c.x << " " << c.y;
    }

    // Fewer than two points: the largest float.
    CPolyline short_;
    // Exactly FLT_MAX is expected for no points, and for one point even when asked at that point
    // itself.
    EXPECT_EQ(FLT_MAX, short_.DistanceTo(0.0f, 0.0f));
    short_.AddPoint(CVector3(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(FLT_MAX, short_.DistanceTo(1.0f, 1.0f));

    // A segment of coincident points answers the distance to its point.
    Fill(&short_, {CVector3(1.0f, 1.0f, 0.0f), CVector3(1.0f, 1.0f, 2.0f)});
    // Worked: both points project to (1, 1), so from (3, 3) the answer is 2 squared plus 2
    // squared, 8.
    EXPECT_FLOAT_EQ(8.0f, short_.DistanceTo(3.0f, 3.0f));
}

TEST(PolylineRibbon, FacesTheViewerWithLengthCoordinates)
{
    auto pDevice = MakeDevice();
    CPolyline polyline;
    Fill(&polyline, {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), CVector3(3.0f, 0.0f, 0.0f)});
    // Width 0.2 puts each edge 0.1 from the path; the call answers 1 when it drew.
    ASSERT_EQ(1, polyline.BuildRibbon(pDevice.get(), kViewer, 0.2f, 0x80FF0000u));

    ASSERT_EQ(1u, pDevice->GetDraws().size());
    const auto& draw = pDevice->GetDraws()[0];
    EXPECT_EQ(PT_TRIANGLESTRIP, draw.nType);
    // Three points give three left-right pairs, 6 vertices, and a strip of 6 vertices holds 4
    // triangles.
    EXPECT_EQ(4, draw.nPrimitiveCount);
    EXPECT_EQ(static_cast<unsigned int>(VF_PCT2), draw.nFormat);
    ASSERT_EQ(6, draw.GetVertexCount());
    // u is the length walked along the path up to each point: 0, then 1, then 1 + 2 = 3.
    const float aU[] = {0.0f, 1.0f, 3.0f};
    for (int i = 0; i < 3; ++i) {
        // Vertex 2i is the left edge at point i and vertex 2i + 1 the right edge.
        const SVertexPCT2 vLeft = draw.Vertex<SVertexPCT2>(2 * i),
                          vRight = draw.Vertex<SVertexPCT2>(2 * i + 1);
        // Direction +x, viewer towards -z: the side is +y.
        EXPECT_NEAR(aU[i], vLeft.x, 1e-6f) << i;
        EXPECT_NEAR(-0.1f, vLeft.y, 1e-6f) << i;
        EXPECT_NEAR(0.1f, vRight.y, 1e-6f) << i;
        EXPECT_NEAR(0.0f, vLeft.z, 1e-6f) << i;
        EXPECT_FLOAT_EQ(aU[i], vLeft.u1) << i;
        // v is 1 on the left edge and 0 on the right, so the texture spans the width once.
        EXPECT_FLOAT_EQ(1.0f, vLeft.v1) << i;
        EXPECT_FLOAT_EQ(aU[i], vRight.u1) << i;
        EXPECT_FLOAT_EQ(0.0f, vRight.v1) << i;
        EXPECT_EQ(0x80FF0000u, vLeft.color) << i;
        EXPECT_EQ(0x80FF0000u, vRight.color) << i;
    }
}

TEST(PolylineRibbon, CornerUsesTheMeanDirection)
{
    auto pDevice = MakeDevice();
    CPolyline polyline;
    // A right-angle corner at (1, 0): the mean direction there is diagonal.
    Fill(&polyline, {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f)});
    // The viewer stands straight in front of the corner; width 2 puts each edge 1 unit from the
    // path.
    ASSERT_EQ(1, polyline.BuildRibbon(pDevice.get(), CVector3(1.0f, 0.0f, -10.0f), 2.0f, 0xFFFFFFFFu));
    const auto& draw = pDevice->GetDraws()[0];
    // Vertices 2 and 3 are the pair at the second point, the corner.
    const CVector3 vLeft = PositionOf(draw.Vertex<SVertexPCT2>(2)),
                   vRight = PositionOf(draw.Vertex<SVertexPCT2>(3));
    // Worked: the mean of +x and +y is (h, h) with h = sqrt(0.5), about 0.707; the side across it
    // is (-h, h), so the left edge 1 unit away is (1 + h, -h) and the right (1 - h, h).
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(1.0f + h, vLeft.x, 1e-5f);
    EXPECT_NEAR(-h, vLeft.y, 1e-5f);
    EXPECT_NEAR(1.0f - h, vRight.x, 1e-5f);
    EXPECT_NEAR(h, vRight.y, 1e-5f);
}

TEST(PolylineRibbon, ClosedRepeatsTheFirstPair)
{
    auto pDevice = MakeDevice();
    CPolyline polyline;
    Fill(&polyline,
         {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f),
          CVector3(0.0f, 1.0f, 0.0f)},
         1);
    // Four points, closed: four pairs plus the first pair again make 10 vertices and 8 triangles.
    ASSERT_EQ(1, polyline.BuildRibbon(pDevice.get(), kViewer, 0.1f, 0xFF00FF00u));
    const auto& draw = pDevice->GetDraws()[0];
    ASSERT_EQ(10, draw.GetVertexCount());
    EXPECT_EQ(8, draw.nPrimitiveCount);
    for (int i = 0; i < 2; ++i) {
        // memcmp compares every byte, so the repeated pair carries the first pair's texture
        // coordinates and colour as well as its position.
        const SVertexPCT2 a = draw.Vertex<SVertexPCT2>(i), b = draw.Vertex<SVertexPCT2>(8 + i);
        EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(a))) << i;
    }
    // At the first corner the closing segment counts: the side is diagonal.
    const CVector3 vLeft = PositionOf(draw.Vertex<SVertexPCT2>(0));
    // Worked: at (0, 0) the closing segment arrives going -y and the next one leaves going +x;
    // their mean is along (1, -1), so the side runs along (1, 1) and the edge vertex has x equal
    // to y, off the origin.
    EXPECT_NEAR(vLeft.x, vLeft.y, 1e-6f);
    EXPECT_GT(std::fabs(vLeft.x), 0.01f);
}

TEST(PolylineRibbon, RefusesShortPathsAndSmallBuffers)
{
    CPolyline polyline;
    Fill(&polyline, {CVector3(0.0f, 0.0f, 0.0f)});
    // This PCT2 buffer holds 8 vertices, 4 pairs.
    auto pDevice = MakeDevice(8);
    // One point makes no segment, so nothing is drawn and the call answers 0.
    EXPECT_EQ(0, polyline.BuildRibbon(pDevice.get(), kViewer, 0.1f, 0u));

    Fill(&polyline, {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), CVector3(2.0f, 0.0f, 0.0f),
                     CVector3(3.0f, 0.0f, 0.0f)});
    EXPECT_EQ(0, polyline.BuildRibbon(nullptr, kViewer, 0.1f, 0u));
    EXPECT_EQ(1, polyline.BuildRibbon(pDevice.get(), kViewer, 0.1f, 0u)); // 8 vertices fit exactly
    polyline.SetClosed(1);
    // Closing adds a fifth pair, 10 vertices, more than the 8 the buffer holds, and the call
    // answers 0.
    EXPECT_EQ(0, polyline.BuildRibbon(pDevice.get(), kViewer, 0.1f, 0u)); // 10 do not
    polyline.SetClosed(0);
    polyline.AddPoint(CVector3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(0, polyline.BuildRibbon(pDevice.get(), kViewer, 0.1f, 0u));
    // Only the 4-point open call drew; none of the refused calls left a draw behind.
    EXPECT_EQ(1u, pDevice->GetDraws().size());

    // A count of 0 leaves the device with no PCT2 buffer at all, so there is nowhere to write the
    // ribbon.
    auto pNoBuffer = MakeDevice(0);
    EXPECT_EQ(0, polyline.BuildRibbon(pNoBuffer.get(), kViewer, 0.1f, 0u));
}

TEST(PolylineRibbon, DegeneratePathsStayFiniteAndKeepTheirWidth)
{
    const struct {
        const char* pszName;
        std::vector<CVector3> aPoints;
        CVector3 vViewer;
        bool bFullWidth;
    } aCases[] = {
        {"equal neighbours",
         {CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f),
          CVector3(1.0f, 0.0f, 0.0f), CVector3(2.0f, 1.0f, 0.0f), CVector3(2.0f, 1.0f, 0.0f)},
         kViewer,
         true},
        {"turning straight back",
         {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), CVector3(0.0f, 0.0f, 0.0f)},
         kViewer,
         true},
        {"viewer on the path's line",
         {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), CVector3(2.0f, 0.0f, 0.0f)},
         CVector3(-5.0f, 0.0f, 0.0f),
         false},
        {"viewer on one point",
         {CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), CVector3(2.0f, 1.0f, 0.0f),
          CVector3(3.0f, 3.0f, 0.0f)},
         CVector3(1.0f, 0.0f, 0.0f),
         true},
        {"all points equal",
         {CVector3(1.0f, 1.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f), CVector3(1.0f, 1.0f, 0.0f)},
         kViewer,
         false},
    };
    for (const auto& c : aCases) {
        // Each path is built open and closed, since closing adds a segment that meets both the
        // first and the last point.
        for (int bClosed = 0; bClosed < 2; ++bClosed) {
            // A fresh device per run keeps GetDraws()[0] this run's draw.
            auto pDevice = MakeDevice();
            CPolyline polyline;
            Fill(&polyline, c.aPoints, bClosed);
            ASSERT_EQ(1, polyline.BuildRibbon(pDevice.get(), c.vViewer, 0.5f, 0xFFFFFFFFu)) << c.pszName;
            const auto& draw = pDevice->GetDraws()[0];
            // Steps over left-right pairs; each coordinate has to stay finite even where
            // directions cancel or vanish.
            for (int i = 0; i + 1 < draw.GetVertexCount(); i += 2) {
                const SVertexPCT2 a = draw.Vertex<SVertexPCT2>(i), b = draw.Vertex<SVertexPCT2>(i + 1);
                ASSERT_TRUE(IsFinite(a) && IsFinite(b)) << c.pszName << " " << bClosed << " " << i;
                // Full width means the pair is exactly 0.5 apart; the two other cases, a viewer on
                // the path's line and all points equal, only need finite vertices.
                if (c.bFullWidth) {
                    EXPECT_NEAR(0.5f, (PositionOf(b) - PositionOf(a)).Length(), 1e-5f)
                        << c.pszName << " " << bClosed << " " << i;
                }
            }
        }
    }
}
