#pragma once
// The dialogs that the game flow opens (question and input boxes, the
// level, lab and start-level lists, options, credits, the memo box with an
// experiment's description, the level properties). The application
// implements it over the game's dialog classes and hands it to the game
// logic (CTIMGame::SetDialogs); without it the game flow asks nothing and
// opens nothing, which is what the headless tests of the rules rely on.
//
// A question's answer comes back to the game logic through
// CTIMGame::ContinuePendingCommand (Yes/No of a save or delete question).
#include <string>
#include <vector>

class CWorldChunk;

class ITIMDialogs {
public:
    enum EDialog {
        kStartLevel = 0,
        kLevelChoice = 1,
        kLabChoice = 2,
        kOptions = 3,
        kCredits = 4,
        kMemo = 5,
        kLevelProperties = 6
    };
    // Button flags of a message box (answers carry them with bit 0x80000000).
    enum { kYes = 2, kNo = 4, kOk = 8, kCancel = 16 };
    // With an input box's flags: its Yes button reads "Speichern", for a
    // question that asks where to save rather than whether.
    enum { kYesSaves = 0x100 };

    // One line of a list: its text and the experiment it stands for.
    struct SListItem {
        std::string text;
        CWorldChunk* pChunk = nullptr;
    };

    virtual ~ITIMDialogs() = default;

    // A message box on the desktop with the text and caption as they stand
    // (already looked up); answers its window id (0 when none opened).
    virtual int OpenMessageBox(const char* pszText, const char* pszCaption, int nButtons) = 0;
    // An input box asking for a name: caption, question, preset text, the
    // longest name, the edit mode and the characters allowed (code page 1252).
    virtual int OpenInputBox(const char* pszCaption, const char* pszQuestion, const char* pszPreset, int nLength,
                             int nMode, const char* pszAllowed) = 0;
    // Shows and focuses a dialog, or hides it.
    virtual void ShowDialog(EDialog eDialog) = 0;
    virtual void HideDialog(EDialog eDialog) = 0;
    // 1 while the dialog is shown.
    virtual int IsDialogShown(EDialog /*eDialog*/) const { return 0; }
    // Fills list 3 of a dialog; selects an item (-1: none) and scrolls it into view.
    virtual void SetListItems(EDialog eDialog, const std::vector<SListItem>& items) = 0;
    virtual void SelectListItem(EDialog eDialog, int nIndex) = 0;
    // The memo box with a text (an experiment's description).
    virtual void ShowMemo(const char* pszText) = 0;
    // The level-properties dialog with the level's values.
    virtual void ShowLevelProperties(const char* pszDescription, unsigned nTimeValue, int nBackground,
                                     unsigned nGravityMode) = 0;
};
