/*
 * Lists the game's labs in a modal chooser and, on open or a double-click in the list, makes the
 * chosen file name the game lab, reloads it and returns to the normal screen. FillList rebuilds
 * m_labNames and the rows together, so a row's data is a valid index into the vector only until
 * the next fill. OpenSelected checks that bound before using it. Back sets the normal screen state
 * and hides the dialog without reloading anything.
 */
#include "game/dialogs/CDlgLabChoose.h"

#include "game/CTIMGame.h"
#include "game/dialogs/CListBoxLevelChoose.h"
#include "game/dialogs/IDialogApplication.h"

#include <string>
#include <vector>

IMPLEMENT_CLASS(CDlgLabChoose, CDlgSkinWood)

CDlgLabChoose::CDlgLabChoose()
{
    AddFlags(kFlagModal);
    SetEscapeButton(kIdBack);
}

CDlgLabChoose::~CDlgLabChoose() = default;

CListBoxLevelChoose* CDlgLabChoose::GetList() const { return GetChildAs<CListBoxLevelChoose>(kIdList); }

void CDlgLabChoose::Open()
{
    // The list is rebuilt on every open, so labs added since the last open appear.
    FillList();
    Show();
    FocusFirst();
}

int CDlgLabChoose::FillList()
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    CListBoxLevelChoose* pList = GetList();
    // Without a list, host or game nothing is listed and 0 is answered, and the old rows and names
    // stay as they were.
    if (!pList || !pHost || !pHost->GetGameLogic()) return 0;
    pList->Clear();
    // A row shows the lab's shown name; its data is the index of its file name.
    CTIMGame* pGame = pHost->GetGameLogic();
    m_labNames.clear();
    pGame->ListLabs(&m_labNames);
    for (size_t i = 0; i < m_labNames.size(); ++i)
        pList->AddItem(CListBox::Pos(), pGame->GetShownLabName(m_labNames[i].c_str()), static_cast<intptr_t>(i), 0);
    return static_cast<int>(m_labNames.size());
}

void CDlgLabChoose::OnNotify(int nId, int nCode)
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    // A negative code is ignored for every control.
    if (!GetOwner() || !pHost || !pHost->GetGameLogic() || nCode < 0) return;
    CListBoxLevelChoose* pList = GetList();
    if (nId == kIdOpen || (nId == kIdList && nCode == CListBox::kNotifyDoubleClick)) {
        OpenSelected();
    } else if (nId == kIdBack) {
        pHost->GetGameLogic()->SetScreenState(CTIMGame::kScreenNormal);
        Hide();
    } else if ((nId == kIdScrollUp || nId == kIdScrollDown) && pList) {
        pList->ScrollPage(nId == kIdScrollDown);
    }
}

void CDlgLabChoose::OpenSelected()
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    CListBoxLevelChoose* pList = GetList();
    CListBoxItem* pItem = pList ? pList->GetSelectedItem() : nullptr;
    if (!pItem) return;
    CTIMGame* pGame = pHost->GetGameLogic();
    // Row data was set from the loop index in FillList, so an index outside the current names is
    // dropped rather than read.
    const size_t nIndex = static_cast<size_t>(pItem->m_nData);
    if (nIndex >= m_labNames.size()) return;
    // A copy taken before the calls that follow, so the name passed on does not point into the
    // vector.
    const std::string name = m_labNames[nIndex];
    Hide();
    pHost->SetGameLabName(name.c_str());
    // Only the game lab's name changes; the editor lab name is passed back as it is.
    pGame->GetLabFiles()->SetLabNames(name.c_str(), pGame->GetLabFiles()->GetEditorLabName());
    pGame->ReloadLab();
    pGame->SetScreenState(CTIMGame::kScreenNormal);
    // The release of the click that chose the lab must not act in the scene.
    pHost->HoldLeftButton();
}
