#pragma once
// The dialog window: builds itself and its children from a GUI script, a
// value script under "scripts/gui/". The first section places the dialog
// ("RectX", "RectY", "RectW", "RectH" in base units, "Name"); every further
// section creates one child window by registered class name ("Class"), with
// its id ("ID", truncated towards zero; a missing or negative id skips the
// section), its rectangle relative to the dialog's left and top edge and its
// name. No other key is read: a control's further settings are made in code
// by the dialog that owns it, which finds its controls by id (GetChildAs
// checks that the window has the class the dialog expects).
//
// The dialog's style: draggable by its body, keeps its children in script
// order when they are clicked, and a tab stop among its siblings. Children
// start hidden; showing the dialog shows them.
//
// Escape closes a dialog as its way out does: a dialog that names that
// button (SetEscapeButton) acts on Escape as on a click of it.
#include "gui/CWnd.h"

class CValueScript;

class CDlg : public CWnd {
    DECLARE_CLASS()
public:
    // Keys and defaults of a GUI script.
    static constexpr const char* kDefaultName = "<unnamed>";
    static constexpr float kNoId = -1.0f;

    CDlg();
    ~CDlg() override;

    // Builds the dialog from the file: places it from the first section,
    // creates a child per further section in file order, then runs OnCreate.
    // Answers 1; 0 (and the dialog keeps its placement and children) when the
    // file is missing, unreadable or holds no section. A missing file is
    // never created.
    int LoadScript(const char* pszPath);
    // Name and rectangle from the dialog's section: screen rectangle truncated
    // to whole pixels, base rectangle as read. The dialog is not scaled here.
    int ApplySection(CValueScript& section);
    // Creates one child from its section; 1 when a child was created, 0 when
    // the section was skipped (no or unregistered class, a class that is no
    // window, no or a negative id).
    int CreateChild(CValueScript& section);

    // The child whose click Escape stands for (0: Escape does nothing here).
    void SetEscapeButton(int nId) { m_nEscapeButton = nId; }
    int OnEscape() override;

private:
    int m_nEscapeButton = 0;
};
