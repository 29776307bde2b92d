// The fixed tick: whole ticks of 0.01 s from the frame times, the rest
// carried, at most 20 a frame.
#include <gtest/gtest.h>

#include "game/CTickClock.h"

TEST(FrameTick, AccumulatorTable)
{
    struct SRow {
        double fFrame;
        int nTicks;
        double fCarried;
    };
    // One run of frames: each row's carry goes into the next.
    const SRow rows[] = {
        {0.035, 3, 0.005},   // three ticks, 0.005 left
        {0.005, 0, 0.010},   // exactly one tick's time waits
        {0.0001, 1, 0.0001}, // and is run by the next frame
        {0.0099, 0, 0.010},  //
        {0.020, 3, 0.0},     // 0.03: three ticks, nothing left
        {0.0, 0, 0.0},
        {-1.0, 0, 0.0}, // a clock that went back counts as nothing
    };
    CTickClock clock;
    int nRow = 0;
    for (const SRow& row : rows) {
        SCOPED_TRACE("row " + std::to_string(nRow++));
        EXPECT_EQ(row.nTicks, clock.Advance(row.fFrame));
        EXPECT_NEAR(row.fCarried, clock.GetCarried(), 1e-9);
    }
}

TEST(FrameTick, ExactlyOneTickOfTimeRunsNoneThenOne)
{
    CTickClock clock;
    EXPECT_EQ(0, clock.Advance(0.01));
    EXPECT_EQ(1, clock.Advance(0.001));
    EXPECT_NEAR(0.001, clock.GetCarried(), 1e-12);
}

TEST(FrameTick, RepeatedHundredthsNeverLoseOrGainATick)
{
    // In floating point, a hundred additions of 0.01 are not 1.0; frames of
    // 0.01 s run none, two, none, two, ... and in all one tick each.
    CTickClock clock;
    int nTicks = 0;
    for (int i = 0; i < 100000; ++i) nTicks += clock.Advance(0.01f);
    EXPECT_EQ(100000, nTicks);
    EXPECT_EQ(0, clock.GetCarriedMicroseconds());
    for (int i = 0; i < 3; ++i) nTicks += clock.Advance(0.1);
    EXPECT_EQ(100030, nTicks);
}

TEST(FrameTick, ASlowFrameRunsAtMostTwentyTicksAndDropsTheRest)
{
    CTickClock clock;
    EXPECT_EQ(CTickClock::kMaxTicksPerFrame, clock.Advance(2.5049));
    EXPECT_EQ(230, clock.GetDroppedTicks());
    EXPECT_NEAR(0.0049, clock.GetCarried(), 1e-9);
    // The next frame is an ordinary one again.
    EXPECT_EQ(1, clock.Advance(0.0101));
    EXPECT_EQ(CTickClock::kMaxTicksPerFrame, clock.Advance(1e12));
}
