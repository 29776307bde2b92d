// Every experiment of the game lab is solvable, and by its idea: run
// headless on the real physics, its stored solution solves it within its
// time value and every event its description lists ("event" lines: the ball
// hits the switch, the lever turns, the lamp lights) happens on the way, in
// the listed order; the player can put its parts down where it has them;
// with nothing of the player's placed, or with any one of the player's parts
// or connections left out (unless the description marks the part
// optional), it stays unsolved for the whole time value.
// One table: the description files of tools/labgen/experiments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ExperimentEvents.h"
#include "support/TestPaths.h"
#include "ExperimentRun.h"
#include "simulation/ILevelConnections.h"
#include "simulation/NodeWalk.h"
#include "tools/labgen/ExperimentDescription.h"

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
    SExperiment Description() const
    {
        SExperiment e;
        std::string error;
        EXPECT_TRUE(LoadExperiment(SolveDescriptionFiles()[static_cast<size_t>(GetParam())], &e, &error)) << error;
        return e;
    }
};

// The connections the player makes in the stored solution, each by one of its tags.
std::vector<C3DObjectTag*> PlayersConnections(CExperimentRun& run)
{
    ILevelConnections* pConnections = run.Game()->GetConnections();
    std::vector<void*> seen;
    std::vector<C3DObjectTag*> tags;
    for (M3DOMNode* pElement : *run.Level()->GetElements()) {
        ForEachTag(pElement, [&](C3DObject*, C3DObjectTag* pTag) {
            void* p = pTag->pConnection;
            if (!p || !pConnections->IsPlayerMade(p) || std::find(seen.begin(), seen.end(), p) != seen.end()) return;
            seen.push_back(p);
            tags.push_back(pTag);
        });
    }
    return tags;
}

TEST_P(CExperimentSolve, TheStoredSolutionSolvesItWithinItsTimeValue)
{
    CExperimentRun run(GetParam());
    ASSERT_NE(run.Game(), nullptr) << "the game lab was not built";
    ASSERT_TRUE(run.PlaceSolution());
    const SExperiment experiment = Description();
    EXPECT_FALSE(experiment.events.empty()) << "the description names no event of its idea";
    ASSERT_EQ(-1, run.RunUntilSolved(0)) << "the run did not start";
    gametest::CExperimentEvents events(experiment, run.Level());
    int nTicks = -1;
    for (int i = 1; i <= TimeTicks(run) && (nTicks < 0 || i <= nTicks + gametest::kEventTicksAfterSolve); ++i) {
        if (run.Step(1) > 0 && nTicks < 0) nTicks = i;
        events.Observe(i);
    }
    EXPECT_GT(nTicks, 0) << "reached " << run.Level()->GetReachedCount() << " of " << run.Level()->GetGoalCount()
                         << " goals in " << run.Level()->GetTimeValue() << " s";
    for (const std::string& fault : events.Faults()) ADD_FAILURE() << fault;
}

TEST_P(CExperimentSolve, EveryPartOfThePlayersIsNeeded)
{
    const SExperiment experiment = Description();
    std::vector<std::string> labels;
    for (const SElementSpec& e : experiment.elements)
        if (e.bSolution && !e.bOptional) labels.push_back(e.label);
    size_t nConnections = 0;
    {
        CExperimentRun run(GetParam());
        ASSERT_NE(run.Game(), nullptr) << "the game lab was not built";
        ASSERT_TRUE(run.PlaceSolution());
        nConnections = PlayersConnections(run).size();
    }
    for (size_t i = 0; i < labels.size() + nConnections; ++i) {
        CExperimentRun run(GetParam());
        ASSERT_TRUE(run.PlaceSolution());
        std::string left;
        if (i < labels.size()) {
            gametest::CExperimentEvents placed(experiment, run.Level());
            M3DOMNode* pPart = placed.Element(labels[i]);
            ASSERT_NE(nullptr, pPart) << labels[i];
            left = "part " + labels[i];
            run.Level()->DeleteElement(pPart);
        } else {
            C3DObjectTag* pTag = PlayersConnections(run)[i - labels.size()];
            const M3DOMNode* pOwner = pTag->pOwner ? pTag->pOwner->GetOwner() : nullptr;
            left = std::string("the connection at ") + (pOwner ? pOwner->GetName() : "?") + "." + pTag->szName;
            run.Level()->CutConnection(pTag);
        }
        const int nTicks = run.RunUntilSolved(TimeTicks(run));
        EXPECT_EQ(nTicks, -1) << "solved after " << nTicks << " ticks without " << left;
    }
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

