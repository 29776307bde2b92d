// The CD audio player on libcdio: BIN/CUE images made here (three tracks of
// known tones), played through OpenAL Soft's loopback output, with the
// completion notice taken from SDL's event queue through a viewport.
//
// Every test drives the stream as the game does, one tick at a time: render,
// refill the streams, let the player look, take the events. Nothing waits on
// the clock.
#include "test_SoundSupport.h"
#include "test_ViewportSdlSupport.h"

#include "core/CLogFile.h"
#include "platform/CCDAudio.h"
#include "platform/CCDCommandLayerCdio.h"
#include "platform/CCDDisc.h"
#include "platform/CCDNotice.h"
#include "platform/CSoundDeviceNull.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace soundtest;

namespace {

// The output rate: one stream piece of the device is then one second of CD
// audio (75 sectors), so a track of a few seconds spans several pieces.
const int kRate = 11025;
const int kCDRate = 44100;
const int kFramesPerSector = 588;
const int kTickFrames = 1000;
const double kPi = 3.14159265358979323846;

struct STrackSpec {
    int m_bAudio;
    int m_nSectors;
    double m_dTone; // Hz; left at full amplitude, right at half
};

// The disc of most tests: 2 s of 440 Hz, 3 s 37 frames of 880 Hz, 1 s 25
// frames of 1320 Hz.
const std::vector<STrackSpec> kThreeTones = {{1, 150, 440.0}, {1, 262, 880.0}, {1, 100, 1320.0}};
const int kTrack2Frames = 262 * kFramesPerSector * kRate / kCDRate;

std::string SectorsAsMsf(int nSectors)
{
    char szText[16];
    std::snprintf(szText, sizeof(szText), "%02d:%02d:%02d", nSectors / 75 / 60, nSectors / 75 % 60,
                  nSectors % 75);
    return szText;
}

// Writes <name>.bin and <name>.cue: libcdio takes the sheet's data from the
// .bin of the same name, whatever the FILE line says (pszFileLine overrides
// it to show that).
void WriteImage(const testsupport::CScratchDir& dir, const std::string& name,
                const std::vector<STrackSpec>& tracks, const char* pszFileLine = nullptr)
{
    std::string bin;
    std::string cue =
        std::string("FILE \"") + (pszFileLine ? pszFileLine : (name + ".bin").c_str()) + "\" BINARY\r\n";
    int nSector = 0;
    for (size_t t = 0; t < tracks.size(); ++t) {
        char szTrack[64];
        std::snprintf(szTrack, sizeof(szTrack), "  TRACK %02d %s\r\n    INDEX 01 %s\r\n",
                      static_cast<int>(t + 1), tracks[t].m_bAudio ? "AUDIO" : "MODE1/2352",
                      SectorsAsMsf(nSector).c_str());
        cue += szTrack;
        int nFrames = tracks[t].m_nSectors * kFramesPerSector;
        for (int i = 0; i < nFrames; ++i) {
            if (!tracks[t].m_bAudio) {
                // Data would be loud noise if it were ever played.
                PutU32(bin, 0x5A3CC3A5u * static_cast<uint32_t>(i + 1));
                continue;
            }
            double dValue = std::sin(2 * kPi * tracks[t].m_dTone * i / kCDRate);
            PutU16(bin, static_cast<uint16_t>(static_cast<int16_t>(std::lround(12000 * dValue))));
            PutU16(bin, static_cast<uint16_t>(static_cast<int16_t>(std::lround(6000 * dValue))));
        }
        nSector += tracks[t].m_nSectors;
    }
    testsupport::WriteFileBytes(dir.File(name + ".bin"), bin);
    testsupport::WriteFileBytes(dir.File(name + ".cue"), cue);
}

double Rms(const std::vector<float>& stereo, int nChannel, size_t nFirst, size_t nEnd)
{
    double dSum = 0;
    nEnd = std::min(nEnd, stereo.size() / 2);
    for (size_t i = nFirst; i < nEnd; ++i) dSum += stereo[2 * i + nChannel] * stereo[2 * i + nChannel];
    return nEnd > nFirst ? std::sqrt(dSum / static_cast<double>(nEnd - nFirst)) : 0.0;
}

// Strength of one frequency in the left channel over [nFirst, nEnd) (Goertzel).
double ToneStrength(const std::vector<float>& stereo, double dHz, size_t nFirst, size_t nEnd)
{
    double dCoeff = 2 * std::cos(2 * kPi * dHz / kRate);
    double s1 = 0, s2 = 0;
    for (size_t i = nFirst; i < nEnd; ++i) {
        double s0 = stereo[2 * i] + dCoeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - dCoeff * s1 * s2)) /
           static_cast<double>(nEnd - nFirst);
}

