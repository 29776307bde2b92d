// Starting and stopping a run: the exact restore on stop, the solution
// snapshot, gravity, locking, hiding, and a start that cannot store or
// rebuild the level (it never starts).
#include <gtest/gtest.h>

#include "simulation/CSimulationRun.h"
#include "simulation/ElementTestWorld.h"
#include "support/TestPaths.h"

using namespace elementtest;

namespace {

class SimulationRunTest : public ::testing::Test {
protected:
    // m_dir is declared before m_world, so the scratch directory exists and its path is ready when
    // the element world is constructed from it.
    SimulationRunTest() : m_dir("simulation_run"), m_world(m_dir.Path().string()) {}

    CTIMLevel* Level() { return m_world.Level(); }

    // Copies the chunk's bytes into a vector, so records can be compared by content with EXPECT_EQ
    // and kept after the chunk is gone.
    static std::vector<uint8_t> Bytes(const CWorldChunk& chunk)
    {
        return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.GetSize());
    }

    std::vector<uint8_t> StoreBytes()
    {
        // A fresh chunk on each call, so each record holds only the level's state at that moment.
        CWorldChunk chunk;
        EXPECT_GT(Level()->Store(&chunk), 0);
        return Bytes(chunk);
    }

    // A contraption with moving parts, connections, a goal zone, a marker,
    // parts in the bar, a description, a time value and moon gravity.
    void BuildLevel()
    {
        M3DOMNode* pFloor = m_world.Place("tmo_board", 0.0f, -1.0f);
        pFloor->m_vScal.x = 4.0f;
        // Four dominoes at x = -1.0, -0.8, -0.6 and -0.4.
        for (int i = 0; i < 4; ++i) m_world.Place("tmo_domino", -1.0f + 0.2f * i, -0.8f);
        // The ball starts at y = 0.5; later tests read this height to see whether the run moved
        // it.
        m_world.Place("tmo_ball_billard", -1.2f, 0.5f)->m_nCount = 1;
        M3DOMNode* pCrate = m_world.Place("tmo_crate", 0.8f, 0.0f);
        pCrate->m_vRot.z = 0.3f;
        m_world.Place("tmo_candle", 1.5f, -0.8f);
        M3DOMNode* pLeft = m_world.Place("tmo_hook", -0.5f, 1.0f);
        M3DOMNode* pRight = m_world.Place("tmo_hook", 0.5f, 1.0f);
        // After LockElements, the hooks' Rope01 tags (made with 1) read 0 and their Wheel01 tags
        // (made with 0) read 1.
        m_world.Connect(pLeft->FindTag("Rope01"), pRight->FindTag("Rope01"), 1);
        m_world.Connect(pLeft->FindTag("Wheel01"), pRight->FindTag("Wheel01"), 0);
        m_world.Place("tmo_zone", 2.0f, 2.0f)->m_nGoal = 1;
        m_world.Place("tmo_marker", -2.0f, 2.0f);
        // These two go into the bar, not the field, with counts 2 and 3.
        m_world.Place("tmo_ball_beach", 0.0f, 0.0f, m_world.Bar())->m_nCount = 2;
        m_world.Place("tmo_domino", 0.0f, 0.0f, m_world.Bar())->m_nCount = 3;
        Level()->SetDescription("Die Kugel soll in das Feld rollen.");
        Level()->SetTimeValue(120);
        // During a run, mode 1 gives a gravity of -1.7, as TheLevelsGravityHoldsDuringTheRun
        // checks.
        Level()->SetGravityMode(1);
        Level()->ArrangeLevelBar();
        // Called after all placing, so every element, the candle's flame included, has its effects
        // before a test starts.
        Level()->SetupElements(m_world.Elements());
    }

    testsupport::CScratchDir m_dir;
    CElementWorld m_world;
};

