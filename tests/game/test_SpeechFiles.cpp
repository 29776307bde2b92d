// The professor's recordings that the build speaks into the run folder: every
// folder the game plays from holds files numbered from 00 without gaps, at
// least as many as the game picks from, and each decodes as a clear mono
// voice that is neither silent nor clipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "game/CTIMGame.h"
#include "platform/CSoundOgg.h"

namespace {

namespace fs = std::filesystem;

std::string Numbered(const fs::path& folder, int n)
{
    char szName[16];
    std::snprintf(szName, sizeof(szName), "%02d.ogg", n);
    return (folder / szName).string();
}

struct SLevels {
    int nPeak = 0;
    double dRms = 0.0;
    int nClipped = 0;
};

SLevels Measure(const std::vector<int16_t>& samples)
{
    SLevels levels;
    double dSum = 0.0;
    for (int16_t s : samples) {
        const int n = std::abs(static_cast<int>(s));
        levels.nPeak = std::max(levels.nPeak, n);
        levels.nClipped += n >= 32767;
        dSum += static_cast<double>(s) * s;
    }
    levels.dRms = samples.empty() ? 0.0 : std::sqrt(dSum / static_cast<double>(samples.size()));
    return levels;
}

} // namespace

TEST(SpeechFiles, EveryFolderTheGamePlaysFromIsNumberedWithoutGapsAndDecodes)
{
    SKIP_WITHOUT_RUN_DATA();
    const fs::path run(testsupport::RunDir());
    ASSERT_TRUE(fs::exists(run / "data/sounds/menu/00.ogg"))
        << "no speech in the run folder: espeak-ng is missing (tools/setup/install-deps.sh)";
    int nFolders = 0;
    const CTIMGame::SSpeechFolder* pFolders = CTIMGame::GetSpeechFolders(&nFolders);
    ASSERT_GE(nFolders, 11);
    for (int i = 0; i < nFolders; ++i) {
        const fs::path folder = run / pFolders[i].pszFolder;
        SCOPED_TRACE(folder.string());
        int nFiles = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            nFiles += entry.path().extension() == ".ogg";
        EXPECT_GE(nFiles, std::max(1, pFolders[i].nPicked));
        for (int n = 0; n < nFiles; ++n) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(fs::exists(Numbered(folder, n))) << "numbering has a gap";
            CSoundOgg ogg;
            ASSERT_EQ(1, ogg.Open(Numbered(folder, n).c_str(), 1));
            EXPECT_EQ(CSound::kFormatMono16, ogg.GetFormat());
            EXPECT_EQ(22050, ogg.GetFrequency());
            // A sentence lasts between half a second and ten seconds.
            const int64_t nFrames = ogg.GetSize() / 2;
            EXPECT_GT(nFrames, 22050 / 2);
            EXPECT_LT(nFrames, 22050 * 10);
            std::vector<int16_t> samples(static_cast<size_t>(nFrames));
            ASSERT_EQ(ogg.GetSize(), ogg.Read(samples.data(), 0, ogg.GetSize()));
            const SLevels levels = Measure(samples);
            // Brought to about 0.8 of full scale; never clipped; clearly audible.
            EXPECT_GT(levels.nPeak, 32767 * 6 / 10);
            EXPECT_EQ(0, levels.nClipped);
            EXPECT_GT(levels.dRms, 1000.0);
            // Starts and ends in silence: no click when the stream starts or stops.
            EXPECT_LT(std::abs(samples.front()), 200);
            EXPECT_LT(std::abs(samples.back()), 200);
        }
    }
}
