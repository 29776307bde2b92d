#pragma once
// The lab editor's experiment list: open, create, delete, reorder, rename,
// import and export the experiments of the editor lab. Desktop child 5,
// built from "scripts/gui/chooselevel.vsc"; modal, hidden until opened.
//
// Controls by id: 1 open, 2 back, 3 the list (CListBoxLevelChoose, item data:
// the experiment record), 4 and 5 scroll, 6 delete, 7 and 8 move up and down,
// 9 new, 10 import, 11 export, 12 rename. Every action on an experiment needs
// a selected item; without one the button does nothing. The delete question
// (button 6 and the Delete key alike) is a box on the desktop whose answer
// the desktop handles.
#include "gui/CDlgSkinWood.h"

class CListBoxLevelChoose;
class CTIMGame;
class CWorldChunk;
class IDialogApplication;

class CDlgChooseLevel : public CDlgSkinWood {
    DECLARE_CLASS()
public:
    static constexpr int kDesktopId = 5;
    static constexpr const char* kScript = "scripts/gui/chooselevel.vsc";
    enum {
        kIdOpen = 1,
        kIdBack,
        kIdList,
        kIdScrollUp,
        kIdScrollDown,
        kIdDelete,
        kIdMoveUp,
        kIdMoveDown,
        kIdNew,
        kIdImport,
        kIdExport,
        kIdRename
    };
    // Sent by the desktop after an experiment was stored under an existing name.
    enum { kIdRefresh = 16 };
    // Level commands of the game flow.
    enum { kCommandLoad = 1, kCommandNew = 2, kCommandStartMenu = 3, kCommandDelete = 7 };

    CDlgChooseLevel();
    ~CDlgChooseLevel() override;

    void OnNotify(int nId, int nCode) override;
    // Fills the list from the lab, shows the dialog and focuses its first control.
    void Open();
    // The list emptied and filled with "%i. " and the name of every experiment.
    void FillList();
    // The item of the experiment keeps its number and shows the new name.
    void RenameItem(CWorldChunk* pChunk, const char* pszName);
    CListBoxLevelChoose* GetList() const;

private:
    CWorldChunk* SelectedChunk() const;
    void OpenSelected(IDialogApplication* pHost, CTIMGame* pGame);
    void AskDelete(IDialogApplication* pHost, CTIMGame* pGame);
    void MoveSelected(CTIMGame* pGame, int bDown);
    void OpenFileDialog(IDialogApplication* pHost, CTIMGame* pGame, int bImport);

    int m_nRememberedTop = 0;
};
