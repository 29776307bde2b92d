#include "core/CheckedConvert.h"

#include "core/CLogFile.h"

#include <cmath>

namespace {
CLogFile* s_pScriptNumberLog = nullptr;
}

void SetScriptNumberLog(CLogFile* pLog) { s_pScriptNumberLog = pLog; }

CLogFile* GetScriptNumberLog() { return s_pScriptNumberLog; }

int ScriptNumberToInt(float fValue, int nDefault, int nMin, int nMax, const char* pszFile, const char* pszKey)
{
    // Compared in double, which holds every int exactly, so that the bounds
    // themselves are accepted and nothing past them is.
    const double dValue = static_cast<double>(fValue);
    if (std::isfinite(dValue)) {
        const double dWhole = std::trunc(dValue);
        if (dWhole >= static_cast<double>(nMin) && dWhole <= static_cast<double>(nMax))
            return static_cast<int>(dWhole);
    }
    if (s_pScriptNumberLog) {
        s_pScriptNumberLog->Printf("\t%s: \"%s\" = %g is not a number in %d..%d, %d used\n",
                                   pszFile ? pszFile : "?", pszKey ? pszKey : "?", dValue, nMin, nMax,
                                   nDefault);
    }
    return nDefault;
}
