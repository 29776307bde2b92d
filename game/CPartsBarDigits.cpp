/*
 * Splits a stock into its shown digits; for example, 123 gives ones 3 and tens 2, and either
 * output may be null.
 */
#include "game/CPartsBarDigits.h"

void CPartsBarDigits::Split(int nCount, int* pnOnes, int* pnTens)
{
    const int nShown = nCount > 0 ? nCount % 100 : 0;
    if (pnOnes) *pnOnes = nShown % 10;
    if (pnTens) *pnTens = nShown / 10;
}
