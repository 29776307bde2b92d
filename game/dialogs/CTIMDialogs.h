#pragma once
// The game flow's dialogs (ITIMDialogs) over the game's script-built dialogs
// on the desktop: question boxes and input boxes are opened on the desktop,
// the lists, options, credits, memo box and level properties are the desktop
// children the application made (CGameDialogs).
//
// A question box becomes the desktop's open question, so that its answer
// reaches the game logic through the desktop's host (IDesktopHost, then
// CTIMGame::ContinuePendingCommand). An input box continues the pending
// command itself and is therefore not made the open question.
//
// The lists fill themselves from the game logic when asked to (the items the
// flow hands over are the same lab's), so SetListItems refills the dialog.
// One at a time: a dialog opens once no other is shown, a box once no other
// box is (a question may stand over the dialog it asks about); what has to
// wait opens from the desktop's next update (CWndDesktop::OpenWhenFree),
// with copies of its texts and the pointers it needs, not with this object.
//
// Neither pointer is owned; the application owns this object and outlives it.
#include "game/ITIMDialogs.h"

class CWndDesktop;
class ITIMApplication;
class IWndApplication;

class CTIMDialogs : public ITIMDialogs {
public:
    // The window application builds the boxes; the game application shows
    // and focuses the dialogs by their desktop ids (ITIMApplication::ShowDialog).
    CTIMDialogs(IWndApplication* pApp, CWndDesktop* pDesktop, ITIMApplication* pOpener);

    // The desktop id of a flow dialog (0 for none).
    static int DesktopId(EDialog eDialog);

    int OpenMessageBox(const char* pszText, const char* pszCaption, int nButtons) override;
    int OpenInputBox(const char* pszCaption, const char* pszQuestion, const char* pszPreset, int nLength,
                     int nMode, const char* pszAllowed) override;
    void ShowDialog(EDialog eDialog) override;
    void HideDialog(EDialog eDialog) override;
    int IsDialogShown(EDialog eDialog) const override;
    void SetListItems(EDialog eDialog, const std::vector<SListItem>& items) override;
    void SelectListItem(EDialog eDialog, int nIndex) override;
    void ShowMemo(const char* pszText) override;
    void ShowLevelProperties(const char* pszDescription, unsigned nTimeValue, int nBackground,
                             unsigned nGravityMode) override;

private:
    IWndApplication* m_pApp;
    CWndDesktop* m_pDesktop;
    ITIMApplication* m_pOpener;
};
