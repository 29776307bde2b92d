#pragma once
// The start screen's list of labs: the chosen lab becomes the game lab
// ("LabNameGame") and is read. Desktop child 6, built from
// "scripts/gui/labchoose.vsc"; modal, hidden until opened.
//
// Controls by id: 1 open, 2 back, 3 the list of lab names, 4 and 5 scroll.
// A row shows the lab's shown name (the game's own lab under its German
// name); the lab opened is the file name behind the row.
#include "gui/CDlgSkinWood.h"

#include <string>
#include <vector>

class CListBoxLevelChoose;

class CDlgLabChoose : public CDlgSkinWood {
    DECLARE_CLASS()
public:
    static constexpr int kDesktopId = 6;
    static constexpr const char* kScript = "scripts/gui/labchoose.vsc";
    enum { kIdOpen = 1, kIdBack, kIdList, kIdScrollUp, kIdScrollDown };

    CDlgLabChoose();
    ~CDlgLabChoose() override;

    void OnNotify(int nId, int nCode) override;
    // Lists the labs, shows the dialog and focuses its first control.
    void Open();
    // Answers the number of labs listed.
    int FillList();
    CListBoxLevelChoose* GetList() const;

private:
    void OpenSelected();

    // The file names of the listed labs, by row data.
    std::vector<std::string> m_labNames;
};
