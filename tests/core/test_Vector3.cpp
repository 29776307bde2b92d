/*
 * Checks CVector3 and the float helpers with GoogleTest: default construction and memory layout,
 * the copying arithmetic against a table of expected vectors, the in-place forms that change the
 * vector and return the result, normalisation including the zero vector, exact inequality and
 * indexed access, then FloatPowInt and the trig, arc-sine and square-root wrappers at their edges.
 */
#include "core/CQuaternion.h"
#include "core/CVector3.h"
#include "core/MathUtil.h"
#include "test_MatrixCompare.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using mathtest::VectorNear;

TEST(Vector3, DefaultIsZeroAndLayoutIsThreeFloats)
{
    CVector3 v;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    CVector3 a[2] = {CVector3(1, 2, 3), CVector3(4, 5, 6)};
    // Indexing through a float pointer relies on each vector being exactly three contiguous floats
    // with no padding: index 4 is a[1].y, which is 5.
    const float* pf = &a[0].x;
    EXPECT_EQ(pf[4], 5.0f);
}

TEST(Vector3, ArithmeticTable)
{
    const CVector3 a(1, 2, 3), b(-4, 0.5f, 2);
    struct Case {
        const char* pszWhat;
        CVector3 actual;
        CVector3 expected;
    };
    // Each result is computed when the array is built and reported by name on failure; the
    // operators case traces as (a+b)*2 = (-6, 5, 10), minus b/2 = (-2, 0.25, 1), giving (-4, 4.75,
    // 9).
    const Case cases[] = {
        {"Add", a.Add(b), CVector3(-3, 2.5f, 5)},
        {"Sub", a.Sub(b), CVector3(5, 1.5f, 1)},
        {"Scaled", a.Scaled(2), CVector3(2, 4, 6)},
        {"ScaledVector", ScaledVector(-1, a), CVector3(-1, -2, -3)},
        {"Divided", a.Divided(2), CVector3(0.5f, 1, 1.5f)},
        {"Negated", a.Negated(), CVector3(-1, -2, -3)},
        // Left-handed basis: x cross y is z, y cross z is x, z cross x is y.
        {"Cross x y", CVector3(1, 0, 0).Cross(CVector3(0, 1, 0)), CVector3(0, 0, 1)},
        {"Cross y z", CVector3(0, 1, 0).Cross(CVector3(0, 0, 1)), CVector3(1, 0, 0)},
        {"Cross z x", CVector3(0, 0, 1).Cross(CVector3(1, 0, 0)), CVector3(0, 1, 0)},
        {"Cross a b", a.Cross(b), CVector3(2 * 2 - 3 * 0.5f, 3 * -4 - 1 * 2, 1 * 0.5f - 2 * -4)},
        {"operators", (a + b) * 2 - b / 2, CVector3(-4, 4.75f, 9)},
    };
    for (const Case& c : cases) EXPECT_TRUE(VectorNear(c.actual, c.expected)) << c.pszWhat;
    EXPECT_EQ(a.Dot(b), -4 + 1 + 6);
    // 9 + 16 + 144 = 169, whose root 13 is exact, so no tolerance is needed.
    EXPECT_EQ(CVector3(3, 4, 12).Length(), 13.0f);
    EXPECT_EQ(a.LengthSquared(), 14.0f);
}

TEST(Vector3, InPlaceOperationsChangeThisAndAnswerTheResult)
{
    CVector3 v(1, 2, 3);
    // AddAssign both changes v and returns the new value, which the next line confirms.
    EXPECT_TRUE(VectorNear(v.AddAssign(CVector3(1, 1, 1)), CVector3(2, 3, 4)));
    EXPECT_TRUE(VectorNear(v, CVector3(2, 3, 4)));
    EXPECT_TRUE(VectorNear(v.SubAssign(CVector3(2, 2, 2)), CVector3(0, 1, 2)));
    EXPECT_TRUE(VectorNear(v.Scale(3), CVector3(0, 3, 6)));
    EXPECT_TRUE(VectorNear(v.DivAssign(3), CVector3(0, 1, 2)));
    EXPECT_TRUE(VectorNear(v, CVector3(0, 1, 2)));
}

