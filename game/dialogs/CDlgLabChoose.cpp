#include "game/dialogs/CDlgLabChoose.h"

#include "game/CTIMGame.h"
#include "game/dialogs/CListBoxLevelChoose.h"
#include "game/dialogs/IDialogApplication.h"

#include <string>
#include <vector>

IMPLEMENT_CLASS(CDlgLabChoose, CDlgSkinWood)

CDlgLabChoose::CDlgLabChoose() { AddFlags(kFlagModal); }

CDlgLabChoose::~CDlgLabChoose() = default;

CListBoxLevelChoose* CDlgLabChoose::GetList() const { return GetChildAs<CListBoxLevelChoose>(kIdList); }

void CDlgLabChoose::Open()
{
    FillList();
    Show();
    FocusFirst();
}

int CDlgLabChoose::FillList()
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    CListBoxLevelChoose* pList = GetList();
    if (!pList || !pHost || !pHost->GetGameLogic()) return 0;
    pList->Clear();
    std::vector<std::string> names;
    pHost->GetGameLogic()->ListLabs(&names);
    for (const std::string& name : names) pList->AddItem(CListBox::Pos(), name.c_str(), 0, 0);
    return static_cast<int>(names.size());
}

void CDlgLabChoose::OnNotify(int nId, int nCode)
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    if (!GetOwner() || !pHost || !pHost->GetGameLogic() || nCode < 0) return;
    CListBoxLevelChoose* pList = GetList();
    if (nId == kIdOpen || (nId == kIdList && nCode == CListBox::kNotifyDoubleClick)) {
        OpenSelected();
    } else if (nId == kIdBack) {
        pHost->GetGameLogic()->SetScreenState(CTIMGame::kScreenNormal);
        Hide();
    } else if ((nId == kIdScrollUp || nId == kIdScrollDown) && pList) {
        pList->Scroll(nId == kIdScrollDown);
    }
}

void CDlgLabChoose::OpenSelected()
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    CListBoxLevelChoose* pList = GetList();
    CListBoxItem* pItem = pList ? pList->GetSelectedItem() : nullptr;
    if (!pItem) return;
    CTIMGame* pGame = pHost->GetGameLogic();
    const std::string name = pItem->m_text.GetText();
    Hide();
    pHost->SetGameLabName(name.c_str());
    pGame->GetLabFiles()->SetLabNames(name.c_str(), pGame->GetLabFiles()->GetEditorLabName());
    pGame->ReloadLab();
    pGame->SetScreenState(CTIMGame::kScreenNormal);
    // The release of the click that chose the lab must not act in the scene.
    pHost->HoldLeftButton();
}
