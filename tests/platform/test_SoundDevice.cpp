// The sound device on OpenAL Soft, rendered through the loopback output (or
// opened on the null output), and its silent twin.
#include "test_SoundSupport.h"

#include "core/CLogFile.h"
#include "platform/CSoundDeviceNull.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace soundtest;

namespace {

// Serves as the output rate and as every test sound's rate, so a sound plays at pitch 1 unless its
// frequency is changed.
const int kRate = 22050;

// Root mean square of one output channel (0 left, 1 right) over [nFirst, nEnd).
double Rms(const std::vector<float>& stereo, int nChannel, size_t nFirst, size_t nEnd)
{
    double dSum = 0;
    for (size_t i = nFirst; i < nEnd; ++i) dSum += stereo[2 * i + nChannel] * stereo[2 * i + nChannel];
    // Frame i's sample for channel c sits at 2 * i + c in the interleaved data. An empty range
    // gives 0 instead of dividing by zero.
    return nEnd > nFirst ? std::sqrt(dSum / static_cast<double>(nEnd - nFirst)) : 0.0;
}

ALint SourceInt(ALuint nSource, ALenum nParam)
{
    // Stays 0 if the query does not write it.
    ALint nValue = 0;
    alGetSourcei(nSource, nParam, &nValue);
    return nValue;
}

float SourceFloat(ALuint nSource, ALenum nParam)
{
    ALfloat fValue = 0;
    alGetSourcef(nSource, nParam, &fValue);
    return fValue;
}

// Each test runs on a loopback device opened at kRate. m_sounds owns every sound made here, so a
// channel's sound pointer stays valid for the whole test.
class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(1, m_device.InitDefault(kRate)); }

    // A mono 16-bit sound of nFrames constant samples.
    CMemorySound* MakeConstant(int nFrames, int16_t nValue = 16000)
    {
        m_sounds.emplace_back(
            new CMemorySound(CSound::kFormatMono16, kRate, ConstantMono16(nFrames, nValue)));
        return m_sounds.back().get();
    }

    // The piece size is in bytes, and mono 16-bit has 2 bytes per frame.
    int64_t PieceFramesMono16() const { return m_device.GetStreamPieceSize() / 2; }

    CLoopbackSoundDevice m_device;
    std::vector<std::unique_ptr<CMemorySound>> m_sounds;
};

} // namespace

// The null device accepts Init but never gives a channel (-1). Every query reports nothing, and
// every control call returns 1.
TEST(SoundDeviceNullTest, NothingPlaysAndNoChannelIsGiven)
{
    CSoundDeviceNull device;
    CMemorySound sound(CSound::kFormatMono16, kRate, ConstantMono16(10, 1));
    EXPECT_EQ(1, device.Init(1, nullptr, 0, 2, kRate, 16, nullptr));
    EXPECT_EQ(-1, device.Play(CSoundDevice::kAnyChannel, &sound, 0, 0));
    EXPECT_EQ(-1, device.Play(0, &sound, 1, 1));
    EXPECT_EQ(-1, device.FindChannel(&sound));
    EXPECT_EQ(-1, device.FindChannel(nullptr));
    EXPECT_EQ(nullptr, device.GetChannelSound(0));
    EXPECT_EQ(0, device.IsPlaying(0));
    EXPECT_EQ(0, device.IsSoundPlaying(&sound));
    EXPECT_EQ(0, device.IsStreamed(0));
    EXPECT_EQ(0, device.IsSoundStreamed(&sound));
    // The whole initializer list, and so every call, is evaluated before the loop checks any
    // result.
    for (int nResult : {device.StopSound(&sound, 1), device.Stop(0, 1), device.Pause(0), device.Resume(0),
                        device.SetFrequency(0, 44100), device.SetPan(0, 0), device.SetVolume(0, 0),
                        device.UpdateStreams()}) {
        EXPECT_EQ(1, nResult);
    }
    EXPECT_STREQ("CSoundDeviceNull", CSoundDeviceNull::GetClass()->GetName());
    // Both the OpenAL device and the null device are registered as derived from CSoundDevice.
    EXPECT_TRUE(CClass::FindClass("CSoundDeviceOpenAL")->IsDerivedFrom(CClass::FindClass("CSoundDevice")));
    EXPECT_TRUE(CClass::FindClass("CSoundDeviceNull")->IsDerivedFrom(CClass::FindClass("CSoundDevice")));
}