// Blocks of 100 frames that carry sound: how much of a track was heard.
int SoundingBlocks(const std::vector<float>& stereo)
{
    int nBlocks = 0;
    for (size_t i = 0; i + 100 <= stereo.size() / 2; i += 100) {
        if (Rms(stereo, 0, i, i + 100) > 0.05) ++nBlocks;
    }
    return nBlocks;
}

// Collects the CD notices the viewport takes from the queue.
class CNoticeListener : public CViewportSDL::CListener {
public:
    void OnSDLEvent(const SDL_Event& event) override
    {
        if (event.type != CCDNotice::GetEventType()) return;
        m_codes.push_back(event.user.code);
        m_windows.push_back(event.user.windowID);
    }
    std::vector<int> m_codes;
    std::vector<uint32_t> m_windows;
};

class CDAudioCdioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(1, m_device.InitDefault(kRate));
        ASSERT_EQ(75 * CCDDisc::kSectorBytes, m_device.GetStreamPieceSize());
        ASSERT_EQ(1, m_viewport.Create(nullptr, 64, 64, 0));
        m_viewport.AddListener(&m_notices);
        ASSERT_EQ(1, m_log.Open(m_dir.File("run.log").c_str()));
        WriteImage(m_dir, "disc", kThreeTones);
    }
    void TearDown() override { m_viewport.RemoveListener(&m_notices); }

    std::unique_ptr<CCDAudio> OpenPlayer(const std::string& name, CSoundDevice* pDevice = nullptr)
    {
        std::string path = m_dir.File(name);
        std::unique_ptr<CCDAudio> pCd(new CCDAudio(path.c_str(), pDevice ? pDevice : &m_device, &m_log));
        pCd->SetNotifyWindow(&m_viewport);
        return pCd;
    }

    // One game tick: mix nFrames, refill the streams, let the player look,
    // take the waiting events. Appends the mix to pOut when given.
    void Tick(CCDAudio& cd, int nFrames, std::vector<float>* pOut = nullptr)
    {
        std::vector<float> mix = m_device.Render(nFrames);
        if (pOut) pOut->insert(pOut->end(), mix.begin(), mix.end());
        m_device.UpdateStreams();
        cd.Update();
        sdltest::Drain(m_viewport);
    }

    // Ticks until a notice arrives (at most nMaxFrames); the mix in between.
    std::vector<float> RunToNotice(CCDAudio& cd, int nMaxFrames)
    {
        std::vector<float> out;
        size_t nNotices = m_notices.m_codes.size();
        while (m_notices.m_codes.size() == nNotices && static_cast<int>(out.size() / 2) < nMaxFrames)
            Tick(cd, kTickFrames, &out);
        return out;
    }

    std::string LogText() { return testsupport::ReadFileBytes(m_dir.File("run.log")); }

    testsupport::CScratchDir m_dir{"cdaudio"};
    sdltest::CVideoDriver m_driver{"dummy"};
    CNoticeListener m_notices;
    CViewportSDL m_viewport;
    CLoopbackSoundDevice m_device;
    CLogFile m_log;
};

} // namespace

TEST_F(CDAudioCdioTest, ImageAnswersTrackCountLengthsModeAndVolume)
{
    std::unique_ptr<CCDAudio> pCd = OpenPlayer("disc.cue");
    EXPECT_EQ(3, pCd->GetTrackCount());
    const char* const lengths[] = {"00:02:00", "00:03:37", "00:01:25"};
    for (int nTrack = 1; nTrack <= 3; ++nTrack) {
        SCOPED_TRACE(nTrack);
        CStr length;
        EXPECT_EQ(1, pCd->GetTrackLength(length, nTrack));
        EXPECT_STREQ(lengths[nTrack - 1], length.GetText());
    }
    CStr length;
    EXPECT_EQ(0, pCd->GetTrackLength(length, 4));
    EXPECT_EQ(0, pCd->IsPlaying());
    // One CD volume control, full at the start: the channel's gain, not a mixer of the system.
    EXPECT_EQ(1, pCd->GetMixerCount());
    EXPECT_EQ(65535, pCd->GetVolume());
    EXPECT_NE(std::string::npos, LogText().find("disc.cue, 3 tracks"));
}

