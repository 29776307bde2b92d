/*
 * Implements the text CD commands over a libcdio disc (m_disc) and a track stream (m_track) played
 * on one sound-device channel. SendCommand lower-cases and splits the command, and Dispatch checks
 * the verb and the open state before handing on to SetTimeFormat, Status or Play. All of them
 * share the play state, the channel and the notify window. Update, called once per tick, notices a
 * finished, stalled or failed play and ends it through Finish, which posts the completion notice.
 */
#include "platform/CCDCommandLayerCdio.h"

#include "core/CLogFile.h"
#include "platform/CCDNotice.h"
#include "platform/CSoundDevice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// The command's words, lower-cased (the commands are case-blind).
std::vector<std::string> SplitWords(const char* pszCommand)
{
    std::string text(pszCommand);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// A track number: one or two digits.
int ParseTrack(const std::string& word, int* pnTrack)
{
    // Example: "3" and "07" parse to 3 and 7, while "100", "" and "3a" fail and leave *pnTrack
    // untouched.
    if (word.empty() || word.size() > 2) return 0;
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    }
    *pnTrack = std::stoi(word);
    return 1;
}

// "mm:ss:ff" of a number of sectors.
std::string FormatLength(int64_t nSectors)
{
    // The last field is the leftover sectors within the second, not a time fraction: with S
    // sectors per second, 61*S+5 sectors gives "01:01:05".
    int64_t nSeconds = nSectors / CCDDisc::kSectorsPerSecond;
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%02lld:%02lld:%02lld", static_cast<long long>(nSeconds / 60),
                  static_cast<long long>(nSeconds % 60),
                  static_cast<long long>(nSectors % CCDDisc::kSectorsPerSecond));
    return szText;
}

// The sound device's volume (-10000 silent .. 0 full) of a CD volume value.
int ToDeviceVolume(uint32_t nValue)
{
    // Example: 0 maps to -10000 (silent), kFullVolume to 0 and half of kFullVolume to -5000; the
    // 64-bit product keeps nValue * 10000 from overflowing.
    return static_cast<int>(static_cast<int64_t>(nValue) * 10000 / CCDCommandLayerCdio::kFullVolume) - 10000;
}

} // namespace

CCDCommandLayerCdio::~CCDCommandLayerCdio() { StopChannel(); }

int CCDCommandLayerCdio::Open(const char* pszDrive, CSoundDevice* pDevice, CLogFile* pLog)
{
    StopChannel();
    m_pDevice = pDevice;
    m_pLog = pLog;
    m_bDiscLost = 0;
    if (!pDevice) {
        if (pLog) pLog->Write("CD audio: no sound device to play the CD on\n");
        return 0;
    }
    return m_disc.Open(pszDrive, pLog);
}

int CCDCommandLayerCdio::SendCommand(const char* pszCommand, char* pszAnswer, int nAnswerSize,
                                     void* hNotifyWindow)
{
    if (pszAnswer && nAnswerSize > 0) pszAnswer[0] = 0;
    if (!pszCommand) return kErrorUnknownCommand;
    CWords words = SplitWords(pszCommand);
    // The second word must be the device name; for example, "PLAY CDAudio from 3" passes after
    // lower-casing.
    if (words.size() < 2 || words[1] != "cdaudio") return kErrorUnknownCommand;
    std::string answer;
    int nResult = Dispatch(words, answer, hNotifyWindow);
    if (pszAnswer && nAnswerSize > 0) {
        // Long answers are cut to nAnswerSize - 1 characters so the terminator always fits.
        size_t nLength = std::min(answer.size(), static_cast<size_t>(nAnswerSize - 1));
        std::memcpy(pszAnswer, answer.data(), nLength);
        pszAnswer[nLength] = 0;
    }
    return nResult;
}

int CCDCommandLayerCdio::Dispatch(const CWords& words, std::string& answer, void* hNotifyWindow)
{
    const std::string& verb = words[0];
    static const char* const s_known[] = {"open", "close", "set",   "status",
                                          "play", "stop",  "pause", "resume"};
    if (std::find(std::begin(s_known), std::end(s_known), verb) == std::end(s_known))
        return kErrorUnknownCommand;
    // Once the disc was given up, even open fails, so the player behaves as if it had no drive
    // until Open is called again.
    if (m_bDiscLost) return kErrorNoDevice;
    if (verb == "open") {
        m_bDeviceOpen = 1;
        return kOk;
    }
    if (!m_bDeviceOpen) return kErrorNoDevice;
    if (verb == "close") {
        StopChannel();
        m_bDeviceOpen = 0;
    } else if (verb == "set") {
        return SetTimeFormat(words);
    } else if (verb == "status") {
        return Status(words, answer);
    } else if (verb == "play") {
        return Play(words, hNotifyWindow);
    } else if (verb == "stop") {
        StopChannel();
    } else if (verb == "pause") {
        Pause();
    } else {
        Resume();
    }
    return kOk;
}

