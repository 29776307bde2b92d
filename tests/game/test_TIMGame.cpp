// The game logic against the shipped game scene and start menu: Init finds
// every node, the mode switches set their flags and scene state, the context
// ring is laid on its circle, and Init fails cleanly naming what is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "support/TestPaths.h"
#include "TIMGameFixture.h"
#include "core/MathUtil.h"
#include "game/CFlipCounter.h"
#include "gui/CMessageList.h"
#include "platform/CSoundOggWriter.h"
#include "scene/C3DObject.h"
#include "scene/CPhysWorld.h"
#include "scene/M3DOMNode.h"
#include "scene/M3DOMScene.h"
#include "simulation/CTIMLevel.h"

using gametest::CGameWorld;

namespace {

struct SFlags {
    int bStartMenu, bLabMode, bLevelMode, bGameSide;
};

// Each failure is labelled with the name of the mode step. The long sequence in
// SwitchesSetFlagsSceneAndCamera then shows which switch left a flag wrong, not just which flag.
void ExpectFlags(const CTIMGame& game, const SFlags& flags, const char* pszWhere)
{
    SCOPED_TRACE(pszWhere);
    EXPECT_EQ(flags.bStartMenu, game.IsStartMenu());
    EXPECT_EQ(flags.bLabMode, game.IsLabMode());
    EXPECT_EQ(flags.bLevelMode, game.IsLevelMode());
    EXPECT_EQ(flags.bGameSide, game.IsGameSide());
}

// Returns 1 only when the list holds at least one message and the newest one, at index count − 1,
// has exactly the given text. An empty list gives 0 without indexing. The list returned by
// GetMessages is used without a null check.
int LastMessageIs(const CTIMGame& game, const std::string& text)
{
    const CMessageList* pList = game.GetMessages();
    return pList->GetCount() > 0 && text == pList->GetMessage(pList->GetCount() - 1)->m_text.GetText();
}

} // namespace

// Looks for every node name the game reports in three places: the scene, the template scene and
// the template scene's object list. A name in any one of them counts as shipped.
TEST(TIMGameInit, ShippedScenesHoldEveryNodeTheGameLooksUp)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("timgame_nodes");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame) << world.LogText();
    EXPECT_EQ(0, world.App().m_nQuitCode);
    // Every model, shader and key of the shipped scripts is known.
    const std::string log = world.LogText();
    EXPECT_EQ(std::string::npos, log.find("ERROR")) << log;
    // Matches both "Failed" and "failed" in the log, so either spelling of a failure line breaks
    // the test.
    EXPECT_EQ(std::string::npos, log.find("ailed")) << log;
    M3DOM* pManager = world.Manager();
    for (const std::string& name : CTIMGame::GetNodeNames()) {
        const bool bFound = pManager->GetScene()->FindByName(name.c_str()) ||
                            pManager->GetTemplateScene()->FindByName(name.c_str()) ||
                            pManager->GetTemplateScene()->GetObjectList()->FindByName(name.c_str());
        ASSERT_TRUE(bFound) << "the shipped scenes have no '" << name << "'";
        // The bar board name only has to exist in the shipped scenes; the game's own GetNode
        // lookup is not checked for it.
        if (name != CTIMLevel::kBarBoardName) {
            EXPECT_NE(nullptr, pGame->GetNode(name.c_str())) << name;
        }
    }
    // The level knows its three nodes and every counter loaded its digits.
    EXPECT_EQ(pGame->GetNode("level"), pGame->GetLevel()->GetLevelNode());
    EXPECT_EQ(pGame->GetNode("level_elements"), pGame->GetLevel()->GetElements());
    EXPECT_EQ(pGame->GetNode("level_bar"), pGame->GetLevel()->GetBar());
    // One entry per counter, in counter index order, so a counter count other than five shows up
    // here.
    const int aDigits[CTIMGame::kCounterCount] = {6, 6, 4, 4, 2};
    for (int i = 0; i < CTIMGame::kCounterCount; ++i) {
        ASSERT_TRUE(pGame->GetCounter(i)->IsValid()) << "counter " << i;
        EXPECT_EQ(aDigits[i], pGame->GetCounter(i)->GetDigitCount()) << "counter " << i;
    }
    // Init ends on the start menu with the lab folder set and the build tag kept.
    EXPECT_STREQ("kel040714", pGame->GetBuildTag());
    EXPECT_STREQ("data/labs/", pGame->GetContent()->GetDirectory());
    EXPECT_STREQ(".cml", pGame->GetContent()->GetExtension());
    EXPECT_GT(world.App().m_nLoadingScreens, 0);
    // The start menu's gears turn against each other.
    M3DOMNode* pGears = pManager->GetScene()->FindByName("mo_startmenu_gears");
    // The two child gears spin in opposite directions about z, and child 0 spins twice as fast as
    // child 1.
    EXPECT_FLOAT_EQ(2.0f, pGears->GetChild(0)->m_vAngularVelocity.z);
    EXPECT_FLOAT_EQ(-1.0f, pGears->GetChild(1)->m_vAngularVelocity.z);
}