TEST_F(CDAudioCdioTest, PlayingTrack2RendersItsToneAndNotifiesAfterItsEnd)
{
    std::unique_ptr<CCDAudio> pCd = OpenPlayer("disc.cue");
    ASSERT_EQ(1, pCd->Play(2, 1));
    EXPECT_EQ(1, pCd->IsPlaying());
    std::vector<float> out = RunToNotice(*pCd, 10 * kRate);
    ASSERT_EQ((std::vector<int>{CCDNotice::kSuccessful}), m_notices.m_codes);
    EXPECT_EQ(m_viewport.GetWindowID(), m_notices.m_windows[0]);
    EXPECT_EQ(0, pCd->IsPlaying());

    // The notice comes once the track has played, after the silence that
    // fills the stream's last piece.
    int nRendered = static_cast<int>(out.size() / 2);
    EXPECT_GE(nRendered, kTrack2Frames);
    EXPECT_LE(nRendered, 4 * kRate + 2 * kTickFrames);

    // Track 2's tone from start to end, left louder than right as recorded;
    // silence after it.
    for (size_t nFirst : {size_t(100), size_t(kRate), size_t(kTrack2Frames - 2100)}) {
        SCOPED_TRACE(nFirst);
        double d880 = ToneStrength(out, 880.0, nFirst, nFirst + 2000);
        EXPECT_GT(d880, 0.1);
        EXPECT_GT(d880, 20 * ToneStrength(out, 440.0, nFirst, nFirst + 2000));
        EXPECT_GT(d880, 20 * ToneStrength(out, 1320.0, nFirst, nFirst + 2000));
        EXPECT_GT(Rms(out, 0, nFirst, nFirst + 2000), 1.5 * Rms(out, 1, nFirst, nFirst + 2000));
    }
    EXPECT_EQ(0.0, Rms(out, 0, kTrack2Frames + 50, 4 * kRate));
    EXPECT_NEAR(kTrack2Frames / 100, SoundingBlocks(out), 2);

    // The track's end stays quiet: no second notice, nothing plays.
    Tick(*pCd, kTickFrames);
    EXPECT_EQ(1u, m_notices.m_codes.size());

    // Without a notify window the play ends without a notice.
    pCd->SetNotifyWindow(nullptr);
    ASSERT_EQ(1, pCd->Play(3, 0));
    std::vector<float> last = RunToNotice(*pCd, 3 * kRate);
    EXPECT_EQ(0, pCd->IsPlaying());
    EXPECT_EQ(1u, m_notices.m_codes.size());
    EXPECT_GT(ToneStrength(last, 1320.0, 100, 2100), 20 * ToneStrength(last, 880.0, 100, 2100));
}

TEST_F(CDAudioCdioTest, PauseHoldsThePlaceAndResumeGoesOnFromIt)
{
    std::unique_ptr<CCDAudio> pCd = OpenPlayer("disc.cue");
    ASSERT_EQ(1, pCd->Play(2, 0));
    std::vector<float> heard;
    for (int i = 0; i < 15; ++i) Tick(*pCd, kTickFrames, &heard);

    EXPECT_EQ(0, pCd->Pause());
    EXPECT_EQ(0, pCd->IsPlaying());
    EXPECT_STREQ("paused", pCd->GetAnswer());
    std::vector<float> paused;
    for (int i = 0; i < 30; ++i) Tick(*pCd, kTickFrames, &paused);
    EXPECT_EQ(0.0, Rms(paused, 0, 100, paused.size() / 2));
    EXPECT_TRUE(m_notices.m_codes.empty());
    EXPECT_EQ(0, pCd->Pause()); // pausing again changes nothing

    EXPECT_EQ(0, pCd->Resume());
    EXPECT_EQ(1, pCd->IsPlaying());
    EXPECT_EQ(0, pCd->Resume());
    std::vector<float> rest = RunToNotice(*pCd, 10 * kRate);
    ASSERT_EQ((std::vector<int>{CCDNotice::kSuccessful}), m_notices.m_codes);
    EXPECT_GT(ToneStrength(rest, 880.0, 100, 2100), 0.1);
    // Before and after the pause together: the whole track, nothing lost or twice.
    EXPECT_NEAR(kTrack2Frames / 100, SoundingBlocks(heard) + SoundingBlocks(rest), 3);
}

