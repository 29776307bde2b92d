// The three music themes that the build composes into the run folder: each
// decodes as stereo, is loud enough without clipping, differs from the
// others in length (tempo) and loops without a click at the seam: the last
// samples lead on smoothly into the first ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "support/TestPaths.h"
#include "game/CTIMGame.h"
#include "platform/CSoundOgg.h"

namespace {

namespace fs = std::filesystem;

struct SChannel {
    std::vector<double> samples;
};

// The largest step between neighbouring samples inside the theme (its own
// texture) and the steps across the seam (last to first) per channel.
double LargestStep(const std::vector<int16_t>& pcm, int nChannel, size_t nFrames)
{
    double dLargest = 0.0;
    for (size_t i = 1; i < nFrames; ++i)
        dLargest = std::max(dLargest, std::fabs(double(pcm[i * 2 + nChannel]) - pcm[(i - 1) * 2 + nChannel]));
    return dLargest;
}

} // namespace

TEST(MusicThemes, EachThemeDecodesWithinLevelsAndLoopsWithoutAClick)
{
    SKIP_WITHOUT_RUN_DATA();
    const fs::path run(testsupport::RunDir());
    std::set<int64_t> lengths;
    for (int nTheme = 0; nTheme < CTIMGame::kMusicThemeCount; ++nTheme) {
        char szPath[64];
        std::snprintf(szPath, sizeof(szPath), CTIMGame::kMusicPattern, nTheme);
        SCOPED_TRACE(szPath);
        CSoundOgg ogg;
        ASSERT_EQ(1, ogg.Open((run / szPath).string().c_str(), 1));
        ASSERT_EQ(CSound::kFormatStereo16, ogg.GetFormat());
        EXPECT_EQ(22050, ogg.GetFrequency());
        const size_t nFrames = static_cast<size_t>(ogg.GetSize() / 4);
        // A theme is a loop of a quarter to a half minute.
        EXPECT_GT(nFrames, 15u * 22050u);
        EXPECT_LT(nFrames, 40u * 22050u);
        lengths.insert(static_cast<int64_t>(nFrames));
        std::vector<int16_t> pcm(nFrames * 2);
        ASSERT_EQ(ogg.GetSize(), ogg.Read(pcm.data(), 0, ogg.GetSize()));

        int nPeak = 0;
        double dSum = 0.0;
        for (int16_t s : pcm) {
            nPeak = std::max(nPeak, std::abs(int(s)));
            dSum += double(s) * s;
        }
        const double dRms = std::sqrt(dSum / double(pcm.size()));
        // Gentle: composed to 0.6 of full scale, nowhere near clipping, but
        // clearly there all the way through.
        EXPECT_LT(nPeak, 32767 * 8 / 10);
        EXPECT_GT(nPeak, 32767 * 4 / 10);
        EXPECT_GT(dRms, 1500.0);
        for (int nChannel = 0; nChannel < 2; ++nChannel) {
            SCOPED_TRACE(nChannel);
            const double dFirst = pcm[nChannel];
            const double dLast = pcm[(nFrames - 1) * 2 + nChannel];
            // The seam is one more step of the signal: no larger than the
            // steps the theme takes anyway, and the two ends are close.
            EXPECT_LE(std::fabs(dFirst - dLast), LargestStep(pcm, nChannel, nFrames));
            EXPECT_LT(std::fabs(dFirst - dLast), 3000.0);
            // The slope carries on across the seam as well.
            const double dSlopeEnd = dLast - pcm[(nFrames - 2) * 2 + nChannel];
            const double dSlopeStart = pcm[2 + nChannel] - dFirst;
            EXPECT_LT(std::fabs(dSlopeEnd - dSlopeStart), 3000.0);
        }
    }
    // Three different tempi give three different loop lengths.
    EXPECT_EQ(3u, lengths.size());
}
