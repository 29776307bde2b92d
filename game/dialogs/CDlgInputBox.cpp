/*
 * Runs the name box for experiments. Open builds it through Build, which adds an edit field under
 * the message text, then presets and focuses the field. OnNotify sends Return or Yes to OnEntered,
 * which trims the name and then either renames the chunk the game marked (Rename) or stores the
 * level under that name (StoreAs). No, OK and Cancel end a rename, and No outside a rename answers
 * the pending command with 0. A name clash in StoreAs opens an overwrite question; its id is kept
 * in m_nQuestionId, and OnQuestionAnswered hands its answer to the desktop.
 */
#include "game/dialogs/CDlgInputBox.h"

#include "core/CStringTable.h"
#include "game/CTIMGame.h"
#include "game/CWorldContent.h"
#include "game/dialogs/CDlgChooseLevel.h"
#include "game/dialogs/IDialogApplication.h"
#include "gui/CEditInput.h"
#include "gui/CMessageList.h"
#include "gui/CWndDesktop.h"
#include "gui/IDesktopHost.h"
#include "gui/IWndApplication.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

#include <cstdio>
#include <cstring>

IMPLEMENT_CLASS(CDlgInputBox, CDlgMessageBox)

CDlgInputBox::CDlgInputBox() = default;

CDlgInputBox::~CDlgInputBox() = default;

int CDlgInputBox::Build(const char* pszText, const char* pszCaption, CWnd* pParent, int nFlags,
                        IWndApplication* pApp)
{
    // kFieldRoom gives the message box extra height for the field, and a failed layout builds
    // nothing.
    if (!Layout(pszText, pszCaption, pParent, nFlags, pApp, kFieldRoom)) return 0;
    const CWndRect& box = GetBaseRect();
    const float fTop = ButtonTop() - kFieldAboveButtons;
    // The field is handed m_entered to keep its copy of the text in.
    CEditInput* pEdit = new CEditInput(&m_entered);
    AddControl(pEdit, kIdEdit, "Edit", box.left + kTextInset, fTop, box.right - kTextInset,
               fTop + kFieldHeight);
    CScreenScale scale;
    pApp->GetScreenScale(&scale);
    pEdit->SetScale(scale.fScaleX, scale.fScaleY);
    return 1;
}

int CDlgInputBox::Open(IWndApplication* pApp, CWnd* pParent, const char* pszText, const char* pszCaption,
                       int nFlags, const char* pszPreset, int nMaxLength, const char* pszAllowed)
{
    CDlgInputBox* pBox = new CDlgInputBox();
    pBox->SetClass(CDlgInputBox::GetClass());
    // A box that could not be built is deleted here and 0 is answered.
    if (!pBox->Build(pszText, pszCaption, pParent, nFlags, pApp)) {
        delete pBox;
        return 0;
    }
    CWnd* pYes = pBox->GetChild(kYes);
    if (pYes && (nFlags & kYesSaves)) pYes->SetName(kSaveLabelKey);
    CEditInput* pEdit = pBox->GetEdit();
    // Null allowed characters mean the experiment-name set.
    pEdit->SetAllowedChars(pszAllowed ? pszAllowed : kNameCharacters);
    pEdit->SetMaxLength(nMaxLength);
    pEdit->SetText(pszPreset ? pszPreset : "");
    // Most often the player types a new name: the preset gives way to the
    // first typed character, and a key that moves keeps it for changing.
    pEdit->SelectAll();
    // m_entered starts out equal to the preset in the field.
    pBox->m_entered = pEdit->GetText();
    pBox->Show();
    CWnd::SetFocusWindow(pEdit);
    return pBox->GetId();
}

CStr CDlgInputBox::TrimmedName(const char* pszText)
{
    // Only blanks are trimmed, not tabs: "  Ab c  " gives "Ab c", and null gives an empty name.
    const char* pszStart = pszText ? pszText : "";
    while (*pszStart == ' ') ++pszStart;
    size_t nLength = std::strlen(pszStart);
    while (nLength > 0 && pszStart[nLength - 1] == ' ') --nLength;
    return CStr(pszStart, static_cast<int>(nLength));
}

CEditInput* CDlgInputBox::GetEdit() const { return dynamic_cast<CEditInput*>(GetChild(kIdEdit)); }

CStr CDlgInputBox::NameMessage(CTIMGame* pGame, const char* pszBefore, const char* pszName,
                               const char* pszAfter)
{
    char szText[512];
    // Texts longer than the 511 characters the buffer holds are cut by snprintf.
    std::snprintf(szText, sizeof(szText), "%s '%s' %s", pGame->LookupString(pszBefore), pszName,
                  pGame->LookupString(pszAfter));
    return CStr(szText);
}

void CDlgInputBox::OnNotify(int nId, int nCode)
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    if (!GetOwner() || !pHost || !pHost->GetGameLogic()) return;
    CTIMGame* pGame = pHost->GetGameLogic();
    // An answer is acted on only when it comes from this box's own overwrite question.
    if (static_cast<unsigned int>(nCode) & kAnswerBit) {
        if (nId == m_nQuestionId) OnQuestionAnswered(nId, nCode);
        return;
    }
    if (nId == kNo) {
        // No outside a rename answers the pending level command with 0; inside a rename it only
        // ends the rename.
        if (pGame->GetRenameState() != CTIMGame::kRenameRunning) {
            CWndDesktop* pDesktop = pHost->GetDesktop();
            if (pDesktop && pDesktop->GetHost()) pDesktop->GetHost()->ContinuePendingCommand(0);
        } else {
            pGame->SetRenameState(CTIMGame::kRenameNone);
        }
        Close(kNo);
    } else if (nId == kOk || nId == kCancel) {
        // OK and Cancel close the box without continuing the pending command.
        if (pGame->GetRenameState() == CTIMGame::kRenameRunning) pGame->SetRenameState(CTIMGame::kRenameNone);
        Close(nId);
    } else if ((nId == kIdEdit && nCode == CEdit::kNotifyReturn) || nId == kYes) {
        OnEntered(pGame);
    }
}