TEST(TIMGameInit, TagKindsAreRegisteredInMatchingOrder)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("timgame_kinds");
    ASSERT_NE(nullptr, world.StartGame());
    const char* aNames[] = {"Pipe", "Gear", "Mechanic", "Magnetic", "Fire", "Power",
                            "Rope", "Wheel", "Light",    "Heat",     "Wind", "Force"};
    // The codes are not unique: 253 belongs to both Fire and Rope. The check therefore goes by
    // registration position, pairing the i-th kind with the i-th name and code.
    const int aCodes[] = {1, 5, 10, 11, 253, 254, 253, 255, 2, 3, 4, 12};
    int i = 0;
    for (CTagKind* pKind : world.Manager()->GetTagKinds()) {
        // Stops the loop before the two arrays are indexed past their twelve entries if more kinds
        // are registered.
        ASSERT_LT(i, 12);
        EXPECT_STREQ(aNames[i], pKind->GetName());
        EXPECT_EQ(aCodes[i], pKind->GetCode());
        ++i;
    }
    EXPECT_EQ(12, i);
}

TEST(TIMGameInit, MissingNodeFailsTheStartNamingIt)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("timgame_missing", 1);
    const std::string path = world.File("scripts/elements/elements.fsc");
    std::string text = testsupport::ReadFileBytes(path);
    // Rename the professor's block: the scene no longer has "mo_prof".
    text = std::regex_replace(text, std::regex("\tmo_prof\r\n"), "\tmo_professor_away\r\n");
    testsupport::WriteFileBytes(path, text);
    world.MakeGame();
    // Init reports the failure by returning 0 and asks the application to quit with −1. The log
    // names the node it could not find.
    EXPECT_EQ(0, world.Game()->Init());
    EXPECT_EQ(-1, world.App().m_nQuitCode);
    EXPECT_NE(std::string::npos, world.LogText().find("no node 'mo_prof'")) << world.LogText();
    // A half-started game takes no mode switch.
    world.Game()->EnterLabMode();
    // EnterLabMode on a game whose Init failed leaves the lab flag at 0.
    EXPECT_EQ(0, world.Game()->IsLabMode());
}

TEST(TIMGameInit, MissingElementSceneQuitsWithMinusOne)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("timgame_noscene", 1);
    std::filesystem::remove(world.File("scripts/elements/elements.fsc"));
    world.MakeGame();
    EXPECT_EQ(0, world.Game()->Init());
    EXPECT_EQ(-1, world.App().m_nQuitCode);
}

TEST(TIMGameInit, UserNameIsCopiedBoundedAndTerminated)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("timgame_user");
    world.App().m_userName = std::string(60, 'x');
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    // A 60-character name is cut to 39 characters. Byte 39 of the header holds the terminator, and
    // the version text starts at offset 40.
    EXPECT_EQ(std::string(39, 'x'), pGame->GetLabFiles()->GetUserName());
    EXPECT_EQ(0, pGame->GetLabFiles()->GetOwnHeader()[39]);
    EXPECT_STREQ("V1.16dv", pGame->GetLabFiles()->GetOwnHeader() + 40);
}

TEST(TIMGameInit, MusicFollowsTheSetting)
{
    SKIP_WITHOUT_RUN_DATA();
    // 0 off, 4 the CD (the application's), 1..3 the themes 0..2 (a missing
    // file leaves no theme and a log line).
    const struct {
        int nMusic;
        const char* pszLogged;
    } aCases[] = {{0, nullptr}, {4, nullptr}, {1, "theme00.ogg"}, {3, "theme02.ogg"}};
    for (const auto& c : aCases) {
        CGameWorld world("timgame_music");
        world.App().m_nMusic = c.nMusic;
        CTIMGame* pGame = world.StartGame();
        ASSERT_NE(nullptr, pGame);
        // In every case no theme is playing. For settings 0 and 4 nothing is logged about a theme.
        // For settings 1 and 3 the file for theme n − 1 is missing, and the log names it: setting
        // 3 names theme02.ogg.
        EXPECT_EQ(-1, pGame->GetMusicTheme()) << c.nMusic;
        if (c.pszLogged) {
            EXPECT_NE(std::string::npos, world.LogText().find(c.pszLogged)) << c.nMusic;
        } else {
            EXPECT_EQ(std::string::npos, world.LogText().find("theme")) << c.nMusic;
        }
    }
}

