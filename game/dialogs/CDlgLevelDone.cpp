/*
 * Runs the dialog shown over a solved experiment. Its buttons write the lab file back and then
 * continue, replay, switch the board's solution, or ask whether to leave. Asking to leave veils
 * the dialog, sets the pending command to leave and opens a message box whose id is kept both in
 * the static s_nQuestionId and on the desktop. The box's answer comes back through OnNotify with
 * the answer bit set. Yes or OK while that command is pending closes to the start menu; any other
 * answer to that question unveils the dialog.
 */
#include "game/dialogs/CDlgLevelDone.h"

#include "game/CTIMGame.h"
#include "game/CWorldContent.h"
#include "game/ITIMApplication.h"
#include "game/dialogs/CDlgMessageBox.h"
#include "game/dialogs/IDialogApplication.h"
#include "gui/CWndDesktop.h"
#include "simulation/CTIMLevel.h"

#include <cstdio>

IMPLEMENT_CLASS(CDlgLevelDone, CDlgSkinWood)

int CDlgLevelDone::s_nQuestionId = 0;

CDlgLevelDone::CDlgLevelDone() { AddFlags(kFlagModal); }

CDlgLevelDone::~CDlgLevelDone() = default;

void CDlgLevelDone::Open(int bStoredShown, int nPraise)
{
    if (CWnd* pSwitch = GetChild(kIdSolution)) pSwitch->SetName(bStoredShown ? kOwnSolution : kSpoiler);
    if (CWnd* pPraise = GetChild(kIdPraise)) {
        char szKey[32];
        // The praise index wraps into 0 to kPraiseCount - 1 even for negative values: with 3
        // choices, -1 gives (-1 % 3 + 3) % 3 = 2 and 4 gives 1.
        std::snprintf(szKey, sizeof(szKey), "level_done_%d",
                      (nPraise % kPraiseCount + kPraiseCount) % kPraiseCount);
        pPraise->SetName(szKey);
    }
    m_bVeiled = 0;
    Show();
    FocusFirst();
}

void CDlgLevelDone::OnNotify(int nId, int nCode)
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    if (!GetOwner() || !pHost || !pHost->GetGameLogic()) return;
    CTIMGame* pGame = pHost->GetGameLogic();
    // The code without the answer bit: for a notify from a message box, this is the flag of the
    // pressed button.
    const unsigned int nAnswer = static_cast<unsigned int>(nCode) & ~CDlgMessageBox::kAnswerBit;
    // Button presses arrive without the answer bit, and each handled one returns, so it never
    // reaches the answer path below.
    if (!(static_cast<unsigned int>(nCode) & CDlgMessageBox::kAnswerBit)) {
        switch (nId) {
        case kIdNext:
            pGame->RewriteLabFile();
            Hide();
            pGame->GameLevelDoneContinue();
            return;
        case kIdRunAgain:
            RunAgain();
            return;
        case kIdLeave:
            AskLeave();
            return;
        case kIdSolution:
            SwitchSolution();
            return;
        default:
            break;
        }
    }
    // Only the answer to the question opened last is handled; a plain code from any other control
    // also ends here.
    if (nId != s_nQuestionId || !(static_cast<unsigned int>(nCode) & CDlgMessageBox::kAnswerBit)) return;
    // The question is answered: neither this dialog nor the desktop waits for it.
    s_nQuestionId = 0;
    if (CWndDesktop* pDesktop = pHost->GetDesktop())
        if (pDesktop->GetOpenQuestionId() == nId) pDesktop->SetOpenQuestionId(0);
    if ((nAnswer == CDlgMessageBox::kOk || nAnswer == CDlgMessageBox::kYes) &&
        pGame->GetPendingCommand() == kCommandLeave) {
        m_bVeiled = 0;
        Hide();
        pGame->ShowStartMenu();
        return;
    }
    Unveil();
}

int CDlgLevelDone::Draw(IWndApplication* pApplication)
{
    if (m_bVeiled) return CDlg::Draw(pApplication);
    return CDlgSkinWood::Draw(pApplication);
}

void CDlgLevelDone::Veil()
{
    m_bVeiled = 1;
    for (CWnd* pChild : GetChildren()) pChild->Hide();
}

void CDlgLevelDone::Unveil()
{
    if (!m_bVeiled) return;
    m_bVeiled = 0;
    // If the dialog was hidden meanwhile, only the flag is cleared and the children are left
    // hidden.
    if (!IsShown()) return;
    for (CWnd* pChild : GetChildren()) pChild->Show();
    FocusFirst();
}

void CDlgLevelDone::RunAgain()
{
    CTIMGame* pGame = DialogApplicationOf(this)->GetGameLogic();
    CTIMLevel* pLevel = pGame->GetLevel();
    pGame->RewriteLabFile();
    pGame->SetReplay(1);
    // A running experiment is stopped first: it starts anew from its snapshot.
    if (pLevel->IsRunning()) pGame->ToggleLevelRun();
    pGame->ToggleLevelRun();
    pGame->SetSimulationButton(1);
    pGame->GetApplication()->ResetSimulationTime();
    pLevel->SetSolved(0);
    Hide();
}

void CDlgLevelDone::AskLeave()
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    CTIMGame* pGame = pHost->GetGameLogic();
    pGame->RewriteLabFile();
    // The answer path checks this command: a Yes only leaves while it is still kCommandLeave.
    pGame->SetPendingCommand(kCommandLeave);
    // Before the question opens: hiding a control takes the focus away.
    Veil();
    const int nId = CDlgMessageBox::Open(GetOwner(), this, pGame->LookupString("want_to_exit_q"), "exit_q",
                                         CDlgMessageBox::kYes | CDlgMessageBox::kNo);
    if (CWndDesktop* pDesktop = pHost->GetDesktop()) pDesktop->SetOpenQuestionId(nId);
    s_nQuestionId = nId;
    // Open answers 0 when no box could be built, so the ids stored above are 0, there is no
    // question to wait for and the dialog comes back at once.
    if (!nId) Unveil();
}

void CDlgLevelDone::SwitchSolution()
{
    CTIMGame* pGame = DialogApplicationOf(this)->GetGameLogic();
    CTIMLevel* pLevel = pGame->GetLevel();
    pGame->RewriteLabFile();
    if (pLevel->IsRunning()) pGame->ToggleLevelRun();
    pGame->SetSimulationButton(0);
    CWnd* pSwitch = GetChild(kIdSolution);
    if (!pLevel->IsOwnSolution()) {
        // The experiment as the lab stores it.
        CWorldChunk* pChunk = pGame->GetContent()->GetChunk(pGame->GetLevelIndex());
        // If the stored board cannot be read, the switch keeps its name and the own-solution flag
        // stays unchanged, although the run has already been stopped.
        if (!pChunk || pLevel->LoadCurrent(pChunk) <= 0) return;
        if (pSwitch) pSwitch->SetName(kOwnSolution);
        pLevel->SetOwnSolution(1);
    } else {
        // Back to the player's board from its snapshot; a failed restore likewise leaves the name
        // and the flag as they were.
        if (pLevel->Restore(pLevel->GetSolutionSnapshot()) <= 0) return;
        if (pSwitch) pSwitch->SetName(kSpoiler);
        pLevel->SetOwnSolution(0);
    }
    // Either board came back with its goal zones shown: the game side hides them.
    pLevel->HideGoalZones();
}