TEST(SoundDeviceOpenTest, NullOutputOpensWithSixteenChannelsAndLogs)
{
    testsupport::CScratchDir scratch("sound_device_open");
    CLogFile log;
    ASSERT_EQ(1, log.Open(scratch.File("log.txt").c_str()));
    {
        CSoundDeviceOpenAL device;
        // At 22050 Hz and 16 bits, the piece size is 16 / 4 * 22050 * 4 = 352800 bytes, and the
        // scratch buffer starts at 1048576 bytes.
        ASSERT_EQ(1, device.Init(1, nullptr, 0, 2, kRate, 16, &log));
        EXPECT_EQ(16, device.GetChannelCount());
        EXPECT_EQ(int64_t(1048576), device.GetScratchSize());
        EXPECT_EQ(int64_t(16 / 4 * kRate * 4), device.GetStreamPieceSize());
        for (int i = 0; i < 16; ++i) {
            EXPECT_NE(0u, device.GetSourceName(i));
            EXPECT_EQ(nullptr, device.GetChannelSound(i));
        }
        // After Shutdown, the channel count is 0, Play gives -1 and UpdateStreams gives 0.
        device.Shutdown();
        EXPECT_EQ(0, device.GetChannelCount());
        EXPECT_EQ(0, device.IsOpen());
        CMemorySound sound(CSound::kFormatMono16, kRate, ConstantMono16(100, 1));
        EXPECT_EQ(-1, device.Play(CSoundDevice::kAnyChannel, &sound, 0, 0));
        EXPECT_EQ(0, device.UpdateStreams());
    }
    // The log is closed before it is read, and its lines end in "\r\n".
    log.Close();
    EXPECT_EQ("creating SoundDevice...\r\nSoundDevice ok\r\n",
              testsupport::ReadFileBytes(scratch.File("log.txt")));
}

namespace {
// An output whose opening fails at a chosen step, as on a machine without a
// usable sound device.
class CFailingSoundDevice : public CSoundDeviceOpenAL {
public:
    explicit CFailingSoundDevice(int bFailContext) : m_bFailContext(bFailContext) {}
    // Counts each call to OpenOutputDevice, whether or not it succeeds.
    int m_nOpenAttempts = 0;

protected:
    // A device comes back only for the default request (a null name) and only when bFailContext is
    // set, so failure moves on to context creation. Otherwise every open fails.
    ALCdevice* OpenOutputDevice(const char* pszName) override
    {
        ++m_nOpenAttempts;
        return m_bFailContext && !pszName ? alcLoopbackOpenDeviceSOFT(nullptr) : nullptr;
    }
    // Context creation always fails.
    ALCcontext* CreateOutputContext(ALCdevice*, int) override { return nullptr; }

private:
    int m_bFailContext;
};
} // namespace

TEST(SoundDeviceOpenTest, FailuresLogTheirStepAndTheSilentDeviceTakesOver)
{
    struct SCase {
        int bFailContext;
        int nOpenAttempts;
        const char* pszLog;
    };
    // When every open fails there are three attempts; when the default device opens there are two,
    // and context creation fails instead.
    for (SCase c : {SCase{0, 3, "\tCould not open AL Sound Device.\r\n"},
                    SCase{1, 2, "\tCould not create AL Context.\r\n"}}) {
        SCOPED_TRACE(c.bFailContext);
        testsupport::CScratchDir scratch("sound_device_fail");
        CLogFile log;
        ASSERT_EQ(1, log.Open(scratch.File("log.txt").c_str()));
        CFailingSoundDevice* pFailing = new CFailingSoundDevice(c.bFailContext);
        CSoundDevice* pDevice = pFailing;
        EXPECT_EQ(0, pDevice->Init(1, nullptr, 0, 2, kRate, 16, &log));
        // The named device first, then the default device (twice when it gives none).
        EXPECT_EQ(c.nOpenAttempts, pFailing->m_nOpenAttempts);
        EXPECT_EQ(0, pFailing->IsOpen());
        EXPECT_EQ(nullptr, pFailing->GetOutputDevice());
        // The failing device is deleted through its base pointer. The null device that takes over
        // initialises with 1 and adds nothing to the log after the failure line.
        delete pDevice;
        pDevice = new CSoundDeviceNull();
        EXPECT_EQ(1, pDevice->Init(1, nullptr, 0, 2, kRate, 16, &log));
        delete pDevice;
        log.Close();
        EXPECT_EQ(std::string("creating SoundDevice...\r\n") + c.pszLog +
                      "failed creating SoundDevice...\r\n",
                  testsupport::ReadFileBytes(scratch.File("log.txt")));
    }
}

