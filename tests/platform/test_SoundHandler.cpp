// Scripted sounds and the sound handler, playing on the loopback device.
#include "test_SoundSupport.h"

#include "core/CLogFile.h"
#include "core/CValueScript.h"
#include "core/CheckedConvert.h"
#include "platform/CScriptSound.h"
#include "platform/CSoundHandler.h"
#include "platform/CSoundOgg.h"
#include "platform/CSoundWave.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

using namespace soundtest;

namespace {

// Asks OpenAL for the gain of the source behind a device channel; the value stays -1 if the query
// writes nothing.
float SourceGain(CLoopbackSoundDevice& device, int nChannel)
{
    ALfloat fGain = -1;
    alGetSourcef(device.GetSourceName(nChannel), AL_GAIN, &fGain);
    return fGain;
}

// A section of a sound script: name, then "key = value" lines.
std::string Section(const std::string& name, const std::vector<std::string>& lines)
{
    // Script lines end in CRLF, and a blank line closes each section.
    std::string s = "[" + name + "]\r\n";
    for (const std::string& line : lines) s += line + "\r\n";
    return s + "\r\n";
}

class SoundHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler is initialised with the device only after the device has opened, and each
        // test builds on that pair.
        ASSERT_EQ(1, m_device.InitDefault());
        m_handler.Init(&m_device);
        // Writes a PCM RIFF wave (format 1, one channel, 22050 Hz, 16 bits) and a stereo Ogg file;
        // the upper-case TUNE.OGG name checks that extensions are matched without regard to case.
        std::string wave = Riff(Chunk("fmt ", FmtContent(1, 1, 22050, 16)) +
                                Chunk("data", AsString(ConstantMono16(22050, 8000))));
        testsupport::WriteFileBytes(m_scratch.File("click.wav"), wave);
        testsupport::WriteFileBytes(m_scratch.File("TUNE.OGG"), EncodeOgg(TestSignal(8000, 2), 2, 22050));
    }

    // File values are full scratch paths in double quotes.
    std::string Quoted(const std::string& file) const { return "\"" + m_scratch.File(file) + "\""; }
    // Builds a MORVSOUND_SOUND_2D section; extra adds one more raw line and is skipped when empty.
    std::string Effect(const std::string& name, const std::string& file, const std::string& extra = "") const
    {
        std::vector<std::string> lines = {"Type = \"MORVSOUND_SOUND_2D\"", "File = " + Quoted(file)};
        if (!extra.empty()) lines.push_back(extra);
        return Section(name, lines);
    }
    // Rewrites the same soundfx.vsc each time and returns the handler's Load result, which is 1 on
    // a full load and 0 when a section fails.
    int LoadScript(const std::string& sections)
    {
        std::string path = m_scratch.File("soundfx.vsc");
        testsupport::WriteFileBytes(path, std::string(kValueScriptHeader) + "\r\n" + sections);
        return m_handler.Load(path.c_str());
    }

    // Members are destroyed in reverse order, so the handler goes before the device it was
    // initialised with.
    testsupport::CScratchDir m_scratch{"sound_handler"};
    CLoopbackSoundDevice m_device;
    CSoundHandler m_handler;
};

} // namespace

TEST_F(SoundHandlerTest, LoadsSectionsInOrderAndFindsTheFirstOfAName)
{
    ASSERT_EQ(1, LoadScript(Effect("SOUND_FX_CLICK", "click.wav", "Frequency = 11025") +
                            Section("SOUND_MUSIC", {"Type = \"MORVSOUND_MUSIC\"", "Loop = 1",
                                                    "File = " + Quoted("TUNE.OGG")}) +
                            Effect("SOUND_FX_CLICK", "TUNE.OGG") +
                            Section("SOUND_OTHER", {"Type = \"SOMETHING\""})));
    // The count includes the duplicate SOUND_FX_CLICK and the section of unknown type.
    ASSERT_EQ(4, m_handler.GetSoundCount());
    CScriptSound* pClick = m_handler.FindSound("SOUND_FX_CLICK");
    ASSERT_NE(nullptr, pClick);
    // The first section of a name is the one found; it is also the head of the handler's list, so
    // sections keep script order.
    EXPECT_EQ(pClick, m_handler.GetSounds().GetList().GetHead());
    EXPECT_NE(nullptr, dynamic_cast<CSoundWave*>(pClick->GetSound()));
    EXPECT_EQ(CScriptSound::kKindEffect, pClick->GetKind());
    EXPECT_EQ(11025, pClick->GetFrequency());
    // With no VolumeMin or VolumeMax keys, the range defaults to -10000..0.
    EXPECT_EQ(-10000, pClick->GetVolumeMin());
    EXPECT_EQ(0, pClick->GetVolumeMax());
    // Name lookup is case-sensitive.
    EXPECT_EQ(nullptr, m_handler.FindSound("sound_fx_click"));

    // Upper-case ".OGG" is Ogg Vorbis; music reads only "Loop" and "File".
    CScriptSound* pMusic = m_handler.FindSound("SOUND_MUSIC");
    ASSERT_NE(nullptr, pMusic);
    EXPECT_NE(nullptr, dynamic_cast<CSoundOgg*>(pMusic->GetSound()));
    EXPECT_EQ(CScriptSound::kKindMusic, pMusic->GetKind());
    EXPECT_EQ(1, pMusic->IsMusic());
    // Music is not loaded when the script loads.
    EXPECT_EQ(0, pMusic->IsLoaded());
    EXPECT_EQ(1, pMusic->GetLoop());

    // Another type: a sound without data, which the device refuses.
    CScriptSound* pOther = m_handler.FindSound("SOUND_OTHER");
    ASSERT_NE(nullptr, pOther);
    EXPECT_EQ(nullptr, pOther->GetSound());
    // Play gives -1 for a sound without data.
    EXPECT_EQ(-1, pOther->Play(CSoundDevice::kAnyChannel, 0));
}

