/*
 * Holds the one log that every sound source shares and gives the frame size of each format code.
 * LogProblem writes nothing until SetLog has supplied a log.
 */
#include "platform/CSound.h"

#include "core/CLogFile.h"

IMPLEMENT_ABSTRACT_CLASS(CSound, CObject)

namespace {
CLogFile* s_pSoundLog = nullptr;
}

int CSound::GetFrameBytes(int nFormat)
{
    // Example: stereo 16-bit is 2 channels × 2 bytes = 4 bytes per frame.
    switch (nFormat) {
    case kFormatMono8:
        return 1;
    case kFormatMono16:
    case kFormatStereo8:
        return 2;
    case kFormatStereo16:
        return 4;
    default:
        return 0;
    }
}

void CSound::SetLog(CLogFile* pLog) { s_pSoundLog = pLog; }

CLogFile* CSound::GetLog() { return s_pSoundLog; }

void CSound::LogProblem(const char* pszWhat, const char* pszPath)
{
    if (s_pSoundLog) s_pSoundLog->Printf("\tsound file %s: %s\n", pszPath ? pszPath : "(none)", pszWhat);
}