TEST_F(CDAudioCdioTest, VolumeIsTheChannelGain)
{
    std::unique_ptr<CCDAudio> pCd = OpenPlayer("disc.cue");
    ASSERT_EQ(1, pCd->Play(2, 0));
    std::vector<float> full = m_device.Render(2000);
    double dFull = Rms(full, 0, 1000, 2000);
    ASSERT_GT(dFull, 0.1);
    const struct {
        int nValue;
        double dGain;
    } cases[] = {{32768, 0.5}, {6554, 0.1}, {0, 0.0}, {65535, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nValue);
        EXPECT_EQ(1, pCd->SetVolume(c.nValue));
        EXPECT_EQ(c.nValue, pCd->GetVolume());
        m_device.Render(512); // let the gain change settle
        std::vector<float> out = m_device.Render(1000);
        EXPECT_NEAR(c.dGain, Rms(out, 0, 0, 1000) / dFull, 0.02);
    }

    // A volume set while nothing plays holds for the next play.
    EXPECT_EQ(1, pCd->SetVolume(0));
    EXPECT_EQ(0, pCd->Stop());
    ASSERT_EQ(1, pCd->Play(1, 0));
    EXPECT_EQ(0.0, Rms(m_device.Render(2000), 0, 0, 2000));
}

TEST_F(CDAudioCdioTest, StreamThatRanDryGoesOnWhereItStopped)
{
    std::unique_ptr<CCDAudio> pCd = OpenPlayer("disc.cue");
    ASSERT_EQ(1, pCd->Play(2, 0));
    // A stall longer than both queued pieces: the source plays them and stops.
    std::vector<float> heard = m_device.Render(2 * kRate + 500);
    pCd->Update();
    EXPECT_EQ(1, pCd->IsPlaying());
    EXPECT_TRUE(m_notices.m_codes.empty());
    std::vector<float> rest = RunToNotice(*pCd, 10 * kRate);
    ASSERT_EQ((std::vector<int>{CCDNotice::kSuccessful}), m_notices.m_codes);
    EXPECT_NEAR(kTrack2Frames / 100, SoundingBlocks(heard) + SoundingBlocks(rest), 3);
}

TEST_F(CDAudioCdioTest, SoundDeviceShutDownUnderAPlayEndsItQuietly)
{
    std::unique_ptr<CCDAudio> pCd = OpenPlayer("disc.cue");
    ASSERT_EQ(1, pCd->Play(2, 1));
    m_device.Render(kTickFrames);
    m_device.Shutdown();
    EXPECT_EQ(0, pCd->Update());
    EXPECT_EQ(0, pCd->IsPlaying());
    sdltest::Drain(m_viewport);
    EXPECT_TRUE(m_notices.m_codes.empty());
    EXPECT_EQ(0, pCd->Stop());
}

TEST_F(CDAudioCdioTest, UnreadableSectorGivesTheDiscUpWithALogLineAndAFailureNotice)
{
    std::unique_ptr<CCDAudio> pCd = OpenPlayer("disc.cue");
    ASSERT_EQ(1, pCd->Play(2, 1));
    // The image loses its end while the second piece plays: track 2's sector
    // 160 (disc sector 310) is the first that cannot be read.
    std::filesystem::resize_file(m_dir.File("disc.bin"), 310 * CCDDisc::kSectorBytes);
    std::vector<float> out = RunToNotice(*pCd, 10 * kRate);
    ASSERT_EQ((std::vector<int>{CCDNotice::kFailure}), m_notices.m_codes);
    EXPECT_NE(std::string::npos, LogText().find("sector 310 of "));

    // From now on a machine without a drive.
    EXPECT_EQ(0, pCd->IsPlaying());
    EXPECT_EQ(0, pCd->GetTrackCount());
    EXPECT_EQ(0, pCd->Play(1, 1));
    CStr length;
    EXPECT_EQ(0, pCd->GetTrackLength(length, 1));
    for (int nChannel = 0; nChannel < CSoundDevice::kChannelLimit; ++nChannel)
        EXPECT_EQ(0, m_device.IsPlaying(nChannel));
    for (int i = 0; i < 5; ++i) Tick(*pCd, kTickFrames);
    EXPECT_EQ(1u, m_notices.m_codes.size());
}

