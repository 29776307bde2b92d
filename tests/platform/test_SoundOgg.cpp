// Ogg Vorbis sources over files encoded by the tests, from the file and from
// a memory copy.
#include "test_SoundSupport.h"

#include "core/CLogFile.h"
#include "platform/CSoundOgg.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

using namespace soundtest;

namespace {

// Reads up to nCount bytes at byte nPosition into a buffer prefilled with 0xEE, then trims it to
// the count Read returns, so a failed or negative result gives an empty vector. nCount sizes the
// buffer, so it must not be negative here; a count of -1 has to go straight to Read.
std::vector<uint8_t> ReadRange(CSound& sound, int64_t nPosition, int64_t nCount)
{
    std::vector<uint8_t> out(static_cast<size_t>(nCount), 0xEE);
    int64_t n = sound.Read(out.data(), nPosition, nCount);
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

// Starts of the Ogg pages ("OggS") in a file.
std::vector<size_t> PageStarts(const std::vector<uint8_t>& bytes)
{
    std::vector<size_t> pages;
    // Checks every byte offset, so the four capture bytes appearing inside packet data would also
    // count as a page start. The bound keeps the four-byte compare inside the vector, and input
    // shorter than four bytes yields no pages.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (bytes[i] == 'O' && bytes[i + 1] == 'g' && bytes[i + 2] == 'g' && bytes[i + 3] == 'S')
            pages.push_back(i);
    }
    return pages;
}

// The sound sources' log, written to a scratch file for the object's lifetime.
class CSoundLogCapture {
public:
    // Opens the scratch log and installs it as the one log shared by all sound sources, so the
    // Open and Read calls made while this object lives write into the file that Text reads back.
    explicit CSoundLogCapture(const std::string& path) : m_path(path)
    {
        m_log.Open(path.c_str());
        CSound::SetLog(&m_log);
    }
    // Clears the shared log before m_log is destroyed, so later sources never write through a
    // pointer to a closed CLogFile.
    ~CSoundLogCapture() { CSound::SetLog(nullptr); }
    // Everything logged so far.
    std::string Text() const { return testsupport::ReadFileBytes(m_path); }

private:
    std::string m_path;
    CLogFile m_log;
};

class SoundOggTest : public ::testing::Test {
protected:
    // Encodes nFrames frames of TestSignal at the given rate into a scratch file and returns its
    // path.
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
    // Stereo is checked at 44100 rather than the default rate, so the reported frequency has to
    // come from the stream itself.
    for (SCase c : {SCase{1, 22050, CSound::kFormatMono16}, SCase{2, 44100, CSound::kFormatStereo16}}) {
        SCOPED_TRACE(c.nChannels);
        std::string path = WriteOgg("f" + std::to_string(c.nChannels) + ".ogg", 10000, c.nChannels, c.nRate);
        // 0 decodes from the file and 1 from a memory copy; both must report the same format and
        // sizes.
        for (int bInMemory : {0, 1}) {
            CSoundOgg ogg;
            ASSERT_EQ(1, ogg.Open(path.c_str(), bInMemory));
            EXPECT_EQ(c.nFormat, ogg.GetFormat());
            EXPECT_EQ(16, ogg.GetBitsPerSample());
            EXPECT_EQ(c.nRate, ogg.GetFrequency());
            // Decoded size is frames times 2 bytes times channels: 10000 × 2 × 2 = 40000 bytes for
            // stereo.
            EXPECT_EQ(int64_t(10000) * 2 * c.nChannels, ogg.GetSize());
            // The stored size is the encoded file's byte count, not the decoded PCM size.
            EXPECT_EQ(static_cast<int64_t>(testsupport::ReadFileBytes(path).size()), ogg.GetStoredSize());
            // A count of -1 reads the whole decoded size.
            std::vector<uint8_t> whole(static_cast<size_t>(ogg.GetSize()));
            EXPECT_EQ(ogg.GetSize(), ogg.Read(whole.data(), 0, -1));
        }
    }
}

TEST_F(SoundOggTest, ReadsAtOffsetsAreSlicesOfTheFullReadFromFileAndMemory)
{
    // 30000 stereo frames at 4 bytes each make nSize 120000.
    std::string path = WriteOgg("s.ogg", 30000, 2);
    CSoundOgg fromFile, inMemory;
    ASSERT_EQ(1, fromFile.Open(path.c_str(), 0));
    ASSERT_EQ(1, inMemory.Open(path.c_str(), 1));
    const int64_t nSize = fromFile.GetSize();
    std::vector<uint8_t> full = ReadRange(fromFile, 0, nSize);
    ASSERT_EQ(nSize, static_cast<int64_t>(full.size()));
    // The memory copy must decode to exactly the same bytes as the file.
    EXPECT_EQ(full, ReadRange(inMemory, 0, nSize));
    // The signal decodes to something like what was encoded.
    int nLoud = 0;
    for (size_t i = 0; i + 1 < full.size(); i += 2)
        nLoud += std::abs(int16_t(full[i] | full[i + 1] << 8)) > 3000;
    // full.size() / 4 is half the sample count, which leaves room for the codec smoothing the
    // tone's edges.
    EXPECT_GT(nLoud, static_cast<int>(full.size() / 4));

    struct SSlice {
        int64_t nPosition;
        int64_t nCount;
    };
    // Slices include the start, one ending exactly at nSize (4 × 29000 + 4000 = 120000), starts
    // two and three bytes into a frame, and an 80000-byte span. Every slice stays inside full, so
    // the iterator arithmetic below is in range.
    for (SSlice s : {SSlice{4 * 12345, 4000}, SSlice{0, 100}, SSlice{4 * 29000, 4 * 1000},
                     SSlice{4 * 777 + 2, 64}, SSlice{4 * 20000 + 3, 5}, SSlice{4 * 100, 4 * 20000}}) {
        SCOPED_TRACE(s.nPosition);
        std::vector<uint8_t> expected(full.begin() + s.nPosition, full.begin() + s.nPosition + s.nCount);
        EXPECT_EQ(expected, ReadRange(fromFile, s.nPosition, s.nCount));
        EXPECT_EQ(expected, ReadRange(inMemory, s.nPosition, s.nCount));
    }
    // A read that follows on where the last one ended needs no seek.
    std::vector<uint8_t> first = ReadRange(inMemory, 0, 4000);
    // Starts where the previous read ended.
    std::vector<uint8_t> second = ReadRange(inMemory, 4000, 4000);
    EXPECT_EQ(std::vector<uint8_t>(full.begin() + 4000, full.begin() + 8000), second);
    // Reading from position 0 twice gives the same bytes.
    EXPECT_EQ(first, ReadRange(inMemory, 0, 4000));
    // Past the end: what remains, then nothing.
    EXPECT_EQ(100u, ReadRange(fromFile, nSize - 100, 1000).size());
    EXPECT_EQ(0u, ReadRange(fromFile, nSize, 10).size());
    EXPECT_EQ(0u, ReadRange(fromFile, nSize + 4, 10).size());
    // After Rewind, a read at position 0 must again give the first bytes.
    fromFile.Rewind();
    EXPECT_EQ(std::vector<uint8_t>(full.begin(), full.begin() + 64), ReadRange(fromFile, 0, 64));
}

TEST_F(SoundOggTest, BadFilesFailToOpenCleanly)
{
    // A valid stream, used here only as the source of the truncated-header case.
    std::vector<uint8_t> good = EncodeOgg(TestSignal(5000, 1), 1, 22050);
    struct SCase {
        const char* pszName;
        std::vector<uint8_t> bytes;
    };
    // Empty, plain text, a stream cut 60 bytes in (inside its header pages) and a WAVE signature:
    // each must fail Open, report size 0 and read nothing.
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
    // A path that does not exist fails in memory mode as well.
    EXPECT_EQ(0, missing.Open(m_scratch.File("missing.ogg").c_str(), 1));
}

TEST_F(SoundOggTest, AMissingPageIsSkippedRatherThanEndingTheRead)
{
    // Three seconds of mono give many pages, and the assert below requires more than six, so the
    // middle page lies past the header pages and holds audio.
    std::vector<uint8_t> bytes = EncodeOgg(TestSignal(22050 * 3, 1), 1, 22050);
    // Drop one page from the middle of the audio.
    std::vector<size_t> pages = PageStarts(bytes);
    ASSERT_GT(pages.size(), 6u);
    size_t nMiddle = pages.size() / 2;
    // Erases from the start of the middle page up to the start of the next one, which removes
    // exactly one page.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(pages[nMiddle]),
                bytes.begin() + static_cast<std::ptrdiff_t>(pages[nMiddle + 1]));
    std::string path = m_scratch.File("hole.ogg");
    testsupport::WriteFileBytes(path, bytes);
    // The capture is created before Open, so anything Open or the reads log lands in it.
    CSoundLogCapture log(m_scratch.File("hole.log"));
    CSoundOgg ogg;
    ASSERT_EQ(1, ogg.Open(path.c_str(), 1));
    std::vector<uint8_t> all = ReadRange(ogg, 0, ogg.GetSize());
    // Everything but the lost page arrives, and the gap is reported once.
    EXPECT_GT(static_cast<int64_t>(all.size()), ogg.GetSize() * 3 / 4);
    // A second full read across the gap must not log it again; the expected text below is a single
    // line.
    ReadRange(ogg, 0, ogg.GetSize());
    EXPECT_EQ("\tsound file " + path + ": a gap in the Ogg data: the sound skips there\r\n", log.Text());
}