TEST(SoundDeviceOpenTest, ConfiguredFormatSetsThePieceSizeAndBadValuesFallBack)
{
    struct SCase {
        int nFrequency;
        int nBits;
        int64_t nPieceSize;
    };
    // The piece size is bits / 4 * frequency * 4 bytes; 8 bits at 22050 Hz gives 176400. A
    // frequency of 0 or 3 bits falls back to 22050 Hz and 16 bits.
    for (SCase c : {SCase{22050, 8, 8 / 4 * 22050 * 4}, SCase{44100, 16, 16 / 4 * 44100 * 4},
                    SCase{0, 16, 16 / 4 * 22050 * 4}, SCase{22050, 3, 16 / 4 * 22050 * 4}}) {
        SCOPED_TRACE(c.nFrequency);
        CLoopbackSoundDevice device;
        ASSERT_EQ(1, device.Init(1, nullptr, 0, 2, c.nFrequency, static_cast<int16_t>(c.nBits), nullptr));
        EXPECT_EQ(c.nPieceSize, device.GetStreamPieceSize());
    }
}

TEST_F(SoundDeviceTest, AllChannelsBusyMakesAnyChannelFail)
{
    // Any-channel play fills the lowest free channel first, 0 to 15.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i, m_device.Play(CSoundDevice::kAnyChannel, MakeConstant(4000), 1, 0));
    CMemorySound* pExtra = MakeConstant(4000);
    // With all 16 busy, the 17th play fails without reading the sound, so m_nReads stays 0.
    EXPECT_EQ(-1, m_device.Play(CSoundDevice::kAnyChannel, pExtra, 0, 0));
    EXPECT_EQ(-1, m_device.FindChannel(pExtra));
    EXPECT_EQ(0, pExtra->m_nReads);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m_sounds[static_cast<size_t>(i)].get(), m_device.GetChannelSound(i));
        EXPECT_EQ(1, m_device.IsPlaying(i));
    }
    // A stopped channel is free again.
    EXPECT_EQ(1, m_device.Stop(5, 0));
    EXPECT_EQ(5, m_device.Play(CSoundDevice::kAnyChannel, pExtra, 0, 0));
}

// Channels outside 0 to 15 give -1, 0 or nullptr from every call. An empty channel also refuses
// control calls.
TEST_F(SoundDeviceTest, FailureResultsForBadChannelsEmptyChannelsAndNullSounds)
{
    CMemorySound* pSound = MakeConstant(100);
    // Format 0 is not a playable format, so Play refuses this sound.
    CMemorySound unplayable(0, kRate, ConstantMono16(100, 1));
    for (int nChannel : {-1, 16, 1000}) {
        SCOPED_TRACE(nChannel);
        EXPECT_EQ(-1, m_device.Play(nChannel, pSound, 0, 0));
        EXPECT_EQ(0, m_device.Stop(nChannel, 1));
        EXPECT_EQ(0, m_device.Pause(nChannel));
        EXPECT_EQ(0, m_device.Resume(nChannel));
        EXPECT_EQ(0, m_device.SetFrequency(nChannel, 100));
        EXPECT_EQ(0, m_device.SetPan(nChannel, 0));
        EXPECT_EQ(0, m_device.SetVolume(nChannel, 0));
        EXPECT_EQ(0, m_device.IsPlaying(nChannel));
        EXPECT_EQ(0, m_device.IsStreamed(nChannel));
        EXPECT_EQ(nullptr, m_device.GetChannelSound(nChannel));
    }
    // Channel 3 is empty.
    EXPECT_EQ(0, m_device.Stop(3, 0));
    EXPECT_EQ(0, m_device.Pause(3));
    EXPECT_EQ(0, m_device.Resume(3));
    EXPECT_EQ(0, m_device.SetVolume(3, 0));
    EXPECT_EQ(-1, m_device.Play(3, nullptr, 0, 0));
    EXPECT_EQ(-1, m_device.Play(3, &unplayable, 0, 0));
    EXPECT_EQ(-1, m_device.FindChannel(nullptr));
    EXPECT_EQ(-1, m_device.FindChannel(pSound));
    EXPECT_EQ(0, m_device.StopSound(nullptr, 0));
    EXPECT_EQ(0, m_device.IsSoundPlaying(nullptr));
    EXPECT_EQ(0, m_device.UpdateStreams());
}

