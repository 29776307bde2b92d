// The game's start/stop command around the level's run: the physics build
// with the board's own obstacles, the level's gravity applied and reset, the
// locking after a stop on the game side, and a start the level refuses.
#include <gtest/gtest.h>

#include "support/TestPaths.h"
#include "game/CFlipCounter.h"
#include "game/CTIMGame.h"
#include "game/TIMGameFixture.h"
#include "gui/CMessageList.h"
#include "scene/CPhysBody.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOM.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CTIMLevel.h"

using namespace gametest;

namespace {

// A bare element node in the level's placed elements.
M3DOMNode* AddElement(CTIMGame* pGame, const char* pszName)
{
    M3DOMNode* pNode = pGame->GetModelManager()->GetScene()->CreateNode(pszName);
    pNode->m_nBks = 1;
    pGame->GetLevel()->GetElements()->AddChild(pNode);
    return pNode;
}

TEST(SimulationRunGame, AStartBuildsTheBoardsObstaclesWithTheLevelsGravityAndAStopResetsIt)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("simrun_gravity");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    pGame->EnterLabMode();
    pGame->GetLevel()->SetGravityMode(1);
    pGame->StartStopSimulation();
    ASSERT_EQ(1, pGame->GetLevel()->IsRunning());
    CPhysWorld* pWorld = pGame->GetPhysWorld();
    EXPECT_FLOAT_EQ(-1.7f, pWorld->GetGravity());
    EXPECT_EQ(1u, pGame->GetLevel()->GetGravityInForce());
    // The level area's floor with the post at the board's left frame, the
    // element bar's desk and the second part of the bar's signal (when the
    // scene gives it one) stand in the way.
    M3DOMNode* pFloor = pGame->GetNode("mo_level_floor");
    M3DOMNode* pDesk = pGame->GetNode("tmo_element_bars_pult");
    M3DOMNode* pSignal = pGame->GetNode("tmo_element_bars_signal");
    ASSERT_EQ(3 + (pSignal->GetObjectAt(1) != nullptr), pWorld->GetBodyCount());
    EXPECT_EQ(pFloor, pWorld->GetBody(0)->GetOwner());
    EXPECT_EQ(pFloor, pWorld->GetBody(1)->GetOwner());
    EXPECT_EQ(pDesk, pWorld->GetBody(2)->GetOwner());
    for (int i = 0; i < pWorld->GetBodyCount(); ++i) EXPECT_TRUE(pWorld->GetBody(i)->IsStatic());

    pGame->StartStopSimulation();
    EXPECT_EQ(0, pGame->GetLevel()->IsRunning());
    EXPECT_FLOAT_EQ(-9.81f, pWorld->GetGravity());
    EXPECT_EQ(0, pWorld->GetBodyCount());
}

TEST(SimulationRunGame, AfterAStopOnTheGameSideThePartsAreLocked)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("simrun_lock");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    pGame->EnterLabMode();
    AddElement(pGame, "tmo_fixed_part");
    AddElement(pGame, "tmo_free_part")->m_nUnlocked = 1;
    pGame->SwitchEditorGame();
    ASSERT_EQ(1, pGame->IsGameSide());
    pGame->StartStopSimulation();
    pGame->StartStopSimulation();
    ASSERT_EQ(0, pGame->GetLevel()->IsRunning());
    M3DOMNode* pElements = pGame->GetLevel()->GetElements();
    EXPECT_EQ(1, pElements->FindByName("tmo_fixed_part")->m_nFixed);
    EXPECT_EQ(0, pElements->FindByName("tmo_free_part")->m_nFixed);
}

TEST(SimulationRunGame, AStartTheLevelRefusesLeavesTheBoardInEditing)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("simrun_refused");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    pGame->EnterLabMode();
    // A block of that very name would define templates: the rebuild from the snapshot refuses it.
    AddElement(pGame, "TEMPLATES");
    const int nMessages = pGame->GetMessages()->GetCount();
    pGame->StartStopSimulation();
    EXPECT_EQ(0, pGame->GetLevel()->IsRunning());
    EXPECT_STREQ("gui_switch_simu_button_play", pGame->GetStartStopShown());
    EXPECT_EQ(1, pGame->GetCounter(CTIMGame::kElementCount)->IsVisible());
    EXPECT_EQ(0, pGame->GetPhysWorld()->GetBodyCount());
    EXPECT_NE(nullptr, pGame->GetLevel()->GetElements()->FindByName("TEMPLATES"));
    ASSERT_EQ(nMessages + 1, pGame->GetMessages()->GetCount());
    EXPECT_NE(std::string::npos, std::string(pGame->GetMessages()->GetMessage(nMessages)->m_text.GetText()).find("starten"));
}

TEST(SimulationRunGame, ASwitchedGoalCandleCountsItsGoalAndSolvesTheLevelOnlyInARun)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("simrun_switch_goal");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    pGame->EnterLabMode();
    M3DOMNode* pCandle = AddElement(pGame, "tmo_candle");
    pCandle->m_nValB = 0x10; // switchable
    pCandle->m_nGoal = 1;
    pCandle->m_fValF = 1.0f; // burning
    CTIMLevel* pLevel = pGame->GetLevel();
    // Switched while the player edits: no start state, nothing counts.
    pGame->ToggleElement(pCandle);
    pGame->ToggleElement(pCandle);
    EXPECT_EQ(0, pLevel->GetReachedCount());
    EXPECT_EQ(0, pLevel->IsSolved());

    pGame->StartStopSimulation();
    ASSERT_EQ(1, pLevel->IsRunning());
    ASSERT_EQ(1, pLevel->GetGoalCount());
    // Put out during the run (a touch at its flame, wind): the goal counts.
    pCandle = pLevel->GetElements()->FindByName("tmo_candle");
    ASSERT_NE(nullptr, pCandle);
    pGame->ToggleElement(pCandle);
    EXPECT_EQ(0.0f, pCandle->m_fValF);
    EXPECT_EQ(1, pLevel->GetReachedCount());
    EXPECT_EQ(1, pLevel->IsSolved());
}

} // namespace
