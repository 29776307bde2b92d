// The collision volumes of models: the editor's placement test in the x-y
// plane, picking rays and frustum visibility.
#include <gtest/gtest.h>

#include "graphics/CFrustum.h"
#include "test_ModelFixtures.h"

using namespace modeltest;

namespace {

// Builds a placement matrix from a translation alone.
CMatrix Translation(float x, float y, float z)
{
    CMatrix m;
    m.SetTranslation(x, y, z);
    return m;
}

// Multiplies scale by translation, so the scale is applied first and the offset is not scaled. A
// unit sphere at the origin ends up with radius 2, centred at (x, y, z).
CMatrix ScaleThenTranslate(float s, float x, float y, float z)
{
    CMatrix scale;
    scale.SetScale(s, s, s);
    return scale * Translation(x, y, z);
}

// Takes degrees and converts them to radians for SetRotationZ.
CMatrix RotationZ(float fDegrees)
{
    CMatrix m;
    m.SetRotationZ(fDegrees * kPi / 180.0f);
    return m;
}

// The spheres and boxes of one test model, given in model space and passed to MakeVolumeModel.
struct SVolumes {
    std::vector<CModelSphere> aSpheres;
    std::vector<COrientedBox> aBoxes;
};

} // namespace

// Every case is checked in both orders and must give the same answer, so Overlaps has to be
// symmetric in its two models.
TEST(ModelCollision, OverlapTable)
{
    struct SCase {
        const char* pszName;
        SVolumes a;
        CMatrix placeA;
        SVolumes b;
        CMatrix placeB;
        int bExpected;
    };
    // Take the 45 degree box with half extents 1 by 0.1. The point (0.9, 0) lies about 0.64 from
    // its long axis, well past 0.1 plus the sphere's 0.1, while (0.6, 0.6) lies on that axis. Two
    // such boxes offset by (0.5, -0.5) are 0.71 apart along their shared short axis, but their
    // projections overlap on the world x and y axes. So only the boxes' own axes separate them.
    const CMatrix I = CMatrix::Identity();
    // Take a sphere of radius 0.5 against the box with half extents 1 by 0.5. From (1.3, 0.8) the
    // nearest box corner (1, 0.5) is about 0.42 away, so they overlap; from (1.4, 0.9) it is about
    // 0.57 away, so they do not. Touching a box counts as an overlap, although touching spheres do
    // not.
    const SCase aCases[] = {
        // Sphere against sphere: z is ignored, touching is not overlapping.
        {"spheres apart in z only", {{Sphere(0, 0, 0, 1)}, {}}, I, {{Sphere(1.5f, 0, 10, 1)}, {}}, I, 1},
        {"spheres touching", {{Sphere(0, 0, 0, 1)}, {}}, I, {{Sphere(2, 0, 0, 1)}, {}}, I, 0},
        {"spheres placed apart",
         {{Sphere(0, 0, 0, 1)}, {}},
         Translation(3, 0, 0),
         {{Sphere(0, 0, 0, 1)}, {}},
         I,
         0},
        {"scaled sphere reaches",
         {{Sphere(0, 0, 0, 1)}, {}},
         ScaleThenTranslate(2, 2.9f, 0, 0),
         {{Sphere(0, 0, 0, 1)}, {}},
         I,
         1},
        // Sphere against box (both orders).
        {"sphere beside box", {{Sphere(1.4f, 0, 0, 0.5f)}, {}}, I, {{}, {Box(0, 0, 0, 1, 0.5f, 1)}}, I, 1},
        {"sphere clear of box", {{Sphere(1.6f, 0, 0, 0.5f)}, {}}, I, {{}, {Box(0, 0, 0, 1, 0.5f, 1)}}, I, 0},
        {"sphere touching box", {{Sphere(1.5f, 0, 0, 0.5f)}, {}}, I, {{}, {Box(0, 0, 0, 1, 0.5f, 1)}}, I, 1},
        {"sphere near corner",
         {{Sphere(1.3f, 0.8f, 0, 0.5f)}, {}},
         I,
         {{}, {Box(0, 0, 0, 1, 0.5f, 1)}},
         I,
         1},
        {"sphere off corner", {{Sphere(1.4f, 0.9f, 0, 0.5f)}, {}}, I, {{}, {Box(0, 0, 0, 1, 0.5f, 1)}}, I, 0},
        {"box against sphere", {{}, {Box(0, 0, 0, 1, 0.5f, 1)}}, I, {{Sphere(1.4f, 0, 5, 0.5f)}, {}}, I, 1},
        {"sphere inside unturned box",
         {{Sphere(0.9f, 0, 0, 0.1f)}, {}},
         I,
         {{}, {Box(0, 0, 0, 1, 0.1f, 1)}},
         I,
         1},
        {"sphere beside turned box",
         {{Sphere(0.9f, 0, 0, 0.1f)}, {}},
         I,
         {{}, {Box(0, 0, 0, 1, 0.1f, 1, 45)}},
         I,
         0},
        {"sphere along turned box",
         {{Sphere(0.6f, 0.6f, 0, 0.1f)}, {}},
         I,
         {{}, {Box(0, 0, 0, 1, 0.1f, 1, 45)}},
         I,
         1},
        {"box turned by its placement",
         {{Sphere(0.6f, 0.6f, 0, 0.1f)}, {}},
         I,
         {{}, {Box(0, 0, 0, 1, 0.1f, 1)}},
         RotationZ(45),
         1},
        // Box against box.
        {"boxes overlapping",
         {{}, {Box(0, 0, 0, 0.5f, 0.5f, 1)}},
         I,
         {{}, {Box(0.9f, 0, 0, 0.5f, 0.5f, 1)}},
         I,
         1},
        {"boxes apart", {{}, {Box(0, 0, 0, 0.5f, 0.5f, 1)}}, I, {{}, {Box(1.1f, 0, 0, 0.5f, 0.5f, 1)}}, I, 0},
        {"turned box reaching with its corner",
         {{}, {Box(0, 0, 0, 0.5f, 0.5f, 1)}},
         I,
         {{}, {Box(1.1f, 0, 0, 0.5f, 0.5f, 1, 45)}},
         I,
         1},
        {"turned box short of it",
         {{}, {Box(0, 0, 0, 0.5f, 0.5f, 1)}},
         I,
         {{}, {Box(1.25f, 0, 0, 0.5f, 0.5f, 1, 45)}},
         I,
         0},
        {"turned boxes apart on a turned axis",
         {{}, {Box(0, 0, 0, 1, 0.1f, 1, 45)}},
         I,
         {{}, {Box(0.5f, -0.5f, 0, 1, 0.1f, 1, 45)}},
         I,
         0},
        {"boxes apart in z only",
         {{}, {Box(0, 0, 0, 0.5f, 0.5f, 0.5f)}},
         I,
         {{}, {Box(0, 0, 9, 0.5f, 0.5f, 0.5f)}},
         I,
         1},
        {"no volumes", {{}, {}}, I, {{Sphere(0, 0, 0, 1)}, {}}, I, 0},
    };
    // The turned 0.5 box at x 1.1 reaches with its corner to 1.1 - 0.71 = 0.39, inside the other
    // box's 0.5; at 1.25 it stops at 0.54. One device serves all cases, and each case loads its
    // own pair of models.
    auto pDevice = MakeDevice();
    for (const SCase& c : aCases) {
        auto pA = LoadModel(pDevice.get(), MakeVolumeModel(c.a.aSpheres, c.a.aBoxes));
        auto pB = LoadModel(pDevice.get(), MakeVolumeModel(c.b.aSpheres, c.b.aBoxes));
        EXPECT_EQ(c.bExpected, pA->Overlaps(c.placeA, *pB, c.placeB)) << c.pszName;
        EXPECT_EQ(c.bExpected, pB->Overlaps(c.placeB, *pA, c.placeA)) << c.pszName << " (reversed)";
    }
}

