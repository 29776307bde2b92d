#pragma once
// The game's edit field: a dark inset field in a wooden rim, the text in the
// menu font and a caret behind the last character that blinks (on for a
// quarter second of every half) while the field has the focus. Tab moves the
// focus on to the parent's next tab stop, Shift+Tab back to the one before.
// Up to 16 characters of the CEdit default set. A selected text stands on a
// blue band while the field has the focus, as selected text does elsewhere,
// so the player sees that typing replaces it; a text longer than the field
// shows its end, where the caret is.
#include <cstdint>
#include <string>

#include "gui/CEdit.h"
#include "gui/CSkinTextures.h"

class CSkinPainter;

class CEditSkinWood : public CEdit {
    DECLARE_CLASS()
public:
    static const char* const kTextureNames[2];
    enum { kTexBorder, kTexBorderMiddle };
    static constexpr float kTextSize = 0.5f;
    static constexpr uint32_t kSelectionColour = 0xC0305AA0u;
    static constexpr int kMaxLength = 16;

    CEditSkinWood();
    ~CEditSkinWood() override;

    // Draws the field; no children. 0 without a render device.
    int Draw(IWndApplication* pApplication) override;
    // The edit's handling, then Tab (key down) steps the parent's focus on.
    void OnKey(const CInputEvent& event) override;
    // Tab steps the focus on its key-down here, not again on its release.
    int HandlesTabKey() const override { return 1; }

protected:
    static constexpr float kTextMargin = 4.0f;
    static constexpr float kCaretWidth = 2.0f;

    CSkinTextures m_textures;

private:
    void DrawSelection(class CSkinPainter& p, const char* pszShown);
    // The longest end of the text that fits fWidth (base units) in the field's font.
    static std::string TailThatFits(const CSkinPainter& p, const char* pszText, float fWidth);
};
