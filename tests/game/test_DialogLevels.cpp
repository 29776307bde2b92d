// The dialogs around the experiments over the real game logic: level done
// (solution switch, leaving, running again, going on), the editor's level
// choice (nothing without a selection, the delete question, moving), the lab
// choice, the start-level choice and the property sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "DialogFixture.h"
#include "game/dialogs/CDlgFileOpen.h"
#include "game/dialogs/CDlgCreditsMenu.h"
#include "game/dialogs/CDlgLabChoose.h"
#include "game/dialogs/CDlgLevelDone.h"
#include "game/dialogs/CDlgLevelProperty.h"
#include "game/dialogs/CDlgMemoBox.h"
#include "game/dialogs/CDlgOptionMenu.h"
#include "game/dialogs/CDlgStartLevel.h"
#include "gui/CBtnChoose.h"
#include "gui/CEdit.h"
#include "gui/CMemoField.h"

namespace {

using dialogtest::CDialogWorld;

constexpr int kReleased = 6; // a button's notification code

// Returns the description as a std::string, so EXPECT_EQ compares the text itself and not two char
// pointers.
std::string Description(CTIMGame* pGame) { return pGame->GetLevel()->GetDescription().GetText(); }

// The message box the desktop waits for, or null.
CDlgMessageBox* OpenQuestion(CWnd* pParent, int nId)
{
    // The dynamic_cast gives null when no child has that id or the child is no message box, which
    // is why each caller asserts non-null before using it.
    return dynamic_cast<CDlgMessageBox*>(pParent->GetChild(nId));
}

// Collects the experiment names in content order, so the tests can see both moves and what a
// reload brought back.
std::vector<std::string> Names(CTIMGame* pGame)
{
    std::vector<std::string> names;
    for (int i = 0; i < pGame->GetContent()->GetChunkCount(); ++i)
        names.push_back(pGame->GetContent()->GetChunk(i)->GetName());
    return names;
}

// The editor's experiment list, open in lab mode over an editor lab of three.
CDlgChooseLevel* OpenLevelChoice(CDialogWorld& world)
{
    // The lab must exist and lab mode be entered before Open; the list is then filled from the
    // three experiments, with rows like "1. e1".
    world.MakeLab(3, 1);
    world.m_pGame->EnterLabMode();
    CDlgChooseLevel* pChoice = world.Dialog<CDlgChooseLevel>();
    pChoice->Open();
    return pChoice;
}

} // namespace

TEST(LevelDoneDialog, SwitchingTwiceBringsBackTheOwnSolution)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_leveldone_switch");
    ASSERT_TRUE(world.IsReady());
    world.MakeLab(3);
    CTIMGame* pGame = world.m_pGame;
    pGame->EnterLevelMode(0);
    CTIMLevel* pLevel = pGame->GetLevel();
    // The player's contraption, kept by the run that solved it.
    pLevel->SetDescription("Meine Maschine");
    // Store must return a positive value so that there is a stored solution for the second switch
    // to bring back.
    ASSERT_GT(pLevel->Store(pLevel->GetSolutionSnapshot()), 0);
    CDlgLevelDone* pDone = world.Dialog<CDlgLevelDone>();
    // The second argument picks the praise: 2 makes the praise child "level_done_2", as the next
    // check shows.
    pDone->Open(pLevel->IsOwnSolution(), 2);
    EXPECT_STREQ("Spoiler", pDone->GetChild(CDlgLevelDone::kIdSolution)->GetName());
    EXPECT_STREQ("level_done_2", pDone->GetChild(CDlgLevelDone::kIdPraise)->GetName());

    // The first switch shows the stored task ("Aufgabe 1") and renames the button to
    // "Own_solution". Running is stopped, so the start/stop button shows play.
    pDone->OnNotify(CDlgLevelDone::kIdSolution, kReleased);
    EXPECT_EQ("Aufgabe 1", Description(pGame));
    EXPECT_STREQ("Own_solution", pDone->GetChild(CDlgLevelDone::kIdSolution)->GetName());
    EXPECT_EQ(1, pLevel->IsOwnSolution());
    EXPECT_STREQ("gui_switch_simu_button_play", pGame->GetStartStopShown());

    // The second switch restores the player's contraption and the "Spoiler" button, and the dialog
    // stays open throughout.
    pDone->OnNotify(CDlgLevelDone::kIdSolution, kReleased);
    EXPECT_EQ("Meine Maschine", Description(pGame));
    EXPECT_STREQ("Spoiler", pDone->GetChild(CDlgLevelDone::kIdSolution)->GetName());
    EXPECT_EQ(0, pLevel->IsOwnSolution());
    EXPECT_EQ(1, pDone->IsShown());
}