TEST(Vector3, NormalizeMakesUnitLengthAndKeepsZero)
{
    CVector3 v(0, 3, 4);
    EXPECT_TRUE(VectorNear(v.Normalize(), CVector3(0, 0.6f, 0.8f)));
    CVector3 zero;
    // Normalizing the zero vector must leave zeros, not NaNs from dividing by a zero length.
    zero.Normalize();
    EXPECT_FALSE(zero.NotEqual(CVector3(0, 0, 0)));
    EXPECT_TRUE(std::isfinite(zero.x) && std::isfinite(zero.y) && std::isfinite(zero.z));
}

TEST(Vector3, NotEqualIsExactAndAtIndexesComponents)
{
    CVector3 v(1, 2, 3);
    EXPECT_FALSE(v.NotEqual(CVector3(1, 2, 3)));
    // One ulp above 3 already counts as different, so NotEqual has no tolerance.
    EXPECT_TRUE(v.NotEqual(CVector3(1, 2, std::nextafter(3.0f, 4.0f))));
    EXPECT_TRUE(v.NotEqual(CVector3(0, 2, 3)));
    EXPECT_EQ(v.At(0), 1.0f);
    EXPECT_EQ(v.At(1), 2.0f);
    EXPECT_EQ(v.At(2), 3.0f);
    EXPECT_EQ(v.GetX(), 1.0f);
    // At returns a writable reference to the component.
    v.At(1) = 7;
    EXPECT_EQ(v.y, 7.0f);
}

TEST(FloatHelpers, FloatPowIntTable)
{
    struct Case {
        float x;
        int n;
        float expected;
    };
    // Base 1 and -1 probe the exponent extremes; INT_MIN is even, so (-1)^INT_MIN is 1, while odd
    // INT_MAX gives -1.
    const Case cases[] = {
        {2, 0, 1},       {0, 0, 1},       {2, 1, 2},        {2, 10, 1024},     {2, -2, 0.25f},
        {-3, 3, -27},    {-3, 4, 81},     {0.5f, -3, 8},    {10, -1, 0.1f},    {1.5f, 2, 2.25f},
        {1, INT_MAX, 1}, {1, INT_MIN, 1}, {-1, INT_MIN, 1}, {-1, INT_MAX, -1},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(FloatPowInt(c.x, c.n), c.expected) << c.x << "^" << c.n;
    // Zero to a negative power yields infinity rather than failing.
    EXPECT_EQ(FloatPowInt(0, -1), INFINITY);
}

TEST(FloatHelpers, TrigonometryAndClampedArcSine)
{
    EXPECT_FLOAT_EQ(FloatSin(kHalfPi), 1.0f);
    EXPECT_FLOAT_EQ(Sine(kHalfPi), 1.0f);
    EXPECT_NEAR(FloatCos(kHalfPi), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Cosine(0), 1.0f);
    EXPECT_EQ(FloatAbs(-2.5f), 2.5f);
    EXPECT_FLOAT_EQ(FloatAsin(0.5f), kPi / 6);
    // A sine that rounding pushed past 1 still gives a finite angle.
    EXPECT_FLOAT_EQ(FloatAsin(1.0000001f), kHalfPi);
    EXPECT_FLOAT_EQ(FloatAsin(-1.5f), -kHalfPi);
    EXPECT_FLOAT_EQ(FloatAcos(1.0000001f), 0.0f);
    // A slightly negative argument gives 0 instead of NaN.
    EXPECT_EQ(FloatSqrt(-1e-9f), 0.0f);
    EXPECT_EQ(FloatSqrt(9), 3.0f);
}