TEST_F(SimulationRunTest, TheRecordAfterAStopIsTheRecordBeforeTheStart)
{
    BuildLevel();
    // The record before the start is the reference that every later record must equal byte for
    // byte.
    const std::vector<uint8_t> before = StoreBytes();
    ASSERT_TRUE(m_world.Start());
    EXPECT_EQ(1, Level()->IsRunning());
    m_world.Ticks(150);
    // The run moved things.
    EXPECT_LT(m_world.Placed("tmo_ball_billard")->m_vPos.y, 0.0f);
    ASSERT_TRUE(m_world.Stop());
    EXPECT_EQ(0, Level()->IsRunning());
    EXPECT_EQ(before, StoreBytes());
    // The run snapshot is the record taken at the start, so it equals the record from before the
    // start.
    EXPECT_EQ(before, Bytes(*Level()->GetRunSnapshot()));
    // Nothing of the run is left in the world.
    EXPECT_EQ(0, m_world.Physics().GetBodyCount());
    EXPECT_EQ(0, m_world.Physics().GetForceFieldCount());
    EXPECT_EQ(0, m_world.Physics().GetHingeCount());
    // And it runs and stops the same way again.
    ASSERT_TRUE(m_world.Start());
    m_world.Ticks(20);
    ASSERT_TRUE(m_world.Stop());
    EXPECT_EQ(before, StoreBytes());
}

TEST_F(SimulationRunTest, TheRunIsDeterministic)
{
    BuildLevel();
    ASSERT_TRUE(m_world.Start());
    m_world.Ticks(200);
    // Both records come after 200 ticks; the second run begins from the state that the first stop
    // restored.
    const std::vector<uint8_t> first = StoreBytes();
    ASSERT_TRUE(m_world.Stop());
    ASSERT_TRUE(m_world.Start());
    m_world.Ticks(200);
    EXPECT_EQ(first, StoreBytes());
}

TEST_F(SimulationRunTest, TheSolutionSnapshotFreezesOnceSolved)
{
    BuildLevel();
    ASSERT_TRUE(m_world.Start());
    // On the first start, with no solve counted, the solution snapshot is the same record as the
    // run snapshot.
    const std::vector<uint8_t> firstRun = Bytes(*Level()->GetSolutionSnapshot());
    EXPECT_EQ(Bytes(*Level()->GetRunSnapshot()), firstRun);
    ASSERT_TRUE(m_world.Stop());
    // Unsolved: the next start takes the changed contraption.
    m_world.Placed("tmo_crate")->m_vPos.x = 0.5f;
    ASSERT_TRUE(m_world.Start());
    const std::vector<uint8_t> secondRun = Bytes(*Level()->GetSolutionSnapshot());
    EXPECT_NE(firstRun, secondRun);
    ASSERT_TRUE(m_world.Stop());
    // Solved: later starts write only the run snapshot.
    Level()->SetSolveCount(1);
    m_world.Placed("tmo_crate")->m_vPos.x = 0.2f;
    ASSERT_TRUE(m_world.Start());
    EXPECT_EQ(secondRun, Bytes(*Level()->GetSolutionSnapshot()));
    EXPECT_NE(secondRun, Bytes(*Level()->GetRunSnapshot()));
}

TEST_F(SimulationRunTest, TheLevelsGravityHoldsDuringTheRun)
{
    BuildLevel();
    // Gravity set in the physics world beforehand is overridden at the start by the level's mode.
    m_world.Physics().SetGravity(-9.81f);
    ASSERT_TRUE(m_world.Start());
    EXPECT_FLOAT_EQ(-1.7f, m_world.Physics().GetGravity());
    EXPECT_EQ(1u, Level()->GetGravityInForce());
    // Only one build per start: the level is rebuilt once from its record.
    EXPECT_EQ(1, m_world.Sim().m_nBuilds);
    ASSERT_TRUE(m_world.Stop());
    Level()->SetGravityMode(2);
    ASSERT_TRUE(m_world.Start());
    EXPECT_FLOAT_EQ(0.0f, m_world.Physics().GetGravity());
    EXPECT_EQ(2u, Level()->GetGravityInForce());
    // Without gravity a ball stays where it was dropped.
    M3DOMNode* pBall = m_world.Placed("tmo_ball_billard");
    m_world.Ticks(50);
    // The ball is still exactly at 0.5 after 50 ticks with gravity 0, so nothing else pushed it.
    EXPECT_FLOAT_EQ(0.5f, pBall->m_vPos.y);
}

