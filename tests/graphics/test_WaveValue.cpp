// Animated shader values: every wave function at chosen times.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/CWaveValue.h"

// Each case sets one wave and checks its value at one time; the expected values fit base plus
// amplitude times a fraction of the period, e.g. sawtooth with amplitude 2, period 4, base 1 at t
// = 1 is 1 + 2 × 0.25 = 1.5, and phase 0.5 moves the fraction to 0.75, giving 2.5.
TEST(WaveValue, FunctionTable)
{
    struct {
        int nFunction;
        float fAmplitude, fPeriod, fPhase, fBase;
        float fTime;
        float fExpected;
    } const kCases[] = {
        // Sine from its lowest point: amplitude 1, period 2.
        {WAVE_SINE, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {WAVE_SINE, 1.0f, 2.0f, 0.0f, 0.0f, 0.5f, 0.5f},
        {WAVE_SINE, 1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f},
        {WAVE_SINE, 2.0f, 1.0f, 0.25f, 3.0f, 0.0f, 4.0f},
        {WAVE_SAWTOOTH, 2.0f, 4.0f, 0.0f, 1.0f, 1.0f, 1.5f},
        {WAVE_SAWTOOTH, 2.0f, 4.0f, 0.5f, 1.0f, 1.0f, 2.5f},
        {WAVE_SAWTOOTH, 2.0f, 4.0f, 0.0f, 1.0f, 5.0f, 1.5f}, // next period
        {WAVE_INVSAWTOOTH, 2.0f, 4.0f, 0.0f, 1.0f, 1.0f, 2.5f},
        {WAVE_SQUARE, 3.0f, 1.0f, 0.0f, 1.0f, 0.25f, 1.0f},
        {WAVE_SQUARE, 3.0f, 1.0f, 0.0f, 1.0f, 0.5f, 1.0f}, // f = 0.5 still low
        {WAVE_SQUARE, 3.0f, 1.0f, 0.0f, 1.0f, 0.75f, 4.0f},
        {WAVE_TRIANGLE, 1.0f, 1.0f, 0.0f, 0.0f, 0.25f, 0.5f},
        {WAVE_TRIANGLE, 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f},
        {WAVE_TRIANGLE, 1.0f, 1.0f, 0.0f, 0.0f, 0.75f, 0.5f},
        {WAVE_CONSTANT, 0.3f, 1.0f, 0.0f, 5.0f, 12.0f, 0.3f}, // the amplitude alone
    };
    // A fresh CWaveValue per case keeps one case's settings from leaking into the next.
    for (const auto& c : kCases) {
        CWaveValue wave;
        wave.SetWave(c.nFunction, c.fAmplitude, c.fPeriod, c.fPhase, c.fBase);
        // The message names the function and time, so a failing row of the table can be found.
        EXPECT_NEAR(c.fExpected, wave.Evaluate(c.fTime), 1e-5f) << "function " << c.nFunction << " t " << c.fTime;
    }
}

TEST(WaveValue, NewValueIsConstantOne)
{
    // A default-constructed value is the constant 1 at any time, until SetConstant replaces it.
    CWaveValue wave;
    EXPECT_EQ(WAVE_CONSTANT, wave.m_nFunction);
    EXPECT_FLOAT_EQ(1.0f, wave.Evaluate(0.0f));
    EXPECT_FLOAT_EQ(1.0f, wave.Evaluate(123.0f));
    wave.SetConstant(-2.5f);
    EXPECT_FLOAT_EQ(-2.5f, wave.Evaluate(7.0f));
}

TEST(WaveValue, ZeroPeriodGivesAConstantNotNaN)
{
    // With a zero period every periodic function must give a finite value that no longer changes
    // with time.
    for (int nFunction : {WAVE_SINE, WAVE_SAWTOOTH, WAVE_INVSAWTOOTH, WAVE_SQUARE, WAVE_TRIANGLE}) {
        CWaveValue wave;
        wave.SetWave(nFunction, 2.0f, 0.0f, 0.25f, 1.0f);
        const float fAtZero = wave.Evaluate(0.0f);
        EXPECT_TRUE(std::isfinite(fAtZero)) << nFunction;
        EXPECT_FLOAT_EQ(fAtZero, wave.Evaluate(3.7f)) << nFunction;
    }
    CWaveValue sawtooth;
    sawtooth.SetWave(WAVE_SAWTOOTH, 2.0f, 0.0f, 0.25f, 1.0f);
    // The sawtooth stays at its phase fraction: base 1 plus amplitude 2 times 0.25 gives 1.5.
    EXPECT_FLOAT_EQ(1.5f, sawtooth.Evaluate(10.0f)); // frozen at its phase
}

TEST(WaveValue, ScriptWords)
{
    // Words match regardless of case; "rectangle" names the square wave while "square" itself,
    // numbers and null all answer -1.
    EXPECT_EQ(WAVE_SINE, CWaveValue::FunctionFromWord("SIN"));
    EXPECT_EQ(WAVE_SAWTOOTH, CWaveValue::FunctionFromWord("sawtooth"));
    EXPECT_EQ(WAVE_INVSAWTOOTH, CWaveValue::FunctionFromWord("InvSawtooth"));
    EXPECT_EQ(WAVE_SQUARE, CWaveValue::FunctionFromWord("rectangle"));
    EXPECT_EQ(WAVE_TRIANGLE, CWaveValue::FunctionFromWord("triangle"));
    EXPECT_EQ(-1, CWaveValue::FunctionFromWord("square"));
    EXPECT_EQ(-1, CWaveValue::FunctionFromWord("0.5"));
    EXPECT_EQ(-1, CWaveValue::FunctionFromWord(nullptr));
}