TEST(TIMGameInit, MusicThemeOfTheSettingPlays)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("timgame_theme");
    std::filesystem::create_directories("data/music");
    // Writes 0.1 s of stereo silence: 2205 frames × 2 channels at 22050 Hz. Setting 2 maps to
    // theme01, so theme index 1 is expected.
    const std::vector<int16_t> silence(2 * 2205, 0);
    ASSERT_EQ(1, CSoundOggWriter::WriteFile("data/music/theme01.ogg", silence.data(), 2205, 2, 22050, 0.3f));
    world.App().m_nMusic = 2;
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    EXPECT_EQ(1, pGame->GetMusicTheme());
}

TEST(TIMGameInit, ContextButtonsLieOnTheRing)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("timgame_ring");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    M3DOMNode* pRing = pGame->GetNode("mo_gui_menu_context");
    const int n = pRing->GetChildCount();
    ASSERT_EQ(8, n);
    // The ring radius is read from the ring node's float value and must be 0.75.
    const float r = pRing->m_fValF;
    EXPECT_FLOAT_EQ(0.75f, r);
    // Child k at angle 2 pi k / n, measured from +y towards +x.
    const float aExpected[8][2] = {{0.0f, 1.0f},  {0.70711f, 0.70711f},  {1.0f, 0.0f},  {0.70711f, -0.70711f},
                                   {0.0f, -1.0f}, {-0.70711f, -0.70711f}, {-1.0f, 0.0f}, {-0.70711f, 0.70711f}};
    for (int k = 0; k < n; ++k) {
        const M3DOMNode* pButton = pRing->GetChild(k);
        EXPECT_EQ(1, pButton->m_bRelativePosition);
        EXPECT_NEAR(r * aExpected[k][0], pButton->m_vPosRel.x, 1e-4f) << k;
        EXPECT_NEAR(r * aExpected[k][1], pButton->m_vPosRel.y, 1e-4f) << k;
        // The target x already equals the current x.
        EXPECT_NEAR(pButton->m_vPosRel.x, pButton->m_vTargetPosRel.x, 1e-6f) << k;
    }
    // After Init the ring stays hidden.
    EXPECT_EQ(0, pRing->m_bVisible);
}

