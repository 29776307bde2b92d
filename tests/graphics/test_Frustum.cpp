// Visibility of spheres and oriented boxes against the planes of a frustum.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/CFrustum.h"

namespace {

// The cube -1..1 as six planes whose normals point inwards.
CFrustum MakeUnitCube()
{
    CFrustum frustum;
    frustum.AddPlane({1.0f, 0.0f, 0.0f, 1.0f});
    frustum.AddPlane({-1.0f, 0.0f, 0.0f, 1.0f});
    frustum.AddPlane({0.0f, 1.0f, 0.0f, 1.0f});
    frustum.AddPlane({0.0f, -1.0f, 0.0f, 1.0f});
    frustum.AddPlane({0.0f, 0.0f, 1.0f, 1.0f});
    frustum.AddPlane({0.0f, 0.0f, -1.0f, 1.0f});
    return frustum;
}

COrientedBox MakeBox(const CVector3& vCentre, const CVector3& vHalf)
{
    COrientedBox box;
    box.vCentre = vCentre;
    box.vHalfExtents = vHalf;
    return box;
}

} // namespace

TEST(Frustum, SpheresOnAndAcrossPlanes)
{
    const CFrustum frustum = MakeUnitCube();
    struct {
        CVector3 vCentre;
        float fRadius;
        int bVisible;
    } const kCases[] = {
        {{0.0f, 0.0f, 0.0f}, 0.1f, 1},   // inside
        {{1.5f, 0.0f, 0.0f}, 0.5f, 1},   // touching the x = 1 plane from outside
        {{1.5f, 0.0f, 0.0f}, 0.49f, 0},  // just short of it
        {{0.0f, -1.2f, 0.0f}, 0.5f, 1},  // across the y = -1 plane
        {{0.0f, 0.0f, 3.0f}, 1.0f, 0},   // wholly behind the z = 1 plane
        {{5.0f, 5.0f, 0.0f}, 100.0f, 1}, // around everything
        // Outside two planes' corner region but within the radius of each:
        // counted as visible (each plane is tested alone).
        {{1.6f, 1.6f, 0.0f}, 0.7f, 1},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.bVisible, frustum.SphereVisible(c.vCentre, c.fRadius))
            << c.vCentre.x << " " << c.vCentre.y << " " << c.vCentre.z << " r " << c.fRadius;
    }
}

TEST(Frustum, BoxesOnAndAcrossPlanes)
{
    const CFrustum frustum = MakeUnitCube();
    struct {
        COrientedBox box;
        int bVisible;
    } const kCases[] = {
        {MakeBox({0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}), 1},  // inside
        {MakeBox({1.2f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}), 1},  // straddling x = 1
        {MakeBox({1.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}), 1},  // touching x = 1 (corners on it)
        {MakeBox({1.6f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}), 0},  // wholly behind x = 1
        {MakeBox({0.0f, 0.0f, -4.0f}, {1.0f, 1.0f, 2.0f}), 0}, // wholly behind z = -1
        {MakeBox({0.0f, 0.0f, 0.0f}, {9.0f, 9.0f, 9.0f}), 1},  // around the volume
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.bVisible, frustum.BoxVisible(c.box)) << c.box.vCentre.x << " " << c.box.vCentre.z;
    }

    // A box turned by 45 degrees about z: its corner reaches across x = 1
    // although its centre is further out than its half extent.
    COrientedBox turned = MakeBox({1.6f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    const float s = std::sqrt(0.5f);
    turned.aAxes[0] = CVector3(s, s, 0.0f);
    turned.aAxes[1] = CVector3(-s, s, 0.0f);
    EXPECT_EQ(1, frustum.BoxVisible(turned));
    turned.vCentre.x = 1.8f;
    EXPECT_EQ(0, frustum.BoxVisible(turned));
}

TEST(Frustum, EmptyFrustumSeesEverythingAndPlanesCanBeReplaced)
{
    CFrustum frustum;
    EXPECT_EQ(1, frustum.SphereVisible(CVector3(1e6f, 0.0f, 0.0f), 0.0f));
    EXPECT_EQ(1, frustum.BoxVisible(MakeBox({-1e6f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f})));
    const CRenderPlane aPlanes[2] = {{0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f, 10.0f}};
    frustum.SetPlanes(aPlanes, 2);
    ASSERT_EQ(2, frustum.GetPlaneCount());
    EXPECT_FLOAT_EQ(7.0f, CFrustum::PlaneDistance(frustum.GetPlane(1), CVector3(5.0f, 5.0f, 3.0f)));
    EXPECT_EQ(0, frustum.SphereVisible(CVector3(0.0f, 0.0f, 12.0f), 1.0f));
    frustum.Clear();
    EXPECT_EQ(1, frustum.SphereVisible(CVector3(0.0f, 0.0f, 12.0f), 1.0f));
}
