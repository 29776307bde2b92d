/*
 * Pins the CRandom generator's output: seed 1 must give hand-worked first values, and a long run
 * must keep Next within 0..kRandMax and NextUnit within 0..1. Seed and Next are static calls, so
 * each test reseeds before reading.
 */
#include "core/CRandom.h"

#include <gtest/gtest.h>

// Worked out by hand: state = state * 214013 + 2531011 (mod 2^32), result =
// bits 16..30. Seed 1: 1 * 214013 + 2531011 = 2745024, 2745024 >> 16 = 41;
// 2745024 * 214013 + 2531011 = 3357800067 (mod 2^32), >> 16 = 51235, & 0x7FFF = 18467.
TEST(Random, FirstValuesForSeedOne)
{
    CRandom::Seed(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(CRandom::Next(), value);
}

TEST(Random, SeedingRestartsTheSequenceAndValuesStayInRange)
{
    CRandom::Seed(12345);
    int first = CRandom::Next();
    for (int i = 0; i < 10000; ++i) {
        int n = CRandom::Next();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, kRandMax);
        float f = CRandom::NextUnit();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    CRandom::Seed(12345);
    EXPECT_EQ(CRandom::Next(), first);
    CRandom::Seed(0);
    // With seed 0 the first state is the increment alone, and 2531011 >> 16 gives 38.
    EXPECT_EQ(CRandom::Next(), 2531011 >> 16);
}
