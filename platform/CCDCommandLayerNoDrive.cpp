/*
 * Answers the CD commands of a machine without a drive: commands naming the cdaudio device fail
 * with kErrorNoDevice, all others with kErrorUnknownCommand, and volume queries report control and
 * value 0.
 */
#include "platform/CCDCommandLayerNoDrive.h"

#include <cstring>

namespace {

// 1 when the command addresses the audio-CD device: "<verb> cdaudio ...".
int AddressesCDAudio(const char* pszCommand)
{
    const char* pszSpace = std::strchr(pszCommand, ' ');
    // A command with no space, or starting with one, names no device; "cdaudiox" is refused too,
    // since the name must end at a space or the string's end.
    if (!pszSpace || pszSpace == pszCommand) return 0;
    const char* pszDevice = pszSpace + 1;
    return std::strncmp(pszDevice, "cdaudio", 7) == 0 && (pszDevice[7] == 0 || pszDevice[7] == ' ');
}

} // namespace

int CCDCommandLayerNoDrive::SendCommand(const char* pszCommand, char* pszAnswer, int nAnswerSize, void*)
{
    // Emptied first, so every return below leaves an empty answer.
    if (pszAnswer && nAnswerSize > 0) pszAnswer[0] = 0;
    if (!pszCommand || !AddressesCDAudio(pszCommand)) return kErrorUnknownCommand;
    return kErrorNoDevice;
}

int CCDCommandLayerNoDrive::FindCDVolumeControl(int, uint32_t* pnControl)
{
    if (pnControl) *pnControl = 0;
    return 0;
}

int CCDCommandLayerNoDrive::GetControlValue(int, uint32_t, uint32_t* pnValue)
{
    if (pnValue) *pnValue = 0;
    return 0;
}

int CCDCommandLayerNoDrive::SetControlValue(int, uint32_t, uint32_t) { return 0; }
