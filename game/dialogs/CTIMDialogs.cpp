/*
 * Maps the game flow's dialog requests onto the desktop. Boxes and hidden dialogs are opened
 * inside callbacks queued with CWndDesktop::OpenWhenFree; each callback captures copies of its
 * texts and the raw pointers it needs, not this object. Flow dialogs are addressed by the desktop
 * id that DesktopId gives for an EDialog. They are shown through the opener, or looked up as
 * desktop children to hide, query, refill or select in. The open methods return a box id only if
 * the queued callback has already run by the time OpenWhenFree returns; otherwise they return 0.
 */
#include "game/dialogs/CTIMDialogs.h"

#include "game/ITIMApplication.h"
#include "game/dialogs/CDlgChooseLevel.h"
#include "game/dialogs/CDlgCreditsMenu.h"
#include "game/dialogs/CDlgInputBox.h"
#include "game/dialogs/CDlgLabChoose.h"
#include "game/dialogs/CDlgLevelProperty.h"
#include "game/dialogs/CDlgMemoBox.h"
#include "game/dialogs/CDlgMessageBox.h"
#include "game/dialogs/CDlgOptionMenu.h"
#include "game/dialogs/CDlgStartLevel.h"
#include "game/dialogs/CListBoxLevelChoose.h"
#include "gui/CWndDesktop.h"

#include <memory>
#include <string>

// Stops the build if the flow's kYesSaves and the input box's differ, since the flow's values
// reach the box untranslated.
static_assert(static_cast<int>(ITIMDialogs::kYesSaves) == static_cast<int>(CDlgInputBox::kYesSaves),
              "the game flow's save flag is the input box's");

CTIMDialogs::CTIMDialogs(IWndApplication* pApp, CWndDesktop* pDesktop, ITIMApplication* pOpener)
    : m_pApp(pApp), m_pDesktop(pDesktop), m_pOpener(pOpener)
{
}

// Any value without a case, such as an out-of-range cast, reaches the final return of 0.
int CTIMDialogs::DesktopId(EDialog eDialog)
{
    switch (eDialog) {
    case kStartLevel: return CDlgStartLevel::kDesktopId;
    case kLevelChoice: return CDlgChooseLevel::kDesktopId;
    case kLabChoice: return CDlgLabChoose::kDesktopId;
    case kOptions: return CDlgOptionMenu::kDesktopId;
    case kCredits: return CDlgCreditsMenu::kDesktopId;
    case kMemo: return CDlgMemoBox::kDesktopId;
    case kLevelProperties: return CDlgLevelProperty::kDesktopId;
    }
    return 0;
}

int CTIMDialogs::OpenMessageBox(const char* pszText, const char* pszCaption, int nButtons)
{
    // Without a desktop or a window application nothing is queued, and the caller gets 0.
    if (!m_pDesktop || !m_pApp) return 0;
    // The box may open later, when this call has returned: the id is kept in
    // a record that outlives it.
    auto pOpened = std::make_shared<int>(0);
    m_pDesktop->OpenWhenFree(
        [pApp = m_pApp, pDesktop = m_pDesktop, text = std::string(pszText ? pszText : ""),
         caption = std::string(pszCaption ? pszCaption : ""), nButtons, pOpened]() {
            const int nId = CDlgMessageBox::Open(pApp, pDesktop, text.c_str(), caption.c_str(), nButtons);
            // The caption comes looked up already: looked up once more, a text that
            // happens to hold a key's name would show another text.
            if (CWnd* pBox = nId ? pDesktop->GetChild(nId) : nullptr) pBox->SetLiteralName(caption.c_str());
            // Its answer goes through the desktop to the game logic.
            if (nId) pDesktop->SetOpenQuestionId(nId);
            *pOpened = nId;
        },
        1);
    return *pOpened;
}

int CTIMDialogs::OpenInputBox(const char* pszCaption, const char* pszQuestion, const char* pszPreset, int nLength,
                              int nMode, const char* pszAllowed)
{
    if (!m_pDesktop || !m_pApp) return 0;
    auto pOpened = std::make_shared<int>(0);
    // The mode is the box's button flags (Yes, No, Cancel). The texts are
    // copied: the box may open later, when the name has changed.
    m_pDesktop->OpenWhenFree(
        [pApp = m_pApp, pDesktop = m_pDesktop, caption = std::string(pszCaption ? pszCaption : ""),
         question = std::string(pszQuestion ? pszQuestion : ""), preset = std::string(pszPreset ? pszPreset : ""),
         allowed = std::string(pszAllowed ? pszAllowed : ""), bAllowed = pszAllowed != nullptr, nLength, nMode,
         pOpened]() {
            *pOpened = CDlgInputBox::Open(pApp, pDesktop, question.c_str(), caption.c_str(), nMode, preset.c_str(),
                                          nLength, bAllowed ? allowed.c_str() : nullptr);
        },
        1);
    return *pOpened;
}

