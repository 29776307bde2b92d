#pragma once
// The game's root window for all dialogs: full screen and invisible, the
// focus window whenever no dialog is open (the game takes its input only
// then), the parent of the script-built dialogs and the receiver of the
// answers of the message boxes that the game opens on it.
//
// The game logic is reached through IDesktopHost. A box's answer arrives as
// OnNotify(box id, button flag | kAnswerBit); the desktop acts on it only
// when the id is the open question id that the opener stored, and then
// forgets the question (a later answer with the same id is not acted on
// twice). The file dialog (child kFileDialogId) reports a chosen file with a
// code that is not negative.
//
// One dialog at a time: an opener handed to OpenWhenFree runs at once when
// nothing stands in its way, else it waits (in order) until that is closed
// and runs from the desktop's next Update. A dialog waits for every shown
// child; a box (a question) may stand over a dialog, as it asks about it,
// but waits for another box.
#include "gui/CWnd.h"

#include <deque>
#include <functional>

class IDesktopHost;

class CWndDesktop : public CWnd {
    DECLARE_CLASS()
public:
    // Children's ids used by the desktop.
    enum { kFileDialogId = 9 };
    // Message and input boxes take the ids after the dialogs'.
    enum { kFirstBoxId = 11 };
    // Box answers: the pressed button's flag with the top bit set.
    static constexpr unsigned int kAnswerBit = 0x80000000u;
    enum { kAnswerYes = 2, kAnswerNo = 4, kAnswerOk = 8, kAnswerCancel = 16 };
    // Sent to the dialog to refresh, with its own id as code.
    enum { kNotifyRefresh = 16 };

    CWndDesktop();
    ~CWndDesktop() override;

    void OnMouse(const CInputEvent& event) override;
    void OnKey(const CInputEvent& event) override;
    void OnNotify(int nId, int nCode) override;
    // Runs the first waiting opener once no dialog is shown, then the children.
    int Update(double fDt) override;

    // 1 while a child is shown that an opener of a box (bBox) or of a
    // dialog must wait for.
    int IsBlocked(int bBox) const;
    // Opens now, or once nothing stands in the way (see above).
    void OpenWhenFree(std::function<void()> open, int bBox);
    int GetWaitingCount() const { return static_cast<int>(m_waiting.size()); }

    void SetHost(IDesktopHost* pHost) { m_pHost = pHost; }
    IDesktopHost* GetHost() const { return m_pHost; }
    // The id of the box whose answer the desktop waits for; 0 when none.
    int GetOpenQuestionId() const { return m_nOpenQuestionId; }
    void SetOpenQuestionId(int nId) { m_nOpenQuestionId = nId; }
    // The child dialog that refreshes its experiment list after an experiment
    // was stored under an existing name; 0 when none.
    int GetDialogToRefresh() const { return m_nDialogToRefresh; }
    void SetDialogToRefresh(int nId) { m_nDialogToRefresh = nId; }

private:
    // A click or key ends the wait after a certificate.
    void EndCertificateWait();
    void OnFileChosen();
    void OnAnswerYes();
    void OnAnswerNo();

    struct SWaiting {
        std::function<void()> open;
        int bBox;
    };
    std::deque<SWaiting> m_waiting;
    int m_nOpenQuestionId = 0;
    int m_nDialogToRefresh = 0;
    IDesktopHost* m_pHost = nullptr;
};
