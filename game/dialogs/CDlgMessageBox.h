#pragma once
// The modal question or message that the game builds in code: a text, a
// caption and up to three of the buttons Yes, No, OK and Cancel (their window
// ids are their flags). Open builds a box on a parent, shows it and answers
// its window id; the caller keeps the id and recognises the answer by it.
//
// The answer reaches the parent's OnNotify as (box id, pressed flag |
// kAnswerBit). Before it reports, the box has left the window tree (hidden,
// off the modal stack, unlinked from its parent), so the parent may open the
// next box at once; it is deleted only after the parent's OnNotify has
// returned (or, while an event is dispatched, once that has returned).
//
// Layout in base units (the box is scaled with the screen scale afterwards):
// the text is wrapped into 400 units at size 0.5, each line 1.2 line heights
// high, and stands 44 below the top (clear of the caption plate); the box is
// 460 wide and the text's height + 130 high (+ 50 more for the input box's
// field), centred on the base screen; the buttons, 120 x 30, stand 66 above
// the bottom, centred as a row 20 apart.
#include "gui/CButton.h"
#include "gui/CDlgSkinWood.h"
#include "gui/CTextBlock.h"
#include "gui/CWndDesktop.h"

class IWndApplication;

class CDlgMessageBox : public CDlgSkinWood {
    DECLARE_CLASS()
public:
    // The answer's flags and bit are the ones the desktop reads answers by.
    enum {
        kYes = CWndDesktop::kAnswerYes,
        kNo = CWndDesktop::kAnswerNo,
        kOk = CWndDesktop::kAnswerOk,
        kCancel = CWndDesktop::kAnswerCancel
    };
    static constexpr unsigned int kAnswerBit = CWndDesktop::kAnswerBit;
    static constexpr float kTextWidth = 400.0f;
    static constexpr float kTextSize = 0.5f;
    static constexpr float kLineSpacing = 1.2f;
    static constexpr float kBoxWidth = kTextWidth + 60.0f;
    // Above the text: the frame and the caption plate; below it: a gap, the
    // buttons and the frame.
    static constexpr float kChromeHeight = 130.0f;
    static constexpr float kTextInset = 30.0f;
    static constexpr float kTextTop = 44.0f;
    static constexpr float kButtonWidth = 120.0f;
    static constexpr float kButtonHeight = 30.0f;
    static constexpr float kButtonGap = 20.0f;
    static constexpr float kButtonsAboveBottom = 66.0f;
    // The buttons' labels: smaller than the dialogs' buttons, so that
    // "Abbrechen" fits the box's 120 units.
    static constexpr float kButtonLabelSize = 0.5f;
    static constexpr float kFrameMargin = 42.0f;
    static constexpr int kMaxButtons = 3;
    static constexpr uint32_t kTextColour = 0xFFC0C0C0u;

    CDlgMessageBox();
    ~CDlgMessageBox() override;

    // Builds the box on the parent (it joins the parent with the next free
    // id and is scaled); 0 without a parent, flags, application or render device.
    int Build(const char* pszText, const char* pszCaption, CWnd* pParent, int nFlags, IWndApplication* pApp);
    // Creates, builds and shows a box modally with its first button focused;
    // answers its window id, or 0 when it could not be built.
    static int Open(IWndApplication* pApp, CWnd* pParent, const char* pszText, const char* pszCaption,
                    int nFlags);

    int Draw(IWndApplication* pApplication) override;
    void OnNotify(int nId, int nCode) override;
    // Escape answers the box's cancel button: Cancel, else No, else its only
    // button (OK). Enter on the box itself answers the default button, the
    // first one (on a focused button Enter presses that button).
    int OnEscape() override;
    void OnKey(const CInputEvent& event) override;
    // The button that Escape and Enter answer (0 when the box has none).
    int GetCancelButton() const;
    int GetDefaultButton() const;

    const char* GetText() const { return m_text.GetText(); }
    int GetButtonFlags() const { return m_nFlags; }
    const CTextBlock& GetTextBlock() const { return m_textBlock; }
    // The left edges of the buttons of a row of n around the centre c (base units).
    static float ButtonLeft(int nCount, int nIndex, float fCentre);

protected:
    // The shared layout; fExtraHeight is room between the text and the buttons.
    int Layout(const char* pszText, const char* pszCaption, CWnd* pParent, int nFlags, IWndApplication* pApp,
               float fExtraHeight);
    // Places a child at base rectangle (l, t, r, b) and adds it with the id.
    void AddControl(CWnd* pChild, int nId, const char* pszName, float l, float t, float r, float b);
    // Leaves the tree, reports (id, nPressed | kAnswerBit) to the parent, then
    // is deleted. The focus goes back to where the player was: the parent's
    // first control, or the parent itself (the desktop, so that the game
    // takes keys again without a mouse move).
    void Close(int nPressed);
    // Acts as a press of the button with that id.
    virtual void Answer(int nButton) { OnNotify(nButton, CButton::kNotifyReturn); }
    // The buttons' top edge, base units.
    float ButtonTop() const { return GetBaseRect().bottom - kButtonsAboveBottom; }

private:
    void AddButtons(int nFlags);

    CStr m_text;
    int m_nFlags = 0;
    CTextBlock m_textBlock;
    float m_fMarginX = kFrameMargin;
    float m_fMarginY = kFrameMargin;
};
