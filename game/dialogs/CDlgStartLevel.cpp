/*
 * Fills the level-start list with the experiments of the blocks opened so far and starts the one
 * chosen. FillList puts each experiment's record pointer in its row. StartSelected turns the
 * selected row back into an index through the world content and enters level mode with it, hiding
 * the dialog first.
 */
#include "game/dialogs/CDlgStartLevel.h"

#include "game/CTIMGame.h"
#include "game/CWorldContent.h"
#include "game/dialogs/CListBoxLevelChoose.h"
#include "game/dialogs/IDialogApplication.h"
#include "simulation/CWorldChunk.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CLASS(CDlgStartLevel, CDlgSkinWood)

CDlgStartLevel::CDlgStartLevel()
{
    AddFlags(kFlagModal);
    SetEscapeButton(kIdBack);
}

CDlgStartLevel::~CDlgStartLevel() = default;

CListBoxLevelChoose* CDlgStartLevel::GetList() const { return GetChildAs<CListBoxLevelChoose>(kIdList); }

int CDlgStartLevel::FillList()
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    CListBoxLevelChoose* pList = GetList();
    // Without list, application or game logic, the list is left as it was and 0 is answered.
    if (!pList || !pHost || !pHost->GetGameLogic()) return 0;
    pList->Clear();
    CWorldContent* pContent = pHost->GetGameLogic()->GetContent();
    const CWorldChunk* pPassed = pContent->GetLastPassedChunk();
    // No passed experiment, or one not found in the content, counts as index 0.
    const int nPassed = pPassed ? std::max(0, pContent->IndexOf(pPassed)) : 0;
    // Shows whole blocks up to the one after the passed index's block: passed index 23 gives 25
    // rows, index 24 (the 25th experiment) gives 50, capped at the content's count.
    const int nShown = std::min(pContent->GetChunkCount(), kBlockSize * ((nPassed + 1) / kBlockSize + 1));
    for (int i = 0; i < nShown; ++i) {
        CWorldChunk* pChunk = pContent->GetChunk(i);
        char szText[128];
        std::snprintf(szText, sizeof(szText), "%d. %s", i + 1, pChunk->GetName());
        const CListBox::Pos pos = pList->AddItem(CListBox::Pos(), szText, reinterpret_cast<intptr_t>(pChunk), 0);
        // Experiments already solved are marked, so a child sees how far it came.
        pos.Get()->m_bMarked = pChunk->IsPassed() ? 1 : 0;
    }
    pList->SetMarkText(pHost->GetGameLogic()->LookupString(kSolvedMarkKey));
    return nShown;
}

void CDlgStartLevel::OnNotify(int nId, int nCode)
{
    if (!GetOwner() || !DialogApplicationOf(this) || !DialogApplicationOf(this)->GetGameLogic()) return;
    CListBoxLevelChoose* pList = GetList();
    // A double click on a row and Return in the list start it, as the start button does.
    const int bListStarts = nCode == CListBox::kNotifyDoubleClick || nCode == CListBox::kNotifyReturn;
    if (nId == kIdStart || (nId == kIdList && bListStarts)) {
        StartSelected();
    } else if (nId == kIdBack) {
        Hide();
    } else if ((nId == kIdScrollUp || nId == kIdScrollDown) && pList) {
        pList->ScrollPage(nId == kIdScrollDown);
    }
}

void CDlgStartLevel::StartSelected()
{
    CTIMGame* pGame = DialogApplicationOf(this)->GetGameLogic();
    CListBoxLevelChoose* pList = GetList();
    CListBoxItem* pItem = pList ? pList->GetSelectedItem() : nullptr;
    const int nIndex =
        pItem ? pGame->GetContent()->IndexOf(reinterpret_cast<CWorldChunk*>(pItem->m_nData)) : -1;
    // With no row selected, or a record no longer in the content, nothing happens and the dialog
    // stays open.
    if (nIndex < 0) return;
    Hide();
    pGame->EnterLevelMode(nIndex);
}