TEST(TIMGameModes, SwitchesSetFlagsSceneAndCamera)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("timgame_modes");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    auto& app = world.App();
    M3DOMNode* pGameNode = pGame->GetNode("mo_game");
    M3DOMNode* pMenu = pGame->GetNode("mo_menu");
    M3DOMNode* pSwitch = pGame->GetNode("mo_switch_editor_game");

    // The flag braces follow SFlags order: start menu, lab, level, game side.
    ExpectFlags(*pGame, {1, 0, 0, 0}, "start menu");
    EXPECT_EQ(1, pMenu->m_bVisible);
    EXPECT_EQ(0, pGameNode->m_bVisible);
    EXPECT_FLOAT_EQ(-6.8f, app.m_vCamera.z);
    EXPECT_EQ(1, pGame->GetCounter(CTIMGame::kHighScore)->IsVisible());
    // −1 means no bar tab is selected while the start menu shows.
    EXPECT_EQ(-1, pGame->GetSelectedBarTab());
    EXPECT_FLOAT_EQ(-9.81f, pGame->GetPhysWorld()->GetGravity());
    // The notes hang at a slant in [-pi/8, pi/8).
    M3DOMNode* pNotes = pGame->GetNode("tmo_startscreen_menu_main");
    for (int i = 0; i < pNotes->GetChildCount(); ++i) {
        // The lower bound allows 1e-6 of float rounding at −π/8, and the upper bound π/8 is
        // excluded, matching the half-open range [−π/8, π/8).
        EXPECT_GE(pNotes->GetChild(i)->m_vRotRel.z, -kPi / 8.0f - 1e-6f);
        EXPECT_LT(pNotes->GetChild(i)->m_vRotRel.z, kPi / 8.0f);
    }

    EXPECT_EQ(1, pGame->EnterLabMode());
    ExpectFlags(*pGame, {0, 1, 0, 0}, "lab mode");
    EXPECT_EQ(1, pGameNode->m_bVisible);
    EXPECT_EQ(0, pMenu->m_bVisible);
    EXPECT_EQ(1, pSwitch->m_bVisible);
    // Entering lab mode moves the camera from −6.8 back to −12.8 on z.
    EXPECT_FLOAT_EQ(-12.8f, app.m_vCamera.z);
    EXPECT_EQ(0, pGame->GetSelectedBarTab());
    EXPECT_FLOAT_EQ(0.0f, pGame->GetBoardTargetAngle());
    // On the editor side the board turns towards angle 0 at −7.5.
    EXPECT_FLOAT_EQ(-7.5f, pGame->GetBoardTurnSpeed());
    EXPECT_FLOAT_EQ(kHalfPi, pGame->GetNode("tmo_pult_buttonboard")->m_vRot.y);
    EXPECT_STREQ("gui_switch_simu_button_play", pGame->GetStartStopShown());
    EXPECT_EQ(0, pGame->GetCounter(CTIMGame::kHighScore)->IsVisible());
    EXPECT_EQ(0, pGame->GetCounter(CTIMGame::kScore)->IsVisible());
    EXPECT_GE(pGame->GetNode("mo_score_level")->m_vPos.y, CTIMGame::kOutOfViewY);
    EXPECT_EQ(1, pGame->GetNode("mo_buttons_mode_editor")->m_bVisible);
    EXPECT_EQ(0, pGame->GetNode("mo_buttons_mode_game")->m_bVisible);

    // The game side and back; an experiment without goals says so.
    pGame->SwitchEditorGame();
    ExpectFlags(*pGame, {0, 1, 0, 1}, "lab game side");
    // Switching to the game side turns the board towards π and flips the turn speed to +7.5.
    EXPECT_FLOAT_EQ(kPi, pGame->GetBoardTargetAngle());
    EXPECT_FLOAT_EQ(7.5f, pGame->GetBoardTurnSpeed());
    EXPECT_EQ(1, pGame->GetNode("mo_buttons_mode_game")->m_bVisible);
    EXPECT_TRUE(LastMessageIs(*pGame, pGame->LookupString("no_goal_defined")));
    // The looked-up text differs from its key, so the message really came through the string table
    // and not as the raw key.
    EXPECT_STRNE("no_goal_defined", pGame->LookupString("no_goal_defined"));
    pGame->SwitchEditorGame();
    ExpectFlags(*pGame, {0, 1, 0, 0}, "lab editor side again");

    pGame->ShowStartMenu();
    ExpectFlags(*pGame, {1, 0, 0, 0}, "start menu again");
    EXPECT_EQ(0, pSwitch->m_bVisible);

    pGame->EnterLevelMode(0);
    // Level mode sets the level and game-side flags together and clears the lab flag.
    ExpectFlags(*pGame, {0, 0, 1, 1}, "level mode");
    EXPECT_EQ(1, pGameNode->m_bVisible);
    EXPECT_EQ(0, pSwitch->m_bVisible);
    EXPECT_FLOAT_EQ(-12.8f, app.m_vCamera.z);
    EXPECT_FLOAT_EQ(kPi, pGame->GetBoardTargetAngle());
    EXPECT_EQ(0, pGame->GetCounter(CTIMGame::kHighScore)->IsVisible());
    EXPECT_EQ(0, pGame->GetCounter(CTIMGame::kElementCount)->IsVisible());
    EXPECT_EQ(1, pGame->GetCounter(CTIMGame::kScore)->IsVisible());
    EXPECT_LT(pGame->GetNode("mo_score_level")->m_vPos.y, CTIMGame::kOutOfViewY);
    // The editor/game switch works only in lab mode.
    pGame->SwitchEditorGame();
    // Outside lab mode the switch is ignored: the game side flag stays 1.
    EXPECT_EQ(1, pGame->IsGameSide());
}

