#pragma once
// The fixed tick of the game: turns the variable frame time into a whole
// number of ticks of exactly kTickSeconds, carrying the rest to the next
// frame.
//
// Time is counted in whole microseconds, so that a frame of exactly 0.01 s is
// worth exactly one tick and no rounding of repeated additions ever gains or
// loses one. A frame runs its ticks only while the accumulated time is
// greater than one tick: a first frame of exactly 0.01 s runs none and the
// next frame runs it. A frame runs at most kMaxTicksPerFrame ticks; whole
// ticks beyond that are dropped (only the part of a tick is carried), so that
// a slow frame cannot make the next one slower still.
#include <cstdint>

class CTickClock {
public:
    static constexpr double kTickSeconds = 0.01;
    static constexpr int64_t kMicrosecondsPerSecond = 1000000;
    static constexpr int64_t kTickMicroseconds = 10000;
    static constexpr int kMaxTicksPerFrame = 20;

    // Adds the frame's time (seconds; negative or not finite counts as 0)
    // and answers the number of ticks the frame runs.
    int Advance(double fFrameSeconds);
    // The time carried to the next frame, in seconds.
    double GetCarried() const;
    int64_t GetCarriedMicroseconds() const { return m_nCarried; }
    // Whole ticks dropped so far because a frame had more than the maximum.
    int64_t GetDroppedTicks() const { return m_nDropped; }
    void Reset();

    // Seconds as whole microseconds (rounded to the nearest).
    static int64_t ToMicroseconds(double fSeconds);

private:
    int64_t m_nCarried = 0;
    int64_t m_nDropped = 0;
};
