/*
 * Implements the editor's experiment list dialog. FillList stores each experiment record's pointer
 * in its list item's data, and SelectedChunk casts it back, so every action works on the selected
 * record. OnNotify turns button and list notifications into game-flow commands or game-logic
 * calls. A delete is asked through a desktop message box, with the pending command kept on the
 * game logic. Import and export open the desktop's file dialog.
 */
#include "game/dialogs/CDlgChooseLevel.h"

#include "game/CTIMGame.h"
#include "game/CWorldContent.h"
#include "game/dialogs/CDlgFileOpen.h"
#include "game/dialogs/CDlgMessageBox.h"
#include "game/dialogs/CListBoxLevelChoose.h"
#include "game/dialogs/IDialogApplication.h"
#include "gui/CWndDesktop.h"
#include "simulation/CTIMLevel.h"
#include "simulation/CWorldChunk.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

IMPLEMENT_CLASS(CDlgChooseLevel, CDlgSkinWood)

namespace {
// Extension filter, without its dot, that the file dialog gets for both import and export.
constexpr const char* kExperimentFilter = "cme";
} // namespace

// Modal; like every new window it starts hidden.
CDlgChooseLevel::CDlgChooseLevel() { AddFlags(kFlagModal); }

CDlgChooseLevel::~CDlgChooseLevel() = default;

CListBoxLevelChoose* CDlgChooseLevel::GetList() const { return GetChildAs<CListBoxLevelChoose>(kIdList); }

// Null when there is no list or no selected item; otherwise the pointer FillList put into the
// item's data.
CWorldChunk* CDlgChooseLevel::SelectedChunk() const
{
    CListBoxLevelChoose* pList = GetList();
    CListBoxItem* pItem = pList ? pList->GetSelectedItem() : nullptr;
    return pItem ? reinterpret_cast<CWorldChunk*>(pItem->m_nData) : nullptr;
}

void CDlgChooseLevel::Open()
{
    FillList();
    Show();
    FocusFirst();
}

// The list is emptied before the game logic is checked, so without a host or game logic it stays
// empty. Items keep the order FillList gives them.
void CDlgChooseLevel::FillList()
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    CListBoxLevelChoose* pList = GetList();
    if (!pList) return;
    pList->Clear();
    CTIMGame* pGame = pHost ? pHost->GetGameLogic() : nullptr;
    if (!pGame) return;
    std::vector<CLabFiles::SExperimentItem> items;
    pGame->FillExperimentList(&items);
    for (const CLabFiles::SExperimentItem& item : items)
        pList->AddItem(CListBox::Pos(), item.text.c_str(), reinterpret_cast<intptr_t>(item.pChunk), 0);
}

// Keeps the text up to the first blank (the number) and appends the new name: "3. Old" renamed to
// "New" gives "3. New". Text without a blank is kept whole as the prefix. A null name leaves the
// prefix and a blank.
void CDlgChooseLevel::RenameItem(CWorldChunk* pChunk, const char* pszName)
{
    CListBoxLevelChoose* pList = GetList();
    const CListBox::Pos pos =
        pList ? pList->FindItemByData(CListBox::Pos(), reinterpret_cast<intptr_t>(pChunk)) : CListBox::Pos();
    if (!pos.IsValid()) return;
    std::string text = pos.Get()->m_text.GetText();
    const size_t nBlank = text.find(' ');
    text = (nBlank == std::string::npos ? text : text.substr(0, nBlank)) + " " + (pszName ? pszName : "");
    pos.Get()->m_text = text.c_str();
}

void CDlgChooseLevel::OnNotify(int nId, int nCode)
{
    IDialogApplication* pHost = DialogApplicationOf(this);
    // Notifications are dropped when there is no owner or game logic, or when the code is
    // negative.
    if (!GetOwner() || !pHost || !pHost->GetGameLogic() || nCode < 0) return;
    CTIMGame* pGame = pHost->GetGameLogic();
    CListBoxLevelChoose* pList = GetList();
    switch (nId) {
    case kIdOpen:
        OpenSelected(pHost, pGame);
        break;
    case kIdBack:
        pHost->RunLevelCommand(kCommandStartMenu);
        pGame->SetScreenState(CTIMGame::kScreenNormal);
        Hide();
        break;
    case kIdList:
        // A double click opens the selection, and the list's delete notification asks the same
        // question as the delete button.
        if (nCode == CListBox::kNotifyDoubleClick) OpenSelected(pHost, pGame);
        if (nCode == CListBox::kNotifyDelete) AskDelete(pHost, pGame);
        break;
    case kIdScrollUp:
    case kIdScrollDown:
        if (pList) pList->ScrollPage(nId == kIdScrollDown);
        break;
    case kIdDelete:
        AskDelete(pHost, pGame);
        break;
    case kIdMoveUp:
    case kIdMoveDown:
        MoveSelected(pGame, nId == kIdMoveDown);
        break;
    // The new command runs first; then the level is marked changed and the placed-parts count set
    // to 0.
    case kIdNew:
        pHost->RunLevelCommand(kCommandNew);
        pGame->GetLevel()->SetChanged(1);
        pGame->SetPlacedPartsCount(0);
        Hide();
        break;
    case kIdImport:
    case kIdExport:
        OpenFileDialog(pHost, pGame, nId == kIdImport);
        break;
    case kIdRename:
        // SelectedChunk is non-null only when the list exists, so pList can be used here.
        if (SelectedChunk()) pHost->AskRenameExperiment(pList->GetSelectedIndex());
        break;
    case kIdRefresh:
        FillList();
        break;
    default:
        break;
    }
}