TEST(TIMGameModes, StartStopSwitchesTheRunAndItsSwitch)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("timgame_startstop");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    pGame->EnterLabMode();
    C3DObject* pLever = pGame->GetNode("mo_switch_start_stop")->GetObjectAt(0);
    // The application clock at the moment of starting, 12.5, becomes the simulation start time.
    world.App().m_dClock = 12.5;
    pGame->StartStopSimulation();
    EXPECT_EQ(1, pGame->GetLevel()->IsRunning());
    EXPECT_STREQ("gui_switch_simu_button_pause", pGame->GetStartStopShown());
    EXPECT_EQ(1, pLever->m_nFrameStart);
    EXPECT_EQ(1, world.App().m_nSimulationResets);
    EXPECT_DOUBLE_EQ(12.5, pGame->GetSimulationStartTime());
    // While the run is going, the element counter is hidden.
    EXPECT_EQ(0, pGame->GetCounter(CTIMGame::kElementCount)->IsVisible());
    // No switching sides while running.
    pGame->SwitchEditorGame();
    EXPECT_EQ(0, pGame->IsGameSide());

    // Gravity changed during the run is reset to −9.81 when the run stops.
    pGame->GetPhysWorld()->SetGravity(-1.7f);
    pGame->StartStopSimulation();
    EXPECT_EQ(0, pGame->GetLevel()->IsRunning());
    EXPECT_STREQ("gui_switch_simu_button_play", pGame->GetStartStopShown());
    EXPECT_EQ(0, pLever->m_nFrameStart);
    EXPECT_FLOAT_EQ(-9.81f, pGame->GetPhysWorld()->GetGravity());

    // The level-done dialog sets the switch by the run's state: the lever
    // follows the name it is given, not where that text is stored.
    pGame->SetSimulationButton(1);
    EXPECT_STREQ("gui_switch_simu_button_pause", pGame->GetStartStopShown());
    EXPECT_EQ(1, pLever->m_nFrameStart);
    pGame->SetSimulationButton(0);
    EXPECT_EQ(0, pLever->m_nFrameStart);

    // A solved, running level in level mode shows the level-done dialog instead.
    pGame->EnterLevelMode(0);
    // In level mode the first call starts the run. Once the solve count is 1, the second call
    // opens the level-done dialog instead of stopping, so the run stays on.
    pGame->StartStopSimulation();
    pGame->GetLevel()->SetSolveCount(1);
    pGame->StartStopSimulation();
    EXPECT_EQ(1, world.App().m_nLevelDoneDialogs);
    EXPECT_EQ(1, pGame->GetLevel()->IsRunning());
}

TEST(TIMGameModes, ElementReferencesAreClearedWhereverTheLevelChanges)
{
    SKIP_WITHOUT_RUN_DATA();
    CGameWorld world("timgame_refs");
    CTIMGame* pGame = world.StartGame();
    ASSERT_NE(nullptr, pGame);
    // A stack node whose address only fills the references. The test compares them against null
    // and never dereferences them.
    M3DOMNode dummy(world.Manager()->GetScene(), "dummy");
    // Points all eight element references at the dummy node. Each of the three ways the level
    // changes must then set every one back to null.
    auto fill = [&] {
        CTIMGame::SElementReferences& refs = pGame->GetElementReferences();
        refs.pHovered = refs.pGrabbed = refs.pContextTarget = refs.pPlacingTemplate = &dummy;
        refs.pFuseDrawn = refs.pTargetPicking = refs.pSelectionSource = &dummy;
        refs.pSelectedConnection = &dummy;
    };
    auto expectCleared = [&](const char* pszWhere) {
        const CTIMGame::SElementReferences& refs = pGame->GetElementReferences();
        const void* apRefs[] = {refs.pHovered,   refs.pGrabbed,        refs.pContextTarget,
                                refs.pPlacingTemplate, refs.pFuseDrawn, refs.pTargetPicking,
                                refs.pSelectionSource, refs.pSelectedConnection};
        for (const void* p : apRefs)
            EXPECT_EQ(nullptr, p) << pszWhere;
    };
    fill();
    // Going back to the start menu clears the level, and with it every reference.
    pGame->ShowStartMenu(); // clears the level
    expectCleared("level cleared");

    // A placed element deleted.
    M3DOMNode* pElement = new M3DOMNode(world.Manager()->GetScene(), "tmo_test_element");
    pElement->m_nBks = 1;
    pGame->GetLevel()->GetElements()->AddChild(pElement);
    fill();
    // Deleting the element removes it from the level's elements and clears the references. The
    // element count drops to 0.
    pGame->DeleteElement(pElement);
    expectCleared("element deleted");
    EXPECT_EQ(0, pGame->GetLevel()->GetElements()->GetChildCount());

    // The level restored (from a record of the empty level).
    CWorldChunk chunk;
    // Stores the level, now empty after the deletion, so that restoring it afterwards is a level
    // change with known content.
    ASSERT_GT(pGame->GetLevel()->Store(&chunk), 0);
    fill();
    pGame->GetLevel()->Restore(&chunk);
    expectCleared("level restored");
}