// Damage that the decoder would pass over quietly: each case opens as what
// it holds, from the file and in memory, with one log line naming the file.
TEST_F(SoundOggTest, DamagedFilesOpenAsWhatTheyHoldWithALogLine)
{
    const std::vector<uint8_t> good = EncodeOgg(TestSignal(22050 * 3, 1), 1, 22050);
    const std::vector<size_t> pages = PageStarts(good);
    ASSERT_GT(pages.size(), 5u);
    CSoundOgg clean;
    const std::string cleanPath = m_scratch.File("clean.ogg");
    testsupport::WriteFileBytes(cleanPath, good);
    ASSERT_EQ(1, clean.Open(cleanPath.c_str(), 1));
    const int64_t nCleanSize = clean.GetSize();

    // Appends 10 << 20 = 10485760 zero bytes, the count the expected log line names.
    std::vector<uint8_t> zeros = good;
    zeros.resize(good.size() + (size_t(10) << 20), 0);
    // Cut inside the last page: its samples are lost.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(pages.back() + 40));
    std::vector<uint8_t> junkBetween = good;
    // Inserts 100 'x' bytes at the start of page 3, between two whole pages; 100 is the count in
    // the expected log line.
    junkBetween.insert(junkBetween.begin() + static_cast<std::ptrdiff_t>(pages[3]), 100, 'x');
    struct SCase {
        const char* pszName;
        const std::vector<uint8_t>* pBytes;
        const char* pszLine; // behind "sound file <path>: "; "" for none
        // True when the damage loses samples, so the decoded size must fall below the clean size
        // instead of matching it.
        bool bShorter;
    };
    const SCase cases[] = {
        {"clean", &good, "", false},
        {"ten_mib_of_zeros", &zeros, "10485760 bytes after the last Ogg page ignored", false},
        {"cut_in_last_page", &cut, "cut off inside an Ogg page: the sound ends early", true},
        {"junk_between_pages", &junkBetween, "100 bytes outside any whole Ogg page skipped", false},
    };
    for (const SCase& c : cases) {
        const std::string path = m_scratch.File(std::string(c.pszName) + ".ogg");
        testsupport::WriteFileBytes(path, *c.pBytes);
        for (int bInMemory : {1, 0}) {
            SCOPED_TRACE(std::string(c.pszName) + (bInMemory ? " in memory" : " from the file"));
            CSoundLogCapture log(m_scratch.File("damage.log"));
            CSoundOgg ogg;
            ASSERT_EQ(1, ogg.Open(path.c_str(), bInMemory));
            // The stored size counts every byte of the file, the zeros and junk included.
            EXPECT_EQ(static_cast<int64_t>(c.pBytes->size()), ogg.GetStoredSize());
            if (c.bShorter) {
                EXPECT_GT(ogg.GetSize(), 0);
                EXPECT_LT(ogg.GetSize(), nCleanSize);
            } else {
                EXPECT_EQ(nCleanSize, ogg.GetSize());
            }
            std::vector<uint8_t> all = ReadRange(ogg, 0, ogg.GetSize());
            // Even a damaged stream must give back exactly the size it reported.
            EXPECT_EQ(ogg.GetSize(), static_cast<int64_t>(all.size()));
            const std::string expected =
                *c.pszLine ? "\tsound file " + path + ": " + c.pszLine + "\r\n" : std::string();
            EXPECT_EQ(expected, log.Text());
        }
    }
}