TEST(LevelDoneDialog, NoKeepsItOpenAndYesLeavesToTheStartMenu)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_leveldone_leave");
    ASSERT_TRUE(world.IsReady());
    world.MakeLab(2);
    CTIMGame* pGame = world.m_pGame;
    pGame->EnterLevelMode(0);
    CDlgLevelDone* pDone = world.Dialog<CDlgLevelDone>();
    pDone->Open(0, 0);

    // Leave only asks. It records the pending command and the question id on the desktop, and
    // nothing changes until the box is answered.
    pDone->OnNotify(CDlgLevelDone::kIdLeave, kReleased);
    const int nQuestion = world.m_pDesktop->GetOpenQuestionId();
    EXPECT_EQ(CDlgLevelDone::GetQuestionId(), nQuestion);
    EXPECT_EQ(CDlgLevelDone::kCommandLeave, pGame->GetPendingCommand());
    CDlgMessageBox* pBox = OpenQuestion(pDone, nQuestion);
    ASSERT_NE(nullptr, pBox);
    EXPECT_STREQ(pGame->LookupString("want_to_exit_q"), pBox->GetText());
    EXPECT_EQ(6, pBox->GetButtonFlags());
    // No closes the box and clears the desktop's question id, while the game stays in level mode
    // and the level-done dialog stays open.
    pBox->OnNotify(CDlgMessageBox::kNo, kReleased);
    EXPECT_EQ(1, pDone->IsShown());
    EXPECT_EQ(0, world.m_pDesktop->GetOpenQuestionId()); // nobody waits for it any more
    EXPECT_EQ(1, pGame->IsLevelMode());
    EXPECT_EQ(0, pGame->IsStartMenu());

    pDone->OnNotify(CDlgLevelDone::kIdLeave, kReleased);
    // This time the box is answered Yes, which leaves to the start menu.
    OpenQuestion(pDone, CDlgLevelDone::GetQuestionId())->OnNotify(CDlgMessageBox::kYes, kReleased);
    EXPECT_EQ(0, pDone->IsShown());
    EXPECT_EQ(1, pGame->IsStartMenu());
    // After leaving, no modal dialog is left open.
    EXPECT_EQ(0u, CWnd::GetModalDepth());
}