TEST_F(SoundDeviceTest, WholeSoundOnItsChannelReusesTheBufferAndAnyChannelReadsAgain)
{
    CMemorySound* pSound = MakeConstant(1000);
    // Playing the same whole sound on its own channel again keeps the buffer and does not read the
    // sound, yet the source plays again.
    ASSERT_EQ(2, m_device.Play(2, pSound, 0, 0));
    ALuint nBuffer = m_device.GetBufferName(2, 0);
    int nReads = pSound->m_nReads;
    ASSERT_EQ(2, m_device.Play(2, pSound, 0, 0));
    EXPECT_EQ(nReads, pSound->m_nReads);
    EXPECT_EQ(nBuffer, m_device.GetBufferName(2, 0));
    EXPECT_EQ(AL_PLAYING, SourceInt(m_device.GetSourceName(2), AL_SOURCE_STATE));
    // Any channel: the lowest free one, with a fresh read.
    EXPECT_EQ(0, m_device.Play(CSoundDevice::kAnyChannel, pSound, 0, 0));
    EXPECT_GT(pSound->m_nReads, nReads);
    EXPECT_EQ(0, m_device.FindChannel(pSound));
    EXPECT_EQ(1, m_device.IsSoundPlaying(pSound));
    EXPECT_EQ(0, m_device.IsSoundStreamed(pSound));
}

// 1000 plays cycle over the 16 channels, switch sound every 16 plays and stream every third one.
TEST_F(SoundDeviceTest, ReusingChannelsLeaksNoBuffers)
{
    CMemorySound* pFirst = MakeConstant(64);
    CMemorySound* pSecond = MakeConstant(64);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_NE(-1, m_device.Play(i % 16, (i / 16) % 2 ? pFirst : pSecond, 0, i % 3 == 0));
    }
    // Every channel owns exactly two buffers; no other buffer name is alive.
    int nAlive = 0;
    // Counts every buffer name below 20000 that OpenAL reports alive; 32 is two buffers for each
    // of the 16 channels.
    for (ALuint nName = 1; nName < 20000; ++nName) nAlive += alIsBuffer(nName) ? 1 : 0;
    EXPECT_EQ(32, nAlive);
    int nSources = 0;
    for (ALuint nName = 1; nName < 20000; ++nName) nSources += alIsSource(nName) ? 1 : 0;
    EXPECT_EQ(16, nSources);
    EXPECT_EQ(AL_NO_ERROR, alGetError());
}

// 700000 mono 16-bit frames need 1400000 bytes, so the 1048576-byte scratch grows to exactly that
// size. A later small sound does not shrink it.
TEST_F(SoundDeviceTest, ScratchBufferGrowsForALargeWholeSound)
{
    EXPECT_EQ(int64_t(1048576), m_device.GetScratchSize());
    CMemorySound* pLarge = MakeConstant(700000);
    ASSERT_EQ(0, m_device.Play(CSoundDevice::kAnyChannel, pLarge, 0, 0));
    EXPECT_EQ(int64_t(1400000), m_device.GetScratchSize());
    ASSERT_EQ(1, m_device.Play(CSoundDevice::kAnyChannel, MakeConstant(10), 0, 0));
    EXPECT_EQ(int64_t(1400000), m_device.GetScratchSize());
    ALint nSize = 0;
    alGetBufferi(m_device.GetBufferName(0, 0), AL_SIZE, &nSize);
    EXPECT_EQ(1400000, nSize);
}

