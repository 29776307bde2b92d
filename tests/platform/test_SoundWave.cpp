// WAVE sources: the chunk walk and its checks, in memory and from the file.
#include "test_SoundSupport.h"

#include "core/CLogFile.h"
#include "platform/CSoundWave.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace soundtest;

namespace {

// Twelve mono 16-bit samples 0x0101, 0x0202, ...
std::string TwelveSamples()
{
    // The 24 bytes are 0x0101 through 0x0C0C in little-endian order, so a slice at any byte
    // position can be checked against the string.
    std::string s;
    for (int i = 1; i <= 12; ++i) PutU16(s, static_cast<unsigned>(i * 0x0101));
    return s;
}

std::string ReadAll(CSoundWave& wave)
{
    // Sizes the buffer by GetSize and passes count -1 to read everything; the result is trimmed to
    // the count returned. When GetSize is 0, &out[0] still points at the string's terminator, so
    // the call is valid.
    std::string out(static_cast<size_t>(wave.GetSize()), '\0');
    int64_t n = wave.Read(&out[0], 0, -1);
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

// One WAVE fixture: bOpens is the expected Open result. nFormat and nFrequency are 0 where the
// file opens without playable data.
struct SWaveCase {
    const char* pszName;
    std::string bytes;
    int bOpens;
    int nFormat;
    std::string data; // the PCM a full read gives
    int nFrequency;
};

std::vector<SWaveCase> WaveCases()
{
    const std::string pcm = TwelveSamples();
    const std::string fmtMono16 = Chunk("fmt ", FmtContent(1, 1, 22050, 16));
    // A fmt chunk with an 18-byte body: the 16 fields plus a zero extension size, which must still
    // be accepted.
    std::string extendedFmt = FmtContent(1, 2, 44100, 8) + std::string("\x00\x00", 2);
    std::vector<SWaveCase> cases;
    // The file is 12 header bytes, a 24-byte fmt chunk and an 8-byte data header, followed by the
    // 24 PCM bytes.
    cases.push_back({"plain", Riff(fmtMono16 + Chunk("data", pcm)), 1, CSound::kFormatMono16, pcm, 22050});
    cases.push_back({"list_before_data",
                     Riff(fmtMono16 + Chunk("LIST", "INFOsome text") + Chunk("data", pcm)), 1,
                     CSound::kFormatMono16, pcm, 22050});
    // An odd-sized chunk is followed by its pad byte.
    cases.push_back({"odd_chunk_with_pad", Riff(Chunk("junk", "abc") + fmtMono16 + Chunk("data", pcm)), 1,
                     CSound::kFormatMono16, pcm, 22050});
    cases.push_back({"stereo8_extended_fmt", Riff(Chunk("fmt ", extendedFmt) + Chunk("data", pcm)), 1,
                     CSound::kFormatStereo8, pcm, 44100});
    // Seven bytes of mono 8-bit are seven whole frames; the odd data chunk gets a pad byte, and
    // the pad is not read as sound.
    cases.push_back({"mono8",
                     Riff(Chunk("fmt ", FmtContent(1, 1, 8000, 8)) + Chunk("data", pcm.substr(0, 7))), 1,
                     CSound::kFormatMono8, pcm.substr(0, 7), 8000});
    cases.push_back({"stereo16", Riff(Chunk("fmt ", FmtContent(1, 2, 22050, 16)) + Chunk("data", pcm)), 1,
                     CSound::kFormatStereo16, pcm, 22050});
    // Not PCM, or a PCM layout the device cannot play: opens without data.
    cases.push_back(
        {"format_tag_3", Riff(Chunk("fmt ", FmtContent(3, 1, 22050, 32)) + Chunk("data", pcm)), 1, 0, "", 0});
    cases.push_back(
        {"24_bit", Riff(Chunk("fmt ", FmtContent(1, 1, 22050, 24)) + Chunk("data", pcm)), 1, 0, "", 0});
    cases.push_back({"three_channels", Riff(Chunk("fmt ", FmtContent(1, 3, 22050, 16)) + Chunk("data", pcm)),
                     1, 0, "", 0});
    // A data chunk met before any fmt chunk gives no data, though the later fmt still sets format
    // and rate.
    cases.push_back(
        {"data_before_fmt", Riff(Chunk("data", pcm) + fmtMono16), 1, CSound::kFormatMono16, "", 22050});
    // Lengths that the file does not hold.
    cases.push_back({"data_size_beyond_file", Riff(fmtMono16 + Chunk("data", pcm, 100000)).substr(0, 44 + 9),
                     1, CSound::kFormatMono16, pcm.substr(0, 8), 22050});
    // Seven bytes of mono 16-bit hold three whole frames, so six bytes are read.
    cases.push_back({"partial_last_frame", Riff(fmtMono16 + Chunk("data", pcm.substr(0, 7))), 1,
                     CSound::kFormatMono16, pcm.substr(0, 6), 22050});
    // Block align 0 for stereo 16-bit fails Open; the logging test below checks the reason given.
    cases.push_back({"block_align_0",
                     Riff(Chunk("fmt ", FmtContent(1, 2, 22050, 16, 0)) + Chunk("data", pcm)), 0, 0, "", 0});
    cases.push_back({"fmt_shorter_than_16",
                     Riff(Chunk("fmt ", FmtContent(1, 1, 22050, 16).substr(0, 14)) + Chunk("data", pcm)), 0,
                     0, "", 0});
    // 30 bytes are 12 header bytes, the 8-byte chunk header and only 10 of the 16 fmt bytes.
    cases.push_back({"fmt_cut_by_end_of_file", Riff(fmtMono16).substr(0, 30), 0, 0, "", 0});
    cases.push_back(
        {"rate_0", Riff(Chunk("fmt ", FmtContent(1, 1, 0, 16)) + Chunk("data", pcm)), 0, 0, "", 0});
    // A RIFF size of 4 covers only "WAVE", so the file opens with nothing in it.
    cases.push_back({"header_only", std::string("RIFF\x04\0\0\0WAVE", 12), 1, 0, "", 0});
    // Four bytes are shorter than the 12-byte RIFF header, so Open fails.
    cases.push_back({"shorter_than_header", "RIFF", 0, 0, "", 0});
    // The RIFF size ends the walk before a chunk that lies beyond it.
    std::string shortRiff = Riff(fmtMono16 + Chunk("data", pcm));
    // Sets the RIFF size to 28, which covers "WAVE" and the 24-byte fmt chunk only. Bytes 6 and 7
    // are already 0 because the real size, 60, fits in one byte.
    shortRiff[4] = 4 + 24;
    shortRiff[5] = 0;
    cases.push_back({"riff_size_before_data", shortRiff, 1, CSound::kFormatMono16, "", 22050});
    return cases;
}

} // namespace

TEST(SoundWaveTest, ChunkWalkInMemoryAndFromTheFile)
{
    testsupport::CScratchDir scratch("sound_wave_cases");
    for (const SWaveCase& c : WaveCases()) {
        std::string path = scratch.File(std::string(c.pszName) + ".wav");
        testsupport::WriteFileBytes(path, c.bytes);
        for (int bInMemory : {1, 0}) {
            SCOPED_TRACE(std::string(c.pszName) + (bInMemory ? " in memory" : " from the file"));
            CSoundWave wave;
            // Each case is written once and then opened both in memory and from the file, with the
            // same results expected.
            ASSERT_EQ(c.bOpens, wave.Open(path.c_str(), bInMemory));
            if (!c.bOpens) {
                // A failed Open must leave the size at 0.
                EXPECT_EQ(0, wave.GetSize());
                continue;
            }
            EXPECT_EQ(c.nFormat, wave.GetFormat());
            EXPECT_EQ(c.nFrequency, wave.GetFrequency());
            EXPECT_EQ(static_cast<int64_t>(c.data.size()), wave.GetSize());
            // For WAVE the stored size equals the PCM size.
            EXPECT_EQ(wave.GetSize(), wave.GetStoredSize());
            EXPECT_EQ(c.data, ReadAll(wave));
        }
    }
}

TEST(SoundWaveTest, ReadsByPositionAndCutAtTheEnd)
{
    testsupport::CScratchDir scratch("sound_wave_read");
    const std::string pcm = TwelveSamples();
    std::string path = scratch.File("a.wav");
    // The "note" chunk after the data lets any read that runs past the data chunk show up as wrong
    // bytes.
    testsupport::WriteFileBytes(path, Riff(Chunk("fmt ", FmtContent(1, 1, 22050, 16)) + Chunk("data", pcm) +
                                           Chunk("note", "after the data")));
    for (int bInMemory : {1, 0}) {
        SCOPED_TRACE(bInMemory);
        CSoundWave wave;
        ASSERT_EQ(1, wave.Open(path.c_str(), bInMemory));
        EXPECT_EQ(16, wave.GetBitsPerSample());
        char buffer[64] = {};
        // Out of order: a file-backed sound reads from the position asked for.
        EXPECT_EQ(4, wave.Read(buffer, 10, 4));
        EXPECT_EQ(pcm.substr(10, 4), std::string(buffer, 4));
        EXPECT_EQ(6, wave.Read(buffer, 2, 6));
        EXPECT_EQ(pcm.substr(2, 6), std::string(buffer, 6));
        // More than remains gives what remains; beyond the end gives nothing.
        EXPECT_EQ(4, wave.Read(buffer, 20, 40));
        EXPECT_EQ(pcm.substr(20, 4), std::string(buffer, 4));
        EXPECT_EQ(0, wave.Read(buffer, 24, 4));
        EXPECT_EQ(0, wave.Read(buffer, 25, 4));
        // A negative position reads nothing.
        EXPECT_EQ(0, wave.Read(buffer, -2, 4));
        wave.Rewind();
        EXPECT_EQ(2, wave.Read(buffer, 0, 2));
        EXPECT_EQ(pcm.substr(0, 2), std::string(buffer, 2));
        // After Close the size, format and reads are all 0.
        wave.Close();
        EXPECT_EQ(0, wave.GetSize());
        EXPECT_EQ(0, wave.GetFormat());
        EXPECT_EQ(0, wave.Read(buffer, 0, 2));
    }
    CSoundWave missing;
    EXPECT_EQ(0, missing.Open(scratch.File("missing.wav").c_str(), 1));
    // A null path fails.
    EXPECT_EQ(0, missing.Open(nullptr, 1));
}

TEST(SoundWaveTest, BadFilesAreLoggedWithTheirNameAndReason)
{
    testsupport::CScratchDir scratch("sound_wave_log");
    std::string path = scratch.File("broken.wav");
    // Stereo 16-bit with block align 0 is the layout that makes Open fail and log.
    testsupport::WriteFileBytes(path,
                                Riff(Chunk("fmt ", FmtContent(1, 2, 22050, 16, 0)) + Chunk("data", "abcd")));
    CLogFile log;
    ASSERT_EQ(1, log.Open(scratch.File("log.txt").c_str()));
    // Installed before Open and removed after it; the log is closed before the file is read back.
    CSound::SetLog(&log);
    CSoundWave wave;
    EXPECT_EQ(0, wave.Open(path.c_str(), 1));
    CSound::SetLog(nullptr);
    log.Close();
    EXPECT_EQ("\tsound file " + path + ": block alignment does not match channels and bits\r\n",
              testsupport::ReadFileBytes(scratch.File("log.txt")));
}

TEST(SoundWaveTest, PlaysOnTheDevice)
{
    testsupport::CScratchDir scratch("sound_wave_play");
    // 2000 frames of the constant 12000.
    std::string pcm = AsString(ConstantMono16(2000, 12000));
    std::string path = scratch.File("a.wav");
    testsupport::WriteFileBytes(path, Riff(Chunk("fmt ", FmtContent(1, 1, 22050, 16)) + Chunk("data", pcm)));
    CSoundWave wave;
    ASSERT_EQ(1, wave.Open(path.c_str(), 0));
    CLoopbackSoundDevice device;
    ASSERT_EQ(1, device.InitDefault());
    ASSERT_EQ(0, device.Play(CSoundDevice::kAnyChannel, &wave, 0, 0));
    std::vector<float> out = device.Render(1000);
    // Left sample at frame 500, inside the sound's 2000 frames, where the constant 12000 must come
    // out well above 0.1.
    EXPECT_GT(out[2 * 500], 0.1f);
    device.ReleaseSound(&wave);
}

// An 8-bit sound streamed from its file (as a longer speech or music file
// is): after its last sample the output is silence, not the full negative
// swing of byte 0, and the channel is free right after the sound's length
// although one stream piece of the device would hold 32 s of it.
TEST(SoundWaveTest, Streamed8BitSoundEndsSilentlyAtItsEnd)
{
    const int kSoundRate = 11025;
    const int kFrames = kSoundRate * 3 / 2; // 1.5 s
    const int kDeviceRate = 22050;
    // 220 device frames, 10 ms per render.
    const int kStep = kDeviceRate / 100;
    testsupport::CScratchDir scratch("sound_wave_stream8");
    std::string path = scratch.File("speech8.wav");
    testsupport::WriteFileBytes(path, Riff(Chunk("fmt ", FmtContent(1, 1, kSoundRate, 8)) +
                                           Chunk("data", std::string(kFrames, static_cast<char>(200)))));
    for (int bInMemory : {0, 1}) {
        SCOPED_TRACE(bInMemory ? "in memory" : "from the file");
        CSoundWave wave;
        ASSERT_EQ(1, wave.Open(path.c_str(), bInMemory));
        EXPECT_EQ(CSoundWave::kSilence8, wave.GetSilenceByte());
        CLoopbackSoundDevice device;
        ASSERT_EQ(1, device.InitDefault(kDeviceRate));
        // One piece holds more than 30 s of this sound, so the channel cannot end by simply
        // running out of pieces.
        ASSERT_GT(device.GetStreamPieceSize(), int64_t(30) * kSoundRate) << "one piece outlasts the sound";
        const int nChannel = device.Play(CSoundDevice::kAnyChannel, &wave, 0, 1);
        ASSERT_EQ(0, nChannel);
        ASSERT_EQ(1, device.IsStreamed(nChannel));

        // 1.5 s of sound, then 0.1 s more, rendered as the game's frames do.
        const int nSoundEnd = kDeviceRate * 3 / 2;
        std::vector<float> out;
        // Renders in 10 ms steps up to 0.1 s past the end, and updates the streams after each
        // step.
        for (int nDone = 0; nDone < nSoundEnd + kDeviceRate / 10; nDone += kStep) {
            std::vector<float> part = device.Render(kStep);
            out.insert(out.end(), part.begin(), part.end());
            device.UpdateStreams();
        }
        float fLowest = 1.0f;
        // Skips the first 0.1 s and the last 0.1 s of the sound, where onset and resampling edges
        // may dip.
        for (int i = kDeviceRate / 10; i < nSoundEnd - kDeviceRate / 10; ++i)
            fLowest = std::min(fLowest, out[2 * static_cast<size_t>(i)]);
        EXPECT_GT(fLowest, 0.3f) << "the sound's own samples (200 is above the middle)";
        float fLargestAfter = 0.0f;
        // Starts 10 ms after the end, leaving room for the resampler's tail.
        for (size_t i = static_cast<size_t>(nSoundEnd + kDeviceRate / 100); i < out.size() / 2; ++i)
            fLargestAfter = std::max(fLargestAfter, std::fabs(out[2 * i]));
        EXPECT_LT(fLargestAfter, 1e-6f) << "silence after the end";
        EXPECT_EQ(0, device.IsPlaying(nChannel));
        EXPECT_EQ(0, device.IsSoundPlaying(&wave));

        // Played again, the stream takes its channel again and sounds again.
        ASSERT_EQ(nChannel, device.Play(CSoundDevice::kAnyChannel, &wave, 0, 1));
        std::vector<float> again = device.Render(kDeviceRate / 10);
        EXPECT_GT(again[2 * static_cast<size_t>(kDeviceRate / 20)], 0.3f);
        device.ReleaseSound(&wave);
    }
}
