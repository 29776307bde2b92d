/*
 * Loads one sound section of a value script and plays it through a sound device. Load checks Type
 * and File, then opens an .ogg or .wav source; effect sounds also read a clamped volume range and
 * frequency. Play asks the device for a channel and records it. Volume, frequency, stop and stream
 * queries act on the recorded channels after PruneChannels drops those the device now uses for
 * another sound.
 */
#include "platform/CScriptSound.h"

#include "core/CLogFile.h"
#include "core/CValueScript.h"
#include "core/CheckedConvert.h"
#include "core/StrUtil.h"
#include "platform/CSoundDevice.h"
#include "platform/CSoundHandler.h"
#include "platform/CSoundOgg.h"
#include "platform/CSoundWave.h"

#include <cctype>
#include <cstring>

IMPLEMENT_CLASS(CScriptSound, CObject)

namespace {

const char kNoType[] = "Err::NoSoundType";
const char kNoFile[] = "Err::NoSoundFile";
const char kTypeEffect[] = "MORVSOUND_SOUND_2D";
const char kTypeMusic[] = "MORVSOUND_MUSIC";

// 1 when pszName ends in pszEnding, compared without regard to case.
int EndsWithNoCase(const char* pszName, const char* pszEnding)
{
    size_t nName = std::strlen(pszName);
    size_t nEnding = std::strlen(pszEnding);
    if (nName < nEnding) return 0;
    for (size_t i = 0; i < nEnding; ++i) {
        unsigned char a = static_cast<unsigned char>(pszName[nName - nEnding + i]);
        unsigned char b = static_cast<unsigned char>(pszEnding[i]);
        if (std::tolower(a) != std::tolower(b)) return 0;
    }
    return 1;
}

// Volumes are hundredths of a decibel, 0 full and -10000 silent; a frequency
// is a playback rate in samples per second (0: the file's own).
const int kSilent = -10000;
const int kFullVolume = 0;
const int kMaxFrequency = 192000;

// A number of the section as an integer in nMin..nMax; anything else gives
// the default with a log line naming the script and the key.
int ReadInt(CValueScript* pSection, const char* pszKey, int nDefault, int nMin, int nMax,
            const char* pszScript)
{
    const float fValue = pSection->GetValue(pszKey, static_cast<float>(nDefault));
    // Log lines name the handler's script file when one is given, else the section.
    return ScriptNumberToInt(fValue, nDefault, nMin, nMax, pszScript ? pszScript : pSection->GetName(),
                             pszKey);
}

void LogSectionProblem(const char* pszSection, const char* pszWhat)
{
    // Problems go unlogged when CSound has no log.
    if (CLogFile* pLog = CSound::GetLog()) pLog->Printf("\tsound \"%s\": %s\n", pszSection, pszWhat);
}

} // namespace

CScriptSound::CScriptSound() { m_playingChannels.SetGrowStep(4); }

CScriptSound::~CScriptSound() { ReleaseSource(); }

void CScriptSound::ReleaseSource()
{
    // The device releases the sound before it is deleted.
    if (m_pSound && m_pDevice) m_pDevice->ReleaseSound(m_pSound);
    delete m_pSound;
    m_pSound = nullptr;
    m_playingChannels.RemoveAll();
}

int CScriptSound::Load(CValueScript* pSection, CSoundDevice* pDevice, CSoundHandler* pHandler)
{
    if (!pSection) return 0;
    m_pDevice = pDevice;
    m_pHandler = pHandler;
    m_name = pSection->GetName();
    const char* pszType = pSection->GetString("Type", kNoType);
    if (StrEqual(pszType, kNoType)) {
        LogSectionProblem(GetName(), "missing \"Type\"");
        return 0;
    }
    int bEffect = StrEqual(pszType, kTypeEffect);
    int bMusic = StrEqual(pszType, kTypeMusic);
    // A Type other than the two sound types counts as success with nothing opened, leaving any
    // earlier source in place.
    if (!bEffect && !bMusic) return 1;

    m_bLoop = pSection->GetValue("Loop", 0.0f) != 0.0f ? 1 : 0;
    CStr file(pSection->GetString("File", kNoFile));
    if (file == kNoFile) {
        LogSectionProblem(GetName(), "missing \"File\"");
        return 0;
    }
    // The old source is released only after Type and File have passed, so a section missing File
    // keeps the previous sound.
    ReleaseSource();
    m_bLoaded = 0;
    m_bMusic = 0;
    m_nKind = kKindNone;
    if (EndsWithNoCase(file.GetText(), ".ogg")) {
        m_pSound = new CSoundOgg();
    } else if (EndsWithNoCase(file.GetText(), ".wav")) {
        m_pSound = new CSoundWave();
    } else {
        LogSectionProblem(GetName(), "\"File\" is neither .ogg nor .wav");
        return 0;
    }
    if (!m_pSound->Open(file.GetText(), 1)) {
        LogSectionProblem(GetName(), "\"File\" does not open");
        delete m_pSound;
        m_pSound = nullptr;
        return 0;
    }
    // Music returns before m_bLoaded is set, so SetVolume and SetFrequency ignore music and no
    // frequency is applied on Play.
    if (bMusic) {
        m_bMusic = 1;
        m_nKind = kKindMusic;
        return 1;
    }
    const char* pszScript = m_pHandler ? m_pHandler->GetScriptFile() : nullptr;
    m_nVolumeMin = ReadInt(pSection, "VolumeMin", kSilent, kSilent, kFullVolume, pszScript);
    m_nVolumeMax = ReadInt(pSection, "VolumeMax", kFullVolume, kSilent, kFullVolume, pszScript);
    m_nFrequency = ReadInt(pSection, "Frequency", 0, 0, kMaxFrequency, pszScript);
    m_bLoaded = 1;
    m_nKind = kKindEffect;
    return 1;
}