TEST_F(SoundHandlerTest, TheFirstBadSectionEndsTheLoadAndEarlierSoundsStay)
{
    struct SCase {
        const char* pszName;
        std::string section;
    };
    // Each case is a section B placed between two good sections, A and C.
    std::vector<SCase> cases = {
        {"unknown extension", Effect("B", "click.mp3")},
        {"no type", Section("B", {"File = " + Quoted("click.wav")})},
        {"no file", Section("B", {"Type = \"MORVSOUND_SOUND_2D\""})},
        {"file missing", Effect("B", "missing.wav")},
        {"not an ogg file", Effect("B", "click.wav.ogg")},
    };
    // The file has the ".ogg" extension but holds other bytes, so it is picked as Ogg and then
    // fails to open.
    testsupport::WriteFileBytes(m_scratch.File("click.wav.ogg"), std::string("not ogg"));
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Clear empties the handler so that each case starts from no sounds.
        m_handler.Clear();
        // A load stops at B: it returns 0 and keeps A, while B and C never appear.
        EXPECT_EQ(0, LoadScript(Effect("A", "click.wav") + c.section + Effect("C", "click.wav")));
        EXPECT_EQ(1, m_handler.GetSoundCount());
        EXPECT_NE(nullptr, m_handler.FindSound("A"));
        EXPECT_EQ(nullptr, m_handler.FindSound("B"));
        EXPECT_EQ(nullptr, m_handler.FindSound("C"));
    }
}

// Numbers that do not fit their key fall back to its default with a log line
// naming the script and the key, instead of being converted to int unchecked.
TEST_F(SoundHandlerTest, NumbersOutsideTheirRangeFallBackToTheDefaultWithALogLine)
{
    struct SCase {
        const char* pszText;
        int nVolumeMin, nVolumeMax, nFrequency;
        std::vector<std::string> logged; // key, shown value, range and default of each line
    };
    // Allowed ranges are -10000..0 for VolumeMin and VolumeMax, and 0..192000 for Frequency; the
    // logged text shows the value as parsed, e.g. 1e40 as inf.
    const SCase cases[] = {
        {"VolumeMin = 1e40\r\nVolumeMax = -1e40\r\nFrequency = 3e9",
         -10000,
         0,
         0,
         {"\"VolumeMin\" = inf is not a number in -10000..0, -10000 used",
          "\"VolumeMax\" = -inf is not a number in -10000..0, 0 used",
          "\"Frequency\" = 3e+09 is not a number in 0..192000, 0 used"}},
        {"VolumeMin = -20000\r\nVolumeMax = nan\r\nFrequency = -1",
         -10000,
         0,
         0,
         {"\"VolumeMin\" = -20000 is not a number in -10000..0, -10000 used",
          "\"VolumeMax\" = nan is not a number in -10000..0, 0 used",
          "\"Frequency\" = -1 is not a number in 0..192000, 0 used"}},
        // In range: truncated toward zero, as before; the bounds themselves fit.
        {"VolumeMin = -10000\r\nVolumeMax = -500.7\r\nFrequency = 192000.9", -10000, -500, 192000, {}},
    };
    const std::string script = m_scratch.File("soundfx.vsc");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszText);
        const std::string logPath = m_scratch.File("numbers.log");
        CLogFile log;
        ASSERT_EQ(1, log.Open(logPath.c_str()));
        // The number log is set only for this load and is cleared before Close, so no later load
        // writes to a closed log.
        SetScriptNumberLog(&log);
        m_handler.Clear();
        const int nLoaded = LoadScript(Effect("A", "click.wav", c.pszText));
        SetScriptNumberLog(nullptr);
        log.Close();
        ASSERT_EQ(1, nLoaded);
        CScriptSound* pSound = m_handler.FindSound("A");
        ASSERT_NE(nullptr, pSound);
        EXPECT_EQ(c.nVolumeMin, pSound->GetVolumeMin());
        EXPECT_EQ(c.nVolumeMax, pSound->GetVolumeMax());
        EXPECT_EQ(c.nFrequency, pSound->GetFrequency());
        std::string expected;
        // Each log line is a tab, the script path, ": ", the message, and CRLF; an empty list
        // expects an empty file.
        for (const std::string& line : c.logged) expected += "\t" + script + ": " + line + "\r\n";
        EXPECT_EQ(expected, testsupport::ReadFileBytes(logPath));
    }
}