int CCDCommandLayerCdio::SetTimeFormat(const CWords& words) const
{
    // Only the exact form "set cdaudio time format tmsf" succeeds; another format word is a bad
    // parameter, and another shape is an unknown command.
    if (words.size() != 5 || words[2] != "time" || words[3] != "format") return kErrorUnknownCommand;
    return words[4] == "tmsf" ? kOk : kErrorBadParameter;
}

int CCDCommandLayerCdio::Status(const CWords& words, std::string& answer) const
{
    if (words == CWords{"status", "cdaudio", "number", "of", "tracks"}) {
        answer = std::to_string(m_disc.GetTrackCount());
        return kOk;
    }
    if (words == CWords{"status", "cdaudio", "mode"}) {
        answer = m_nState == kPlaying ? "playing" : (m_nState == kPaused ? "paused" : "stopped");
        return kOk;
    }
    if (words.size() < 4 || words[2] != "length" || words[3] != "track") return kErrorUnknownCommand;
    int nTrack = 0;
    if (words.size() != 5 || !ParseTrack(words[4], &nTrack) || !m_disc.HasTrack(nTrack))
        return kErrorBadParameter;
    answer = FormatLength(m_disc.GetTrackSectors(nTrack));
    return kOk;
}

int CCDCommandLayerCdio::Play(const CWords& words, void* hNotifyWindow)
{
    int nFrom = 0;
    int nTo = m_disc.GetLastTrack() + 1;
    int bFrom = 0;
    int bNotify = 0;
    for (size_t i = 2; i < words.size(); ++i) {
        if (words[i] == "notify") {
            bNotify = 1;
        } else if (words[i] == "from" && i + 1 < words.size() && ParseTrack(words[i + 1], &nFrom)) {
            bFrom = 1;
            ++i;
        } else if (words[i] == "to" && i + 1 < words.size() && ParseTrack(words[i + 1], &nTo)) {
            ++i;
        } else {
            return kErrorBadParameter;
        }
    }
    // Example with last track 10: "from 3 to 4" passes, "from 3 to 3" and "from 3 to 12" fail, and
    // "from 10" plays up to 11, the end.
    if (!bFrom || !m_disc.IsAudioTrack(nFrom) || nTo <= nFrom || nTo > m_disc.GetLastTrack() + 1)
        return kErrorBadParameter;
    // The previous play is released and its notify window dropped before the new range is set.
    StopChannel();
    int64_t nStart = m_disc.GetTrackStart(nFrom);
    m_track.SetRange(&m_disc, nStart, FindPlayEnd(nFrom, nTo) - nStart);
    int nResult = StartChannel();
    // The notify window is kept only on success and only if "notify" was given; otherwise it stays
    // null from StopChannel.
    if (nResult == kOk) m_hNotifyWindow = bNotify ? hNotifyWindow : nullptr;
    return nResult;
}

int64_t CCDCommandLayerCdio::FindPlayEnd(int nFrom, int nTo) const
{
    int64_t nEnd = m_disc.GetTrackStart(nFrom) + m_disc.GetTrackSectors(nFrom);
    // The range grows over consecutive audio tracks up to nTo - 1 and stops at the first data
    // track, so a data track in between ends the play early.
    for (int nTrack = nFrom + 1; nTrack < nTo && m_disc.IsAudioTrack(nTrack); ++nTrack)
        nEnd = m_disc.GetTrackStart(nTrack) + m_disc.GetTrackSectors(nTrack);
    return nEnd;
}

int CCDCommandLayerCdio::StartChannel()
{
    int nChannel = m_pDevice->Play(CSoundDevice::kAnyChannel, &m_track, 0, 1);
    if (m_track.HasFailed()) {
        m_nChannel = nChannel;
        GiveUpDisc();
        return kErrorNoDevice;
    }
    if (nChannel < 0) {
        if (m_pLog) m_pLog->Write("CD audio: the sound device has no channel for the CD\n");
        return kErrorNoChannel;
    }
    m_nChannel = nChannel;
    m_nState = kPlaying;
    ApplyVolume();
    return kOk;
}