void CScriptSound::PruneChannels()
{
    if (!m_pDevice) return;
    // Rebuilt in order without the channels the device gave to other sounds.
    int nKept = 0;
    for (int i = 0; i < m_playingChannels.GetCount(); ++i) {
        int nChannel = m_playingChannels[i];
        // With no source, every channel is dropped.
        if (m_pSound && m_pDevice->GetChannelSound(nChannel) == m_pSound)
            m_playingChannels[nKept++] = nChannel;
    }
    // Nothing dropped means no rebuild. Otherwise the kept channels, already packed at the front,
    // are copied out and re-added, so the array holds exactly them, in order.
    if (nKept == m_playingChannels.GetCount()) return;
    CArray<int> kept;
    for (int i = 0; i < nKept; ++i) kept.Add(m_playingChannels[i]);
    m_playingChannels.RemoveAll();
    for (int nChannel : kept) m_playingChannels.Add(nChannel);
}

int CScriptSound::IsPlayingChannel(int nChannel) const
{
    for (int n : m_playingChannels) {
        if (n == nChannel) return 1;
    }
    return 0;
}

int CScriptSound::GetDeviceVolume() const
{
    int nMaster = m_pHandler ? m_pHandler->GetVolume() : 0;
    // Scales the distance above silence. For example, master -2000 with factor 0.5 gives 8000 *
    // 0.5 - 10000 = -6000. Factor 1 keeps the master volume and factor 0 gives -10000. Without a
    // handler the master volume is 0.
    return static_cast<int>(static_cast<float>(nMaster + 10000) * m_fVolumeFactor) - 10000;
}

void CScriptSound::ApplyVolume()
{
    PruneChannels();
    if (!m_pDevice) return;
    int nVolume = GetDeviceVolume();
    for (int nChannel : m_playingChannels) m_pDevice->SetVolume(nChannel, nVolume);
}

int CScriptSound::Play(int nChannel, int bStreamed)
{
    if (m_pHandler && !m_pHandler->IsEnabled()) return -1;
    if (!m_pDevice) return -1;
    int nPlayed = m_pDevice->Play(nChannel, m_pSound, m_bLoop ? 1 : 0, bStreamed);
    // kRestartChannels is passed through to the caller; every other failure becomes -1.
    if (nPlayed < 0) return nPlayed == CSoundDevice::kRestartChannels ? nPlayed : -1;
    // Each channel is recorded once, even when played again.
    if (!IsPlayingChannel(nPlayed)) m_playingChannels.Add(nPlayed);
    ApplyVolume();
    if (m_bLoaded) m_pDevice->SetFrequency(nPlayed, m_nFrequency);
    return nPlayed;
}

void CScriptSound::Stop(int nChannel)
{
    PruneChannels();
    if (!m_pDevice) return;
    // -1 stops every channel of this sound; any other channel is stopped only if it belongs to
    // this sound.
    if (nChannel == -1) {
        for (int n : m_playingChannels) m_pDevice->Stop(n, 1);
    } else if (IsPlayingChannel(nChannel)) {
        m_pDevice->Stop(nChannel, 1);
    }
}

void CScriptSound::SetVolume(float fFactor)
{
    if (!m_bLoaded) return;
    // Clamps the factor to 0..1; for example, 1.5 becomes 1.
    m_fVolumeFactor = fFactor < 0.0f ? 0.0f : (fFactor > 1.0f ? 1.0f : fFactor);
    ApplyVolume();
}

void CScriptSound::SetFrequency(int nFrequency, int nChannel)
{
    if (!m_bLoaded) return;
    // Stored even when the channel is not this sound's, so the next Play uses it.
    m_nFrequency = nFrequency;
    PruneChannels();
    if (m_pDevice && IsPlayingChannel(nChannel)) m_pDevice->SetFrequency(nChannel, nFrequency);
}

// Unlike the others, this asks the device about any channel without pruning.
int CScriptSound::IsChannelPlaying(int nChannel) { return m_pDevice ? m_pDevice->IsPlaying(nChannel) : 0; }

int CScriptSound::IsStreamed()
{
    PruneChannels();
    if (!m_pDevice || m_playingChannels.GetCount() == 0) return 0;
    // Answers for the oldest kept channel only.
    return m_pDevice->IsStreamed(m_playingChannels[0]);
}