TEST_F(SoundHandlerTest, VolumeTable)
{
    ASSERT_EQ(1, LoadScript(Effect("A", "click.wav", "Loop = 1")));
    CScriptSound* pSound = m_handler.FindSound("A");
    struct SCase {
        int nMaster;
        float fFactor;
        int nDeviceVolume;
    };
    // The cases fit -10000 + (master + 10000) × factor, with master clamped at -10000; for
    // example, -2000 and 0.7 give -10000 + 8000 × 0.7 = -4400.
    for (SCase c : {SCase{0, 1.0f, 0}, SCase{0, 0.5f, -5000}, SCase{-5000, 0.8f, -6000},
                    SCase{-10000, 1.0f, -10000}, SCase{-2000, 0.7f, -4400}, SCase{-20000, 1.0f, -10000}}) {
        SCOPED_TRACE(c.nMaster);
        m_handler.SetVolume(c.nMaster);
        pSound->SetVolume(c.fFactor);
        EXPECT_EQ(c.nDeviceVolume, pSound->GetDeviceVolume());
        int nChannel = pSound->Play(CSoundDevice::kAnyChannel, 0);
        ASSERT_GE(nChannel, 0);
        // Device volume maps linearly to OpenAL gain, so -4400 gives 1 - 0.44 = 0.56.
        EXPECT_FLOAT_EQ(1.0f - static_cast<float>(-c.nDeviceVolume) / 10000.0f,
                        SourceGain(m_device, nChannel));
    }
    // A new master volume reaches the channels already playing.
    m_handler.SetVolume(0);
    pSound->SetVolume(0.5f);
    int nChannel = pSound->Play(CSoundDevice::kAnyChannel, 0);
    EXPECT_FLOAT_EQ(0.5f, SourceGain(m_device, nChannel));
    m_handler.SetVolume(-10000);
    // The handler's SetVolume reapplies the volume to a channel that is already playing.
    EXPECT_FLOAT_EQ(0.0f, SourceGain(m_device, nChannel));
    int nLater = pSound->Play(CSoundDevice::kAnyChannel, 0);
    // A play started after the change also gets the new master volume.
    EXPECT_FLOAT_EQ(0.0f, SourceGain(m_device, nLater));
}

TEST_F(SoundHandlerTest, EffectsSwitchStartsOnAndOffOnlyBlocksNewPlays)
{
    ASSERT_EQ(1, LoadScript(Effect("A", "click.wav")));
    CScriptSound* pSound = m_handler.FindSound("A");
    EXPECT_EQ(1, m_handler.IsEnabled());
    int nChannel = pSound->Play(CSoundDevice::kAnyChannel, 0);
    // The first free channel is 0.
    ASSERT_EQ(0, nChannel);
    m_handler.SetEnabled(0);
    // Turning effects off makes new plays return -1, while the sound already playing on channel 0
    // keeps going.
    EXPECT_EQ(-1, pSound->Play(CSoundDevice::kAnyChannel, 0));
    EXPECT_EQ(1, pSound->IsChannelPlaying(nChannel));
}

