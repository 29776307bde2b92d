#pragma once
// The message box with an edit field, used to give an experiment a name:
// saving the level under a name (then the pending level command continues)
// or renaming an experiment of the lab's list. Open takes the preset text,
// the maximum length and the allowed characters of the field.
//
// Storing under a name that another experiment bears asks first whether to
// overwrite it; that question is the input box's own child, and its answer is
// handed on to the desktop (which replaces the experiment and continues the
// pending command on Yes). On Yes the input box closes too; on No it stays
// open for another name. Renaming to a name another experiment bears only
// tells the player and keeps the box open.
//
// The box continues the pending level command itself: its opener must not
// make it the desktop's open question.
#include "game/dialogs/CDlgMessageBox.h"

class CEditInput;
class CTIMGame;

class CDlgInputBox : public CDlgMessageBox {
    DECLARE_CLASS()
public:
    enum { kIdEdit = 10 };
    static constexpr float kFieldHeight = 25.0f;
    static constexpr float kFieldAboveButtons = 40.0f;
    static constexpr float kFieldRoom = 50.0f;
    // The characters of an experiment's name: letters, digits, the six
    // umlauts and the sharp s (code page 1252), the hyphen and the blank.
    static constexpr const char* kNameCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789\xC4\xE4\xD6\xF6\xDC\xFC\xDF- ";
    static constexpr int kNameLength = 24;
    // A flag beside the buttons': the Yes button says "Speichern" (its key).
    enum { kYesSaves = 0x100 };
    static constexpr const char* kSaveLabelKey = "save_button";

    CDlgInputBox();
    ~CDlgInputBox() override;

    // As the message box, with the edit field (id 10) above the buttons.
    int Build(const char* pszText, const char* pszCaption, CWnd* pParent, int nFlags, IWndApplication* pApp);
    // Builds and shows an input box whose field holds the preset, takes at
    // most nMaxLength characters of pszAllowed (null: the name characters)
    // and has the focus, its preset selected so that typing replaces it;
    // answers its id, 0 when it could not be built.
    static int Open(IWndApplication* pApp, CWnd* pParent, const char* pszText, const char* pszCaption,
                    int nFlags, const char* pszPreset, int nMaxLength, const char* pszAllowed);

    void OnNotify(int nId, int nCode) override;

    CEditInput* GetEdit() const;
    // The name as entered, without blanks before and after it.
    static CStr TrimmedName(const char* pszText);
    // The id of the overwrite question open on this box; 0 when none.
    int GetQuestionId() const { return m_nQuestionId; }

private:
    void OnEntered(CTIMGame* pGame);
    void Rename(CTIMGame* pGame, const char* pszName);
    void StoreAs(CTIMGame* pGame, const char* pszName);
    void OnQuestionAnswered(int nId, int nCode);
    // "%s '%s' %s" with the texts of the two keys around the name.
    static CStr NameMessage(CTIMGame* pGame, const char* pszBefore, const char* pszName,
                            const char* pszAfter);

    CStr m_entered; // the edit's copy (one key behind; the field itself is read)
    int m_nQuestionId = 0;
};