// 1000 frames fit in one piece, so a single buffer of 2000 bytes is queued.
TEST_F(SoundDeviceTest, ShortStreamPlaysItsDataAndStopsAtItsEnd)
{
    const int nFrames = 1000;
    CMemorySound* pSound = MakeConstant(nFrames, 20000);
    ASSERT_EQ(0, m_device.Play(CSoundDevice::kAnyChannel, pSound, 0, 1));
    ALuint nSource = m_device.GetSourceName(0);
    EXPECT_EQ(1, m_device.IsStreamed(0));
    // One piece holds the data and ends with it; nothing else is queued.
    EXPECT_EQ(1, SourceInt(nSource, AL_BUFFERS_QUEUED));
    ALint nSize = 0;
    alGetBufferi(m_device.GetBufferName(0, 0), AL_SIZE, &nSize);
    EXPECT_EQ(2 * nFrames, nSize);
    std::vector<float> out = m_device.Render(nFrames - 100);
    // UpdateStreams returns 1 while a stream is still playing.
    EXPECT_EQ(1, m_device.UpdateStreams());
    // The window skips the first 10 and the last 10 rendered frames.
    EXPECT_GT(Rms(out, 0, 10, nFrames - 110), 0.1);
    // Right after the sound's length the channel is silent and free.
    out = m_device.Render(200);
    // Frames 110 to 199 of this render lie past the sound's last frame.
    EXPECT_EQ(0.0, Rms(out, 0, 110, 200));
    EXPECT_EQ(0, m_device.IsPlaying(0));
    // No stream plays any more, so UpdateStreams returns 0.
    EXPECT_EQ(0, m_device.UpdateStreams());
}

TEST_F(SoundDeviceTest, LoopingStreamContinuesWithoutAGap)
{
    const int nFrames = 30011;
    // Distinct samples make any dropped or repeated frame show up as a mismatch.
    std::vector<int16_t> samples = DistinctMono16(nFrames);
    m_sounds.emplace_back(new CMemorySound(CSound::kFormatMono16, kRate, PcmBytes(samples)));
    CMemorySound* pSound = m_sounds.back().get();
    ASSERT_EQ(0, m_device.Play(CSoundDevice::kAnyChannel, pSound, 1, 1));
    const int nStep = kRate / 100;
    // Rendering 2.5 pieces in steps of kRate / 100 = 220 frames, with an update after each step,
    // covers more than ten passes over the 30011 frames, as the rewind count requires.
    const int nTotal = static_cast<int>(PieceFramesMono16() * 5 / 2);
    std::vector<float> out;
    for (int nDone = 0; nDone < nTotal; nDone += nStep) {
        std::vector<float> part = m_device.Render(nStep);
        out.insert(out.end(), part.begin(), part.end());
        m_device.UpdateStreams();
    }
    // The output is the data repeated, scaled by one panning gain throughout.
    double dGain = out[2 * 100] / samples[100];
    ASSERT_GT(dGain, 0.0);
    int nMismatches = 0;
    for (int i = 0; i < nTotal; ++i) {
        double dExpected = dGain * samples[static_cast<size_t>(i % nFrames)];
        if (std::fabs(out[2 * static_cast<size_t>(i)] - dExpected) > 1e-4) ++nMismatches;
    }
    EXPECT_EQ(0, nMismatches);
    EXPECT_GT(pSound->m_nRewinds, 10);
    EXPECT_EQ(1, m_device.IsPlaying(0));
}

// Rewinding gives no data either, so after a piece's worth of rendering the channel has stopped.
TEST_F(SoundDeviceTest, LoopingStreamWithoutDataStopsInsteadOfSpinning)
{
    CMemorySound* pEmpty = MakeConstant(0);
    ASSERT_EQ(0, m_device.Play(CSoundDevice::kAnyChannel, pEmpty, 1, 1));
    m_device.Render(static_cast<int>(PieceFramesMono16()) + 100);
    m_device.UpdateStreams();
    EXPECT_EQ(0, m_device.IsPlaying(0));
}

