/*
 * Evaluates a constant or a periodic wave at a given time from five stored parameters; SetConstant
 * and SetWave fill them, and FunctionFromWord maps a script word to a wave function.
 */
#include "graphics/CWaveValue.h"

#include <cmath>
#include <strings.h>

#include "core/MathUtil.h"

void CWaveValue::SetConstant(float fValue)
{
    m_nFunction = WAVE_CONSTANT;
    m_fAmplitude = fValue;
}

void CWaveValue::SetWave(int nFunction, float fAmplitude, float fPeriod, float fPhase, float fBase)
{
    m_nFunction = nFunction;
    m_fAmplitude = fAmplitude;
    m_fPeriod = fPeriod;
    m_fPhase = fPhase;
    m_fBase = fBase;
}

float CWaveValue::Evaluate(float fTime) const
{
    if (m_nFunction == WAVE_CONSTANT) return m_fAmplitude;
    // A zero period would divide by zero; such a wave stands still.
    const bool bMoving = m_fPeriod != 0.0f && std::isfinite(m_fPeriod);
    const float fCycle = (bMoving ? fTime / m_fPeriod : 0.0f) + m_fPhase;
    const float f = std::fmod(fCycle, 1.0f);
    switch (m_nFunction) {
    case WAVE_SINE:
        // The extra 0.75 cycle starts the sine at its low point: at cycle 0, sin(1.5 pi) is -1, so
        // the value is the base, rising to base plus amplitude at half a cycle.
        return (FloatSin(kTwoPi * (fCycle + 0.75f)) + 1.0f) * m_fAmplitude * 0.5f + m_fBase;
    case WAVE_SAWTOOTH:
        // Example: period 2, phase 0, time 3 gives cycle 1.5 and f 0.5, so the value is half the
        // amplitude plus the base.
        return f * m_fAmplitude + m_fBase;
    case WAVE_INVSAWTOOTH:
        return (1.0f - f) * m_fAmplitude + m_fBase;
    case WAVE_SQUARE:
        return f <= 0.5f ? m_fBase : m_fAmplitude + m_fBase;
    case WAVE_TRIANGLE:
        return f <= 0.5f ? m_fBase + 2.0f * f * m_fAmplitude : 2.0f * (1.0f - f) * m_fAmplitude + m_fBase;
    default:
        return m_fAmplitude;
    }
}

int CWaveValue::FunctionFromWord(const char* pszWord)
{
    static const struct {
        const char* pszWord;
        int nFunction;
    } kWords[] = {{"sin", WAVE_SINE},
                  {"sawtooth", WAVE_SAWTOOTH},
                  {"invsawtooth", WAVE_INVSAWTOOTH},
                  {"rectangle", WAVE_SQUARE},
                  {"triangle", WAVE_TRIANGLE}};
    if (!pszWord) return -1;
    for (const auto& entry : kWords) {
        if (strcasecmp(entry.pszWord, pszWord) == 0) return entry.nFunction;
    }
    return -1;
}