int CCDCommandLayerCdio::OwnsChannel()
{
    // The device may hand the channel to another sound; the channel is this layer's only while it
    // still plays m_track.
    return m_nChannel >= 0 && m_pDevice->GetChannelSound(m_nChannel) == &m_track;
}

void CCDCommandLayerCdio::Pause()
{
    if (m_nState != kPlaying || !OwnsChannel()) return;
    m_pDevice->Pause(m_nChannel);
    m_nState = kPaused;
}

void CCDCommandLayerCdio::Resume()
{
    if (m_nState != kPaused || !OwnsChannel()) return;
    m_pDevice->Resume(m_nChannel);
    m_nState = kPlaying;
}

void CCDCommandLayerCdio::StopChannel()
{
    if (m_pDevice) m_pDevice->ReleaseSound(&m_track);
    m_nChannel = -1;
    m_nState = kStopped;
    m_hNotifyWindow = nullptr;
}

void CCDCommandLayerCdio::Finish(int nNotice)
{
    // The window is saved before StopChannel clears it, so the notice still reaches the window of
    // the ended play.
    void* hNotifyWindow = m_hNotifyWindow;
    StopChannel();
    if (hNotifyWindow) CCDNotice::Post(hNotifyWindow, nNotice);
}

void CCDCommandLayerCdio::GiveUpDisc()
{
    if (m_pLog)
        m_pLog->Printf("CD audio: sector %lld of %s cannot be read, playing on without a drive\n",
                       static_cast<long long>(m_track.GetFailedSector()), m_disc.GetName().c_str());
    Finish(CCDNotice::kFailure);
    m_track.Close();
    m_disc.Close();
    m_bDiscLost = 1;
}

int CCDCommandLayerCdio::Update()
{
    if (m_nState != kPlaying) return m_nState == kPaused ? 1 : 0;
    if (m_track.HasFailed()) {
        GiveUpDisc();
        return 0;
    }
    if (!OwnsChannel()) {
        // The device took the channel back (it shut down): nothing ended.
        StopChannel();
        return 0;
    }
    if (m_pDevice->IsPlaying(m_nChannel)) return 1;
    // The channel went quiet: either the stream ran dry before delivering the whole range, or the
    // play really ended.
    if (!m_track.IsDelivered()) return RestartDryStream();
    Finish(CCDNotice::kSuccessful);
    return 0;
}

// The source stopped before the track was delivered: the ticks stalled longer
// than the queued audio lasts. Everything delivered has played, so the
// stream goes on from there.
int CCDCommandLayerCdio::RestartDryStream()
{
    int64_t nDelivered = m_track.GetDeliveredBytes();
    m_pDevice->ReleaseSound(&m_track);
    m_track.SkipBytes(nDelivered);
    // Nothing delivered means no progress, so restarting would only repeat the stall. That case or
    // a failed start ends the play with a failure notice, unless StartChannel already gave up the
    // disc.
    if (nDelivered > 0 && StartChannel() == kOk) return 1;
    if (!m_bDiscLost) Finish(CCDNotice::kFailure);
    return 0;
}

void CCDCommandLayerCdio::ApplyVolume()
{
    if (OwnsChannel()) m_pDevice->SetVolume(m_nChannel, ToDeviceVolume(m_nVolume));
}

int CCDCommandLayerCdio::FindCDVolumeControl(int nMixer, uint32_t* pnControl)
{
    // A single control exists, on mixer 0; the volume is kept here and applied to the channel
    // whenever one plays.
    if (pnControl) *pnControl = nMixer == 0 ? kVolumeControl : 0;
    return nMixer == 0 ? 1 : 0;
}

int CCDCommandLayerCdio::GetControlValue(int nMixer, uint32_t nControl, uint32_t* pnValue)
{
    int bKnown = nMixer == 0 && nControl == kVolumeControl;
    if (pnValue) *pnValue = bKnown ? m_nVolume : 0;
    return bKnown;
}

int CCDCommandLayerCdio::SetControlValue(int nMixer, uint32_t nControl, uint32_t nValue)
{
    if (nMixer != 0 || nControl != kVolumeControl) return 0;
    // Values above kFullVolume are capped. The new value reaches a playing channel at once, and a
    // later play through StartChannel.
    m_nVolume = std::min<uint32_t>(nValue, kFullVolume);
    ApplyVolume();
    return 1;
}