TEST(ModelCollision, RayTable)
{
    struct SCase {
        const char* pszName;
        SVolumes volumes;
        CMatrix placement;
        CVector3 vOrigin;
        CVector3 vDirection;
        int bHit;
        float fDistance;
    };
    const CMatrix I = CMatrix::Identity();
    const CVector3 O(0, 0, 0);
    const CVector3 Z(0, 0, 1);
    // Distances are in multiples of the direction, so along (0, 0, 2) the sphere's near side at z
    // 4 is reported as 2. With the origin inside, the sphere case expects the crossing behind the
    // origin (-1), while the box case expects the far face ahead (+1).
    const SCase aCases[] = {
        {"sphere ahead", {{Sphere(0, 0, 5, 1)}, {}}, I, O, Z, 1, 4.0f},
        {"sphere missed", {{Sphere(0, 0, 5, 1)}, {}}, I, O, CVector3(0, 1, 0), 0, 0.0f},
        {"origin inside sphere", {{Sphere(0, 0, 5, 1)}, {}}, I, CVector3(0, 0, 5), Z, 1, -1.0f},
        {"sphere behind", {{Sphere(0, 0, -5, 1)}, {}}, I, O, Z, 0, 0.0f},
        {"sphere grazed", {{Sphere(1, 0, 5, 1)}, {}}, I, O, Z, 1, 5.0f},
        {"long direction", {{Sphere(0, 0, 5, 1)}, {}}, I, O, CVector3(0, 0, 2), 1, 2.0f},
        {"zero direction", {{Sphere(0, 0, 5, 1)}, {}}, I, O, O, 0, 0.0f},
        {"placed and scaled sphere",
         {{Sphere(0, 0, 0, 1)}, {}},
         ScaleThenTranslate(2, 0, 0, 10),
         O,
         Z,
         1,
         8.0f},
        {"box ahead", {{}, {Box(0, 0, 5, 1, 1, 1)}}, I, O, Z, 1, 4.0f},
        {"box behind", {{}, {Box(0, 0, -5, 1, 1, 1)}}, I, O, Z, 0, 0.0f},
        {"origin inside box", {{}, {Box(0, 0, 5, 1, 1, 1)}}, I, CVector3(0, 0, 5), Z, 1, 1.0f},
        {"parallel to a face, inside its slab",
         {{}, {Box(0, 0, 5, 1, 1, 1)}},
         I,
         CVector3(0.5f, 0, 0),
         Z,
         1,
         4.0f},
        {"parallel to a face, outside its slab",
         {{}, {Box(0, 0, 5, 1, 1, 1)}},
         I,
         CVector3(1.5f, 0, 0),
         Z,
         0,
         0.0f},
        {"along a face", {{}, {Box(0, 0, 5, 1, 1, 1)}}, I, CVector3(1, 0, 0), Z, 1, 4.0f},
        {"turned box",
         {{}, {Box(0, 0, 0, 1, 1, 1, 45)}},
         I,
         CVector3(-5, 0, 0),
         CVector3(1, 0, 0),
         1,
         5.0f - 1.41421356f},
        {"box turned by its placement",
         {{}, {Box(0, 0, 0, 1, 1, 1)}},
         RotationZ(45),
         CVector3(-5, 0, 0),
         CVector3(1, 0, 0),
         1,
         5.0f - 1.41421356f},
        {"nearest volume wins", {{Sphere(0, 0, 5, 1)}, {Box(0, 0, 3, 0.5f, 0.5f, 0.5f)}}, I, O, Z, 1, 2.5f},
        {"no volumes", {{}, {}}, I, O, Z, 0, 0.0f},
    };
    auto pDevice = MakeDevice();
    for (const SCase& c : aCases) {
        auto pModel = LoadModel(pDevice.get(), MakeVolumeModel(c.volumes.aSpheres, c.volumes.aBoxes));
        // Preset to a value no case expects, so a hit that fails to write the distance shows up.
        // Distances are compared only on hits.
        float fDistance = -123.0f;
        // The 45 degree cube of half extent 1 has a corner on the x axis at -1.414, so the ray
        // from x = -5 meets it at 5 - 1.414. With both volumes present, the box face at z 2.5
        // comes before the sphere at 4.
        EXPECT_EQ(c.bHit, pModel->IntersectRay(c.placement, c.vOrigin, c.vDirection, &fDistance))
            << c.pszName;
        if (c.bHit) {
            EXPECT_NEAR(c.fDistance, fDistance, 1e-5f) << c.pszName;
        }
    }
}

