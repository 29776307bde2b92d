/*
 * Pins the conventions of CMatrix. Points are row vectors multiplied on the left, rotations are
 * left-handed, and in a product the left matrix applies first. The tests cover when TransformPoint
 * divides by w, inversion and its failure on singular input, and transposition. They also check
 * look-at and perspective matrices against values worked out by hand. The helpers build matrices
 * through the setters on a default, all-zero matrix, and AllFinite catches any NaN or infinity
 * that a degenerate input could leave behind.
 */
#include "core/CMatrix.h"
#include "core/MathUtil.h"
#include "test_MatrixCompare.h"

#include <gtest/gtest.h>

#include <cmath>

using mathtest::MatrixNear;
using mathtest::VectorNear;

namespace {

// Axis 0, 1, 2 stands for x, y, z; any other number leaves the all-zero default.
CMatrix Rotation(int nAxis, float a)
{
    CMatrix m;
    if (nAxis == 0) m.SetRotationX(a);
    if (nAxis == 1) m.SetRotationY(a);
    if (nAxis == 2) m.SetRotationZ(a);
    return m;
}

CMatrix Translation(float x, float y, float z)
{
    CMatrix m;
    m.SetTranslation(x, y, z);
    return m;
}

CMatrix Scaling(float x, float y, float z)
{
    CMatrix m;
    m.SetScale(x, y, z);
    return m;
}

bool AllFinite(const CMatrix& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.m[r][c])) return false;
    return true;
}

} // namespace

TEST(Matrix, DefaultIsZeroAndIdentityHasOnesOnTheDiagonal)
{
    CMatrix zero;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(zero.m[r][c], 0.0f);
    CMatrix id = CMatrix::Identity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(id.m[r][c], r == c ? 1.0f : 0.0f);
}

// Row vectors, left-handed: a positive turn about z takes x to y, about x
// takes y to z, about y takes z to x.
TEST(Matrix, AxisRotationsMapKnownPoints)
{
    struct Case {
        int nAxis;
        float fAngle;
        CVector3 point;
        CVector3 expected;
    };
    // For example, a quarter turn about y takes (0, 0, 2) to (2 sin 45, 0, 2 cos 45), that is (√2,
    // 0, √2).
    const Case cases[] = {
        {2, kPi / 2, CVector3(1, 0, 0), CVector3(0, 1, 0)},
        {2, -kPi / 2, CVector3(1, 0, 0), CVector3(0, -1, 0)},
        {2, kPi, CVector3(1, 2, 3), CVector3(-1, -2, 3)},
        {0, kPi / 2, CVector3(0, 1, 0), CVector3(0, 0, 1)},
        {0, kPi / 2, CVector3(0, 0, 1), CVector3(0, -1, 0)},
        {0, kPi, CVector3(1, 2, 3), CVector3(1, -2, -3)},
        {1, kPi / 2, CVector3(0, 0, 1), CVector3(1, 0, 0)},
        {1, kPi / 2, CVector3(1, 0, 0), CVector3(0, 0, -1)},
        {1, kPi / 4, CVector3(0, 0, 2), CVector3(std::sqrt(2.0f), 0, std::sqrt(2.0f))},
    };
    // A rotation has no translation, so TransformPoint, operator* and TransformVector must all
    // give the same result.
    for (const Case& c : cases) {
        CMatrix m = Rotation(c.nAxis, c.fAngle);
        EXPECT_TRUE(VectorNear(m.TransformPoint(c.point), c.expected))
            << "axis " << c.nAxis << " " << c.fAngle;
        EXPECT_TRUE(VectorNear(c.point * m, c.expected)) << "operator*, axis " << c.nAxis;
        EXPECT_TRUE(VectorNear(m.TransformVector(c.point), c.expected)) << "vector, axis " << c.nAxis;
    }
}

TEST(Matrix, ProductAppliesTheLeftMatrixFirst)
{
    // Translate by (1, 0, 0), then turn 90 degrees about z: the origin ends at (0, 1, 0).
    CMatrix m = Translation(1, 0, 0) * Rotation(2, kPi / 2);
    EXPECT_TRUE(VectorNear(m.TransformPoint(CVector3()), CVector3(0, 1, 0)));
    // In the reverse order the origin stays put under the turn and is then moved to (1, 0, 0).
    CMatrix n = Rotation(2, kPi / 2) * Translation(1, 0, 0);
    EXPECT_TRUE(VectorNear(n.TransformPoint(CVector3()), CVector3(1, 0, 0)));
    // Vectors ignore the translation.
    EXPECT_TRUE(VectorNear(m.TransformVector(CVector3(1, 0, 0)), CVector3(0, 1, 0)));
    EXPECT_TRUE(VectorNear(Scaling(2, 3, 4).TransformPoint(CVector3(1, 1, 1)), CVector3(2, 3, 4)));
}