TEST_F(SoundHandlerTest, StopAndFrequencyOnlyTouchTheSoundsOwnChannels)
{
    ASSERT_EQ(1, LoadScript(Effect("A", "click.wav", "Frequency = 44100") + Effect("B", "click.wav")));
    CScriptSound* pA = m_handler.FindSound("A");
    CScriptSound* pB = m_handler.FindSound("B");
    ASSERT_EQ(0, pA->Play(CSoundDevice::kAnyChannel, 0));
    ALfloat fPitch = 0;
    alGetSourcef(m_device.GetSourceName(0), AL_PITCH, &fPitch);
    // Frequency 44100 on a 22050 Hz source gives pitch 2.0.
    EXPECT_FLOAT_EQ(2.0f, fPitch);
    ASSERT_EQ(1, pB->Play(CSoundDevice::kAnyChannel, 0));
    // Channel 1 belongs to B, so A's Stop and SetFrequency on it change nothing; B keeps pitch
    // 1.0.
    pA->Stop(1);
    EXPECT_EQ(1, m_device.IsPlaying(1));
    pA->SetFrequency(11025, 1);
    alGetSourcef(m_device.GetSourceName(1), AL_PITCH, &fPitch);
    EXPECT_FLOAT_EQ(1.0f, fPitch);
    // Channel 0 goes to B: A forgets it.
    ASSERT_EQ(0, pB->Play(0, 0));
    EXPECT_EQ(1, pA->GetPlayingChannelCount());
    pA->Stop(-1);
    EXPECT_EQ(0, pA->GetPlayingChannelCount());
    // A's Stop(-1) leaves both channels playing, because B now holds them; only B's Stop(-1)
    // silences them.
    EXPECT_EQ(1, m_device.IsPlaying(0));
    EXPECT_EQ(1, m_device.IsPlaying(1));
    pB->Stop(-1);
    EXPECT_EQ(0, m_device.IsPlaying(0));
    EXPECT_EQ(0, m_device.IsPlaying(1));
}

TEST_F(SoundHandlerTest, StopAllLeavesStreamsUnlessAsked)
{
    ASSERT_EQ(1, LoadScript(Effect("A", "click.wav") + Section("M", {"Type = \"MORVSOUND_MUSIC\"", "Loop = 1",
                                                                     "File = " + Quoted("TUNE.OGG")})));
    CScriptSound* pMusic = m_handler.FindSound("M");
    ASSERT_EQ(0, m_handler.FindSound("A")->Play(CSoundDevice::kAnyChannel, 0));
    ASSERT_EQ(1, pMusic->Play(CSoundDevice::kAnyChannel, 1));
    EXPECT_EQ(1, pMusic->IsStreamed());
    // StopAll(0) stops the effect but leaves the streamed music playing; StopAll(1) stops streams
    // as well.
    m_handler.StopAll(0);
    EXPECT_EQ(0, m_device.IsPlaying(0));
    EXPECT_EQ(1, m_device.IsPlaying(1));
    m_handler.StopAll(1);
    EXPECT_EQ(0, m_device.IsPlaying(1));
}

TEST_F(SoundHandlerTest, ReleasedOrReloadedSoundsLeaveNoChannelHoldingThem)
{
    ASSERT_EQ(1, LoadScript(Effect("A", "click.wav", "Loop = 1") +
                            Section("M", {"Type = \"MORVSOUND_MUSIC\"", "Loop = 1",
                                          "File = " + Quoted("TUNE.OGG")})));
    CScriptSound* pA = m_handler.FindSound("A");
    CSound* pOld = pA->GetSound();
    ASSERT_EQ(0, pA->Play(CSoundDevice::kAnyChannel, 0));
    ASSERT_EQ(1, m_handler.FindSound("M")->Play(CSoundDevice::kAnyChannel, 1));
    // Reloading replaces the source: the old one is on no channel any more.
    CValueScript section;
    section.Parse((std::string(kValueScriptHeader) + "\r\n" + Effect("A", "TUNE.OGG")).c_str(), "A");
    ASSERT_EQ(1, pA->Load(&section, &m_device, &m_handler));
    // After the reload, no channel refers to the old CSound, and channel 0, which played it, has
    // stopped.
    EXPECT_EQ(-1, m_device.FindChannel(pOld));
    EXPECT_EQ(0, m_device.IsPlaying(0));
    // Clearing the handler releases the stream before its source goes.
    m_handler.Clear();
    // After Clear, none of the first 16 channels points at a sound, and rendering then updating
    // streams finds no stream to feed.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(nullptr, m_device.GetChannelSound(i));
    m_device.Render(2048);
    EXPECT_EQ(0, m_device.UpdateStreams());
    // Restarting stopped channels restarts none of the released ones.
    CMemorySound other(CSound::kFormatMono16, 22050, ConstantMono16(10, 1));
    // Restarting stopped channels with another sound returns kRestartChannels but does not start
    // channel 0, whose sound was released.
    EXPECT_EQ(CSoundDevice::kRestartChannels, m_device.Play(CSoundDevice::kRestartChannels, &other, 0, 0));
    EXPECT_EQ(0, m_device.IsPlaying(0));
}
