#include "platform/CSound.h"

#include "core/CLogFile.h"

IMPLEMENT_ABSTRACT_CLASS(CSound, CObject)

namespace {
CLogFile* s_pSoundLog = nullptr;
}

void CSound::SetLog(CLogFile* pLog) { s_pSoundLog = pLog; }

CLogFile* CSound::GetLog() { return s_pSoundLog; }

void CSound::LogProblem(const char* pszWhat, const char* pszPath)
{
    if (s_pSoundLog) s_pSoundLog->Printf("\tsound file %s: %s\n", pszPath ? pszPath : "(none)", pszWhat);
}