TEST(LevelDoneDialog, RunAgainRestartsOrStartsAndNextGoesOn)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_leveldone_again");
    ASSERT_TRUE(world.IsReady());
    world.MakeLab(2);
    CTIMGame* pGame = world.m_pGame;
    CTIMLevel* pLevel = pGame->GetLevel();
    CDlgLevelDone* pDone = world.Dialog<CDlgLevelDone>();
    // Both a stopped and a running level are tried: either way, Run again must reset the
    // simulation exactly once, set replay and running, and clear the solved flag.
    for (int bRunning : {0, 1}) {
        pGame->EnterLevelMode(0);
        pLevel->SetRunning(bRunning);
        pLevel->SetSolved(1);
        pGame->SetReplay(0);
        // The reset count is read before the click, so the check below sees exactly one more
        // reset.
        const int nResets = world.m_world.App().m_nSimulationResets;
        pDone->Open(0, 0);
        pDone->OnNotify(CDlgLevelDone::kIdRunAgain, kReleased);
        EXPECT_EQ(1, pLevel->IsRunning()) << bRunning;
        EXPECT_EQ(1, pGame->IsReplay());
        EXPECT_EQ(0, pLevel->IsSolved());
        EXPECT_STREQ("gui_switch_simu_button_pause", pGame->GetStartStopShown());
        EXPECT_EQ(nResets + 1, world.m_world.App().m_nSimulationResets);
        EXPECT_EQ(0, pDone->IsShown());
    }

    pGame->EnterLevelMode(0);
    pDone->Open(0, 0);
    // Next goes from experiment 0 to 1, whose task text is "Aufgabe 2".
    pDone->OnNotify(CDlgLevelDone::kIdNext, kReleased);
    EXPECT_EQ(0, pDone->IsShown());
    EXPECT_EQ(1, pGame->GetLevelIndex());
    EXPECT_EQ("Aufgabe 2", Description(pGame));
    // After the last experiment the start menu follows.
    pDone->Open(0, 0);
    // With a lab of two, experiment 1 is the last, so the second Next ends in the start menu.
    pDone->OnNotify(CDlgLevelDone::kIdNext, kReleased);
    EXPECT_EQ(1, pGame->IsStartMenu());
}

TEST(LevelChoiceDialog, WithoutASelectionNothingHappens)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_levelchoice_none");
    ASSERT_TRUE(world.IsReady());
    CTIMGame* pGame = world.m_pGame;
    CDlgChooseLevel* pChoice = OpenLevelChoice(world);
    ASSERT_EQ(3, pChoice->GetList()->GetCount());
    EXPECT_STREQ("1. e1", pChoice->GetList()->GetItemText(pChoice->GetList()->GetItems().GetPosAt(0)));
    // The desktop's child count is taken first, so a question box opened by mistake would show up
    // as an extra child.
    const int nChildren = world.m_pDesktop->GetChildCount();
    // Every action is tried with no row selected, and none of them may send a command, open a box,
    // open the file dialog or reorder the lab.
    for (int nId : {CDlgChooseLevel::kIdOpen, CDlgChooseLevel::kIdDelete, CDlgChooseLevel::kIdMoveUp,
                    CDlgChooseLevel::kIdMoveDown, CDlgChooseLevel::kIdExport, CDlgChooseLevel::kIdRename})
        pChoice->OnNotify(nId, kReleased);
    pChoice->OnNotify(CDlgChooseLevel::kIdList, CListBox::kNotifyDelete);
    pChoice->OnNotify(CDlgChooseLevel::kIdList, CListBox::kNotifyDoubleClick);
    EXPECT_TRUE(world.m_app.m_commands.empty());
    EXPECT_EQ(nChildren, world.m_pDesktop->GetChildCount());
    EXPECT_EQ(0, pGame->GetPendingCommand());
    EXPECT_EQ(0, world.Dialog<CDlgFileOpen>()->IsShown());
    EXPECT_EQ((std::vector<std::string>{"e1", "e2", "e3"}), Names(pGame));
    EXPECT_EQ(1, pChoice->IsShown());

    // A box's answer (negative code) is no button press either.
    pChoice->GetList()->SelectFirst();
    // The unsigned constant cast to int is negative (high bit set), so it stands for a box's
    // answer and must not count as a press.
    pChoice->OnNotify(CDlgChooseLevel::kIdOpen, static_cast<int>(0x80000002u));
    EXPECT_TRUE(world.m_app.m_commands.empty());
    // With a selection, open chooses the experiment and runs the load command.
    pChoice->OnNotify(CDlgChooseLevel::kIdOpen, kReleased);
    // Exactly one command, the load, is sent, and the chosen experiment is the first chunk.
    EXPECT_EQ(std::vector<int>{CDlgChooseLevel::kCommandLoad}, world.m_app.m_commands);
    EXPECT_EQ(pGame->GetContent()->GetChunk(0), pGame->GetChosenExperiment());
    EXPECT_EQ(0, pChoice->IsShown());
}

