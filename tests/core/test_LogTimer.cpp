/*
 * Checks that CLogFile drops writes made before Open and after Close, writes each newline as CR
 * LF, and flushes after every write. Open answers 1 on success and 0 when the folder does not
 * exist. Also checks that CTimer measures elapsed time against an injected clock.
 */
#include "core/CLogFile.h"
#include "core/CTimer.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(LogFile, WritesCrLfFlushedAndNothingWhileClosed)
{
    testsupport::CScratchDir dir("log_file");
    const std::string path = dir.File("Game.log");
    CLogFile log;
    log.Write("lost\n");
    log.Printf("%d\n", 1);
    EXPECT_FALSE(log.IsOpen());
    ASSERT_EQ(log.Open(path.c_str()), 1);
    log.Write("\tLoading .. ");
    log.Printf("%s %d\n", "Ok", 2);
    // Flushed after every write: readable while the log is still open.
    EXPECT_EQ(testsupport::ReadFileBytes(path), "\tLoading .. Ok 2\r\n");
    log.Close();
    log.Write("after close\n");
    EXPECT_EQ(testsupport::ReadFileBytes(path), "\tLoading .. Ok 2\r\n");
    EXPECT_EQ(log.Open(dir.File("missing/folder.log").c_str()), 0);
}

TEST(Timer, InjectedClockGivesElapsedSeconds)
{
    double fNow = 100.0;
    CTimer timer;
    // Setting a source restarts the timer from that source's current value; GetTime answers the
    // source's raw value.
    timer.SetClockSource([&fNow] { return fNow; }); // resets at 100
    fNow = 100.25;
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 0.25);
    EXPECT_DOUBLE_EQ(timer.GetTime(), 100.25);
    // Restarts at 100.25, so at 101 the elapsed time is 0.75.
    timer.Reset();
    fNow = 101.0;
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 0.75);

    // A default-constructed source restores the system clock, whose values only allow checks for
    // non-negative and non-decreasing readings.
    timer.SetClockSource(CTimer::ClockSource()); // back to the system clock
    double fFirst = timer.GetElapsed();
    EXPECT_GE(fFirst, 0.0);
    EXPECT_GE(timer.GetElapsed(), fFirst) << "monotonic";
}
