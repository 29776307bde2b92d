// Every experiment of the game lab is solvable: run headless on the real
// physics, its stored solution solves it within its time value, the player
// can put its parts down where it has them, and with nothing of the player's
// placed it stays unsolved for the whole time value.
// One table: the description files of tools/labgen/experiments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "ExperimentRun.h"

namespace {

namespace fs = std::filesystem;

using gametest::CExperimentRun;
using gametest::kTicksPerSecond;

std::vector<std::string> SolveDescriptionFiles()
{
    std::vector<std::string> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(TEST_SOURCE_DIR) / "tools/labgen/experiments", ec)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class CExperimentSolve : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { SKIP_WITHOUT_RUN_DATA(); }
    int TimeTicks(CExperimentRun& run) const { return static_cast<int>(run.Level()->GetTimeValue()) * kTicksPerSecond; }
};

TEST_P(CExperimentSolve, TheStoredSolutionSolvesItWithinItsTimeValue)
{
    CExperimentRun run(GetParam());
    ASSERT_NE(run.Game(), nullptr) << "the game lab was not built";
    ASSERT_TRUE(run.PlaceSolution());
    const int nTicks = run.RunUntilSolved(TimeTicks(run));
    EXPECT_GT(nTicks, 0) << "reached " << run.Level()->GetReachedCount() << " of " << run.Level()->GetGoalCount()
                         << " goals in " << run.Level()->GetTimeValue() << " s";
}

TEST_P(CExperimentSolve, ThePlayersPartsCanBePutDownWhereTheSolutionHasThem)
{
    CExperimentRun run(GetParam());
    ASSERT_NE(run.Game(), nullptr) << "the game lab was not built";
    ASSERT_TRUE(run.PlaceSolution());
    for (const std::string& overlap : run.OverlappingParts())
        ADD_FAILURE() << "the player could not put part " << overlap << " down";
}

TEST_P(CExperimentSolve, NothingPlacedLeavesItUnsolved)
{
    CExperimentRun run(GetParam());
    ASSERT_NE(run.Game(), nullptr) << "the game lab was not built";
    const int nTicks = run.RunUntilSolved(TimeTicks(run));
    EXPECT_EQ(nTicks, -1) << "solved after " << nTicks << " ticks without the player's parts";
}

INSTANTIATE_TEST_SUITE_P(GameLab, CExperimentSolve,
                         ::testing::Range(0, static_cast<int>(SolveDescriptionFiles().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = fs::path(SolveDescriptionFiles()[static_cast<size_t>(info.param)]).stem();
                             return name;
                         });

} // namespace