TEST_F(SimulationRunTest, MarkersHideDuringTheRunAndGoalZonesInGameMode)
{
    BuildLevel();
    ASSERT_TRUE(m_world.Start());
    EXPECT_EQ(0, m_world.Placed("tmo_marker")->m_bVisible);
    EXPECT_EQ(0, m_world.Placed("tmo_marker")->GetObjectAt(0)->m_bVisible);
    EXPECT_EQ(1, m_world.Placed("tmo_zone")->m_bVisible); // the editor shows its zones
    ASSERT_TRUE(m_world.Stop());
    EXPECT_EQ(1, m_world.Placed("tmo_marker")->m_bVisible);
    EXPECT_EQ(1, m_world.Placed("tmo_marker")->GetObjectAt(0)->m_bVisible);

    // In game mode the goal zone is hidden during the run and stays hidden after the stop, while
    // the marker is shown again.
    m_world.Host().m_bGameMode = 1;
    ASSERT_TRUE(m_world.Start());
    EXPECT_EQ(0, m_world.Placed("tmo_zone")->m_bVisible);
    ASSERT_TRUE(m_world.Stop());
    EXPECT_EQ(0, m_world.Placed("tmo_zone")->m_bVisible);
    EXPECT_EQ(1, m_world.Placed("tmo_marker")->m_bVisible);
}

TEST_F(SimulationRunTest, LockingFixesAllButUnlockedPartsAndFreesThePlayersConnections)
{
    BuildLevel();
    M3DOMNode* pBall = m_world.Placed("tmo_ball_billard");
    // m_nUnlocked keeps the ball out of LockElements; every other element, the board included,
    // gets m_nFixed = 1.
    pBall->m_nUnlocked = 1;
    Level()->LockElements();
    for (M3DOMNode* pElement : *m_world.Elements())
        EXPECT_EQ(pElement == pBall ? 0 : 1, pElement->m_nFixed) << pElement->GetName();
    // Without an index, Placed gives the first hook; the second one is read with index 1.
    M3DOMNode* pLeft = m_world.Placed("tmo_hook");
    EXPECT_EQ(0.0f, pLeft->FindTag("Rope01")->fValue);  // the player's rope
    EXPECT_EQ(1.0f, pLeft->FindTag("Wheel01")->fValue); // the experiment's belt
    EXPECT_EQ(1.0f, m_world.Placed("tmo_hook", 1)->FindTag("Wheel01")->fValue);
    // Stored and rebuilt, the marks stay.
    ASSERT_TRUE(m_world.Start());
    ASSERT_TRUE(m_world.Stop());
    EXPECT_EQ(0, m_world.Placed("tmo_ball_billard")->m_nFixed);
    EXPECT_EQ(1, m_world.Placed("tmo_crate")->m_nFixed);
}