TEST_F(CDAudioCdioTest, NoUsableDiscAnswersAsAMachineWithoutADrive)
{
    WriteImage(m_dir, "data", {{0, 300, 0.0}});
    WriteImage(m_dir, "named", kThreeTones, "other.bin");
    std::filesystem::rename(m_dir.File("named.bin"), m_dir.File("other.bin"));
    CSoundDeviceNull silent;
    const struct {
        std::string drive;
        CSoundDevice* pDevice;
        const char* pszReason;
    } cases[] = {
        {m_dir.File("missing.cue"), &m_device, "cannot open"},
        {m_dir.File("missing.bin"), &m_device, "cannot open"},
        {m_dir.File("data.cue"), &m_device, "holds no audio track"},
        {m_dir.File("named.cue"), &m_device, "must be in the .bin file of the same name"},
        {"/dev/null", &m_device, "no disc in /dev/null"},
        {m_dir.File("disc.cue"), nullptr, "no sound device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        size_t nLogBefore = LogText().size();
        {
            CCDAudio cd(c.drive.c_str(), c.pDevice, &m_log);
            EXPECT_EQ(0, cd.GetTrackCount());
            EXPECT_EQ(0, cd.Play(1, 1));
            EXPECT_EQ(0, cd.IsPlaying());
            EXPECT_NE(0, cd.Pause());
            EXPECT_EQ(0, cd.Update());
            EXPECT_EQ(0, cd.GetMixerCount());
            EXPECT_EQ(0, cd.SetVolume(1000));
            EXPECT_EQ(0, cd.GetVolume());
        }
        std::string log = LogText().substr(nLogBefore);
        EXPECT_NE(std::string::npos, log.find(c.pszReason)) << log;
        EXPECT_NE(std::string::npos, log.find("the game runs without CD music")) << log;
        // libcdio's own messages come as whole log lines.
        EXPECT_EQ(std::string::npos, log.find(":\r\nNo such file")) << log;
    }

    // A sound device that cannot play: the disc opens, the play fails cleanly.
    std::unique_ptr<CCDAudio> pCd = OpenPlayer("disc.cue", &silent);
    EXPECT_EQ(3, pCd->GetTrackCount());
    EXPECT_EQ(0, pCd->Play(2, 1));
    EXPECT_EQ(0, pCd->IsPlaying());
    EXPECT_NE(std::string::npos, LogText().find("no channel for the CD"));
}

TEST_F(CDAudioCdioTest, CommandsOfTheLayer)
{
    CCDCommandLayerCdio layer;
    ASSERT_EQ(1, layer.Open(m_dir.File("disc.cue").c_str(), &m_device, &m_log));
    char szAnswer[32];
    EXPECT_EQ(CCDCommandLayer::kErrorNoDevice,
              layer.SendCommand("status cdaudio mode", szAnswer, 32, nullptr));
    const struct {
        const char* pszCommand;
        int nResult;
        const char* pszAnswer;
    } cases[] = {
        {"open cdaudio", CCDCommandLayer::kOk, ""},
        {"set cdaudio time format tmsf", CCDCommandLayer::kOk, ""},
        {"set cdaudio time format milliseconds", CCDCommandLayer::kErrorBadParameter, ""},
        {"STATUS  CDAUDIO number OF tracks", CCDCommandLayer::kOk, "3"},
        {"status cdaudio length track 3", CCDCommandLayer::kOk, "00:01:25"},
        {"status cdaudio length track 0", CCDCommandLayer::kErrorBadParameter, ""},
        {"status cdaudio length track 4", CCDCommandLayer::kErrorBadParameter, ""},
        {"status cdaudio length track -1", CCDCommandLayer::kErrorBadParameter, ""},
        {"status cdaudio length track 999", CCDCommandLayer::kErrorBadParameter, ""},
        {"status cdaudio length track", CCDCommandLayer::kErrorBadParameter, ""},
        {"status cdaudio volume", CCDCommandLayer::kErrorUnknownCommand, ""},
        {"play cdaudio from 2 to 2", CCDCommandLayer::kErrorBadParameter, ""},
        {"play cdaudio from 2 to 5", CCDCommandLayer::kErrorBadParameter, ""},
        {"play cdaudio from 0", CCDCommandLayer::kErrorBadParameter, ""},
        {"play cdaudio to 3", CCDCommandLayer::kErrorBadParameter, ""},
        {"play cdaudio from 2 loudly", CCDCommandLayer::kErrorBadParameter, ""},
        {"status cdaudio mode", CCDCommandLayer::kOk, "stopped"},
        {"play cdaudio from 3 to 4 notify", CCDCommandLayer::kOk, ""},
        {"status cdaudio mode", CCDCommandLayer::kOk, "playing"},
        {"pause cdaudio", CCDCommandLayer::kOk, ""},
        {"status cdaudio mode", CCDCommandLayer::kOk, "paused"},
        {"stop cdaudio", CCDCommandLayer::kOk, ""},
        {"status cdaudio mode", CCDCommandLayer::kOk, "stopped"},
        {"resume cdaudio", CCDCommandLayer::kOk, ""},
        {"status cdaudio mode", CCDCommandLayer::kOk, "stopped"},
        {"eject cdaudio", CCDCommandLayer::kErrorUnknownCommand, ""},
        {"status waveaudio mode", CCDCommandLayer::kErrorUnknownCommand, ""},
        {"", CCDCommandLayer::kErrorUnknownCommand, ""},
        {"close cdaudio", CCDCommandLayer::kOk, ""},
        {"status cdaudio number of tracks", CCDCommandLayer::kErrorNoDevice, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCommand);
        std::strcpy(szAnswer, "junk");
        EXPECT_EQ(c.nResult, layer.SendCommand(c.pszCommand, szAnswer, 32, nullptr));
        EXPECT_STREQ(c.pszAnswer, szAnswer);
    }
    EXPECT_EQ(CCDCommandLayer::kErrorUnknownCommand, layer.SendCommand(nullptr, szAnswer, 32, nullptr));
    // An answer buffer too small keeps a terminated start of the answer.
    layer.SendCommand("open cdaudio", szAnswer, 32, nullptr);
    char szSmall[4];
    EXPECT_EQ(CCDCommandLayer::kOk, layer.SendCommand("status cdaudio length track 1", szSmall, 4, nullptr));
    EXPECT_STREQ("00:", szSmall);

    // The volume control: one mixer, one control.
    uint32_t nControl = 0;
    EXPECT_EQ(0, layer.FindCDVolumeControl(1, &nControl));
    ASSERT_EQ(1, layer.FindCDVolumeControl(0, &nControl));
    EXPECT_EQ(1, layer.SetControlValue(0, nControl, 100000));
    uint32_t nValue = 0;
    EXPECT_EQ(1, layer.GetControlValue(0, nControl, &nValue));
    EXPECT_EQ(65535u, nValue);
    EXPECT_EQ(0, layer.SetControlValue(0, nControl + 1, 5));
}

TEST_F(CDAudioCdioTest, DataTracksAreNeverPlayed)
{
    // A game disc: data first, then music; and an enhanced CD: music, then data.
    WriteImage(m_dir, "game", {{0, 75, 0.0}, {1, 75, 440.0}, {1, 75, 880.0}});
    WriteImage(m_dir, "enhanced", {{1, 75, 440.0}, {1, 75, 880.0}, {0, 150, 0.0}});
    {
        std::unique_ptr<CCDAudio> pCd = OpenPlayer("game.cue");
        EXPECT_EQ(3, pCd->GetTrackCount());
        EXPECT_EQ(0, pCd->Play(1, 0));
        EXPECT_EQ(1, pCd->Play(2, 0));
        EXPECT_GT(ToneStrength(m_device.Render(2000), 440.0, 100, 2000), 0.1);
    }
    // "To the end of the disc" ends before the data track.
    CCDCommandLayerCdio layer;
    ASSERT_EQ(1, layer.Open(m_dir.File("enhanced.cue").c_str(), &m_device, &m_log));
    CCDAudio cd(&layer);
    EXPECT_EQ(0, cd.Play(3, 0));
    char szAnswer[8];
    ASSERT_EQ(CCDCommandLayer::kOk,
              layer.SendCommand("play cdaudio from 1 notify", szAnswer, 8, m_viewport.GetWindowHandle()));
    std::vector<float> out = RunToNotice(cd, 5 * kRate);
    EXPECT_EQ((std::vector<int>{CCDNotice::kSuccessful}), m_notices.m_codes);
    const int nMusicFrames = 150 * kFramesPerSector / 4;
    EXPECT_NEAR(nMusicFrames / 100, SoundingBlocks(out), 2);
    EXPECT_EQ(0.0, Rms(out, 0, nMusicFrames + 50, out.size() / 2));
}