TEST_F(SoundDeviceTest, StoppedStreamIsTakenAgainForTheSameSound)
{
    CMemorySound* pSpeech = MakeConstant(500);
    CMemorySound* pOther = MakeConstant(500);
    for (int nRound = 0; nRound < 20; ++nRound) {
        // Each round the finished stream's channel 0 is given again to the same sound.
        ASSERT_EQ(0, m_device.Play(CSoundDevice::kAnyChannel, pSpeech, 0, 1));
        m_device.Render(static_cast<int>(PieceFramesMono16()) + 10);
        m_device.UpdateStreams();
        ASSERT_EQ(0, m_device.IsPlaying(0));
    }
    // A streamed channel still stays out of the way of other sounds.
    EXPECT_EQ(1, m_device.Play(CSoundDevice::kAnyChannel, pOther, 0, 0));
    // While it plays, the stream is not taken again.
    ASSERT_EQ(0, m_device.Play(CSoundDevice::kAnyChannel, pSpeech, 0, 1));
    // With channel 0 playing the stream, the same sound goes to the next free channel, 2.
    EXPECT_EQ(2, m_device.Play(CSoundDevice::kAnyChannel, pSpeech, 0, 1));
}

TEST_F(SoundDeviceTest, PanAndVolumeOnTheRenderedSamples)
{
    CMemorySound* pSound = MakeConstant(kRate, 16000);
    ASSERT_EQ(0, m_device.Play(0, pSound, 1, 0));
    auto Level = [&](int nChannel) {
        // The first 512 frames are discarded so that the gain ramp after a change does not distort
        // the level.
        m_device.Render(512); // let gain changes settle
        std::vector<float> out = m_device.Render(1024);
        return Rms(out, nChannel, 0, 1024);
    };
    double dCentreLeft = Level(0);
    std::vector<float> centre = m_device.Render(1024);
    EXPECT_NEAR(Rms(centre, 0, 0, 1024), Rms(centre, 1, 0, 1024), 1e-4);
    ASSERT_GT(dCentreLeft, 0.1);

    ASSERT_EQ(1, m_device.SetPan(0, -10000));
    m_device.Render(512);
    std::vector<float> left = m_device.Render(1024);
    // The near side must be more than four times louder than the far side.
    EXPECT_GT(Rms(left, 0, 0, 1024), 4 * Rms(left, 1, 0, 1024));
    ASSERT_EQ(1, m_device.SetPan(0, 10000));
    m_device.Render(512);
    std::vector<float> right = m_device.Render(1024);
    EXPECT_GT(Rms(right, 1, 0, 1024), 4 * Rms(right, 0, 0, 1024));
    // Panning moves the sound; distance does not make it quieter (the source
    // at the left sits behind the listener, which the mixer renders a little softer).
    EXPECT_GT(Rms(left, 0, 0, 1024), 0.9 * dCentreLeft);
    EXPECT_GT(Rms(right, 1, 0, 1024), 0.9 * dCentreLeft);

    ASSERT_EQ(1, m_device.SetPan(0, 0));
    ASSERT_EQ(1, m_device.SetVolume(0, -5000));
    // The volume is linear, not in decibels: -5000 halves the level, and -10000 or below silences
    // it.
    EXPECT_NEAR(0.5, Level(0) / dCentreLeft, 0.01);
    ASSERT_EQ(1, m_device.SetVolume(0, -10000));
    EXPECT_EQ(0.0, Level(0));
    ASSERT_EQ(1, m_device.SetVolume(0, -25000));
    EXPECT_EQ(0.0, Level(0));
    ASSERT_EQ(1, m_device.SetVolume(0, 0));
    EXPECT_NEAR(1.0, Level(0) / dCentreLeft, 0.01);
}

