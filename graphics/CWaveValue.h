#pragma once
// An animated number of a shader: a constant or a periodic wave of the time.
//
// With f = fmod(t / period + phase, 1):
//   constant      the amplitude
//   sine          (sin(2 pi (t / period + phase + 0.75)) + 1) * amplitude / 2 + base
//   sawtooth      f * amplitude + base
//   inv sawtooth  (1 - f) * amplitude + base
//   square        base for f <= 0.5, else amplitude + base
//   triangle      base + 2 f amplitude for f <= 0.5, else 2 (1 - f) amplitude + base
// A period of 0 (or one that is not finite) freezes the wave at t = 0: the
// value is then the constant the wave has at its phase, never NaN.
//
// A new value is the constant 1 (amplitude 1, period 1, phase 0, base 0).

enum EWaveFunction {
    WAVE_CONSTANT = 0,
    WAVE_SINE = 1,
    WAVE_SAWTOOTH = 2,
    WAVE_INVSAWTOOTH = 3,
    WAVE_SQUARE = 4,
    WAVE_TRIANGLE = 5
};

class CWaveValue {
public:
    CWaveValue() = default;

    // The constant fValue.
    void SetConstant(float fValue);
    void SetWave(int nFunction, float fAmplitude, float fPeriod, float fPhase, float fBase);
    // The value at time fTime.
    float Evaluate(float fTime) const;

    // The function of a script word ("sin", "sawtooth", "invsawtooth",
    // "rectangle", "triangle", compared without regard to case), or -1.
    static int FunctionFromWord(const char* pszWord);

    int m_nFunction = WAVE_CONSTANT;
    float m_fAmplitude = 1.0f;
    float m_fPeriod = 1.0f;
    float m_fPhase = 0.0f;
    float m_fBase = 0.0f;
};
