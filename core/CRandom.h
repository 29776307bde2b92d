#pragma once
// The engine's random-number generator: the classic linear congruential
// generator (state * 214013 + 2531011, result bits 16..30). One process-wide
// state, as the C runtime's generator had; the C library's rand is never used.
#include <cstdint>

constexpr int kRandMax = 32767;

class CRandom {
public:
    static void Seed(uint32_t nSeed);
    // 0 .. kRandMax.
    static int Next();
    // Uniform in [0, 1].
    static float NextUnit() { return static_cast<float>(Next()) / static_cast<float>(kRandMax); }

private:
    static uint32_t s_nState;
};