TEST_F(SoundDeviceTest, FrequencyVolumeAndPanValuesOnTheSource)
{
    CMemorySound* pSound = MakeConstant(1000);
    ASSERT_EQ(4, m_device.Play(4, pSound, 0, 0));
    ALuint nSource = m_device.GetSourceName(4);
    struct SFrequency {
        int nFrequency;
        float fPitch;
    };
    // The pitch is frequency / kRate; 44100 gives 2 and 11025 gives 0.5. A frequency of 0 gives 1.
    // Negative values and 1 clamp to 0.001, and huge values clamp to 100.
    for (SFrequency c : {SFrequency{44100, 2.0f}, SFrequency{11025, 0.5f}, SFrequency{0, 1.0f},
                         SFrequency{-300, 0.001f}, SFrequency{2000000000, 100.0f}, SFrequency{1, 0.001f}}) {
        SCOPED_TRACE(c.nFrequency);
        EXPECT_EQ(1, m_device.SetFrequency(4, c.nFrequency));
        EXPECT_FLOAT_EQ(c.fPitch, SourceFloat(nSource, AL_PITCH));
    }
    struct SVolume {
        int nVolume;
        float fGain;
    };
    // The gain is 1 - |volume| / 10000, floored at 0, so -2500 and 2500 both give 0.75.
    for (SVolume c : {SVolume{0, 1.0f}, SVolume{-2500, 0.75f}, SVolume{-10000, 0.0f}, SVolume{-30000, 0.0f},
                      SVolume{2500, 0.75f}}) {
        SCOPED_TRACE(c.nVolume);
        EXPECT_EQ(1, m_device.SetVolume(4, c.nVolume));
        EXPECT_FLOAT_EQ(c.fGain, SourceFloat(nSource, AL_GAIN));
    }
    // The source moves to (x, 0, -x) with x = pan / 10000, clamped only at the top; 5000 gives
    // (0.5, 0, -0.5) and 40000 gives (1, 0, -1).
    for (int nPan : {-10000, -2500, 0, 5000, 10000, 40000}) {
        SCOPED_TRACE(nPan);
        EXPECT_EQ(1, m_device.SetPan(4, nPan));
        ALfloat position[3] = {9, 9, 9};
        alGetSourcefv(nSource, AL_POSITION, position);
        float fX = static_cast<float>(std::min(nPan, 10000)) / 10000.0f;
        EXPECT_FLOAT_EQ(fX, position[0]);
        EXPECT_FLOAT_EQ(0.0f, position[1]);
        EXPECT_FLOAT_EQ(-fX, position[2]);
    }
    EXPECT_EQ(AL_NO_ERROR, alGetError());
}

TEST_F(SoundDeviceTest, StopPauseResumeRestartAndRelease)
{
    CMemorySound* pSound = MakeConstant(kRate);
    ASSERT_EQ(0, m_device.Play(0, pSound, 0, 0));
    ASSERT_EQ(1, m_device.Play(1, pSound, 0, 0));
    // Pause and Resume return 1 even when repeated.
    EXPECT_EQ(1, m_device.Pause(0));
    EXPECT_EQ(0, m_device.IsPlaying(0));
    EXPECT_EQ(1, m_device.Pause(0));
    EXPECT_EQ(1, m_device.Resume(0));
    EXPECT_EQ(1, m_device.IsPlaying(0));
    EXPECT_EQ(1, m_device.Resume(0));

    EXPECT_EQ(1, m_device.StopSound(pSound, 1));
    // Stopping with rewind on both channels that hold the sound rewinds it twice.
    EXPECT_EQ(2, pSound->m_nRewinds);
    EXPECT_EQ(0, m_device.IsSoundPlaying(pSound));
    // Restarting every stopped channel that holds a whole sound.
    EXPECT_EQ(CSoundDevice::kRestartChannels, m_device.Play(CSoundDevice::kRestartChannels, pSound, 0, 0));
    EXPECT_EQ(1, m_device.IsPlaying(0));
    EXPECT_EQ(1, m_device.IsPlaying(1));

    // Release stops the sound and detaches it from every channel, so Stop on channel 0 now fails
    // and does not rewind.
    m_device.ReleaseSound(pSound);
    EXPECT_EQ(-1, m_device.FindChannel(pSound));
    EXPECT_EQ(0, m_device.IsPlaying(0));
    EXPECT_EQ(nullptr, m_device.GetChannelSound(1));
    EXPECT_EQ(0, m_device.Stop(0, 1));
    EXPECT_EQ(2, pSound->m_nRewinds);
    // A released channel is not restarted.
    CMemorySound* pOther = MakeConstant(10);
    EXPECT_EQ(CSoundDevice::kRestartChannels, m_device.Play(CSoundDevice::kRestartChannels, pOther, 0, 0));
    EXPECT_EQ(0, m_device.IsPlaying(0));
}
