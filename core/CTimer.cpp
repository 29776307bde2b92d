/*
 * Samples seconds from an injected clock or the steady clock; elapsed time subtracts the sample
 * taken at the last reset.
 */
#include "core/CTimer.h"

#include <chrono>
#include <cstdint>

CTimer::CTimer() { Reset(); }

double CTimer::Sample()
{
    if (m_clock) {
        m_fLastTime = m_clock();
        return m_fLastTime;
    }
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Truncating to whole milliseconds before scaling gives the millisecond resolution, e.g.
    // 1234.9 ms becomes 1.234 s.
    int64_t nMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    m_fLastTime = static_cast<double>(nMilliseconds) * 0.001;
    return m_fLastTime;
}

double CTimer::GetTime() { return Sample(); }

double CTimer::GetElapsed() { return Sample() - m_fResetTime; }

void CTimer::Reset() { m_fResetTime = Sample(); }

void CTimer::SetClockSource(ClockSource source)
{
    m_clock = std::move(source);
    Reset();
}
