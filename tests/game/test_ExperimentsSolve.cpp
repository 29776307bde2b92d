// Every experiment of the game lab is solvable: run headless on the real
// physics, its stored solution solves it within its time value, and with
// nothing of the player's placed it stays unsolved for the whole time value.
// One table: the description files of tools/labgen/experiments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TIMGameFixture.h"
#include "game/CWorldContent.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMScene.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"
#include "simulation/ILevelConnections.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLabName = "morv";
// One game tick and its two physics steps, as the game runs a level.
constexpr double kTickStep = 0.01;
constexpr float kPhysicsStep = 0.005f;
constexpr int kTicksPerSecond = 100;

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

// A headless game holding the built game lab, started in level play on one
// experiment, with a clock the test advances tick by tick.
class CExperimentRun {
public:
    explicit CExperimentRun(int nIndex) : m_world("lab_solve")
    {
        const fs::path lab = fs::path(GAME_RUN_DIR) / "data/labs" / (std::string(kLabName) + ".cml");
        if (!fs::exists(lab)) return;
        fs::copy_file(lab, m_world.File(std::string("data/labs/") + kLabName + ".cml"));
        m_world.App().m_gameLab = kLabName;
        m_pGame = m_world.StartGame();
        if (!m_pGame) return;
        // The scene's animations step with the game tick.
        m_world.Manager()->SetSharedValues(&m_dTimeStep, &m_world.App().m_dClock);
        m_pGame->SetIntroSuppressed(1);
        m_pGame->EnterLevelMode(nIndex);
        m_pChunk = m_pGame->GetContent()->GetChunk(nIndex);
    }
    CTIMGame* Game() const { return m_pGame; }
    CTIMLevel* Level() const { return m_pGame->GetLevel(); }

    // The record as stored, the player's parts in place (the level-done
    // dialog's solution view).
    int PlaceSolution() { return m_pChunk && Level()->LoadCurrent(m_pChunk) > 0; }

    // Starts the run and ticks it until the level is solved or nMaxTicks
    // passed; answers the ticks it took, -1 when it stayed unsolved.
    int RunUntilSolved(int nMaxTicks)
    {
        Level()->SetSolved(0);
        m_pGame->StartStopSimulation();
        if (!Level()->IsRunning()) return -2;
        return Step(nMaxTicks);
    }
    int Step(int nMaxTicks)
    {
        CPhysWorld* pPhysics = m_pGame->GetPhysWorld();
        ILevelConnections* pConnections = m_pGame->GetConnections();
        double& dClock = m_world.App().m_dClock;
        for (int i = 0; i < nMaxTicks; ++i) {
            Level()->StepElements();
            pPhysics->Step(kPhysicsStep);
            pPhysics->Step(kPhysicsStep);
            Level()->SyncElements();
            if (pConnections) {
                pConnections->Update(1);
                pConnections->Step(static_cast<float>(kTickStep), 1);
            }
            dClock += kTickStep;
            m_world.Manager()->GetScene()->Update();
            Level()->UpdateElementEffects();
            if (Level()->IsSolved()) return i + 1;
        }
        return -1;
    }

private:
    gametest::CGameWorld m_world;
    CTIMGame* m_pGame = nullptr;
    CWorldChunk* m_pChunk = nullptr;
    double m_dTimeStep = kTickStep;
};

class CExperimentSolve : public ::testing::TestWithParam<int> {
protected:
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

#include <cstdlib>
#include "scene/M3DOMNode.h"
namespace {
TEST(DebugSolve, Trace)
{
    const char* psz = std::getenv("EXP_DEBUG");
    if (!psz) GTEST_SKIP();
    CExperimentRun run(std::atoi(psz));
    ASSERT_TRUE(run.PlaceSolution());
    int nSecs = std::getenv("EXP_SECS") ? std::atoi(std::getenv("EXP_SECS")) : 10;
    int bStart = 0;
    for (int s = 0; s < nSecs; ++s) {
        int n;
        if (!bStart) { n = run.RunUntilSolved(1); bStart = 1; }
        else n = run.Step(100);
        printf("t=%d solved=%d reached=%d/%d\n", s, n, run.Level()->GetReachedCount(), run.Level()->GetGoalCount());
        for (M3DOMNode* p : *run.Level()->GetElements())
            printf("  %s pos %.2f %.2f rot %.2f val %d %.2f goal %d\n", p->GetName(), p->m_vPos.x, p->m_vPos.y, p->m_vRot.z, p->m_nValN, p->m_fValF, p->m_bGoalReached);
        if (run.Level()->IsSolved()) break;
    }
}
}