TEST(LevelChoiceDialog, TheDeleteKeyAsksTheSameQuestionAsTheButton)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_levelchoice_delete");
    ASSERT_TRUE(world.IsReady());
    CTIMGame* pGame = world.m_pGame;
    CDlgChooseLevel* pChoice = OpenLevelChoice(world);
    // The third experiment is selected, and the pending chunk must be that same chunk for both the
    // button and the Delete key.
    pChoice->GetList()->SetSelection(pChoice->GetList()->GetItems().GetPosAt(2));
    struct SWay {
        int nId;
        int nCode;
    };
    // The button and the list's delete notification must lead to the same box, the same text and
    // the same pending command.
    for (SWay way : {SWay{CDlgChooseLevel::kIdDelete, kReleased},
                     SWay{CDlgChooseLevel::kIdList, CListBox::kNotifyDelete}}) {
        pChoice->OnNotify(way.nId, way.nCode);
        CDlgMessageBox* pBox = OpenQuestion(world.m_pDesktop, world.m_pDesktop->GetOpenQuestionId());
        ASSERT_NE(nullptr, pBox) << way.nId;
        EXPECT_STREQ(pGame->LookupString("want_to_delete_level_q"), pBox->GetText());
        EXPECT_STREQ("delete_experiment_q", pBox->GetName());
        EXPECT_STRNE("delete_experiment_q", pBox->GetLabel());
        EXPECT_EQ(22, pBox->GetButtonFlags());
        EXPECT_EQ(7, pGame->GetPendingCommand());
        EXPECT_EQ(pGame->GetContent()->GetChunk(2), pGame->GetPendingChunk());
        // The desktop takes the answer and continues the pending command.
        pBox->OnNotify(CDlgMessageBox::kYes, kReleased);
    }
    // The desktop continued the pending command once for each of the two Yes answers.
    EXPECT_EQ((std::vector<int>{1, 1}), world.m_app.m_continued);
}

TEST(LevelChoiceDialog, MovingRefillsKeepsTheSelectionAndWritesTheLab)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_levelchoice_move");
    ASSERT_TRUE(world.IsReady());
    CTIMGame* pGame = world.m_pGame;
    CDlgChooseLevel* pChoice = OpenLevelChoice(world);
    pChoice->GetList()->SelectFirst();
    // Moving the first row down swaps it with the second: e1,e2,e3 becomes e2,e1,e3. The selection
    // follows to index 1, and the row is renumbered "2. e1" because rows are numbered by position.
    pChoice->OnNotify(CDlgChooseLevel::kIdMoveDown, kReleased);
    EXPECT_EQ((std::vector<std::string>{"e2", "e1", "e3"}), Names(pGame));
    EXPECT_EQ(1, pChoice->GetList()->GetSelectedIndex());
    EXPECT_STREQ("2. e1", pChoice->GetList()->GetItemText(pChoice->GetList()->GetSelection()));
    // The first moved up stays first; the lab is written all the same.
    pChoice->GetList()->SelectFirst();
    // Moving the first row up leaves the order as it is and the selection on row 0.
    pChoice->OnNotify(CDlgChooseLevel::kIdMoveUp, kReleased);
    EXPECT_EQ(0, pChoice->GetList()->GetSelectedIndex());
    // Reloading from disk and finding e2,e1,e3 shows that the move was written to the lab.
    ASSERT_EQ(1, pGame->LoadLab());
    EXPECT_EQ((std::vector<std::string>{"e2", "e1", "e3"}), Names(pGame));
}

