/*
 * Turns variable frame durations into a count of fixed ticks, keeping the remainder in whole
 * microseconds from one Advance call to the next and counting whole ticks beyond the per-frame cap
 * as dropped.
 */
#include "game/CTickClock.h"

#include <cmath>

namespace {

// Longest frame counted (an hour): anything longer is a suspended process.
constexpr double kLongestFrameSeconds = 3600.0;

} // namespace

int64_t CTickClock::ToMicroseconds(double fSeconds)
{
    if (!std::isfinite(fSeconds) || fSeconds <= 0.0) return 0;
    // Capping here keeps one huge frame from adding more than an hour.
    if (fSeconds > kLongestFrameSeconds) fSeconds = kLongestFrameSeconds;
    return std::llround(fSeconds * static_cast<double>(kMicrosecondsPerSecond));
}

int CTickClock::Advance(double fFrameSeconds)
{
    m_nCarried += ToMicroseconds(fFrameSeconds);
    if (m_nCarried <= kTickMicroseconds) return 0;
    // Example: 5000 carried plus a 0.025 s frame gives 30000, so 3 ticks run and 0 is carried.
    const int64_t nTicks = m_nCarried / kTickMicroseconds;
    m_nCarried -= nTicks * kTickMicroseconds;
    if (nTicks <= kMaxTicksPerFrame) return static_cast<int>(nTicks);
    m_nDropped += nTicks - kMaxTicksPerFrame;
    return kMaxTicksPerFrame;
}

double CTickClock::GetCarried() const
{
    return static_cast<double>(m_nCarried) / static_cast<double>(kMicrosecondsPerSecond);
}

void CTickClock::Reset()
{
    m_nCarried = 0;
    m_nDropped = 0;
}
