/*
 * Handles input and child notifications for the desktop on behalf of an IDesktopHost. A button
 * release or key press ends a wait for a click after a certificate; a file dialog notification
 * imports or exports the chosen path; an answer from the open question box goes to the host's lab,
 * rename or pending-command logic. OpenWhenFree queues window openers while something is shown,
 * and Update runs at most one of them per frame, in order, before updating the children.
 */
#include "gui/CWndDesktop.h"

#include "gui/IDesktopHost.h"
#include "gui/IFileChooser.h"
#include "platform/CInputEvent.h"

IMPLEMENT_CLASS(CWndDesktop, CWnd)

CWndDesktop::CWndDesktop() = default;

CWndDesktop::~CWndDesktop() = default;

void CWndDesktop::OnMouse(const CInputEvent& event)
{
    // A release of any button ends the wait.
    if (event.m_nType == kInputButtonUp) {
        EndCertificateWait();
    } else if (event.m_nType == kInputMoveX || event.m_nType == kInputMoveY) {
        // Pointing at the desktop takes the focus back from a closed dialog.
        if (!HasFocus()) SetFocusWindow(this);
    }
}

void CWndDesktop::OnKey(const CInputEvent& event)
{
    if (event.m_nType == kInputKeyDown) EndCertificateWait();
}

void CWndDesktop::EndCertificateWait()
{
    // Acts only in that waiting state; the state is cleared before the next level starts.
    if (!m_pHost || m_pHost->GetWaitingState() != IDesktopHost::kWaitClickAfterCertificate) return;
    m_pHost->SetWaitingState(IDesktopHost::kWaitNone);
    m_pHost->InitNextLevel();
}

void CWndDesktop::OnNotify(int nId, int nCode)
{
    if (!GetOwner() || !m_pHost) return;
    // Negative codes from the file dialog are ignored.
    if (nId == kFileDialogId && nCode >= 0) OnFileChosen();
    if (m_nOpenQuestionId == 0 || nId != m_nOpenQuestionId) return;
    // The question is answered: the box is gone, and whatever the answer
    // starts may open the next question.
    m_nOpenQuestionId = 0;
    // The answer bit is masked off, so a code with or without it gives the same answer; any other
    // answer only clears the open question.
    const unsigned int nAnswer = static_cast<unsigned int>(nCode) & ~kAnswerBit;
    if (nAnswer == kAnswerYes) {
        OnAnswerYes();
    } else if (nAnswer == kAnswerNo) {
        OnAnswerNo();
    } else if (nAnswer == kAnswerCancel) {
        m_pHost->SetWaitingState(IDesktopHost::kWaitNone);
    }
}

void CWndDesktop::OnFileChosen()
{
    // A child with that id that is no file chooser does nothing.
    const IFileChooser* pChooser = dynamic_cast<const IFileChooser*>(GetChild(kFileDialogId));
    if (!pChooser) return;
    if (m_pHost->IsImportMode())
        m_pHost->ImportExperiment(pChooser->GetChosenPath());
    else
        m_pHost->ExportExperiment(pChooser->GetChosenPath());
    // The folder is remembered in both modes.
    m_pHost->SetImportExportPath(pChooser->GetCurrentFolder());
}

void CWndDesktop::OnAnswerYes()
{
    if (!m_pHost->IsLabMode() && !m_pHost->IsQuestionOutsideLab()) {
        m_pHost->ShowStartMenu();
        return;
    }
    // An overwrite awaiting confirmation is carried out, the list refilled and the dialog told to
    // refresh, with its own id as the code, before the pending command continues.
    if (m_pHost->GetRenameState() == IDesktopHost::kRenameAwaitsOverwrite) {
        m_pHost->ReplaceExistingExperiment();
        m_pHost->FillExperimentList();
        if (CWnd* pDialog = m_nDialogToRefresh ? GetChild(m_nDialogToRefresh) : nullptr)
            pDialog->OnNotify(kNotifyRefresh, m_nDialogToRefresh);
        m_pHost->SetRenameState(IDesktopHost::kRenameNone);
    }
    m_pHost->ContinuePendingCommand(1);
}

void CWndDesktop::OnAnswerNo()
{
    m_pHost->SetWaitingState(IDesktopHost::kWaitNone);
    if (!m_pHost->IsLabMode() && !m_pHost->IsQuestionOutsideLab()) return;
    // No cancels an awaited overwrite without continuing; otherwise the pending command continues
    // with 0.
    if (m_pHost->GetRenameState() == IDesktopHost::kRenameAwaitsOverwrite)
        m_pHost->SetRenameState(IDesktopHost::kRenameNone);
    else
        m_pHost->ContinuePendingCommand(0);
}

int CWndDesktop::IsBlocked(int bBox) const
{
    for (CWnd* pChild : GetChildren()) {
        // Any shown child blocks, or with bBox only shown children with ids from kFirstBoxId on.
        if (pChild->IsShown() && (!bBox || pChild->GetId() >= kFirstBoxId)) return 1;
    }
    return 0;
}

void CWndDesktop::OpenWhenFree(std::function<void()> open, int bBox)
{
    if (!open) return;
    // Opens at once only when nothing is queued ahead, keeping the queue's order.
    if (m_waiting.empty() && !IsBlocked(bBox)) {
        open();
        return;
    }
    m_waiting.push_back({std::move(open), bBox});
}

int CWndDesktop::Update(double fDt)
{
    // Only the front entry is checked; a blocked front holds back later entries even when they
    // could open.
    if (!m_waiting.empty() && !IsBlocked(m_waiting.front().bBox)) {
        // Taken off first: the opener may queue further ones.
        const std::function<void()> open = std::move(m_waiting.front().open);
        m_waiting.pop_front();
        open();
    }
    return CWnd::Update(fDt);
}