TEST_F(SimulationRunTest, FlamesKeepTheirEffectsAndOtherElementsLoseThem)
{
    BuildLevel();
    // The flask is placed after BuildLevel, so SetupElements runs again to give its Gas tag a
    // slot.
    M3DOMNode* pFlask = m_world.Place("tmo_flask", 2.0f, 0.0f);
    M3DOMNode* pCandle = m_world.Placed("tmo_candle");
    Level()->SetupElements(m_world.Elements());
    ASSERT_NE(nullptr, pFlask->FindTag("Gas")->pSlotA);
    // Setting the candle's value to 0 puts its flame out; SyncFlames then drops the flask's gas
    // slot and particle systems, and keeps the candle's Heat01 emitter but inactive.
    pCandle->m_fValF = 0.0f;
    Level()->SyncFlames();
    EXPECT_EQ(nullptr, pFlask->FindTag("Gas")->pSlotA);
    EXPECT_EQ(0, pFlask->GetParticleSystemCount());
    ASSERT_NE(nullptr, m_world.SlotEmitter(pCandle->FindTag("Heat01")));
    EXPECT_EQ(0, m_world.SlotEmitter(pCandle->FindTag("Heat01"))->IsActive());
}

// --- Starts that cannot be made --------------------------------------------------------------

class SimulationRefusalTest : public SimulationRunTest {
protected:
    // The level as it stood: its element names, positions and bar boards.
    std::vector<std::string> Picture()
    {
        // Each element as its name and position, written by std::to_string with six decimals, so
        // even a small move shows between two pictures.
        std::vector<std::string> picture;
        for (M3DOMNode* pElement : *m_world.Elements())
            picture.push_back(std::string(pElement->GetName()) + " " + std::to_string(pElement->m_vPos.x) + " " +
                              std::to_string(pElement->m_vPos.y));
        for (M3DOMNode* pEntry : *m_world.Bar()) {
            // The entry's last object, or an empty name after "on" when GetObjectAt gives null.
            C3DObject* pLast = pEntry->GetObjectAt(pEntry->GetObjectCount() - 1);
            picture.push_back(std::string(pEntry->GetName()) + " on " + (pLast ? pLast->GetName() : ""));
        }
        return picture;
    }

    void ExpectRefused(const std::vector<std::string>& before)
    {
        // ToggleSimulation returns 0 when it refuses; the checks below require that the refusal
        // left no trace of a run.
        EXPECT_EQ(0, Level()->ToggleSimulation());
        EXPECT_EQ(0, Level()->IsRunning());
        EXPECT_EQ(before, Picture());
        EXPECT_EQ(0, m_world.Physics().GetBodyCount());
        ASSERT_FALSE(m_world.Host().m_notices.empty());
        EXPECT_EQ(CSimulationRun::kNotStartedKey, m_world.Host().m_notices.back());
    }
};

TEST_F(SimulationRefusalTest, ALevelThatCannotBeStoredNeverStarts)
{
    BuildLevel();
    // A description beyond what a record may hold.
    Level()->SetDescription(std::string(17 << 20, 'x').c_str());
    // Picture() is evaluated before ExpectRefused runs, so it shows the state before the toggle.
    ExpectRefused(Picture());
    // The candle still burns in editing.
    EXPECT_EQ(1, m_world.SlotEmitter(m_world.Placed("tmo_candle")->FindTag("Heat01"))->IsActive());
}

TEST_F(SimulationRefusalTest, ALevelThatCannotBeRebuiltNeverStarts)
{
    BuildLevel();
    M3DOMNode* pFlask = m_world.Place("tmo_flask", 2.0f, 0.0f);
    Level()->SetupElements(m_world.Elements());
    // A block of that very name would define templates: the rebuild refuses the record.
    m_world.Placed("tmo_crate")->SetName("TEMPLATES");
    // Taken after the rename, so the new name is part of the expected picture as well.
    const std::vector<std::string> before = Picture();
    ExpectRefused(before);
    // Its effects are back.
    EXPECT_NE(nullptr, m_world.SlotEmitter(pFlask->FindTag("Gas")));
}

TEST_F(SimulationRefusalTest, NoRunStartsWithoutTheSimulationServices)
{
    BuildLevel();
    // Without a simulation host the start is refused the same way; ExpectRefused still finds the
    // notice on the test world's host.
    Level()->SetSimulationHost(nullptr);
    ExpectRefused(Picture());
}

} // namespace
