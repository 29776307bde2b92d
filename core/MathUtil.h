#pragma once
// Float helpers of the engine's geometry types. All geometry is computed in
// 32-bit floats; these wrappers keep every caller on the float forms of the C
// library functions.

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = 0.5f * kPi;

float FloatAbs(float x);
float FloatSin(float x);
float FloatCos(float x);
// Forwarders kept for callers that use the short names.
float Sine(float x);
float Cosine(float x);
// Arc sine computed in double. The argument is clamped to -1..1 first, so a
// cosine that rounding pushed just past 1 gives pi/2 rather than NaN.
float FloatAsin(float x);
// Arc cosine computed in double, with the same clamping as FloatAsin.
float FloatAcos(float x);
// Square root; 0 for negative arguments (lengths never are, but rounding of
// differences can make a squared length slightly negative).
float FloatSqrt(float x);
// x to the integer power n by repeated squaring over the bits of |n|; the
// reciprocal for negative n; x^0 is 1 (also for x = 0).
float FloatPowInt(float x, int n);
