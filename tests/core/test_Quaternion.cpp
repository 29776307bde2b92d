#include "core/CMatrix.h"
#include "core/CQuaternion.h"
#include "core/MathUtil.h"
#include "test_MatrixCompare.h"

#include <gtest/gtest.h>

#include <cmath>

using mathtest::MatrixNear;
using mathtest::SameRotation;
using mathtest::VectorNear;

TEST(Quaternion, DefaultIsIdentity)
{
    CQuaternion q;
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
}

TEST(Quaternion, FromAxisAngleNormalisesTheAxis)
{
    CQuaternion q;
    q.FromAxisAngle(CVector3(0, 0, 5), kHalfPi);
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(SameRotation(q, CQuaternion(0, 0, h, h)));
    EXPECT_GT(q.w, 0.0f);
    // A zero axis gives no turn axis but finite components.
    q.FromAxisAngle(CVector3(), 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_FLOAT_EQ(q.w, std::cos(0.5f));
}

// The quaternion's matrix turns points the same way as the axis rotation
// matrices, and Rotate agrees with it.
TEST(Quaternion, MatrixAgreesWithAxisRotationsAndRotate)
{
    struct Case {
        CVector3 axis;
        int nAxis;
        float fAngle;
    };
    const Case cases[] = {
        {CVector3(1, 0, 0), 0, 0.7f},
        {CVector3(0, 1, 0), 1, -1.2f},
        {CVector3(0, 0, 1), 2, kPi / 2},
        {CVector3(0, 0, 1), 2, kPi},
    };
    const CVector3 p(0.3f, -2, 1.5f);
    for (const Case& c : cases) {
        CQuaternion q;
        q.FromAxisAngle(c.axis, c.fAngle);
        CMatrix fromQ, rot;
        fromQ.FromQuaternion(q);
        if (c.nAxis == 0) rot.SetRotationX(c.fAngle);
        if (c.nAxis == 1) rot.SetRotationY(c.fAngle);
        if (c.nAxis == 2) rot.SetRotationZ(c.fAngle);
        EXPECT_TRUE(MatrixNear(fromQ, rot)) << "axis " << c.nAxis << " angle " << c.fAngle;
        EXPECT_TRUE(VectorNear(q.Rotate(p), fromQ.TransformPoint(p))) << "axis " << c.nAxis;
    }
}

// a * b turns by b first: its matrix is M(b) * M(a) with row vectors.
TEST(Quaternion, ProductOrderMatchesMatrixProduct)
{
    CQuaternion a, b;
    a.FromAxisAngle(CVector3(0, 0, 1), 0.9f);
    b.FromAxisAngle(CVector3(1, 1, 0), -0.4f);
    CMatrix ma, mb, mab;
    ma.FromQuaternion(a);
    mb.FromQuaternion(b);
    mab.FromQuaternion(a * b);
    EXPECT_TRUE(MatrixNear(mab, mb * ma));
    CQuaternion id = a * a.Conjugated();
    EXPECT_TRUE(SameRotation(id, CQuaternion()));
}

TEST(Quaternion, NormalizeKeepsDirectionAndZeroBecomesIdentity)
{
    CQuaternion q(0, 0, 3, 4);
    q.Normalize();
    EXPECT_TRUE(SameRotation(q, CQuaternion(0, 0, 0.6f, 0.8f)));
    CQuaternion zero(0, 0, 0, 0);
    zero.Normalize();
    EXPECT_TRUE(SameRotation(zero, CQuaternion()));
}

// FromQuaternion then ToQuaternion gives the rotation back on every branch:
// positive trace, and the largest diagonal element on x, y or z (180 degree
// turns, where the trace is -1).
TEST(Quaternion, MatrixRoundTripCoversEveryBranch)
{
    struct Case {
        const char* pszWhat;
        CVector3 axis;
        float fAngle;
    };
    const Case cases[] = {
        {"identity", CVector3(1, 0, 0), 0},
        {"90 about z", CVector3(0, 0, 1), kPi / 2},
        {"small about a skew axis", CVector3(1, 2, 3), 0.3f},
        {"180 about x", CVector3(1, 0, 0), kPi},
        {"180 about y", CVector3(0, 1, 0), kPi},
        {"180 about z", CVector3(0, 0, 1), kPi},
        {"180 about the xy diagonal", CVector3(1, 1, 0), kPi},
        {"180 about the yz diagonal", CVector3(0, 1, 1), kPi},
        {"180 about the space diagonal", CVector3(1, 1, 1), kPi},
        {"170 about a skew axis", CVector3(-1, 0.2f, 3), 170 * kPi / 180},
    };
    for (const Case& c : cases) {
        CQuaternion q;
        q.FromAxisAngle(c.axis, c.fAngle);
        CMatrix m;
        m.FromQuaternion(q);
        CQuaternion back = m.ToQuaternion();
        EXPECT_TRUE(SameRotation(back, q, 1e-4f)) << c.pszWhat;
        EXPECT_NEAR(back.Length(), 1.0f, 1e-4f) << c.pszWhat;
    }
}
