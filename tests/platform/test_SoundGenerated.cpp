// The sounds the build synthesises into the run folder decode as the game
// will read them: right layout and length, audible, and the music loop starts
// and ends near silence so that it repeats without a click.
#include "support/TestPaths.h"
#include "test_SoundSupport.h"

#include "platform/CSoundOgg.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One expected output file: its path under the run folder, the CSound format it must decode to,
// and its length in seconds at 22050 Hz.
struct SGenerated {
    const char* pszPath;
    int nFormat;
    double dSeconds;
};

// Reads the i-th 16-bit little-endian sample from decoded PCM bytes; i counts samples, not frames,
// so byte 2*i is the low byte and 2*i+1 the high byte.
int Sample(const std::vector<uint8_t>& pcm, size_t i) { return int16_t(pcm[2 * i] | pcm[2 * i + 1] << 8); }

} // namespace

TEST(SoundGeneratedTest, SynthesisedSoundsDecode)
{
    const std::filesystem::path run(testsupport::RunDir());
    // Only click.ogg is checked as the sign that synthesis has run; if it exists, the other four
    // files are expected too.
    if (!std::filesystem::exists(run / "data/sounds/fx/click.ogg"))
        GTEST_SKIP() << "sounds not generated yet";
    for (SGenerated g : {SGenerated{"data/sounds/fx/click.ogg", CSound::kFormatMono16, 0.06},
                         SGenerated{"data/sounds/fx/pop.ogg", CSound::kFormatMono16, 0.15},
                         SGenerated{"data/sounds/fx/whoosh.ogg", CSound::kFormatStereo16, 0.7},
                         SGenerated{"data/sounds/fx/ding.ogg", CSound::kFormatMono16, 1.2},
                         SGenerated{"data/sounds/music/loop01.ogg", CSound::kFormatStereo16, 4.0}}) {
        SCOPED_TRACE(g.pszPath);
        CSoundOgg ogg;
        ASSERT_EQ(1, ogg.Open((run / g.pszPath).string().c_str(), 1));
        EXPECT_EQ(g.nFormat, ogg.GetFormat());
        EXPECT_EQ(22050, ogg.GetFrequency());
        int nChannels = g.nFormat == CSound::kFormatStereo16 ? 2 : 1;
        // The expected byte size is whole frames × 2 bytes × channels; for loop01 that is 4.0 ×
        // 22050 = 88200 frames × 2 × 2 = 352800 bytes.
        EXPECT_EQ(static_cast<int64_t>(g.dSeconds * 22050) * 2 * nChannels, ogg.GetSize());
        std::vector<uint8_t> pcm(static_cast<size_t>(ogg.GetSize()));
        ASSERT_EQ(ogg.GetSize(), ogg.Read(pcm.data(), 0, -1));
        int nPeak = 0;
        for (size_t i = 0; i < pcm.size() / 2; ++i) nPeak = std::max(nPeak, std::abs(Sample(pcm, i)));
        // Integer arithmetic gives 32767 * 6 / 10 = 19660, so each file must reach about 60% of
        // full scale somewhere.
        EXPECT_GT(nPeak, 32767 * 6 / 10);
        // Only paths containing "loop" get the seam check.
        if (std::string(g.pszPath).find("loop") != std::string::npos) {
            size_t nLast = pcm.size() / 2 - 1;
            // The first two and last two samples must stay under 1600 in magnitude, roughly 5% of
            // full scale, so the jump at the repeat point is small.
            for (size_t i : {size_t(0), size_t(1), nLast - 1, nLast})
                EXPECT_LT(std::abs(Sample(pcm, i)), 1600);
        }
    }
}