TEST(LabChoiceDialog, TheChosenLabBecomesTheGameLab)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_labchoice");
    ASSERT_TRUE(world.IsReady());
    world.MakeLab(2);
    CTIMGame* pGame = world.m_pGame;
    // The two labs are made with different experiment counts, so the chunk count after a choice
    // shows which lab was loaded.
    pGame->GetLabFiles()->SetLabNames("Zweites", pGame->GetLabFiles()->GetEditorLabName());
    world.MakeLab(4);
    pGame->GetLabFiles()->SetLabNames("morv", pGame->GetLabFiles()->GetEditorLabName());
    pGame->ReloadLab();
    ASSERT_EQ(2, pGame->GetContent()->GetChunkCount());

    CDlgLabChoose* pLabs = world.Dialog<CDlgLabChoose>();
    pLabs->Open();
    ASSERT_EQ(2, pLabs->GetList()->GetCount());
    // With nothing selected, Open keeps the dialog shown and loads nothing.
    pLabs->OnNotify(CDlgLabChoose::kIdOpen, kReleased); // nothing selected
    EXPECT_EQ(1, pLabs->IsShown());
    for (CListBoxItem* pItem : pLabs->GetList()->GetItems())
        if (std::string(pItem->m_text.GetText()) == "Zweites")
            pLabs->GetList()->SetSelection(pLabs->GetList()->GetItems().Find(pItem));
    // A double click on the selected row acts like Open: the dialog closes and "Zweites" becomes
    // the game lab.
    pLabs->OnNotify(CDlgLabChoose::kIdList, CListBox::kNotifyDoubleClick);
    EXPECT_EQ(0, pLabs->IsShown());
    EXPECT_EQ("Zweites", world.m_app.m_gameLab);
    EXPECT_STREQ("Zweites", pGame->GetLabFiles()->GetGameLabName());
    EXPECT_EQ(4, pGame->GetContent()->GetChunkCount());
    EXPECT_EQ(1, world.m_app.m_nHolds);

    // The game's own lab is listed under its German name and opens its file.
    pLabs->Open();
    std::vector<std::string> rows;
    for (CListBoxItem* pItem : pLabs->GetList()->GetItems()) rows.push_back(pItem->m_text.GetText());
    // Sorting makes the check independent of the order in which the list shows the labs.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ((std::vector<std::string>{"Labor des Professors", "Zweites"}), rows);
    for (CListBoxItem* pItem : pLabs->GetList()->GetItems())
        if (std::string(pItem->m_text.GetText()) == "Labor des Professors")
            pLabs->GetList()->SetSelection(pLabs->GetList()->GetItems().Find(pItem));
    pLabs->OnNotify(CDlgLabChoose::kIdOpen, kReleased);
    EXPECT_EQ("morv", world.m_app.m_gameLab);
    EXPECT_EQ(2, pGame->GetContent()->GetChunkCount());
}

TEST(StartLevelDialog, TheChosenExperimentStartsInLevelMode)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_startlevel");
    ASSERT_TRUE(world.IsReady());
    world.MakeLab(3);
    CTIMGame* pGame = world.m_pGame;
    CDlgStartLevel* pStart = world.Dialog<CDlgStartLevel>();
    // FillList returns the number of rows it filled, one for each experiment here.
    ASSERT_EQ(3, pStart->FillList());
    EXPECT_STREQ("3. e3", pStart->GetList()->GetItemText(pStart->GetList()->GetItems().GetPosAt(2)));
    pStart->Show();
    pStart->OnNotify(CDlgStartLevel::kIdStart, kReleased); // nothing selected
    EXPECT_EQ(1, pStart->IsShown());
    // Row 1 starts experiment index 1, whose task text is "Aufgabe 2".
    pStart->GetList()->SetSelection(pStart->GetList()->GetItems().GetPosAt(1));
    pStart->OnNotify(CDlgStartLevel::kIdStart, kReleased);
    EXPECT_EQ(0, pStart->IsShown());
    EXPECT_EQ(1, pGame->IsLevelMode());
    EXPECT_EQ(1, pGame->GetLevelIndex());
    EXPECT_EQ("Aufgabe 2", Description(pGame));
}