TEST(Matrix, TransformPointDividesOnlyWhenWIsNotOneOrZero)
{
    // Affine: last column (0, 0, 0, 1), no division.
    CMatrix affine = Translation(1, 2, 3);
    // Seeded with -5 so the test proves TransformPointW writes w.
    float w = -5;
    EXPECT_TRUE(VectorNear(affine.TransformPointW(CVector3(1, 1, 1), &w), CVector3(2, 3, 4)));
    EXPECT_EQ(w, 1.0f);
    EXPECT_TRUE(VectorNear(affine.TransformPoint(CVector3(1, 1, 1)), CVector3(2, 3, 4)));

    CMatrix scaleW = CMatrix::Identity();
    scaleW.m[3][3] = 2; // w = 2
    // With w = 2, (2, 4, 6) divides to (1, 2, 3); TransformPointW accepts a null w pointer and
    // returns the undivided product.
    EXPECT_TRUE(VectorNear(scaleW.TransformPoint(CVector3(2, 4, 6)), CVector3(1, 2, 3)));
    EXPECT_TRUE(VectorNear(scaleW.TransformPointW(CVector3(2, 4, 6), nullptr), CVector3(2, 4, 6)));

    // w = 0 (a point at infinity): the undivided product, never infinities.
    CMatrix zeroW = CMatrix::Identity();
    zeroW.m[3][3] = 0;
    CVector3 p = zeroW.TransformPoint(CVector3(2, 4, 6));
    EXPECT_TRUE(VectorNear(p, CVector3(2, 4, 6)));
}

TEST(Matrix, InverseTimesMatrixIsIdentity)
{
    // The mixed products combine non-uniform scale, rotation and translation; the tolerance of
    // 1e-4 allows for float error piling up through the products.
    const CMatrix cases[] = {
        CMatrix::Identity(),
        Translation(3, -4, 5),
        Rotation(0, 0.3f),
        Rotation(1, -2.1f),
        Rotation(2, kPi),
        Scaling(2, 0.5f, -4),
        Scaling(0.01f, 100, 1) * Rotation(0, 1) * Translation(-7, 8, 9),
        Rotation(2, 0.4f) * Translation(1, 2, 3) * Rotation(1, -1.3f) * Scaling(3, 3, 3),
    };
    int n = 0;
    for (const CMatrix& m : cases) {
        CMatrix inv = m;
        // Inverse works in place and answers 1 on success, so it runs on a copy and the original
        // stays for the checks.
        EXPECT_EQ(inv.Inverse(), 1) << "case " << n;
        EXPECT_TRUE(MatrixNear(m * inv, CMatrix::Identity(), 1e-4f)) << "case " << n;
        EXPECT_TRUE(MatrixNear(inv * m, CMatrix::Identity(), 1e-4f)) << "case " << n;
        ++n;
    }
    // A projection is invertible too (not affine).
    CMatrix proj;
    // The arguments are field of view, aspect, near, far, then 1 for left-handed.
    ASSERT_EQ(proj.SetPerspective(1.0f, 1.5f, 0.5f, 100, 1), 1);
    CMatrix inv = proj;
    ASSERT_EQ(inv.Inverse(), 1);
    EXPECT_TRUE(MatrixNear(proj * inv, CMatrix::Identity(), 1e-4f));
}

TEST(Matrix, InverseOfSingularMatrixLeavesItUnchanged)
{
    // The all-zero default, a zero scale on y, and a scale whose diagonal product, 1e-90, is below
    // float range; each must answer 0 and leave every entry exactly unchanged.
    const CMatrix cases[] = {CMatrix(), Scaling(1, 0, 1), Scaling(1e-30f, 1e-30f, 1e-30f)};
    for (const CMatrix& m : cases) {
        CMatrix inv = m;
        EXPECT_EQ(inv.Inverse(), 0);
        EXPECT_TRUE(MatrixNear(inv, m, 0));
        EXPECT_TRUE(AllFinite(inv));
    }
}

TEST(Matrix, TransposeSwapsRowsAndColumns)
{
    CMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(r * 4 + c);
    m.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], static_cast<float>(c * 4 + r));
}