void CDlgChooseLevel::OpenSelected(IDialogApplication* pHost, CTIMGame* pGame)
{
    CWorldChunk* pChunk = SelectedChunk();
    if (!pChunk) return;
    // The chosen experiment must be set before the load command runs.
    pGame->SetChosenExperiment(pChunk);
    pHost->RunLevelCommand(kCommandLoad);
    pGame->SetScreenState(CTIMGame::kScreenNormal);
    // A damaged experiment was refused: the list stays for another choice.
    if (pGame->GetRefusedExperiment() == pChunk) return;
    Hide();
}

void CDlgChooseLevel::AskDelete(IDialogApplication* pHost, CTIMGame* pGame)
{
    CWorldChunk* pChunk = SelectedChunk();
    CWndDesktop* pDesktop = pHost->GetDesktop();
    if (!pChunk || !pDesktop) return;
    // The pending command names the chunk, so the desktop's handling of the Yes answer knows which
    // experiment to delete.
    pGame->SetPendingCommand(kCommandDelete, pChunk);
    const int nId = CDlgMessageBox::Open(
        GetOwner(), pDesktop, pGame->LookupString("want_to_delete_level_q"), "delete_experiment_q",
        CDlgMessageBox::kYes | CDlgMessageBox::kNo | CDlgMessageBox::kCancel);
    pDesktop->SetOpenQuestionId(nId);
}

void CDlgChooseLevel::MoveSelected(CTIMGame* pGame, int bDown)
{
    CWorldChunk* pChunk = SelectedChunk();
    CListBoxLevelChoose* pList = GetList();
    if (!pChunk || !pList) return;
    // FillList rebuilds the list, so the scroll position is saved first. The moved record is then
    // found again by its pointer, and the lab file is written to store the new order.
    const int nTop = pList->GetTopIndex();
    pGame->GetContent()->MoveChunk(pChunk, bDown);
    FillList();
    pList->SelectByData(reinterpret_cast<intptr_t>(pChunk));
    pList->SetTopIndex(nTop);
    pGame->WriteLabFile();
    // Runs after the scroll restore, so a moved item that went out of view is shown again.
    pList->EnsureSelectionVisible();
}

void CDlgChooseLevel::OpenFileDialog(IDialogApplication* pHost, CTIMGame* pGame, int bImport)
{
    CWndDesktop* pDesktop = pHost->GetDesktop();
    CDlgFileOpen* pFiles = pDesktop ? pDesktop->GetChildAs<CDlgFileOpen>(CDlgFileOpen::kDesktopId) : nullptr;
    if (!pFiles) return;
    // The player's own experiments folder is always among the places, and
    // there to be opened even before the first export.
    const std::string experiments = pHost->GetExperimentsFolder() ? pHost->GetExperimentsFolder() : "";
    // The error_code overload does not throw; a failed create is ignored and the dialog still
    // opens.
    std::error_code error;
    std::filesystem::create_directories(experiments, error);
    pFiles->SetExperimentsFolder(experiments.c_str());
    // An import needs no selection. It does not ask before overwriting and starts with an empty
    // file name.
    if (bImport) {
        pGame->SetImportMode(1);
        pFiles->SetFilter(kExperimentFilter);
        pFiles->SetAskBeforeOverwrite(0);
        pFiles->Open(pGame->LookupString("Importing_experiment"), pGame->LookupString("Import"),
                     pHost->GetImportExportPath(), "");
        return;
    }
    CWorldChunk* pChunk = SelectedChunk();
    if (!pChunk) return;
    // An export stores the selected experiment as the chosen one for the dialog's answer. It asks
    // before overwriting and starts with the experiment's name.
    pGame->SetImportMode(0);
    pGame->SetChosenExperiment(pChunk);
    pFiles->SetFilter(kExperimentFilter);
    pFiles->SetAskBeforeOverwrite(1);
    pFiles->Open(pGame->LookupString("Exporting_experiment"), pGame->LookupString("Export"),
                 pHost->GetImportExportPath(), pChunk->GetName());
}