// A long game lab is walked a page per "down" click or by the wheel over
// the list, and the experiments already solved stand out with their mark.
TEST(StartLevelDialog, PagesTheWheelAndMarksOfSolvedExperiments)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_startlevel_pages");
    ASSERT_TRUE(world.IsReady());
    world.MakeLab(45);
    CWorldContent* pContent = world.m_pGame->GetContent();
    // The experiments at indices 0, 1 and 29 are marked as passed, and exactly those rows must
    // carry the mark.
    for (int i : {0, 1, 29}) pContent->GetChunk(i)->SetPassed(1);
    CDlgStartLevel* pStart = world.Dialog<CDlgStartLevel>();
    ASSERT_EQ(45, pStart->FillList()) << "the block after the last solved one is listed too";
    CListBoxLevelChoose* pList = pStart->GetList();
    std::vector<int> marked;
    int nRow = 0;
    for (CListBoxItem* pItem : pList->GetItems()) {
        if (pItem->m_bMarked) marked.push_back(nRow);
        ++nRow;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 29}), marked);
    EXPECT_STREQ("geschafft", pList->GetMarkText());

    pStart->Show();
    // A "down" click moves one row less than the visible rows; for example, with 10 visible rows
    // the top index moves by 9, which keeps one row from the previous page in view.
    const int nPage = pList->GetVisibleRowCount() - 1;
    ASSERT_GT(nPage, 1);
    pStart->OnNotify(CDlgStartLevel::kIdScrollDown, kReleased);
    EXPECT_EQ(nPage, pList->GetTopIndex());
    pStart->OnNotify(CDlgStartLevel::kIdScrollUp, kReleased);
    EXPECT_EQ(0, pList->GetTopIndex());
    // Two notches of the wheel over the list: six rows.
    const CWndRect& rect = pList->GetScreenRect();
    // The cursor is moved inside the list's screen rectangle so that the wheel reaches the list.
    world.m_app.Input().MoveCursorTo(static_cast<int>(rect.left) + 20, static_cast<int>(rect.top) + 20);
    // Two notches move the top index from 0 to 6, that is three rows per notch.
    world.m_app.Input().TurnWheel(-2);
    world.m_app.Pump(world.m_pDesktop);
    EXPECT_EQ(6, pList->GetTopIndex());
    // Experiment 45 is three "down" clicks away, not twenty-nine.
    for (int i = 0; i < 3; ++i) pStart->OnNotify(CDlgStartLevel::kIdScrollDown, kReleased);
    // From a top index of 6, three page steps are clamped so that experiment 45 ends on the bottom
    // row and no row is left empty below it.
    EXPECT_EQ(45 - pList->GetVisibleRowCount(), pList->GetTopIndex());
}