TEST_F(SoundOggTest, FilesAboveTheSizeLimitAreRefusedBeforeTheyAreRead)
{
    const std::vector<uint8_t> good = EncodeOgg(TestSignal(5000, 2), 2, 22050);
    // Sparse files: a good stream, then zeros up to the size.
    struct SCase {
        int64_t nSize;
        int bOpens;
    };
    // Exactly kMaxFileSize opens, one byte more is refused, and 300 MiB is refused too.
    for (SCase c : {SCase{CSoundOgg::kMaxFileSize, 1}, SCase{CSoundOgg::kMaxFileSize + 1, 0},
                    SCase{int64_t(300) << 20, 0}}) {
        SCOPED_TRACE(c.nSize);
        const std::string path = m_scratch.File("large.ogg");
        testsupport::WriteFileBytes(path, good);
        // Extending the file with truncate appends zeros past the stream without writing the data,
        // so the large cases stay cheap.
        ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(c.nSize)));
        for (int bInMemory : {1, 0}) {
            CSoundLogCapture log(m_scratch.File("large.log"));
            CSoundOgg ogg;
            EXPECT_EQ(c.bOpens, ogg.Open(path.c_str(), bInMemory));
            // Only refused opens are checked further.
            if (c.bOpens) continue;
            EXPECT_EQ(0, ogg.GetSize());
            // The log line gives the file's own size and the limit, 16777216.
            EXPECT_EQ("\tsound file " + path + ": " + std::to_string(c.nSize) +
                          " bytes, more than a sound file may have (16777216), not opened\r\n",
                      log.Text());
        }
    }
    // The same limit holds for bytes handed over in memory.
    std::vector<uint8_t> big(static_cast<size_t>(CSoundOgg::kMaxFileSize) + 1, 0);
    std::copy(good.begin(), good.end(), big.begin());
    CSoundOgg ogg;
    EXPECT_EQ(0, ogg.OpenMemory(big.data(), static_cast<int64_t>(big.size()), "big.ogg"));
    // The same object opens again after a refused OpenMemory; 5000 stereo frames give 20000 bytes.
    EXPECT_EQ(1, ogg.OpenMemory(good.data(), static_cast<int64_t>(good.size()), "good.ogg"));
    EXPECT_EQ(int64_t(5000) * 4, ogg.GetSize());
}

