/*
 * Drives a particle's colour and size from its age through three stops: start, mid and end. Apply
 * turns the particle's life into an age fraction using the inverse duration that SetDuration
 * caches. ColorAt and SizeAt then hold that age to 0..1 and ask an SSegments which half of the
 * gradient it falls in and how far along. Colours and sizes each have their own SSegments, set by
 * SetColors and SetSizes, so their mid positions can differ. Alpha may instead follow a falling
 * cubic curve, alone or averaged with the colour's alpha.
 */
#include "simulation/CAffectorGradient.h"

#include <algorithm>
#include <cmath>

#include "graphics/CParticle.h"

namespace {

constexpr double kFullChannel = 255.0;
// Channels are truncated; a value this close below a whole number (the
// rounding of life x 1 / duration) counts as that number.
constexpr double kTruncTolerance = 1e-9;

// Extracts the 8-bit channel at a bit offset; shifts of 24, 16, 8 and 0 cover the four channels of
// the packed colour.
int ChannelOf(uint32_t nColor, int nShift) { return static_cast<int>((nColor >> nShift) & 0xFFu); }

// Channel at nShift between two colours by the weight, truncated and held to 0..255.
uint32_t BlendChannel(uint32_t nFrom, uint32_t nTo, double dWeight, int nShift)
{
    const int a = ChannelOf(nFrom, nShift), b = ChannelOf(nTo, nShift);
    // Example: a=0, b=255 and weight 1/3 give 84.999..., which the tolerance lifts to 85 before
    // truncation.
    const double d = static_cast<double>(a) + dWeight * static_cast<double>(b - a);
    const int n = static_cast<int>(std::clamp(d + kTruncTolerance, 0.0, kFullChannel));
    return static_cast<uint32_t>(n) << nShift;
}

uint32_t Blend(uint32_t nFrom, uint32_t nTo, double dWeight)
{
    return BlendChannel(nFrom, nTo, dWeight, 24) | BlendChannel(nFrom, nTo, dWeight, 16) |
           BlendChannel(nFrom, nTo, dWeight, 8) | BlendChannel(nFrom, nTo, dWeight, 0);
}

// An age fraction held to 0..1 (not a number counts as birth).
double HeldAge(double t) { return t > 0.0 ? (t < 1.0 ? t : 1.0) : 0.0; }

// A mid position held to 0..1 (not a number counts as the middle).
float HeldMid(float fMid) { return std::isnan(fMid) ? 0.5f : std::clamp(fMid, 0.0f, 1.0f); }

} // namespace

void CAffectorGradient::SSegments::Set(float fMidPosition)
{
    fMid = HeldMid(fMidPosition);
    // A mid of 0 leaves dInvFirst at 0; only t=0 then falls in the first segment, with weight 0,
    // so nothing divides by zero.
    dInvFirst = fMid > 0.0f ? 1.0 / fMid : 0.0;
    dInvSecond = fMid < 1.0f ? 1.0 / (1.0 - fMid) : 0.0;
}

int CAffectorGradient::SSegments::Locate(double t, double* pdWeight) const
{
    const int nSegment = t <= fMid ? 0 : 1;
    // Example: with mid 0.25, t 0.5 lands in segment 1 with weight 0.25 x 1/0.75 = 1/3.
    const double dWeight = nSegment == 0 ? t * dInvFirst : (t - fMid) * dInvSecond;
    *pdWeight = std::clamp(dWeight, 0.0, 1.0);
    return nSegment;
}

void CAffectorGradient::SetDuration(double dSeconds)
{
    m_dDuration = dSeconds;
    // A duration of 0 or less caches 0, so Apply computes age 1 and every particle shows the end
    // values.
    m_dInvDuration = dSeconds > 0.0 ? 1.0 / dSeconds : 0.0;
}

void CAffectorGradient::SetColors(uint32_t nStart, uint32_t nMid, uint32_t nEnd, float fMidPosition)
{
    m_nStart = nStart;
    m_nMid = nMid;
    m_nEnd = nEnd;
    m_colorSegments.Set(fMidPosition);
    m_nColorMode = kColorModeGradient;
}

void CAffectorGradient::SetSizes(float fStart, float fMid, float fEnd, float fMidPosition)
{
    m_fStartSize = fStart;
    m_fMidSize = fMid;
    m_fEndSize = fEnd;
    m_sizeSegments.Set(fMidPosition);
}

uint32_t CAffectorGradient::GradientColorAt(double t) const
{
    double dWeight = 0.0;
    if (m_colorSegments.Locate(t, &dWeight) == 0) return Blend(m_nStart, m_nMid, dWeight);
    return Blend(m_nMid, m_nEnd, dWeight);
}

uint32_t CAffectorGradient::ColorAt(double t, uint32_t nCurrent) const
{
    t = HeldAge(t);
    const uint32_t nGradient = GradientColorAt(t);
    const uint32_t nColor = m_nColorMode == kColorModeGradient ? nGradient : nCurrent;
    if (m_nAlphaMode != kAlphaCurve && m_nAlphaMode != kAlphaMean) return nColor;
    const double f = 1.0 - t;
    // Alpha fades as (1 - t)^3; at t 0.5 that is 0.125 x 255 = 31.875, truncated to 31.
    double dAlpha = f * f * f * kFullChannel;
    if (m_nAlphaMode == kAlphaMean) dAlpha = (dAlpha + ChannelOf(nColor, 24)) * 0.5;
    const uint32_t nAlpha = static_cast<uint32_t>(std::clamp(dAlpha + kTruncTolerance, 0.0, kFullChannel));
    return (nAlpha << 24) | (nGradient & 0x00FFFFFFu);
}

float CAffectorGradient::SizeAt(double t) const
{
    double dWeight = 0.0;
    if (m_sizeSegments.Locate(HeldAge(t), &dWeight) == 0)
        return static_cast<float>(m_fStartSize + dWeight * (m_fMidSize - m_fStartSize));
    return static_cast<float>(m_fMidSize + dWeight * (m_fEndSize - m_fMidSize));
}

void CAffectorGradient::Apply(CParticle& particle, float, CParticleEmitter*)
{
    // dLife 0.5 with duration 2 gives t = 0.75; a dLife above the duration gives a negative t,
    // which HeldAge turns into 0.
    const double t = 1.0 - particle.dLife * m_dInvDuration;
    particle.nColor = ColorAt(t, particle.nColor);
    particle.fSize = SizeAt(t);
}
