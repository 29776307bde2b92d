/*
 * Gives the vector, matrix and quaternion tests gtest assertions that compare floats component by
 * component against an absolute tolerance. Each helper returns an AssertionResult, to be used
 * inside EXPECT_TRUE, so the caller can stream more context behind it with <<. On a mismatch, the
 * message carries the offending values.
 */
#pragma once
// Comparison helpers shared by the vector, quaternion and matrix tests.
#include "core/CMatrix.h"
#include "core/CQuaternion.h"
#include "core/CVector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mathtest {

// An absolute bound: the same tolerance applies whatever the size of the values, which suits unit
// vectors and rotation matrix elements.
constexpr float kTolerance = 1e-5f;

inline ::testing::AssertionResult VectorNear(const CVector3& actual, const CVector3& expected,
                                             float fTolerance = kTolerance)
{
    // Each axis is tested on its own rather than by distance, so differences of exactly the
    // tolerance on all three axes still pass.
    if (std::fabs(actual.x - expected.x) <= fTolerance && std::fabs(actual.y - expected.y) <= fTolerance &&
        std::fabs(actual.z - expected.z) <= fTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not near (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

inline ::testing::AssertionResult MatrixNear(const CMatrix& actual, const CMatrix& expected,
                                             float fTolerance = kTolerance)
{
    // All 16 elements are checked row by row, and only the first one out of tolerance is reported,
    // with its row and column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(actual.m[r][c] - expected.m[r][c]) <= fTolerance))
                return ::testing::AssertionFailure() << "element [" << r << "][" << c << "] is "
                                                     << actual.m[r][c] << ", expected " << expected.m[r][c];
    return ::testing::AssertionSuccess();
}

// Equal as rotations: q and -q describe the same turn.
inline ::testing::AssertionResult SameRotation(const CQuaternion& actual, const CQuaternion& expected,
                                               float fTolerance = kTolerance)
{
    // The components are tried as they are and then against the negated expected quaternion, so a
    // result that comes out as -q still passes.
    for (float fSign : {1.0f, -1.0f}) {
        bool bNear = true;
        for (int i = 0; i < 4; ++i)
            if (!(std::fabs(actual.At(i) - fSign * expected.At(i)) <= fTolerance)) bNear = false;
        if (bNear) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", "
                                         << actual.w << ") is not the rotation (" << expected.x << ", "
                                         << expected.y << ", " << expected.z << ", " << expected.w << ")";
}

} // namespace mathtest
