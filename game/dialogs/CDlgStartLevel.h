#pragma once
// The start screen's choice of an experiment of the game lab, started in
// level mode. Desktop child 2, built from "scripts/gui/startlevel.vsc";
// modal, hidden until opened.
//
// Controls by id: 1 start, 2 back, 3 the list (item data: the experiment
// record, filled by the game flow or FillList), 4 and 5 scroll.
#include "gui/CDlgSkinWood.h"

class CListBoxLevelChoose;

class CDlgStartLevel : public CDlgSkinWood {
    DECLARE_CLASS()
public:
    static constexpr int kDesktopId = 2;
    static constexpr const char* kScript = "scripts/gui/startlevel.vsc";
    enum { kIdStart = 1, kIdBack, kIdList, kIdScrollUp, kIdScrollDown };
    // Experiments are offered in blocks; the next block opens once the last
    // experiment of a block is passed.
    static constexpr int kBlockSize = 25;
    // The string-table key of the mark behind an experiment already solved.
    static constexpr const char* kSolvedMarkKey = "solved_mark";

    CDlgStartLevel();
    ~CDlgStartLevel() override;

    void OnNotify(int nId, int nCode) override;
    // Lists the experiments of the open blocks: "%d. " and the name. Answers
    // their number.
    int FillList();
    CListBoxLevelChoose* GetList() const;

private:
    void StartSelected();
};
