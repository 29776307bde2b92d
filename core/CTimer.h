#pragma once
// Seconds since the last reset, with millisecond resolution. Tests may replace
// the clock with their own source of seconds.
#include <functional>

class CTimer {
public:
    typedef std::function<double()> ClockSource;

    CTimer();
    virtual ~CTimer() = default;

    double GetTime();
    double GetElapsed();
    void Reset();

    // Replaces the clock (seconds, any origin) and resets; an empty source
    // restores the monotonic system clock.
    void SetClockSource(ClockSource source);

private:
    double Sample();

    ClockSource m_clock;
    double m_fResetTime = 0.0;
    double m_fLastTime = 0.0;
};