void CTIMDialogs::ShowDialog(EDialog eDialog)
{
    // Without an opener nothing can show a dialog, so the request is dropped.
    if (!m_pOpener) return;
    const int nId = DesktopId(eDialog);
    // With no desktop there is nothing to wait on, so the opener is asked at once.
    if (!m_pDesktop) {
        m_pOpener->ShowDialog(nId);
        return;
    }
    // A dialog already shown is only brought forward.
    CWnd* pDialog = m_pDesktop->GetChild(nId);
    if (pDialog && pDialog->IsShown()) {
        m_pOpener->ShowDialog(nId);
        return;
    }
    // A dialog that is hidden or not yet made is shown from the queued callback, which copies nId
    // instead of holding this object.
    m_pDesktop->OpenWhenFree([pOpener = m_pOpener, nId]() { pOpener->ShowDialog(nId); }, 0);
}

void CTIMDialogs::HideDialog(EDialog eDialog)
{
    // Does nothing when the desktop or the child is missing.
    if (CWnd* pDialog = m_pDesktop ? m_pDesktop->GetChild(DesktopId(eDialog)) : nullptr) pDialog->Hide();
}

int CTIMDialogs::IsDialogShown(EDialog eDialog) const
{
    const CWnd* pDialog = m_pDesktop ? m_pDesktop->GetChild(DesktopId(eDialog)) : nullptr;
    // Also 0 when no child has that id.
    return pDialog && pDialog->IsShown();
}

void CTIMDialogs::SetListItems(EDialog eDialog, const std::vector<SListItem>& items)
{
    (void)items;
    if (!m_pDesktop) return;
    // Only the three list dialogs are refilled, each through its own FillList. Any other value, or
    // a missing child, does nothing.
    if (eDialog == kLevelChoice) {
        if (CDlgChooseLevel* p = m_pDesktop->GetChildAs<CDlgChooseLevel>(CDlgChooseLevel::kDesktopId)) p->FillList();
    } else if (eDialog == kStartLevel) {
        if (CDlgStartLevel* p = m_pDesktop->GetChildAs<CDlgStartLevel>(CDlgStartLevel::kDesktopId)) p->FillList();
    } else if (eDialog == kLabChoice) {
        if (CDlgLabChoose* p = m_pDesktop->GetChildAs<CDlgLabChoose>(CDlgLabChoose::kDesktopId)) p->FillList();
    }
}

void CTIMDialogs::SelectListItem(EDialog eDialog, int nIndex)
{
    // Only the level choice has a list that can be selected in here; other dialogs are ignored.
    if (!m_pDesktop || eDialog != kLevelChoice) return;
    CDlgChooseLevel* pChoice = m_pDesktop->GetChildAs<CDlgChooseLevel>(CDlgChooseLevel::kDesktopId);
    CListBoxLevelChoose* pList = pChoice ? pChoice->GetList() : nullptr;
    if (!pList) return;
    // An index outside 0 to count - 1, for example -1 or count, clears the selection with an empty
    // position rather than failing.
    if (nIndex < 0 || nIndex >= pList->GetCount()) {
        pList->SetSelection(CListBox::Pos());
        return;
    }
    // GetPosAt turns the index into a list position. The new selection is then scrolled into view,
    // which the clearing path skips.
    pList->SetSelection(pList->GetItems().GetPosAt(nIndex));
    pList->EnsureSelectionVisible();
}

void CTIMDialogs::ShowMemo(const char* pszText)
{
    // The memo must already exist as a desktop child: this only fills it and shows it.
    CDlgMemoBox* pMemo = m_pDesktop ? m_pDesktop->GetChildAs<CDlgMemoBox>(CDlgMemoBox::kDesktopId) : nullptr;
    if (!pMemo) return;
    m_pDesktop->OpenWhenFree(
        [pOpener = m_pOpener, pMemo, text = std::string(pszText ? pszText : "")]() {
            // The text is set before the opener shows the dialog, so it appears with its content.
            pMemo->Open(text.c_str());
            if (pOpener) pOpener->ShowDialog(CDlgMemoBox::kDesktopId);
        },
        0);
}

void CTIMDialogs::ShowLevelProperties(const char* pszDescription, unsigned nTimeValue, int nBackground,
                                      unsigned nGravityMode)
{
    CDlgLevelProperty* pProperties =
        m_pDesktop ? m_pDesktop->GetChildAs<CDlgLevelProperty>(CDlgLevelProperty::kDesktopId) : nullptr;
    if (!pProperties) return;
    m_pDesktop->OpenWhenFree(
        [pOpener = m_pOpener, pProperties, description = std::string(pszDescription ? pszDescription : ""), nTimeValue, nBackground,
         nGravityMode]() {
            // All values are set before the dialog opens and is shown; the unsigned time and
            // gravity mode are narrowed to int for its setters.
            pProperties->SetMemoText(description.c_str());
            pProperties->SetTime(static_cast<int>(nTimeValue));
            pProperties->Open(nBackground, static_cast<int>(nGravityMode));
            if (pOpener) pOpener->ShowDialog(CDlgLevelProperty::kDesktopId);
        },
        0);
}
