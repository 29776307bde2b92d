/*
 * Float wrappers over <cmath>, with guards that keep asin, acos and sqrt from producing NaN at the
 * edges of their domains.
 */
#include "core/MathUtil.h"

#include <cmath>

float FloatAbs(float x) { return std::fabs(x); }
float FloatSin(float x) { return std::sin(x); }
float FloatCos(float x) { return std::cos(x); }
float Sine(float x) { return FloatSin(x); }
float Cosine(float x) { return FloatCos(x); }

namespace {

double ClampUnit(float x)
{
    if (x < -1.0f) return -1.0;
    if (x > 1.0f) return 1.0;
    return static_cast<double>(x);
}

} // namespace

float FloatAsin(float x) { return static_cast<float>(std::asin(ClampUnit(x))); }
float FloatAcos(float x) { return static_cast<float>(std::acos(ClampUnit(x))); }

// The comparison also sends NaN to 0, since NaN > 0 is false.
float FloatSqrt(float x) { return x > 0.0f ? std::sqrt(x) : 0.0f; }

float FloatPowInt(float x, int n)
{
    // |n| in unsigned arithmetic, so that the most negative int does not overflow.
    unsigned int nBits = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
    float fResult = 1.0f;
    float fSquare = x;
    while (nBits != 0) {
        // For x = 2 and n = -5, the bits 101 multiply in 2 and 16, giving 32, and the result is
        // 1/32.
        if (nBits & 1u) fResult *= fSquare;
        fSquare *= fSquare;
        nBits >>= 1;
    }
    return n < 0 ? 1.0f / fResult : fResult;
}