TEST(LevelPropertyDialog, TimeDescriptionBackgroundAndGravity)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_levelproperty");
    ASSERT_TRUE(world.IsReady());
    CTIMGame* pGame = world.m_pGame;
    CTIMLevel* pLevel = pGame->GetLevel();
    CDlgLevelProperty* pSheet = world.Dialog<CDlgLevelProperty>();
    ASSERT_NE(nullptr, pSheet->GetMemo());
    EXPECT_EQ(1, pSheet->GetMemo()->IsEditable());

    // Background 13 and gravity 2 are the last choices, since the choosers hold 14 and 3 entries
    // (indices 0–13 and 0–2).
    pSheet->Open(13, 2);
    EXPECT_STREQ(pGame->LookupString("Metal3"),
                 pSheet->GetBackgroundChooser()->GetCurrent()->m_text.GetText());
    EXPECT_STREQ("Blech", pSheet->GetBackgroundChooser()->GetCurrent()->m_text.GetText());
    EXPECT_STREQ(pGame->LookupString("None"), pSheet->GetGravityChooser()->GetCurrent()->m_text.GetText());
    EXPECT_EQ(14, pSheet->GetBackgroundChooser()->GetChoiceCount());
    EXPECT_EQ(3, pSheet->GetGravityChooser()->GetChoiceCount());

    struct SCase {
        const char* pszField;
        uint32_t nStored;
    };
    // The time field keeps only its leading digits: "12abc" is stored as 12, "" as 0 and "0450" as
    // 450.
    for (SCase c : {SCase{"12abc", 12}, SCase{"", 0}, SCase{"0450", 450}}) {
        pSheet->Open(0, 0);
        pSheet->GetTimeField()->SetText(c.pszField);
        pSheet->SetMemoText("Baue eine Murmelbahn.");
        pSheet->OnNotify(CDlgLevelProperty::kIdOk, kReleased);
        EXPECT_EQ(c.nStored, pLevel->GetTimeValue()) << c.pszField;
        EXPECT_EQ(0, pSheet->IsShown());
    }
    EXPECT_EQ("Baue eine Murmelbahn.", Description(pGame));
    // Every time value a level keeps is shown whole and stored back by OK.
    for (uint32_t nTime : {77u, 12000u, CTIMLevel::kMaxTimeValue}) {
        pSheet->Open(0, 0);
        pSheet->SetTime(static_cast<int>(nTime));
        EXPECT_EQ(std::to_string(nTime), pSheet->GetTimeField()->GetText());
        pSheet->OnNotify(CDlgLevelProperty::kIdOk, kReleased);
        EXPECT_EQ(nTime, pLevel->GetTimeValue());
    }

    // Background and gravity take effect at once; the description only by OK.
    pSheet->Open(13, 0);
    pSheet->SetMemoText("Nicht gespeichert");
    // Prev steps the background from 13 to 12; the stepped notification applies it to the game
    // before any OK.
    pSheet->GetBackgroundChooser()->Prev();
    pSheet->OnNotify(CDlgLevelProperty::kIdBackground, CBtnChoose::kNotifyStepped);
    // Next steps the gravity from 0 to 1, which likewise takes effect at once.
    pSheet->GetGravityChooser()->Next();
    pSheet->OnNotify(CDlgLevelProperty::kIdGravity, CBtnChoose::kNotifyStepped);
    // Hiding without OK drops the memo text "Nicht gespeichert", so the description keeps its
    // earlier value.
    pSheet->Hide();
    EXPECT_EQ(12, pGame->GetLevelBackground());
    EXPECT_EQ(1u, pLevel->GetGravityMode());
    EXPECT_EQ("Baue eine Murmelbahn.", Description(pGame));
    // Ids outside the sheet's controls and negative codes change nothing.
    pSheet->OnNotify(20, kReleased);
    // A negative code on OK is no press, so the description stays unchanged.
    pSheet->OnNotify(CDlgLevelProperty::kIdOk, -1);
    EXPECT_EQ("Baue eine Murmelbahn.", Description(pGame));
}