// Worked out by hand from the axes: z towards the target (away from it when
// right-handed), x = up x z, y = z x x, row 3 = minus each axis dotted with the eye.
TEST(Matrix, LookAtAgainstHandComputedValues)
{
    struct Case {
        const char* pszWhat;
        CVector3 eye, target, up;
        int bLeftHanded;
        float expected[4][4];
    };
    // The axes are stored as columns: in the -x case, z = (-1, 0, 0) and x = (0, 1, 0) x (-1, 0,
    // 0) = (0, 0, 1), so row 0 reads (x.x, y.x, z.x) = (0, 0, -1) and row 3 ends in -(z · eye) =
    // 3.
    const Case cases[] = {
        {"left-handed along +z",
         CVector3(0, 0, -5),
         CVector3(0, 0, 0),
         CVector3(0, 1, 0),
         1,
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}}},
        {"left-handed along -x",
         CVector3(3, 0, 0),
         CVector3(0, 0, 0),
         CVector3(0, 1, 0),
         1,
         {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 3, 1}}},
        {"right-handed along -x",
         CVector3(3, 0, 0),
         CVector3(0, 0, 0),
         CVector3(0, 1, 0),
         0,
         {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, -3, 1}}},
        {"left-handed from above, up z",
         CVector3(1, 2, 10),
         CVector3(1, 2, 0),
         CVector3(0, 0, 1),
         1,
         // z = (0, 0, -1); up x z = (0, 0, 1) x (0, 0, -1) = 0: the degenerate
         // case gives zero x and y axes, but stays finite.
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, -1, 0}, {0, 0, 10, 1}}},
        {"left-handed from above, up y",
         CVector3(1, 2, 10),
         CVector3(1, 2, 0),
         CVector3(0, 1, 0),
         1,
         // z = (0, 0, -1); x = (0, 1, 0) x (0, 0, -1) = (-1, 0, 0); y = z x x = (0, 1, 0).
         {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {1, -2, 10, 1}}},
    };
    for (const Case& c : cases) {
        CMatrix m;
        m.SetLookAt(c.eye, c.target, c.up, c.bLeftHanded);
        CMatrix expected;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) expected.m[r][k] = c.expected[r][k];
        EXPECT_TRUE(MatrixNear(m, expected)) << c.pszWhat;
        EXPECT_TRUE(AllFinite(m)) << c.pszWhat;
    }
    // The eye lands on the origin, the target in front (+z) at its distance.
    CMatrix view;
    // The target is 3 along x and 4 along y from the eye, a distance of 5.
    view.SetLookAt(CVector3(1, 2, 3), CVector3(4, 6, 3), CVector3(0, 0, 1), 1);
    EXPECT_TRUE(VectorNear(view.TransformPoint(CVector3(1, 2, 3)), CVector3()));
    EXPECT_TRUE(VectorNear(view.TransformPoint(CVector3(4, 6, 3)), CVector3(0, 0, 5)));
}

TEST(Matrix, PerspectiveAgainstHandComputedValuesAndDepthRange)
{
    // fov 90 degrees: cot 45 = 1; aspect 2; near 1, far 11.
    CMatrix lh;
    ASSERT_EQ(lh.SetPerspective(kPi / 2, 2, 1, 11, 1), 1);
    // The expected entries are cot(fov/2) / aspect = 0.5, far / (far - near) = 11 / 10 = 1.1 and
    // -near * far / (far - near) = -1.1. For z = 1 this gives 1.1 - 1.1 = 0 with w = 1; for z = 11
    // it gives 12.1 - 1.1 = 11, divided by w = 11 to 1.
    CMatrix expectedLH;
    expectedLH.m[0][0] = 0.5f;
    expectedLH.m[1][1] = 1;
    expectedLH.m[2][2] = 1.1f;
    expectedLH.m[2][3] = 1;
    expectedLH.m[3][2] = -1.1f;
    EXPECT_TRUE(MatrixNear(lh, expectedLH));
    EXPECT_NEAR(lh.TransformPoint(CVector3(0, 0, 1)).z, 0.0f, 1e-6f);
    EXPECT_NEAR(lh.TransformPoint(CVector3(0, 0, 11)).z, 1.0f, 1e-6f);
    EXPECT_TRUE(VectorNear(lh.TransformPoint(CVector3(2, 1, 1)), CVector3(1, 1, 0)));

    CMatrix rh;
    ASSERT_EQ(rh.SetPerspective(kPi / 2, 2, 1, 11, 0), 1);
    // Right-handed flips the signs of the z scale and of the w column, so depth runs along -z: z =
    // -11 gives 12.1 - 1.1 = 11 and w = 11, hence depth 1.
    CMatrix expectedRH;
    expectedRH.m[0][0] = 0.5f;
    expectedRH.m[1][1] = 1;
    expectedRH.m[2][2] = -1.1f;
    expectedRH.m[2][3] = -1;
    expectedRH.m[3][2] = -1.1f;
    EXPECT_TRUE(MatrixNear(rh, expectedRH));
    EXPECT_NEAR(rh.TransformPoint(CVector3(0, 0, -1)).z, 0.0f, 1e-6f);
    EXPECT_NEAR(rh.TransformPoint(CVector3(0, 0, -11)).z, 1.0f, 1e-6f);
}

TEST(Matrix, DegeneratePerspectiveGivesIdentity)
{
    struct Case {
        const char* pszWhat;
        float fFov, fAspect, fNear, fFar;
    };
    const Case cases[] = {
        {"near equals far", 1, 1, 5, 5},
        {"zero field of view", 0, 1, 1, 10},
        {"zero aspect", 1, 0, 1, 10},
    };
    for (const Case& c : cases)
        for (int bLeftHanded : {0, 1}) {
            // Starting from a scaling makes the reset to identity visible; each degenerate input
            // must answer 0 for both handednesses.
            CMatrix m = Scaling(7, 7, 7);
            EXPECT_EQ(m.SetPerspective(c.fFov, c.fAspect, c.fNear, c.fFar, bLeftHanded), 0) << c.pszWhat;
            EXPECT_TRUE(MatrixNear(m, CMatrix::Identity(), 0)) << c.pszWhat;
        }
}
