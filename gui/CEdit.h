#pragma once
// The one-line text field: takes characters from an allowed set up to a
// maximum length, Backspace and Return, and the input method's composition
// and result text. Behaviour only: the wood edit fields derive from it and
// draw. A tab stop, never draggable; while it has the focus the input device
// takes text input (WantsTextInput).
//
// Text is code page 1252. An open composition is shown inside the text (its
// characters are the last composition-length characters) and replaced by the
// next composition or the result; a result is cut to the room left below the
// maximum length.
//
// A text may be selected as a whole (SelectAll, e.g. a preset name as its
// box opens): the next typed character, Backspace, Delete or input method
// text replaces it, so the player types a new name at once; the arrow keys,
// Home, End or a click into the field deselect it and keep the text.
//
// Notifications to the parent: kNotifyReturn (Return while no composition is
// open), kNotifyFull (a character arrived at the maximum length; the text is
// kept), kNotifyEmptyBackspace (Backspace on an empty text).
#include "core/CStr.h"
#include "gui/CWnd.h"

class CImeCandidateList;

class CEdit : public CWnd {
    DECLARE_CLASS()
public:
    enum {
        kNotifyReturn = 10,
        kNotifyFull = 11,
        kNotifyEmptyBackspace = 12,
    };
    static constexpr const char* kDefaultAllowed =
        " abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
    static constexpr int kDefaultMaxLength = 16;

    CEdit();
    ~CEdit() override;

    int WantsTextInput() override { return 1; }
    void OnKey(const CInputEvent& event) override;
    // A press of button 0 inside the field deselects (the text stays).
    void OnMouse(const CInputEvent& event) override;

    const char* GetText() const { return m_text.GetText(); }
    int GetTextLength() const { return m_text.GetLength(); }
    // Replaces the text (cut to the maximum length), closes a composition and
    // deselects.
    void SetText(const char* pszText);
    // Selects the whole text (nothing to select in an empty one).
    void SelectAll() { m_bSelected = m_text.GetLength() > 0; }
    int IsSelected() const { return m_bSelected; }
    const char* GetAllowedChars() const { return m_allowed.GetText(); }
    void SetAllowedChars(const char* pszAllowed) { m_allowed = pszAllowed ? pszAllowed : ""; }
    int GetMaxLength() const { return m_nMaxLength; }
    // A negative length counts as 0.
    void SetMaxLength(int nLength) { m_nMaxLength = nLength > 0 ? nLength : 0; }

    int IsComposing() const { return m_bComposing; }
    int GetCompositionStart() const { return m_nCompositionStart; }
    int GetCompositionLength() const { return m_nCompositionLength; }
    int GetImeCursor() const { return m_nImeCursor; }
    // The input device's candidate record while it holds candidates, else null.
    CImeCandidateList* GetCandidateList() const { return m_pCandidates; }

private:
    void OnCharacter(const CInputEvent& event);
    void OnEditKey(int nKey);
    // Backspace and Delete remove a selected text, keys that move deselect;
    // answers 1 when the key is used up.
    int OnSelectionKey(int nKey);
    // A selected text gives way to what is typed next.
    void ReplaceSelection();
    void OnImeEvent(const CInputEvent& event);
    void RemoveComposition();
    void AppendComposition(const CInputEvent& event);
    void AppendResult(const char* pszText);
    int IsAllowed(char c) const;

    CStr m_text;
    CStr m_allowed;
    int m_nMaxLength = kDefaultMaxLength;
    int m_bSelected = 0;
    int m_bComposing = 0;
    int m_nCompositionStart = 0;
    int m_nCompositionLength = 0;
    int m_nImeCursor = 0;
    CImeCandidateList* m_pCandidates = nullptr;
};