// A task text, time, background or gravity changed in the sheet is unsaved work:
// the lab must ask before leaving, as it does for a moved part. Confirming the
// sheet unchanged must not make it ask.
TEST(LevelPropertyDialog, ChangesMarkTheExperimentUnsaved)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_levelproperty_changed");
    ASSERT_TRUE(world.IsReady());
    CTIMGame* pGame = world.m_pGame;
    CTIMLevel* pLevel = pGame->GetLevel();
    CDlgLevelProperty* pSheet = world.Dialog<CDlgLevelProperty>();
    pLevel->SetDescription("Baue eine Murmelbahn.");
    pLevel->SetTimeValue(100);
    pGame->SetLevelBackground(0);
    pLevel->SetGravityMode(0);

    enum EStep { kNothing, kText, kTime, kBackground, kGravity };
    struct SCase {
        EStep eStep;
        int bChanged;
    };
    for (SCase c : {SCase{kNothing, 0}, SCase{kText, 1}, SCase{kTime, 1}, SCase{kBackground, 1},
                    SCase{kGravity, 1}}) {
        // The changed flag is cleared before each case, so only that case's step can set it.
        pLevel->SetChanged(0);
        // The sheet is filled with the level's current values first, so an OK with no step
        // confirms identical values and must leave the flag at 0.
        pSheet->Open(pGame->GetLevelBackground(), static_cast<int>(pLevel->GetGravityMode()));
        pSheet->SetMemoText(pLevel->GetDescription().GetText());
        pSheet->SetTime(static_cast<int>(pLevel->GetTimeValue()));
        if (c.eStep == kText) pSheet->SetMemoText("Baue einen Turm.");
        // The time is raised by 20 from its current value, so the value really differs from the
        // stored one.
        if (c.eStep == kTime) pSheet->SetTime(static_cast<int>(pLevel->GetTimeValue()) + 20);
        if (c.eStep == kBackground) {
            pSheet->GetBackgroundChooser()->Next();
            pSheet->OnNotify(CDlgLevelProperty::kIdBackground, CBtnChoose::kNotifyStepped);
        }
        if (c.eStep == kGravity) {
            pSheet->GetGravityChooser()->Next();
            pSheet->OnNotify(CDlgLevelProperty::kIdGravity, CBtnChoose::kNotifyStepped);
        }
        pSheet->OnNotify(CDlgLevelProperty::kIdOk, kReleased);
        EXPECT_EQ(c.bChanged, pLevel->IsChanged()) << "step " << c.eStep;
    }
}

// Escape leaves a dialog by its way out (close, back, cancel), whichever of
// its controls has the focus, as a click on that button would.
TEST(DialogKeys, EscapeClosesADialogByItsWayOut)
{
    SKIP_WITHOUT_RUN_DATA();
    CDialogWorld world("dialog_escape");
    ASSERT_TRUE(world.IsReady());
    world.MakeLab(3);
    struct SCase {
        const char* pszName;
        CDlg* pDialog;
        std::function<void()> open;
    };
    CDlgMemoBox* pMemo = world.Dialog<CDlgMemoBox>();
    CDlgOptionMenu* pOptions = world.Dialog<CDlgOptionMenu>();
    CDlgCreditsMenu* pCredits = world.Dialog<CDlgCreditsMenu>();
    CDlgStartLevel* pStart = world.Dialog<CDlgStartLevel>();
    CDlgLabChoose* pLabs = world.Dialog<CDlgLabChoose>();
    const SCase cases[] = {
        {"memo", pMemo, [&] { pMemo->Open("Aufgabe"); }},
        {"options", pOptions, [&] { pOptions->Open(); }},
        {"credits", pCredits, [&] { pCredits->Open(); }},
        {"start level", pStart, [&] {
             pStart->FillList();
             pStart->Show();
             // The focus is placed inside the dialog, which the Contains check on the focus window
             // requires before the key is tapped.
             pStart->FocusFirst();
         }},
        {"lab choice", pLabs, [&] { pLabs->Open(); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        c.open();
        ASSERT_TRUE(c.pDialog->IsShown());
        ASSERT_TRUE(c.pDialog->Contains(CWnd::GetFocusWindow()));
        world.m_app.Input().TapKey(1);
        // Pumping hands the tapped key to the desktop, which routes it to the focused control's
        // dialog.
        world.m_app.Pump(world.m_pDesktop);
        EXPECT_FALSE(c.pDialog->IsShown());
    }
    // Escape on the credits must close them and must not record a quit request.
    EXPECT_TRUE(world.m_app.m_quits.empty()) << "the credits' Escape is no quit";
}
