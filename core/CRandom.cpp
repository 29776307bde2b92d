/*
 * Each Next steps the one shared state; Seed makes sequences repeat.
 */
#include "core/CRandom.h"

uint32_t CRandom::s_nState = 1;

void CRandom::Seed(uint32_t nSeed) { s_nState = nSeed; }

int CRandom::Next()
{
    s_nState = s_nState * 214013u + 2531011u;
    return static_cast<int>((s_nState >> 16) & 0x7FFF);
}