TEST_F(SoundOggTest, StreamsOnTheDeviceAndLoops)
{
    // 3000 frames is about 0.14 s at 22050 Hz.
    std::string path = WriteOgg("loop.ogg", 3000, 1);
    CSoundOgg ogg;
    ASSERT_EQ(1, ogg.Open(path.c_str(), 1));
    CLoopbackSoundDevice device;
    ASSERT_EQ(1, device.InitDefault());
    ASSERT_EQ(0, device.Play(CSoundDevice::kAnyChannel, &ogg, 1, 1));
    // 50 renders of 2205 frames make 5 s of output, far beyond the sound's length, so channel 0
    // still playing afterwards shows the sound looped.
    for (int i = 0; i < 50; ++i) {
        device.Render(2205);
        device.UpdateStreams();
    }
    EXPECT_EQ(1, device.IsPlaying(0));
    device.ReleaseSound(&ogg);
    // Releasing the sound frees its channel.
    EXPECT_EQ(0, device.IsPlaying(0));
}

TEST(SoundOggWriterTest, WritesThroughATemporaryFile)
{
    testsupport::CScratchDir scratch("sound_ogg_writer");
    std::vector<int16_t> samples = TestSignal(1000, 2);
    std::string path = scratch.File("out.ogg");
    // On success no ".tmp" file may be left next to the output.
    ASSERT_EQ(1, CSoundOggWriter::WriteFile(path.c_str(), samples.data(), 1000, 2, 22050, 0.3f));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::vector<uint8_t> again;
    ASSERT_EQ(1, CSoundOggWriter::Encode(samples.data(), 1000, 2, 22050, 0.3f, again));
    // Encoding the same samples in memory gives the same bytes as the file written.
    EXPECT_EQ(AsString(again), testsupport::ReadFileBytes(path));
    // Writing into a folder that does not exist returns 0.
    EXPECT_EQ(0, CSoundOggWriter::WriteFile(scratch.File("no/such/folder/x.ogg").c_str(), samples.data(),
                                            1000, 2, 22050, 0.3f));
    // Three channels are refused by Encode.
    EXPECT_EQ(0, CSoundOggWriter::Encode(samples.data(), 1000, 3, 22050, 0.3f, again));
}
