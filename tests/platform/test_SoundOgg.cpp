// Ogg Vorbis sources over files encoded by the tests, from the file and from
// a memory copy.
#include "test_SoundSupport.h"

#include "platform/CSoundOgg.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

using namespace soundtest;

namespace {

std::vector<uint8_t> ReadRange(CSound& sound, int64_t nPosition, int64_t nCount)
{
    std::vector<uint8_t> out(static_cast<size_t>(nCount), 0xEE);
    int64_t n = sound.Read(out.data(), nPosition, nCount);
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

class SoundOggTest : public ::testing::Test {
protected:
    std::string WriteOgg(const std::string& name, int nFrames, int nChannels, int nRate = 22050)
    {
        std::string path = m_scratch.File(name);
        testsupport::WriteFileBytes(path, EncodeOgg(TestSignal(nFrames, nChannels), nChannels, nRate));
        return path;
    }
    testsupport::CScratchDir m_scratch{"sound_ogg"};
};

} // namespace

TEST_F(SoundOggTest, FormatAndSizesOfMonoAndStereo)
{
    struct SCase {
        int nChannels;
        int nRate;
        int nFormat;
    };
    for (SCase c : {SCase{1, 22050, CSound::kFormatMono16}, SCase{2, 44100, CSound::kFormatStereo16}}) {
        SCOPED_TRACE(c.nChannels);
        std::string path = WriteOgg("f" + std::to_string(c.nChannels) + ".ogg", 10000, c.nChannels, c.nRate);
        for (int bInMemory : {0, 1}) {
            CSoundOgg ogg;
            ASSERT_EQ(1, ogg.Open(path.c_str(), bInMemory));
            EXPECT_EQ(c.nFormat, ogg.GetFormat());
            EXPECT_EQ(16, ogg.GetBitsPerSample());
            EXPECT_EQ(c.nRate, ogg.GetFrequency());
            EXPECT_EQ(int64_t(10000) * 2 * c.nChannels, ogg.GetSize());
            EXPECT_EQ(static_cast<int64_t>(testsupport::ReadFileBytes(path).size()), ogg.GetStoredSize());
            // A count of -1 reads the whole decoded size.
            std::vector<uint8_t> whole(static_cast<size_t>(ogg.GetSize()));
            EXPECT_EQ(ogg.GetSize(), ogg.Read(whole.data(), 0, -1));
        }
    }
}

TEST_F(SoundOggTest, ReadsAtOffsetsAreSlicesOfTheFullReadFromFileAndMemory)
{
    std::string path = WriteOgg("s.ogg", 30000, 2);
    CSoundOgg fromFile, inMemory;
    ASSERT_EQ(1, fromFile.Open(path.c_str(), 0));
    ASSERT_EQ(1, inMemory.Open(path.c_str(), 1));
    const int64_t nSize = fromFile.GetSize();
    std::vector<uint8_t> full = ReadRange(fromFile, 0, nSize);
    ASSERT_EQ(nSize, static_cast<int64_t>(full.size()));
    EXPECT_EQ(full, ReadRange(inMemory, 0, nSize));
    // The signal decodes to something like what was encoded.
    int nLoud = 0;
    for (size_t i = 0; i + 1 < full.size(); i += 2)
        nLoud += std::abs(int16_t(full[i] | full[i + 1] << 8)) > 3000;
    EXPECT_GT(nLoud, static_cast<int>(full.size() / 4));

    struct SSlice {
        int64_t nPosition;
        int64_t nCount;
    };
    for (SSlice s : {SSlice{4 * 12345, 4000}, SSlice{0, 100}, SSlice{4 * 29000, 4 * 1000},
                     SSlice{4 * 777 + 2, 64}, SSlice{4 * 20000 + 3, 5}, SSlice{4 * 100, 4 * 20000}}) {
        SCOPED_TRACE(s.nPosition);
        std::vector<uint8_t> expected(full.begin() + s.nPosition, full.begin() + s.nPosition + s.nCount);
        EXPECT_EQ(expected, ReadRange(fromFile, s.nPosition, s.nCount));
        EXPECT_EQ(expected, ReadRange(inMemory, s.nPosition, s.nCount));
    }
    // A read that follows on where the last one ended needs no seek.
    std::vector<uint8_t> first = ReadRange(inMemory, 0, 4000);
    std::vector<uint8_t> second = ReadRange(inMemory, 4000, 4000);
    EXPECT_EQ(std::vector<uint8_t>(full.begin() + 4000, full.begin() + 8000), second);
    // Reading from position 0 twice gives the same bytes.
    EXPECT_EQ(first, ReadRange(inMemory, 0, 4000));
    // Past the end: what remains, then nothing.
    EXPECT_EQ(100u, ReadRange(fromFile, nSize - 100, 1000).size());
    EXPECT_EQ(0u, ReadRange(fromFile, nSize, 10).size());
    EXPECT_EQ(0u, ReadRange(fromFile, nSize + 4, 10).size());
    fromFile.Rewind();
    EXPECT_EQ(std::vector<uint8_t>(full.begin(), full.begin() + 64), ReadRange(fromFile, 0, 64));
}

TEST_F(SoundOggTest, BadFilesFailToOpenCleanly)
{
    std::vector<uint8_t> good = EncodeOgg(TestSignal(5000, 1), 1, 22050);
    struct SCase {
        const char* pszName;
        std::vector<uint8_t> bytes;
    };
    std::vector<SCase> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"headers_cut", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
        {"wave_file", std::vector<uint8_t>({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'})},
    };
    for (const SCase& c : cases) {
        std::string path = m_scratch.File(std::string(c.pszName) + ".ogg");
        testsupport::WriteFileBytes(path, c.bytes);
        for (int bInMemory : {0, 1}) {
            SCOPED_TRACE(std::string(c.pszName) + (bInMemory ? " in memory" : " from the file"));
            CSoundOgg ogg;
            EXPECT_EQ(0, ogg.Open(path.c_str(), bInMemory));
            EXPECT_EQ(0, ogg.GetSize());
            char buffer[16];
            EXPECT_EQ(0, ogg.Read(buffer, 0, 16));
        }
    }
    CSoundOgg missing;
    EXPECT_EQ(0, missing.Open(m_scratch.File("missing.ogg").c_str(), 1));
}

TEST_F(SoundOggTest, AMissingPageIsSkippedRatherThanEndingTheRead)
{
    std::vector<uint8_t> bytes = EncodeOgg(TestSignal(22050 * 3, 1), 1, 22050);
    // Page starts ("OggS"); drop one page from the middle of the audio.
    std::vector<size_t> pages;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (bytes[i] == 'O' && bytes[i + 1] == 'g' && bytes[i + 2] == 'g' && bytes[i + 3] == 'S')
            pages.push_back(i);
    }
    ASSERT_GT(pages.size(), 6u);
    size_t nMiddle = pages.size() / 2;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(pages[nMiddle]),
                bytes.begin() + static_cast<std::ptrdiff_t>(pages[nMiddle + 1]));
    std::string path = m_scratch.File("hole.ogg");
    testsupport::WriteFileBytes(path, bytes);
    CSoundOgg ogg;
    ASSERT_EQ(1, ogg.Open(path.c_str(), 1));
    std::vector<uint8_t> all = ReadRange(ogg, 0, ogg.GetSize());
    // Everything but the lost page arrives.
    EXPECT_GT(static_cast<int64_t>(all.size()), ogg.GetSize() * 3 / 4);
}

TEST_F(SoundOggTest, StreamsOnTheDeviceAndLoops)
{
    std::string path = WriteOgg("loop.ogg", 3000, 1);
    CSoundOgg ogg;
    ASSERT_EQ(1, ogg.Open(path.c_str(), 1));
    CLoopbackSoundDevice device;
    ASSERT_EQ(1, device.InitDefault());
    ASSERT_EQ(0, device.Play(CSoundDevice::kAnyChannel, &ogg, 1, 1));
    for (int i = 0; i < 50; ++i) {
        device.Render(2205);
        device.UpdateStreams();
    }
    EXPECT_EQ(1, device.IsPlaying(0));
    device.ReleaseSound(&ogg);
    EXPECT_EQ(0, device.IsPlaying(0));
}

TEST(SoundOggWriterTest, WritesThroughATemporaryFile)
{
    testsupport::CScratchDir scratch("sound_ogg_writer");
    std::vector<int16_t> samples = TestSignal(1000, 2);
    std::string path = scratch.File("out.ogg");
    ASSERT_EQ(1, CSoundOggWriter::WriteFile(path.c_str(), samples.data(), 1000, 2, 22050, 0.3f));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::vector<uint8_t> again;
    ASSERT_EQ(1, CSoundOggWriter::Encode(samples.data(), 1000, 2, 22050, 0.3f, again));
    EXPECT_EQ(AsString(again), testsupport::ReadFileBytes(path));
    EXPECT_EQ(0, CSoundOggWriter::WriteFile(scratch.File("no/such/folder/x.ogg").c_str(), samples.data(),
                                            1000, 2, 22050, 0.3f));
    EXPECT_EQ(0, CSoundOggWriter::Encode(samples.data(), 1000, 3, 22050, 0.3f, again));
}