TEST(ModelCollision, FrustumSeesAnyVolumePartlyInside)
{
    // The unit cube's slab -1 <= x <= 1, -1 <= y <= 1, 0 <= z <= 10.
    CFrustum frustum;
    // Normals point inwards, and a point's distance is n·p + d, so (0, 0, -1, 10) keeps z <= 10.
    frustum.AddPlane(CRenderPlane{1, 0, 0, 1});
    frustum.AddPlane(CRenderPlane{-1, 0, 0, 1});
    frustum.AddPlane(CRenderPlane{0, 1, 0, 1});
    frustum.AddPlane(CRenderPlane{0, -1, 0, 1});
    frustum.AddPlane(CRenderPlane{0, 0, 1, 0});
    frustum.AddPlane(CRenderPlane{0, 0, -1, 10});
    auto pDevice = MakeDevice();
    // pBoth's box at (10, 0, 5) lies off the slab, so each of its volumes can be brought inside on
    // its own.
    auto pSphere = LoadModel(pDevice.get(), MakeVolumeModel({Sphere(0, 0, 0, 0.5f)}, {}));
    auto pBox = LoadModel(pDevice.get(), MakeVolumeModel({}, {Box(0, 0, 0, 0.5f, 0.5f, 0.5f)}));
    auto pBoth =
        LoadModel(pDevice.get(), MakeVolumeModel({Sphere(0, 0, 0, 0.5f)}, {Box(10, 0, 5, 0.5f, 0.5f, 0.5f)}));
    auto pNone = LoadModel(pDevice.get(), MakeVolumeModel({}, {}));
    EXPECT_EQ(1, pSphere->IsInFrustum(Translation(0, 0, 5), frustum));
    // A radius of 0.5 at x 1.4 reaches in to 0.9, inside x <= 1. At 1.6 it stops at 1.1, and at z
    // -0.6 it tops out at -0.1, below z >= 0.
    EXPECT_EQ(1, pSphere->IsInFrustum(Translation(1.4f, 0, 5), frustum)); // across a plane
    EXPECT_EQ(0, pSphere->IsInFrustum(Translation(1.6f, 0, 5), frustum));
    EXPECT_EQ(0, pSphere->IsInFrustum(Translation(0, 0, -0.6f), frustum));
    // Scaled by 2 the radius is 1, reaching in from 1.9 to 0.9.
    EXPECT_EQ(1, pSphere->IsInFrustum(ScaleThenTranslate(2, 1.9f, 0, 5), frustum));
    EXPECT_EQ(1, pBox->IsInFrustum(Translation(1.4f, 0, 5), frustum));
    EXPECT_EQ(0, pBox->IsInFrustum(Translation(1.6f, 0, 5), frustum));
    // The rotation comes before the translation, so the box turns about its own centre and its
    // corner reaches 1.6 - 0.71 = 0.89.
    EXPECT_EQ(1, pBox->IsInFrustum(RotationZ(45) * Translation(1.6f, 0, 5), frustum)); // corner reaches in
    EXPECT_EQ(1, pBoth->IsInFrustum(Translation(0, 0, 5), frustum));                   // the sphere is
    // Placed at -10, the sphere is outside, but the box moves to (0, 0, 5), inside, so one visible
    // volume is enough.
    EXPECT_EQ(1, pBoth->IsInFrustum(Translation(-10, 0, 0), frustum));                 // the box is
    // A model without volumes is reported not visible even at the slab's centre.
    EXPECT_EQ(0, pNone->IsInFrustum(Translation(0, 0, 5), frustum));
}
