#pragma once
// The memo as the game shows it: a dark box in a wooden frame (which reaches
// 20 base units above and below the memo's own rectangle), the visible lines
// in the memo's font, a blinking caret while focused and editable (a memo
// that is only read shows none), and keyboard editing
// while editable (characters, Return, Backspace, Delete); the arrow keys move
// the caret and scroll also when the memo is not editable. A memo that is
// only read passes Return on to its box (kNotifyReturn), as a focused button
// does, so that Return answers a box whose text has the focus.
//
// Only key-down events are read as keys: a character event is always a
// character, so the letters whose codes equal scan codes (È 200, Ë 203,
// Í 205, Ð 208, Ó 211) are typed, not taken for arrows or Delete.
#include "gui/CMemoField.h"
#include "gui/CSkinTextures.h"

class CMemo : public CMemoField {
    DECLARE_CLASS()
public:
    // Texture entries of the frame.
    static const char* const kTextureNames[3];
    enum { kTexCorners, kTexHorizontal, kTexVertical };
    // Notification to the parent, with the memo's id.
    enum { kNotifyReturn = 0 };

    CMemo();
    ~CMemo() override = default;

    int Draw(IWndApplication* pApplication) override;
    void OnKey(const CInputEvent& event) override;

private:
    void InsertAtCaret(const char* pszText);
    // Return, Backspace and Delete; answers 1 when the key was one of them.
    int EditKey(int nScanCode);
    void MoveCaretVertically(int bDown);
    void KeepCaretVisible();
    void DrawLines(class CSkinPainter& painter);

    CSkinTextures m_textures;
};