void CDlgInputBox::OnEntered(CTIMGame* pGame)
{
    CEditInput* pEdit = GetEdit();
    if (!pEdit) return;
    // The field itself, not the copy that lags one key behind, without the
    // blanks around it; a name of nothing is refused and the box stays open.
    const CStr name = TrimmedName(pEdit->GetText());
    if (name.IsEmpty()) {
        pGame->GetMessages()->Add(pGame->LookupString("name_empty"), 1);
        return;
    }
    // The game's rename state decides whether the name renames a chunk or stores the level.
    if (pGame->GetRenameState() == CTIMGame::kRenameRunning)
        Rename(pGame, name.GetText());
    else
        StoreAs(pGame, name.GetText());
}

void CDlgInputBox::Rename(CTIMGame* pGame, const char* pszName)
{
    CWorldContent* pContent = pGame->GetContent();
    CWorldChunk* pChunk = pGame->GetRenameChunk();
    // A chunk that is missing or no longer in the content ends the rename, and the box closes as
    // Cancel.
    if (!pChunk || pContent->IndexOf(pChunk) < 0) {
        pGame->SetRenameState(CTIMGame::kRenameNone);
        Close(kCancel);
        return;
    }
    if (pContent->FindChunk(pszName, pChunk)) {
        // The box stays open for another name, and the rename with it.
        pGame->GetMessages()->Add(
            NameMessage(pGame, "experiment_named", pszName, "already_exsists").GetText(), 1);
        return;
    }
    pChunk->SetName(pszName);
    // The level's experiment name follows only when the renamed chunk is the current one.
    if (pChunk == pContent->GetCurrent()) pGame->GetLevel()->SetExperimentName(pszName);
    pGame->SetRenameState(CTIMGame::kRenameNone);
    // The host and desktop are looked up before Close, and only those pointers are used after it.
    IDialogApplication* pHost = DialogApplicationOf(this);
    CWndDesktop* pDesktop = pHost ? pHost->GetDesktop() : nullptr;
    Close(kYes);
    // The list shows the number it had and the new name.
    if (CDlgChooseLevel* pChoice =
            pDesktop ? pDesktop->GetChildAs<CDlgChooseLevel>(CDlgChooseLevel::kDesktopId) : nullptr)
        pChoice->RenameItem(pChunk, pszName);
    // The lab file is written after every successful rename; the notice appears only when writing
    // succeeds.
    if (pGame->WriteLabFile()) pGame->PushNotice("lab_saved");
}

void CDlgInputBox::StoreAs(CTIMGame* pGame, const char* pszName)
{
    CWorldContent* pContent = pGame->GetContent();
    CTIMLevel* pLevel = pGame->GetLevel();
    CWorldChunk* pCurrent = pContent->GetCurrent();
    if (CWorldChunk* pOther = pContent->FindChunk(pszName, pCurrent)) {
        // The clash is kept in the game, as replace target and awaiting-overwrite state, for the
        // desktop to act on when the answer comes.
        pGame->SetReplaceTarget(pOther);
        pGame->SetRenameState(CTIMGame::kRenameAwaitsOverwrite);
        const CStr text = NameMessage(pGame, "experiment_named", pszName, "already_exsists_overwrite_q");
        m_nQuestionId = CDlgMessageBox::Open(GetOwner(), this, text.GetText(),
                                             pGame->LookupString("name_already_exsists"), kYes | kNo);
        return;
    }
    // A new chunk is added and made current unless the current chunk already bears this name; in
    // that case the current chunk is saved over.
    if (!pCurrent || std::strcmp(pLevel->GetExperimentName(), pszName) != 0)
        pContent->SetCurrent(pContent->AddChunk(pszName));
    pLevel->SetExperimentName(pszName);
    pLevel->SaveLab();
    pGame->SetRenameState(CTIMGame::kRenameNone);
    IDialogApplication* pHost = DialogApplicationOf(this);
    CWndDesktop* pDesktop = pHost ? pHost->GetDesktop() : nullptr;
    Close(kYes);
    // Storing answers the pending level command with 1.
    if (pDesktop && pDesktop->GetHost()) pDesktop->GetHost()->ContinuePendingCommand(1);
}

void CDlgInputBox::OnQuestionAnswered(int nId, int nCode)
{
    // The id is cleared first, so the question is handled only once.
    m_nQuestionId = 0;
    IDialogApplication* pHost = DialogApplicationOf(this);
    CWndDesktop* pDesktop = pHost ? pHost->GetDesktop() : nullptr;
    if (!pDesktop) return;
    // The desktop replaces the experiment and continues the pending command.
    pDesktop->SetOpenQuestionId(nId);
    pDesktop->OnNotify(nId, nCode);
    // On Yes the box closes with the OK id.
    if ((static_cast<unsigned int>(nCode) & ~kAnswerBit) == static_cast<unsigned int>(kYes)) Close(kOk);
}
