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

CTIMDialogs::CTIMDialogs(IWndApplication* pApp, CWndDesktop* pDesktop, ITIMApplication* pOpener)
    : m_pApp(pApp), m_pDesktop(pDesktop), m_pOpener(pOpener)
{
}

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
    if (!m_pDesktop || !m_pApp) return 0;
    const int nId = CDlgMessageBox::Open(m_pApp, m_pDesktop, pszText, pszCaption, nButtons);
    // The caption comes looked up already: looked up once more, a text that
    // happens to hold a key's name would show another text.
    if (CWnd* pBox = nId ? m_pDesktop->GetChild(nId) : nullptr) pBox->SetLiteralName(pszCaption ? pszCaption : "");
    // Its answer goes through the desktop to the game logic.
    if (nId) m_pDesktop->SetOpenQuestionId(nId);
    return nId;
}

int CTIMDialogs::OpenInputBox(const char* pszCaption, const char* pszQuestion, const char* pszPreset, int nLength,
                              int nMode, const char* pszAllowed)
{
    if (!m_pDesktop || !m_pApp) return 0;
    // The mode is the box's button flags (Yes, No, Cancel).
    return CDlgInputBox::Open(m_pApp, m_pDesktop, pszQuestion, pszCaption, nMode, pszPreset, nLength, pszAllowed);
}

void CTIMDialogs::ShowDialog(EDialog eDialog)
{
    if (m_pOpener) m_pOpener->ShowDialog(DesktopId(eDialog));
}

void CTIMDialogs::HideDialog(EDialog eDialog)
{
    if (CWnd* pDialog = m_pDesktop ? m_pDesktop->GetChild(DesktopId(eDialog)) : nullptr) pDialog->Hide();
}

void CTIMDialogs::SetListItems(EDialog eDialog, const std::vector<SListItem>& items)
{
    (void)items;
    if (!m_pDesktop) return;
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
    if (!m_pDesktop || eDialog != kLevelChoice) return;
    CDlgChooseLevel* pChoice = m_pDesktop->GetChildAs<CDlgChooseLevel>(CDlgChooseLevel::kDesktopId);
    CListBoxLevelChoose* pList = pChoice ? pChoice->GetList() : nullptr;
    if (!pList) return;
    if (nIndex < 0 || nIndex >= pList->GetCount()) {
        pList->SetSelection(CListBox::Pos());
        return;
    }
    pList->SetSelection(pList->GetItems().GetPosAt(nIndex));
    pList->EnsureSelectionVisible();
}

void CTIMDialogs::ShowMemo(const char* pszText)
{
    CDlgMemoBox* pMemo = m_pDesktop ? m_pDesktop->GetChildAs<CDlgMemoBox>(CDlgMemoBox::kDesktopId) : nullptr;
    if (!pMemo) return;
    pMemo->Open(pszText ? pszText : "");
    if (m_pOpener) m_pOpener->ShowDialog(CDlgMemoBox::kDesktopId);
}

void CTIMDialogs::ShowLevelProperties(const char* pszDescription, unsigned nTimeValue, int nBackground,
                                      unsigned nGravityMode)
{
    CDlgLevelProperty* pProperties =
        m_pDesktop ? m_pDesktop->GetChildAs<CDlgLevelProperty>(CDlgLevelProperty::kDesktopId) : nullptr;
    if (!pProperties) return;
    pProperties->SetMemoText(pszDescription ? pszDescription : "");
    pProperties->SetTime(static_cast<int>(nTimeValue));
    pProperties->Open(nBackground, static_cast<int>(nGravityMode));
    if (m_pOpener) m_pOpener->ShowDialog(CDlgLevelProperty::kDesktopId);
}
