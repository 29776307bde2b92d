// A headless game holding the built game lab, started in level play on one
// experiment, with a clock the caller advances tick by tick as the game does.
// Shared by the solve test and the experiment trace tool.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "TIMGameFixture.h"
#include "game/CWorldContent.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMScene.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"
#include "simulation/ILevelConnections.h"

namespace gametest {

inline constexpr const char* kLabName = "morv";
// One game tick and its two physics steps, as the game runs a level.
inline constexpr double kTickStep = 0.01;
inline constexpr float kPhysicsStep = 0.005f;
inline constexpr int kTicksPerSecond = 100;
// The class value that the editor's placement check leaves out.
inline constexpr float kPlacedExcludedClass = 3.0f;

// A headless game holding the built game lab, started in level play on one
// experiment; the caller advances the clock tick by tick.
class CExperimentRun {
public:
    explicit CExperimentRun(int nIndex) : m_world("lab_solve")
    {
        const std::filesystem::path lab = std::filesystem::path(testsupport::RunDir()) / "data/labs" / (std::string(kLabName) + ".cml");
        if (!std::filesystem::exists(lab)) return;
        std::filesystem::copy_file(lab, m_world.File(std::string("data/labs/") + kLabName + ".cml"));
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
    // The game ends as at shut-down; the folder with the lab stays.
    void EndGame()
    {
        m_world.DeleteGame();
        m_pGame = nullptr;
    }
    std::string LabFile() const { return m_world.File(std::string("data/labs/") + kLabName + ".cml"); }
    CTIMLevel* Level() const { return m_pGame->GetLevel(); }
    M3DOMScene* Scene() const { return m_world.Manager()->GetScene(); }

    // Where the game would refuse to put a player's part down: every placed
    // part of the player's that overlaps another element as the editor's
    // drop check judges it, as "part overlaps other" lines.
    std::vector<std::string> OverlappingParts() const
    {
        Scene()->Update();
        std::vector<M3DOMNode*> aElements;
        for (M3DOMNode* pElement : *Level()->GetElements()) {
            Scene()->Refresh(pElement);
            aElements.push_back(pElement);
        }
        std::vector<std::string> aOverlaps;
        for (size_t i = 0; i < aElements.size(); ++i) {
            if (!aElements[i]->m_nUnlocked) continue;
            for (size_t j = 0; j < aElements.size(); ++j) {
                if (j != i && Scene()->SubtreesOverlap(aElements[i], aElements[j], kPlacedExcludedClass))
                    aOverlaps.push_back(std::to_string(i) + " " + aElements[i]->GetName() + " overlaps " +
                                        std::to_string(j) + " " + aElements[j]->GetName());
            }
        }
        return aOverlaps;
    }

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
    // Runs up to nMaxTicks more ticks; answers the ticks until the solve, -1 without.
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
    CGameWorld m_world;
    CTIMGame* m_pGame = nullptr;
    CWorldChunk* m_pChunk = nullptr;
    double m_dTimeStep = kTickStep;
};

} // namespace gametest
